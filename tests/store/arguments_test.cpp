// Calls no client can crash the process with: strings passed by reference as no reference at
// all, indexes that refer to nothing, and a text too long for the DOM's parser.
#include "collections/properties.h"
#include "collections/property_groups.h"
#include "store/property.h"
#include "store/property_group.h"
#include "store/registry.h"
#include "tests/support/outcome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace orvane {
namespace {

using namespace orvane::testing;

const Outcome kNullReference = Outcome::of(E_POINTER, L"A by-reference argument refers to nothing");

Variant null_reference(VARTYPE type) {
    Variant v;
    V_VT(v.raw()) = VT_BYREF | type;
    V_BYREF(v.raw()) = nullptr;
    return v;
}

// References to variants, `depth` of them in a row, the last of which refers to nothing: what a
// client passes when a variable refers to a variable that refers to nothing.
std::vector<Variant> null_reference_chain(int depth, VARTYPE type) {
    std::vector<Variant> chain(depth);
    chain.back() = null_reference(type);
    for (int i = depth - 2; i >= 0; --i) {
        V_VT(chain[i].raw()) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(chain[i].raw()) = chain[i + 1].raw();
    }
    return chain;
}

TEST(Arguments, ANullReferenceIsRefusedByEveryEarlyBoundMember) {
    com_ptr<COrvane> registry = make<COrvane>();
    ASSERT_TRUE(registry->LoadXML(Bstr(L"<r a='1'><g/>v</r>").get()));
    _COrvane* slots = registry.get();
    com_ptr<CPropertyGroup> root = registry->Root();
    _CPropertyGroup* group = root.get();
    const struct {
        const char* what;
        std::function<HRESULT(const Variant&)> call;
    } members[] = {
        {"Properties.Item", [&](const Variant& index) {
             com_ptr<_CProperty> found;
             return static_cast<_CProperties*>(root->Properties().get())->get_Item(index.get(), found.put());
         }},
        {"PropertyGroups.Item", [&](const Variant& index) {
             com_ptr<_CPropertyGroup> found;
             return static_cast<_CPropertyGroups*>(root->PropertyGroups().get())->get_Item(index.get(), found.put());
         }},
        {"RemoveProperty", [&](const Variant& index) { return group->RemoveProperty(index.get()); }},
        {"RemovePropertyGroup", [&](const Variant& index) { return group->RemovePropertyGroup(index.get()); }},
    };
    for (const auto& member : members) {
        for (const int depth : {1, 2, 3}) {
            for (const VARTYPE type : {VT_I4, VT_BSTR, VT_VARIANT, VT_DISPATCH}) {
                SCOPED_TRACE(std::string(member.what) + " " + std::to_string(type) + " at depth " +
                             std::to_string(depth));
                const std::vector<Variant> index = null_reference_chain(depth, type);
                expect_outcome(through_interface([&] { return member.call(index.front()); }), kNullReference);
            }
        }
    }
    VARIANT_BOOL loaded = VARIANT_TRUE;
    expect_outcome(through_interface([&] { return slots->Load(nullptr, &loaded); }), kNullReference);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    expect_outcome(through_interface([&] { return slots->LoadXML(nullptr, &loaded); }), kNullReference);
    expect_outcome(through_interface([&] { return slots->Save(nullptr); }), kNullReference);
    // The document is as it was.
    EXPECT_EQ(root->Properties()->Count(), 1);
    EXPECT_EQ(root->PropertyGroups()->Count(), 1);
}

// An early-bound call whose pointer for the result is null gets E_POINTER with a text, and the
// member does not run: nothing is added, loaded or created.
TEST(Arguments, ANullResultPointerIsRefusedWithATextByEveryEarlyBoundMember) {
    const Outcome null_result = Outcome::of(E_POINTER, L"The pointer for the result refers to nothing");
    com_ptr<COrvane> registry = make<COrvane>();
    ASSERT_TRUE(registry->LoadXML(Bstr(L"<r a='1'><g/>v</r>").get()));
    _COrvane* slots = registry.get();
    com_ptr<CPropertyGroup> root = registry->Root();
    _CPropertyGroup* group = root.get();
    com_ptr<CProperties> property_list = root->Properties();
    com_ptr<CPropertyGroups> group_list = root->PropertyGroups();
    _CProperties* properties = property_list.get();
    _CPropertyGroups* groups = group_list.get();
    com_ptr<CProperty> found = root->Properties()->Item(Variant::of_string(L"a").get());
    _CProperty* property = found.get();
    Bstr name(L"n"), xml(L"<other/>");
    BSTR xml_text = xml.get();
    const Variant first = Variant::of_string(L"a");
    const struct {
        const char* what;
        std::function<HRESULT()> call;
    } members[] = {
        {"Root", [&] { return slots->get_Root(nullptr); }},
        {"Load", [&] { return slots->Load(&xml_text, nullptr); }},
        {"LoadXML", [&] { return slots->LoadXML(&xml_text, nullptr); }},
        {"Property.Name", [&] { return property->get_Name(nullptr); }},
        {"Property.Value", [&] { return property->get_Value(nullptr); }},
        {"Properties.Count", [&] { return properties->get_Count(nullptr); }},
        {"Properties.Item", [&] { return properties->get_Item(first.get(), nullptr); }},
        {"Properties.NewEnum", [&] { return properties->get_NewEnum(nullptr); }},
        {"PropertyGroups.Count", [&] { return groups->get_Count(nullptr); }},
        {"PropertyGroups.Item", [&] { return groups->get_Item(first.get(), nullptr); }},
        {"PropertyGroups.NewEnum", [&] { return groups->get_NewEnum(nullptr); }},
        {"Name", [&] { return group->get_Name(nullptr); }},
        {"Value", [&] { return group->get_Value(nullptr); }},
        {"AddProperty", [&] { return group->AddProperty(name.get(), nullptr, nullptr); }},
        {"AddPropertyGroup", [&] { return group->AddPropertyGroup(name.get(), nullptr, nullptr); }},
        {"Properties", [&] { return group->get_Properties(nullptr); }},
        {"PropertyGroups", [&] { return group->get_PropertyGroups(nullptr); }},
        {"SubPropGroup", [&] { return group->get_SubPropGroup(name.get(), VARIANT_TRUE, nullptr); }},
        {"getNamedProp", [&] { return group->getNamedProp(name.get(), nullptr, nullptr); }},
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.what);
        expect_outcome(through_interface(member.call), null_result);
    }
    EXPECT_EQ(registry->Root()->Name(), L"r");
    EXPECT_EQ(root->Properties()->Count(), 1);
    EXPECT_EQ(root->PropertyGroups()->Count(), 1);
}

// A well-formed text of `length` characters whose parsed document takes little more memory than
// its text: elements holding 100 characters each.
BSTR long_document(size_t length) {
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!text) return nullptr;
    std::wmemset(text, L' ', length);
    std::wmemcpy(text, L"<r>", 3);
    std::wmemcpy(text + length - 4, L"</r>", 4);
    constexpr size_t kValue = 100;
    constexpr size_t kElement = kValue + 7;
    for (size_t at = 3; at + kElement <= length - 4; at += kElement) {
        std::wmemcpy(text + at, L"<v>", 3);
        std::wmemset(text + at + 3, L'x', kValue);
        std::wmemcpy(text + at + kValue + 3, L"</v>", 4);
    }
    return text;
}

// Text far beyond what was refused before (32 Mi characters) loads, up to the longest text the
// library lets the parser read; longer text answers False without being parsed and leaves a fresh
// registry, as any failed load does. A 64-bit process has no such limit.
TEST(Arguments, LongTextsLoadUpToTheLongestTheParserReadsSafely) {
    struct Case {
        size_t length;
        bool loads;
    };
    std::vector<Case> cases = {{size_t{32} * 1024 * 1024 + 1, true}};
    if (dom::kLongestLoadableText == SIZE_MAX) {
        cases.push_back({size_t{150} * 1000 * 1000, true});
    } else {
        cases.push_back({dom::kLongestLoadableText, true});
        cases.push_back({dom::kLongestLoadableText + 1, false});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        BSTR text = long_document(c.length);
        ASSERT_TRUE(text) << "no memory for the text";
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(Bstr(L"<settings a='1'/>").get()));
        EXPECT_EQ(registry->LoadXML(text), c.loads);
        SysFreeString(text);
        EXPECT_EQ(registry->Root()->Name(), c.loads ? L"r" : L"Root");
    }
}

}  // namespace
}  // namespace orvane
