/*
 * Checks the scene tools on small node trees built inside a running engine: world-space bounds,
 * adding a light to influence nodes, and the pruning of unused leaf transforms. Each test calls
 * start first, which brings the engine up, chooses link tracking and fills in the database
 * pointer; only then can nodes be created. TearDown stops the engine again. The two pruning tests
 * share the tree from buildLeaves and run it with tracking on and off, so their expected child
 * lists show what the link records change.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PLightInfluenceNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/tools/PSceneTools.h"

namespace VRDX {

namespace {

PMatrix4 moved(float x, float y, float z) {
    PTransform3 t = PTransform3::identity();
    t.setTranslation(x, y, z);
    return PMatrix4::fromTransform3(t);
}

class SceneToolsTest : public ::testing::Test {
protected:
    // Has to be the first call of a test, as database is null until it has run. The ASSERT macros
    // need a function returning void, so the database is handed over through the member.
    void start(bool tracking) {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        // Set before the database is created, so that its objects are all made under the chosen
        // mode.
        PLinkResolver::setLinkTracking(tracking);
        PResult result = PE_UNKNOWN_ERROR;
        database = PLinkResolver::findDatabase(PDatabase::createDatabase("tools.vrdx", "file:test", &result));
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override { engine.stop(); }

    // A null parent leaves the node loose, as for a root. The checks here are EXPECTs because the
    // function returns a value, which a fatal ASSERT does not allow.
    template <typename T> T* make(const std::string& id, PNode* parent) {
        T* node = database->createObject<T>(id.c_str(), nullptr);
        EXPECT_NE(node, nullptr) << id;
        if (parent != nullptr) {
            EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
        }
        return node;
    }

    PEngineRuntime engine;
    PDatabase* database = nullptr;
};

TEST_F(SceneToolsTest, SceneBoundsCoverTheRenderNodesInWorldSpace) {
    start(false);
    PRootNode* root = make<PRootNode>("root", nullptr);
    // Starts from a value that is neither zero nor an expected bound, so a call that left the
    // outputs untouched would fail the checks below.
    PVector3 low(7.0f), high(7.0f);
    ASSERT_EQ(Extra::getSceneBounds(root, &low, &high), PE_NO_ERROR);
    EXPECT_EQ(low.x, 0.0f);
    EXPECT_EQ(high.z, 0.0f) << "no render node: zero";

    PNode* offset = make<PNode>("offset", root);
    // Only the parent is moved; the box keeps its local matrix. Its x bounds of -1 to 1 must
    // therefore come out as 9 to 11, while y and z stay at -1 to 1.
    offset->setLocalMatrix(moved(10.0f, 0.0f, 0.0f));
    PRenderNode* box = make<PRenderNode>("box", offset);
    box->setBounds(PVector3(-1.0f), PVector3(1.0f));
    PVisibleRenderNode* sky = make<PVisibleRenderNode>("sky", root); // not a render node: adds nothing
    sky->setBounds(PVector3(-100.0f), PVector3(100.0f));
    // A plain node with bounds larger than the box: were it counted, low.x would be -50 instead of
    // 9.
    make<PNode>("plain", root)->setBounds(PVector3(-50.0f), PVector3(50.0f));
    ASSERT_EQ(Extra::getSceneBounds(root, &low, &high), PE_NO_ERROR);
    EXPECT_EQ(low.x, 9.0f);
    EXPECT_EQ(low.y, -1.0f);
    EXPECT_EQ(low.z, -1.0f);
    EXPECT_EQ(high.x, 11.0f);
    EXPECT_EQ(high.y, 1.0f);
    EXPECT_EQ(high.z, 1.0f);
    EXPECT_EQ(box->getWorldMatrix().getCol(3).x, 10.0f) << "the world matrices were brought up to date";
    EXPECT_EQ(Extra::getFirstRootNode(database), nullptr) << "the root is not listed as a scene";
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    EXPECT_EQ(Extra::getFirstRootNode(database), root);
}

TEST_F(SceneToolsTest, AddLightStopsAtTheFirstRefusal) {
    start(false);
    PRootNode* root = make<PRootNode>("root", nullptr);
    PLightNode* light = make<PLightNode>("light", root);
    PLightInfluenceNode* first = make<PLightInfluenceNode>("first", root);
    PLightInfluenceNode* refusing = make<PLightInfluenceNode>("refusing", root);
    PLightInfluenceNode* last = make<PLightInfluenceNode>("last", root);
    ASSERT_EQ(refusing->addInfluence(light), PE_NO_ERROR); // a second add is refused
    // The null start node still has to reach first, which is a sibling of the light and not below
    // it.
    EXPECT_EQ(Extra::addLightToScene(light, nullptr), PE_ALREADY_SET);
    EXPECT_TRUE(first->hasInfluence(light)) << "visited before the refusal: keeps the light";
    EXPECT_FALSE(last->hasInfluence(light)) << "the walk stopped";
    // Now first, refusing and last all hold the light, so a walk that touched one of them would be
    // refused. The success below shows that the walk stays within fresh.
    ASSERT_EQ(last->addInfluence(light), PE_NO_ERROR);
    PLightInfluenceNode* fresh = make<PLightInfluenceNode>("fresh", first);
    EXPECT_EQ(Extra::addLightToScene(light, fresh), PE_NO_ERROR) << "from a given start node";
    EXPECT_TRUE(fresh->hasInfluence(light));
}

// root -> a -> b -> c (empty NODE chain), root -> render, root -> joint (linked by a node's user datum),
// root -> spare (an unlinked joint), root -> linked (a NODE a user datum links to).
void buildLeaves(SceneToolsTest* test, PDatabase* database, PRootNode** rootOut) {
    (void)test;
    // Creates by element type at run time, and adds the object to the database in a separate step.
    // The cast holds because the types passed in are all node types.
    auto make = [database](const char* id, PElementType* type, PNode* parent) {
        PNode* node = static_cast<PNode*>(database->createObject(type, id, nullptr));
        EXPECT_EQ(database->addObject(node), PE_NO_ERROR);
        if (parent != nullptr) {
            EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
        }
        return node;
    };
    PRootNode* root = static_cast<PRootNode*>(make("root", &PRootNode::staticType, nullptr));
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    // The calls nest, so a is made first and c last; only c is returned, as it is the one that
    // gets user data.
    PNode* c = make("c", &PNode::staticType, make("b", &PNode::staticType, make("a", &PNode::staticType, root)));
    EXPECT_EQ(c->addUserData(root, PLinkHandler::getDefault()), PE_NO_ERROR) << "a leaf that links out still goes";
    make("render", &PRenderNode::staticType, root);
    PNode* joint = make("joint", &PJointNode::staticType, root);
    make("spare", &PJointNode::staticType, root);
    PNode* linked = make("linked", &PNode::staticType, root);
    PNode* holder = make("holder", &PRenderNode::staticType, root);
    // These two links point at joint and linked, the opposite direction to the link c holds. The
    // holder is a render node, so it outlives the pruning and its links remain.
    EXPECT_EQ(holder->addUserData(joint, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(holder->addUserData(linked, PLinkHandler::getDefault()), PE_NO_ERROR);
    *rootOut = root;
}

// Joins the ids of the direct children in sibling order with commas, giving an empty string for a
// node without children. The comparisons below therefore check the order as well as the set, and
// that order is not the one the children were appended in.
std::string children(const PNode* node) {
    std::string ids;
    for (const PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ids += ids.empty() ? "" : ",";
        ids += child->getID();
    }
    return ids;
}

TEST_F(SceneToolsTest, UnusedLeafTransformsCollapseBottomUpWithTracking) {
    start(true);
    PRootNode* root = nullptr;
    buildLeaves(this, database, &root);
    Extra::removeUnusedLeafTransforms(database);
    EXPECT_EQ(children(root), "joint,render,linked,holder")
        << "the empty chain and the unlinked joint went; linked leaves and render nodes stay";
    // The nodes must be gone from the database too, not merely detached from their parent.
    EXPECT_EQ(database->findObject("a"), nullptr);
    EXPECT_EQ(database->findObject("c"), nullptr);
}

TEST_F(SceneToolsTest, WithoutTrackingJointsStayAndNodeLeavesGo) {
    start(false);
    PRootNode* root = nullptr;
    buildLeaves(this, database, &root);
    Extra::removeUnusedLeafTransforms(database);
    // Without link records both joints stay, linked or not, while the plain node linked goes in
    // spite of the holder's link to it.
    EXPECT_EQ(children(root), "spare,joint,render,holder");
}

} // namespace

} // namespace VRDX
