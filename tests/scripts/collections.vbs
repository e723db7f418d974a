' The two collections as a script sees them: Item and Count by name, the default members, the
' index rule for the types a script can pass, live collections, and errors by number and text.

Const kDoc = "<Root x='0' y='1' z='2'><x/><y/><z/>v</Root>"
Const kSubscript = "error 9: Subscript out of range"
Const kMismatch = "error 13: Type mismatch"

' What Item answers for an index: the name of what it found, "nothing", or the error.
Function Lookup(collection, index)
    On Error Resume Next
    Dim found
    Set found = collection.Item(index)
    If Err.Number <> 0 Then
        Lookup = "error " & Err.Number & ": " & Err.Description
    ElseIf found Is Nothing Then
        Lookup = "nothing"
    Else
        Lookup = found.Name
    End If
    Err.Clear
End Function

Sub IndexRule()
    Dim root, other, cases, c
    Set root = LoadedRoot(kDoc)
    Set other = LoadedRoot("<Root v='y' w='1'/>")
    ' What the index is, the index, what Properties.Item answers, what PropertyGroups.Item answers.
    cases = Array( _
        Array("Long", CLng(1), "y", "y"), _
        Array("Integer", CInt(2), "z", "z"), _
        Array("literal 0", 0, "x", "x"), _
        Array("position of the value text", 3, "nothing", kSubscript), _
        Array("past the end", 4, "nothing", "nothing"), _
        Array("negative", -1, "nothing", "nothing"), _
        Array("largest Long", CLng(2147483647), "nothing", "nothing"), _
        Array("name", "y", "y", "y"), _
        Array("name in another case", "Y", "nothing", "nothing"), _
        Array("name of nothing", "missing", "nothing", "nothing"), _
        Array("whole Double", CDbl(1), kSubscript, kSubscript), _
        Array("Double", 1.5, kSubscript, kSubscript), _
        Array("number too big for a Long", 2147483648, kSubscript, kSubscript), _
        Array("Single", CSng(1), kSubscript, kSubscript), _
        Array("Currency", CCur(1), kSubscript, kSubscript), _
        Array("Byte", CByte(1), kSubscript, kSubscript), _
        Array("Date", CDate(1), kSubscript, kSubscript), _
        Array("True", True, kSubscript, kSubscript), _
        Array("False", False, kSubscript, kSubscript), _
        Array("Empty", Empty, kSubscript, kSubscript), _
        Array("Null", Null, kSubscript, kSubscript), _
        Array("Nothing", Nothing, kSubscript, kSubscript), _
        Array("array", Array(1), kSubscript, kSubscript), _
        Array("property (its Value is a name)", other.Properties("v"), "y", "y"), _
        Array("group (its default is an object)", other, kSubscript, kSubscript), _
        Array("collection (its default needs an argument)", other.Properties, kSubscript, kSubscript))
    For Each c In cases
        CheckEqual c(2), Lookup(root.Properties, c(1)), c(0) & " as a property index"
        CheckEqual c(3), Lookup(root.PropertyGroups, c(1)), c(0) & " as a sub-group index"
    Next
    ' Digits are a name, and to the sub-groups a pattern, never a position.
    CheckEqual "nothing", Lookup(root.Properties, "1"), "the string 1 as a property index"
    Check Lookup(root.PropertyGroups, "1") <> "y", "the string 1 as a sub-group index"
    Dim position
    position = 2
    CheckEqual "z", Lookup(root.Properties, position), "a variable passed by reference"
End Sub

Sub DefaultMembers()
    Dim root, prop
    Set root = LoadedRoot(kDoc)
    CheckEqual "1", root.Properties("y").Value, "Properties(name).Value"
    CheckEqual "x", root.Properties.Item(0).Name, "Properties.Item(0).Name"
    CheckEqual "y", root.PropertyGroups(1).Name, "PropertyGroups(1).Name"
    CheckEqual "z", root.PropertyGroups.Item("z").Name, "PropertyGroups.Item(pattern).Name"
    CheckEqual "2", root("z").Value, "the group's default member is its Properties"
    CheckEqual 3, root.Properties.Count, "Properties.Count"
    CheckEqual 3, root.PropertyGroups.Count, "PropertyGroups.Count"
    Set prop = root.Properties("y")
    CheckEqual "1", "" & prop, "a property in a string expression is its Value"
    WScript.Echo prop
    CheckNoError "WScript.Echo of a property"
    root.Properties("y").Value = "changed"
    CheckEqual "changed", prop.Value, "a write through another view"
End Sub

Sub EmptyCollections()
    Dim root
    Set root = LoadedRoot("<Root/>")
    CheckEqual 0, root.Properties.Count, "no properties"
    CheckEqual 0, root.PropertyGroups.Count, "no sub-groups"
    CheckEqual "nothing", Lookup(root.Properties, 0), "Properties.Item(0)"
    CheckEqual kSubscript, Lookup(root.PropertyGroups, 0), "PropertyGroups.Item(0) is the value text"
    CheckEqual "nothing", Lookup(root.PropertyGroups, 1), "PropertyGroups.Item(1)"
End Sub

Sub ChildrenThatAreNoGroups()
    Dim root, groups, answer
    Set root = LoadedRoot("<Root><!--c--><a x='1'>t<b><c/></b></a></Root>")
    Set groups = root.PropertyGroups
    CheckEqual 2, groups.Count, "the comment is counted"
    CheckEqual kMismatch, Lookup(groups, 0), "position of the comment"
    CheckEqual "a", Lookup(groups, 1), "position after the comment"
    CheckEqual "b", Lookup(groups, "a/b"), "a two-segment path"
    CheckEqual "c", Lookup(groups, "a/b/c"), "a deeper path"
    CheckEqual "Root", Lookup(groups, "."), "the element itself"
    CheckEqual kMismatch, Lookup(groups, "a/@x"), "a pattern selecting an attribute"
    CheckEqual kMismatch, Lookup(groups, "a/text()"), "a pattern selecting text"
    answer = Lookup(groups, "a[")
    Check Left(answer, 6) = "error " And answer <> kSubscript And answer <> kMismatch, _
        "an ill-formed pattern raises the DOM's error, got [" & answer & "]"
End Sub

Sub LiveCollections()
    Dim root, props, groups, one, other
    Set root = LoadedRoot(kDoc)
    Set props = root.Properties
    Set groups = root.PropertyGroups
    root.AddProperty "w", "3"
    root.AddPropertyGroup "w", "4"
    CheckEqual 4, props.Count, "a property added after the collection was read"
    CheckEqual "3", props("w").Value, "the added property found by name"
    CheckEqual 4, groups.Count, "a sub-group added after the collection was read"
    CheckEqual "w", groups(3).Name, "the added sub-group at its position"
    root.RemovePropertyGroup "x"
    CheckEqual 3, groups.Count, "a sub-group removed"
    CheckEqual "nothing", Lookup(groups, "x"), "the removed sub-group"
    CheckEqual "y", groups(0).Name, "the others move down"
    Set one = groups("y")
    Set other = groups(0)
    Check Not (one Is other), "two lookups are two objects"
    one.Value = "v"
    CheckEqual "v", other.Value, "that share one element"
End Sub

Start "index rule": IndexRule: Done
Start "default members": DefaultMembers: Done
Start "empty collections": EmptyCollections: Done
Start "children that are no groups": ChildrenThatAreNoGroups: Done
Start "live collections": LiveCollections: Done
Finish
