// The benchmark from JScript: each operation of the library against the raw DOM calls that do the
// same work, both from this script. Run by scripts/bench.sh in the folder that holds the fixture
// and the files to load; prints one "result" line per operation.
var rounds = WScript.Arguments.length > 0 ? parseInt(WScript.Arguments(0), 10) : 5;

function die(what) {
    WScript.Echo("benchmark failed: " + what);
    WScript.Quit(1);
}

// The DOM document as the library makes its own.
function newRawDocument() {
    var d = new ActiveXObject("Microsoft.XMLDOM");
    d.setProperty("SelectionLanguage", "XPath");
    d.async = false;
    d.resolveExternals = false;
    return d;
}

var reg = new ActiveXObject("OrvaneLib.COrvane");
if (!reg.Load("fixture.xml")) die("Load of fixture.xml");
var root = reg.Root, gEmpty = root.SubPropGroup("Empty"), gTen = root.SubPropGroup("Ten"),
    gBig = root.SubPropGroup("Big"), gWide = root.SubPropGroup("Wide");
var doc = newRawDocument();
if (!doc.load("fixture.xml")) die("load of fixture.xml");
var eRoot = doc.firstChild, eEmpty = eRoot.selectSingleNode("Empty"), eTen = eRoot.selectSingleNode("Ten"),
    eBig = eRoot.selectSingleNode("Big"), eWide = eRoot.selectSingleNode("Wide");

// ---- timing ----
function batchMs(body, n) {
    var t0 = new Date().getTime();
    body(n);
    return new Date().getTime() - t0;
}

function batchSize(body) {
    for (var n = 1;; n *= 8) {
        var t = batchMs(body, n);
        if (t >= 250) return n;
        if (t >= 30) return Math.floor(n * 250 / t) + 1;
    }
}

function median(values) {
    values.sort(function (a, b) { return a - b; });
    var m = Math.floor(values.length / 2);
    return values.length % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

function compare(name, ours, raw) {
    var nOurs = batchSize(ours), nRaw = batchSize(raw), a = [], b = [];
    for (var r = 0; r < rounds; ++r) {
        a.push(batchMs(ours, nOurs) * 1000 / nOurs);
        b.push(batchMs(raw, nRaw) * 1000 / nRaw);
    }
    WScript.Echo("result\tJScript\t" + name + "\t" + median(a).toFixed(4) + "\t" + median(b).toFixed(4));
}

// ---- the operations ----
// Every call's result is taken (assigned to x), on both sides, unless a script would not take it:
// the platform's attribute map crashes when a call through IDispatch is given no place for its
// result while the node is held.
var x;
function walker(collection) {
    return function (group) {
        return function (n) {
            for (var i = 0; i < n; ++i)
                for (var e = new Enumerator(group[collection]); !e.atEnd(); e.moveNext()) x = e.item();
        };
    };
}
// The DOM's own collections do not serve JScript's Enumerator on this platform (it answers
// E_INVALIDARG): a JScript client walks them by position.
function rawWalker(list) {
    return function (element) {
        return function (n) {
            for (var i = 0; i < n; ++i) {
                var m = element[list];
                for (var k = 0; m.item(k) != null; ++k);
            }
        };
    };
}
// The fastest walks a script writes: nextSibling over children, a selection of every attribute.
function fastWalker(list) {
    return function (element) {
        return function (n) {
            for (var i = 0; i < n; ++i) {
                if (list == "childNodes") {
                    for (var c = element.firstChild; c != null; c = c.nextSibling);
                } else {
                    var m = element.selectNodes("@*");
                    for (var k = 0; m.item(k) != null; ++k);
                }
            }
        };
    };
}
var walks = [
    ["For Each over 0 properties", gEmpty, eEmpty, "Properties", "attributes"],
    ["For Each over 10 properties", root, eRoot, "Properties", "attributes"],
    ["For Each over 1000 properties", gWide, eWide, "Properties", "attributes"],
    ["For Each over 0 groups", gEmpty, eEmpty, "PropertyGroups", "childNodes"],
    ["For Each over 10 groups", gTen, eTen, "PropertyGroups", "childNodes"],
    ["For Each over 1000 groups", gBig, eBig, "PropertyGroups", "childNodes"]];
for (var w = 0; w < walks.length; ++w) {
    var walk = walks[w];
    compare(walk[0] + (walk[4] == "childNodes" ? " (vs nextSibling)" : " (vs selectNodes(\"@*\"))"),
            walker(walk[3])(walk[1]), fastWalker(walk[4])(walk[2]));
    compare(walk[0] + " (vs the DOM's For Each)", walker(walk[3])(walk[1]), rawWalker(walk[4])(walk[2]));
}

compare("getNamedProp existing (vs getAttribute)",
        function (n) { for (var i = 0; i < n; ++i) x = root.getNamedProp("p5", "d"); },
        function (n) { for (var i = 0; i < n; ++i) x = eRoot.getAttribute("p5"); });
// The collections are held, as a script that reads several items holds them.
var rootProperties = root.Properties, tenGroups = gTen.PropertyGroups, rootMap = eRoot.attributes,
    tenChildren = eTen.childNodes;
compare("Properties.Item(name)",
        function (n) { for (var i = 0; i < n; ++i) x = rootProperties.Item("p5"); },
        function (n) { for (var i = 0; i < n; ++i) x = rootMap.getNamedItem("p5"); });
compare("Properties.Item(5)",
        function (n) { for (var i = 0; i < n; ++i) x = rootProperties.Item(5); },
        function (n) { for (var i = 0; i < n; ++i) x = rootMap.item(5); });
compare("PropertyGroups.Item(5)",
        function (n) { for (var i = 0; i < n; ++i) x = tenGroups.Item(5); },
        function (n) { for (var i = 0; i < n; ++i) x = tenChildren.item(5); });
compare("create a registry",
        function (n) { for (var i = 0; i < n; ++i) x = new ActiveXObject("OrvaneLib.COrvane"); },
        function (n) {
            for (var i = 0; i < n; ++i) {
                var d = new ActiveXObject("Microsoft.XMLDOM");
                d.setProperty("SelectionLanguage", "XPath");
                d.async = false;
                d.resolveExternals = false;
                x = d.appendChild(d.createElement("Root"));
            }
        });

var loader = new ActiveXObject("OrvaneLib.COrvane"), rawLoader = newRawDocument();
var fso = new ActiveXObject("Scripting.FileSystemObject");
var sizes = [["30k", "30 KB"], ["3m", "3 MB"]];
for (var s = 0; s < sizes.length; ++s) {
    var file = "load-" + sizes[s][0] + ".xml", text = fso.OpenTextFile(file).ReadAll();
    compare("Load " + sizes[s][1],
            function (n) { for (var i = 0; i < n; ++i) x = loader.Load(file); },
            function (n) { for (var i = 0; i < n; ++i) x = rawLoader.load(file); });
    compare("LoadXML " + sizes[s][1],
            function (n) { for (var i = 0; i < n; ++i) x = loader.LoadXML(text); },
            function (n) { for (var i = 0; i < n; ++i) x = rawLoader.loadXML(text); });
    compare("Save " + sizes[s][1],
            function (n) { for (var i = 0; i < n; ++i) loader.Save("saved-ours.xml"); },
            function (n) { for (var i = 0; i < n; ++i) rawLoader.save("saved-raw.xml"); });
}

compare("Root",
        function (n) { for (var i = 0; i < n; ++i) x = reg.Root; },
        function (n) { for (var i = 0; i < n; ++i) x = doc.firstChild; });
compare("group Name",
        function (n) { for (var i = 0; i < n; ++i) x = root.Name; },
        function (n) { for (var i = 0; i < n; ++i) x = eRoot.nodeName; });
compare("group Value",
        function (n) { for (var i = 0; i < n; ++i) x = root.Value; },
        function (n) { for (var i = 0; i < n; ++i) x = eRoot.lastChild.nodeValue; });
compare("SubPropGroup, 1 segment, existing",
        function (n) { for (var i = 0; i < n; ++i) x = root.SubPropGroup("Ten"); },
        function (n) { for (var i = 0; i < n; ++i) x = eRoot.selectSingleNode("Ten"); });
compare("SubPropGroup, 3 segments, existing",
        function (n) { for (var i = 0; i < n; ++i) x = root.SubPropGroup("a/b/c"); },
        function (n) { for (var i = 0; i < n; ++i) x = eRoot.selectSingleNode("a/b/c"); });

// One segment made as SubPropGroup makes it: the element goes in before the value text and gets a
// value text of its own (the caller has looked for the path's first segment).
function rawMake(parent, name) {
    var e = parent.insertBefore(doc.createElement(name), parent.lastChild);
    x = e.appendChild(doc.createTextNode(""));
    return e;
}
compare("SubPropGroup, 1 segment, created (+ removal)",
        function (n) {
            for (var i = 0; i < n; ++i) {
                x = root.SubPropGroup("n");
                root.RemovePropertyGroup("n");
            }
        },
        function (n) {
            for (var i = 0; i < n; ++i) {
                x = eRoot.selectSingleNode("n");
                rawMake(eRoot, "n");
                x = eRoot.removeChild(eRoot.selectSingleNode("n"));
            }
        });
compare("SubPropGroup, 3 segments, created (+ removal)",
        function (n) {
            for (var i = 0; i < n; ++i) {
                x = root.SubPropGroup("n/m/o");
                root.RemovePropertyGroup("n");
            }
        },
        function (n) {
            for (var i = 0; i < n; ++i) {
                x = eRoot.selectSingleNode("n");
                rawMake(rawMake(rawMake(eRoot, "n"), "m"), "o");
                x = eRoot.removeChild(eRoot.selectSingleNode("n"));
            }
        });
// As a script writes them: the added property is not kept, and nothing holds the removed node.
compare("AddProperty + RemoveProperty (vs setAttribute + removeAttribute)",
        function (n) {
            for (var i = 0; i < n; ++i) {
                root.AddProperty("added", "v");
                root.RemoveProperty("added");
            }
        },
        function (n) {
            for (var i = 0; i < n; ++i) {
                eRoot.setAttribute("added", "v");
                eRoot.removeAttribute("added");
            }
        });
WScript.Echo("done");
