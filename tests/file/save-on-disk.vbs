' The saves of save-on-disk, which prepares the files in ORVANE_SAVE_FOLDER and looks at them on
' disk afterwards. ORVANE_SAVE_PART names the saves to make: "owner" saves files of its own,
' "unprivileged" (run as a user without privileges) also meets a folder it may not write.
Dim shell, folder, part
Set shell = WScript.CreateObject("WScript.Shell")
folder = shell.Environment("PROCESS")("ORVANE_SAVE_FOLDER")
part = shell.Environment("PROCESS")("ORVANE_SAVE_PART")

' Saves a new registry that holds `text` to `name` in the folder.
Sub SaveText(name, text)
    Dim registry
    Set registry = NewRegistry()
    registry.Root.AddProperty "saved", text
    registry.Save folder & "\" & name
End Sub

Sub SavesOfTheOwnersFiles()
    On Error Resume Next
    SaveText "link.xml", "through the link"
    CheckNoError "Save through a symbolic link"
    SaveText "private.xml", "private"
    CheckNoError "Save of a file that only its owner may read"
    SaveText "saved.xml", "one of two names"
    CheckNoError "Save of one name of a file with two"
    ' A pipe takes what is written as it comes, as a device does, also where a link names it.
    Dim pipe
    For Each pipe In Array("pipe.xml", "link-to-pipe.xml")
        SaveText pipe, "refused"
        CheckError -2147024891, "Cannot save """ & folder & "\" & pipe & """: it is a device, not a file", _
                   "Save to " & pipe
    Next
End Sub

' A file the user may write, in a folder the user may not: a safe save cannot make its new file.
Sub SaveInAFolderThatIsNotWritable()
    On Error Resume Next
    SaveText "protected\settings.xml", "refused"
    CheckError -2147024891, "Cannot save """ & folder & "\protected\settings.xml"": the folder is not writable, " & _
               "and a safe save needs to create a file beside it", "Save in a folder that is not writable"
    SaveText "protected\new.xml", "refused"
    CheckError -2147024891, "Cannot save """ & folder & "\protected\new.xml"": the folder is not writable", _
               "Save of a new file in a folder that is not writable"
End Sub

' A file of another user's in a folder that everyone may write but where only a file's owner may
' delete or replace it (the sticky bit of a shared temporary folder).
Sub SaveOverAnotherUsersFileInAStickyFolder()
    On Error Resume Next
    SaveText "sticky\settings.xml", "refused"
    CheckError -2147024891, "Cannot save """ & folder & "\sticky\settings.xml"": this user may not replace the " & _
               "file: its folder lets only the file's owner do that (a shared folder such as a temporary one), or " & _
               "the file's own permissions do not allow it", "Save over another user's file in a sticky folder"
End Sub

If part = "owner" Or part = "unprivileged" Then
    Start "saves of the owner's files": SavesOfTheOwnersFiles: Done
Else
    Start "the part to run": Fail "ORVANE_SAVE_PART is [" & part & "]": Done
End If
If part = "unprivileged" Then
    Start "a folder that is not writable": SaveInAFolderThatIsNotWritable: Done
    If shell.Environment("PROCESS")("ORVANE_SAVE_STICKY") = "1" Then
        Start "another user's file in a sticky folder": SaveOverAnotherUsersFileInAStickyFolder: Done
    End If
End If
Finish
