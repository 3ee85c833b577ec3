#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/memory/PPageAllocator.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/modifiers/PJointPaletteCache.h"
#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierSceneAccess.h"
#include "engine/modifiers/PTransformModifiers.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// A traversal that takes the lists handed to it and does nothing with them.
class QuietTraversal : public PVisibleTraversal {
public:
    explicit QuietTraversal(PCameraNode* camera) : PVisibleTraversal(camera, 0) { copyCameraMatrices(); }
    void renderInstanceList(PRenderInstance*) override {}
};

PRenderInstance* marker() {
    return reinterpret_cast<PRenderInstance*>((uintptr_t)0x1000);
}

} // namespace

// The blocks the prepares build from the nodes a render traversal reaches: cameras, render nodes with the
// lights that reached them, light nodes.
class ModifierSceneTest : public ::testing::Test {
protected:
    struct Registration {
        Registration() {
            registerSceneNodeTypes();
            PVisibleRenderNode::staticType.registerType();
            PRenderNode::staticType.registerType();
            PSkinNode::staticType.registerType();
            (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
            PVisibleRenderNode::staticType.setInstanceSize(sizeof(PVisibleRenderNode));
            PRenderNode::staticType.setInstanceSize(sizeof(PRenderNode));
            PSkinNode::staticType.setInstanceSize(sizeof(PSkinNode));
        }
    };

    void SetUp() override {
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase("scene.vrdx");
        ASSERT_NE(database, nullptr);
        camera = make<PCameraNode>("camera");
        camera->setLocalMatrix(translation(0.0f, 0.0f, 30.0f));
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
        root = make<PRootNode>("root");
        // A drawn node whose box middle (1, 0, 0) lands at (3, 0, 0) in the world.
        node = make<PVisibleRenderNode>("drawn");
        node->setBounds(PVector3(0.0f, -1.0f, -1.0f), PVector3(2.0f, 1.0f, 1.0f));
        node->setLocalMatrix(translation(2.0f, 0.0f, 0.0f));
        EXPECT_EQ(node->setRenderInstanceList(marker()), marker());
    }
    void TearDown() override {
        // The node owns its list and deletes it with itself: the marker is no instance.
        (void)node->setRenderInstanceList(nullptr);
        getFramePageAllocator().reset();
    }

    template <typename T> T* make(const std::string& id) {
        T* made = database->createObject<T>(id.c_str(), nullptr);
        EXPECT_NE(made, nullptr) << id;
        return made;
    }

    // Lights at the positions, coloured (index, 0, 0, 1), under the root; then the drawn node.
    std::vector<PLightNode*> light(const std::vector<PVector3>& positions) {
        std::vector<PLightNode*> lights;
        for (size_t i = 0; i < positions.size(); i++) {
            PLightNode* lamp = make<PLightNode>(join("lamp", i));
            lamp->setLocalMatrix(translation(positions[i].x, positions[i].y, positions[i].z));
            const float colour[4] = {(float)i, 0.0f, 0.0f, 1.0f};
            lamp->setColor(colour);
            EXPECT_EQ(root->appendChild(lamp), PE_NO_ERROR);
            lights.push_back(lamp);
        }
        EXPECT_EQ(root->appendChild(node), PE_NO_ERROR);
        return lights;
    }

    // A skin at (0, 0, 5) over two joints, the hip at (0, 1, 0) under the root and the knee under it turned
    // 0.5 about x, paired with a two-matrix skeleton of these inverse binds; call under ASSERT_NO_FATAL_FAILURE.
    struct TwoJointSkin {
        PSkinNode* skin = nullptr;
        PJointNode* hip = nullptr;
        PJointNode* knee = nullptr;
        PSkeleton* rig = nullptr;
    };
    void makeTwoJointSkin(TwoJointSkin& made, const PMatrix4 (&binds)[2]) {
        made.skin = make<PSkinNode>("skin");
        made.hip = make<PJointNode>("hip");
        made.knee = make<PJointNode>("knee");
        made.rig = make<PSkeleton>("rig");
        ASSERT_EQ(root->appendChild(made.skin), PE_NO_ERROR);
        ASSERT_EQ(root->appendChild(made.hip), PE_NO_ERROR);
        ASSERT_EQ(made.hip->appendChild(made.knee), PE_NO_ERROR);
        made.skin->setLocalMatrix(translation(0.0f, 0.0f, 5.0f));
        made.hip->setLocalMatrix(translation(0.0f, 1.0f, 0.0f));
        made.knee->setLocalMatrix(PMatrix4::fromTransform3(PTransform3::rotationX(0.5f)));
        ASSERT_EQ(made.skin->setJointCount(2), PE_NO_ERROR);
        ASSERT_EQ(made.skin->setJoint(0, made.hip), PE_NO_ERROR);
        ASSERT_EQ(made.skin->setJoint(1, made.knee), PE_NO_ERROR);
        ASSERT_EQ(made.rig->setMatrixCount(2), PE_NO_ERROR);
        ASSERT_EQ(made.rig->setInverseBindMatrix(0, binds[0]), PE_NO_ERROR);
        ASSERT_EQ(made.rig->setInverseBindMatrix(1, binds[1]), PE_NO_ERROR);
        ASSERT_EQ(made.skin->setSkeleton(made.rig), PE_NO_ERROR);
    }

    Registration registration;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;
    PCameraNode* camera = nullptr;
    PRootNode* root = nullptr;
    PVisibleRenderNode* node = nullptr;
};

TEST_F(ModifierSceneTest, TheLightBlockTakesTheNearestFourThatReachedTheNode) {
    // Distances from the box centre (3, 0, 0): 6, 2, 4, 2, 1, 5.
    light({{3, 6, 0}, {3, -2, 0}, {3, 0, 4}, {5, 0, 0}, {3, 1, 0}, {-2, 0, 0}});
    QuietTraversal traversal(camera);
    walkVisible(&traversal, root, PTraversalContext::createArgument());

    PLightBlock world;
    buildNodeLightBlock(&world, node, traversal.getId(), false);
    const float chosen[4] = {4, 1, 3, 2}; // nearest first, light 1 before light 3 at the same distance
    const float x[4] = {3, 3, 5, 3};
    const float y[4] = {1, -2, 0, 0};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(world.colours[k][0], chosen[k]) << k;
        EXPECT_EQ(world.x[k], x[k]) << k;
        EXPECT_EQ(world.y[k], y[k]) << k;
    }

    // Node space: through the inverse world matrix the node's visit computed.
    PLightBlock local;
    buildNodeLightBlock(&local, node, traversal.getId(), true);
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(local.x[k], x[k] - 2.0f, 1e-6f) << k;
        EXPECT_EQ(local.colours[k][0], chosen[k]) << k;
    }

    // Another traversal's stamp finds no lights: four empty slots.
    PLightBlock stale;
    buildNodeLightBlock(&stale, node, traversal.getId() + 1, false);
    const PLightBlock zero = {};
    EXPECT_EQ(std::memcmp(&stale, &zero, sizeof zero), 0);
}

// The block's choice against the light nodes' own nearest-light rule, over random lights.
TEST_F(ModifierSceneTest, TheChoiceIsTheLightNodesNearestRule) {
    seedRandom(31);
    std::vector<PVector3> positions;
    for (int i = 0; i < 12; i++) {
        // Whole numbers, so that equal distances occur.
        positions.emplace_back((float)randomInt(9, -4), (float)randomInt(9, -4), (float)randomInt(3, -1));
    }
    std::vector<PLightNode*> lights = light(positions);
    QuietTraversal traversal(camera);
    walkVisible(&traversal, root, PTraversalContext::createArgument());
    PLightBlock block;
    buildNodeLightBlock(&block, node, traversal.getId(), false);

    // In the order of the light list that reached the node.
    const PTraversalContext* reached = node->getLightContext(traversal.getId());
    ASSERT_NE(reached, nullptr);
    ASSERT_EQ(reached->lightCount, lights.size());
    PLightNode* nearest[4];
    float distances[4];
    PLightNode::selectNearestLights(PVector3(3, 0, 0), 4, reached->lightCount, reached->lights, nearest,
                                    distances);
    for (int k = 0; k < 4; k++) {
        ASSERT_NE(nearest[k], nullptr);
        EXPECT_EQ(block.colours[k][0], nearest[k]->getColor().x) << k;
        EXPECT_EQ(block.x[k], nearest[k]->getWorldMatrix().getCol(3).x) << k;
    }
}

TEST_F(ModifierSceneTest, CamerasGiveTheirViewProjectionOtherNodesNothing) {
    EXPECT_EQ(PModifierSceneAccess::getViewProjection(camera), &camera->getViewProjectionMatrix());
    EXPECT_EQ(PModifierSceneAccess::getViewProjection(node), nullptr);
    EXPECT_EQ(PModifierSceneAccess::getViewProjection(nullptr), nullptr);
    EXPECT_EQ(PModifierSceneAccess::getInverseWorldMatrix(node), &node->getInverseWorldMatrix());
    EXPECT_EQ(PModifierSceneAccess::getInverseWorldMatrix(camera), nullptr);

    // A node that is no skin has identity palettes.
    std::vector<uint8_t> palette(JOINT_PALETTE_SIZE, 0xFF);
    buildNodeJointPalette(palette.data(), node, true);
    const PMatrix4 identity = PMatrix4::identity();
    for (uint32_t k = 0; k < JOINT_PALETTE_ENTRIES; k++) {
        ASSERT_EQ(std::memcmp(palette.data() + k * sizeof(PMatrix4), &identity, sizeof identity), 0) << k;
    }
}

// A skin's palettes are its pose: entry k is joint k in the skin's space (the node palette) or in the world
// (the world palette) times the skeleton's inverse bind k. Only joints paired with an inverse bind are read:
// a skeleton shorter than the joint list leaves the rest identity, as does a skin without skeleton.
TEST_F(ModifierSceneTest, SkinsGiveTheirPoseTimesTheirInverseBinds) {
    const PMatrix4 binds[2] = {translation(0.0f, -1.0f, 0.0f), translation(0.5f, -1.0f, 0.0f)};
    TwoJointSkin made;
    ASSERT_NO_FATAL_FAILURE(makeTwoJointSkin(made, binds));
    PSkinNode* skin = made.skin;
    PJointNode* hip = made.hip;
    PJointNode* knee = made.knee;
    PSkeleton* rig = made.rig;
    root->updateWorldMatrix();
    skin->updateBoundsAndPalette();

    const auto entry = [](const std::vector<uint8_t>& palette, uint32_t k) {
        PMatrix4 m;
        std::memcpy(&m, palette.data() + k * sizeof(PMatrix4), sizeof m);
        return m;
    };
    const PMatrix4 identity = PMatrix4::identity();
    const auto isIdentity = [&](const std::vector<uint8_t>& palette, uint32_t k) {
        return std::memcmp(palette.data() + k * sizeof(PMatrix4), &identity, sizeof identity) == 0;
    };
    const auto expectNear = [](const PMatrix4& a, const PMatrix4& b, const std::string& what) {
        for (int i = 0; i < 16; i++) {
            EXPECT_NEAR(a.getData()[i], b.getData()[i], 1e-5f) << what << " word " << i;
        }
    };
    std::vector<uint8_t> local(JOINT_PALETTE_SIZE, 0xFF);
    std::vector<uint8_t> world(JOINT_PALETTE_SIZE, 0xFF);
    buildNodeJointPalette(local.data(), skin, false);
    buildNodeJointPalette(world.data(), skin, true);
    const PJointNode* joints[2] = {hip, knee};
    for (uint32_t k = 0; k < 2; k++) {
        const PMatrix4 inSkin = PTransform3::multiplyToMatrix4(skin->getInverseWorldMatrix(), joints[k]->getWorldMatrix());
        expectNear(entry(local, k), PTransform3::multiplyToMatrix4(inSkin, binds[k]), join("node entry ", k));
        expectNear(entry(world, k), PTransform3::multiplyToMatrix4(joints[k]->getWorldMatrix(), binds[k]),
                   join("world entry ", k));
    }
    EXPECT_TRUE(isIdentity(local, 2));

    // A skeleton of one matrix pairs only the first joint; none pairs nothing.
    ASSERT_EQ(rig->setMatrixCount(1), PE_NO_ERROR);
    buildNodeJointPalette(local.data(), skin, false);
    EXPECT_FALSE(isIdentity(local, 0));
    EXPECT_TRUE(isIdentity(local, 1));
    ASSERT_EQ(skin->setSkeleton(nullptr), PE_NO_ERROR);
    buildNodeJointPalette(local.data(), skin, false);
    EXPECT_TRUE(isIdentity(local, 0));
}

// The palettes kept from frame to frame hold, after every prepare, the bytes a fresh build of the same node
// writes; they are built again exactly when an input changed (the node moved, a new pose, a shorter
// skeleton), and once for all the views of a frame while nothing changes. A palette a node stopped asking
// for goes to the next node after FORGET_FRAMES frames.
TEST_F(ModifierSceneTest, KeptPalettesAreBuiltAgainWhenTheirInputsChange) {
    TwoJointSkin made;
    ASSERT_NO_FATAL_FAILURE(makeTwoJointSkin(made, {translation(0.0f, -1.0f, 0.0f), translation(0.5f, -1.0f, 0.0f)}));
    PSkinNode* skin = made.skin;
    PJointNode* knee = made.knee;
    PSkeleton* rig = made.rig;
    ASSERT_EQ(root->appendChild(node), PE_NO_ERROR);
    const auto pose = [&] {
        skin->updateWorldMatrix();
        knee->updateWorldMatrix();              // and the hip above it
        skin->updateBoundsAndPalette();
    };
    pose();

    PJointPaletteCache world;
    PJointPaletteCache local;
    // Prepares the skin's palettes in both spaces and checks them against fresh builds; answers the world one.
    const auto prepareAndCheck = [&](uint32_t frame, const std::string& step) -> const void* {
        PModifierSkin parts = {0, nullptr, nullptr};
        EXPECT_TRUE(PModifierSceneAccess::getSkin(skin, &parts));
        const void* inWorld = world.prepare(skin, frame, parts, &skin->getWorldMatrix());
        const void* inSkin = local.prepare(skin, frame, parts, nullptr);
        EXPECT_NE(inWorld, nullptr);
        EXPECT_NE(inSkin, nullptr);
        EXPECT_EQ((uintptr_t)inWorld % 16, 0u);
        std::vector<uint8_t> fresh(JOINT_PALETTE_SIZE, 0xFF);
        buildNodeJointPalette(fresh.data(), skin, true);
        EXPECT_EQ(std::memcmp(inWorld, fresh.data(), JOINT_PALETTE_SIZE), 0) << step << ": the world palette";
        buildNodeJointPalette(fresh.data(), skin, false);
        EXPECT_EQ(std::memcmp(inSkin, fresh.data(), JOINT_PALETTE_SIZE), 0) << step << ": the node palette";
        return inWorld;
    };

    struct Step {
        const char* what;
        uint32_t frame;
        std::function<void()> change;
        uint32_t worldBuilds; // builds of each cache after the step
        uint32_t localBuilds;
    };
    const Step steps[] = {
        {"the first view", 1, [] {}, 1, 1},
        {"the second view of the frame", 1, [] {}, 1, 1},
        {"a new frame, nothing moved", 2, [] {}, 1, 1},
        // The skin moves, its joints stay: both palettes change (the joints in the skin's space too).
        {"the node moved", 2, [&] { skin->setLocalMatrix(translation(0.0f, 0.0f, 6.0f)); pose(); }, 2, 2},
        {"the second view after the move", 2, [] {}, 2, 2},
        {"a new pose in a new frame",
         3,
         [&] { knee->setLocalMatrix(PMatrix4::fromTransform3(PTransform3::rotationX(0.7f))); pose(); },
         3,
         3},
        // The same pose made again: the same inputs, nothing to build.
        {"the knee set to the same angle", 4,
         [&] { knee->setLocalMatrix(PMatrix4::fromTransform3(PTransform3::rotationX(0.7f))); pose(); }, 3, 3},
        {"an inverse bind changed", 4,
         [&] { ASSERT_EQ(rig->setInverseBindMatrix(1, translation(0.25f, -1.0f, 0.0f)), PE_NO_ERROR); }, 4, 4},
        // One matrix: the knee's entry goes back to identity.
        {"a shorter skeleton", 5, [&] { ASSERT_EQ(rig->setMatrixCount(1), PE_NO_ERROR); }, 5, 5},
        {"no skeleton", 5, [&] { ASSERT_EQ(skin->setSkeleton(nullptr), PE_NO_ERROR); }, 6, 6},
        {"no skeleton, the node moved", 6, [&] { skin->setLocalMatrix(translation(1.0f, 0.0f, 6.0f)); pose(); }, 6,
         6},
    };
    const void* first = nullptr;
    for (const Step& step : steps) {
        step.change();
        const void* block = prepareAndCheck(step.frame, step.what);
        first = first != nullptr ? first : block;
        EXPECT_EQ(block, first) << step.what << ": the node keeps its palette";
        EXPECT_EQ(world.getBuildCount(), step.worldBuilds) << step.what;
        EXPECT_EQ(local.getBuildCount(), step.localBuilds) << step.what;
    }

    // A node that is no skin: identity, built once.
    PModifierSkin none = {0, nullptr, nullptr};
    const void* plain = world.prepare(node, 6, none, &node->getWorldMatrix());
    ASSERT_NE(plain, nullptr);
    std::vector<uint8_t> fresh(JOINT_PALETTE_SIZE, 0xFF);
    buildNodeJointPalette(fresh.data(), node, true);
    EXPECT_EQ(std::memcmp(plain, fresh.data(), JOINT_PALETTE_SIZE), 0);
    EXPECT_EQ(world.getPaletteCount(), 2u);

    // Neither asked for during FORGET_FRAMES frames: a new node takes one of their palettes, and the skin,
    // back again, gets one of its own, built afresh from its inputs.
    ASSERT_EQ(rig->setMatrixCount(2), PE_NO_ERROR);
    ASSERT_EQ(skin->setSkeleton(rig), PE_NO_ERROR);
    const uint32_t later = 6 + PJointPaletteCache::FORGET_FRAMES;
    EXPECT_NE(world.prepare(camera, later, none, &camera->getWorldMatrix()), nullptr);
    EXPECT_EQ(world.getNodeCount(), 1u);
    EXPECT_EQ(world.getPaletteCount(), 2u) << "no new memory for the new node";
    const uint32_t builds = world.getBuildCount();
    (void)prepareAndCheck(later, "back after the palette was forgotten");
    EXPECT_EQ(world.getBuildCount(), builds + 1);
    EXPECT_EQ(world.getPaletteCount(), 2u);
}

} // namespace VRDX::Testing
