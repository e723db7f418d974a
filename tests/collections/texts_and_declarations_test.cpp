// Every failure of a collection carries a text, also where the DOM gives none (a pattern that
// selects no nodes), and an element's default namespace declaration is handed out as the
// property it is in the attribute map, by position and by For Each.

#include "fixture.h"
#include "tests/support/outcome.h"
#include "tests/support/text.h"

namespace orvane {
namespace {

using namespace orvane::testing;

TEST(PatternErrors, ASelectionThatIsNoNodePatternSaysSoWithTheDomsStatus) {
    Loaded doc = load(L"<r><a/>v</r>");
    for (const wchar_t* pattern : {L"a[(", L"1", L"a/", L"count(a)"}) {
        SCOPED_TRACE(narrow(pattern));
        const Variant index = string_variant(pattern);
        const std::wstring text = L"\"" + std::wstring(pattern) + L"\" is not a pattern that selects nodes";
        Outcome item = through_interface([&] {
            com_ptr<_CPropertyGroup> found;
            return static_cast<_CPropertyGroups*>(doc.root->PropertyGroups().get())->get_Item(index.get(), found.put());
        });
        expect_dom_error(item);
        EXPECT_EQ(item.description, text);
        Outcome removal = through_interface(
            [&] { return static_cast<_CPropertyGroup*>(doc.root.get())->RemovePropertyGroup(index.get()); });
        EXPECT_EQ(removal.status, item.status);
        EXPECT_EQ(removal.description, text);
    }
}

TEST(NamespaceDeclarations, TheDefaultDeclarationIsHandedOutAsAProperty) {
    Loaded doc = load(L"<r a='1' xmlns='urn:d&amp;&#233;' xmlns:p='urn:p'><p:g/>v</r>");
    com_ptr<CProperties> properties = doc.root->Properties();
    ASSERT_EQ(properties->Count(), 3);
    std::wstring listed;
    for (long i = 0; i < properties->Count(); ++i) {
        com_ptr<CProperty> property = properties->Item(long_variant(i).get());
        ASSERT_TRUE(property) << i;
        listed += std::wstring(property->Name().view()) + L"=" + std::wstring(property->Value().view()) + L" ";
    }
    // The platform's DOM keeps an element's attributes before its namespace declarations.
    EXPECT_EQ(listed, L"a=1 xmlns=urn:d&\x00e9 xmlns:p=urn:p ");

    com_ptr<IEnumVARIANT> walker = properties->NewEnum();
    std::wstring walked;
    for (;;) {
        Variant next;
        ULONG fetched = 0;
        ASSERT_TRUE(SUCCEEDED(walker->Next(1, next.put(), &fetched)));
        if (fetched == 0) break;
        walked += std::wstring(name_of(static_cast<_CProperty*>(V_DISPATCH(next.raw()))).view()) + L" ";
    }
    EXPECT_EQ(walked, L"a xmlns xmlns:p ");

    // Like every namespace declaration it is read, not changed.
    com_ptr<CProperty> declaration = properties->Item(long_variant(1).get());
    const Outcome refused = through_interface(
        [&] { return static_cast<_CProperty*>(declaration.get())->put_Value(Bstr(L"urn:other").get()); });
    EXPECT_EQ(refused.status, E_FAIL);
    EXPECT_FALSE(refused.description.empty());
}

}  // namespace
}  // namespace orvane
