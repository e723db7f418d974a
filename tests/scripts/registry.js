// The registry document and its root group, as a JScript client sees them: a fresh registry,
// loading (also failed loads), saving, views kept across a load, the root group's value.

test("fresh registry", function () {
    var root = newRegistry().Root;
    checkEqual("Root", root.Name, "name");
    checkEqual("", root.Value, "value");
    checkEqual(0, root.Properties.Count, "properties");
    checkEqual(0, root.PropertyGroups.Count, "sub-groups: the value text node is the only child");
});

test("Root twice", function () {
    var registry = newRegistry();
    var first = registry.Root, second = registry.Root;
    check(first !== second, "each Root is a new view");
    first.Value = "shared";
    checkEqual("shared", second.Value, "written through one view, read through the other");
    checkEqual(0, registry.Root.PropertyGroups.Count, "still one text child");
});

test("failed LoadXML", function () {
    var good = "<settings a='1'><child/>text</settings>";
    var registry = loadedRegistry(good);
    var bad = ["<unclosed", "not xml at all", "<a></b>", ""];
    for (var i = 0; i < bad.length; i++) {
        var result;
        checkEqual(0, errorOf(function () { result = registry.LoadXML(bad[i]); }).number,
            "no error for [" + bad[i] + "]");
        checkEqual(false, result, "LoadXML of [" + bad[i] + "]");
        checkEqual("Root", registry.Root.Name, "root after [" + bad[i] + "]");
        checkEqual(0, registry.Root.Properties.Count, "no property left after [" + bad[i] + "]");
        checkEqual(0, registry.Root.PropertyGroups.Count, "no sub-group left after [" + bad[i] + "]");
        registry.LoadXML(good);
    }
});

test("Load of a missing file", function () {
    var registry = loadedRegistry("<settings a='1'/>");
    var result;
    checkEqual(0, errorOf(function () { result = registry.Load("no-such-file.xml"); }).number, "no error");
    checkEqual(false, result, "Load of a missing file");
    checkEqual("Root", registry.Root.Name, "root after the failed Load");
    checkEqual(0, registry.Root.Properties.Count, "no property left");
});

test("top element ending with an element", function () {
    var root = loadedRegistry("<top>text<child/></top>").Root;
    checkEqual("top", root.Name, "name");
    checkEqual("", root.Value, "value");
    checkEqual(2, root.PropertyGroups.Count, "the text and the child come before the new value text node");
    checkEqual("child", root.PropertyGroups.Item(1).Name, "the child stays in place");
});

test("comment before the top element", function () {
    var registry = newRegistry();
    checkEqual(true, registry.LoadXML("<?xml version=\"1.0\"?><!--first--><r/>"), "LoadXML");
    var root = registry.Root;
    checkEqual("r", root.Name, "Root is the top element");
    root.AddProperty("a", "1");
    checkEqual("<?xml version=\"1.0\"?><!--first--><r a=\"1\"></r>", savedText(registry),
               "the declaration and the comment stay where they were, unchanged");
});

test("views kept across a load", function () {
    var registry = loadedRegistry("<old a='1'>before</old>");
    var old = registry.Root;
    check(registry.LoadXML("<new/>"), "second LoadXML");
    checkEqual("old", old.Name, "the old view keeps its element");
    checkEqual("before", old.Value, "and its value");
    old.Value = "changed";
    old.AddProperty("b", "2");
    checkEqual("changed", old.Value, "writes through the old view still work");
    registry.Save("kept-views-js.xml");
    var reread = newRegistry();
    check(reread.Load("kept-views-js.xml"), "Load of the saved file");
    checkEqual("new", reread.Root.Name, "the saved document is the new one");
    checkEqual("", reread.Root.Value, "without the old view's value");
    checkEqual(0, reread.Root.Properties.Count, "and without its property");
});

// A refused Save raises its number with a text that names the file and the reason.
function checkSaveError(status, path, call, message) {
    var error = errorOf(call);
    var expected = "Cannot save \"" + path + "\": ";
    checkEqual(status, error.status, message + " (status)");
    check(error.description.substring(0, expected.length) === expected && error.description.length > expected.length,
          message + ": expected a text that starts [" + expected + "] and gives a reason, got [" +
              error.description + "]");
}

test("refused saves", function () {
    var registry = loadedRegistry("<new a='1'/>");
    var missing = fso.BuildPath(fso.GetAbsolutePathName("."), "no-such-directory-js\\saved.xml");
    checkSaveError(-2147024893, missing, function () { registry.Save(missing); }, "Save into a missing directory");
    check(!fso.FolderExists("no-such-directory-js"), "no folder was made");

    var readOnly = fso.GetAbsolutePathName("read-only-js.xml");
    var file = fso.CreateTextFile(readOnly, true);
    file.Write("<old/>");
    file.Close();
    fso.GetFile(readOnly).Attributes = 1;
    checkSaveError(-2147024891, readOnly, function () { registry.Save(readOnly); }, "Save over a read-only file");
    file = fso.OpenTextFile(readOnly, 1);
    checkEqual("<old/>", file.ReadAll(), "the read-only file is unchanged");
    file.Close();
    fso.GetFile(readOnly).Attributes = 0;
    fso.DeleteFile(readOnly);
    checkEqual("new", registry.Root.Name, "the document is unchanged");
});

test("Save and Load", function () {
    var registry = newRegistry();
    var root = registry.Root;
    root.Value = "top value";
    root.AddProperty("version", "3");
    var window = root.AddPropertyGroup("window", "main");
    window.AddProperty("width", "640");
    window.AddPropertyGroup("inner", "deep");
    registry.Save("round-trip-js.xml");

    var reread = newRegistry();
    check(reread.Load("round-trip-js.xml"), "Load of the saved file");
    var back = reread.Root;
    checkEqual("top value", back.Value, "root value");
    checkEqual("3", back.getNamedProp("version"), "property");
    checkEqual("main", back.SubPropGroup("window", false).Value, "sub-group value");
    checkEqual("640", back.SubPropGroup("window", false).getNamedProp("width"), "sub-group property");
    checkEqual("deep", back.SubPropGroup("window/inner", false).Value, "nested value");
});

test("value of a group with sub-groups", function () {
    var registry = loadedRegistry("<r><a/><b/>old</r>");
    var root = registry.Root;
    checkEqual("old", root.Value, "value after the sub-groups");
    root.Value = "new";
    checkEqual("new", registry.Root.Value, "read through a new view");
    checkEqual(2, registry.Root.PropertyGroups.Count, "sub-groups unchanged");
});

// JScript passes every argument by value; the by-reference strings of Load, LoadXML and Save
// take them all the same, and a variable is never changed.
test("arguments of the by-reference strings", function () {
    var registry = newRegistry();
    var xml = "<byval a='1'/>", path = "by-value-js.xml";
    checkEqual(true, registry.LoadXML(xml), "LoadXML of a variable");
    registry.Save(path);
    registry.LoadXML("<other/>");
    checkEqual(true, registry.Load(path), "Load of a variable");
    checkEqual("byval", registry.Root.Name, "loaded from the file");
    checkEqual("<byval a='1'/>", xml, "the variable is unchanged");
    checkEqual(false, registry.LoadXML(5), "a number is text that is not XML");
});

// A call with more arguments than the member takes fails and does nothing.
test("extra arguments", function () {
    var registry = newRegistry();
    registry.LoadXML("<extra a='1'/>");
    var BAD_PARAMETER_COUNT = failure(0x8002000E | 0);
    checkFailure(BAD_PARAMETER_COUNT, function () { registry.LoadXML("<other/>", 1); }, "LoadXML with two arguments");
    checkEqual("extra", registry.Root.Name, "nothing loaded");
    checkFailure(BAD_PARAMETER_COUNT, function () { registry.Root.AddProperty("n", "v", "w"); },
        "AddProperty with three arguments");
    checkEqual(1, registry.Root.Properties.Count, "nothing added");
});

// A call that leaves a required argument out is a wrong number of arguments; arguments given to a
// property that takes none and answers no object: not a collection. Nothing changes.
test("missing arguments", function () {
    var registry = newRegistry();
    registry.LoadXML("<missing a='1'><g/></missing>");
    var root = registry.Root;
    var BAD_PARAMETER_COUNT = failure(0x8002000E | 0), NOT_A_COLLECTION = failure(0x80020011 | 0);
    var cases = [
        ["AddProperty()", BAD_PARAMETER_COUNT, function () { root.AddProperty(); }],
        ["SubPropGroup()", BAD_PARAMETER_COUNT, function () { return root.SubPropGroup(); }],
        ["Properties.Item()", BAD_PARAMETER_COUNT, function () { return root.Properties.Item(); }],
        ["PropertyGroups.Item()", BAD_PARAMETER_COUNT, function () { return root.PropertyGroups.Item(); }],
        ["LoadXML()", BAD_PARAMETER_COUNT, function () { return registry.LoadXML(); }],
        ["getNamedProp()", BAD_PARAMETER_COUNT, function () { return root.getNamedProp(); }],
        ["Name(1)", NOT_A_COLLECTION, function () { return root.Name(1); }]
    ];
    for (var i = 0; i < cases.length; ++i) checkFailure(cases[i][1], cases[i][2], cases[i][0]);
    checkEqual("missing", registry.Root.Name, "nothing loaded");
    checkEqual(1, root.Properties.Count, "nothing added");
    checkEqual(1, root.PropertyGroups.Count, "no group made");
});

test("a LoadXML just under the longest text the 32-bit build reads loads", function () {
    // 64 Mi characters: elements of 100 characters each, padded with spaces.
    var length = 64 * 1024 * 1024, element = "<v>" + new Array(101).join("x") + "</v>";
    var body = element;
    while (body.length * 2 <= length - 7) body += body;
    body += body.substring(0, Math.floor((length - 7 - body.length) / element.length) * element.length);
    var xml = "<r>" + body + new Array(length - 7 - body.length + 1).join(" ") + "</r>";
    checkEqual(length, xml.length, "the text's length");
    var registry = newRegistry();
    check(registry.LoadXML(xml) === true, "it loads");
    checkEqual("r", registry.Root.Name, "its top element is the root");
});

finish();
