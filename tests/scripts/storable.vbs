' What a VBScript client meets when it stores text or names that no document could read back:
' a clear error, and a document that still saves and loads as it was.

Const E_INVALIDARG = &H80070057

Sub CheckStillLoads(registry, message)
    Dim reader
    Set reader = Reloaded(registry)
    CheckEqual SavedText(registry), SavedText(reader), message & ": the saved file reads back the same"
End Sub

Sub ControlCharactersInValuesAreRefused()
    Dim registry, root, bad, group
    On Error Resume Next
    Set registry = LoadedRegistry("<settings a='1'><window/>v</settings>")
    Set root = registry.Root
    For Each bad In Array("esc" & Chr(27) & "ape", "nul" & Chr(0) & "l", "bell" & Chr(7))
        root.Value = bad
        CheckError E_INVALIDARG, "", "group Value with a control character"
        root.AddProperty "b", bad
        CheckError E_INVALIDARG, "", "AddProperty with a control character"
        root.Properties("a").Value = bad
        CheckError E_INVALIDARG, "", "property Value with a control character"
        root.AddPropertyGroup "g", bad
        CheckError E_INVALIDARG, "", "AddPropertyGroup with a control character"
        root.getNamedProp "c", bad
        CheckError E_INVALIDARG, "", "getNamedProp default with a control character"
    Next
    CheckEqual "<settings a=""1""><window/>v</settings>", SavedText(registry), "nothing was stored"
    CheckStillLoads registry, "after the refusals"
End Sub

Sub TheRefusalSaysWhichCharacter()
    Dim root
    On Error Resume Next
    Set root = LoadedRoot("<r/>")
    root.Value = "ab" & Chr(27)
    CheckError E_INVALIDARG, _
        "The text cannot be stored: its character 3 is U+001B, which an XML document cannot hold", _
        "the description of a refused value"
End Sub

Sub TabsAndLineBreaksAreKept()
    Dim registry, reader, text
    Set registry = LoadedRegistry("<r/>")
    text = "one" & vbTab & "two" & vbLf & "three" & vbCr & "four"
    registry.Root.AddProperty "p", text
    Set reader = Reloaded(registry)
    CheckEqual text, reader.Root.getNamedProp("p"), "a value with tab, LF and CR reads back"
End Sub

Sub NamesThatBreakNamespacesAreRefused()
    Dim registry, root
    On Error Resume Next
    Set root = LoadedRoot("<app xmlns='urn:app'>v</app>")
    CheckEqual "urn:app", root.getNamedProp("xmlns", "urn:other"), "getNamedProp answers the declaration"
    root.AddProperty "xmlns:xml", "urn:other"
    CheckError E_FAIL, """xmlns:xml"" is not a valid attribute name: the prefix xml cannot be declared", _
        "xmlns:xml"

    Set registry = LoadedRegistry("<app xmlns:p='urn:x' xmlns:q='urn:x'><g p:x='1'>v</g>v</app>")
    Set root = registry.Root
    root.SubPropGroup "app:Window"
    CheckError E_FAIL, """app:Window"" is not a valid element name: the prefix ""app"" is not declared", _
        "an undeclared prefix"
    root.SubPropGroup("g").AddProperty "q:x", "2"
    CheckError E_FAIL, """q:x"" is not a valid attribute name: the element has ""p:x"" in the same namespace", _
        "a second attribute of one namespace and local name"
    Check root.SubPropGroup("g").Properties("q:x") Is Nothing, "q:x does not find p:x"
    root.AddPropertyGroup "p:Window", "declared"
    CheckNoError "a group with a declared prefix"
    CheckEqual "p:Window", Reloaded(registry).Root.PropertyGroups(1).Name, "its name reads back"
End Sub

Start "control characters in values": ControlCharactersInValuesAreRefused: Done
Start "the refusal says which character": TheRefusalSaysWhichCharacter: Done
Start "tabs and line breaks": TabsAndLineBreaksAreKept: Done
Start "names that break namespaces": NamesThatBreakNamespacesAreRefused: Done
Finish
