// The two collections as a JScript client sees them: Item and Count by name, calls of the
// default members, the index rule for the values JScript passes, live collections, and errors
// by number and text.

var kDoc = "<Root x='0' y='1' z='2'><x/><y/><z/>v</Root>";
var kSubscript = "error 9: Subscript out of range";
var kMismatch = "error 13: Type mismatch";

// What Item answers for an index: the name of what it found, "nothing", or the error.
function lookup(collection, index) {
    try {
        var found = collection.Item(index);
        return found === null ? "nothing" : found.Name;
    } catch (e) {
        return "error " + (e.number & 0xFFFF) + ": " + e.description;
    }
}

test("index rule", function () {
    var root = loadedRoot(kDoc);
    var other = loadedRoot("<Root v='y' w='1'/>");
    // What the index is, the index, what Properties.Item answers, what PropertyGroups.Item answers.
    var cases = [
        ["integer", 1, "y", "y"],
        ["whole number written with a fraction (JScript passes an integer)", 2.0, "z", "z"],
        ["0", 0, "x", "x"],
        ["position of the value text", 3, "nothing", kSubscript],
        ["past the end", 4, "nothing", "nothing"],
        ["negative", -1, "nothing", "nothing"],
        ["name", "y", "y", "y"],
        ["name in another case", "Y", "nothing", "nothing"],
        ["fraction", 1.5, kSubscript, kSubscript],
        ["number too big for a 32-bit integer", 2147483648, kSubscript, kSubscript],
        ["true", true, kSubscript, kSubscript],
        ["false", false, kSubscript, kSubscript],
        ["null", null, kSubscript, kSubscript],
        ["undefined", undefined, kSubscript, kSubscript],
        ["property (its Value is a name)", other.Properties("v"), "y", "y"],
        ["group (its default is an object)", other, kSubscript, kSubscript],
        ["collection (its default needs an argument)", other.Properties, kSubscript, kSubscript]
    ];
    for (var i = 0; i < cases.length; i++) {
        var c = cases[i];
        checkEqual(c[2], lookup(root.Properties, c[1]), c[0] + " as a property index");
        checkEqual(c[3], lookup(root.PropertyGroups, c[1]), c[0] + " as a sub-group index");
    }
    checkEqual("nothing", lookup(root.Properties, "1"), "the string 1 as a property index");
    check(lookup(root.PropertyGroups, "1") !== "y", "the string 1 as a sub-group index");
});

test("default members", function () {
    var root = loadedRoot(kDoc);
    checkEqual("1", root.Properties("y").Value, "Properties(name).Value");
    checkEqual("x", root.Properties.Item(0).Name, "Properties.Item(0).Name");
    checkEqual("y", root.PropertyGroups(1).Name, "PropertyGroups(1).Name");
    checkEqual("2", root("z").Value, "the group's default member is its Properties");
    checkEqual(3, root.Properties.Count, "Properties.Count");
    checkEqual(3, root.PropertyGroups.Count, "PropertyGroups.Count");
    var prop = root.Properties("y");
    WScript.Echo(prop);
    root.Properties("y").Value = "changed";
    checkEqual("changed", prop.Value, "a write through another view");
    root.Properties.Item(0);  // a call whose result is unused
});

test("empty collections", function () {
    var root = loadedRoot("<Root/>");
    checkEqual(0, root.Properties.Count, "no properties");
    checkEqual(0, root.PropertyGroups.Count, "no sub-groups");
    checkEqual("nothing", lookup(root.Properties, 0), "Properties.Item(0)");
    checkEqual(kSubscript, lookup(root.PropertyGroups, 0), "PropertyGroups.Item(0) is the value text");
    checkEqual("nothing", lookup(root.PropertyGroups, 1), "PropertyGroups.Item(1)");
});

test("children that are no groups", function () {
    var groups = loadedRoot("<Root><!--c--><a x='1'>t<b><c/></b></a></Root>").PropertyGroups;
    checkEqual(2, groups.Count, "the comment is counted");
    checkEqual(kMismatch, lookup(groups, 0), "position of the comment");
    checkEqual("a", lookup(groups, 1), "position after the comment");
    checkEqual("b", lookup(groups, "a/b"), "a two-segment path");
    checkEqual(kMismatch, lookup(groups, "a/@x"), "a pattern selecting an attribute");
    checkEqual(kMismatch, lookup(groups, "a/text()"), "a pattern selecting text");
    checkFailure(DOM_ERROR, function () { groups.Item("a["); }, "an ill-formed pattern");
});

test("errors carry their number and text", function () {
    var root = loadedRoot(kDoc);
    checkFailure(numbered(9, "Subscript out of range"), function () { root.Properties.Item(1.5); }, "Item(1.5)");
    checkFailure(numbered(9, "Subscript out of range"), function () { root.PropertyGroups(3); },
        "PropertyGroups(Count)");
});

test("live collections", function () {
    var root = loadedRoot(kDoc);
    var props = root.Properties, groups = root.PropertyGroups;
    root.AddProperty("w", "3");
    root.AddPropertyGroup("w", "4");
    checkEqual(4, props.Count, "a property added after the collection was read");
    checkEqual("3", props("w").Value, "the added property found by name");
    checkEqual(4, groups.Count, "a sub-group added after the collection was read");
    checkEqual("w", groups(3).Name, "the added sub-group at its position");
    root.RemovePropertyGroup("x");
    checkEqual(3, groups.Count, "a sub-group removed");
    checkEqual("nothing", lookup(groups, "x"), "the removed sub-group");
    checkEqual("y", groups(0).Name, "the others move down");
});

finish();
