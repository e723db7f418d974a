// Views keep their old nodes when the document they came from goes: reloaded, or with its registry
// released first. A namespace declaration of a loaded document is the case that matters: the
// platform's DOM hands it out as an attribute node of its own, which reads its document as it is
// freed. The program runs under the platform's heap checks, which turn a read of freed memory into
// a crash.
#include "collections/properties.h"
#include "store/property.h"
#include "store/property_group.h"
#include "store/registry.h"
#include "tests/support/text.h"
#include "tests/support/variants.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using namespace orvane::testing;

// How a view of a property is taken from a loaded document's root.
const struct {
    const char* what;
    const wchar_t* xml;
    const wchar_t* name;
    const wchar_t* value;
    std::function<com_ptr<CProperty>(const com_ptr<CPropertyGroup>&)> take;
} kViews[] = {
    {"a declaration by name", L"<a xmlns:u='urn:u'/>", L"xmlns:u", L"urn:u",
     [](const com_ptr<CPropertyGroup>& root) { return root->Properties()->Item(string_variant(L"xmlns:u").get()); }},
    {"a declaration by position", L"<a x='1' xmlns:u='urn:u' xmlns:v='urn:v'/>", L"xmlns:v", L"urn:v",
     [](const com_ptr<CPropertyGroup>& root) { return root->Properties()->Item(long_variant(2).get()); }},
    {"the default namespace", L"<a xmlns='urn:d'/>", L"xmlns", L"urn:d",
     [](const com_ptr<CPropertyGroup>& root) { return root->Properties()->Item(long_variant(0).get()); }},
    {"an ordinary attribute", L"<a x='1'/>", L"x", L"1",
     [](const com_ptr<CPropertyGroup>& root) { return root->Properties()->Item(string_variant(L"x").get()); }},
};

TEST(ViewsOutliveTheirDocument, AViewReadsItsOldNodeAfterAReloadAndIsReleasedSafely) {
    for (const auto& c : kViews) {
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(Bstr(c.xml).get())) << c.what;
        com_ptr<CProperty> view = c.take(registry->Root());
        ASSERT_TRUE(view) << c.what;
        ASSERT_TRUE(registry->LoadXML(Bstr(L"<b/>").get())) << c.what;
        EXPECT_EQ(view->Name(), c.name) << c.what;
        EXPECT_EQ(view->Value(), c.value) << c.what;
        view = nullptr;
        // The registry goes on working after the old document went.
        EXPECT_TRUE(registry->LoadXML(Bstr(c.xml).get())) << c.what;
        EXPECT_EQ(registry->Root()->getNamedProp(Bstr(c.name).get(), nullptr), c.value) << c.what;
    }
}

TEST(ViewsOutliveTheirDocument, AViewOutlivesItsRegistry) {
    for (const auto& c : kViews) {
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(Bstr(c.xml).get())) << c.what;
        com_ptr<CPropertyGroup> root = registry->Root();
        com_ptr<CProperty> view = c.take(root);
        ASSERT_TRUE(view) << c.what;
        registry = nullptr;
        root = nullptr;
        EXPECT_EQ(view->Value(), c.value) << c.what;
        view = nullptr;
    }
}

}  // namespace
}  // namespace orvane
