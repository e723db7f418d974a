// SubPropGroup late bound from JScript: lookup of existing groups by any pattern, creation of
// the missing tail with bCreate left out or given, and the refusals of the segment walk, which
// keep what was created before them. Each case starts from the same document.

var DOC = "<r x='1'><a><b>bv</b>av</a><c y='2'>cv</c>rv</r>";
var SAVED = '<r x="1"><a><b>bv</b>av</a><c y="2">cv</c>rv</r>';
var WITH_N = '<r x="1"><a><b>bv</b>av</a><c y="2">cv</c><n></n>rv</r>';

test("finds existing groups", function () {
    var cases = [["a/b", "b"], ["a", "a"], [".", "r"], ["*", "a"], ["//b", "b"], ["c[@y='2']", "c"], ["a/b/..", "a"]];
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(DOC);
        checkEqual(cases[i][1], registry.Root.SubPropGroup(cases[i][0]).Name, cases[i][0] + " with bCreate left out");
        checkEqual(cases[i][1], registry.Root.SubPropGroup(cases[i][0], false).Name, cases[i][0] + " not creating");
        checkEqual(SAVED, savedText(registry), cases[i][0] + ": nothing created");
    }
});

test("no group for nothing or a non-element", function () {
    var cases = [["c/@y", true], ["@x", true], ["a/b/text()", true], ["n", false], ["a/n/m", 0], ["", false],
        ["a[", false]];
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(DOC);
        check(registry.Root.SubPropGroup(cases[i][0], cases[i][1]) === null, cases[i][0] + " gives null");
        checkEqual(SAVED, savedText(registry), cases[i][0] + ": nothing created");
    }
});

test("creates the missing tail", function () {
    var registry = loadedRegistry(DOC);
    var created = registry.Root.SubPropGroup("a/n/m");
    checkEqual("m", created.Name, "the last segment's group");
    checkEqual("", created.Value, "created with an empty value");
    created.Value = "mv";
    checkEqual("mv", registry.Root.SubPropGroup("a/n/m", true).Value, "a second call finds it");
    checkEqual('<r x="1"><a><b>bv</b><n><m>mv</m></n>av</a><c y="2">cv</c>rv</r>', savedText(registry),
               "each new group is the last sub-group of its parent");

    registry = loadedRegistry(DOC);
    checkEqual("n", registry.Root.SubPropGroup("n", 1).Name, "bCreate 1 counts as true");
    checkEqual("o", registry.Root.SubPropGroup("o", -5).Name, "bCreate -5 counts as true");
    checkEqual('<r x="1"><a><b>bv</b>av</a><c y="2">cv</c><n></n><o></o>rv</r>', savedText(registry), "two new groups");
});

test("refusals keep what was created", function () {
    var cases = [
        ["a/@z", numbered(9, "Subscript out of range"), SAVED],
        ["n/@z", numbered(9, "Subscript out of range"), WITH_N],
        ["@z/n", numbered(9, "Subscript out of range"), SAVED],
        ["/n", numbered(5, "Invalid procedure call or argument"), SAVED],
        ["n/", numbered(5, "Invalid procedure call or argument"), WITH_N],
        ["n//m", numbered(5, "Invalid procedure call or argument"), WITH_N],
        ["", numbered(5, "Invalid procedure call or argument"), SAVED],
        ["n/x y", badName("element", "x y"), WITH_N],
        ["a/0", badName("element", "0"), SAVED],
        ["c/text()/n", numbered(457, "This key is already associated with an element of this collection"), SAVED]
    ];
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(DOC);
        checkFailure(cases[i][1], function () { registry.Root.SubPropGroup(cases[i][0], true); }, cases[i][0]);
        checkEqual(cases[i][2], savedText(registry), cases[i][0] + ": document afterwards");
    }
});

test("prefixed names are found, not added again", function () {
    var xml = '<r xmlns:p="urn:p"><p:a><p:b>bv</p:b>av</p:a>rv</r>';
    var registry = loadedRegistry(xml);
    var root = registry.Root;
    checkEqual("bv", root.SubPropGroup("p:a/p:b").Value, "the path finds the stored group");
    checkEqual("av", root.SubPropGroup("p:a").Value, "so does its first segment");
    checkEqual("av", root.PropertyGroups("p:a").Value, "and the sub-group collection");
    checkFailure(numbered(457, "This key is already associated with an element of this collection"),
                 function () { root.AddPropertyGroup("p:a"); }, "a second group of the name");
    checkEqual(xml, savedText(registry), "nothing was added");
});

finish();
