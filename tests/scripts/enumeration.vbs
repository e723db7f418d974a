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
Start "independent loops": IndependentLoops: Done
Start "outlives group and registry": OutlivesGroupAndRegistry: Done
Start "error stops the loop": ErrorStopsTheLoop: Done
Finish
