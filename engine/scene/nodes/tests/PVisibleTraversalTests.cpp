// The visible traversal's walkers: the cull-and-visit walks, the transform-and-render walk, the per-traversal
// in-view cache and the portal walks' rectangles, on recording nodes.

#include <cmath>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

using Log = std::vector<std::string>;

// R > (A > (A1, A2 > A21), B > B1, C), in list order; every node a recorder with a unit box, the arguments
// counting up by each node's step (R 1, A 10, B 100, the others 1000).
class VisibleTraversalTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        for (const char* id : {"R", "A", "A1", "A2", "A21", "B", "B1", "C"}) {
            PRecordingNode* node = makeRecorder(id);
            node->setBounds(PVector3(-1.0f), PVector3(1.0f));
            node->argumentStep = 1000;
            nodes[id] = node;
        }
        nodes["R"]->argumentStep = 1;
        nodes["A"]->argumentStep = 10;
        nodes["B"]->argumentStep = 100;
        for (const auto& [parent, child] : std::vector<std::pair<const char*, const char*>>{
                 {"R", "A"}, {"R", "B"}, {"R", "C"}, {"A", "A1"}, {"A", "A2"}, {"A2", "A21"}, {"B", "B1"}}) {
            ASSERT_EQ(nodes[parent]->appendChild(nodes[child]), PE_NO_ERROR);
        }
        PRecordingNode::log = &log;
    }

    // The "see:" entries of the log, then the log cleared.
    Log seen() {
        Log found;
        for (const std::string& line : log) {
            if (line.rfind("see:", 0) == 0) {
                found.push_back(line);
            }
        }
        log.clear();
        return found;
    }

    std::map<std::string, PRecordingNode*> nodes;
};

} // namespace

// The base walkers test each node against the view but move no world matrix: visitNode walks below the
// start node in pre-order (the start node's own stopTraversal not consulted), visitSiblings a whole chain
// first and then the members' children, the last member's first (the start chain's flags consulted); a
// stopTraversal node hides its descendants while the flag is honoured. Siblings get their parent's result.
TEST_F(VisibleTraversalTest, CullAndVisitWalks) {
    struct Case {
        const char* name;
        bool siblings; // visitSiblings from A with 5, else visitNode from R with 4
        bool honour;
        std::vector<const char*> stops;
        Log expected;
    };
    const Log all = {"see:R(4)", "see:A(5)", "see:A1(15)", "see:A2(15)", "see:A21(1015)",
                     "see:B(5)", "see:B1(105)", "see:C(5)"};
    const Case cases[] = {
        {"node, the start's flag", false, true, {"R"}, all},
        {"node, A2 and B stop", false, true, {"R", "A2", "B"},
         {"see:R(4)", "see:A(5)", "see:A1(15)", "see:A2(15)", "see:B(5)", "see:C(5)"}},
        {"node, not honoured", false, false, {"A2", "B"}, all},
        {"siblings", true, true, {},
         {"see:A(5)", "see:B(5)", "see:C(5)", "see:B1(105)", "see:A1(15)", "see:A2(15)", "see:A21(1015)"}},
        {"siblings, A and B stop", true, true, {"A", "B"}, {"see:A(5)", "see:B(5)", "see:C(5)"}},
        {"siblings, not honoured", true, false, {"A", "B"},
         {"see:A(5)", "see:B(5)", "see:C(5)", "see:B1(105)", "see:A1(15)", "see:A2(15)", "see:A21(1015)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [id, node] : nodes) {
            node->setStopTraversal(0);
        }
        for (const char* id : c.stops) {
            nodes[id]->setStopTraversal(1);
        }
        PVisibleTraversal traversal(nullptr, 0);
        traversal.setHonourStopTraversal(c.honour);
        const uintptr_t last = c.siblings ? traversal.visitSiblings(nodes["A"], 5) : traversal.visitNode(nodes["R"], 4);
        EXPECT_EQ(seen(), c.expected);
        EXPECT_EQ(last, c.expected.back() == "see:C(5)" ? 1005u : 2015u) << "the last visit's result";
    }
}

// A positive view test holds for the rest of the traversal (enterView once); a negative one is made again on
// the next visit; a new traversal starts afresh. Out of view or not, visitVisible is called.
TEST_F(VisibleTraversalTest, InViewIsCachedPerTraversal) {
    PCameraNode* camera = database->createObject<PCameraNode>("camera", nullptr);
    camera->setLocalMatrix(translation(0.0f, 0.0f, 10.0f));
    camera->updateWorldMatrix();
    camera->updateViewMatrices();
    PNode* node = nodes["C"];
    ASSERT_TRUE(nodes["R"]->removeChild(node));
    node->setLocalMatrix(translation(500.0f, 0.0f, 0.0f));
    node->updateWorldMatrix();
    log.clear();

    PVisibleTraversal traversal(camera, 0);
    traversal.copyCameraMatrices();
    EXPECT_EQ(traversal.cullAndVisit(node, 1), 1001u);
    EXPECT_FALSE(node->isInView());
    node->setLocalMatrix(PMatrix4::identity());
    node->updateWorldMatrix();
    (void)traversal.cullAndVisit(node, 1);
    EXPECT_TRUE(node->isInView()) << "the negative answer was not kept";
    node->setLocalMatrix(translation(500.0f, 0.0f, 0.0f));
    node->updateWorldMatrix();
    (void)traversal.cullAndVisit(node, 1);
    EXPECT_TRUE(node->isInView()) << "the positive one is";
    EXPECT_EQ(log, (Log{"see:C(1)", "enter:C", "see:C(1)", "see:C(1)"}));

    log.clear();
    PVisibleTraversal next(camera, 0);
    next.copyCameraMatrices();
    (void)next.cullAndVisit(node, 1);
    EXPECT_FALSE(node->isInView());
    EXPECT_EQ(node->getFrameStamp(), next.getId());
    EXPECT_EQ(log, Log{"see:C(1)"});
}

// The transform-and-render walk: world matrices brought up to date once per traversal, arguments from the
// start node's child argument down through each visitVisible, the start node stamped before its argument is
// asked for; a tree too deep and too wide for any machine stack walks on a small one.
TEST_F(VisibleTraversalTest, TransformWalk) {
    nodes["R"]->setLocalMatrix(translation(1.0f, 0.0f, 0.0f));
    nodes["A"]->setLocalMatrix(translation(0.0f, 2.0f, 0.0f));
    nodes["A21"]->setLocalMatrix(translation(0.0f, 0.0f, 3.0f));
    nodes["R"]->setStopTraversal(1);
    TransformWalk walk(nullptr);
    walk.traverse(nodes["R"], argumentOf<4>);
    // R's childArgument turns 4 into 5 before R's own visit.
    EXPECT_EQ(seen(), (Log{"see:R(5)", "see:A(6)", "see:A1(16)", "see:A2(16)", "see:A21(1016)", "see:B(6)",
                           "see:B1(106)", "see:C(6)"}));
    const PVector4 corner = nodes["A21"]->getWorldMatrix().getCol(3);
    EXPECT_EQ(corner.x, 1.0f);
    EXPECT_EQ(corner.y, 2.0f);
    EXPECT_EQ(corner.z, 3.0f);
    for (const auto& [id, node] : nodes) {
        EXPECT_EQ(node->getFrameStamp(), walk.getId()) << id;
    }

    // Depth and width: a chain of 100,000 nodes, each with a leaf sibling after it, walked in pre-order.
    // Linked from the bottom up, so that no link notifies a long chain of ancestors.
    PRecordingNode::log = nullptr;
    constexpr uint32_t COUNT = 100000;
    PNode* top = makeNode("top");
    std::vector<PNode*> chain;
    std::vector<PNode*> leaves;
    for (uint32_t i = 0; i < COUNT; i++) {
        chain.push_back(makeNode((join("d", i)).c_str()));
        chain.back()->setLocalMatrix(translation(1.0f, 0.0f, 0.0f));
        leaves.push_back(makeNode((join("l", i)).c_str()));
    }
    for (uint32_t i = COUNT; i-- > 0;) {
        PNode* parent = i > 0 ? chain[i - 1] : top;
        ASSERT_EQ(parent->addChild(leaves[i]), PE_NO_ERROR);
        ASSERT_EQ(parent->addChild(chain[i]), PE_NO_ERROR);
    }
    uint32_t stamp = 0;
    onSmallStack([&] {
        TransformWalk deep(nullptr);
        deep.traverse(top, nullptr);
        stamp = deep.getId();
    });
    uint32_t count = 0;
    for (PNode* node = top; node != nullptr; node = node->getNextInPreOrder(top)) {
        count += node->getFrameStamp() == stamp ? 1 : 0;
    }
    EXPECT_EQ(count, 2 * COUNT + 1);
    EXPECT_EQ(chain.back()->getWorldMatrix().getCol(3).x, (float)COUNT);
}

// A walk through a rectangle narrows the clip rectangle, the projection and the view-projection for the
// walk and restores them; an empty rectangle walks nothing.
TEST_F(VisibleTraversalTest, RectanglesNarrowAndRestore) {
    PCameraNode* camera = database->createObject<PCameraNode>("camera", nullptr);
    camera->setLocalMatrix(translation(0.0f, 0.0f, 10.0f));
    camera->updateWorldMatrix();
    camera->updateViewMatrices();

    class Probe : public TransformWalk {
    public:
        using TransformWalk::TransformWalk;
        uintptr_t visitNode(PNode* node, uintptr_t argument) override {
            std::memcpy(seenRectangle, getClipRectangle(), sizeof seenRectangle);
            seenProjection = getProjectionMatrix();
            return TransformWalk::visitNode(node, argument);
        }
        float seenRectangle[4] = {};
        PMatrix4 seenProjection;
    };
    Probe probe(camera);
    probe.copyCameraMatrices();
    const float rectangle[4] = {0.0f, -0.5f, 0.5f, 0.5f};
    probe.traverseThroughRectangle(nodes["B"], 7, rectangle);
    EXPECT_EQ(std::vector<float>(probe.seenRectangle, probe.seenRectangle + 4),
              std::vector<float>(rectangle, rectangle + 4));
    PMatrix4 expected;
    camera->getSubRectProjection(&expected, 0.0f, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(std::memcmp(&probe.seenProjection, &expected, sizeof expected), 0);
    // The argument comes through the child arguments of B's parent chain (R adds 1, B 100).
    EXPECT_EQ(seen(), (Log{"see:B(108)", "see:B1(208)"}));
    EXPECT_EQ(std::vector<float>(probe.getClipRectangle(), probe.getClipRectangle() + 4),
              (std::vector<float>{-1.0f, -1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(std::memcmp(&probe.getProjectionMatrix(), &camera->getProjectionMatrix(), sizeof(PMatrix4)), 0);
    EXPECT_EQ(std::memcmp(&probe.getViewProjectionMatrix(), &camera->getViewProjectionMatrix(), sizeof(PMatrix4)),
              0);

    for (const auto& empty : std::vector<std::vector<float>>{
             {0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f, 0.2f}, {std::nanf(""), -1.0f, 1.0f, 1.0f}}) {
        probe.traverseThroughRectangle(nodes["B"], 7, empty.data());
    }
    EXPECT_EQ(seen(), Log{});
}

} // namespace VRDX::Testing
