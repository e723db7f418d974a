' The server surface as VBScript meets it: which classes can be created, default members,
' optional arguments left out, names that are not on the interfaces, and the numbers and texts
' of the errors the library raises.

Const NOT_SUPPORTED = "Object doesn't support this property or method"

Sub OnlyCOrvaneCanBeCreated()
    Dim name, created
    On Error Resume Next
    Set created = WScript.CreateObject("OrvaneLib.COrvane")
    CheckNoError "creating OrvaneLib.COrvane"
    CheckEqual "Root", created.Root.Name, "the new registry"
    For Each name In Array("CProperty", "CProperties", "CPropertyGroup", "CPropertyGroups")
        Set created = Nothing
        Set created = WScript.CreateObject("OrvaneLib." & name)
        Check Err.Number <> 0, "creating OrvaneLib." & name & " fails"
        Err.Clear
        Check created Is Nothing, "no OrvaneLib." & name
    Next
End Sub

Sub DefaultMembers()
    Dim registry, root, property
    Set registry = LoadedRegistry("<r a='1' b='2'><g>gv</g>rv</r>")
    ' (This platform's VBScript reads registry() as the variable itself, without a call: the
    ' registry's default member is reached here with an argument, which goes on to Root's.)
    CheckEqual "2", registry("b"), "a registry's default member is Root"
    Set root = registry.Root
    Set property = root.Properties.Item("b")
    CheckEqual "2", property, "a property's default member is its Value"
    CheckEqual "1", root("a"), "a group's default member is Properties, whose default is Item"
    CheckEqual "a", root(0).Name, "by position"
    CheckEqual "rv", root.Value, "a group's Value is not its default"
    CheckEqual "g", root.PropertyGroups("g").Name, "the sub-group collection's default is Item"
End Sub

Sub OptionalArgumentsLeftOut()
    Dim root
    Set root = NewRegistry().Root
    CheckEqual "", root.AddProperty("p").Value, "AddProperty without a value"
    root.AddProperty "q"
    CheckEqual "", root.getNamedProp("q", "unused"), "stored with an empty value"
    CheckEqual "", root.AddPropertyGroup("g").Value, "AddPropertyGroup without a value"
    CheckEqual "", root.getNamedProp("m"), "getNamedProp without a default"
    CheckEqual 3, root.Properties.Count, "the default was stored"
    CheckEqual "b", root.SubPropGroup("a/b").Name, "SubPropGroup without bCreate creates"
    Check root.SubPropGroup("c/d", False) Is Nothing, "SubPropGroup with bCreate False does not"
    Check root.SubPropGroup("c", False) Is Nothing, "and creates nothing on the way"
End Sub

Sub InternalNamesAreNotFound()
    Dim registry, root, property
    On Error Resume Next
    Set registry = LoadedRegistry("<r a='1'><g/></r>")
    Set root = registry.Root
    Set property = root.Properties.Item("a")
    Dim node: Set node = root.Node
    CheckError 438, NOT_SUPPORTED, "group.Node"
    root.attach_node root
    CheckError 438, NOT_SUPPORTED, "group.attach_node"
    root.attach root
    CheckError 438, NOT_SUPPORTED, "group.attach"
    root.create_sub_prop_group "x"
    CheckError 438, NOT_SUPPORTED, "group.create_sub_prop_group"
    Set node = property.Attribute
    CheckError 438, NOT_SUPPORTED, "property.Attribute"
    property.attach_attribute Nothing
    CheckError 438, NOT_SUPPORTED, "property.attach_attribute"
    Set node = root.Properties.AttributeMap
    CheckError 438, NOT_SUPPORTED, "properties.AttributeMap"
    Set node = root.PropertyGroups.Element
    CheckError 438, NOT_SUPPORTED, "groups.Element"
    root.PropertyGroups.attach_element Nothing
    CheckError 438, NOT_SUPPORTED, "groups.attach_element"
    Set node = registry.m_oDoc
    CheckError 438, NOT_SUPPORTED, "registry.m_oDoc"
End Sub

' Each error number the library raises, with the runtime's standard text.
Sub NumberedErrors()
    Dim root
    On Error Resume Next
    Set root = LoadedRegistry("<r a='1'><!--c--><g/></r>").Root
    root.AddPropertyGroup ""
    CheckError 5, "Invalid procedure call or argument", "AddPropertyGroup with an empty name"
    root.AddProperty ""
    CheckError 9, "Subscript out of range", "AddProperty with an empty name"
    Dim found: Set found = root.Properties.Item(Empty)
    CheckError 9, "Subscript out of range", "Item(Empty)"
    Set found = root.PropertyGroups.Item(0)
    CheckError 13, "Type mismatch", "a comment asked for as a group"
    root.AddPropertyGroupObj Nothing
    CheckError 91, "Object variable or With block variable not set", "AddPropertyGroupObj Nothing"
    root.AddProperty "a"
    CheckError 457, "This key is already associated with an element of this collection", "a second a"
    root.AddPropertyGroup "g", "x"
    CheckError 457, "This key is already associated with an element of this collection", "a second g"
End Sub

' A group variable passed to AddPropertyGroupObj goes by reference, as every VBScript variable.
Sub GroupPassedByReference()
    Dim registry, root, source
    Set registry = LoadedRegistry("<r><src a='1'>sv</src></r>")
    Set root = registry.Root
    Set source = root.SubPropGroup("src", False)
    root.AddPropertyGroupObj source
    CheckEqual 2, root.PropertyGroups.Count, "the copy was added"
    CheckEqual "sv", root.PropertyGroups.Item(1).Value, "a copy of the source"
    CheckEqual "src", source.Name, "the variable still holds the source"
End Sub

'' An object argument counts as its default value, which runs the script's own code while the call
' takes its arguments. A variable passed before the object, and assigned by that code, still gives
' the call the string it held when passed (its old string is freed, and a new one takes its memory).
Dim g_passed_first, g_other
Class ReassignsTheFirstArgument
    Public Default Property Get Value()
        g_passed_first = Empty
        g_other = String(28, "z")
        Value = "from the object"
    End Property
End Class

Sub VariableAssignedWhileTheCallConvertsAnObject()
    Dim registry, root, source, i, added, expected
    Set registry = LoadedRegistry("<r/>")
    Set root = registry.Root
    Set source = New ReassignsTheFirstArgument
    For i = 1 To 3
        expected = "p" & i & String(26, "q")
        g_passed_first = expected
        Set added = root.AddProperty(g_passed_first, source)
        CheckEqual expected, added.Name, "AddProperty's name"
        CheckEqual "from the object", added.Value, "AddProperty's value"
        expected = "g" & i & String(26, "q")
        g_passed_first = expected
        Set added = root.AddPropertyGroup(g_passed_first, source)
        CheckEqual expected, added.Name, "AddPropertyGroup's name"
        expected = "d" & i & String(26, "q")
        g_passed_first = expected
        CheckEqual "from the object", root.getNamedProp(g_passed_first, source), "getNamedProp's default"
        CheckEqual "from the object", root.Properties.Item(expected).Value, "the default stored under its name"
    Next
End Sub

Start "only COrvane can be created": OnlyCOrvaneCanBeCreated: Done
Start "default members": DefaultMembers: Done
Start "optional arguments left out": OptionalArgumentsLeftOut: Done
Start "internal names are not found": InternalNamesAreNotFound: Done
Start "numbered errors": NumberedErrors: Done
Start "group passed by reference": GroupPassedByReference: Done
Start "variable assigned while the call converts an object": VariableAssignedWhileTheCallConvertsAnObject: Done
Finish
