// Scene builders: cameras and lights placed below a node, copies of another database's scene roots, segment
// indices, and the animation and modifier network builders that wait for their subsystems.

#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/builders/PSceneBuilders.h"
#include "engine/builders/tests/BuilderTest.h"
#include "engine/core/startup/PModifier.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"

namespace VRDX::Testing {

namespace {

std::vector<std::string> childIds(const PNode* node) {
    std::vector<std::string> ids;
    for (const PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ids.push_back(child->getID());
    }
    return ids;
}

PVector3 translationOf(const PNode* node) {
    return node->getLocalMatrix().getCol(3).getXYZ();
}

class SceneBuilderTest : public BuilderTest {};

} // namespace

// The camera and the light go below the node (at the head of its children) in its database, moved by the
// offset from where a new node sits; their names are made unique.
TEST_F(SceneBuilderTest, CamerasAndLightsGoBelowTheNode) {
    PNode* player = make<PNode>("player");
    PNode* existing = make<PNode>("existing");
    ASSERT_EQ(player->addChild(existing), PE_NO_ERROR);

    PCameraNode* camera = Extra::createSimpleCamera(player, 0.0f, 0.0f, 10.0f);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->getID(), "simpleCamera");
    EXPECT_EQ(camera->getParent(), player);
    EXPECT_EQ(camera->getDatabase(), database);
    EXPECT_EQ(translationOf(camera).x, 0.0f);
    EXPECT_EQ(translationOf(camera).z, 10.0f);
    PCameraNode* second = Extra::createSimpleCamera(player, 1.0f, 2.0f, 3.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_STRNE(second->getID(), "simpleCamera");
    EXPECT_EQ(translationOf(second).y, 2.0f);

    PResult result = PE_UNKNOWN_ERROR;
    PLightNode* light = Extra::createSimpleLight(player, -1.0f, 4.0f, 0.0f, 1.0f, 0.5f, 0.25f, &result);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(light->getID(), "simpleLight");
    EXPECT_EQ(translationOf(light).y, 4.0f);
    EXPECT_EQ(light->getColor().x, 1.0f);
    EXPECT_EQ(light->getColor().y, 0.5f);
    EXPECT_EQ(light->getColor().z, 0.25f);
    EXPECT_EQ(light->getColor().w, 0.5f) << "alpha as a new light has it";

    PCameraNode* named = Extra::createCameraChild(player, "eye", &result);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->getID(), "eye");
    EXPECT_EQ(childIds(player),
              (std::vector<std::string>{"eye", light->getID(), second->getID(), "simpleCamera", "existing"}));

    // A name in use, or no node: nothing is made.
    const uint32_t cameras = count(&PCameraNode::staticType);
    EXPECT_EQ(Extra::createCameraChild(player, "eye", &result), nullptr);
    EXPECT_NE(result, PE_NO_ERROR);
    EXPECT_EQ(Extra::createSimpleCamera(nullptr, 0.0f, 0.0f, 0.0f, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    EXPECT_EQ(count(&PCameraNode::staticType), cameras);
    EXPECT_EQ(childIds(player).size(), 5u);
}

// Every scene root of the other database is cloned below the node, in scene order (each at the head of the
// children), with its subtree; the node's own database and an unknown one are refused.
TEST_F(SceneBuilderTest, InstancesAnotherDatabasesRoots) {
    PNode* level = make<PNode>("level");
    EXPECT_EQ(Extra::instanceDatabaseRoots(level, database->getId()), PE_INVALID_VALUE);
    EXPECT_EQ(Extra::instanceDatabaseRoots(level, 0xFFFF), PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(Extra::instanceDatabaseRoots(nullptr, 0xFFFF), PE_NULL_POINTER);
    EXPECT_EQ(level->getFirstChild(), nullptr) << "nothing changed";

    PDatabase* props = makeDatabase("props");
    for (const char* id : {"crate", "barrel"}) {
        PRootNode* root = make<PRootNode>(id, props);
        ASSERT_EQ(props->addScene(root), PE_NO_ERROR);
        PNode* part = make<PNode>(std::string(id) + "Lid", props);
        ASSERT_EQ(root->addChild(part), PE_NO_ERROR);
        root->setLocalMatrix(PMatrix4::rotationY(0.25f));
    }
    ASSERT_EQ(Extra::instanceDatabaseRoots(level, props->getId()), PE_NO_ERROR);
    EXPECT_EQ(childIds(level), (std::vector<std::string>{"barrel", "crate"}));
    const PNode* crate = level->getLastChild();
    EXPECT_EQ(crate->getDatabase(), database);
    EXPECT_NE(crate, props->findObject("crate")) << "a copy";
    EXPECT_NE(castTo<PRootNode>(crate), nullptr);
    EXPECT_EQ(childIds(crate), (std::vector<std::string>{"crateLid"}));
    EXPECT_EQ(crate->getLocalMatrix().getCol(0).x, PMatrix4::rotationY(0.25f).getCol(0).x);
    const PNode* original = castTo<PNode>(props->findObject("crate"));
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(childIds(original), (std::vector<std::string>{"crateLid"})) << "the original keeps its subtree";
}

TEST_F(SceneBuilderTest, IndexOfSegment) {
    PSegmentSet* set = make<PSegmentSet>("set");
    ASSERT_EQ(set->setSegmentCount(3), PE_NO_ERROR);
    PRenderDataSource* a = make<PRenderDataSource>("a");
    PRenderDataSource* b = make<PRenderDataSource>("b");
    PRenderDataSource* stranger = make<PRenderDataSource>("stranger");
    ASSERT_EQ(set->setSegment(0, a), PE_NO_ERROR);
    ASSERT_EQ(set->setSegment(2, b), PE_NO_ERROR);
    EXPECT_EQ(Extra::indexOfSegment(set, a), 0u);
    EXPECT_EQ(Extra::indexOfSegment(set, b), 2u);
    EXPECT_EQ(Extra::indexOfSegment(set, stranger), 3u) << "the segment count when absent";
}

// The chains end in an animation network instance the engine does not have yet: they make nothing and say
// so; a database without animation sets has nothing to chain.
TEST_F(SceneBuilderTest, AnimationChainsWaitForNetworkInstances) {
    PRootNode* root = make<PRootNode>("root");
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    EXPECT_EQ(Extra::createSimpleAnimationNetworks(database), PE_NO_ERROR) << "no animation sets";
    PAnimationSet* set = make<PAnimationSet>("moves");
    PAnimation* walk = make<PAnimation>("walk");
    ASSERT_EQ(set->addAnimation(walk), PE_NO_ERROR);
    const uint32_t objects = count(&PObject::staticType);
    EXPECT_EQ(Extra::createSimpleAnimationChain(database, set, walk, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(Extra::createSimpleAnimationChain(database, set, walk, root), PE_UNSUPPORTED);
    EXPECT_EQ(Extra::createSimpleAnimationNetworks(database), PE_UNSUPPORTED);
    EXPECT_EQ(count(&PObject::staticType), objects) << "no half-made chain";
}

// A built network of one entry holding the modifier, named after it; a modifier whose network does not
// build leaves nothing behind.
TEST_F(SceneBuilderTest, SingleModifierNetworks) {
    const PModifier* skin = PModifier::findModifier("Skin");
    ASSERT_NE(skin, nullptr);
    PResult result = PE_UNKNOWN_ERROR;
    PModifierNetwork* network = Extra::createSingleModifierNetwork(database, skin, &result);
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(network->getID(), "Skin_Network");
    EXPECT_TRUE(network->isBuilt());
    ASSERT_EQ(network->getModifierCount(), 1u);
    EXPECT_EQ(network->getModifier(0), skin);
    EXPECT_EQ(network->getNetworkInputCount(), skin->getInputCount());
    PModifierNetwork* again = Extra::createSingleModifierNetwork(database, skin, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_STRNE(again->getID(), "Skin_Network");

    // An input of a data type the data type table does not know: the network does not build.
    const PModifierStream unknown[1] = {{&PRenderDataType::vertex, 999, 0}};
    PModifier broken("Broken", nullptr, static_cast<PModifierKernel>(nullptr), 1, 0, unknown, nullptr, 0,
                     nullptr, 0);
    const uint32_t networks = count(&PModifierNetwork::staticType);
    EXPECT_EQ(Extra::createSingleModifierNetwork(database, &broken, &result), nullptr);
    EXPECT_EQ(result, PE_INVALID_VALUE);
    EXPECT_EQ(count(&PModifierNetwork::staticType), networks);
    EXPECT_EQ(Extra::createSingleModifierNetwork(database, nullptr, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
}

} // namespace VRDX::Testing
