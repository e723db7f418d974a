' Reads what settings_job stored, as a script reads it: the number and the Boolean convert.
Set registry = WScript.CreateObject("OrvaneLib.COrvane")
If Not registry.Load(CStr(WScript.Arguments(0))) Then WScript.Quit 1
Set fonts = registry.Root.SubPropGroup("Editor/Fonts", False)
WScript.Echo "VBScript: " & (CInt(fonts.getNamedProp("size")) + 1) & " " & (Not CBool(fonts.getNamedProp("bold")))
WScript.Quit 0
