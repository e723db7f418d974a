' create-and-walk.vbs <program identifier>: creates the registry by that identifier and walks a
' property with For Each (which takes the enumerator adapter). Says "not creatable" when creation
' fails, "created, walked <names>" when all went well; a script that dies says neither.
On Error Resume Next
Set registry = WScript.CreateObject(WScript.Arguments(0))
If Err.Number <> 0 Then
    WScript.Echo "not creatable"
    WScript.Quit 0
End If
On Error Goto 0
registry.LoadXML "<Root a='1'/>"
For Each p In registry.Root.Properties
    names = names & p.Name
Next
WScript.Echo "created, walked " & names
