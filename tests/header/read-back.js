// Reads what settings_job stored, as a script reads it: the number and the Boolean convert.
var registry = new ActiveXObject("OrvaneLib.COrvane");
if (!registry.Load(WScript.Arguments(0))) WScript.Quit(1);
var fonts = registry.Root.SubPropGroup("Editor/Fonts", false);
var size = Number(fonts.getNamedProp("size"));
WScript.Echo("JScript: " + (size + 1) + " " + (fonts.getNamedProp("bold") === String(false)));
WScript.Quit(0);
