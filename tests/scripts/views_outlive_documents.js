// A view keeps its old node when its document goes: a reload, or its registry let go first. A
// namespace declaration of a loaded document is the case that once crashed the client; the suite
// runs this script under the platform's heap checks, which make a read of freed memory crash.

var documents = [
    // document, property, its value
    ['<a xmlns:u="urn:u"/>', "xmlns:u", "urn:u"],
    ['<a x="1" xmlns:u="urn:u" xmlns:v="urn:v"/>', "xmlns:v", "urn:v"],
    ['<a xmlns="urn:d"/>', "xmlns", "urn:d"],
    ['<a x="1"/>', "x", "1"]
];

test("a view of a property outlives a reload", function () {
    for (var i = 0; i < documents.length; i++) {
        var registry = loadedRegistry(documents[i][0]);
        var property = registry.Root.Properties(documents[i][1]);
        registry.LoadXML("<b/>");
        CollectGarbage();
        checkEqual(documents[i][2], property.Value, documents[i][0] + ": the view reads its old node");
        property = null;
        CollectGarbage();
        check(registry.LoadXML(documents[i][0]), documents[i][0] + ": the registry loads again");
    }
});

test("a view of a property outlives its registry", function () {
    for (var i = 0; i < documents.length; i++) {
        var registry = loadedRegistry(documents[i][0]);
        var property = registry.Root.Properties(documents[i][1]);
        registry = null;
        CollectGarbage();
        checkEqual(documents[i][2], property.Value, documents[i][0] + ": the view reads its old node");
        property = null;
        CollectGarbage();
    }
});

test("views handed out by For Each outlive their registry", function () {
    var registry = loadedRegistry('<a x="1" xmlns:u="urn:u" xmlns:v="urn:v"/>');
    var views = [];
    for (var e = new Enumerator(registry.Root.Properties); !e.atEnd(); e.moveNext()) views.push(e.item());
    registry = null;
    CollectGarbage();
    checkEqual("urn:v", views[2].Value, "the last declaration");
    views = null;
    CollectGarbage();
});

finish();
