// The sub-group collection: positions over the element's children less the value text node,
// and selection patterns evaluated from the element.

#include "fixture.h"

namespace orvane {
namespace {

using namespace orvane::testing;

Outcome item(const com_ptr<CPropertyGroups>& groups, const Variant& index, Bstr* found = nullptr) {
    return through_interface([&] {
        com_ptr<_CPropertyGroup> group;
        HRESULT hr = static_cast<_CPropertyGroups*>(groups.get())->get_Item(index.get(), group.put());
        if (found) *found = group ? name_of(group.get()) : Bstr(L"<none>");
        return hr;
    });
}

// Lists every child of the element, the value text node included, which Count leaves out.
dom::NodeList children(const com_ptr<CPropertyGroup>& group) { return dom::child_nodes(group->node()); }

TEST(PropertyGroups, PositionsLeaveOutTheValueTextNode) {
    struct Case {
        const wchar_t* xml;
        long count;
        const wchar_t* at[4];  // Item(0) .. Item(3): a name, "<none>" or "9"
    };
    // Loading binds the root, which appends an empty value text node where the document has none.
    // So the third case has the children a, b and text: Count is 3 - 1 = 2, position 2 is the text
    // node and raises the error, and position 3 lies past the end and finds nothing.
    const Case cases[] = {
        {L"<Root/>", 0, {L"9", L"<none>", L"<none>", L"<none>"}},
        {L"<Root>v</Root>", 0, {L"9", L"<none>", L"<none>", L"<none>"}},
        {L"<Root><a/><b/></Root>", 2, {L"a", L"b", L"9", L"<none>"}},
        {L"<Root><a/><b/>v</Root>", 2, {L"a", L"b", L"9", L"<none>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "document " << narrow(c.xml));
        Loaded doc = load(c.xml);
        com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
        EXPECT_EQ(groups->Count(), c.count);
        for (long i = 0; i < 4; ++i) {
            Bstr found;
            Outcome outcome = item(groups, long_variant(i), &found);
            if (std::wstring_view(c.at[i]) == L"9") {
                EXPECT_EQ(outcome.status, hresult_of(ErrorNumber::SubscriptOutOfRange)) << "position " << i;
                EXPECT_EQ(outcome.description, L"Subscript out of range");
            } else {
                EXPECT_EQ(outcome.status, S_OK) << "position " << i;
                EXPECT_EQ(found, c.at[i]) << "position " << i;
            }
        }
        // A negative position is answered like one past the end, with success.
        EXPECT_EQ(item(groups, long_variant(-1)).status, S_OK);
    }
}

TEST(PropertyGroups, ChildrenOfOtherKindsAreCountedButAreNoGroups) {
    struct Case {
        const char* what;
        const wchar_t* xml;
        long count;
        long odd;    // the position of the child that is no element
        long group;  // the position of sub-group a
    };
    // These roots end in an element, so binding appends a text node that Count takes off again. In
    // the last case the children are b, x, a and the empty text: 4 - 1 = 3, with x at position 1.
    // That x is a text node too, but not the last child, so it keeps its position and fails as a
    // type mismatch.
    const Case cases[] = {
        {"comment before the first sub-group", L"<Root><!--c--><a/></Root>", 2, 0, 1},
        {"processing instruction", L"<Root><?pi d?><a/></Root>", 2, 0, 1},
        {"CDATA section", L"<Root><![CDATA[c]]><a/></Root>", 2, 0, 1},
        {"text between sub-groups", L"<Root><b/>x<a/></Root>", 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(c.xml);
        com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
        EXPECT_EQ(groups->Count(), c.count);
        Outcome odd = item(groups, long_variant(c.odd));
        EXPECT_EQ(odd.status, hresult_of(ErrorNumber::TypeMismatch));
        EXPECT_EQ(odd.description, L"Type mismatch");
        Bstr found;
        EXPECT_EQ(item(groups, long_variant(c.group), &found).status, S_OK);
        EXPECT_EQ(found, L"a");
    }
}

TEST(PropertyGroups, StringIndexIsASelectionPatternFromTheElement) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* found;  // a name, "<none>", or "13"
    };
    // A pattern may leave the element, as .. and //c do. One that matches nothing answers null,
    // but one that finds a node of another kind is an error, marked 13 here, and not a missing
    // group.
    const Case cases[] = {
        {L"b", L"b"},                  // the first child element of that name
        {L"b/c", L"c"},                // a grandchild
        {L"missing", L"<none>"},
        {L".", L"a"},                  // the element itself
        {L"..", L"Root"},              // its parent
        {L"//c", L"c"},                // any node of the document
        {L"@x", L"13"},                // an attribute
        {L"text()", L"13"},            // a text node
        {L"comment()", L"13"},
        {L"/", L"13"},                 // the document
    };
    Loaded doc = load(L"<Root><a x='1'>t<!--c--><b><c/></b><b/></a></Root>");
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups()->Item(long_variant(0).get())->PropertyGroups();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pattern " << narrow(c.pattern));
        Bstr found;
        Outcome outcome = item(groups, string_variant(c.pattern), &found);
        if (std::wstring_view(c.found) == L"13") {
            EXPECT_EQ(outcome.status, hresult_of(ErrorNumber::TypeMismatch));
            EXPECT_EQ(outcome.description, L"Type mismatch");
        } else {
            EXPECT_EQ(outcome.status, S_OK);
            EXPECT_EQ(found, c.found);
        }
    }
}

// SubPropGroup suppresses such DOM errors and treats the pattern as finding nothing; Item must let
// them through.
TEST(PropertyGroups, IllFormedPatternPassesTheDomErrorOn) {
    Loaded doc = load(L"<Root><a/></Root>");
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
    // Patterns that crash the DOM's default selection language; here they are ordinary errors.
    const wchar_t* patterns[] = {L"", L"@", L"a[", L"a/@", L"a/", L"t/"};
    for (const wchar_t* pattern : patterns) {
        SCOPED_TRACE("pattern " + narrow(pattern));
        expect_dom_error(item(groups, string_variant(pattern)));
    }
    // Built by hand so that the pointer itself stays null. The check asks for a failure, not for a
    // particular status.
    Variant null_string;
    V_VT(null_string.raw()) = VT_BSTR;
    V_BSTR(null_string.raw()) = nullptr;
    EXPECT_TRUE(FAILED(item(groups, null_string).status)) << "a null string is the empty pattern";
}

// The two views are separate objects that hold the same value text node, so what one writes the
// other reads.
TEST(PropertyGroups, PatternOfTheElementItselfGivesANewViewOfIt) {
    Loaded doc = load(L"<Root>v</Root>");
    com_ptr<CPropertyGroup> self = doc.root->PropertyGroups()->Item(string_variant(L".").get());
    ASSERT_TRUE(self);
    EXPECT_NE(self.get(), doc.root.get());
    self->Value(Bstr(L"w").get());
    EXPECT_EQ(doc.root->Value(), L"w");
}

TEST(PropertyGroups, LookupGivesTheFoundElementItsValueTextNode) {
    Loaded doc = load(L"<Root><a><b/></a><c><d/></c></Root>");
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
    com_ptr<CPropertyGroup> a = groups->Item(long_variant(0).get());
    EXPECT_EQ(names(children(a)), L"b #text ");
    com_ptr<CPropertyGroup> c = groups->Item(string_variant(L"c").get());
    EXPECT_EQ(names(children(c)), L"d #text ");
    // The first lookup left a text node at the end, and this one must take it over; otherwise the
    // children would be d #text #text.
    groups->Item(string_variant(L"c").get());
    EXPECT_EQ(names(children(c)), L"d #text ") << "a second lookup adds nothing";
}

TEST(PropertyGroups, PositionOfALastChildThatIsNoTextIsAnOrdinaryPosition) {
    // An element that no group view has bound yet may still end in an element.
    Loaded doc = load(L"<Root><a><b/></a></Root>");
    // Fetched from the DOM directly, because a lookup through the collection would bind the
    // element and append its text node.
    dom::Node a = dom::first_child(doc.root->node());
    com_ptr<CPropertyGroups> groups = make<CPropertyGroups>(a.try_as<IXMLDOMElement>());
    // Count takes one off even where no value text node exists: 1 - 1 = 0. Position 0 still gives
    // b, because the last child is refused only when it is text.
    EXPECT_EQ(groups->Count(), 0);
    com_ptr<CPropertyGroup> b = groups->Item(long_variant(0).get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name(), L"b");
}

TEST(PropertyGroups, CollectionSeesAdditionsAndRemovals) {
    Loaded doc = load(L"<Root><a/></Root>");
    // Taken before the edits and used after them, so it must follow the element's current
    // children. b goes in before the value text node, at position 1, and moves to 0 once a is
    // removed.
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
    doc.root->AddPropertyGroup(Bstr(L"b").get(), Bstr(L"2").get());
    EXPECT_EQ(groups->Count(), 2);
    EXPECT_EQ(groups->Item(long_variant(1).get())->Name(), L"b");
    EXPECT_EQ(groups->Item(string_variant(L"b").get())->Value(), L"2");
    doc.root->RemovePropertyGroup(string_variant(L"a").get());
    EXPECT_EQ(groups->Count(), 1);
    EXPECT_FALSE(groups->Item(string_variant(L"a").get()));
    EXPECT_EQ(groups->Item(long_variant(0).get())->Name(), L"b");
}

TEST(PropertyGroups, TwoLookupsAreTwoViewsOfOneElement) {
    Loaded doc = load(L"<Root><a/></Root>");
    com_ptr<CPropertyGroup> one = doc.root->PropertyGroups()->Item(long_variant(0).get());
    // This lookup finds the text node that the first one appended to a. With a text node of its
    // own the second view would not see x.
    com_ptr<CPropertyGroup> other = doc.root->PropertyGroups()->Item(string_variant(L"a").get());
    EXPECT_NE(one.get(), other.get());
    one->Value(Bstr(L"x").get());
    EXPECT_EQ(other->Value(), L"x");
    EXPECT_EQ(names(children(one)), L"#text ") << "both views share one value text node";
}

}  // namespace
}  // namespace orvane
