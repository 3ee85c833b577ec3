/*
 * Checks the lookup of vertex data types by id and by name, for the built-in types and for those
 * added at run time. The built-in half compares the registry with a table of expected rows, then
 * tries names and ids that must not be found. The other half uses scoped PDataTypeRegistration
 * objects, whose lifetime decides how long a type can be found.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PDataTypeRegistration.h"

using namespace VRDX;

namespace {

// In each row totalBytes is components * componentBytes, as in float3x4 with 12 * 4 = 48. baseType
// is the id of a one-component row: short4 is id 11 and points to short at 8.
struct ExpectedType {
    const char* name;
    uint32_t components;
    uint32_t componentBytes;
    uint32_t totalBytes;
    uint32_t baseType;
};

// Indexed by id.
const ExpectedType expectedTypes[] = {
    {"float", 1, 4, 4, 0},      {"float2", 2, 4, 8, 0},     {"float3", 3, 4, 12, 0},
    {"float4", 4, 4, 16, 0},    {"uint", 1, 4, 4, 4},       {"uint2", 2, 4, 8, 4},
    {"uint3", 3, 4, 12, 4},     {"uint4", 4, 4, 16, 4},     {"short", 1, 2, 2, 8},
    {"short2", 2, 2, 4, 8},     {"short3", 3, 2, 6, 8},     {"short4", 4, 2, 8, 8},
    {"ushort", 1, 2, 2, 12},    {"ushort2", 2, 2, 4, 12},   {"ushort3", 3, 2, 6, 12},
    {"ushort4", 4, 2, 8, 12},   {"uchar", 1, 1, 1, 16},     {"uchar2", 2, 1, 2, 16},
    {"uchar3", 3, 1, 3, 16},    {"uchar4", 4, 1, 4, 16},    {"int", 1, 4, 4, 20},
    {"int2", 2, 4, 8, 20},      {"int3", 3, 4, 12, 20},     {"int4", 4, 4, 16, 20},
    {"half", 1, 2, 2, 24},      {"half2", 2, 2, 4, 24},     {"half3", 3, 2, 6, 24},
    {"half4", 4, 2, 8, 24},     {"char", 1, 1, 1, 28},      {"float3x4", 12, 4, 48, 0},
    {"float4x4", 16, 4, 64, 0}, {"11_11_10", 1, 4, 4, 4},   {"shortun", 1, 2, 2, 32},
    {"shortun2", 2, 2, 4, 32},  {"shortun3", 3, 2, 6, 32},  {"shortun4", 4, 2, 8, 32},
    {"NULL", 1, 0, 0, 36},
};
// The loop below runs to a literal 37, so a new built-in type needs a row at its id and both
// numbers raised.
static_assert(sizeof expectedTypes / sizeof expectedTypes[0] == 37, "one row per built-in id");

TEST(PDataTypeInfoTest, EveryBuiltInEntryMatchesItsRow) {
    for (uint32_t id = 0; id < 37; id++) {
        const ExpectedType& expected = expectedTypes[id];
        SCOPED_TRACE(testing::Message() << "id " << id << " " << expected.name);
        const PDataTypeInfo* info = getDataTypeInfo(id);
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ(expected.name, info->name);
        EXPECT_EQ(expected.components, info->componentCount);
        EXPECT_EQ(expected.componentBytes, info->componentSize);
        EXPECT_EQ(expected.totalBytes, info->totalBytes);
        EXPECT_EQ(expected.baseType, info->baseTypeId);
        EXPECT_EQ(id, info->id);
        // Going back from name to id also shows that no two rows share a name, since one of them
        // would get the other's id.
        EXPECT_EQ(id, getDataTypeId(expected.name));
        // The base type is itself a one-component type of the same component size.
        const PDataTypeInfo* base = getDataTypeInfo(info->baseTypeId);
        ASSERT_NE(nullptr, base);
        EXPECT_EQ(1u, base->componentCount);
        EXPECT_EQ(info->componentSize, base->componentSize);
    }
}

TEST(PDataTypeInfoTest, NamesMatchByteForByteOnly) {
    // These include near misses by case, by a space at either end, by an added character (uchar4x)
    // and by a dropped one (11_11_1), so a prefix match or a search that ignores case would fail.
    static const char* const unknown[] = {
        "", "FLOAT", "Float3", "float ", " float", "float5", "uchar4x", "null", "11_11_1", "half0",
    };
    for (const char* name : unknown) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DATA_TYPE_NONE, getDataTypeId(name));
    }
    EXPECT_EQ(DATA_TYPE_NONE, getDataTypeId(nullptr));
}

TEST(PDataTypeInfoTest, NoneAndUnregisteredIdsHaveNoEntry) {
    // The built-in ids end at 36, so the first number past them can stand for no type.
    EXPECT_EQ(37u, DATA_TYPE_NONE);
    EXPECT_EQ(nullptr, getDataTypeInfo(DATA_TYPE_NONE));
    EXPECT_EQ(nullptr, getDataTypeInfo(DATA_TYPE_FIRST_REGISTERED));
    EXPECT_EQ(nullptr, getDataTypeInfo(0xffffffffu));
}

TEST(PDataTypeRegistrationTest, RegisteredTypesAreFoundByNameAndIdUntilDestroyed) {
    // The numbers are component size, component count and total bytes, 4 * 5 = 20, with size and
    // count the other way round from ExpectedType. The last 0 is the id, which registration
    // overwrites.
    PDataTypeInfo vec5 = {"vec5", 4, 5, 20, DATA_TYPE_FLOAT, 0};
    PDataTypeInfo nibble = {"nibble", 1, 1, 1, 0, 0};
    uint32_t vec5Id;
    {
        PDataTypeRegistration vec5Registration(vec5);
        vec5Id = vec5Registration.getId();
        // Only a lower bound holds here, because registrations made earlier in the same run use up
        // ids.
        EXPECT_GE(vec5Id, DATA_TYPE_FIRST_REGISTERED);
        EXPECT_EQ(vec5Id, vec5.id);
        {
            PDataTypeRegistration nibbleRegistration(nibble);
            // The base type can be set after registration because lookups return the caller's own
            // record, not a copy. For the same reason the record must outlive its registration, so
            // both are declared outside these scopes.
            nibble.baseTypeId = nibbleRegistration.getId();
            EXPECT_EQ(vec5Id + 1, nibbleRegistration.getId());

            EXPECT_EQ(vec5Id, getDataTypeId("vec5"));
            EXPECT_EQ(&vec5, getDataTypeInfo(vec5Id));
            EXPECT_EQ(vec5Id + 1, getDataTypeId("nibble"));
            EXPECT_EQ(&nibble, getDataTypeInfo(vec5Id + 1));
            EXPECT_EQ(vec5Id + 1, getDataTypeInfo(vec5Id + 1)->baseTypeId);
        }
        // Destroying the later registration leaves the earlier one listed.
        EXPECT_EQ(DATA_TYPE_NONE, getDataTypeId("nibble"));
        EXPECT_EQ(nullptr, getDataTypeInfo(vec5Id + 1));
        EXPECT_EQ(&vec5, getDataTypeInfo(vec5Id));
    }
    EXPECT_EQ(DATA_TYPE_NONE, getDataTypeId("vec5"));
    EXPECT_EQ(nullptr, getDataTypeInfo(vec5Id));

    // Ids are never handed out twice.
    PDataTypeInfo again = {"vec5", 4, 5, 20, DATA_TYPE_FLOAT, 0};
    PDataTypeRegistration againRegistration(again);
    // The first two types took vec5Id and vec5Id + 1. Both are gone by now, yet the next id is
    // vec5Id + 2, so an old id cannot come to mean a new type.
    EXPECT_EQ(vec5Id + 2, againRegistration.getId());
    EXPECT_EQ(vec5Id + 2, getDataTypeId("vec5"));
}

TEST(PDataTypeRegistrationTest, BuiltInNamesWinAndTheNewestRegistrationIsFoundFirst) {
    PDataTypeInfo shadow = {"float3", 2, 3, 6, DATA_TYPE_HALF, 0};
    PDataTypeInfo older = {"pair", 4, 2, 8, DATA_TYPE_INT, 0};
    PDataTypeInfo newer = {"pair", 2, 2, 4, DATA_TYPE_SHORT, 0};
    PDataTypeInfo unnamed = {nullptr, 1, 1, 1, DATA_TYPE_UCHAR, 0};
    // Construction order matters here: newer must be registered after older for the lookup of
    // "pair" to choose it. The hidden older record can still be reached by its id.
    PDataTypeRegistration shadowRegistration(shadow);
    PDataTypeRegistration olderRegistration(older);
    PDataTypeRegistration newerRegistration(newer);
    PDataTypeRegistration unnamedRegistration(unnamed);

    EXPECT_EQ(DATA_TYPE_FLOAT3, getDataTypeId("float3"));
    EXPECT_EQ(newerRegistration.getId(), getDataTypeId("pair"));
    EXPECT_EQ(&older, getDataTypeInfo(olderRegistration.getId()));
    // A record without a name can be registered and is found by id alone.
    EXPECT_EQ(&unnamed, getDataTypeInfo(unnamedRegistration.getId()));
    EXPECT_EQ(DATA_TYPE_NONE, getDataTypeId("unnamed"));
}

} // namespace
