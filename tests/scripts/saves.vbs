' What a VBScript client meets when a document could not be read back once saved: the groups that
' would be too deep are refused where they would be made, and a save that would write a file that
' does not load fails with a text that says why and leaves the old file.

Dim TOO_DEEP
TOO_DEEP = Array("256 levels")

Function PathOf(levels)
    PathOf = "g" & String(levels - 1, "?")
    PathOf = Replace(PathOf, "?", "/g")
End Function

Sub TooDeepGroupsAreRefused()
    Dim registry, root, deepest, group
    On Error Resume Next
    Set registry = LoadedRegistry("<Root><one a='1'/></Root>")
    Set root = registry.Root
    Set deepest = root.SubPropGroup(PathOf(256))
    CheckNoError "256 levels are made"
    Set group = root.SubPropGroup(PathOf(257))
    CheckErrorNaming E_FAIL, TOO_DEEP, "path creation"
    deepest.AddPropertyGroup "g"
    CheckErrorNaming E_FAIL, TOO_DEEP, "AddPropertyGroup"
    deepest.AddPropertyGroupObj root.SubPropGroup("one")
    CheckErrorNaming E_FAIL, TOO_DEEP, "AddPropertyGroupObj"
    CheckEqual 0, deepest.PropertyGroups.Count, "nothing was added below the deepest group"
    Check Not Reloaded(registry).Root.SubPropGroup(PathOf(256), False) Is Nothing, "the deepest group reads back"
End Sub

Sub AnAttributeHeldTwiceIsNotSaved()
    Dim fso, registry, path, file
    On Error Resume Next
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    path = TemporaryPath()
    Set file = fso.CreateTextFile(path, True)
    file.Write "<Root old='1'/>"
    file.Close
    ' The DOM reads undeclared prefixes with a warning and writes the names without them.
    Set registry = LoadedRegistry("<Root a:x='1' b:x='2'>v</Root>")
    registry.Save path
    CheckErrorNaming E_FAIL, Array("""" & path & """", """Root""", "two attributes ""x"""), "Save"
    Set file = fso.OpenTextFile(path, 1)
    CheckEqual "<Root old='1'/>", file.ReadAll(), "the old file stays"
    file.Close
    fso.DeleteFile path
End Sub

Start "groups more than 256 levels below the top group are refused": TooDeepGroupsAreRefused: Done
Start "an attribute held twice is not saved": AnAttributeHeldTwiceIsNotSaved: Done
Finish
