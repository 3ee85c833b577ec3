#include <gtest/gtest.h>

#include "engine/core/types/PEngineSettings.h"
#include "engine/core/types/tests/TypeRegistryFixture.h"

using namespace VRDX;
using VRDX::Testing::TypeRegistryTest;

namespace {

// Retain mode switches instance pools off for good once the tables have been built under it, so these
// tests have a program of their own and run in this order.

TEST(RetainMode, OffByDefault) {
    EXPECT_FALSE(getRetainMode());
    setRetainMode(true);
    EXPECT_TRUE(getRetainMode());
    setRetainMode(false);
    EXPECT_FALSE(getRetainMode());
}

class RetainedTypes : public TypeRegistryTest {
protected:
    void SetUp() override {
        TypeRegistryTest::SetUp();
        object = &add("XXX", nullptr);
        node = &add("NODE", object);
        texture = &add("TEXTURE", object);
        library = &add("LIBRARY", nullptr);
        node->setInstanceSize(100);
        texture->setInstanceSize(100);
        library->setInstanceSize(40);
    }

    PElementType* object;
    PElementType* node;
    PElementType* texture;
    PElementType* library;
};

TEST_F(RetainedTypes, WithoutRetainTypesKeepTheirSizes) {
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_EQ(100u, node->getInstanceSize());
    EXPECT_EQ(node->getPoolIndex(), texture->getPoolIndex());
}

TEST_F(RetainedTypes, RetainClearsEveryObjectTypesSizeAndStaysCleared) {
    setRetainMode(true);
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    const PSortedType* sorted = PElementType::getSortedTypes();
    ASSERT_EQ(3u, PElementType::getSortedTypeCount());
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(0u, sorted[i].type->getInstanceSize());
        EXPECT_EQ(i, sorted[i].type->getPoolIndex());      // nothing left to share
    }
    EXPECT_EQ(40u, library->getInstanceSize());           // not a database object type

    setRetainMode(false);
    node->setInstanceSize(100);
    ASSERT_EQ(PE_NO_ERROR, PElementType::buildAllTables());
    EXPECT_EQ(0u, node->getInstanceSize());
}

} // namespace
