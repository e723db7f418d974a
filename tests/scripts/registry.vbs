' The registry document and its root group, as a VBScript client sees them: a fresh registry,
' loading (also failed loads), saving, views kept across a load, the root group's value.

Sub FreshRegistry()
    Dim registry, root
    Set registry = NewRegistry()
    Set root = registry.Root
    CheckEqual "Root", root.Name, "name of the fresh root"
    CheckEqual "", root.Value, "value of the fresh root"
    CheckEqual 0, root.Properties.Count, "properties of the fresh root"
    ' The root gained its value text node, its only child: no sub-group.
    CheckEqual 0, root.PropertyGroups.Count, "sub-groups of the fresh root"
End Sub

Sub RootTwiceGivesTwoViewsOfOneElement()
    Dim registry, first, second
    Set registry = NewRegistry()
    Set first = registry.Root
    Set second = registry.Root
    Check Not (first Is second), "each Root is a new view"
    first.Value = "shared"
    CheckEqual "shared", second.Value, "a value written through one view, read through the other"
    CheckEqual 0, registry.Root.PropertyGroups.Count, "still one text child"
End Sub

Sub FailedLoadXmlLeavesAFreshDocument()
    Dim registry, bad
    Set registry = LoadedRegistry("<settings a='1'><child/>text</settings>")
    CheckEqual "settings", registry.Root.Name, "loaded"
    For Each bad In Array("<unclosed", "not xml at all", "<a></b>", "")
        ' Raising an error here would end this Sub, which counts as a failure.
        CheckEqual False, registry.LoadXML(bad), "LoadXML of [" & bad & "]"
        CheckEqual "Root", registry.Root.Name, "root after LoadXML of [" & bad & "]"
        CheckEqual 0, registry.Root.Properties.Count, "no property left after [" & bad & "]"
        CheckEqual 0, registry.Root.PropertyGroups.Count, "no sub-group left after [" & bad & "]"
        Check registry.LoadXML("<settings a='1'><child/>text</settings>"), "reloaded"
    Next
End Sub

Sub LoadOfAMissingFileLeavesAFreshDocument()
    Dim registry, missing
    Set registry = LoadedRegistry("<settings a='1'/>")
    missing = "no-such-file.xml"
    CheckEqual False, registry.Load(missing), "Load of a missing file"
    CheckEqual "Root", registry.Root.Name, "root after the failed Load"
    CheckEqual 0, registry.Root.Properties.Count, "no property left"
End Sub

Sub TopElementEndingWithAnElementGetsAnEmptyValue()
    Dim registry, root
    Set registry = LoadedRegistry("<top>text<child/></top>")
    Set root = registry.Root
    CheckEqual "top", root.Name, "name of the top element"
    CheckEqual "", root.Value, "value"
    ' The text, the child and the new empty text node: two positions before the value.
    CheckEqual 2, root.PropertyGroups.Count, "children before the value text node"
    CheckEqual "child", root.PropertyGroups.Item(1).Name, "the child element stays in place"
End Sub

Sub CommentBeforeTheTopElement()
    Dim registry, root
    Set registry = NewRegistry()
    CheckEqual True, registry.LoadXML("<?xml version=""1.0""?><!--first--><r/>"), "LoadXML with a declaration and a comment"
    Set root = registry.Root
    CheckEqual "r", root.Name, "Root is the top element"
    root.AddProperty "a", "1"
    CheckEqual "<?xml version=""1.0""?><!--first--><r a=""1""></r>", SavedText(registry), _
        "the declaration and the comment stay where they were, unchanged"
End Sub

Sub ViewsKeptAcrossALoadKeepTheirOldNodes()
    Dim registry, old, reread
    Set registry = LoadedRegistry("<old a='1'>before</old>")
    Set old = registry.Root
    Check registry.LoadXML("<new/>"), "second LoadXML"
    CheckEqual "old", old.Name, "the old view keeps its element"
    CheckEqual "before", old.Value, "and its value"
    old.Value = "changed"
    old.AddProperty "b", "2"
    CheckEqual "changed", old.Value, "writes through the old view still work"
    registry.Save "kept-views.xml"
    Set reread = NewRegistry()
    Check reread.Load("kept-views.xml"), "Load of the saved file"
    CheckEqual "new", reread.Root.Name, "the saved document is the new one"
    CheckEqual "", reread.Root.Value, "without the old view's value"
    CheckEqual 0, reread.Root.Properties.Count, "and without its property"
End Sub

' After a refused Save: its number, and a text that names the file and the reason.
Sub CheckSaveError(number, path, message)
    Dim expected
    expected = "Cannot save """ & path & """: "
    If Err.Number <> number Then
        Fail message & ": expected error " & number & ", got " & Err.Number & " (" & Err.Description & ")"
    ElseIf Left(Err.Description, Len(expected)) <> expected Or Len(Err.Description) <= Len(expected) Then
        Fail message & ": expected a text that starts [" & expected & "] and gives a reason, got [" & _
            Err.Description & "]"
    Else
        g_passed = g_passed + 1
    End If
    Err.Clear
End Sub

Sub RefusedSavesRaiseAnErrorNamingTheFile()
    Dim fso, registry, path, file
    On Error Resume Next
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    Set registry = LoadedRegistry("<new a='1'/>")

    path = fso.BuildPath(fso.GetAbsolutePathName("."), "no-such-directory\saved.xml")
    registry.Save path
    CheckSaveError -2147024893, path, "Save into a missing directory"
    Check Not fso.FolderExists("no-such-directory"), "no folder was made"

    path = fso.GetAbsolutePathName("read-only.xml")
    Set file = fso.CreateTextFile(path, True)
    file.Write "<old/>"
    file.Close
    fso.GetFile(path).Attributes = 1
    registry.Save path
    CheckSaveError -2147024891, path, "Save over a read-only file"
    Set file = fso.OpenTextFile(path, 1)
    CheckEqual "<old/>", file.ReadAll(), "the read-only file is unchanged"
    file.Close
    fso.GetFile(path).Attributes = 0
    fso.DeleteFile path

    ' A device takes what is written to it as it comes: it can be neither replaced whole nor left
    ' as it was. A name of one in a folder is the device too.
    registry.Save "NUL"
    CheckError -2147024891, "Cannot save ""\\.\NUL"": it is a device, not a file", "Save to NUL"
    registry.Save "CON"
    CheckError -2147024891, "Cannot save ""\\.\CON"": it is a device, not a file", "Save to CON"
    registry.Save "nul.xml"
    CheckError -2147024891, "Cannot save ""\\.\nul"": it is a device, not a file", "Save to nul.xml"
    CheckEqual "new", registry.Root.Name, "the document is unchanged"
End Sub

Sub SaveThenLoadGivesTheSameGroups()
    Dim registry, root, window, reread, back
    Set registry = NewRegistry()
    Set root = registry.Root
    root.Value = "top value"
    root.AddProperty "version", "3"
    root.AddProperty "empty"
    Set window = root.AddPropertyGroup("window", "main")
    window.AddProperty "width", "640"
    window.AddPropertyGroup "inner", "deep"
    registry.Save "round-trip.xml"

    Set reread = NewRegistry()
    Check reread.Load("round-trip.xml"), "Load of the saved file"
    Set back = reread.Root
    CheckEqual "Root", back.Name, "root name"
    CheckEqual "top value", back.Value, "root value"
    CheckEqual "3", back.getNamedProp("version"), "property"
    CheckEqual "", back.getNamedProp("empty", "not stored"), "empty property"
    CheckEqual "main", back.SubPropGroup("window", False).Value, "sub-group value"
    CheckEqual "640", back.SubPropGroup("window", False).getNamedProp("width"), "sub-group property"
    CheckEqual "deep", back.SubPropGroup("window/inner", False).Value, "nested value"
    CheckEqual 1, back.PropertyGroups.Count, "sub-groups"
End Sub

Sub ValueOfAGroupWithSubGroups()
    Dim registry, root
    Set registry = LoadedRegistry("<r><a/><b/>old</r>")
    Set root = registry.Root
    CheckEqual "old", root.Value, "value after the sub-groups"
    root.Value = "new"
    CheckEqual "new", root.Value, "read back through the same view"
    CheckEqual "new", registry.Root.Value, "and through a new one"
    CheckEqual 2, registry.Root.PropertyGroups.Count, "sub-groups unchanged"
    root.Value = ""
    CheckEqual "", registry.Root.Value, "the empty string"
    CheckEqual 2, registry.Root.PropertyGroups.Count, "the value text node stays in place"
End Sub

Sub VariablesPassedByReference()
    Dim registry, xml, path, ok
    Set registry = NewRegistry()
    xml = "<byref a='1'/>"
    registry.LoadXML xml
    CheckEqual "byref", registry.Root.Name, "loaded from the variable"
    CheckEqual "<byref a='1'/>", xml, "the variable is unchanged"
    path = "by-reference.xml"
    registry.Save path
    CheckEqual "by-reference.xml", path, "the path variable is unchanged"
    xml = "<other/>"
    ok = registry.LoadXML(xml)
    CheckEqual True, ok, "LoadXML with a variable, as a function"
    registry.Load path
    CheckEqual "byref", registry.Root.Name, "loaded from the file"
    ok = registry.Load(path)
    CheckEqual True, ok, "Load with a variable, as a function"
    CheckEqual "by-reference.xml", path, "the path variable is still unchanged"
End Sub

' A call with more arguments than the member takes fails and does nothing.
Sub ExtraArgumentsAreRefused()
    Dim registry, path, fso
    Set registry = LoadedRegistry("<extra a='1'/>")
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    path = TemporaryPath()
    On Error Resume Next
    registry.Save path, "x"
    CheckError 450, "", "Save with two arguments"
    Check Not fso.FileExists(path), "nothing saved"
    registry.LoadXML "<other/>", 1
    CheckError 450, "", "LoadXML with two arguments"
    CheckEqual "extra", registry.Root.Name, "nothing loaded"
    registry.Root.AddProperty "n", "v", "w"
    CheckError 450, "", "AddProperty with three arguments"
    CheckEqual 1, registry.Root.Properties.Count, "nothing added"
End Sub

' A call that leaves a required argument out is a wrong number of arguments (450); arguments given
' to a property that takes none and answers no object: not a collection (451). Nothing changes.
Sub MissingArgumentsAreRefused()
    Dim registry, root, found
    Set registry = LoadedRegistry("<missing a='1'><g/></missing>")
    Set root = registry.Root
    On Error Resume Next
    root.AddProperty
    CheckError 450, "", "AddProperty()"
    root.AddProperty , "v"
    CheckError 450, "", "AddProperty with its name left empty"
    Set found = root.SubPropGroup()
    CheckError 450, "", "SubPropGroup()"
    Set found = root.Properties.Item()
    CheckError 450, "", "Properties.Item()"
    Set found = root.PropertyGroups.Item()
    CheckError 450, "", "PropertyGroups.Item()"
    registry.LoadXML
    CheckError 450, "", "LoadXML()"
    found = root.getNamedProp()
    CheckError 450, "", "getNamedProp()"
    found = root.Name(1)
    CheckError 451, "", "Name(1)"
    On Error GoTo 0
    CheckEqual "missing", registry.Root.Name, "nothing loaded"
    CheckEqual 1, root.Properties.Count, "nothing added"
    CheckEqual 1, root.PropertyGroups.Count, "no group made"
End Sub

Start "fresh registry": FreshRegistry: Done
Start "Root twice": RootTwiceGivesTwoViewsOfOneElement: Done
Start "failed LoadXML": FailedLoadXmlLeavesAFreshDocument: Done
Start "Load of a missing file": LoadOfAMissingFileLeavesAFreshDocument: Done
Start "top element ending with an element": TopElementEndingWithAnElementGetsAnEmptyValue: Done
Start "comment before the top element": CommentBeforeTheTopElement: Done
Start "views kept across a load": ViewsKeptAcrossALoadKeepTheirOldNodes: Done
Start "refused saves": RefusedSavesRaiseAnErrorNamingTheFile: Done
Start "Save and Load": SaveThenLoadGivesTheSameGroups: Done
Start "value of a group with sub-groups": ValueOfAGroupWithSubGroups: Done
Start "variables passed by reference": VariablesPassedByReference: Done
Start "extra arguments": ExtraArgumentsAreRefused: Done
Start "missing arguments": MissingArgumentsAreRefused: Done
Finish
