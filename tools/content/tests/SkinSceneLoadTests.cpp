#include <cstdlib>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/SeedCorpus.h"
#include "testing/scene/NodeTest.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const SKIN_FILES[] = {"scenes/skin.vrdx", "scenes/xml/skin.vrdx"};

class SkinSceneLoad : public ContentLoadTest {};

// In the bind pose every skeleton matrix undoes its joint: inverse bind x (skin-space joint) = identity.
void expectBindPose(const PSkinNode* skin) {
    ASSERT_NE(skin->getSkeleton(), nullptr);
    ASSERT_EQ(skin->getSkeleton()->getMatrixCount(), skin->getJointCount());
    for (uint32_t i = 0; i < skin->getJointCount(); i++) {
        const PMatrix4 product = PTransform3::multiplyToMatrix4(*skin->getSkeleton()->getInverseBindMatrix(i),
                                                                skin->getMatrixPalette()[i]);
        const PMatrix4 identity = PMatrix4::identity();
        for (int w = 0; w < 16; w++) {
            EXPECT_NEAR(product.getData()[w], identity.getData()[w], 1e-5f) << skin->getID() << " joint " << i;
        }
    }
}

} // namespace

// Both files load the same figure; a visible walk (the crowd's skin on a compile worker) puts every skin in its
// bind pose, and the cloak keeps its saved bounds.
TEST_F(SkinSceneLoad, BothCodecsHoldTheFigureInItsBindPose) {
    for (const char* file : SKIN_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        PRootNode* root = castTo<PRootNode>(database->findObject("figure"));
        PSkinNode* body = castTo<PSkinNode>(database->findObject("body"));
        PSkinNode* cloak = castTo<PSkinNode>(database->findObject("cloak"));
        PSkinNode* extra = castTo<PSkinNode>(database->findObject("extraBody"));
        ASSERT_TRUE(root != nullptr && body != nullptr && cloak != nullptr && extra != nullptr);
        EXPECT_EQ(body->getJointCount(), 7u);
        EXPECT_STREQ(body->getJoint(6)->getID(), "rightThigh");
        EXPECT_EQ(cloak->getJoint(2), body->getJoint(2));
        EXPECT_FALSE(cloak->getUpdateBounds());
        const PNode* character = body->getParent();
        EXPECT_NE(castTo<PJointNode>(character->getFirstChild()), nullptr) << "the joint leads its siblings";
        EXPECT_NE(castTo<PSkinNode>(character->getLastChild()), nullptr) << "a skin closes them";

        PVisibleTraversal traversal(nullptr, 0);
        walkVisible(&traversal, root, 0);
        expectBindPose(body);
        expectBindPose(extra);
        EXPECT_EQ(cloak->getBoundsMax().y, 1.9f);
        EXPECT_GT(body->getBoundsMax().y, 2.0f) << "the head";
        EXPECT_LT(body->getBoundsMin().y, 0.2f) << "the shin";
        getFramePageAllocator().reset();
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

// The body's network instances: the one saved with its plan loads built, the other compiles on first use
// to the same plan (two dynamic streams for Vertex and Normal over one block, ST from the mesh).
TEST_F(SkinSceneLoad, SkinnedInstancesLoadBuiltOrCompileToTheSamePlan) {
    for (const char* file : SKIN_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        PModifierNetworkInstance* built = castTo<PModifierNetworkInstance>(database->findObject("bodyInstanceBuilt"));
        PModifierNetworkInstance* unbuilt = castTo<PModifierNetworkInstance>(database->findObject("bodyInstance"));
        ASSERT_TRUE(built != nullptr && unbuilt != nullptr);
        EXPECT_TRUE(built->isBuilt());
        EXPECT_FALSE(unbuilt->isBuilt());
        ASSERT_EQ(unbuilt->rebuild(), PE_NO_ERROR);
        for (const PModifierNetworkInstance* instance : {built, unbuilt}) {
            EXPECT_EQ(instance->getDynamicStreams().getCount(), 2u);
            EXPECT_EQ(instance->getMaxElementCount(), 28u);
            EXPECT_EQ(instance->getVertexBytesNeeded(), 2u * 384u) << "28 float3 in 384 bytes, twice";
            EXPECT_EQ(instance->getUniqueInputCount(), 4u);
            EXPECT_EQ(instance->getStream(0)->getRenderType(), &PRenderDataType::vertex);
            EXPECT_EQ(instance->getStream(1)->getRenderType(), &PRenderDataType::normal);
            EXPECT_EQ(instance->getStream(2)->getRenderType(), &PRenderDataType::st);
        }
        EXPECT_EQ(unbuilt->getContextSize(), built->getContextSize());
        EXPECT_EQ(unbuilt->getStreamSortBits(), built->getStreamSortBits());
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

// With VRDX_SEED_CORPUS set, writes the skin scene as seeds into that folder: "skin-scene" (binary) and
// "skin-scene.xml", for the scene fuzzers.
TEST_F(SkinSceneLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    writeSeeds(folder, {{"skin-scene", fileBytes(SKIN_FILES[0])},
                        {"skin-scene.xml", fileBytes(SKIN_FILES[1])}});
}

} // namespace VRDX::Testing
