// The server surface as JScript meets it: which classes can be created, default members, calls
// that JScript makes as methods, optional arguments left out, names that are not on the
// interfaces, and the numbers and texts of the errors the library raises.

var NOT_SUPPORTED = "Object doesn't support this property or method";

test("only COrvane can be created", function () {
    checkEqual("Root", new ActiveXObject("OrvaneLib.COrvane").Root.Name, "the new registry");
    var names = ["CProperty", "CProperties", "CPropertyGroup", "CPropertyGroups"];
    for (var i = 0; i < names.length; i++) {
        var created = null;
        var error = errorOf(function () { created = new ActiveXObject("OrvaneLib." + names[i]); });
        check(error.status !== 0, "creating OrvaneLib." + names[i] + " fails");
        check(created === null, "no OrvaneLib." + names[i]);
    }
});

test("default members", function () {
    var registry = loadedRegistry("<r a='1' b='2'><g>gv</g>rv</r>");
    checkEqual("r", registry().Name, "a registry's default member is Root");
    var root = registry.Root;
    checkEqual("2", "" + root.Properties.Item("b"), "a property's default member is its Value");
    checkEqual("1", root("a").Value, "a group's default member is Properties, whose default is Item");
    checkEqual("a", root(0).Name, "by position");
    checkEqual("b", registry("b").Name, "from the registry, through Root");
    checkEqual("rv", root.Value, "a group's Value is not its default");
    checkEqual("g", root.PropertyGroups("g").Name, "the sub-group collection's default is Item");
    check(root("zz") === null, "a name that matches nothing is null, not an error");
});

// JScript calls a member with arguments, or whose result it drops, as a method.
test("properties called as methods", function () {
    var root = loadedRegistry("<r a='1'><g>gv</g></r>").Root;
    checkEqual("g", root.SubPropGroup("g").Name, "SubPropGroup(...)");
    checkEqual("a", root.Properties("a").Name, "Properties(...) goes on to Item");
    checkEqual("g", root.PropertyGroups("g").Name, "PropertyGroups(...) goes on to Item");
    checkEqual(0, errorOf(function () { root.PropertyGroups.Item(0); }).number, "a result dropped");
    checkEqual(0, errorOf(function () { root.Name; }).number, "a property read as a statement");
});

test("optional arguments left out", function () {
    var root = newRegistry().Root;
    checkEqual("", root.AddProperty("p").Value, "AddProperty without a value");
    checkEqual("", root.AddPropertyGroup("g").Value, "AddPropertyGroup without a value");
    checkEqual("", root.getNamedProp("m"), "getNamedProp without a default");
    checkEqual(2, root.Properties.Count, "the default was stored");
    checkEqual("b", root.SubPropGroup("a/b").Name, "SubPropGroup without bCreate creates");
    check(root.SubPropGroup("c/d", false) === null, "SubPropGroup with bCreate false does not");
    check(root.SubPropGroup("c", false) === null, "and creates nothing on the way");
});

// Calling a name that is not on the interface raises 438; reading one gives undefined.
test("internal names are not found", function () {
    var registry = loadedRegistry("<r a='1'><g/></r>");
    var root = registry.Root;
    var property = root.Properties.Item("a");
    var calls = [
        ["group.attach_node", function () { root.attach_node(root); }],
        ["group.attach", function () { root.attach(root); }],
        ["group.Node()", function () { root.Node(); }],
        ["group.create_sub_prop_group", function () { root.create_sub_prop_group("x"); }],
        ["property.attach_attribute", function () { property.attach_attribute(null); }],
        ["groups.attach_element", function () { root.PropertyGroups.attach_element(null); }]
    ];
    for (var i = 0; i < calls.length; i++) {
        checkFailure(numbered(438, NOT_SUPPORTED), calls[i][1], calls[i][0]);
    }
    check(root.Node === undefined, "group.Node");
    check(property.Attribute === undefined, "property.Attribute");
    check(root.Properties.AttributeMap === undefined, "properties.AttributeMap");
    check(root.PropertyGroups.Element === undefined, "groups.Element");
    check(registry.m_oDoc === undefined, "registry.m_oDoc");
});

test("numbered errors", function () {
    var root = loadedRegistry("<r a='1'><!--c--><g/></r>").Root;
    var DUPLICATE = "This key is already associated with an element of this collection";
    checkFailure(numbered(5, "Invalid procedure call or argument"), function () { root.AddPropertyGroup(""); },
                 "AddPropertyGroup with an empty name");
    checkFailure(numbered(9, "Subscript out of range"), function () { root.AddProperty(""); },
        "AddProperty with an empty name");
    checkFailure(numbered(9, "Subscript out of range"), function () { root.Properties.Item(null); }, "Item(null)");
    checkFailure(numbered(13, "Type mismatch"), function () { root.PropertyGroups.Item(0); },
        "a comment asked for as a group");
    checkFailure(numbered(91, "Object variable or With block variable not set"),
                 function () { root.AddPropertyGroupObj(null); }, "AddPropertyGroupObj(null)");
    checkFailure(numbered(457, DUPLICATE), function () { root.AddProperty("a"); }, "a second a");
    checkFailure(numbered(457, DUPLICATE), function () { root.AddPropertyGroup("g", "x"); }, "a second g");
});

test("a group handed to AddPropertyGroupObj", function () {
    var root = loadedRegistry("<r><src a='1'>sv</src></r>").Root;
    var source = root.SubPropGroup("src", false);
    root.AddPropertyGroupObj(source);
    checkEqual(2, root.PropertyGroups.Count, "the copy was added");
    checkEqual("sv", root.PropertyGroups.Item(1).Value, "a copy of the source");
});

finish();
