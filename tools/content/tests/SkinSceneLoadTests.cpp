#include <cstdlib>
#include <string>

#include "engine/core/database/PLinkResolver.h"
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

const char* const FILES[] = {"scenes/skin.vrdx", "scenes/xml/skin.vrdx"};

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
    for (const char* file : FILES) {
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

// With VRDX_SEED_CORPUS set, writes the skin scene as seeds into that folder: "skin-scene" (binary) and
// "skin-scene.xml", for the scene fuzzers.
TEST_F(SkinSceneLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    writeSeeds(folder, {{"skin-scene", fileBytes(FILES[0])}, {"skin-scene.xml", fileBytes(FILES[1])}});
}

} // namespace VRDX::Testing
