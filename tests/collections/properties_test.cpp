// The properties collection and the property view, over live attribute maps.

#include "fixture.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Goes through a new collection and a new view at each call, so a test reads the element's present
// state. The answer is null when there is no such attribute.
com_ptr<CProperty> property(const com_ptr<CPropertyGroup>& group, const wchar_t* name) {
    return group->Properties()->Item(string_variant(name).get());
}

// The attribute of the child must not be counted: the map belongs to the root element alone.
TEST(Properties, GroupWithoutAttributesIsEmpty) {
    Loaded doc = load(L"<Root><a x='1'/></Root>");
    com_ptr<CProperties> properties = doc.root->Properties();
    EXPECT_EQ(properties->Count(), 0);
    EXPECT_FALSE(properties->Item(long_variant(0).get()));
}

// The names are out of alphabetical order, so a sorted map would fail. With a Count of 3 the last
// position is 2, and 3 answers null.
TEST(Properties, PositionsFollowTheMapAndEndAtCount) {
    Loaded doc = load(L"<Root b='2' a='1' c='3'/>");
    com_ptr<CProperties> properties = doc.root->Properties();
    ASSERT_EQ(properties->Count(), 3);
    EXPECT_EQ(properties->Item(long_variant(0).get())->Name(), L"b");
    EXPECT_EQ(properties->Item(long_variant(1).get())->Name(), L"a");
    EXPECT_EQ(properties->Item(long_variant(2).get())->Value(), L"3");
    EXPECT_FALSE(properties->Item(long_variant(3).get()));
}

// The collection is taken before the edits and kept. Once a is gone, b moves from position 1 to 0.
TEST(Properties, CollectionSeesAdditionsAndRemovals) {
    Loaded doc = load(L"<Root a='1'/>");
    com_ptr<CProperties> properties = doc.root->Properties();
    doc.root->AddProperty(Bstr(L"b").get(), Bstr(L"2").get());
    EXPECT_EQ(properties->Count(), 2);
    EXPECT_EQ(properties->Item(string_variant(L"b").get())->Value(), L"2");
    remove_attribute(doc.root, L"a");
    EXPECT_EQ(properties->Count(), 1);
    EXPECT_FALSE(properties->Item(string_variant(L"a").get()));
    EXPECT_EQ(properties->Item(long_variant(0).get())->Name(), L"b");
}

// A view stores no copy of the value, so what one writes the other reads from the shared attribute
// node.
TEST(Properties, EveryReadGivesNewViewsOfTheSameNodes) {
    Loaded doc = load(L"<Root a='1'/>");
    com_ptr<CProperties> first = doc.root->Properties();
    com_ptr<CProperties> second = doc.root->Properties();
    EXPECT_NE(first.get(), second.get());
    com_ptr<CProperty> one = first->Item(long_variant(0).get());
    com_ptr<CProperty> other = second->Item(string_variant(L"a").get());
    EXPECT_NE(one.get(), other.get());
    one->Value(Bstr(L"changed").get());
    EXPECT_EQ(other->Value(), L"changed");
}

TEST(Property, ValuesAreStoredAndReadAsTheSameText) {
    Loaded doc = load(L"<Root empty='' a='1'/>");
    EXPECT_EQ(property(doc.root, L"empty")->Value(), L"");
    // Text set through the DOM is not parsed as XML, so markup characters and quotes come back as
    // they went in, as do outer spaces and characters beyond ASCII.
    const wchar_t* texts[] = {L"", L"<b> & \"q\" 'a'", L"  spaced  ", L"\x00e9\x4e2d"};
    for (const wchar_t* text : texts) {
        property(doc.root, L"a")->Value(Bstr(text).get());
        EXPECT_EQ(property(doc.root, L"a")->Value(), text);
    }
    EXPECT_EQ(doc.root->Properties()->Count(), 2) << "writing the empty string keeps the attribute";
    property(doc.root, L"a")->Value(nullptr);
    EXPECT_EQ(property(doc.root, L"a")->Value(), L"") << "a null string is written as the empty string";
}

// The prefix has to be declared, or the fixture would not parse.
TEST(Property, PrefixedNameIncludesThePrefix) {
    Loaded doc = load(L"<Root xmlns:p='urn:p' p:a='1'/>");
    com_ptr<CProperty> prefixed = property(doc.root, L"p:a");
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->Name(), L"p:a");
    EXPECT_FALSE(property(doc.root, L"a")) << "names match the full name only";
}

// The removal goes past the object model, so nothing tells the view about it. Its counted hold
// keeps the node readable and writable, and the Count of 1 at the end is b.
TEST(Property, ViewKeptAcrossRemovalWorksOnTheDetachedAttribute) {
    Loaded doc = load(L"<Root a='1' b='2'/>");
    com_ptr<CProperty> kept = property(doc.root, L"a");
    remove_attribute(doc.root, L"a");
    EXPECT_EQ(kept->Name(), L"a");
    EXPECT_EQ(kept->Value(), L"1");
    kept->Value(Bstr(L"detached").get());
    EXPECT_EQ(kept->Value(), L"detached");
    EXPECT_FALSE(property(doc.root, L"a")) << "writing a detached attribute leaves the document alone";
    EXPECT_EQ(doc.root->Properties()->Count(), 1);
}

// The inner scope releases the registry and the root view, which leaves the property view as the
// last holder from this test.
TEST(Property, ViewOutlivesItsGroupAndRegistry) {
    com_ptr<CProperty> kept;
    {
        Loaded doc = load(L"<Root a='1'/>");
        kept = property(doc.root, L"a");
    }
    EXPECT_EQ(kept->Name(), L"a");
    kept->Value(Bstr(L"2").get());
    EXPECT_EQ(kept->Value(), L"2");
}

}  // namespace
}  // namespace orvane
