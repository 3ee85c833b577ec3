// Portal nodes in the render road: zones seen through portals, the narrowed view, pairs of portals, the
// compiled replay and the portals' scene files.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/render/traversal/tests/RenderTraversalTest.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PPortalNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "testing/PrintCapture.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/SceneFiles.h"

namespace VRDX::Testing {

namespace {

using Events = std::vector<std::string>;

// Counts its visits per traversal.
class PVisitCounter : public PNode {
public:
    using PNode::PNode;
    PElementType* getType() const override { return &staticType; }
    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override {
        visits[traversal->getId()]++;
        return argument;
    }

    std::map<uint32_t, int> visits;
    static PElementType staticType;
};

PElementType PVisitCounter::staticType("VISITCOUNTER", &PObject::createFunction<PVisitCounter>, &PNode::staticType,
                                       nullptr, 0);

/*
    Two zones side by side, each a stopTraversal node with its box: zone A over x in [-10, 0], zone B over
    x in [0, 10] (y in [-5, 5], z in [-30, 30]). The portals "ab" (in A, target B) and "ba" (in B, target A)
    name each other and stand in the opening at x = 0, z in [-11, -9], y in [-2, 2]. The camera stands in A
    at (-3, 0, 0) looking down -z: "inA" lies ahead in A; "inB" lies in B where the opening shows it;
    "hiddenB" lies in B above what the opening shows, though inside the camera's full view; "yard" stands
    under the root outside both zones.
*/
class PortalTest : public RenderTraversalTest {
protected:
    PortalTest() : RenderTraversalTest([] { PVisitCounter::staticType.registerType(); }) {}

    void SetUp() override {
        RenderTraversalTest::SetUp();
        material = makeMaterial("m", makeGroup("g"));
        root = make<PRootNode>("root");
        ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
        ASSERT_EQ(root->appendChild(camera), PE_NO_ERROR);
        zoneA = zone("zoneA", -10.0f, 0.0f);
        zoneB = zone("zoneB", 0.0f, 10.0f);
        ab = portal<PPortalNode>("ab", zoneA, zoneB);
        ba = portal<PPortalNode>("ba", zoneB, zoneA);
        ASSERT_EQ(ab->setOther(ba), PE_NO_ERROR);
        ASSERT_EQ(ba->setOther(ab), PE_NO_ERROR);
        drawn("inA", zoneA, -3.0f, 0.0f, -15.0f);
        drawn("inB", zoneB, 3.5f, 0.0f, -20.0f);
        drawn("hiddenB", zoneB, 3.5f, 8.0f, -20.0f);
        drawn("yard", root, -3.0f, 0.0f, -25.0f);
        counter = make<PVisitCounter>("counter");
        ASSERT_EQ(zoneA->appendChild(counter), PE_NO_ERROR);
        placeCamera(-3.0f, 0.0f, 0.0f);
    }

    PNode* zone(const std::string& id, float x0, float x1) {
        PNode* node = make<PNode>(id);
        node->setBounds(PVector3(x0, -5.0f, -30.0f), PVector3(x1, 5.0f, 30.0f));
        node->setStopTraversal(1);
        EXPECT_EQ(root->appendChild(node), PE_NO_ERROR);
        return node;
    }
    template <typename T> T* portal(const std::string& id, PNode* parent, PNode* target) {
        T* node = make<T>(id);
        node->setBounds(PVector3(-0.1f, -2.0f, -11.0f), PVector3(0.1f, 2.0f, -9.0f));
        EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
        EXPECT_EQ(node->setTarget(target), PE_NO_ERROR);
        return node;
    }
    PRenderNode* drawn(const std::string& id, PNode* parent, float x, float y, float z) {
        PRenderNode* node = makeNode<PRenderNode>(id, x, y, z);
        EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
        makeInstance("i." + id, material, node);
        return node;
    }
    void placeCamera(float x, float y, float z) {
        camera->setLocalMatrix(at(x, y, z));
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
    }

    Events renderPortals() {
        renderInterface.events.clear();
        EXPECT_EQ(Extra::renderDatabaseWithPortals(database->getId(), &renderInterface, 640, 640, 0xFFFFFFFFu,
                                                   nullptr, nullptr),
                  PE_NO_ERROR);
        return eventsOf("draw ");
    }

    // What a traversal of its own queues (opaque queue, drawing order) when it walks from the node.
    Events queuedFrom(PNode* start, bool honour) {
        PVisibleTraversalTransformAndRender traversal(camera, 0xFFFFFFFFu);
        traversal.setHonourStopTraversal(honour);
        traversal.traverse(start, PTraversalContext::createArgument);
        Events queued;
        for (const PRenderQueueNode* n = traversal.getOpaqueQueue().toList(nullptr); n != nullptr; n = n->next) {
            queued.push_back(std::string("draw ") + n->instance->getID());
        }
        std::sort(queued.begin(), queued.end());
        return queued;
    }

    static Events sorted(Events events) {
        std::sort(events.begin(), events.end());
        return events;
    }

    PShaderInstance* material = nullptr;
    PRootNode* root = nullptr;
    PNode* zoneA = nullptr;
    PNode* zoneB = nullptr;
    PPortalNode* ab = nullptr;
    PPortalNode* ba = nullptr;
    PVisitCounter* counter = nullptr;
};

} // namespace

// Inside zone A: A and what the opening shows of B (not what lies outside the opening's rectangle), A's
// own content walked once although "ba" leads back into it. Outside every zone: the root's walk, whose zones
// hide their content.
TEST_F(PortalTest, ZonesSeenThroughPortals) {
    EXPECT_EQ(sorted(renderPortals()), (Events{"draw i.inA", "draw i.inB"}));
    ASSERT_EQ(counter->visits.size(), 1u);
    EXPECT_EQ(counter->visits.begin()->second, 1) << "zone A walked once";
    EXPECT_EQ(ab->getLastHandledStamp(), ba->getLastHandledStamp());

    // hiddenB is in the full view: a traversal that does not honour stopTraversal walks B unnarrowed.
    EXPECT_EQ(queuedFrom(zoneA, false), (Events{"draw i.hiddenB", "draw i.inA", "draw i.inB"}));

    placeCamera(-3.0f, 0.0f, 50.0f);
    EXPECT_EQ(renderPortals(), Events{"draw i.yard"});
}

// Narrowing needs a box in front of the eye: a portal box the eye stands in walks its target with the
// current view; a box wholly off screen has an empty rectangle and shows nothing.
TEST_F(PortalTest, RectanglesOfBoxesOffScreenAndAroundTheEye) {
    ASSERT_EQ(ab->setEnabled(false), PE_NO_ERROR);
    EXPECT_EQ(sorted(renderPortals()), Events{"draw i.inA"});

    PVisiblePortalNode* around = portal<PVisiblePortalNode>("around", zoneA, zoneB);
    around->setBounds(PVector3(-4.0f, -1.0f, -1.0f), PVector3(-2.0f, 1.0f, 1.0f));
    EXPECT_EQ(sorted(renderPortals()), (Events{"draw i.hiddenB", "draw i.inA", "draw i.inB"}));
    ASSERT_EQ(around->setEnabled(false), PE_NO_ERROR);

    PVisiblePortalNode* aside = portal<PVisiblePortalNode>("aside", zoneA, zoneB);
    aside->setBounds(PVector3(-10.0f, -1.0f, -4.0f), PVector3(-8.0f, 1.0f, -2.0f));
    EXPECT_EQ(sorted(renderPortals()), Events{"draw i.inA"});

    // The projection of that box: clamped to the left edge, an empty rectangle.
    float minimum[4];
    float maximum[4];
    (void)aside->projectBounds(camera->getProjectionMatrix(),
                               PTransform3::multiplyToMatrix4(camera->getViewMatrix(), aside->getWorldMatrix()),
                               minimum, maximum);
    EXPECT_EQ(minimum[0], -1.0f);
    EXPECT_EQ(maximum[0], -1.0f);
    EXPECT_LT(maximum[2], 1.0f);
}

// A PPortalNode out of view walks neither its target nor its other side; a visible portal's other side's
// first child is walked on every visit.
TEST_F(PortalTest, PortalOutOfViewWalksNothing) {
    ASSERT_EQ(ab->setEnabled(false), PE_NO_ERROR);
    PPortalNode* behind = portal<PPortalNode>("behind", zoneA, zoneB);
    behind->setLocalMatrix(at(0.0f, 0.0f, 30.0f)); // behind the camera
    PVisiblePortalNode* far = make<PVisiblePortalNode>("far");
    ASSERT_EQ(root->appendChild(far), PE_NO_ERROR);
    ASSERT_EQ(behind->setOther(far), PE_NO_ERROR);
    drawn("farSide", far, -3.0f, 0.0f, -15.0f);
    EXPECT_EQ(sorted(renderPortals()), Events{"draw i.inA"});

    behind->setLocalMatrix(PMatrix4::identity());
    EXPECT_EQ(sorted(renderPortals()), (Events{"draw i.farSide", "draw i.inA", "draw i.inB"}));
}

// Below a compile node the worker works out the rectangle and the replay walks the target through it.
TEST_F(PortalTest, CompiledPortalReplaysThroughItsRectangle) {
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(2u, 64u);
    ASSERT_EQ(pool->startThreads(0x40000, 1u << 20), PE_NO_ERROR);
    ASSERT_EQ(PCompileNode::useJobPool(pool), PE_NO_ERROR);
    PCompileNode* compile = make<PCompileNode>("compile");
    ASSERT_EQ(zoneA->appendChild(compile), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(ab), PE_NO_ERROR);
    EXPECT_EQ(sorted(renderPortals()), (Events{"draw i.inA", "draw i.inB"}));
    EXPECT_EQ(compile->getStopTraversal(), 1) << "the portal went through a job";
    EXPECT_GT(ab->getScreenRectangle()[0], 0.5f);
    EXPECT_LT(ab->getScreenRectangle()[3], 0.6f);
    EXPECT_EQ(PCompileNode::useJobPool(nullptr), PE_NO_ERROR);
    PMemory::destroy(pool);
}

// Portals that lead into their own other side without end: the walk stops at the nesting limit, with one
// message, and the frame draws.
TEST_F(PortalTest, EndlessPortalsStopAtTheNestingLimit) {
    PVisiblePortalNode* q = make<PVisiblePortalNode>("q");
    PNode* c = make<PNode>("c");
    PVisiblePortalNode* p = make<PVisiblePortalNode>("p");
    ASSERT_EQ(zoneA->appendChild(q), PE_NO_ERROR);
    ASSERT_EQ(q->appendChild(c), PE_NO_ERROR);
    ASSERT_EQ(c->appendChild(p), PE_NO_ERROR);
    ASSERT_EQ(p->setOther(q), PE_NO_ERROR); // p's other side's first child holds p
    PrintCapture print;
    EXPECT_EQ(sorted(renderPortals()), (Events{"draw i.inA", "draw i.inB"}));
    EXPECT_EQ(print.output, "PVisibleTraversal : portals nest deeper than 64, the walk behind them is skipped\n");
}

// Two portals whose other side holds them both: every walk behind them makes two more, so the nesting limit
// alone would leave 2^64 walks. The traversal stops taking portal walks after its budget, with one message.
TEST_F(PortalTest, PortalsThatMultiplyStopAtTheWalkBudget) {
    PVisiblePortalNode* q = make<PVisiblePortalNode>("q");
    PNode* c = make<PNode>("c");
    ASSERT_EQ(zoneA->appendChild(q), PE_NO_ERROR);
    ASSERT_EQ(q->appendChild(c), PE_NO_ERROR);
    for (const char* id : {"p1", "p2"}) {
        PVisiblePortalNode* p = make<PVisiblePortalNode>(id);
        ASSERT_EQ(c->appendChild(p), PE_NO_ERROR);
        ASSERT_EQ(p->setOther(q), PE_NO_ERROR);
    }
    PrintCapture print;
    EXPECT_EQ(sorted(renderPortals()), (Events{"draw i.inA", "draw i.inB"}));
    EXPECT_NE(print.output.find("PVisibleTraversal : more than 4096 portal walks in one traversal, the rest are "
                                "skipped\n"),
              std::string::npos)
        << print.output;
    const size_t messages = std::count(print.output.begin(), print.output.end(), '\n');
    EXPECT_LE(messages, 2u) << print.output;
}

// The links travel through both scene-file formats and clones.
TEST_F(PortalTest, PortalFilesAndClones) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        PDatabase* loaded = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", savedBytes(database, binary));
        PPortalNode* again = castTo<PPortalNode>(loaded->findObject("ab"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getTarget(), loaded->findObject("zoneB"));
        EXPECT_EQ(again->getOther(), loaded->findObject("ba"));
        (void)PLinkResolver::deleteDatabase(loaded->getId());
    }
    PVisiblePortalNode* bare = make<PVisiblePortalNode>("bare");
    PTestCodec writer(database);
    ASSERT_EQ(bare->saveElement(&writer), PE_NO_ERROR);
    EXPECT_EQ(writer.log.find("link"), std::string::npos) << "no link written while unset";

    // A copy through the default handler shares both links; a node's own clone follows links to nodes.
    PResult result = PE_UNKNOWN_ERROR;
    PPortalNode* copy =
        castTo<PPortalNode>(PDatabase::cloneObject(ab, database, PLinkHandler::getDefault(), &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getOther(), ba);
    EXPECT_EQ(copy->getTarget(), zoneB);
    delete copy;
    PPortalNode* followed = castTo<PPortalNode>(ab->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(followed, nullptr);
    ASSERT_NE(followed->getOther(), nullptr);
    EXPECT_NE(followed->getOther(), ba);
    EXPECT_EQ(std::string(followed->getOther()->getID()).rfind("ba", 0), 0u) << followed->getOther()->getID();
    ASSERT_NE(followed->getTarget(), nullptr);
    EXPECT_NE(followed->getTarget(), zoneB);
}

} // namespace VRDX::Testing
