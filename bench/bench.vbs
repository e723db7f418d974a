' The benchmark from VBScript: each operation of the library against the raw DOM calls that do
' the same work, both from this script. Run by scripts/bench.sh in the folder that holds the
' fixture and the files to load; prints one "result" line per operation.
' Timer moves in steps of a few milliseconds: every batch lasts at least a quarter of a second.
Option Explicit
Dim rounds: rounds = 5
If WScript.Arguments.Count > 0 Then rounds = CLng(WScript.Arguments(0))

Dim reg, root, gEmpty, gTen, gBig, gWide
Set reg = WScript.CreateObject("OrvaneLib.COrvane")
If Not reg.Load("fixture.xml") Then Die "Load of fixture.xml"
Set root = reg.Root
Set gEmpty = root.SubPropGroup("Empty")
Set gTen = root.SubPropGroup("Ten")
Set gBig = root.SubPropGroup("Big")
Set gWide = root.SubPropGroup("Wide")

Dim doc, eRoot, eEmpty, eTen, eBig, eWide
Set doc = NewRawDocument()
If Not doc.load("fixture.xml") Then Die "load of fixture.xml"
Set eRoot = doc.firstChild
Set eEmpty = eRoot.selectSingleNode("Empty")
Set eTen = eRoot.selectSingleNode("Ten")
Set eBig = eRoot.selectSingleNode("Big")
Set eWide = eRoot.selectSingleNode("Wide")

Sub Die(what)
    WScript.Echo "benchmark failed: " & what
    WScript.Quit 1
End Sub

' The DOM document as the library makes its own.
Function NewRawDocument()
    Dim d
    Set d = WScript.CreateObject("Microsoft.XMLDOM")
    d.setProperty "SelectionLanguage", "XPath"
    d.async = False
    d.resolveExternals = False
    Set NewRawDocument = d
End Function

' ---- timing ----
' Each operation is a class with two methods, Ours and Raw, that perform it n times (this host's
' VBScript calls neither GetRef's references nor Execute's text).
Function BatchSeconds(op, ours, n)
    Dim t0: t0 = Timer
    If ours Then op.Ours n Else op.Raw n
    BatchSeconds = Timer - t0
End Function

Function BatchSize(op, ours)
    Dim n, t
    n = 1
    Do
        t = BatchSeconds(op, ours, n)
        If t >= 0.25 Then BatchSize = n: Exit Function
        If t >= 0.03 Then BatchSize = CLng(n * 0.25 / t) + 1: Exit Function
        n = n * 8
    Loop
End Function

Function Median(values)
    Dim i, j, swap
    For i = 0 To UBound(values)
        For j = i + 1 To UBound(values)
            If values(j) < values(i) Then swap = values(i): values(i) = values(j): values(j) = swap
        Next
    Next
    If (UBound(values) + 1) Mod 2 = 1 Then
        Median = values(UBound(values) \ 2)
    Else
        Median = (values(UBound(values) \ 2) + values(UBound(values) \ 2 + 1)) / 2
    End If
End Function

' Microseconds per operation, as text with a point whatever the locale.
Function Micros(seconds, n)
    Micros = Replace(FormatNumber(seconds * 1000000 / n, 4, True, False, False), ",", ".")
End Function

Sub Compare(name, op)
    Dim nOurs, nRaw, r, a, b
    nOurs = BatchSize(op, True)
    nRaw = BatchSize(op, False)
    ReDim a(rounds - 1)  ' of a plain variable: this host's ReDim of a variable declared "a()" crashes
    ReDim b(rounds - 1)
    For r = 0 To rounds - 1
        a(r) = BatchSeconds(op, True, nOurs) / nOurs
        b(r) = BatchSeconds(op, False, nRaw) / nRaw
    Next
    WScript.Echo "result" & vbTab & "VBScript" & vbTab & name & vbTab & Micros(Median(a), 1) & vbTab & Micros(Median(b), 1)
End Sub

' ---- the operations ----
Dim gG, gE, gProperties, gFast

Dim loader, rawLoader, gFile, gText
Set loader = WScript.CreateObject("OrvaneLib.COrvane")
Set rawLoader = NewRawDocument()

' One segment made as SubPropGroup makes it: the element goes in before the value text and gets
' a value text of its own (the caller has looked for the path's first segment).
Function RawMake(parent, name)
    Dim e
    Set e = parent.insertBefore(doc.createElement(name), parent.lastChild)
    e.appendChild doc.createTextNode("")
    Set RawMake = e
End Function

' A walk over gG's properties (or sub-groups), and over gE's attributes (or child nodes): the
' fastest raw walk (gFast) or the DOM's own For Each.
Class OpWalk
    Public Sub Ours(n)
        Dim i, p
        For i = 1 To n
            If gProperties Then
                For Each p In gG.Properties: Next
            Else
                For Each p In gG.PropertyGroups: Next
            End If
        Next
    End Sub
    Public Sub Raw(n)
        Dim i, x, list, k
        For i = 1 To n
            If gFast And gProperties Then
                Set list = gE.selectNodes("@*")
                k = 0
                Do While Not list.item(k) Is Nothing: k = k + 1: Loop
            ElseIf gFast Then
                Set x = gE.firstChild
                Do While Not x Is Nothing: Set x = x.nextSibling: Loop
            ElseIf gProperties Then
                For Each x In gE.attributes: Next
            Else
                For Each x In gE.childNodes: Next
            End If
        Next
    End Sub
End Class

Class OpNamedProp
    Public Sub Ours(n)
        Dim i, v
        For i = 1 To n: v = root.getNamedProp("p5", "d"): Next
    End Sub
    Public Sub Raw(n)
        Dim i, v
        For i = 1 To n: v = eRoot.getAttribute("p5"): Next
    End Sub
End Class

' The collections are held, as a script that reads several items holds them.
Dim gRootProperties, gTenGroups, gRootMap, gTenChildren
Set gRootProperties = root.Properties
Set gTenGroups = gTen.PropertyGroups
Set gRootMap = eRoot.attributes
Set gTenChildren = eTen.childNodes

Class OpItemName
    Public Sub Ours(n)
        Dim i, p
        For i = 1 To n: Set p = gRootProperties.Item("p5"): Next
    End Sub
    Public Sub Raw(n)
        Dim i, p
        For i = 1 To n: Set p = gRootMap.getNamedItem("p5"): Next
    End Sub
End Class

Class OpItemFive
    Public Sub Ours(n)
        Dim i, p
        For i = 1 To n: Set p = gRootProperties.Item(5): Next
    End Sub
    Public Sub Raw(n)
        Dim i, p
        For i = 1 To n: Set p = gRootMap.item(5): Next
    End Sub
End Class

Class OpGroupFive
    Public Sub Ours(n)
        Dim i, g
        For i = 1 To n: Set g = gTenGroups.Item(5): Next
    End Sub
    Public Sub Raw(n)
        Dim i, g
        For i = 1 To n: Set g = gTenChildren.item(5): Next
    End Sub
End Class

Class OpCreate
    Public Sub Ours(n)
        Dim i, r
        For i = 1 To n: Set r = WScript.CreateObject("OrvaneLib.COrvane"): Next
    End Sub
    Public Sub Raw(n)
        Dim i, d
        For i = 1 To n
            Set d = WScript.CreateObject("Microsoft.XMLDOM")
            d.setProperty "SelectionLanguage", "XPath"
            d.async = False
            d.resolveExternals = False
            d.appendChild d.createElement("Root")
        Next
    End Sub
End Class

Class OpLoad
    Public Sub Ours(n)
        Dim i, ok
        For i = 1 To n: ok = loader.Load((gFile)): Next
    End Sub
    Public Sub Raw(n)
        Dim i, ok
        For i = 1 To n: ok = rawLoader.load((gFile)): Next
    End Sub
End Class

Class OpLoadXML
    Public Sub Ours(n)
        Dim i, ok
        For i = 1 To n: ok = loader.LoadXML((gText)): Next
    End Sub
    Public Sub Raw(n)
        Dim i, ok
        For i = 1 To n: ok = rawLoader.loadXML((gText)): Next
    End Sub
End Class

Class OpSave
    Public Sub Ours(n)
        Dim i
        For i = 1 To n: loader.Save "saved-ours.xml": Next
    End Sub
    Public Sub Raw(n)
        Dim i
        For i = 1 To n: rawLoader.save "saved-raw.xml": Next
    End Sub
End Class

Class OpRoot
    Public Sub Ours(n)
        Dim i, g
        For i = 1 To n: Set g = reg.Root: Next
    End Sub
    Public Sub Raw(n)
        Dim i, e
        For i = 1 To n: Set e = doc.firstChild: Next
    End Sub
End Class

Class OpName
    Public Sub Ours(n)
        Dim i, v
        For i = 1 To n: v = root.Name: Next
    End Sub
    Public Sub Raw(n)
        Dim i, v
        For i = 1 To n: v = eRoot.nodeName: Next
    End Sub
End Class

Class OpValue
    Public Sub Ours(n)
        Dim i, v
        For i = 1 To n: v = root.Value: Next
    End Sub
    Public Sub Raw(n)
        Dim i, v
        For i = 1 To n: v = eRoot.lastChild.nodeValue: Next
    End Sub
End Class

Class OpSub1
    Public Sub Ours(n)
        Dim i, g
        For i = 1 To n: Set g = root.SubPropGroup("Ten"): Next
    End Sub
    Public Sub Raw(n)
        Dim i, e
        For i = 1 To n: Set e = eRoot.selectSingleNode("Ten"): Next
    End Sub
End Class

Class OpSub3
    Public Sub Ours(n)
        Dim i, g
        For i = 1 To n: Set g = root.SubPropGroup("a/b/c"): Next
    End Sub
    Public Sub Raw(n)
        Dim i, e
        For i = 1 To n: Set e = eRoot.selectSingleNode("a/b/c"): Next
    End Sub
End Class

Class OpCreate1
    Public Sub Ours(n)
        Dim i, g
        For i = 1 To n
            Set g = root.SubPropGroup("n")
            root.RemovePropertyGroup "n"
        Next
    End Sub
    Public Sub Raw(n)
        Dim i, x
        For i = 1 To n
            Set x = eRoot.selectSingleNode("n")
            RawMake eRoot, "n"
            eRoot.removeChild eRoot.selectSingleNode("n")
        Next
    End Sub
End Class

Class OpCreate3
    Public Sub Ours(n)
        Dim i, g
        For i = 1 To n
            Set g = root.SubPropGroup("n/m/o")
            root.RemovePropertyGroup "n"
        Next
    End Sub
    Public Sub Raw(n)
        Dim i, x
        For i = 1 To n
            Set x = eRoot.selectSingleNode("n")
            RawMake RawMake(RawMake(eRoot, "n"), "m"), "o"
            eRoot.removeChild eRoot.selectSingleNode("n")
        Next
    End Sub
End Class

Class OpAddRemove
    Public Sub Ours(n)
        Dim i
        For i = 1 To n
            root.AddProperty "added", "v"
            root.RemoveProperty "added"
        Next
    End Sub
    Public Sub Raw(n)
        Dim i
        For i = 1 To n
            eRoot.setAttribute "added", "v"
            eRoot.removeAttribute "added"
        Next
    End Sub
End Class

' A list of 10,000 entries built one by one from a script: AddPropertyGroup, whose existence test
' the raw side makes with a selection of the name.
Const kEntries = 10000
Class OpBuildList
    Public Sub Ours(n)
        Dim i, k, r, list
        For i = 1 To n
            Set r = WScript.CreateObject("OrvaneLib.COrvane")
            Set list = r.Root.AddPropertyGroup("list", "")
            For k = 1 To kEntries: list.AddPropertyGroup "e" & k, "v": Next
        Next
    End Sub
    Public Sub Raw(n)
        Dim i, k, d, list, e
        For i = 1 To n
            Set d = NewRawDocument()
            d.appendChild d.createElement("Root")
            Set list = d.firstChild.appendChild(d.createElement("list"))
            list.appendChild d.createTextNode("")
            For k = 1 To kEntries
                If list.selectSingleNode("e" & k) Is Nothing Then
                    Set e = list.insertBefore(d.createElement("e" & k), list.lastChild)
                    e.appendChild d.createTextNode("v")
                End If
            Next
        Next
    End Sub
End Class

' ---- the run ----
Dim walks, w
walks = Array( _
    Array("For Each over 0 properties", gEmpty, eEmpty, True), _
    Array("For Each over 10 properties", root, eRoot, True), _
    Array("For Each over 1000 properties", gWide, eWide, True), _
    Array("For Each over 0 groups", gEmpty, eEmpty, False), _
    Array("For Each over 10 groups", gTen, eTen, False), _
    Array("For Each over 1000 groups", gBig, eBig, False))
For Each w In walks
    Set gG = w(1): Set gE = w(2): gProperties = w(3)
    gFast = True
    If gProperties Then Compare w(0) & " (vs selectNodes(""@*""))", New OpWalk Else Compare w(0) & " (vs nextSibling)", New OpWalk
    gFast = False
    Compare w(0) & " (vs the DOM's For Each)", New OpWalk
Next
Compare "getNamedProp existing (vs getAttribute)", New OpNamedProp
Compare "Properties.Item(name)", New OpItemName
Compare "Properties.Item(5)", New OpItemFive
Compare "PropertyGroups.Item(5)", New OpGroupFive
Compare "create a registry", New OpCreate

Dim size, fso
Set fso = WScript.CreateObject("Scripting.FileSystemObject")
For Each size In Array(Array("30k", "30 KB"), Array("3m", "3 MB"))
    gFile = "load-" & size(0) & ".xml"
    gText = fso.OpenTextFile(gFile).ReadAll()
    Compare "Load " & size(1), New OpLoad
    Compare "LoadXML " & size(1), New OpLoadXML
    Compare "Save " & size(1), New OpSave
Next

Compare "Root", New OpRoot
Compare "group Name", New OpName
Compare "group Value", New OpValue
Compare "SubPropGroup, 1 segment, existing", New OpSub1
Compare "SubPropGroup, 3 segments, existing", New OpSub3
Compare "SubPropGroup, 1 segment, created (+ removal)", New OpCreate1
Compare "SubPropGroup, 3 segments, created (+ removal)", New OpCreate3
Compare "AddProperty + RemoveProperty (vs setAttribute + removeAttribute)", New OpAddRemove
Compare "a list of 10000 entries built with AddPropertyGroup", New OpBuildList
WScript.Echo "done"
