' The editing members of a group, late bound from VBScript: where new properties and groups go
' (read back from the saved file and through the object model), the errors raised before any
' change, views onto removed nodes, and copies of groups within and across registries.

' The names of the sub-groups in For Each order.
Function GroupNames(group)
    Dim sub_group, names
    names = ""
    For Each sub_group In group.PropertyGroups
        names = names & sub_group.Name & " "
    Next
    GroupNames = Trim(names)
End Function

Sub AddPropertyStoresAttributes()
    Dim registry, root, b, c
    Set registry = LoadedRegistry("<g a='1'><s/>gv</g>")
    Set root = registry.Root
    Set b = root.AddProperty("b", "2")
    Set c = root.AddProperty("c")
    CheckEqual "2", b.Value, "value of the new property"
    CheckEqual "", c, "value left out, read through the default member"
    c.Value = "3"
    CheckEqual "3", root("c"), "the group's default member finds the new property"
    CheckEqual "<g a=""1"" b=""2"" c=""3""><s/>gv</g>", SavedText(registry), "saved document"
End Sub

Sub AddPropertyRefusals()
    On Error Resume Next
    Dim registry, root, before, cases, i
    ' name, error number, description
    cases = Array( _
        Array("", 9, "Subscript out of range"), _
        Array("e", 457, "This key is already associated with an element of this collection"), _
        Array("a b", E_FAIL, """a b"" is not a valid attribute name"))
    Set registry = LoadedRegistry("<g a='1' e=''>gv</g>")
    Set root = registry.Root
    before = SavedText(registry)
    For i = 0 To UBound(cases)
        root.AddProperty cases(i)(0), "v"
        CheckError cases(i)(1), cases(i)(2), "AddProperty [" & cases(i)(0) & "]"
    Next
    CheckEqual before, SavedText(registry), "nothing changed"
    CheckEqual "", root("e"), "the empty attribute kept its value"
End Sub

Sub RemovePropertyForms()
    On Error Resume Next
    Dim registry, root, position, b
    Set registry = LoadedRegistry("<g a='1' b='2' c='3' d='4'>gv</g>")
    Set root = registry.Root
    Set b = root.Properties("b")
    root.RemoveProperty "b"
    CheckNoError "by name"
    position = 2
    root.RemoveProperty position
    CheckNoError "by a variable holding a position"
    root.RemoveProperty 0
    CheckNoError "by a literal position"
    CheckEqual "<g c=""3"">gv</g>", SavedText(registry), "left after the removals"

    root.RemoveProperty Empty
    CheckError 9, "Subscript out of range", "Empty"
    root.RemoveProperty Null
    CheckError 9, "Subscript out of range", "Null"
    root.RemoveProperty 0.0
    CheckError 9, "Subscript out of range", "floating-point position"
    root.RemoveProperty "z"
    CheckError 91, "Object variable or With block variable not set", "name of no attribute"
    root.RemoveProperty 1
    CheckError 91, "Object variable or With block variable not set", "position after the last"
    CheckEqual "<g c=""3"">gv</g>", SavedText(registry), "nothing removed by a refusal"

    CheckEqual "2", b, "a view of the removed property reads it"
    b.Value = "changed"
    CheckEqual "changed", b.Value, "and writes it"
    CheckNoError "using the removed property"
    CheckEqual "<g c=""3"">gv</g>", SavedText(registry), "the removed property stays out"
End Sub

' A loop that removes each property it is handed holds the loop's view across the removal; the
' removals before and after it hold none. Every view reads what it read before.
Sub RemovingWhatForEachHandsOut()
    Dim registry, root, p, seen, i
    Set registry = LoadedRegistry("<g a='1' b='2' c='3' d='4' e='5' f='6'>gv</g>")
    Set root = registry.Root
    root.RemoveProperty "a"
    seen = ""
    For Each p In root.Properties
        root.RemoveProperty p.Name
        seen = seen & p.Name & "=" & p.Value & " "
    Next
    CheckEqual "b=2 d=4 f=6 ", seen, "the loop passes over the property after each one it removes"
    CheckEqual "<g c=""3"" e=""5"">gv</g>", SavedText(registry), "left after the loop"
    For i = 1 To 3
        root.AddProperty "n", CStr(i)
        root.RemoveProperty "n"
    Next
    root.RemoveProperty 0
    CheckEqual "5", root.Properties(0).Value, "the property left"
    CheckEqual "<g e=""5"">gv</g>", SavedText(registry), "left at the end"
End Sub

Sub AddPropertyGroupOrder()
    Dim registry, root, created
    Set registry = LoadedRegistry("<g><old>ov</old>gv</g>")
    Set root = registry.Root
    Set created = root.AddPropertyGroup("new", "nv")
    root.AddPropertyGroup "empty"
    CheckEqual "nv", created.Value, "value of the new group"
    CheckEqual "gv", root.Value, "the group keeps its value"
    CheckEqual "old new empty", GroupNames(root), "For Each order"
    CheckEqual "empty", root.PropertyGroups(2).Name, "the last position"
    CheckEqual "<g><old>ov</old><new>nv</new><empty></empty>gv</g>", SavedText(registry), "saved document"
    CheckEqual "old new empty", GroupNames(Reloaded(registry).Root), "read back"
End Sub

Sub AddPropertyGroupRefusals()
    On Error Resume Next
    Dim registry, root, before, cases, i
    ' name, error number, description ("" when only the number is checked)
    cases = Array( _
        Array("", 5, "Invalid procedure call or argument"), _
        Array("a", 457, "This key is already associated with an element of this collection"), _
        Array("@x", 457, ""), _
        Array("a/b", 457, ""), _
        Array("a b", E_FAIL, """a b"" is not a valid element name"), _
        Array("x[", E_FAIL, """x["" is not a valid element name"))
    Set registry = LoadedRegistry("<g x='1'><a><b>bv</b>av</a>gv</g>")
    Set root = registry.Root
    before = SavedText(registry)
    For i = 0 To UBound(cases)
        root.AddPropertyGroup cases(i)(0), "v"
        CheckError cases(i)(1), cases(i)(2), "AddPropertyGroup [" & cases(i)(0) & "]"
    Next
    root.AddPropertyGroup ""
    CheckError 5, "Invalid procedure call or argument", "empty name, value left out"
    CheckEqual before, SavedText(registry), "nothing changed"
End Sub

Sub NonAsciiNamesReadBack()
    Dim registry, name, reader
    ' Wine's VBScript has no ChrW; Chr goes through the Western code page, where 233 is e acute.
    name = Chr(233) & "l" & Chr(232) & "ve"
    Set registry = NewRegistry()
    registry.Root.AddPropertyGroup name, "v"
    registry.Root.AddProperty name, "1"
    Set reader = Reloaded(registry)
    CheckEqual name, reader.Root.PropertyGroups(0).Name, "group name read back"
    CheckEqual "v", reader.Root.SubPropGroup(name, False).Value, "group found by that name"
    CheckEqual "1", reader.Root(name), "property read back"
End Sub

Sub RemovePropertyGroupForms()
    On Error Resume Next
    Dim registry, root, a
    Set registry = LoadedRegistry("<g><a k='1'><c>cv</c>av</a><b>bv</b><d>dv</d><e>ev</e>gv</g>")
    Set root = registry.Root
    Set a = root.PropertyGroups("a")
    root.RemovePropertyGroup "a"
    CheckNoError "by name"
    root.RemovePropertyGroup 1
    CheckNoError "by position"
    root.RemovePropertyGroup "*[0]"  ' an index predicate counts from 0
    CheckNoError "by pattern"
    CheckEqual "<g><e>ev</e>gv</g>", SavedText(registry), "left after the removals"

    root.RemovePropertyGroup 1
    CheckError 9, "Subscript out of range", "position of the value text"
    root.RemovePropertyGroup Empty
    CheckError 9, "Subscript out of range", "Empty"
    root.RemovePropertyGroup "z"
    CheckError 91, "Object variable or With block variable not set", "name of no sub-group"
    root.RemovePropertyGroup "text()"
    CheckError 13, "Type mismatch", "text"
    CheckEqual "<g><e>ev</e>gv</g>", SavedText(registry), "nothing removed by a refusal"

    CheckEqual "a", a.Name, "a view of the removed group keeps its name"
    CheckEqual "av", a.Value, "and its value"
    a.AddPropertyGroup "n", "nv"
    a.AddProperty "z", "2"
    a.RemovePropertyGroup "c"
    CheckNoError "editing the removed group"
    CheckEqual "n", GroupNames(a), "the removed group's own sub-groups"
    CheckEqual "2", a("z"), "the removed group's new property"
    CheckEqual "<g><e>ev</e>gv</g>", SavedText(registry), "edits of the removed group stay out"
End Sub

Sub RemovePropertyGroupOfAGrandchild()
    On Error Resume Next
    Dim registry, before
    Set registry = LoadedRegistry("<g><a><c>cv</c>av</a>gv</g>")
    before = SavedText(registry)
    registry.Root.RemovePropertyGroup "a/c"
    Check Err.Number <> 0 And Err.Number <> 91, "the DOM refuses to remove a grandchild (got " & Err.Number & ")"
    Err.Clear
    CheckEqual before, SavedText(registry), "nothing removed"
End Sub

Sub CopyGroupsWithinARegistry()
    On Error Resume Next
    Dim registry, root, s, t
    Set registry = LoadedRegistry("<g a='1'><s b='2'><t>tv</t>sv</s>gv</g>")
    Set root = registry.Root
    Set s = root.SubPropGroup("s", False)
    Set t = s.SubPropGroup("t", False)
    root.AddPropertyGroupObj s
    CheckNoError "a sibling, passed as a variable"
    CheckEqual "s", s.Name, "the caller's reference is kept"
    CheckEqual "<g a=""1""><s b=""2""><t>tv</t>sv</s><s b=""2""><t>tv</t>sv</s>gv</g>", SavedText(registry), _
        "copy of a sibling"
    root.PropertyGroups(1).Value = "changed"
    CheckEqual "sv", s.Value, "the copy is independent"

    Set registry = LoadedRegistry("<g a='1'><s>sv</s>gv</g>")
    Set root = registry.Root
    root.AddPropertyGroupObj root
    CheckNoError "the group itself"
    CheckEqual "<g a=""1""><s>sv</s><g a=""1""><s>sv</s>gv</g>gv</g>", SavedText(registry), "copy of itself as it was"
    Set t = root.SubPropGroup("s", False)
    t.AddPropertyGroupObj (registry.Root)
    CheckNoError "an ancestor, in parentheses"
    CheckEqual "<g a=""1""><s><g a=""1""><s>sv</s><g a=""1""><s>sv</s>gv</g>gv</g>sv</s>" & _
        "<g a=""1""><s>sv</s>gv</g>gv</g>", SavedText(registry), "copy of an ancestor"

    root.AddPropertyGroupObj Nothing
    CheckError 91, "Object variable or With block variable not set", "Nothing"
    CheckEqual 2, root.PropertyGroups.Count, "nothing inserted for Nothing"
End Sub

Sub CopyGroupAcrossRegistries()
    On Error Resume Next
    Dim source, target, copy
    Set source = LoadedRegistry("<A x='1'><s y='2'><t>tv</t>sv</s>av</A>")
    Set target = LoadedRegistry("<B><u>uv</u>bv</B>")
    target.Root.AddPropertyGroupObj source.Root.SubPropGroup("s", False)
    CheckNoError "copy from another registry"
    Set source = Nothing
    Set copy = target.Root.SubPropGroup("s", False)
    copy.AddPropertyGroup "n", "nv"
    copy.AddProperty "z", "3"
    copy.Value = "changed"
    CheckNoError "editing the copy after the source registry is gone"
    CheckEqual "<B><u>uv</u><s y=""2"" z=""3""><t>tv</t><n>nv</n>changed</s>bv</B>", SavedText(target), "target saved"
    CheckEqual "t n", GroupNames(Reloaded(target).Root.SubPropGroup("s", False)), "target read back"

    Set source = LoadedRegistry("<A><s>sv</s>av</A>")
    Set target = LoadedRegistry("<B>bv</B>")
    target.Root.AddPropertyGroupObj source.Root.SubPropGroup("s", False)
    Set target = Nothing
    CheckEqual "<A><s>sv</s>av</A>", SavedText(source), "source intact after the target is gone"
    CheckNoError "releasing the target first"
End Sub

Sub NamedPropertyWithDefault()
    On Error Resume Next
    Dim registry, root
    Set registry = LoadedRegistry("<g a='x' e=''>gv</g>")
    Set root = registry.Root
    CheckEqual "x", root.getNamedProp("a", "d"), "existing property"
    CheckEqual "", root.getNamedProp("e", "d"), "existing empty property"
    CheckEqual "d", root.getNamedProp("n", "d"), "missing property gives the default"
    CheckEqual "d", root.getNamedProp("n", "other"), "and stores it"
    CheckEqual "", root.getNamedProp("m"), "default left out"
    CheckNoError "reading with defaults"
    CheckEqual "<g a=""x"" e="""" n=""d"" m="""">gv</g>", SavedText(registry), "stored defaults"
    root.getNamedProp "", "d"
    CheckError 9, "Subscript out of range", "empty name"
    root.getNamedProp "0", "d"
    CheckError E_FAIL, """0"" is not a valid attribute name", "digits are a name, not a position"
    CheckEqual "<g a=""x"" e="""" n=""d"" m="""">gv</g>", SavedText(registry), "nothing written by a refusal"
End Sub

Start "AddProperty stores attributes": AddPropertyStoresAttributes: Done
Start "AddProperty refusals": AddPropertyRefusals: Done
Start "RemoveProperty index forms": RemovePropertyForms: Done
Start "removing what For Each hands out": RemovingWhatForEachHandsOut: Done
Start "AddPropertyGroup order": AddPropertyGroupOrder: Done
Start "AddPropertyGroup refusals": AddPropertyGroupRefusals: Done
Start "non-ASCII names read back": NonAsciiNamesReadBack: Done
Start "RemovePropertyGroup index forms": RemovePropertyGroupForms: Done
Start "RemovePropertyGroup of a grandchild": RemovePropertyGroupOfAGrandchild: Done
Start "copies within a registry": CopyGroupsWithinARegistry: Done
Start "copy across registries": CopyGroupAcrossRegistries: Done
Start "getNamedProp": NamedPropertyWithDefault: Done
Finish
