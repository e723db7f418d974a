// What a JScript client meets when a document could not be read back once saved: the groups that
// would be too deep are refused where they would be made, a save that would write a file that does
// not load fails with a text that says why and leaves the old file, and a file in UTF-16 is saved
// in UTF-16.

var TOO_DEEP = failureNaming(E_FAIL, ["256 levels"]);

function pathOf(levels) {
    var segments = [];
    for (var i = 0; i < levels; i++) segments.push("g");
    return segments.join("/");
}

function writeText(path, text, unicode) {
    var file = fso.CreateTextFile(path, true, unicode);
    file.Write(text);
    file.Close();
}

function readText(path, unicode) {
    var file = fso.OpenTextFile(path, 1, false, unicode ? -1 : 0);
    var text = file.ReadAll();
    file.Close();
    return text;
}

// Saving `registry` over a file that holds an old text fails with a text that names the file and
// each of `facts`, and the old text stays.
function checkNotSaved(registry, facts, message) {
    var path = temporaryPath();
    writeText(path, "<Root old='1'/>", false);
    checkFailure(failureNaming(E_FAIL, ["\"" + path + "\""].concat(facts)), function () { registry.Save(path); },
                 message);
    checkEqual("<Root old='1'/>", readText(path, false), message + ": the old file stays");
    fso.DeleteFile(path);
}

test("groups more than 256 levels below the top group are refused where they would be made", function () {
    var registry = loadedRegistry("<Root><one a='1'/><two><inner/></two></Root>");
    var root = registry.Root;
    var deepest = root.SubPropGroup(pathOf(256));
    check(deepest !== null, "256 levels are made");
    checkFailure(TOO_DEEP, function () { root.SubPropGroup(pathOf(257)); }, "path creation");
    checkFailure(TOO_DEEP, function () { deepest.AddPropertyGroup("g"); }, "AddPropertyGroup");
    checkFailure(TOO_DEEP, function () { deepest.AddPropertyGroupObj(root.SubPropGroup("one")); },
                 "AddPropertyGroupObj of one level");
    var above = root.SubPropGroup(pathOf(255));
    checkFailure(TOO_DEEP, function () { above.AddPropertyGroupObj(root.SubPropGroup("two")); },
                 "AddPropertyGroupObj of two levels");
    checkEqual(0, deepest.PropertyGroups.Count, "nothing was added below the deepest group");
    above.AddPropertyGroupObj(root.SubPropGroup("one"));
    var reader = reloaded(registry);
    checkEqual("1", reader.Root.SubPropGroup(pathOf(255) + "/one", false).getNamedProp("a", "none"),
               "the deepest group reads back");
});

test("an attribute the document would hold twice is not saved", function () {
    // The DOM reads undeclared prefixes with a warning and writes the names without them.
    var registry = loadedRegistry("<Root a:x='1' b:x='2'>v</Root>");
    checkNotSaved(registry, ["\"Root\"", "two attributes \"x\""], "Save");
});

test("a namespace declaration that the DOM would write unescaped is not saved", function () {
    // Loaded declarations are written as they stand: "<" and "&" in a namespace name come out bare.
    var cases = [
        ["<Root xmlns='urn:a&lt;b'>v</Root>", "xmlns", "Root"],
        ["<Root><g xmlns:p='urn:a&amp;b' p:x='1'/></Root>", "xmlns:p", "g"],
        // A reader takes a tab or a line break in an attribute value as a space.
        ["<Root xmlns:p='urn:a&#9;b' p:x='1'/>", "xmlns:p", "Root"],
        ["<Root xmlns='urn:a&#10;b'>v</Root>", "xmlns", "Root"]
    ];
    for (var i = 0; i < cases.length; i++) {
        checkNotSaved(loadedRegistry(cases[i][0]),
                      ["declaration \"" + cases[i][1] + "\"", "element \"" + cases[i][2] + "\""], cases[i][0]);
    }
    var added = newRegistry();
    added.Root.AddProperty("xmlns", "urn:a<b&c");
    checkEqual("urn:a<b&c", reloaded(added).Root.getNamedProp("xmlns", "none"),
               "a declaration added by name is written escaped and reads back");
});

test("a long value far into a large file is not saved where the file would not load", function () {
    var groups = [];
    for (var i = 0; i < 400000; i++) groups.push("<group name='an ordinary setting value'/>");
    var registry = loadedRegistry("<Root>" + groups.join("") + "<last/></Root>");
    var value = new Array(10001).join("v");
    registry.Root.SubPropGroup("last").AddProperty("v", value);
    checkNotSaved(registry, ["10000 bytes", "8 MB", "10 MB"], "Save");
});

test("a file in UTF-16 is saved in UTF-16 and loads back", function () {
    var source = temporaryPath(), target = temporaryPath();
    writeText(source, "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root a=\"caf\u00e9\">v\u4e2d</Root>", true);
    var registry = newRegistry();
    check(registry.Load(source), "the UTF-16 file loads");
    registry.Save(target);
    checkEqual("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Root a=\"caf\u00e9\">v\u4e2d</Root>\n",
               readText(target, true), "the saved file read as UTF-16");
    check(newRegistry().Load(target), "the saved file loads");
    var dom = new ActiveXObject("Msxml2.DOMDocument.3.0");
    dom.async = false;
    check(dom.load(target), "the saved file loads in the DOM");
    checkEqual("caf\u00e9", dom.documentElement.getAttribute("a"), "the property read back");
    fso.DeleteFile(source);
    fso.DeleteFile(target);
});

finish();
