' The typical road of an OrvaneLib client: load a settings file, read and write the root group,
' reach a group by path (creating what is missing), read settings with defaults, iterate, save.
' Usage: cscript settings.vbs <settings file>
' A file that does not exist yet is started fresh and created by Save; a file that exists but
' does not load is left as it is and the script stops with exit code 1, so that saving can never
' replace a damaged (or merely unreadable) file with an empty registry.
Option Explicit

Dim file, registry, root, window, group, property, fonts, files
file = WScript.Arguments(0)
Set files = WScript.CreateObject("Scripting.FileSystemObject")

Set registry = WScript.CreateObject("OrvaneLib.COrvane")
If files.FileExists(file) Then
    If Not registry.Load(file) Then
        WScript.Echo "could not read " & file & "; it is left as it is"
        WScript.Quit 1
    End If
Else
    WScript.Echo file & " does not exist yet; starting from a fresh registry"
End If

Set root = registry.Root
WScript.Echo "root group: " & root.Name & " = """ & root.Value & """"
root.Value = "Settings of the demo, edited"

' Properties by name (Properties is the group's default member, Item the collection's); a
' missing name gives Nothing. getNamedProp stores its default when the property is missing.
If Not root.Properties("product") Is Nothing Then WScript.Echo "product: " & root.Properties("product").Value
WScript.Echo "theme (default stored when missing): " & root.getNamedProp("theme", "light")

' A path that does not exist yet is created on the way.
Set fonts = root.SubPropGroup("Editor/Fonts")
WScript.Echo "font size: " & fonts.getNamedProp("size", "11")

Set window = root.SubPropGroup("Window")
WScript.Echo "window properties:"
For Each property In window.Properties
    WScript.Echo "  " & property.Name & " = " & property.Value
Next

WScript.Echo "groups under " & root.Name & ":"
For Each group In root.PropertyGroups
    WScript.Echo "  " & group.Name & " (" & group.Properties.Count & " properties, " & _
                 group.PropertyGroups.Count & " sub-groups)"
Next

registry.Save file
WScript.Echo "saved " & file & ":"
WScript.Echo files.OpenTextFile(file).ReadAll
