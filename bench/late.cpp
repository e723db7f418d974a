// C++ late bound: both sides through IDispatch::Invoke, as a compiled late-bound client calls
// them; names are resolved once, before the timing, as such a client caches its identifiers.

#include "cases.h"
#include "measure.h"

#include <initializer_list>
#include <string>

namespace bench {

namespace {

// Marks these rows as the late-bound ones. The early-bound file has a constant of the same name
// with its own text; the unnamed namespaces keep the two apart.
constexpr const char* kClient = "C++ late";

// Resolves a single name. The cast is needed only because GetIDsOfNames declares its names without
// const. An unknown name ends the benchmark, so a returned identifier is usable.
DISPID id_of(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    must(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), "GetIDsOfNames");
    return id;
}

// Reading members is asked for with both flags, as script clients do, because their syntax does
// not tell a method from a property read with arguments.
constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// One Invoke; the arguments are given left to right and are not copied.
Variant call(IDispatch* object, DISPID id, WORD flags, std::initializer_list<VARIANT> args = {}) {
    // Invoke expects the last argument first: for {a, b}, slot 0 gets b and slot 1 gets a. There
    // is room for four arguments and the count is not tested, so a call with more needs a larger
    // array. The copies are shallow and never cleared, so the caller's strings and objects must
    // outlive the call.
    VARIANTARG reversed[4];
    UINT count = 0;
    for (auto arg = std::rbegin(args); arg != std::rend(args); ++arg) reversed[count++] = *arg;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed, nullptr, count, 0};
    // A property assignment has to name its value with DISPID_PROPERTYPUT and returns nothing,
    // hence the one named argument here and the null result pointer below. The test is for exactly
    // this flag, so it must not be combined with others.
    if (flags == DISPATCH_PROPERTYPUT) params = {reversed, &put, count, 1};
    Variant result;
    // The status is not passed on. A caller that depends on the outcome looks at the type of the
    // result, as object_of does.
    object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : result.put(),
                   nullptr, nullptr);
    return result;
}

// Lends the pointer without adding a reference, so it is valid only as long as the variant. With a
// temporary, that means until the end of the full statement. Null stands for a result that is no
// object, and the walks use this to find their end.
IDispatch* object_of(const Variant& v) {
    if (v.type() == VT_DISPATCH) return V_DISPATCH(&v.get());
    return nullptr;
}

// This helper and the three below build bare variants for argument lists. They own nothing and
// must not be cleared.
VARIANT i4(long value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// Borrows the string, so the Bstr has to live until the call is over. No copy is made, which keeps
// allocation out of the timed rounds.
VARIANT text(const Bstr& s) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = s.get();
    return v;
}

VARIANT boolean(bool b) {
    VARIANT v;
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Borrows the object in the same way. A typical argument is object(object_of(e)), where e holds
// the reference during the call.
VARIANT object(IDispatch* d) {
    VARIANT v;
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = d;
    return v;
}

// The identifiers of both sides, resolved on the fixture's objects.
struct Ids {
    // The library's members come first, the DOM's second. An identifier resolved on one object is
    // used on others too: those of the root serve every group, and those of the fixture's document
    // serve the documents made later.
    DISPID properties, property_groups, item, named_prop, root, name, value, sub_group, remove_group, add_property,
        remove_property, load, load_xml, save;
    DISPID attributes, child_nodes, list_item, get_attribute, named_item, first_child, node_name, last_child,
        node_value, select, create_element, insert_before, create_text, append_child, remove_child, set_attribute,
        remove_attribute, raw_load, raw_load_xml, raw_save, set_property, async, resolve_externals, next_sibling,
        select_nodes;
};

// Serves both sides, since only the identifier of the collection differs: the library's properties
// or groups, the DOM's attributes or child nodes. The enumerator is requested by the reserved
// DISPID_NEWENUM, so no name has to be resolved for it.
void walk(IDispatch* group, DISPID collection) {
    Variant c = call(group, collection, kGet);
    Variant items = call(object_of(c), DISPID_NEWENUM, kGet);
    com_ptr<IEnumVARIANT> e;
    // Reads the pointer without testing the type. An IUnknown and an IDispatch result lie in the
    // same place in the variant, so either works.
    V_UNKNOWN(&items.get())->QueryInterface(IID_IEnumVARIANT, e.put_void());
    VARIANT item;
    VariantInit(&item);
    while (e->Next(1, &item, nullptr) == S_OK) VariantClear(&item);
}


}  // namespace

void run_late(const Fixture& f) {
    // Queries any of the typed pointers for IDispatch, through which all calls in this function
    // go.
    auto d = [](const auto& p) { return p.template try_as<IDispatch>(); };
    com_ptr<IDispatch> registry = d(f.registry), root = d(f.group(L"")), ten = d(f.group(L"Ten"));
    com_ptr<IDispatch> document = d(f.document), root_e = d(f.element(L"")), ten_e = d(f.element(L"Ten"));

    // Starts with every identifier at zero. Each one has to be resolved below before a row uses
    // it, since nothing later tests for a missing one.
    Ids ids{};
    ids.properties = id_of(root.get(), L"Properties");
    ids.property_groups = id_of(root.get(), L"PropertyGroups");
    ids.named_prop = id_of(root.get(), L"getNamedProp");
    ids.name = id_of(root.get(), L"Name");
    ids.value = id_of(root.get(), L"Value");
    ids.sub_group = id_of(root.get(), L"SubPropGroup");
    ids.remove_group = id_of(root.get(), L"RemovePropertyGroup");
    ids.add_property = id_of(root.get(), L"AddProperty");
    ids.remove_property = id_of(root.get(), L"RemoveProperty");
    ids.root = id_of(registry.get(), L"Root");
    ids.load = id_of(registry.get(), L"Load");
    ids.load_xml = id_of(registry.get(), L"LoadXML");
    ids.save = id_of(registry.get(), L"Save");
    // The collection exists only as a temporary here. It lives until the statement ends, so the
    // borrowed pointer is still good while the name is resolved.
    ids.item = id_of(object_of(call(root.get(), ids.properties, kGet)), L"Item");
    ids.attributes = id_of(root_e.get(), L"attributes");
    ids.child_nodes = id_of(root_e.get(), L"childNodes");
    // Resolved on a child list, but also used below on the attribute map and on selections, so it
    // relies on item having the same identifier on all of these.
    ids.list_item = id_of(object_of(call(root_e.get(), ids.child_nodes, kGet)), L"item");
    ids.get_attribute = id_of(root_e.get(), L"getAttribute");
    ids.named_item = id_of(object_of(call(root_e.get(), ids.attributes, kGet)), L"getNamedItem");
    // Resolved on the document and used on elements as well: both have firstChild from the common
    // node interface. nextSibling, resolved on the root element, is likewise used on nodes of
    // every type.
    ids.first_child = id_of(document.get(), L"firstChild");
    ids.node_name = id_of(root_e.get(), L"nodeName");
    ids.last_child = id_of(root_e.get(), L"lastChild");
    ids.node_value = id_of(root_e.get(), L"nodeValue");
    ids.select = id_of(root_e.get(), L"selectSingleNode");
    ids.create_element = id_of(document.get(), L"createElement");
    ids.insert_before = id_of(root_e.get(), L"insertBefore");
    ids.create_text = id_of(document.get(), L"createTextNode");
    ids.append_child = id_of(root_e.get(), L"appendChild");
    ids.remove_child = id_of(root_e.get(), L"removeChild");
    ids.set_attribute = id_of(root_e.get(), L"setAttribute");
    ids.remove_attribute = id_of(root_e.get(), L"removeAttribute");
    ids.raw_load = id_of(document.get(), L"load");
    ids.raw_load_xml = id_of(document.get(), L"loadXML");
    ids.raw_save = id_of(document.get(), L"save");
    ids.set_property = id_of(document.get(), L"setProperty");
    ids.async = id_of(document.get(), L"async");
    ids.resolve_externals = id_of(document.get(), L"resolveExternals");
    ids.next_sibling = id_of(root_e.get(), L"nextSibling");
    ids.select_nodes = id_of(root_e.get(), L"selectNodes");

    // Against the fastest walk a raw client writes (nextSibling over children, a selection of every
    // attribute), then against the DOM's own For Each.
    Bstr every_attribute(L"@*");
    const auto fast_walk = [&](IDispatch* element, bool properties) {
        if (properties) {
            Variant list = call(element, ids.select_nodes, DISPATCH_METHOD, {text(every_attribute)});
            // Asks for items by rising index until one is no object, so ten attributes take eleven
            // calls. Each item is released as soon as its test is done.
            for (long k = 0; object_of(call(object_of(list), ids.list_item, kGet, {i4(k)})); ++k) {}
            return;
        }
        // The old node stays in c while the call for its sibling runs, and is replaced only when
        // the result is there, so the borrowed pointer is good throughout. An element without
        // children ends the loop at its first test.
        for (Variant c = call(element, ids.first_child, kGet); object_of(c); c = call(object_of(c), ids.next_sibling, kGet)) {}
    };
    // The same cases and labels as in the early-bound rows, so the two clients' results can be set
    // side by side.
    for (const WalkCase& w : kWalks) {
        com_ptr<IDispatch> group = d(f.group(w.group));
        com_ptr<IDispatch> element = d(f.element(w.group));
        // The identifier alone decides what is walked. Group, case and identifiers are captured by
        // reference, so the loop may run only within this iteration.
        auto ours = [&](long n) { for (long i = 0; i < n; ++i) walk(group.get(), w.properties ? ids.properties : ids.property_groups); };
        report(kClient, (std::string(w.name) + (w.properties ? " (vs selectNodes(\"@*\"))" : " (vs nextSibling)")).c_str(),
               compare(ours, [&](long n) { for (long i = 0; i < n; ++i) fast_walk(element.get(), w.properties); }));
        report(kClient, (std::string(w.name) + " (vs the DOM's For Each)").c_str(),
               compare(ours, [&](long n) { for (long i = 0; i < n; ++i) walk(element.get(), w.properties ? ids.attributes : ids.child_nodes); }));
    }

    Bstr p5(L"p5"), fallback(L"d");
    // The returned variants are dropped at once, so each round also pays for freeing its result.
    report(kClient, "getNamedProp existing (vs getAttribute)",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(root.get(), ids.named_prop, DISPATCH_METHOD, {text(p5), text(fallback)}); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(root_e.get(), ids.get_attribute, DISPATCH_METHOD, {text(p5)}); }));
    // The collections are held, as a client that reads several items holds them.
    const Variant properties = call(root.get(), ids.properties, kGet), groups = call(ten.get(), ids.property_groups, kGet);
    // These variants own the collections for the rest of the function; the rows borrow the
    // pointers from them by object_of.
    const Variant map = call(root_e.get(), ids.attributes, kGet), children = call(ten_e.get(), ids.child_nodes, kGet);
    report(kClient, "Properties.Item(name)",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(object_of(properties), ids.item, kGet, {text(p5)}); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(object_of(map), ids.named_item, DISPATCH_METHOD, {text(p5)}); }));
    report(kClient, "Properties.Item(5)",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(object_of(properties), ids.item, kGet, {i4(5)}); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(object_of(map), ids.list_item, kGet, {i4(5)}); }));
    report(kClient, "PropertyGroups.Item(5)",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(object_of(groups), ids.item, kGet, {i4(5)}); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(object_of(children), ids.list_item, kGet, {i4(5)}); }));

    // Looked up before the timing, as new_raw_document does with its own copy, so the rounds below
    // time the creation alone.
    CLSID document_class;
    must(CLSIDFromProgID(L"Microsoft.XMLDOM", &document_class), "CLSIDFromProgID");
    Bstr selection(L"SelectionLanguage"), xpath(L"XPath"), root_name(L"Root");
    report(kClient, "create a registry",
           compare([&](long n) {
                       for (long i = 0; i < n; ++i) {
                           com_ptr<IDispatch> r;
                           // Asks for IDispatch straight away, so no typed interface is involved
                           // in the round.
                           CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, r.put_void());
                       }
                   },
                   [&](long n) {
                       for (long i = 0; i < n; ++i) {
                           com_ptr<IDispatch> doc;
                           CoCreateInstance(document_class, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, doc.put_void());
                           // The set-up of new_raw_document, repeated through Invoke. The
                           // selection language is set by a method with two arguments, while the
                           // other two are property assignments and so need the
                           // DISPATCH_PROPERTYPUT form of call.
                           call(doc.get(), ids.set_property, DISPATCH_METHOD, {text(selection), text(xpath)});
                           call(doc.get(), ids.async, DISPATCH_PROPERTYPUT, {boolean(false)});
                           call(doc.get(), ids.resolve_externals, DISPATCH_PROPERTYPUT, {boolean(false)});
                           Variant e = call(doc.get(), ids.create_element, DISPATCH_METHOD, {text(root_name)});
                           // The variant e keeps the new element alive until it is attached.
                           call(doc.get(), ids.append_child, DISPATCH_METHOD, {object(object_of(e))});
                       }
                   }));

    // The loads replace the content of these two only. The fixture's documents, which the held
    // collections belong to, are left alone.
    com_ptr<IDispatch> loader = d(new_registry()), raw_loader = d(new_raw_document());
    for (const wchar_t* size : {L"30k", L"3m"}) {
        const std::wstring file = std::wstring(L"load-") + size + L".xml";
        const std::string label = size == std::wstring(L"30k") ? "30 KB" : "3 MB";
        // The XML text is read here, once for each size, so that the LoadXML rows time parsing
        // without file access.
        Bstr path(file), xml(read_text(file.c_str())), out(L"saved-ours.xml"), raw_out(L"saved-raw.xml");
        // The path goes as a plain string value, where the early-bound client passes the address
        // of one.
        report(kClient, ("Load " + label).c_str(),
               compare([&](long n) { for (long i = 0; i < n; ++i) call(loader.get(), ids.load, DISPATCH_METHOD, {text(path)}); },
                       [&](long n) { for (long i = 0; i < n; ++i) call(raw_loader.get(), ids.raw_load, DISPATCH_METHOD, {text(path)}); }));
        report(kClient, ("LoadXML " + label).c_str(),
               compare([&](long n) { for (long i = 0; i < n; ++i) call(loader.get(), ids.load_xml, DISPATCH_METHOD, {text(xml)}); },
                       [&](long n) { for (long i = 0; i < n; ++i) call(raw_loader.get(), ids.raw_load_xml, DISPATCH_METHOD, {text(xml)}); }));
        // Has to follow the loads: each side saves the document that the rows above left in it.
        report(kClient, ("Save " + label).c_str(),
               compare([&](long n) { for (long i = 0; i < n; ++i) call(loader.get(), ids.save, DISPATCH_METHOD, {text(out)}); },
                       [&](long n) { for (long i = 0; i < n; ++i) call(raw_loader.get(), ids.raw_save, DISPATCH_METHOD, {text(raw_out)}); }));
    }

    report(kClient, "Root",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(registry.get(), ids.root, kGet); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(document.get(), ids.first_child, kGet); }));
    report(kClient, "group Name",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(root.get(), ids.name, kGet); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(root_e.get(), ids.node_name, kGet); }));
    // Two calls on the raw side, one for the last child and one for its value. The child is a
    // temporary that lives until the outer call has returned.
    report(kClient, "group Value",
           compare([&](long n) { for (long i = 0; i < n; ++i) call(root.get(), ids.value, kGet); },
                   [&](long n) { for (long i = 0; i < n; ++i) call(object_of(call(root_e.get(), ids.last_child, kGet)), ids.node_value, kGet); }));

    for (const LookupCase& l : kLookups) {
        Bstr path(l.path);
        report(kClient, l.name,
               compare([&](long n) { for (long i = 0; i < n; ++i) call(root.get(), ids.sub_group, kGet, {text(path)}); },
                       [&](long n) { for (long i = 0; i < n; ++i) call(root_e.get(), ids.select, DISPATCH_METHOD, {text(path)}); }));
    }

    Bstr first(L"n"), empty_text(L"");
    // As in the early-bound rows, each round removes "n" again, so the next one starts without the
    // path and really creates it.
    for (const CreationCase& c : kCreations) {
        Bstr path(c.path);
        report(kClient, c.name,
               compare([&](long n) {
                           for (long i = 0; i < n; ++i) {
                               call(root.get(), ids.sub_group, kGet, {text(path)});
                               call(root.get(), ids.remove_group, DISPATCH_METHOD, {text(first)});
                           }
                       },
                       [&](long n) {
                           for (long i = 0; i < n; ++i) {
                               // Stands for the search before a creation. Its result is dropped,
                               // and the path is created in any case.
                               call(root_e.get(), ids.select, DISPATCH_METHOD, {text(first)});
                               Variant current(object(root_e.get()));
                               for (const wchar_t* segment : c.segments) {
                                   Bstr name(segment);
                                   // Borrowed from current, so it must not be used once current is
                                   // reassigned at the end of this step.
                                   IDispatch* at = object_of(current);
                                   Variant e = call(document.get(), ids.create_element, DISPATCH_METHOD, {text(name)});
                                   Variant last = call(at, ids.last_child, kGet);
                                   // The new element goes before the parent's last child, which is
                                   // handed on just as the call returned it. For n/m/o, m goes in
                                   // front of the empty text that n received one step earlier, and
                                   // o in front of m's.
                                   Variant inserted = call(at, ids.insert_before, DISPATCH_METHOD, {object(object_of(e)), last.get()});
                                   Variant t = call(document.get(), ids.create_text, DISPATCH_METHOD, {text(empty_text)});
                                   call(object_of(inserted), ids.append_child, DISPATCH_METHOD, {object(object_of(t))});
                                   // Moves down one level, after the element has received its own
                                   // text, which the next step will find as the last child.
                                   current = inserted;
                               }
                               // The created element is looked up again by name, so the raw side
                               // pays for a search before the removal. Removing "n" takes its
                               // whole subtree along.
                               Variant child = call(root_e.get(), ids.select, DISPATCH_METHOD, {text(first)});
                               call(root_e.get(), ids.remove_child, DISPATCH_METHOD, {object(object_of(child))});
                           }
                       }));
    }

    Bstr added(L"added"), value(L"v");
    report(kClient, "AddProperty + RemoveProperty (vs setAttribute + removeAttribute)",
           compare([&](long n) {
                       for (long i = 0; i < n; ++i) {
                           // The returned property is a temporary that is released at the end of
                           // this statement, before the removal. The early-bound loop needs an
                           // inner block for the same order.
                           call(root.get(), ids.add_property, DISPATCH_METHOD, {text(added), text(value)});
                           call(root.get(), ids.remove_property, DISPATCH_METHOD, {text(added)});
                       }
                   },
                   [&](long n) {
                       for (long i = 0; i < n; ++i) {
                           // Both arguments are borrowed strings, so no variant is allocated per
                           // round, unlike in the early-bound row.
                           call(root_e.get(), ids.set_attribute, DISPATCH_METHOD, {text(added), text(value)});
                           call(root_e.get(), ids.remove_attribute, DISPATCH_METHOD, {text(added)});
                       }
                   }));
}

}  // namespace bench
