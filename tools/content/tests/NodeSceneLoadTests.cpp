/*
 * Loads a node scene from its binary and XML files, checks the objects in it, then walks the
 * binary one to see which lights arrive at the render nodes. The structural test compares both
 * files with the same literal values. The walk test prepares the camera, traverses from the root
 * and looks up each node's light context by the traversal's id. That id ties the results to this
 * walk, so it is used both for the handed stamp and for the context. A last test copies the files
 * out as fuzzer seeds on request.
 */
#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/render/nodes/PSkyBoxNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightInfluenceNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/SeedCorpus.h"
#include "testing/scene/NodeTest.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const NODE_FILES[] = {"scenes/nodes.vrdx", "scenes/xml/nodes.vrdx"};

class NodeSceneLoad : public ContentLoadTest {
protected:
    // Turns a light list into a set, so the order of the lights does not matter and a repeated
    // light counts once. A null context gives an empty set, which then shows up as a plain
    // mismatch instead of a crash.
    static std::set<std::string> idsOf(const PTraversalContext* context) {
        std::set<std::string> ids;
        for (uint32_t i = 0; context != nullptr && i < context->lightCount; i++) {
            ids.insert(context->lights[i]->getID());
        }
        return ids;
    }
};

} // namespace

// Both files load into the same scene: every light listed with its roots once, the cameras' kinds and
// projections, the influence links and behaviours, the compiled subtree's table.
TEST_F(NodeSceneLoad, BothCodecsHoldTheSameScene) {
    for (const char* file : NODE_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr);
        ASSERT_NE(database->getFirstScene(), nullptr);
        // The scene list must end here: each file holds exactly one scene.
        EXPECT_EQ(database->getFirstScene()->next, nullptr);
        PRootNode* yard = castTo<PRootNode>(database->getFirstScene()->root);
        ASSERT_NE(yard, nullptr);
        EXPECT_STREQ(yard->getID(), "yard");
        // The count together with the five membership checks below rules out both extra and
        // repeated entries. Disabled lights are listed too, since "glow" is among the five.
        EXPECT_EQ(yard->getLightCount(), 5u);
        for (const char* light : {"sun", "lamp", "spot", "glow", "torch"}) {
            EXPECT_TRUE(yard->hasLight(find<PLightNode>(database, light))) << light;
        }
        PRootNode* walker = find<PRootNode>(database, "walker");
        // "torch" is listed with this nested root and with the yard as well, so a light can belong
        // to more than one root.
        EXPECT_EQ(walker->getLightCount(), 1u);
        EXPECT_TRUE(walker->hasLight(find<PLightNode>(database, "torch")));

        const PCameraNode* camera = find<PCameraNode>(database, "camera");
        EXPECT_TRUE(camera->isPerspective());
        EXPECT_EQ(camera->getFOV(), 60.0f);
        EXPECT_EQ(camera->getFarPlane(), 500.0f);
        const PCameraNode* map = find<PCameraNode>(database, "mapCamera");
        EXPECT_FALSE(map->isPerspective());
        EXPECT_EQ(map->getTop(), 20.0f);
        // An orthographic projection scales x by one over the half width, so 0.05 corresponds to a
        // half width of 20, the same as the top checked above.
        EXPECT_EQ(map->getProjectionMatrix().col[0].x, 0.05f);

        const PLightNode* spot = find<PLightNode>(database, "spot");
        EXPECT_EQ(spot->getKind(), (uint32_t)LIGHT_SPOT);
        EXPECT_EQ(spot->getOuterConeAngle(), 30.0f);
        EXPECT_FALSE(find<PLightNode>(database, "glow")->isEnabled());
        EXPECT_EQ(find<PLightNode>(database, "lamp")->getAttenuation().y, 0.1f);

        const PLightInfluenceNode* porch = find<PLightInfluenceNode>(database, "porch");
        // The behaviour is compared with what a lookup by name returns, so the name must resolve
        // to the same entry that the loader found.
        EXPECT_EQ(porch->getBehavior(), PLightInfluenceBehavior::find("Add"));
        EXPECT_TRUE(porch->hasInfluence(find<PLightNode>(database, "lamp")));
        const PLightInfluenceNode* shade = find<PLightInfluenceNode>(database, "shade");
        EXPECT_EQ(shade->getBehavior(), PLightInfluenceBehavior::find("Subtract"));
        EXPECT_TRUE(shade->hasInfluence(find<PLightNode>(database, "sun")));

        const PCompileNode* props = find<PCompileNode>(database, "props");
        // The nodes outnumber the renderables, because the compiled table also holds nodes that
        // draw nothing themselves.
        EXPECT_EQ(props->getNodeCount(), 14u);
        EXPECT_EQ(props->getRenderableCount(), 9u) << "six crates, shade, barrel and body";
        EXPECT_NE(castTo<Extra::PSkyBoxNode>(database->findObject("sky")), nullptr);
        (void)PLinkResolver::deleteDatabase(database->getId());
    }
}

// A visible walk from the camera over the loaded scene: each render node in view hands its list with the
// light set that reached it; the compiled subtree runs on the engine's workers.
TEST_F(NodeSceneLoad, LightSetsReachTheRenderNodes) {
    PDatabase* database = loadScene(NODE_FILES[0]);
    ASSERT_NE(database, nullptr);
    PRootNode* yard = find<PRootNode>(database, "yard");
    PCameraNode* camera = find<PCameraNode>(database, "camera");
    // No frame loop runs here, so the camera is brought up to date by hand, world matrix first and
    // view matrices second, before the walk is built from it.
    camera->updateWorldMatrix();
    camera->updateViewMatrices();
    // Starts the walk with fresh frame pages. The matching reset at the end of the test comes only
    // after the last light context has been read.
    getFramePageAllocator().reset();
    TransformWalk traversal(camera);
    traversal.traverse(yard, PTraversalContext::createArgument);

    const std::set<std::string> all = {"sun", "lamp", "spot", "torch"}; // glow is disabled
    // The full set without "sun", which is the light that the "shade" influence node subtracts.
    const std::set<std::string> shaded = {"lamp", "spot", "torch"};
    // Each entry names a render node and says whether the subtraction applies to it. Of the six,
    // only "barrel" expects the reduced set; the others check that the subtraction does not leak
    // to the rest of the scene.
    static const struct {
        const char* id;
        bool subtracted;
    } nodes[] = {{"bench", false}, {"crate00", false}, {"crate12", false},
                 {"barrel", true}, {"body", false},    {"sky", false}};
    for (const auto& node : nodes) {
        SCOPED_TRACE(node.id);
        const PVisibleRenderNode* render = find<PVisibleRenderNode>(database, node.id);
        // A stamp equal to this walk's id proves that the node was reached in this traversal, so
        // the context read next is not left over from another one.
        EXPECT_EQ(render->getLastHandedStamp(), traversal.getId());
        EXPECT_EQ(idsOf(render->getLightContext(traversal.getId())), node.subtracted ? shaded : all);
    }
    // The expected value depends on whether a worker pool exists: 1 with a pool, 0 without one, so
    // the test holds in both setups.
    EXPECT_EQ(find<PCompileNode>(database, "props")->getStopTraversal(),
              PCompileNode::getPool() != nullptr ? 1 : 0);
    getFramePageAllocator().reset();
}

// With VRDX_SEED_CORPUS set, writes the node scene as seeds into that folder: "node-scene" (binary) and
// "node-scene.xml", for the scene fuzzers.
TEST_F(NodeSceneLoad, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    // The seeds are the files' bytes as they stand; the scene is not loaded or saved again for
    // them.
    writeSeeds(folder, {{"node-scene", fileBytes(NODE_FILES[0])},
                        {"node-scene.xml", fileBytes(NODE_FILES[1])}});
}

} // namespace VRDX::Testing
