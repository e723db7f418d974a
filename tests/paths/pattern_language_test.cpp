// Patterns other than names, read in the platform's default selection language: what each finds in
// a document with a declaration, a default namespace and a second prefix is what that language
// finds there through the raw DOM (its answers were taken from it, pattern by pattern); a
// malformed pattern, which kills the process in the platform's own evaluator of the language, is
// refused with a text and changes nothing, and no string of the language's pieces crashes.

#include "dom/pattern_language.h"
#include "tests/editing/fixture.h"

#include <random>

namespace orvane {
namespace {

using namespace orvane::testing;

constexpr const wchar_t* kInstaller =
    L"<?xml version='1.0' encoding='UTF-8'?>"
    L"<Wix xmlns='http://schemas.microsoft.com/wix/2006/wi'"
    L" xmlns:util='http://schemas.microsoft.com/wix/UtilExtension'>"
    L"<Product Id='*' Name='Demo'><Property Id='SERVICEURL' Value='http://localhost/'/>"
    L"<Property Id='INSTALLLEVEL' Value='3'/><util:User Id='SvcUser'/></Product>"
    L"<Fragment Id='F0'><Component Id='C0'/></Fragment><Fragment Id='F1'><Component Id='C1'/></Fragment>"
    L"<Fragment Id='F2'><Component Id='C2'/></Fragment></Wix>";

// The group a pattern finds from the top element, as "name#Id", or "" for none.
std::wstring found_by(const Loaded& doc, const wchar_t* pattern) {
    com_ptr<CPropertyGroup> group = doc.root->SubPropGroup(Bstr(pattern).get(), false);
    if (!group) return L"";
    com_ptr<CProperty> id = group->Properties()->Item(Variant::of_string(L"Id").get());
    return std::wstring(group->Name().view()) + L"#" + (id ? std::wstring(id->Value().view()) : L"");
}

// PropertyGroups.Item of a pattern, as a client sees it.
Outcome item_of(const Loaded& doc, const std::wstring& pattern) {
    const Variant index = string_variant(pattern.c_str());
    return through_interface([&] {
        com_ptr<_CPropertyGroup> found;
        return static_cast<_CPropertyGroups*>(doc.root->PropertyGroups().get())->get_Item(index.get(), found.put());
    });
}

TEST(PatternLanguage, FindsWhatThePlatformsDefaultLanguageFinds) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* found;
    } cases[] = {
        {L"Product/Property[@Id='SERVICEURL']", L"Property#SERVICEURL"},
        {L"Product/Property[@Id=\"INSTALLLEVEL\"]", L"Property#INSTALLLEVEL"},
        {L"Product/Property[@Id='NONE']", L""},
        // An index counts from 0, also after another predicate and with a space around it.
        {L"Fragment[0]", L"Fragment#F0"},
        {L"Fragment[2]", L"Fragment#F2"},
        {L"Fragment [ 1 ]", L"Fragment#F1"},
        {L"Fragment[3]", L""},
        {L"Fragment[1.5]", L""},
        {L"Fragment[@Id='F1'][0]", L"Fragment#F1"},
        {L"Fragment[1]/Component", L"Component#C1"},
        {L"Product/child::Property[1]", L"Property#INSTALLLEVEL"},
        // XPath's functions keep their meaning, position() its count from 1.
        {L"Product/Property[position()=2]", L"Property#INSTALLLEVEL"},
        {L"Product/Property[last()]", L"Property#INSTALLLEVEL"},
        {L"Product/Property[contains(@Id,'URL')]", L"Property#SERVICEURL"},
        {L"Fragment[count(Component)=1]", L"Fragment#F0"},
        {L"Product/Property[not(@Id='SERVICEURL')]", L"Property#INSTALLLEVEL"},
        // The language's own functions and operators.
        {L"Fragment[end()]", L"Fragment#F2"},
        {L"Fragment[index()=1]", L"Fragment#F1"},
        {L"Fragment[nodeType()=1]", L"Fragment#F0"},
        {L"Fragment[@Id $eq$ 'F1']", L"Fragment#F1"},
        {L"Fragment[@Id $ieq$ 'f1']", L"Fragment#F1"},
        {L"Fragment[@Id $ne$ 'F0']", L"Fragment#F1"},
        {L"Fragment[@Id $ine$ 'f0']", L"Fragment#F1"},
        {L"Fragment[$not$ @Id='F0']", L""},
        {L"Fragment[$any$ Component]", L"Fragment#F0"},
        {L"Fragment[$all$ Component/@Id $ne$ 'C0']", L"Fragment#F1"},
        {L"Product/Property[@Value $and$ @Id='INSTALLLEVEL']", L"Property#INSTALLLEVEL"},
        {L"Product/Property[@Id='X' || @Id='INSTALLLEVEL']", L"Property#INSTALLLEVEL"},
        {L"Product/Property[@Id='X' or @Id='INSTALLLEVEL']", L"Property#INSTALLLEVEL"},
        {L"element('Product')", L"Product#*"},
        {L"Product/ancestor(Wix)", L"Wix#"},
        {L"Fragment | Product", L"Product#*"},
        // Names as written, in the default namespace and with a prefix.
        {L"Product/util:User", L"util:User#SvcUser"},
        {L"//Component[@Id='C2']", L"Component#C2"},
        {L"Product[Property/@Id='INSTALLLEVEL']", L"Product#*"},
        {L"Product[Property]", L"Product#*"},
        {L"Product/*", L"Property#SERVICEURL"},
        {L"Fragment/..", L"Wix#"},
        {L"wix:Product", L""},
    };
    Loaded doc = load(kInstaller);
    for (const auto& c : cases) EXPECT_EQ(found_by(doc, c.pattern), c.found) << narrow(c.pattern);
}

TEST(PatternLanguage, AMalformedPatternIsRefusedWithATextAndChangesNothing) {
    Loaded doc = load(kInstaller);
    const std::wstring before = saved(doc);
    for (const wchar_t* pattern :
         {L"a[", L"a/", L"a!", L"a/@", L"t/", L"a[b", L"a[@", L"a[1", L"a//", L"a[[1]]", L"", L"@", L"a]", L"a b",
          L"a;", L"a#b", L"a@b", L"[1]", L"Fragment[-1]", L"a[$ilt$ 'x']", L"a[$foo$ 1]", L"a['x]", L"a!b",
          L"Fragment!nodeName()", L"count(Fragment)", L"Product/@Id='*'", L"a[\xD800]"}) {
        SCOPED_TRACE(narrow(pattern));
        Outcome item = item_of(doc, pattern);
        expect_dom_error(item);
        EXPECT_EQ(item.description, L"\"" + std::wstring(pattern) + L"\" is not a pattern that selects nodes");
        EXPECT_EQ(found_by(doc, pattern), L"");
    }
    EXPECT_EQ(saved(doc), before);
}

// Strings joined from the language's pieces at random, nested too deep among them: every one
// either selects or is refused with its text, and the process lives.
TEST(PatternLanguage, NoStringOfThePiecesCrashesTheSelection) {
    static const wchar_t* const pieces[] = {
        L"a", L"Fragment", L"p:x", L"util:*", L"*", L"@", L"@Id", L"@*", L"/", L"//", L".", L"..", L"[", L"]", L"(",
        L")", L"!", L"|", L",", L"::", L":", L"'F1'", L"\"", L"0", L"2", L"1.5", L"=", L"!=", L"<", L">=", L" ",
        L"$eq$", L"$ieq$", L"$not$", L"$any$", L"$all$", L"$and$", L"or", L"&&", L"text()", L"node()", L"end()",
        L"index()", L"nodeType()", L"element('Product')", L"attribute(", L"ancestor(", L"child", L"count(", L"-",
        L"#", L"\xE9", L"\xD800"};
    std::mt19937 random(27);
    Loaded doc = load(kInstaller);
    const std::wstring before = saved(doc);
    int selected = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::wstring pattern;
        const int count = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) pattern += pieces[random() % std::size(pieces)];
        Outcome item = item_of(doc, pattern);
        if (SUCCEEDED(item.status)) {
            ++selected;
        } else if (item.error() != hresult_of(ErrorNumber::TypeMismatch)) {
            ++refused;
            EXPECT_FALSE(item.description.empty()) << narrow(pattern);
        }
    }
    EXPECT_GT(selected, 0);
    EXPECT_GT(refused, 0);
    for (const std::wstring& deep : {std::wstring(100000, L'(') + L"a" + std::wstring(100000, L')'),
                                     L"a" + std::wstring(50000, L'!') + L"b()", std::wstring(50000, L'[')}) {
        expect_dom_error(item_of(doc, deep));
    }
    EXPECT_EQ(saved(doc), before);
}

}  // namespace
}  // namespace orvane
