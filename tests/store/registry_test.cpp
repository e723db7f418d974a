#include "store/property_group.h"
#include "store/registry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(Registry, FreshDocumentHoldsRootElement) {
    com_ptr<COrvane> registry = make<COrvane>();
    com_ptr<CPropertyGroup> root = registry->Root();
    EXPECT_EQ(root->Name(), L"Root");
    EXPECT_EQ(root->Value(), L"");
}

}  // namespace
}  // namespace orvane
