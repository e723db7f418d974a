' For Each over both collections: what it hands out, what it sees of changes made while it runs,
' enumerators that outlive their group and registry, and the error that stops a loop.

' The names For Each hands out, each followed by a space.
Function Names(collection)
    Dim element, spelled
    spelled = ""
    For Each element In collection
        spelled = spelled & element.Name & " "
    Next
    Names = spelled
End Function

' A group that nothing but the returned view keeps: its registry is gone when this returns.
Function Orphan()
    Set Orphan = LoadedRoot("<Root a='1' b='2'><x/><y/></Root>")
End Function

Sub EmptyAndFilled()
    Dim bare, filled, p, g, values
    Set bare = LoadedRoot("<Root>v</Root>")
    CheckEqual "", Names(bare.Properties), "no properties"
    CheckEqual "", Names(bare.PropertyGroups), "no sub-groups (the value text is none)"
    Set filled = LoadedRoot("<Root a='1' b='2' c='3'><x/><y/>v</Root>")
    values = ""
    For Each p In filled.Properties
        values = values & p.Name & "=" & p & " "
    Next
    CheckEqual "a=1 b=2 c=3 ", values, "properties with their default member"
    CheckEqual "x y ", Names(filled.PropertyGroups), "sub-groups"
    For Each g In filled.PropertyGroups
        g.Value = g.Name & "!"
    Next
    CheckEqual "y!", filled.PropertyGroups("y").Value, "views handed out write the document"
End Sub

Sub ChangesWhileLooping()
    Dim root, g, p, seen
    Set root = LoadedRoot("<Root a='1'><x/><y/><z/></Root>")
    seen = ""
    For Each g In root.PropertyGroups
        seen = seen & g.Name & " "
        If g.Name = "x" Then root.AddPropertyGroup "w"
    Next
    CheckEqual "x y z w ", seen, "a sub-group added ahead of the loop is reached"
    seen = ""
    For Each g In root.PropertyGroups
        seen = seen & g.Name & " "
        If g.Name = "x" Then root.RemovePropertyGroup "x"
    Next
    CheckEqual "x z w ", seen, "removing the sub-group just handed out passes over the next one"
    seen = ""
    For Each p In root.Properties
        seen = seen & p.Name & " "
        If p.Name = "a" Then root.AddProperty "b", "2"
    Next
    CheckEqual "a b ", seen, "a property added during the loop"
End Sub

' Long loops, where a step goes on from the item handed out before: edits between steps still
' move what comes after, as in the short loops above.
Sub LongLoopsSeeChangesWhileLooping()
    Dim root, g, p, i, xml, seen, expected
    xml = "<Root"
    For i = 0 To 149: xml = xml & " a" & i & "='v'": Next
    xml = xml & ">"
    For i = 0 To 149: xml = xml & "<g" & i & "/>": Next
    Set root = LoadedRoot(xml & "v</Root>")
    seen = "": expected = ""
    For i = 0 To 149 Step 2: expected = expected & "g" & i & " ": Next
    For Each g In root.PropertyGroups
        seen = seen & g.Name & " "
        root.RemovePropertyGroup g.Name
    Next
    CheckEqual expected, seen, "removing each sub-group handed out passes over every other"
    CheckEqual 75, root.PropertyGroups.Count, "sub-groups left"
    seen = "": i = 0
    For Each p In root.Properties
        i = i + 1
        If i = 100 Then seen = p.Name: root.RemoveProperty 0: root.AddProperty "late", "v"
        If i = 101 Then seen = seen & " " & p.Name
    Next
    CheckEqual "a99 a101", seen, "a property removed before the position moves the next one down"
    CheckEqual 150, i, "the property added at the end is reached"
End Sub

Sub IndependentLoops()
    Dim groups, outer, inner, pairs
    Set groups = LoadedRoot("<Root><x/><y/></Root>").PropertyGroups
    pairs = ""
    For Each outer In groups
        For Each inner In groups
            pairs = pairs & outer.Name & inner.Name & " "
        Next
    Next
    CheckEqual "xx xy yx yy ", pairs, "each loop has its own enumerator"
End Sub

Sub OutlivesGroupAndRegistry()
    CheckEqual "a b ", Names(Orphan().Properties), "properties of a released registry"
    CheckEqual "x y ", Names(Orphan().PropertyGroups), "sub-groups of a released registry"
End Sub

' Runs a loop that stops on an error and answers what it handed out and the error.
Function LoopUntilError(collection)
    On Error Resume Next
    Dim element, spelled
    spelled = ""
    For Each element In collection
        spelled = spelled & element.Name & " "
    Next
    LoopUntilError = spelled & "| " & Err.Number & ": " & Err.Description
    Err.Clear
End Function

Sub ErrorStopsTheLoop()
    CheckEqual "x | 13: Type mismatch", LoopUntilError(LoadedRoot("<Root><x/><!--c--><y/></Root>").PropertyGroups), _
        "a comment among the sub-groups"
    CheckEqual "| 13: Type mismatch", LoopUntilError(LoadedRoot("<Root><?pi d?><y/></Root>").PropertyGroups), _
        "a processing instruction first"
    CheckEqual "x y | 0: ", LoopUntilError(LoadedRoot("<Root><x/><y/></Root>").PropertyGroups), "no error"
End Sub

Start "empty and filled": EmptyAndFilled: Done
Start "changes while looping": ChangesWhileLooping: Done
Start "long loops see changes while looping": LongLoopsSeeChangesWhileLooping: Done
Start "independent loops": IndependentLoops: Done
Start "outlives group and registry": OutlivesGroupAndRegistry: Done
Start "error stops the loop": ErrorStopsTheLoop: Done
Finish
