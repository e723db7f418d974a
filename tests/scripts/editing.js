// The editing members of a group, late bound from JScript: where new properties and groups go
// (read back from the saved file and through the object model), the errors raised before any
// change, views onto removed nodes, and copies of groups within and across registries.

// The names of the sub-groups in enumeration order.
function groupNames(group) {
    var names = [];
    for (var e = new Enumerator(group.PropertyGroups); !e.atEnd(); e.moveNext()) names.push(e.item().Name);
    return names.join(" ");
}

var SUBSCRIPT = numbered(9, "Subscript out of range");
var NOT_SET = numbered(91, "Object variable or With block variable not set");
var DUPLICATE = numbered(457, "This key is already associated with an element of this collection");

test("AddProperty stores attributes", function () {
    var registry = loadedRegistry("<g a='1'><s/>gv</g>");
    var root = registry.Root;
    var b = root.AddProperty("b", "2");
    var c = root.AddProperty("c");
    checkEqual("2", b.Value, "value of the new property");
    checkEqual("", "" + c, "value left out, read through the default member");
    c.Value = "3";
    checkEqual("3", root("c").Value, "the group's default member finds the new property");
    checkEqual('<g a="1" b="2" c="3"><s/>gv</g>', savedText(registry), "saved document");
});

// Each case [name, expected error, what] on a fresh registry: the error, and the document unchanged.
function checkRefusals(xml, cases, member) {
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(xml);
        var before = savedText(registry);
        checkFailure(cases[i][1], function () { member(registry.Root, cases[i][0]); }, cases[i][2]);
        checkEqual(before, savedText(registry), cases[i][2] + ": nothing changed");
    }
}

test("AddProperty refusals", function () {
    checkRefusals("<g a='1' e=''>gv</g>", [
        ["", SUBSCRIPT, "empty name"],
        ["e", DUPLICATE, "present with an empty value"],
        ["a b", badName("attribute", "a b"), "name with a space"],
        ["x<y", badName("attribute", "x<y"), "name with markup"]
    ], function (group, name) { group.AddProperty(name, "v"); });
});

test("RemoveProperty index forms", function () {
    var registry = loadedRegistry("<g a='1' b='2' c='3' d='4'>gv</g>");
    var root = registry.Root;
    var b = root.Properties.Item("b");
    root.RemoveProperty("b");
    root.RemoveProperty(2);
    root.RemoveProperty(0);
    checkEqual('<g c="3">gv</g>', savedText(registry), "left after the removals");

    var refusals = [
        [undefined, SUBSCRIPT, "undefined"],
        [null, SUBSCRIPT, "null"],
        [0.5, SUBSCRIPT, "floating-point position"],
        [true, SUBSCRIPT, "Boolean"],
        ["z", NOT_SET, "name of no attribute"],
        [1, NOT_SET, "position after the last"]
    ];
    for (var i = 0; i < refusals.length; i++)
        checkFailure(refusals[i][1], function () { root.RemoveProperty(refusals[i][0]); }, refusals[i][2]);
    checkEqual('<g c="3">gv</g>', savedText(registry), "nothing removed by a refusal");

    checkEqual("2", b.Value, "a view of the removed property reads it");
    b.Value = "changed";
    checkEqual("changed", b.Value, "and writes it");
    checkEqual('<g c="3">gv</g>', savedText(registry), "the removed property stays out");
});

test("AddPropertyGroup order", function () {
    var registry = loadedRegistry("<g><old>ov</old>gv</g>");
    var root = registry.Root;
    var created = root.AddPropertyGroup("new", "nv");
    root.AddPropertyGroup("empty");
    checkEqual("nv", created.Value, "value of the new group");
    checkEqual("gv", root.Value, "the group keeps its value");
    checkEqual("old new empty", groupNames(root), "enumeration order");
    checkEqual("empty", root.PropertyGroups(2).Name, "the last position");
    checkEqual("<g><old>ov</old><new>nv</new><empty></empty>gv</g>", savedText(registry), "saved document");
    checkEqual("old new empty", groupNames(reloaded(registry).Root), "read back");
});

test("AddPropertyGroup refusals", function () {
    checkRefusals("<g x='1'><a><b>bv</b>av</a>gv</g>", [
        ["", numbered(5, "Invalid procedure call or argument"), "empty name"],
        ["a", DUPLICATE, "existing sub-group"],
        ["@x", DUPLICATE, "existing attribute"],
        ["a/b", DUPLICATE, "existing grandchild"],
        ["a b", badName("element", "a b"), "name with a space"],
        ["x[", badName("element", "x["), "invalid pattern"],
        ["1", badName("element", "1"), "digits"]
    ], function (group, name) { group.AddPropertyGroup(name, "v"); });
});

test("non-ASCII names read back", function () {
    // [name, found by a selection]: Wine's selection fails on a name beyond the basic plane, so
    // that one is only looked up by position.
    var names = [[String.fromCharCode(0xE9, 0x6C, 0xE8, 0x76, 0x65), true], [String.fromCharCode(0x4E2D, 0x6587), true],
                 [String.fromCharCode(0xD800, 0xDC00) + "x", false]];
    for (var i = 0; i < names.length; i++) {
        var name = names[i][0];
        var registry = newRegistry();
        registry.Root.AddPropertyGroup(name, "v");
        registry.Root.AddProperty(name, "1");
        var reader = reloaded(registry);
        checkEqual(name, reader.Root.PropertyGroups(0).Name, "group name " + i + " read back");
        if (names[i][1]) checkEqual("v", reader.Root.SubPropGroup(name, false).Value,
            "group " + i + " found by its name");
        checkEqual("1", reader.Root.getNamedProp(name, "none"), "property " + i + " read back");
    }
    checkFailure(badName("element", String.fromCharCode(0xD800)),
                 function () { newRegistry().Root.AddPropertyGroup(String.fromCharCode(0xD800)); }, "lone surrogate");
});

test("RemovePropertyGroup index forms", function () {
    var registry = loadedRegistry("<g><a k='1'><c>cv</c>av</a><b>bv</b><d>dv</d><e>ev</e>gv</g>");
    var root = registry.Root;
    var a = root.PropertyGroups("a");
    root.RemovePropertyGroup("a");
    root.RemovePropertyGroup(1);
    root.RemovePropertyGroup("*[0]");  // an index predicate counts from 0
    checkEqual("<g><e>ev</e>gv</g>", savedText(registry), "left after the removals");

    var refusals = [
        [1, SUBSCRIPT, "position of the value text"],
        [undefined, SUBSCRIPT, "undefined"],
        [1.5, SUBSCRIPT, "floating-point position"],
        ["z", NOT_SET, "name of no sub-group"],
        ["text()", numbered(13, "Type mismatch"), "text"]
    ];
    for (var i = 0; i < refusals.length; i++)
        checkFailure(refusals[i][1], function () { root.RemovePropertyGroup(refusals[i][0]); }, refusals[i][2]);
    checkEqual("<g><e>ev</e>gv</g>", savedText(registry), "nothing removed by a refusal");

    checkEqual("a", a.Name, "a view of the removed group keeps its name");
    checkEqual("av", a.Value, "and its value");
    a.AddPropertyGroup("n", "nv");
    a.AddProperty("z", "2");
    a.RemovePropertyGroup("c");
    checkEqual("n", groupNames(a), "the removed group's own sub-groups");
    checkEqual("2", a.getNamedProp("z"), "the removed group's new property");
    checkEqual("<g><e>ev</e>gv</g>", savedText(registry), "edits of the removed group stay out");

    registry = loadedRegistry("<g><a><c>cv</c>av</a>gv</g>");
    var before = savedText(registry);
    checkFailure(DOM_ERROR, function () { registry.Root.RemovePropertyGroup("a/c"); },
        "the DOM refuses to remove a grandchild");
    checkEqual(before, savedText(registry), "nothing removed for a grandchild");
});

test("copies within a registry", function () {
    var registry = loadedRegistry("<g a='1'><s b='2'><t>tv</t>sv</s>gv</g>");
    var root = registry.Root;
    var s = root.SubPropGroup("s", false);
    root.AddPropertyGroupObj(s);
    checkEqual("s", s.Name, "the caller's reference is kept");
    checkEqual('<g a="1"><s b="2"><t>tv</t>sv</s><s b="2"><t>tv</t>sv</s>gv</g>', savedText(registry),
        "copy of a sibling");
    root.PropertyGroups(1).Value = "changed";
    checkEqual("sv", s.Value, "the copy is independent");
    checkEqual("sv", root.SubPropGroup("s").Value, "a lookup by name finds the first");

    registry = loadedRegistry("<g a='1'><s>sv</s>gv</g>");
    root = registry.Root;
    root.AddPropertyGroupObj(root);
    checkEqual('<g a="1"><s>sv</s><g a="1"><s>sv</s>gv</g>gv</g>', savedText(registry), "copy of itself as it was");
    root.SubPropGroup("g").AddPropertyGroupObj(root);
    checkEqual('<g a="1"><s>sv</s><g a="1"><s>sv</s><g a="1"><s>sv</s><g a="1"><s>sv</s>gv</g>gv</g>gv</g>gv</g>',
               savedText(registry), "copy of an ancestor");

    checkFailure(NOT_SET, function () { root.AddPropertyGroupObj(null); }, "null");
    checkEqual(2, root.PropertyGroups.Count, "nothing inserted for null");
});

test("copy across registries", function () {
    var source = loadedRegistry("<A x='1'><s y='2'><t>tv</t>sv</s>av</A>");
    var target = loadedRegistry("<B><u>uv</u>bv</B>");
    target.Root.AddPropertyGroupObj(source.Root.SubPropGroup("s", false));
    source = null;
    CollectGarbage();
    var copy = target.Root.SubPropGroup("s", false);
    copy.AddPropertyGroup("n", "nv");
    copy.AddProperty("z", "3");
    copy.Value = "changed";
    checkEqual('<B><u>uv</u><s y="2" z="3"><t>tv</t><n>nv</n>changed</s>bv</B>', savedText(target), "target saved");
    checkEqual("t n", groupNames(reloaded(target).Root.SubPropGroup("s", false)), "target read back");

    source = loadedRegistry("<A><s>sv</s>av</A>");
    target = loadedRegistry("<B>bv</B>");
    target.Root.AddPropertyGroupObj(source.Root.SubPropGroup("s", false));
    copy = null;
    target = null;
    CollectGarbage();
    checkEqual("<A><s>sv</s>av</A>", savedText(source), "source intact after the target is gone");
});

test("getNamedProp", function () {
    var registry = loadedRegistry("<g a='x' e=''>gv</g>");
    var root = registry.Root;
    checkEqual("x", root.getNamedProp("a", "d"), "existing property");
    checkEqual("", root.getNamedProp("e", "d"), "existing empty property");
    checkEqual("d", root.getNamedProp("n", "d"), "missing property gives the default");
    checkEqual("d", root.getNamedProp("n", "other"), "and stores it");
    checkEqual("", root.getNamedProp("m"), "default left out");
    var after = '<g a="x" e="" n="d" m="">gv</g>';
    checkEqual(after, savedText(registry), "stored defaults");
    checkFailure(SUBSCRIPT, function () { root.getNamedProp("", "d"); }, "empty name");
    checkFailure(badName("attribute", "0"), function () { root.getNamedProp("0", "d"); }, "digits are a name");
    checkEqual(after, savedText(registry), "nothing written by a refusal");
});

finish();
