// Documents with namespaces, from JScript: a plain or prefixed name finds the group or property
// written that way (in a default namespace, below a declaration, loaded or created alike), nothing
// is added twice or overwritten, and namespace declarations are listed once each.

var DUPLICATE = numbered(457, "This key is already associated with an element of this collection");

// How many times `text` holds `part`.
function occurrences(text, part) {
    return text.split(part).length - 1;
}

test("plain and prefixed names find the groups written that way", function () {
    var cases = [
        // document, lookup, name found, value found
        ["<r xmlns='urn:x'><a>av</a><c><d>dv</d>cv</c>rv</r>", "a", "a", "av"],
        ["<r xmlns='urn:x'><a>av</a><c><d>dv</d>cv</c>rv</r>", "c/d", "d", "dv"],
        ["<r xmlns:p='urn:p'><p:a><p:b>bv</p:b>av</p:a>rv</r>", "p:a/p:b", "p:b", "bv"],
        ["<r><s xmlns:q='urn:q'><q:h>hv</q:h>sv</s>rv</r>", "s/q:h", "q:h", "hv"],
        ["<r xmlns:p='urn:p' xmlns:q='urn:p'><p:x>xv</p:x><q:y>yv</q:y>rv</r>", "q:y", "q:y", "yv"],
        ["<r><g xmlns='urn:g'><h xmlns='urn:h'>hv</h>gv</g>rv</r>", "g/h", "h", "hv"],
        ["<r><?a target?><!--a--><a>av</a>rv</r>", "a", "a", "av"],
        // past the first children, which are looked through one by one
        ["<r xmlns='urn:x'>" + new Array(41).join("<x/>") + "<a>av</a>rv</r>", "a", "a", "av"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var xml = cases[i][0], path = cases[i][1], what = xml + " " + path;
        var registry = loadedRegistry(xml);
        var root = registry.Root;
        var before = savedText(registry);
        var found = root.SubPropGroup(path, false);
        check(found !== null, what + ": SubPropGroup without creating finds it");
        if (found) checkEqual(cases[i][2], found.Name, what + ": its name");
        checkEqual(cases[i][3], root.SubPropGroup(path).Value, what + ": SubPropGroup creating finds it");
        checkEqual(cases[i][3], root.PropertyGroups(path).Value, what + ": PropertyGroups.Item");
        checkFailure(DUPLICATE, function () { root.AddPropertyGroup(path); }, what + ": AddPropertyGroup");
        checkEqual(before, savedText(registry), what + ": nothing was added");
    }
});

test("a name matches as written, not through its namespace", function () {
    var cases = [
        // document, lookup that finds nothing
        ["<r xmlns:p='urn:p' xmlns:q='urn:p'><p:x>xv</p:x>rv</r>", "q:x"],
        ["<r xmlns:p='urn:p'><p:x>xv</p:x>rv</r>", "x"],
        ["<r xmlns='urn:x'><a>av</a>rv</r>", "p:a"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var root = loadedRoot(cases[i][0]);
        check(root.SubPropGroup(cases[i][1], false) === null, cases[i][0] + " " + cases[i][1] + " finds nothing");
        check(root.PropertyGroups(cases[i][1]) === null, cases[i][0] + " " + cases[i][1] + " is no sub-group");
    }
});

test("a prefix bound for an earlier lookup elsewhere is not seen", function () {
    var root = loadedRoot("<r><x:g xmlns:x='urn:a'/><a xmlns:p='urn:a'>t</a>v</r>");
    check(root.SubPropGroup("p:g", false) === null, "p:g from the root before");
    var a = root.SubPropGroup("a", false);
    check(a.SubPropGroup("p:g", false) === null, "p:g from a, where p is bound");
    check(root.SubPropGroup("p:g", false) === null, "p:g from the root after");
    check(root.PropertyGroups("p:g") === null, "nor through the root's sub-groups");
});

test("groups created since the load are found by name", function () {
    var cases = [
        ["<r xmlns='urn:x'><a>av</a>rv</r>", "b"],
        ["<r xmlns:p='urn:p'>rv</r>", "p:x"],
        ["<r xmlns:p='urn:p'><g>gv</g>rv</r>", "g/p:x"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var xml = cases[i][0], path = cases[i][1], what = xml + " " + path;
        var registry = loadedRegistry(xml);
        var root = registry.Root;
        root.SubPropGroup(path).Value = "kept";
        checkEqual("kept", root.SubPropGroup(path).Value, what + ": a second SubPropGroup finds the first one's group");
        checkEqual("kept", root.PropertyGroups(path).Value, what + ": PropertyGroups.Item finds it");
        checkFailure(DUPLICATE, function () { root.AddPropertyGroup(path); },
                     what + ": AddPropertyGroup refuses a second");
        var name = path.substring(path.lastIndexOf("/") + 1);
        checkEqual(1, occurrences(savedText(registry), "<" + name + ">"), what + ": saved once");
        checkEqual("kept", reloaded(registry).Root.SubPropGroup(path, false).Value, what + ": found after a reload");
    }
});

test("runs of a program that saves and loads keep one group per path", function () {
    var cases = [
        ["<r xmlns='urn:x'><a>av</a>rv</r>", "c/d", "<d>"],
        ["<r xmlns:p='urn:p'>rv</r>", "p:c/p:d", "<p:d>"],
        ["<r><s xmlns:q='urn:q'>sv</s>rv</r>", "s/q:h", "<q:h>"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var path = temporaryPath(), what = cases[i][0] + " " + cases[i][1];
        var registry = loadedRegistry(cases[i][0]);
        var previous = "";
        for (var run = 1; run <= 4; run++) {
            if (run > 1) {
                registry = newRegistry();
                check(registry.Load(path), what + ": run " + run + " loads");
            }
            var group = registry.Root.SubPropGroup(cases[i][1]);
            checkEqual(previous, group.Value, what + ": run " + run + " reads the value stored before");
            previous = "run " + run;
            group.Value = previous;
            registry.Save(path);
        }
        checkEqual(1, occurrences(savedText(registry), cases[i][2]), what + ": the file holds the group once");
        fso.DeleteFile(path);
    }
});

test("prefixed properties added since the load are found, kept and removed", function () {
    var registry = loadedRegistry("<r xmlns:p='urn:p' a='1'>rv</r>");
    var root = registry.Root;
    checkEqual("p:j", root.AddProperty("p:j", "jv").Name, "AddProperty answers the new property");
    checkEqual("jv", root.Properties("p:j").Value, "Properties.Item finds it");
    checkFailure(DUPLICATE, function () { root.AddProperty("p:j", "other"); }, "a second AddProperty");
    checkEqual("jv", root.Properties("p:j").Value, "and it kept the value");
    checkEqual("d1", root.getNamedProp("p:k", "d1"), "getNamedProp stores the default");
    checkEqual("d1", root.getNamedProp("p:k", "d2"), "a second getNamedProp reads what was stored");
    checkEqual('<r xmlns:p="urn:p" a="1" p:j="jv" p:k="d1">rv</r>', savedText(registry), "the document");
    root.RemoveProperty("p:j");
    check(root.Properties("p:j") === null, "RemoveProperty took it out");
    checkEqual('<r xmlns:p="urn:p" a="1" p:k="d1">rv</r>', savedText(registry), "the document after the removal");
    checkEqual("d1", reloaded(registry).Root.getNamedProp("p:k", "d3"), "read back");
});

test("namespace declarations are listed once each and the walk stops at Count", function () {
    var cases = [
        // document, the properties as a walk lists them
        ["<r xmlns='urn:x'/>", "xmlns=urn:x"],
        ["<r xmlns:p='urn:p' xmlns:q='urn:q'/>", "xmlns:p=urn:p xmlns:q=urn:q"],
        ["<r xmlns='urn:x' xmlns:p='urn:p'/>", "xmlns=urn:x xmlns:p=urn:p"],
        ["<r xmlns:p='urn:p' xmlns='urn:x'/>", "xmlns:p=urn:p xmlns=urn:x"],
        ["<r a='1' xmlns='urn:x'/>", "a=1 xmlns=urn:x"],
        ["<r xmlns:p='urn:p' a='1' b='2'/>", "a=1 b=2 xmlns:p=urn:p"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var xml = cases[i][0];
        var properties = loadedRoot(xml).Properties;
        var walked = [];
        for (var e = new Enumerator(properties); !e.atEnd(); e.moveNext()) {
            walked.push(e.item().Name + "=" + e.item().Value);
        }
        checkEqual(cases[i][1], walked.join(" "), xml + ": For Each");
        var expected = cases[i][1].split(" ");
        checkEqual(expected.length, properties.Count, xml + ": Count");
        for (var k = 0; k < expected.length; k++) {
            var p = properties.Item(k);
            checkEqual(expected[k], p.Name + "=" + p.Value, xml + ": Item(" + k + ")");
        }
        check(properties.Item(properties.Count) === null, xml + ": Item(Count) is nothing");
    }
});

test("a namespace declaration that no name uses is added", function () {
    var registry = loadedRegistry("<r xmlns:p='urn:p'><g>gv</g>rv</r>");
    var root = registry.Root;
    checkEqual("urn:q", root.AddProperty("xmlns:q", "urn:q").Value, "AddProperty answers the declaration");
    checkEqual("urn:q", root.Properties("xmlns:q").Value, "Properties.Item finds it");
    checkFailure(DUPLICATE, function () { root.AddProperty("xmlns:q", "urn:other"); }, "a second declaration");
    checkFailure(DUPLICATE, function () { root.AddProperty("xmlns:p", "urn:other"); }, "a loaded prefix again");
    root.SubPropGroup("g").AddProperty("xmlns", "urn:d");
    checkEqual("qv", root.AddPropertyGroup("q:x", "qv").Value, "the new prefix names a group");
    root.AddProperty("q:a", "1");
    var expected = '<r xmlns:p="urn:p" xmlns:q="urn:q" q:a="1"><g xmlns="urn:d">gv</g><q:x>qv</q:x>rv</r>';
    checkEqual(expected, savedText(registry), "the document");
    var reader = reloaded(registry);
    checkEqual(expected, savedText(reader), "read back the same");
    checkEqual("urn:q", reader.Root.getNamedProp("xmlns:q"), "the declaration read back");
    checkEqual("qv", reader.Root.SubPropGroup("q:x", false).Value, "the group of the new prefix read back");
});

test("namespace declarations that a reader would not take or that rebind a prefix are refused", function () {
    var xml = "<r xmlns:p='urn:p'><g p:a='1'><p:h>hv</p:h>gv</g>rv</r>";
    var cases = [
        // group, declaration, namespace, why
        ["g", "xmlns:p", "urn:other", "the prefix \"p\" stands for urn:p here already"],
        ["g", "xmlns:p", "urn:p", "the prefix \"p\" stands for urn:p here already"],
        ["g", "xmlns:xml", "http://www.w3.org/XML/1998/namespace", "the prefix xml cannot be declared"],
        ["g", "xmlns:xmlns", "urn:x", "the prefix xmlns cannot be declared"],
        ["g", "xmlns:q", "", "a prefix cannot be declared for no namespace"],
        ["r", "xmlns:q", "http://www.w3.org/2000/xmlns/",
         "the namespace http://www.w3.org/2000/xmlns/ belongs to the prefix xmlns"],
        ["g", "xmlns", "http://www.w3.org/XML/1998/namespace",
         "the namespace http://www.w3.org/XML/1998/namespace belongs to the prefix xml"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(xml);
        var group = cases[i][0] === "r" ? registry.Root : registry.Root.SubPropGroup("g");
        var before = savedText(registry);
        var what = cases[i][0] + " " + cases[i][1] + "=" + cases[i][2];
        checkFailure(failure(E_FAIL, "\"" + cases[i][1] + "\" is not a valid attribute name: " + cases[i][3]),
                     function () { group.AddProperty(cases[i][1], cases[i][2]); }, what);
        checkEqual(before, savedText(registry), what + ": nothing changed");
    }
});

test("getNamedProp of a declaration answers it", function () {
    var cases = [
        ["<app xmlns='urn:app'>v</app>", "xmlns", "urn:app"],
        ["<app xmlns:p='urn:p'>v</app>", "xmlns:p", "urn:p"],
        ["<app a='1' xmlns='urn:app' xmlns:p='urn:p'>v</app>", "xmlns", "urn:app"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var registry = loadedRegistry(cases[i][0]);
        var before = savedText(registry);
        checkEqual(cases[i][2], registry.Root.getNamedProp(cases[i][1], "urn:other"), cases[i][0] + " " + cases[i][1]);
        checkEqual(cases[i][2], registry.Root.Properties(cases[i][1]).Value, cases[i][0] + " Properties.Item");
        checkEqual(before, savedText(registry), cases[i][0] + ": nothing was written");
    }
});

test("group names beyond the basic plane are found", function () {
    var name = "g\uD800\uDC00x";
    var registry = loadedRegistry("<r>rv</r>");
    var root = registry.Root;
    root.AddPropertyGroup(name, "gv");
    checkEqual("gv", root.SubPropGroup(name, false).Value, "SubPropGroup finds it");
    checkEqual("gv", root.PropertyGroups(name).Value, "PropertyGroups.Item finds it");
    checkFailure(DUPLICATE, function () { root.AddPropertyGroup(name); }, "AddPropertyGroup refuses a second");
    root.SubPropGroup(name + "/" + name).Value = "deep";
    checkEqual("deep", reloaded(registry).Root.SubPropGroup(name + "/" + name, false).Value, "found after a reload");
    checkEqual(1, root.PropertyGroups.Count, "one group");
});

test("name characters at the edges of the XML name rule", function () {
    var cases = [
        // character, where in the name, accepted
        [0x00B7, "first", false], [0x00B7, "inside", true], [0x00BF, "first", false], [0x00C0, "first", true],
        [0x00D7, "inside", false], [0x00D8, "first", true], [0x00F7, "inside", false], [0x00F8, "first", true],
        [0x0300, "first", false], [0x0300, "inside", true], [0x036F, "inside", true], [0x0370, "first", true],
        [0x037E, "inside", false], [0x037F, "first", true], [0x203F, "first", false], [0x203F, "inside", true],
        [0x206F, "first", false], [0x2070, "first", true]
    ];
    for (var i = 0; i < cases.length; i++) {
        var c = String.fromCharCode(cases[i][0]);
        var name = cases[i][1] === "first" ? c + "a" : "a" + c;
        var what = "U+" + (0x10000 + cases[i][0]).toString(16).substring(1).toUpperCase() + " " + cases[i][1];
        var registry = loadedRegistry("<r>rv</r>");
        var root = registry.Root;
        if (cases[i][2]) {
            checkEqual(name, root.AddPropertyGroup(name, "v").Name, what + ": a group of the name");
            checkEqual(name, root.AddProperty(name, "v").Name, what + ": a property of the name");
            checkEqual("v", reloaded(registry).Root.SubPropGroup(name, false).Value, what + ": read back");
        } else {
            checkFailure(badName("element", name), function () { root.AddPropertyGroup(name, "v"); }, what + ", group");
            checkFailure(badName("attribute", name), function () { root.AddProperty(name, "v"); }, what + ", property");
            checkEqual("<r>rv</r>", savedText(registry), what + ": nothing stored");
        }
    }
});

finish();
