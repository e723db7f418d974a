' Prepended to every VBScript test. A test file defines Subs and runs each one as
'     Start "name": TheSub: Done
' under a global On Error Resume Next; a Sub that dies counts as failed, with its error.
' The closing line "N passed, N failed" is what the runner checks, with the exit code.
Const E_FAIL = &H80004005
Dim g_passed, g_failed, g_test
g_passed = 0
g_failed = 0

Sub Start(name)
    g_test = name
    Err.Clear
End Sub

Sub Done()
    If Err.Number <> 0 Then Fail "died with error " & Err.Number & " (" & Err.Description & ")"
    Err.Clear
End Sub

Sub Fail(message)
    g_failed = g_failed + 1
    WScript.Echo "FAIL " & g_test & ": " & message
End Sub

Sub Check(condition, message)
    If condition Then
        g_passed = g_passed + 1
    Else
        Fail message
    End If
End Sub

Sub CheckEqual(expected, actual, message)
    Check expected = actual, message & ": expected [" & expected & "], got [" & actual & "]"
End Sub

' After a statement run under On Error Resume Next: the error it raised, by number and text.
Sub CheckError(number, description, message)
    If Err.Number <> number Then
        Fail message & ": expected error " & number & ", got " & Err.Number & " (" & Err.Description & ")"
    ElseIf description <> "" And Err.Description <> description Then
        Fail message & ": expected description [" & description & "], got [" & Err.Description & "]"
    Else
        g_passed = g_passed + 1
    End If
    Err.Clear
End Sub

' The same, for an error whose text must name each of `facts` (an array of pieces of the text that
' carry what it says, whatever the wording around them).
Sub CheckErrorNaming(number, facts, message)
    Dim fact, missing
    missing = ""
    For Each fact In facts
        If InStr(Err.Description, fact) = 0 Then missing = missing & " [" & fact & "]"
    Next
    If Err.Number = number And missing <> "" Then
        Fail message & ": the description [" & Err.Description & "] does not name" & missing
        Err.Clear
    Else
        CheckError number, "", message
    End If
End Sub

Sub CheckNoError(message)
    CheckError 0, "", message
End Sub

Function NewRegistry()
    Set NewRegistry = WScript.CreateObject("OrvaneLib.COrvane")
End Function

' A registry filled from XML text that must parse.
Function LoadedRegistry(xml)
    Dim registry
    Set registry = NewRegistry()
    Check registry.LoadXML(xml), "LoadXML of " & xml
    Set LoadedRegistry = registry
End Function

Function LoadedRoot(xml)
    Set LoadedRoot = LoadedRegistry(xml).Root
End Function

Function TemporaryPath()
    Dim fso
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    TemporaryPath = fso.BuildPath(fso.GetSpecialFolder(2), fso.GetTempName())
End Function

' The document as Save writes it, read back from the file without its line breaks.
Function SavedText(registry)
    Dim fso, path, file
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    path = TemporaryPath()
    registry.Save path
    Set file = fso.OpenTextFile(path, 1)
    SavedText = Replace(Replace(file.ReadAll(), vbCr, ""), vbLf, "")
    file.Close
    fso.DeleteFile path
End Function

' A new registry that loads what `registry` saves.
Function Reloaded(registry)
    Dim fso, path, reader
    Set fso = WScript.CreateObject("Scripting.FileSystemObject")
    path = TemporaryPath()
    registry.Save path
    Set reader = NewRegistry()
    Check reader.Load(path), "the saved file loads"
    fso.DeleteFile path
    Set Reloaded = reader
End Function

Sub Finish()
    WScript.Echo g_passed & " passed, " & g_failed & " failed"
    If g_failed > 0 Then WScript.Quit 1
    WScript.Quit 0
End Sub

On Error Resume Next
