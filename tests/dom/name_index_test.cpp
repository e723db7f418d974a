// The name index answers a lookup by names from the nodes it knows, and follows or lets go after
// every change. Each case warms the index with every lookup, makes one kind of change (through the
// views the index knows, through other views of the same elements, or by a load), and checks that
// every lookup still finds what the names select when the document is read afresh.

#include "tests/collections/fixture.h"

#include "dom/name_lookup.h"
#include "dom/name_policy.h"

#include <functional>
#include <vector>

namespace orvane {
namespace {

using namespace orvane::testing;

// Two groups named a (one without a y), a prefixed group and one without text of its own, in a
// document with a default namespace: names are found as written, whatever their namespace.
constexpr const wchar_t* kDocument =
    L"<R xmlns='urn:d' xmlns:p='urn:p'><a id='a1'><x id='a1x'>v</x>v</a><b id='b'><x id='bx'/></b>"
    L"<a id='a2'><x id='a2x'>v</x><y id='a2y'>v</y>v</a><p:q id='q'><p:r id='qr'>v</p:r>v</p:q>v</R>";

const wchar_t* const kPaths[] = {L"a", L"b", L"c", L"n", L"a/x", L"a/y", L"b/x", L"p:q/p:r", L"n/m/o", L"a/x/z"};

// The id of what a path of names selects, read from the DOM without the index: a selection of
// name() tests from the element.
std::wstring expected_id(const dom::Node& from, std::wstring_view path) {
    std::wstring expression;
    for (size_t start = 0;;) {
        const size_t slash = path.find(L'/', start);
        if (!expression.empty()) expression += L'/';
        expression += L"*[name()='" + std::wstring(path.substr(start, slash - start)) + L"']";
        if (slash == std::wstring_view::npos) break;
        start = slash + 1;
    }
    const dom::Node found = dom::evaluate_single_node(from, Bstr(expression).get());
    if (!found) return L"none";
    const Variant id = dom::get_attribute(dom::as_element(found), Bstr(L"id").get());
    return id.is_null() ? L"no id" : std::wstring(to_bstr(id.get()).view());
}

std::wstring id_of(const com_ptr<CPropertyGroup>& group) {
    if (!group) return L"none";
    const Variant id = dom::get_attribute(dom::as_element(group->node()), Bstr(L"id").get());
    return id.is_null() ? L"no id" : std::wstring(to_bstr(id.get()).view());
}

// A group found holds the element's last child as its value text node, as a view bound afresh
// does: what is written through it is that child's text.
void expect_value_in_last_child(const com_ptr<CPropertyGroup>& group) {
    if (!group) return;
    group->Value(Bstr(L"written").get());
    EXPECT_EQ(std::wstring(dom::node_value(dom::last_child(group->node())).view()), L"written");
}

// Every path looked up through the view, its collection and a view of the registry's root made
// afresh (after a load, the view is of the old document's element).
void expect_lookups_as_read_afresh(const com_ptr<CPropertyGroup>& root, const com_ptr<COrvane>& registry) {
    for (const com_ptr<CPropertyGroup>& view : {root, registry->Root()}) {
        expect_value_in_last_child(view);
        for (const wchar_t* path : kPaths) {
            SCOPED_TRACE(narrow(path));
            const std::wstring expected = expected_id(view->node(), path);
            const com_ptr<CPropertyGroup> found = view->SubPropGroup(Bstr(path).get(), false);
            EXPECT_EQ(id_of(found), expected);
            expect_value_in_last_child(found);
            const com_ptr<CPropertyGroup> item = view->PropertyGroups()->Item(string_variant(path).get());
            EXPECT_EQ(id_of(item), expected);
            expect_value_in_last_child(item);
        }
    }
}

void give_id(const com_ptr<CPropertyGroup>& group, const wchar_t* id) {
    dom::set_attribute(dom::as_element(group->node()), Bstr(L"id").get(), Bstr(id).get());
}

com_ptr<CPropertyGroup> at(const com_ptr<CPropertyGroup>& group, long position) {
    return group->PropertyGroups()->Item(long_variant(position).get());
}

struct Case {
    const char* name;
    std::function<void(Loaded&)> change;
};

TEST(NameIndex, LookupsFindWhatTheNamesSelectAfterEveryKindOfChange) {
    const Case cases[] = {
        {"a group added", [](Loaded& d) { give_id(d.root->AddPropertyGroup(Bstr(L"c").get(), Bstr(L"").get()), L"c"); }},
        {"a namesake copied in at the end",
         [](Loaded& d) {
             d.root->AddPropertyGroupObj(at(d.root, 0).get());
             give_id(at(d.root, 4), L"a3");
         }},
        {"the first of two namesakes removed by name", [](Loaded& d) { d.root->RemovePropertyGroup(string_variant(L"a").get()); }},
        {"a group removed by position", [](Loaded& d) { d.root->RemovePropertyGroup(long_variant(0).get()); }},
        {"a path made", [](Loaded& d) { give_id(d.root->SubPropGroup(Bstr(L"n/m/o").get(), true), L"nmo"); }},
        {"a group added through a view from a position",
         [](Loaded& d) { give_id(at(d.root, 0)->AddPropertyGroup(Bstr(L"y").get(), Bstr(L"").get()), L"a1y"); }},
        {"a group removed through a view from a position",
         [](Loaded& d) { at(d.root, 2)->RemovePropertyGroup(string_variant(L"y").get()); }},
        {"a group removed through a view from a walk",
         [](Loaded& d) {
             com_ptr<CPropertyGroups> groups = d.root->PropertyGroups();
             CPropertyGroups::WalkCursor cursor;
             groups->walked_at(0, cursor);
             groups->walked_at(1, cursor)->RemovePropertyGroup(string_variant(L"x").get());
         }},
        {"a group added where the DOM is asked directly",
         [](Loaded& d) {
             const dom::Node a = dom::select_single_node(d.root->node(), Bstr(L"a").get());
             const dom::Element x = dom::create_element(a, Bstr(L"x").get());
             dom::set_attribute(x, Bstr(L"id").get(), Bstr(L"a1x0").get());
             dom::insert_before(a, x, dom::first_child(a));
         }},
        {"a group appended after the value text where the DOM is asked directly",
         [](Loaded& d) {
             const dom::Node a = dom::select_single_node(d.root->node(), Bstr(L"a").get());
             const dom::Element z = dom::create_element(a, Bstr(L"z").get());
             dom::set_attribute(z, Bstr(L"id").get(), Bstr(L"a1z").get());
             dom::append_child(a, z);
         }},
        {"a group added into a group removed before",
         [](Loaded& d) {
             com_ptr<CPropertyGroup> b = d.root->SubPropGroup(Bstr(L"b").get(), false);
             d.root->RemovePropertyGroup(string_variant(L"b").get());
             give_id(b->AddPropertyGroup(Bstr(L"c").get(), Bstr(L"").get()), L"bc");
         }},
        {"a group added into a removed group through another object of it",
         [](Loaded& d) {
             com_ptr<CPropertyGroup> b = d.root->SubPropGroup(Bstr(L"b").get(), false);
             EXPECT_EQ(id_of(b->SubPropGroup(Bstr(L"c").get(), false)), L"none");
             d.root->RemovePropertyGroup(string_variant(L"b").get());
             const dom::Node other = dom::parent_node(at(b, 0)->node());
             const dom::Element c = dom::create_element(other, Bstr(L"c").get());
             dom::set_attribute(c, Bstr(L"id").get(), Bstr(L"bc").get());
             dom::append_child(other, c);
             EXPECT_EQ(id_of(b->SubPropGroup(Bstr(L"c").get(), false)), L"bc");
         }},
        {"the document loaded anew",
         [](Loaded& d) {
             EXPECT_TRUE(d.registry->LoadXML(Bstr(L"<R id='r9'><b id='b9'/><a id='a9'><y id='a9y'/></a></R>").get()));
             EXPECT_EQ(id_of(d.registry->Root()), L"r9");
         }},
        {"a load that fails",
         [](Loaded& d) { EXPECT_FALSE(d.registry->LoadXML(Bstr(L"<R>").get())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded d = load(kDocument);
        expect_lookups_as_read_afresh(d.root, d.registry);
        c.change(d);
        expect_lookups_as_read_afresh(d.root, d.registry);
    }
}

}  // namespace
}  // namespace orvane
