// What a JScript client meets when it stores text or names that no document could read back: a
// clear error, and a document that still saves and loads as it was.

var E_INVALIDARG = -2147024809;

test("characters no document can hold are refused with their position", function () {
    var registry = loadedRegistry("<settings a='1'><window/>v</settings>");
    var root = registry.Root;
    var cases = [
        ["esc" + String.fromCharCode(27), "4 is U+001B"],
        ["n\u0000ul", "2 is U+0000"],
        ["\uFFFE", "1 is U+FFFE"],
        ["x\uFFFF", "2 is U+FFFF"],
        ["\uD800x", "1 is U+D800"],
        ["x\uDC00", "2 is U+DC00"]
    ];
    for (var i = 0; i < cases.length; i++) {
        var bad = cases[i][0];
        var expected = failure(E_INVALIDARG, "The text cannot be stored: its character " + cases[i][1] +
                                             ", which an XML document cannot hold");
        checkFailure(expected, function () { root.Value = bad; }, "group Value " + i);
        checkFailure(expected, function () { root.AddProperty("b", bad); }, "AddProperty " + i);
        checkFailure(expected, function () { root.Properties("a").Value = bad; }, "property Value " + i);
        checkFailure(expected, function () { root.AddPropertyGroup("g", bad); }, "AddPropertyGroup " + i);
        checkFailure(expected, function () { root.getNamedProp("c", bad); }, "getNamedProp default " + i);
    }
    checkEqual("<settings a=\"1\"><window/>v</settings>", savedText(registry), "nothing was stored");
    checkEqual(savedText(registry), savedText(reloaded(registry)), "the saved file reads back the same");
});

test("a character beyond the basic plane and the line breaks are kept", function () {
    var registry = loadedRegistry("<r/>");
    var text = "smile \uD83D\uDE00 tab\tLF\nCR\r.";
    registry.Root.AddProperty("p", text);
    checkEqual(text, reloaded(registry).Root.getNamedProp("p"), "the value reads back");
});

test("names with an undeclared prefix are refused", function () {
    var root = loadedRoot("<app xmlns:p='urn:x'>v</app>");
    checkFailure(failure(E_FAIL, "\"app:Window\" is not a valid element name: the prefix \"app\" is not declared"),
                 function () { root.SubPropGroup("app:Window"); }, "SubPropGroup");
    checkFailure(failure(E_FAIL, "\"app:x\" is not a valid attribute name: the prefix \"app\" is not declared"),
                 function () { root.AddProperty("app:x", "1"); }, "AddProperty");
    checkEqual(0, root.PropertyGroups.Count, "no group was made");
});

finish();
