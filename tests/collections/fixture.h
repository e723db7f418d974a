#pragma once
// Shared helpers of the collection tests: a registry loaded from XML text, and the names and
// nodes the tests read back (outcomes, variants and text come from tests/support).

#include "collections/properties.h"
#include "collections/property_groups.h"
#include "store/property.h"
#include "store/property_group.h"
#include "store/registry.h"
#include "tests/support/outcome.h"
#include "tests/support/text.h"
#include "tests/support/variants.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::testing {

struct Loaded {
    com_ptr<COrvane> registry;
    com_ptr<CPropertyGroup> root;
};

inline Loaded load(const wchar_t* xml) {
    Loaded loaded{make<COrvane>(), nullptr};
    Bstr text(xml);
    EXPECT_TRUE(loaded.registry->LoadXML(text.get())) << "the fixture document does not parse";
    loaded.root = loaded.registry->Root();
    return loaded;
}

inline Bstr name_of(_CProperty* property) {
    Bstr name;
    EXPECT_EQ(property->get_Name(name.put()), S_OK);
    return name;
}

inline Bstr name_of(_CPropertyGroup* group) {
    Bstr name;
    EXPECT_EQ(group->get_Name(name.put()), S_OK);
    return name;
}

// Takes an attribute out of its element through the adapter, without the object model.
inline void remove_attribute(const com_ptr<CPropertyGroup>& group, const wchar_t* name) {
    dom::remove_attribute(dom::attributes(group->node()), group->node(), Bstr(name).get());
}

inline std::wstring names(const dom::NodeList& list) {
    std::wstring result;
    for (long i = 0; i < dom::length(list); ++i) {
        dom::Node node = dom::item(list, i);
        result += dom::node_type(node) == NODE_TEXT ? L"#text" : std::wstring(dom::node_name(node).view());
        result += L' ';
    }
    return result;
}

}  // namespace orvane::testing
