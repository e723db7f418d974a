' The typical road of an OrvaneLib client: load a settings file, read and write the root group,
' reach a group by path (creating what is missing), read settings with defaults, iterate, save.
' Usage: cscript settings.vbs <settings file>
Option Explicit

Dim file, registry, root, window, group, property, fonts
file = WScript.Arguments(0)

Set registry = WScript.CreateObject("OrvaneLib.COrvane")
If Not registry.Load(file) Then
    WScript.Echo "could not read " & file & "; starting from an empty registry"
End If

Set root = registry.Root
WScript.Echo "root group: " & root.Name & " = """ & root.Value & """"
root.Value = "Settings of the demo, edited"

' Properties by name (Properties is the group's default member, Item the collection's).
WScript.Echo "product: " & root.Properties("product").Value
WScript.Echo "theme (default stored when missing): " & root.getNamedProp("theme", "light")

' A path that does not exist yet is created on the way.
Set fonts = root.SubPropGroup("Editor/Fonts")
WScript.Echo "font size: " & fonts.getNamedProp("size", "11")

Set window = root.SubPropGroup("Window", False)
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
Dim text
text = CreateObject("Scripting.FileSystemObject").OpenTextFile(file).ReadAll
WScript.Echo text
