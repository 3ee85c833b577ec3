#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PTraversal.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

namespace {

// Visits and leaves are logged as "v:X@depth" and "l:X@depth"; visit answers the result set for the node.
class ScriptedVisitor : public PTraversal {
public:
    explicit ScriptedVisitor(std::vector<std::string>* log) : log(log) {}

    PVisitResult visit(PNode* node, uintptr_t argument) override {
        log->push_back("v:" + std::string(node->getID()) + "@" + std::to_string(depth));
        arguments[node->getID()] = argument;
        const auto scripted = results.find(node->getID());
        return scripted != results.end() ? scripted->second : VISIT_CONTINUE;
    }
    bool leave(PNode* node, uintptr_t) override {
        log->push_back("l:" + std::string(node->getID()) + "@" + std::to_string(depth));
        return refuseLeave != node->getID();
    }

    std::vector<std::string>* log;
    std::map<std::string, PVisitResult> results;
    std::map<std::string, uintptr_t> arguments;
    std::string refuseLeave;
};

// One walk: the results visit answers, the node whose leave refuses, and what the walk should answer and
// log (its hooks and visits as one line).
struct WalkCase {
    const char* name;
    std::map<std::string, PVisitResult> results;
    const char* refuseLeave;
    int32_t walkResult;
    std::string sequence;
};

// R > (A > (A1, A2), B > B1, C), in that list order.
class TraversalTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        for (const char* id : {"R", "A", "A1", "A2", "B", "B1", "C"}) {
            nodes[id] = makeRecorder(id);
        }
        for (const auto& [parent, child] : std::vector<std::pair<const char*, const char*>>{
                 {"R", "A"}, {"R", "B"}, {"R", "C"}, {"A", "A1"}, {"A", "A2"}, {"B", "B1"}}) {
            ASSERT_EQ(nodes[parent]->appendChild(nodes[child]), PE_NO_ERROR);
        }
    }

    // Walks from R, depth first or a level at a time, once per case.
    void expectWalks(bool levels, std::span<const WalkCase> cases) {
        for (const WalkCase& c : cases) {
            SCOPED_TRACE(c.name);
            int32_t walkResult = -1;
            EXPECT_EQ(run(levels, c, &walkResult), c.sequence);
            EXPECT_EQ(walkResult, c.walkResult);
        }
    }

    // The hooks and visits of one walk, as one line.
    std::string run(bool levels, const WalkCase& c, int32_t* walkResult) {
        log.clear();
        PRecordingNode::log = &log;
        ScriptedVisitor visitor(&log);
        visitor.results = c.results;
        visitor.refuseLeave = c.refuseLeave;
        *walkResult = levels ? visitor.traverseLevels(nodes["R"], 0) : visitor.walkDepthFirst(nodes["R"], 0);
        PRecordingNode::log = nullptr;
        EXPECT_EQ(visitor.getDepth(), 0u) << "every walk ends where it started";
        std::string line;
        for (const std::string& entry : log) {
            line += (line.empty() ? "" : " ") + entry;
        }
        return line;
    }

    std::map<std::string, PRecordingNode*> nodes;
};

} // namespace

// The counter is the process's: it starts at 0 and other tests of the program may have taken ids already.
TEST(PTraversalCounterTest, IdsCountUpByOne) {
    const uint32_t base = PTraversal::takeTraversalId() + 1;
    PTraversal first;
    PTraversal second(7);
    EXPECT_EQ(first.getId(), base);
    EXPECT_EQ(second.getId(), base + 1);
    EXPECT_EQ(second.getArgument(), 7u);
    EXPECT_EQ(PTraversal::takeTraversalId(), base + 2);
    EXPECT_EQ(PTraversal().getId(), base + 3);
}

TEST_F(TraversalTest, DepthFirstWalk) {
    const std::string all =
        "v:R@0 after:R arg:R v:A@1 after:A arg:A v:A1@2 after:A1 l:A1@2 v:A2@2 after:A2 "
        "l:A2@2 l:A@1 v:B@1 after:B arg:B v:B1@2 after:B1 l:B1@2 l:B@1 v:C@1 after:C l:C@1 "
        "l:R@0";
    static const WalkCase cases[] = {
        {"all continue", {}, "", 1, all},
        {"A skips its children",
         {{"A", VISIT_SKIP_CHILDREN}},
         "",
         1,
         "v:R@0 after:R arg:R v:A@1 after:A l:A@1 v:B@1 after:B arg:B v:B1@2 after:B1 l:B1@2 l:B@1 v:C@1 "
         "after:C l:C@1 l:R@0"},
        {"A is the last",
         {{"A", VISIT_LAST}},
         "",
         0,
         "v:R@0 after:R arg:R v:A@1 after:A arg:A v:A1@2 after:A1 l:A1@2 v:A2@2 after:A2 l:A2@2 l:A@1"},
        {"A1 stops", {{"A1", VISIT_STOP}}, "", 0, "v:R@0 after:R arg:R v:A@1 after:A arg:A v:A1@2"},
        {"B refuses to be left",
         {},
         "B",
         0,
         "v:R@0 after:R arg:R v:A@1 after:A arg:A v:A1@2 after:A1 l:A1@2 v:A2@2 after:A2 l:A2@2 l:A@1 v:B@1 "
         "after:B arg:B v:B1@2 after:B1 l:B1@2 l:B@1"},
        {"the start is the last", {{"R", VISIT_LAST}}, "", 0, all},
        {"the start stops", {{"R", VISIT_STOP}}, "", 0, "v:R@0"},
    };
    expectWalks(false, cases);
}

// A sibling chain at a time: leaves come at the depth below the chain's (the walk is one level down while
// it finishes the chain's members). Result 3 means nothing here.
TEST_F(TraversalTest, LevelWalk) {
    const std::string all =
        "v:R@0 after:R arg:R v:A@1 after:A arg:A v:B@1 after:B arg:B v:C@1 after:C v:A1@2 "
        "after:A1 v:A2@2 after:A2 l:A1@3 l:A2@3 l:A@2 v:B1@2 after:B1 l:B1@3 l:B@2 l:C@2 "
        "l:R@1";
    static const WalkCase cases[] = {
        {"all continue", {}, "", 1, all},
        {"A is the last", {{"A", VISIT_LAST}}, "", 1, all},
        {"B skips its children",
         {{"B", VISIT_SKIP_CHILDREN}},
         "",
         1,
         "v:R@0 after:R arg:R v:A@1 after:A arg:A v:B@1 after:B v:C@1 after:C v:A1@2 after:A1 v:A2@2 "
         "after:A2 "
         "l:A1@3 l:A2@3 l:A@2 l:B@2 l:C@2 l:R@1"},
        {"B stops: C is never visited, nobody's children are",
         {{"B", VISIT_STOP}},
         "",
         0,
         "v:R@0 after:R arg:R v:A@1 after:A arg:A v:B@1 after:B arg:B"},
        {"A2 refuses to be left",
         {},
         "A2",
         0,
         "v:R@0 after:R arg:R v:A@1 after:A arg:A v:B@1 after:B arg:B v:C@1 after:C v:A1@2 after:A1 v:A2@2 "
         "after:A2 l:A1@3 l:A2@3"},
        {"the start chain's last result", {{"R", VISIT_SKIP_CHILDREN}}, "", 2, "v:R@0 after:R l:R@1"},
    };
    expectWalks(true, cases);
}

// Children receive their parent's childArgument; siblings share their level's argument.
TEST_F(TraversalTest, ChildrenReceiveTheChildArgument) {
    nodes["R"]->argumentStep = 10;
    nodes["A"]->argumentStep = 1;
    for (bool levels : {false, true}) {
        SCOPED_TRACE(levels ? "levels" : "depth first");
        ScriptedVisitor visitor(&log);
        EXPECT_NE(levels ? visitor.traverseLevels(nodes["R"], 100) : visitor.walkDepthFirst(nodes["R"], 100),
                  0);
        EXPECT_EQ(visitor.arguments["R"], 100u);
        EXPECT_EQ(visitor.arguments["A"], 110u);
        EXPECT_EQ(visitor.arguments["A1"], 111u);
        EXPECT_EQ(visitor.arguments["A2"], 111u);
        EXPECT_EQ(visitor.arguments["C"], 110u);
    }

    // traverse starts from the start node's world update, which already applies its childArgument.
    ScriptedVisitor visitor(&log);
    EXPECT_EQ(visitor.traverse(nodes["R"], [] { return (uintptr_t)100; }), 1);
    EXPECT_EQ(visitor.arguments["R"], 110u);
    EXPECT_EQ(visitor.arguments["A"], 120u);
}

TEST_F(TraversalTest, TheStartNodesSiblingsAreNeverVisited) {
    ScriptedVisitor visitor(&log);
    EXPECT_EQ(visitor.traverse(nodes["A1"]), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"v:A1@0", "l:A1@0"}));
    log.clear();
    EXPECT_EQ(visitor.traverse(nodes["A"]), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"v:A@0", "v:A1@1", "l:A1@1", "v:A2@1", "l:A2@1", "l:A@0"}));
    log.clear();
    EXPECT_NE(visitor.traverseLevels(nodes["B"], 0), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"v:B@0", "v:C@0", "v:B1@1", "l:B1@2", "l:B@1", "l:C@1"}))
        << "the level walk takes the start's later siblings as its first level";
}

TEST_F(TraversalTest, WorldMatricesFollowTheParentChain) {
    nodes["R"]->setLocalMatrix(translation(1.0f, 0.0f, 0.0f));
    PMatrix4 turn = PMatrix4::fromTransform3(PTransform3::rotationZ(1.5707964f));
    for (int c = 0; c < 4; c++) {
        turn.col[c].w = 7.0f; // the affine product never reads the bottom row
    }
    nodes["A"]->setLocalMatrix(turn);
    nodes["A1"]->setLocalMatrix(translation(1.0f, 0.0f, 0.0f));

    nodes["A1"]->updateWorldMatrix();
    const PMatrix4& world = nodes["A1"]->getWorldMatrix();
    EXPECT_NEAR(world.getCol(3).x, 1.0f, 1e-6f);
    EXPECT_NEAR(world.getCol(3).y, 1.0f, 1e-6f);
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(world.getCol(c).w, c == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(nodes["A"]->getWorldMatrix().getCol(c).w, c == 3 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(nodes["R"]->getWorldMatrix().getCol(3).x, 1.0f);

    // The cached update climbs only to the first ancestor stamped with the id, and uses its world as it is.
    const uint32_t stamp = PTraversal::takeTraversalId();
    nodes["R"]->setFrameStamp(stamp);
    nodes["R"]->setLocalMatrix(translation(50.0f, 0.0f, 0.0f));
    nodes["R"]->argumentStep = 1000;
    nodes["A"]->argumentStep = 10;
    nodes["A1"]->argumentStep = 1;
    nodes["A"]->setLocalMatrix(translation(0.0f, 2.0f, 0.0f));
    log.clear();
    PRecordingNode::log = &log;
    EXPECT_EQ(nodes["A1"]->updateWorldMatrixCached(stamp, 5, 0), 16u);
    PRecordingNode::log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"arg:A", "arg:A1"}));
    EXPECT_EQ(nodes["A1"]->getWorldMatrix().getCol(3).x, 2.0f) << "R's world is taken as current";
    EXPECT_EQ(nodes["A1"]->getWorldMatrix().getCol(3).y, 2.0f);
    EXPECT_EQ(nodes["A1"]->getFrameStamp(), 0xFFFFFFFFu) << "stamps are the walks' to set";

    // setLocalFromWorld finds the local matrix that puts the node at the given world matrix.
    const PMatrix4 target =
        PTransform3::multiplyToMatrix4(PTransform3::rotationY(0.5f), PTransform3::identity());
    nodes["A2"]->setLocalFromWorld(translation(3.0f, 4.0f, 5.0f), target);
    const PMatrix4 back = PTransform3::multiplyToMatrix4(target, nodes["A2"]->getLocalMatrix());
    EXPECT_NEAR(back.getCol(3).x, 3.0f, 1e-5f);
    EXPECT_NEAR(back.getCol(3).z, 5.0f, 1e-5f);
    EXPECT_NEAR(back.getCol(0).x, 1.0f, 1e-6f);
}

TEST_F(TraversalTest, BoundsAgainstPointsAndClipVolumes) {
    PNode* node = nodes["C"];
    node->setBounds(PVector3(-1.0f), PVector3(1.0f));
    nodes["R"]->setLocalMatrix(translation(10.0f, 0.0f, 0.0f));
    node->updateWorldMatrix();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static const struct {
        PVector3 point;
        bool inside;
    } points[] = {
        {PVector3(10.5f, 0.0f, 0.0f), true}, {PVector3(11.0f, 1.0f, -1.0f), true}, // faces are inside
        {PVector3(8.9f, 0.0f, 0.0f), false}, {PVector3(10.0f, 0.0f, 1.01f), false},
        {PVector3(nan, 0.0f, 0.0f), false},
    };
    for (const auto& p : points) {
        EXPECT_EQ(node->containsWorldPoint(p.point), p.inside) << p.point.x << " " << p.point.z;
    }

    // The clip volume of the identity matrix is the cube -1..1.
    const PMatrix4 identity = PMatrix4::identity();
    EXPECT_FALSE(node->isBoundsOutside(identity));
    EXPECT_TRUE(node->isBoundsOutsideTransformed(identity, node->getWorldMatrix()));
    EXPECT_FALSE(node->isBoundsOutsideTransformed(identity, translation(1.5f, 0.0f, 0.0f)))
        << "straddles x = 1";
}

} // namespace VRDX::Testing
