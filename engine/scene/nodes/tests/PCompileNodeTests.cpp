#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/PrintCapture.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

/*
    A renderable test node: visitDeferred (on a worker) keeps it when keep is set; renderVisible logs
    {id, argument} and hands its children argument x 31 + serial. visitVisible does what the compiled path
    does in two steps, so a plain walk and a compiled one reach the same arguments.
*/
class PDrawNode : public PNode {
public:
    using PNode::PNode;

    PElementType* getType() const override { return &staticType; }
    bool isRenderable() const override { return true; }
    bool visitDeferred(PVisibleTraversal*) override { return keep; }
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal*) override {
        if (calls != nullptr) {
            calls->push_back({getID(), argument});
        }
        return argument * 31 + serial;
    }
    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override {
        return keep ? renderVisible(argument, traversal) : argument;
    }

    bool keep = true;
    uintptr_t serial = 0;

    static std::vector<std::pair<std::string, uintptr_t>>* calls;
    static PElementType staticType;
};

std::vector<std::pair<std::string, uintptr_t>>* PDrawNode::calls = nullptr;
PElementType PDrawNode::staticType("TESTDRAWNODE", &PObject::createFunction<PDrawNode>, &PNode::staticType,
                                   nullptr, 0);

using Calls = std::vector<std::pair<std::string, uintptr_t>>;

// A queued pool of the given size for the compile nodes, or none for 0 workers.
class JobPool {
public:
    JobPool(uint32_t workers, uint32_t capacity = 2048) {
        if (workers != 0) {
            pool = PMemory::create<PThreadPoolQueued>(workers, capacity);
            EXPECT_EQ(pool->startThreads(0x40000, 1u << 20), PE_NO_ERROR);
        }
        EXPECT_EQ(PCompileNode::useJobPool(pool), PE_NO_ERROR);
    }
    ~JobPool() {
        EXPECT_EQ(PCompileNode::useJobPool(nullptr), PE_NO_ERROR);
        PMemory::destroy(pool);
    }

    PThreadPoolQueued* pool = nullptr;
};

class CompileNodeTest : public ::testing::Test {
protected:
    struct Registration {
        Registration() {
            registerSceneNodeTypes();
            PDrawNode::staticType.registerType();
            (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
        }
    };

    void SetUp() override { ASSERT_EQ(runtime.result, PE_NO_ERROR); }
    void TearDown() override { PDrawNode::calls = nullptr; }

    template <typename T> T* make(PDatabase* database, const std::string& id) {
        T* node = database->createObject<T>(id.c_str(), nullptr);
        EXPECT_NE(node, nullptr) << id;
        return node;
    }

    PDrawNode* draw(PDatabase* database, const std::string& id, bool keep, uintptr_t serial) {
        PDrawNode* node = make<PDrawNode>(database, id);
        node->keep = keep;
        node->serial = serial;
        return node;
    }

    // top > compileCount compile nodes, each over a 49-node subtree mixing plain and drawing nodes (some
    // dropped by their workers), nested up to several levels, every node moved and turned.
    PNode* buildScene(PDatabase* database, uint32_t compileCount) {
        PNode* top = make<PNode>(database, "top");
        top->setLocalMatrix(translation(1.0f, 2.0f, 3.0f));
        for (uint32_t c = 0; c < compileCount; c++) {
            PCompileNode* compile = make<PCompileNode>(database, join("c", c));
            compile->setLocalMatrix(translation((float)c, 0.0f, -1.0f));
            std::vector<PNode*> members = {compile};
            for (uint32_t k = 1; k < 50; k++) {
                const std::string id = join("c", c, ".", k);
                const bool drawn = k % 3 != 0;
                const bool kept = (k + c) % 5 != 0;
                keptCount += drawn && kept ? 1 : 0;
                PNode* node = drawn ? (PNode*)draw(database, id, kept, k) : make<PNode>(database, id);
                PTransform3 local = PTransform3::multiply(PTransform3::rotationY(0.1f * (float)k),
                                                          PTransform3::uniformScale(1.0f + 0.01f * (float)c));
                local.col[3] = PVector3(0.5f * (float)k, (float)c, 0.25f);
                node->setLocalMatrix(PMatrix4::fromTransform3(local));
                EXPECT_EQ(members[(k * 7 + c) % k]->appendChild(node), PE_NO_ERROR);
                members.push_back(node);
            }
            EXPECT_EQ(top->appendChild(compile), PE_NO_ERROR);
        }
        return top;
    }

    Registration registration;
    DatabaseRuntime runtime;
    uint32_t keptCount = 0; // drawing nodes the scenes built so far keep
};

struct RunResult {
    Calls calls;
    std::map<std::string, std::vector<float>> worlds;
};

} // namespace

// The same scene walked without workers and with 2, 4 and 8: the same world matrices to the bit, the same
// renderVisible arguments, and with workers the same replay order (each compiled subtree in level order).
// 40 compile nodes rotate the batches (the 33rd finishes the older batch before it kicks); no job is left
// once the traversal has replayed.
TEST_F(CompileNodeTest, WorkersGiveTheSameResultAsThePlainWalk) {
    std::vector<RunResult> runs;
    for (uint32_t workers : {0u, 2u, 4u, 8u}) {
        SCOPED_TRACE(workers);
        JobPool jobs(workers);
        PDatabase* database = createTestDatabase((join("scene", workers, ".vrdx")).c_str());
        ASSERT_NE(database, nullptr);
        keptCount = 0;
        PNode* top = buildScene(database, 40);
        RunResult run;
        PDrawNode::calls = &run.calls;
        for (int frame = 0; frame < 2; frame++) {
            run.calls.clear();
            TransformWalk traversal(nullptr);
            traversal.traverse(top, argumentOf<5>);
            EXPECT_EQ(traversal.getDeferredCount(), 0u);
        }
        PDrawNode::calls = nullptr;
        for (PNode* node = top; node != nullptr; node = node->getNextInPreOrder(top)) {
            const float* data = node->getWorldMatrix().getData();
            run.worlds[node->getID()] = std::vector<float>(data, data + 16);
            if (PCompileNode* compile = castTo<PCompileNode>(node)) {
                EXPECT_FALSE(compile->hasJob()) << compile->getID();
                EXPECT_EQ(compile->getStopTraversal(), workers != 0 ? 1 : 0) << compile->getID();
            }
        }
        runs.push_back(run);
    }

    Calls reference = runs[0].calls;
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(reference.size(), keptCount) << "every kept drawing node once";
    for (size_t i = 1; i < runs.size(); i++) {
        EXPECT_EQ(runs[i].calls, runs[1].calls) << "replay order, run " << i;
        Calls sorted = runs[i].calls;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, reference) << "arguments, run " << i;
        ASSERT_EQ(runs[i].worlds.size(), runs[0].worlds.size());
        for (const auto& [id, world] : runs[0].worlds) {
            EXPECT_EQ(std::memcmp(world.data(), runs[i].worlds[id].data(), 64), 0) << id << ", run " << i;
        }
    }
}

// Entries follow the level walk (a parent before its children), with parent and renderable-ancestor
// indices; the descendants of a dropped node attach to its nearest kept ancestor, or to the compile node.
TEST_F(CompileNodeTest, TableAndReplayOfASmallSubtree) {
    PDatabase* database = createTestDatabase("small.vrdx");
    ASSERT_NE(database, nullptr);
    //  top > C > (A (dropped) > (p > B), D > E)
    PNode* top = make<PNode>(database, "top");
    PCompileNode* compile = make<PCompileNode>(database, "C");
    PDrawNode* a = draw(database, "A", false, 1);
    PNode* p = make<PNode>(database, "p");
    PDrawNode* b = draw(database, "B", true, 2);
    PDrawNode* d = draw(database, "D", true, 3);
    PDrawNode* e = draw(database, "E", true, 4);
    ASSERT_EQ(top->appendChild(compile), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(a), PE_NO_ERROR);
    ASSERT_EQ(compile->appendChild(d), PE_NO_ERROR);
    ASSERT_EQ(a->appendChild(p), PE_NO_ERROR);
    ASSERT_EQ(p->appendChild(b), PE_NO_ERROR);
    ASSERT_EQ(d->appendChild(e), PE_NO_ERROR);
    ASSERT_EQ(compile->compile(), PE_NO_ERROR);

    static const struct {
        const char* id;
        uint32_t parent;
        uint32_t renderableAncestor;
    } entries[] = {{"C", 0, 0}, {"A", 0, 0}, {"D", 0, 0}, {"p", 1, 1}, {"B", 3, 1}, {"E", 2, 2}};
    ASSERT_EQ(compile->getNodeCount(), 6u);
    ASSERT_EQ(compile->getRenderableCount(), 4u);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_STREQ(compile->getEntryNode(i)->getID(), entries[i].id) << i;
        EXPECT_EQ(compile->getEntryParent(i), entries[i].parent) << i;
        EXPECT_EQ(compile->getEntryRenderableAncestor(i), entries[i].renderableAncestor) << i;
    }
    const uint32_t renderables[] = {1, 2, 4, 5};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(compile->getRenderableEntry(i), renderables[i]) << i;
    }

    JobPool jobs(2);
    Calls calls;
    PDrawNode::calls = &calls;
    TransformWalk traversal(nullptr);
    traversal.traverse(top, argumentOf<7>);
    // D gets 7; B, whose renderable ancestor A was dropped, gets the compile node's argument too; E gets D's.
    EXPECT_EQ(calls, (Calls{{"D", 7}, {"B", 7}, {"E", 7 * 31 + 3}}));

    // A second visit in the same traversal finishes the first job and lists a second (heap) record.
    calls.clear();
    PVisibleTraversal twice(nullptr, 0);
    EXPECT_EQ(compile->visitVisible(9, &twice), 9u);
    EXPECT_EQ(compile->visitVisible(11, &twice), 11u);
    EXPECT_EQ(twice.getDeferredCount(), 2u);
    twice.flushDeferred();
    EXPECT_EQ(calls,
              (Calls{{"D", 9}, {"B", 9}, {"E", 9 * 31 + 3}, {"D", 11}, {"B", 11}, {"E", 11 * 31 + 3}}));

    // A traversal dropped before its replay leaves the node's own record free again.
    PVisibleTraversal* dropped = new PVisibleTraversal(nullptr, 0);
    EXPECT_EQ(compile->visitVisible(1, dropped), 1u);
    EXPECT_EQ(compile->visitVisible(2, dropped), 2u);
    delete dropped;
    EXPECT_FALSE(compile->hasJob());

    // The flag set by the jobs is saved.
    PTestCodec writer(database);
    ASSERT_EQ(compile->saveElement(&writer), PE_NO_ERROR);
    EXPECT_EQ(writer.log.find("begin COMPILENODE\nattr 1 stopTraversal=1\n"), 0u);
}

// Where the job cannot run the walk takes the subtree: no children, a traversal that does not honour
// stopTraversal, a pool whose list is full (the flag an earlier job set is cleared again), no pool.
TEST_F(CompileNodeTest, PlainNodeWhereNoJobCanRun) {
    PDatabase* database = createTestDatabase("fallback.vrdx");
    ASSERT_NE(database, nullptr);
    PNode* top = make<PNode>(database, "top");
    std::vector<PCompileNode*> compiles;
    for (int c = 0; c < 3; c++) {
        PCompileNode* compile = make<PCompileNode>(database, join("c", c));
        ASSERT_EQ(compile->appendChild(draw(database, join("d", c), true, 1)), PE_NO_ERROR);
        ASSERT_EQ(top->appendChild(compile), PE_NO_ERROR);
        compiles.push_back(compile);
    }
    PCompileNode* empty = make<PCompileNode>(database, "empty");
    ASSERT_EQ(top->appendChild(empty), PE_NO_ERROR);

    const Calls everyone = {{"d0", 3}, {"d1", 3}, {"d2", 3}};
    {
        JobPool jobs(2, 2); // room for two jobs
        Calls calls;
        PDrawNode::calls = &calls;
        TransformWalk traversal(nullptr);
        traversal.traverse(top, argumentOf<3>);
        std::sort(calls.begin(), calls.end());
        EXPECT_EQ(calls, everyone) << "the third subtree is walked, the first two replayed";
        EXPECT_EQ(compiles[0]->getStopTraversal(), 1);
        EXPECT_EQ(compiles[2]->getStopTraversal(), 0);
        EXPECT_EQ(empty->getStopTraversal(), 0) << "no children: no job";

        // A traversal that walks below stopTraversal nodes: the compile nodes are plain for it.
        calls.clear();
        TransformWalk open(nullptr);
        open.setHonourStopTraversal(false);
        open.traverse(top, argumentOf<3>);
        std::sort(calls.begin(), calls.end());
        EXPECT_EQ(calls, everyone);
        EXPECT_FALSE(compiles[0]->hasJob());
    }
    // Without a pool: the flags the jobs set are cleared as each node is reached.
    Calls calls;
    PDrawNode::calls = &calls;
    TransformWalk traversal(nullptr);
    traversal.traverse(top, argumentOf<3>);
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, everyone);
    for (PCompileNode* compile : compiles) {
        EXPECT_EQ(compile->getStopTraversal(), 0) << compile->getID();
    }
    // A flag the file set stays.
    compiles[1]->setStopTraversal(1);
    TransformWalk again(nullptr);
    again.traverse(top, argumentOf<3>);
    EXPECT_EQ(compiles[1]->getStopTraversal(), 1);
}

// More nodes than 16-bit indices can name: compile refuses with a message and the node stays plain; a
// change below the node rebuilds the table before its next visit.
TEST_F(CompileNodeTest, OversizedSubtreeIsRefused) {
    PDatabase* database = createTestDatabase("large.vrdx");
    ASSERT_NE(database, nullptr);
    PNode* top = make<PNode>(database, "top");
    PCompileNode* compile = make<PCompileNode>(database, "big");
    ASSERT_EQ(top->appendChild(compile), PE_NO_ERROR);
    PNode* last = nullptr;
    for (uint32_t i = 0; i < PCompileNode::MAX_NODES; i++) {
        last = make<PNode>(database, join("n", i));
        ASSERT_EQ(compile->addLoadedChild(last), PE_NO_ERROR);
    }
    PrintCapture print;
    EXPECT_EQ(compile->compile(), PE_OUT_OF_RANGE) << "65,536 nodes with the compile node";
    EXPECT_NE(print.output.find("PCompileNode::compile : big has more than 65535 nodes"), std::string::npos);
    EXPECT_EQ(compile->getNodeCount(), 0u);

    JobPool jobs(2);
    PVisibleTraversal traversal(nullptr, 0);
    EXPECT_EQ(compile->visitVisible(1, &traversal), 1u);
    EXPECT_EQ(traversal.getDeferredCount(), 0u);
    EXPECT_EQ(compile->getStopTraversal(), 0);

    EXPECT_TRUE(compile->removeChild(last));
    EXPECT_EQ(compile->getNodeCount(), 0u) << "dropped on the change";
    EXPECT_EQ(compile->visitVisible(1, &traversal), 1u);
    EXPECT_EQ(compile->getNodeCount(), PCompileNode::MAX_NODES) << "rebuilt for the visit";
    EXPECT_EQ(traversal.getDeferredCount(), 1u);
    traversal.flushDeferred();
    delete last;
}

} // namespace VRDX::Testing
