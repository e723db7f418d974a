' Every failure a VBScript client meets carries a number and a text, and a namespace declaration
' is a property like the others when the properties are listed.

Sub APatternThatSelectsNoNodesSaysSo()
    Dim root
    On Error Resume Next
    Set root = LoadedRoot("<r><a/>v</r>")
    root.PropertyGroups "a[("
    CheckError E_FAIL, """a[("" is not a pattern that selects nodes", "PropertyGroups of an invalid pattern"
    root.RemovePropertyGroup "1"
    CheckError E_FAIL, """1"" is not a pattern that selects nodes", "RemovePropertyGroup of a number"
    CheckEqual 1, root.PropertyGroups.Count, "nothing was removed"
End Sub

Sub ForEachListsTheDefaultNamespaceDeclaration()
    Dim root, p, listed
    Set root = LoadedRoot("<app theme='dark' xmlns='urn:app'>v</app>")
    For Each p In root.Properties
        listed = listed & p.Name & "=" & p.Value & " "
    Next
    CheckEqual "theme=dark xmlns=urn:app ", listed, "For Each over the properties"
    CheckEqual "urn:app", root.Properties(1).Value, "the declaration by position"
End Sub

Start "a pattern that selects no nodes": APatternThatSelectsNoNodesSaysSo: Done
Start "For Each over a default namespace declaration": ForEachListsTheDefaultNamespaceDeclaration: Done
Finish
