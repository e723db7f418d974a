// Enumerators over both collections as JScript's Enumerator drives them: stepping, moveFirst,
// independent enumerators, changes made while one runs, enumerators that outlive their group
// and registry.

// The names an enumerator hands out from where it stands, each followed by a space.
function rest(e) {
    var spelled = "";
    for (; !e.atEnd(); e.moveNext()) spelled += e.item().Name + " ";
    return spelled;
}

function names(collection) {
    return rest(new Enumerator(collection));
}

test("empty and filled", function () {
    var empty = loadedRoot("<Root>v</Root>");
    checkEqual("", names(empty.Properties), "no properties");
    checkEqual("", names(empty.PropertyGroups), "no sub-groups (the value text is none)");
    var e = new Enumerator(empty.Properties);
    check(e.atEnd(), "an empty enumerator is at its end");
    check(e.item() === undefined, "and has no item");
    var filled = loadedRoot("<Root a='1' b='2' c='3'><x/><y/>v</Root>");
    checkEqual("a b c ", names(filled.Properties), "properties");
    checkEqual("x y ", names(filled.PropertyGroups), "sub-groups");
    checkEqual("1", new Enumerator(filled.Properties).item().Value, "a property handed out");
});

test("moveFirst starts again", function () {
    var root = loadedRoot("<Root a='1' b='2'><x/><y/></Root>");
    var e = new Enumerator(root.PropertyGroups);
    checkEqual("x y ", rest(e), "first pass");
    e.moveFirst();
    checkEqual("x y ", rest(e), "after moveFirst");
    root.AddPropertyGroup("z");
    checkEqual("", rest(e), "past the end, a sub-group added at the end is not seen");
    e.moveFirst();
    checkEqual("x y z ", rest(e), "until moveFirst");
});

test("two enumerators are independent", function () {
    var props = loadedRoot("<Root a='1' b='2' c='3'/>").Properties;
    var one = new Enumerator(props), other = new Enumerator(props);
    one.moveNext();
    one.moveNext();
    checkEqual("c", one.item().Name, "the stepped one");
    checkEqual("a", other.item().Name, "the other one");
    checkEqual("a b c ", rest(other), "the other one to its end");
    checkEqual("c ", rest(one), "the stepped one to its end");
});

test("changes while enumerating", function () {
    var root = loadedRoot("<Root a='1'><x/><y/><z/></Root>");
    var seen = "";
    for (var e = new Enumerator(root.PropertyGroups); !e.atEnd(); e.moveNext()) {
        seen += e.item().Name + " ";
        if (e.item().Name === "x") root.RemovePropertyGroup("x");
    }
    checkEqual("x z ", seen, "removing the sub-group just handed out passes over the next one");
    seen = "";
    for (e = new Enumerator(root.Properties); !e.atEnd(); e.moveNext()) {
        seen += e.item().Name + " ";
        if (e.item().Name === "a") root.AddProperty("b", "2");
    }
    checkEqual("a b ", seen, "a property added during the enumeration");
});

test("outlives its group and registry", function () {
    var props = (function () { return loadedRoot("<Root a='1' b='2'><x/></Root>").Properties; })();
    var groups = new Enumerator((function () { return loadedRoot("<Root><x/><y/></Root>"); })().PropertyGroups);
    CollectGarbage();
    checkEqual("a b ", names(props), "properties of a dropped registry");
    checkEqual("x y ", rest(groups), "an enumerator of a dropped registry");
});

test("a child that is no group is never handed out", function () {
    var seen = "", error = { number: 0, description: "" };
    try {
        var groups = loadedRoot("<Root><x/><!--c--><y/></Root>").PropertyGroups;
        for (var e = new Enumerator(groups); !e.atEnd(); e.moveNext()) {
            seen += e.item().Name + " ";
        }
    } catch (x) {
        error = { number: x.number & 0xFFFF, description: x.description };
    }
    checkEqual("x ", seen, "the enumeration stops at the comment");
    check(error.number === 0 || (error.number === 13 && error.description === "Type mismatch"),
          "an error raised there is the type mismatch, got " + error.number + " (" + error.description + ")");
});

finish();
