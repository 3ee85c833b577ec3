/*
 * Exercises the game's engine helpers against a running engine: scene walks, cloning, object
 * creation, light handles, look-at matrices and the joint view. The tests build their objects in
 * the source database through the fixture, and the cloning test copies some of them into the
 * target database. The engine has to be started before either database is made, and it is stopped
 * after every test, so no test relies on objects left by another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/engine/cDatabaseCloner.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/engine/cGameTraversals.h"
#include "game/core/engine/cLightHandle.h"
#include "game/core/engine/cNodeArray.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

// Holds the engine and two databases. Add fills source, while target receives only what a test
// clones into it.
class cGameEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test runs on an engine
        // that did not start.
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        source = MakeDatabase("asset.vrdx");
        target = MakeDatabase("scene.vrdx");
    }
    void TearDown() override { engine.stop(); }

    // Creation answers a key, which is then resolved to the pointer the tests work with. The check
    // is an EXPECT because googletest's ASSERT macros need a function that returns void.
    static PDatabase* MakeDatabase(const char* name) {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase(name, nullptr, &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        return PLinkResolver::findDatabase(id);
    }

    // Creates a node in source under the given id, the name that the searches later read. With a
    // null parent the node stays detached and can serve as the top of its own tree.
    template <typename T> T* Add(PNode* parent, const std::string& id) {
        T* node = source->createObject<T>(id.c_str(), nullptr);
        EXPECT_NE(node, nullptr);
        if (parent != nullptr) {
            EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
        }
        return node;
    }

    PEngineRuntime engine;
    PDatabase* source = nullptr;
    PDatabase* target = nullptr;
};

// Counts its visits on top of the collecting walk.
class CountingSceneTraversal : public cSceneTraversal {
public:
    using cSceneTraversal::cSceneTraversal;
    PVisitResult visit(PNode* node, uintptr_t argument) override {
        // Counted before the base decides, so the visit that stops the walk is included.
        ++visits;
        return cSceneTraversal::visit(node, argument);
    }
    int visits = 0;
};

// Offers 300 matching nodes to a list that holds 256, so the walk has to end early.
TEST_F(cGameEngineTest, TheCollectingWalkKeeps256AndStopsAtTheNextNode) {
    PNode* root = Add<PNode>(nullptr, "root");
    for (int i = 0; i < 300; ++i) {
        Add<PRenderNode>(root, join("box", i));
    }
    CountingSceneTraversal walk(&PRenderNode::staticType);
    (void)walk.traverse(root);
    // Fatal on a mismatch, because the loop below reads nodes[] up to count and entries past the
    // real matches are never set.
    ASSERT_EQ(walk.count, cSceneTraversal::CAPACITY);
    for (int i = 0; i < walk.count; ++i) {
        // The children come in the order they were appended, so entry 0 is box0 and entry 255 is
        // box255.
        EXPECT_EQ(std::string(walk.nodes[i]->getID()), join("box", i));
    }
    EXPECT_EQ(walk.visits, 1 + 256 + 1);        // the root, the matches, and the one that stopped the walk

    // Types derived from the one asked for count (isA); others do not.
    CountingSceneTraversal visible(&PVisibleRenderNode::staticType);
    (void)visible.traverse(root);
    // The boxes are PRenderNode objects and match through their base type, so this walk fills up
    // at 256 as well.
    EXPECT_EQ(visible.count, 256);
    CountingSceneTraversal lights(&PLightNode::staticType);
    (void)lights.traverse(root);
    EXPECT_EQ(lights.count, 0);
    // Without a match the list never fills, so the walk reaches everything: the root and its 300
    // boxes.
    EXPECT_EQ(lights.visits, 301);
}

// The tree is cell with the children model and collision, and wallcollisionInner below model. The
// node with the exact name thus comes after one that merely contains it.
TEST_F(cGameEngineTest, SearchesAnswerTheFirstNodeInWalkOrder) {
    PNode* root = Add<PNode>(nullptr, "cell");
    PNode* model = Add<PNode>(root, "model");
    PNode* inner = Add<PRenderNode>(model, "wallcollisionInner");
    PNode* second = Add<PLightNode>(root, "collision");
    cFindNodeByNameTraversal byName("collision");
    (void)byName.traverse(root);
    // A breadth-first walk, or one that preferred whole names, would answer second here.
    EXPECT_EQ(byName.result, inner);            // part of the name, depth first
    cFindNodeByNameTraversal exact("llision");
    (void)exact.traverse(second);
    // The walk starts at second itself, which shows that the start node is visited too and not
    // just what lies below it.
    EXPECT_EQ(exact.result, second);
    cFindNodeByNameTraversal none("Collision");  // with its case
    (void)none.traverse(root);
    EXPECT_EQ(none.result, nullptr);

    cFindNodeOfTypeTraversal byType(&PLightNode::staticType);
    (void)byType.traverse(root);
    // The walk passes cell, model and inner, none of them a light, before it reaches second.
    EXPECT_EQ(byType.result, second);
    cFindNodeOfTypeTraversal visible(&PVisibleRenderNode::staticType);
    (void)visible.traverse(root);
    EXPECT_EQ(visible.result, inner);
}

// Checks first which types the cloner agrees to copy, then what a cloned material and a cloned
// node tree look like.
TEST_F(cGameEngineTest, TheClonerCopiesNodesAndMaterialsAndSharesTheRest) {
    cDatabaseCloner cloner(source, target);
    EXPECT_EQ(cloner.deep, 1);
    EXPECT_TRUE(cloner.shouldClone(&PNode::staticType));
    EXPECT_TRUE(cloner.shouldClone(&PRenderNode::staticType));
    EXPECT_TRUE(cloner.shouldClone(&PShaderInstance::staticType));
    EXPECT_FALSE(cloner.shouldClone(&PTexture::staticType));
    EXPECT_FALSE(cloner.shouldClone(&PShaderGroup::staticType));
    // With deep at 0 nodes are no longer copied, but materials still are: the flag governs the
    // nodes alone.
    cloner.deep = 0;
    EXPECT_FALSE(cloner.shouldClone(&PNode::staticType));
    EXPECT_TRUE(cloner.shouldClone(&PShaderInstance::staticType));

    // A material over a texture: the clone has its own material, linked to the very same texture.
    PShaderGroup* group = source->createObject<PShaderGroup>("group", nullptr);
    ASSERT_NE(group, nullptr);
    // The parameter count comes first, so that index 0 exists when it is defined on the next line.
    ASSERT_EQ(group->setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterDefinition(0, "ColorSampler", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE), PE_NO_ERROR);
    PTexture* texture = source->createObject<PTexture>("skin", nullptr);
    PShaderInstance* material = cShaderGroup::CreateInstance(group, source, "material", nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->setParameterTexture("ColorSampler", texture), PE_NO_ERROR);
    cDatabaseCloner materials(source, target);
    PResult result = PE_NO_ERROR;
    // The cloner is handed to cloneObject, and its run() must succeed before the copy's links are
    // checked.
    PShaderInstance* copy = castTo<PShaderInstance>(PDatabase::cloneObject(material, target, &materials, &result));
    ASSERT_NE(copy, nullptr) << result;
    ASSERT_EQ(materials.run(), PE_NO_ERROR);
    EXPECT_NE(copy, material);
    // The copy belongs to target while its texture and shader group are still the objects in
    // source, so the link crosses databases.
    EXPECT_EQ(copy->getDatabase(), target);
    // Value 0 belongs to ColorSampler, the one parameter the group defines.
    const PShaderParameterValue* value = copy->findParameterValue(0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getTexture(), texture);
    EXPECT_EQ(copy->getShaderGroup(), group);

    // A node tree: every node copied.
    PNode* root = Add<PNode>(nullptr, "model");
    // The inner Add runs first and returns arm, which becomes the parent of hand: a chain of three
    // nodes.
    Add<PRenderNode>(Add<PNode>(root, "arm"), "hand");
    PResult cloned = PE_NO_ERROR;
    PNode* clone = cDatabaseCloner::CloneNode(root, source, target, &cloned);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(cloned, PE_NO_ERROR);
    int nodes = 0;
    // Passing clone as the limit keeps the pre-order walk inside the copied tree.
    for (PNode* at = clone; at != nullptr; at = at->getNextInPreOrder(clone)) {
        EXPECT_EQ(at->getDatabase(), target);
        ++nodes;
    }
    // These are model, arm and hand; a shallow copy would give 1.
    EXPECT_EQ(nodes, 3);
}

TEST_F(cGameEngineTest, CreationOperationsHangTheObjectIn) {
    // Starts as an error, so finding PE_NO_ERROR later proves that the call wrote it.
    PResult result = PE_UNKNOWN_ERROR;
    PRootNode* root = cDatabase::CreateRootNode(source, "root", &result);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_EQ(Extra::getFirstRootNode(source), root);
    PCompileNode* compiled = cNode::CreateChildCompileNode(root, "compiled", &result);
    PRenderNode* drawn = cNode::CreateChildRenderNode(root, "drawn", &result);
    // The result pointer may be null when the caller looks only at the returned node.
    PLightNode* light = cNode::CreateChildLightNode(root, "light", nullptr);
    ASSERT_NE(compiled, nullptr);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(compiled->getParent(), root);
    EXPECT_EQ(drawn->getParent(), root);
    EXPECT_EQ(light->getDatabase(), source);
    // A name taken: nothing made, the failure passed out.
    EXPECT_EQ(cNode::CreateChildRenderNode(root, "drawn", &result), nullptr);
    EXPECT_NE(result, PE_NO_ERROR);
    int children = 0;
    for (PNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ++children;
    }
    // The three are compiled, drawn and light; the refused second "drawn" must not have left a
    // fourth child behind.
    EXPECT_EQ(children, 3);
    EXPECT_EQ(cNode::CreateChildRenderNode(nullptr, "x", &result), nullptr);
    // A null parent has its own error code, while for the taken name any failure will do.
    EXPECT_EQ(result, PE_NULL_POINTER);
}

// A light handle writes the owner's light and marks it changed; unbound, or bound to an owner without a light,
// it writes nothing.
TEST_F(cGameEngineTest, ALightHandleWritesTheBoundLightOnly) {
    PRootNode* root = cDatabase::CreateRootNode(source, "root", nullptr);
    ASSERT_NE(root, nullptr);
    cLightTarget target;
    cLightHandle handle;
    handle.SetColour(1.0f, 0.0f, 0.0f);                 // unbound: nothing to write, nothing breaks
    handle.Bind(&target);
    // A target alone is not enough: its node is still null, so the handle counts as unbound.
    EXPECT_FALSE(handle.IsBound());
    handle.SetPosition(PVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target.changed, 0);

    target.node = cNode::CreateChildLightNode(root, "Light", nullptr);
    ASSERT_NE(target.node, nullptr);
    // Read before the write, because SetColour takes three components and the fourth must come
    // through unchanged.
    const float alpha = target.node->getColor().w;
    // Values above 1 show that the colour is stored without clamping.
    handle.SetColour(0.0f, 10.0f, 10.0f);
    EXPECT_EQ(target.changed, 1);
    EXPECT_EQ(target.node->getColor().x, 0.0f);
    EXPECT_EQ(target.node->getColor().y, 10.0f);
    EXPECT_EQ(target.node->getColor().z, 10.0f);
    EXPECT_EQ(target.node->getColor().w, alpha);
    // Cleared as the owner would do it, so the next 1 can only come from SetPosition.
    target.changed = 0;
    handle.SetPosition(PVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target.changed, 1);
    const PVector4& translation = target.node->getLocalMatrix().col[3];
    EXPECT_EQ(translation.x, 1.0f);
    EXPECT_EQ(translation.y, 2.0f);
    EXPECT_EQ(translation.z, 3.0f);
    EXPECT_EQ(translation.w, 1.0f);
    EXPECT_EQ(target.node->getLocalMatrix().col[0].x, 1.0f);    // the rest of the matrix kept

    handle.Bind(nullptr);
    // Cleared first, so that a 0 afterwards shows the unbound handle wrote nothing.
    target.changed = 0;
    handle.SetColour(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(target.changed, 0);
    // Still the 10 written earlier, not the 1 just passed in.
    EXPECT_EQ(target.node->getColor().y, 10.0f);
}

TEST_F(cGameEngineTest, LookAtPlacesTheNodeLookingDownItsNegativeZ) {
    PNode* parent = Add<PNode>(nullptr, "parent");
    PNode* camera = Add<PNode>(nullptr, "camera");
    // Forward is (0, 0, -1), and forward x up points along +x. The up vector has length 2 to show
    // that it need not be normalised.
    ASSERT_TRUE(cNode::SetLookAt(camera, PVector3(0.0f, 0.0f, 5.0f), PVector3(0.0f), PVector3(0.0f, 2.0f, 0.0f)));
    const PMatrix4& m = camera->getLocalMatrix();
    // One row here is one matrix column: right, up, backward (the opposite of the view direction),
    // then the eye position.
    const float expected[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 5}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(m.getCol(c).x, expected[c][0], 1e-6f) << c;
        EXPECT_NEAR(m.getCol(c).y, expected[c][1], 1e-6f) << c;
        EXPECT_NEAR(m.getCol(c).z, expected[c][2], 1e-6f) << c;
    }
    // Looking down from above with z as up: right = forward x up.
    ASSERT_TRUE(cNode::SetLookAt(camera, PVector3(0.0f, 10.0f, 0.0f), PVector3(0.0f), PVector3(0.0f, 0.0f, -1.0f)));
    // Forward is (0, -1, 0) and up is (0, 0, -1), so right is (1, 0, 0) and the backward column is
    // (0, 1, 0).
    EXPECT_NEAR(camera->getLocalMatrix().getCol(0).x, 1.0f, 1e-6f);
    EXPECT_NEAR(camera->getLocalMatrix().getCol(2).y, 1.0f, 1e-6f);

    // Below a parent the local matrix gives that world matrix.
    PMatrix4 moved = PMatrix4::identity();
    moved.setCol(3, PVector4(1.0f, 2.0f, 3.0f, 1.0f));
    parent->setLocalMatrix(moved);
    ASSERT_EQ(parent->appendChild(camera), PE_NO_ERROR);
    // Brings the parent's world matrix up to date with its new translation before the camera is
    // placed relative to it.
    parent->updateWorldMatrix();
    ASSERT_TRUE(cNode::SetLookAt(camera, PVector3(0.0f, 0.0f, 5.0f), PVector3(0.0f), PVector3(0.0f, 1.0f, 0.0f)));
    // The eye at (0, 0, 5) less the parent's translation (1, 2, 3) gives (-1, -2, 2).
    EXPECT_NEAR(camera->getLocalMatrix().getCol(3).x, -1.0f, 1e-6f);
    EXPECT_NEAR(camera->getLocalMatrix().getCol(3).y, -2.0f, 1e-6f);
    EXPECT_NEAR(camera->getLocalMatrix().getCol(3).z, 2.0f, 1e-6f);

    // No direction: the node stays as it was.
    const PMatrix4 before = camera->getLocalMatrix();
    // Eye and target coincide, so there is no forward direction.
    EXPECT_FALSE(cNode::SetLookAt(camera, PVector3(1.0f), PVector3(1.0f), PVector3(0.0f, 1.0f, 0.0f)));
    // Here the view runs along up itself, so forward x up is zero and no right axis can be formed.
    EXPECT_FALSE(cNode::SetLookAt(camera, PVector3(0.0f), PVector3(0.0f, 1.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(camera->getLocalMatrix().getCol(3).x, before.getCol(3).x);
}

// A skin's joints read through the node-array view: one joint lives inside the node, more in an array of
// their own; either way Get answers entry i, a null entry as null, and null past the end. A default view
// is empty.
TEST_F(cGameEngineTest, NodeArrayReadsASkinsJointsInlineOrInAnArray) {
    PSkinNode* skin = Add<PSkinNode>(nullptr, "skin");
    PJointNode* hip = Add<PJointNode>(nullptr, "hip");
    PJointNode* knee = Add<PJointNode>(nullptr, "knee");
    ASSERT_NE(skin, nullptr);
    // One joint list to load into the skin, with the place its storage is expected in: inNode is
    // true when the pointers lie within the node's own bytes.
    struct Case {
        const char* name;
        std::vector<PJointNode*> joints;
        bool inNode;
    };
    const Case cases[] = {
        {"none", {}, true},
        {"one, in the node", {hip}, true},
        {"three with a gap", {hip, nullptr, knee}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is set before the joints, since an entry has to exist before it can be filled.
        ASSERT_EQ(skin->setJointCount((uint32_t)c.joints.size()), PE_NO_ERROR);
        for (uint32_t i = 0; i < c.joints.size(); i++) {
            // The gap is left unset on purpose: the entry must then read as null, even though the
            // cases share one skin.
            if (c.joints[i] != nullptr) {
                ASSERT_EQ(skin->setJoint(i, c.joints[i]), PE_NO_ERROR);
            }
        }
        const uint8_t* storage = (const uint8_t*)skin->getJoints();
        // Compares plain addresses: storage that starts within sizeof(PSkinNode) bytes of the skin
        // is inside the node.
        EXPECT_EQ(storage >= (const uint8_t*)skin && storage < (const uint8_t*)skin + sizeof(PSkinNode), c.inNode);
        // Made afresh for each case, after the count is set, because a new count can move the
        // entries and leave an older view pointing at the wrong place.
        const cNodeArray joints = cNodeArray::OfSkinJoints(*skin);
        ASSERT_EQ(joints.GetCount(), c.joints.size());
        for (uint32_t i = 0; i < c.joints.size(); i++) {
            EXPECT_EQ(joints.Get(i), (PNode*)c.joints[i]) << i;
        }
        // An index equal to the count is the first one past the end; UINT32_MAX is the farthest.
        EXPECT_EQ(joints.Get((uint32_t)c.joints.size()), nullptr);
        EXPECT_EQ(joints.Get(UINT32_MAX), nullptr);
    }
    EXPECT_EQ(cNodeArray().GetCount(), 0u);
    EXPECT_EQ(cNodeArray().Get(0), nullptr);
    EXPECT_EQ(cNodeArray(nullptr, 5).Get(0), nullptr) << "no entries, no count";
}

} // namespace
