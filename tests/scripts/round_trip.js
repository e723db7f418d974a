// What a save reports saved loads back as the model it was: the cases where the file once read back
// as another model are mended at the edit or refused by the save with the reason.

test("text on either side of a removed group becomes one text, as the file holds it", function () {
    var cases = [
        // document, group removed, the value after
        ["<s>t<a/>val</s>", "a", "tval"],
        ["<s>t<a/></s>", "a", "t"],
        ["<s>t<a/><b/>val</s>", "a", "val"],
        ["<s><!--c--><a/>val</s>", "a", "val"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(cases[i][0]);
        var root = registry.Root;
        root.RemovePropertyGroup(cases[i][1]);
        checkEqual(cases[i][2], root.Value, cases[i][0] + ": the value after the removal");
        checkEqual(cases[i][2], reloaded(registry).Root.Value, cases[i][0] + ": the value read back");
    }
});

test("a default namespace declaration added with line breaks reads back as it was", function () {
    var registry = newRegistry();
    registry.Root.AddProperty("xmlns", "a\r\nb");
    checkEqual("a\r\nb", registry.Root.Properties("xmlns").Value, "before the save");
    checkEqual("a\r\nb", reloaded(registry).Root.Properties("xmlns").Value, "read back");
});

test("a save that would change a namespace or a name fails with the reason and keeps the old file", function () {
    var cases = [
        // what the registry holds, the reason's beginning
        [function () { return loadedRegistry("<r xmlns:p='a&amp;amp;b'><p:a/></r>"); },
         "the document would not load back: the namespace declaration"],
        [function () {
            var registry = loadedRegistry("<r><s xmlns:r='urn:r'><g/></s><t/></r>");
            registry.Root.SubPropGroup("s/g").AddProperty("r:x", "1");
            registry.Root.SubPropGroup("t").AddPropertyGroupObj(registry.Root.SubPropGroup("s/g"));
            return registry;
        }, "the document would not load back: the element \"g\" would be written with the name \"r:x\""]
    ];
    for (var i = 0; i < cases.length; i++) {
        var path = temporaryPath();
        var old = newRegistry();
        old.Save(path);
        var registry = cases[i][0]();
        var error = errorOf(function () { registry.Save(path); });
        checkEqual(E_FAIL, error.status, "case " + i + ": the save fails");
        var reason = 'Cannot save "' + path + '": ' + cases[i][1];
        checkEqual(reason, error.description.substring(0, reason.length), "case " + i + ": its reason");
        var reader = newRegistry();
        check(reader.Load(path) && reader.Root.Name === "Root", "case " + i + ": the old file stays");
        fso.DeleteFile(path);
    }
});

test("an added declaration with & saves and reads back as it was", function () {
    var registry = newRegistry();
    registry.Root.AddProperty("xmlns:p", "a&b");
    checkEqual("a&b", reloaded(registry).Root.getNamedProp("xmlns:p", ""), "read back");
});

test("a path too long for the XML component loads nothing, and the client goes on", function () {
    var registry = loadedRegistry("<r a='1'/>");
    var path = new Array(301).join("a");
    for (var i = 0; i < 3; i++) checkEqual(false, registry.Load(path), "Load of a 300-character relative path");
    checkEqual("Root", registry.Root.Name, "a fresh registry");
});

finish();
