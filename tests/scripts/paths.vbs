' SubPropGroup late bound from VBScript: lookup of existing groups by any pattern, creation of
' the missing tail with bCreate left out or given, and the refusals of the segment walk, which
' keep what was created before them. Each case starts from the same document.

Const DOC = "<r x='1'><a><b>bv</b>av</a><c y='2'>cv</c>rv</r>"
Const SAVED = "<r x=""1""><a><b>bv</b>av</a><c y=""2"">cv</c>rv</r>"

Sub FindsExistingGroups()
    Dim registry, found
    Set registry = LoadedRegistry(DOC)
    Set found = registry.Root.SubPropGroup("a/b")
    CheckEqual "bv", found.Value, "a/b with bCreate left out"
    Set found = registry.Root.SubPropGroup("a/b", False)
    CheckEqual "b", found.Name, "a/b not creating"
    CheckEqual "r", registry.Root.SubPropGroup(".").Name, "the group itself"
    CheckEqual "c", registry.Root.SubPropGroup("c[@y='2']", True).Name, "a pattern with a condition"
    CheckEqual "b", registry.Root.SubPropGroup("a").SubPropGroup("b").Name, "from a sub-group"
    CheckEqual SAVED, SavedText(registry), "nothing created"
End Sub

Sub NoGroupForNothingOrANonElement()
    Dim registry
    Set registry = LoadedRegistry(DOC)
    Check registry.Root.SubPropGroup("c/@y") Is Nothing, "an existing attribute gives Nothing"
    Check registry.Root.SubPropGroup("a/b/text()", True) Is Nothing, "a text node gives Nothing"
    Check registry.Root.SubPropGroup("n", False) Is Nothing, "missing, not creating"
    Check registry.Root.SubPropGroup("a/n/m", 0) Is Nothing, "missing, bCreate zero"
    Check registry.Root.SubPropGroup("", False) Is Nothing, "empty path, not creating"
    CheckEqual SAVED, SavedText(registry), "nothing created"
End Sub

Sub CreatesTheMissingTail()
    Dim registry, created, again
    Set registry = LoadedRegistry(DOC)
    Set created = registry.Root.SubPropGroup("a/n/m")
    CheckEqual "m", created.Name, "the last segment's group"
    CheckEqual "", created.Value, "created with an empty value"
    created.Value = "mv"
    Set again = registry.Root.SubPropGroup("a/n/m", True)
    CheckEqual "mv", again.Value, "a second call finds it"
    CheckEqual "<r x=""1""><a><b>bv</b><n><m>mv</m></n>av</a><c y=""2"">cv</c>rv</r>", SavedText(registry), _
        "each new group is the last sub-group of its parent"

    Set registry = LoadedRegistry(DOC)
    Set created = registry.Root.SubPropGroup("n", 1)
    CheckEqual "n", created.Name, "bCreate 1 counts as true"
    Set created = registry.Root.SubPropGroup("o", 2)
    CheckEqual "o", created.Name, "bCreate 2 counts as true"
    CheckEqual "<r x=""1""><a><b>bv</b>av</a><c y=""2"">cv</c><n></n><o></o>rv</r>", SavedText(registry), _
        "two new groups"
End Sub

Sub RefusalsKeepWhatWasCreated()
    On Error Resume Next
    Dim registry, found, with_n, cases, i
    with_n = "<r x=""1""><a><b>bv</b>av</a><c y=""2"">cv</c><n></n>rv</r>"
    ' path, error number, description, the document afterwards
    cases = Array( _
        Array("a/@z", 9, "Subscript out of range", SAVED), _
        Array("n/@z", 9, "Subscript out of range", with_n), _
        Array("@z/n", 9, "Subscript out of range", SAVED), _
        Array("/n", 5, "Invalid procedure call or argument", SAVED), _
        Array("n/", 5, "Invalid procedure call or argument", with_n), _
        Array("n//m", 5, "Invalid procedure call or argument", with_n), _
        Array("", 5, "Invalid procedure call or argument", SAVED), _
        Array("n/x y", E_FAIL, """x y"" is not a valid element name", with_n), _
        Array("a/0", E_FAIL, """0"" is not a valid element name", SAVED), _
        Array("c/text()/n", 457, "This key is already associated with an element of this collection", SAVED))
    For i = 0 To UBound(cases)
        Set registry = LoadedRegistry(DOC)
        Set found = registry.Root.SubPropGroup(cases(i)(0))
        CheckError cases(i)(1), cases(i)(2), cases(i)(0)
        CheckEqual cases(i)(3), SavedText(registry), cases(i)(0) & ": the document afterwards"
    Next
End Sub

Start "finds existing groups": FindsExistingGroups: Done
Start "no group for nothing or a non-element": NoGroupForNothingOrANonElement: Done
Start "creates the missing tail": CreatesTheMissingTail: Done
Start "refusals keep what was created": RefusalsKeepWhatWasCreated: Done
Finish
