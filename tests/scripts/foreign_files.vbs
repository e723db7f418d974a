' Files as other programs write them, from VBScript: an installer source with a declaration and a
' default namespace is looked up with the platform's patterns (predicates, an index from 0, its
' operators), a malformed pattern is refused with its text and the host lives, and a settings file
' in ISO-8859-1 is edited and saved in its encoding. foreign_files.js goes through nine kinds of
' file; this is what a VBScript client of the same files meets.

Dim kInstaller
kInstaller = "<?xml version=""1.0"" encoding=""UTF-8""?><Wix xmlns=""http://schemas.microsoft.com/wix/2006/wi"">" & _
    "<Product Id=""*"" Name=""Demo""><Property Id=""SERVICEURL"" Value=""http://localhost/""/>" & _
    "<Property Id=""INSTALLLEVEL"" Value=""3""/></Product><Fragment Id=""F0""/><Fragment Id=""F1""/></Wix>"

Function IdOf(group)
    If group Is Nothing Then
        IdOf = "Nothing"
    Else
        IdOf = group.getNamedProp("Id", "")
    End If
End Function

Sub PatternsFindWhatThePlatformFinds()
    Dim root
    Set root = LoadedRegistry(kInstaller).Root
    CheckEqual "Wix", root.Name, "Root is the top element past the declaration"
    CheckEqual "SERVICEURL", IdOf(root.SubPropGroup("Product/Property[@Id='SERVICEURL']", False)), "a predicate"
    CheckEqual "INSTALLLEVEL", IdOf(root.SubPropGroup("Product/Property[1]", False)), "an index from 0"
    CheckEqual "F1", IdOf(root.PropertyGroups("Fragment[end()]")), "end()"
    CheckEqual "F1", IdOf(root.PropertyGroups("Fragment[@Id $ieq$ 'f1']")), "$ieq$"
    CheckEqual "Nothing", IdOf(root.SubPropGroup("Fragment[2]", False)), "past the last"
End Sub

Sub AMalformedPatternIsRefused()
    Dim root, pattern, group
    On Error Resume Next
    Set root = LoadedRegistry(kInstaller).Root
    For Each pattern In Array("Fragment[", "Fragment/", "Fragment!", "Product/@", "Fragment[[1]]")
        Set group = root.PropertyGroups(pattern)
        CheckError E_FAIL, """" & pattern & """ is not a pattern that selects nodes", pattern
        Check root.SubPropGroup(pattern, False) Is Nothing, pattern & " finds nothing"
    Next
End Sub

Sub AOneByteFileKeepsItsEncoding()
    Dim fso, path, file, registry, root, greeting, reader, text
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    path = fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "service-vbs.config")
    ' This host writes text files in its ANSI code page (and has no ChrW): the file is written by a
    ' first save. Chr(233) is e acute, Chr(150) the en dash, which ISO-8859-1 does not hold.
    Set registry = NewRegistry()
    Check registry.LoadXML("<?xml version=""1.0"" encoding=""ISO-8859-1""?><!-- do not edit while it runs -->" & _
        "<service owner=""Jos" & Chr(233) & """><greeting>Caf" & Chr(233) & "</greeting></service>"), "LoadXML"
    registry.Save (path)
    Set registry = NewRegistry()
    Check registry.Load((path)), "Load"
    Set root = registry.Root
    CheckEqual "Jos" & Chr(233), root.getNamedProp("owner", ""), "a property beyond ASCII"
    Set greeting = root.SubPropGroup("greeting")
    greeting.Value = "Ferm" & Chr(233) & " " & Chr(150)
    On Error Resume Next
    registry.Save (path)
    CheckNoError "Save"
    On Error GoTo 0
    Set file = fso.OpenTextFile(path, 1)
    text = file.ReadAll()
    file.Close
    Check InStr(text, "encoding=""ISO-8859-1""") > 0, "the declaration keeps its encoding: " & text
    Check InStr(text, "<!-- do not edit while it runs -->") > 0, "the comment before the top element stays"
    Check InStr(text, "Ferm" & Chr(233) & " &#x2013;") > 0, "one byte a character, a reference beyond: " & text
    Set reader = NewRegistry()
    Check reader.Load((path)), "the saved file loads"
    CheckEqual "Ferm" & Chr(233) & " " & Chr(150), reader.Root.SubPropGroup("greeting").Value, "and reads back"
End Sub

On Error Resume Next
Start "patterns find what the platform finds": PatternsFindWhatThePlatformFinds: Done
Start "a malformed pattern is refused": AMalformedPatternIsRefused: Done
Start "a one-byte file keeps its encoding": AOneByteFileKeepsItsEncoding: Done
Finish
