Sub FreshRoot()
    Dim registry
    Set registry = NewRegistry()
    CheckEqual "Root", registry.Root.Name, "name of the fresh root"
End Sub

Start "fresh root": FreshRoot: Done
Finish
