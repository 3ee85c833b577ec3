// The decal scene of shader and render instances loads back through both codecs.

#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PHashName.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

class InstanceSceneLoad : public ContentLoadTest {};

// The pointers whose members are read further down mostly get an ASSERT, since a failed one leaves
// the test at once, while plain value checks use EXPECT so that one run reports several
// differences.
TEST_F(InstanceSceneLoad, BothCodecsHoldTheSameInstances) {
    for (const char* file : {"scenes/instances.vrdx", "scenes/xml/instances.vrdx"}) {
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr) << file;
        const PShaderGroup* group = castTo<PShaderGroup>(database->findObject("DecalShaderGroup"));
        ASSERT_NE(group, nullptr) << file;
        ASSERT_EQ(group->getStreamCount(), 2u);
        // Only a non-negative index is asked for, so parameters may be reordered in the group
        // without breaking this check.
        EXPECT_GE(group->getParameterIndex("lTexture"), 0);

        const PShaderInstance* blood = castTo<PShaderInstance>(database->findObject("blood"));
        ASSERT_NE(blood, nullptr);
        EXPECT_EQ(blood->getShaderGroup(), group);
        // The comparison is exact, so the XML text must carry enough digits to give back the very
        // float of the literal.
        EXPECT_EQ(blood->getParameterValueByName("lfCol")->data[0], 0.8f);
        // The expected key takes its top four bits from the group's default priority and bits 12
        // to 27 from bits 4 to 19 of the two name hashes XORed; the low twelve stay zero. With h =
        // 0x12345678 the middle part is 0x4567 << 12 = 0x04567000, and a priority of 0x80000000
        // makes the key 0x84567000.
        const uint32_t h = hashName("ring", NAME_HASH_SEED, 0) ^ hashName(database->getName(), NAME_HASH_SEED, 0);
        EXPECT_EQ(blood->getSortKey(), (group->getDefaultRenderSortPriority() & 0xF0000000u) |
                                           (((h >> 4) & 0xFFFFu) << 12));

        const PRenderStreamInstance* shadow = castTo<PRenderStreamInstance>(database->findObject("shadowDecal"));
        ASSERT_NE(shadow, nullptr);
        EXPECT_TRUE(shadow->isBuilt());
        EXPECT_TRUE(shadow->validate());
        EXPECT_EQ(shadow->getElementCount(), 4u);
        const PRenderDataSource* floor = castTo<PRenderDataSource>(database->findObject("floor"));
        ASSERT_EQ(shadow->getStreamCount(), 2u);
        // Pointer equality: the decal must refer to the floor's own streams, and equal copies
        // would fail.
        EXPECT_EQ(shadow->getStream(0), floor->getStream(0));
        EXPECT_EQ(shadow->getStream(1), floor->getStream(1));
        EXPECT_TRUE(shadow->hasFlag(PRenderFlag::findOrCreate("decal", false)));
        const PRenderStreamMultiInstance* decals =
            castTo<PRenderStreamMultiInstance>(database->findObject("bloodDecals"));
        ASSERT_NE(decals, nullptr);
        EXPECT_EQ(decals->getInstanceCount(), 3u);
        EXPECT_EQ(decals->getShaderInstance(), blood);
        // The material's key has zeros in its low twelve bits, so those bits of the decals' value
        // are masked off and may hold anything.
        EXPECT_EQ(decals->getSortBits() & 0xFFFFF000u, blood->getSortKey());
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

} // namespace

} // namespace VRDX::Testing
