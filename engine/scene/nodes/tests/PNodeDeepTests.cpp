#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/platform/PThread.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PTraversal.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

// Scene files can nest nodes without limit; every walk, load, save and deletion must run on a worker's
// small stack. Each test runs its work on a thread with the smallest stack the engine gives out.
static void onSmallStack(const std::function<void()>& work) {
    PThread* thread = nullptr;
    auto entry = [](void* context) -> uint32_t {
        (*(const std::function<void()>*)context)();
        return 0;
    };
    ASSERT_EQ(PThread::create(&thread, PThread::MIN_STACK_SIZE, entry, (void*)&work, PThread::PRIORITY_NORMAL,
                              "deep"),
              PE_NO_ERROR);
    uint32_t exitCode = 1;
    EXPECT_EQ(PThread::waitForExit(thread, &exitCode), PE_NO_ERROR);
    PThread::destroy(thread);
}

class CountingVisitor : public PTraversal {
public:
    PVisitResult visit(PNode*, uintptr_t) override {
        visits++;
        deepest = depth > deepest ? depth : deepest;
        return VISIT_CONTINUE;
    }
    bool leave(PNode*, uintptr_t) override {
        leaves++;
        return true;
    }
    uint32_t visits = 0;
    uint32_t leaves = 0;
    uint32_t deepest = 0;
};

// A writer that only counts the elements it is given.
class CountingWriter : public PParser {
public:
    explicit CountingWriter(PDatabase* database) : PParser(nullptr, database) {}
    PResult writeLink(int32_t, int32_t, const PLinkProxyBase&) override { return PE_NO_ERROR; }
    PResult writeAttribute(int32_t, int32_t, const void*) override { return PE_NO_ERROR; }
    PResult readValues(const PDataTypeInfo*, void*, uint32_t) override { return PE_UNSUPPORTED; }
    PResult readHeader() override { return PE_NO_ERROR; }
    bool nextElement(bool) override { return false; }
    PResult writeHeader(bool) override { return PE_NO_ERROR; }
    PResult writeFooter() override { return PE_NO_ERROR; }
    PResult beginElement(PElementType*) override {
        begun++;
        return PE_NO_ERROR;
    }
    PResult endEmptyElement() override { return PE_NO_ERROR; }
    PResult endElement(PElementType*) override {
        ended++;
        return PE_NO_ERROR;
    }
    PResult writeValues(const PDataTypeInfo*, const void*, uint32_t) override { return PE_NO_ERROR; }
    uint32_t begun = 0;
    uint32_t ended = 0;
};

// Reads a chain of depth nodes "n0" > "n1" > ..., each moved by (1, 0, 0), made up as it is read.
class ChainReader : public PParser {
public:
    ChainReader(PDatabase* database, uint32_t depth) : PParser(nullptr, database), depth(depth) {}

    bool nextElement(bool stopAtEnd) override {
        while (event < 6 * depth) {
            const uint32_t at = event++;
            const uint32_t kind = at < 5 * depth ? at % 5 : 2;
            if (kind == 2 || kind == 4) {
                if (stopAtEnd) {
                    setCurrentElement(PElementType::getPseudoType());
                    return true;
                }
                continue;
            }
            clearPresence();
            if (kind == 0) {
                const std::string id = "n" + std::to_string(at / 5);
                std::strcpy((char*)getSlot(PObject::attributeId), id.c_str());
                setPresent(PObject::attributeId);
            }
            setCurrentElement(kind == 0   ? &PNode::staticType
                              : kind == 1 ? &PNode::transformType
                                          : &PNode::boundingBoxType);
            return true;
        }
        setCurrentElement(nullptr);
        return false;
    }
    PResult readValues(const PDataTypeInfo*, void* destination, uint32_t count) override {
        if (getCurrentElement() == &PNode::transformType && count == 16) {
            PTransform3 step = PTransform3::identity();
            step.setTranslation(1.0f, 0.0f, 0.0f);
            std::memcpy(destination, PMatrix4::fromTransform3(step).getData(), 64);
        } else {
            std::memset(destination, 0, count * sizeof(float));
        }
        return PE_NO_ERROR;
    }
    PResult readHeader() override { return PE_NO_ERROR; }
    PResult writeLink(int32_t, int32_t, const PLinkProxyBase&) override { return PE_UNSUPPORTED; }
    PResult writeAttribute(int32_t, int32_t, const void*) override { return PE_UNSUPPORTED; }
    PResult writeHeader(bool) override { return PE_UNSUPPORTED; }
    PResult writeFooter() override { return PE_UNSUPPORTED; }
    PResult beginElement(PElementType*) override { return PE_UNSUPPORTED; }
    PResult endEmptyElement() override { return PE_UNSUPPORTED; }
    PResult endElement(PElementType*) override { return PE_UNSUPPORTED; }
    PResult writeValues(const PDataTypeInfo*, const void*, uint32_t) override { return PE_UNSUPPORTED; }

private:
    uint32_t depth;
    uint32_t event = 0;
};

class DeepTreeTest : public NodeTest {
protected:
    static constexpr uint32_t COUNT = 200000;

    // The node pool grows by a few nodes at a time; made large at once, building the trees is quick.
    void SetUp() override {
        NodeTest::SetUp();
        ASSERT_EQ(presize(&PNode::staticType, database, COUNT + 1), PE_NO_ERROR);
    }
};

TEST_F(DeepTreeTest, AChainOf200000NodesWalksSavesAndDeletes) {
    std::vector<PNode*> chain;
    PTransform3 step = PTransform3::identity();
    step.setTranslation(1.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < COUNT; i++) {
        chain.push_back(makeNode(("n" + std::to_string(i)).c_str()));
        chain.back()->setLocalMatrix(PMatrix4::fromTransform3(step));
    }
    for (uint32_t i = COUNT - 1; i > 0; i--) {
        ASSERT_EQ(chain[i - 1]->addChild(chain[i]), PE_NO_ERROR);
    }

    onSmallStack([&] {
        CountingVisitor depthFirst;
        EXPECT_EQ(depthFirst.traverse(chain[0]), 1);
        EXPECT_EQ(depthFirst.visits, COUNT);
        EXPECT_EQ(depthFirst.leaves, COUNT);
        EXPECT_EQ(depthFirst.deepest, COUNT - 1);
        CountingVisitor levels;
        EXPECT_EQ(levels.traverseLevels(chain[0], 0), 1);
        EXPECT_EQ(levels.visits, COUNT);
        EXPECT_EQ(levels.leaves, COUNT);

        chain.back()->updateWorldMatrix();
        EXPECT_EQ(chain.back()->getWorldMatrix().getCol(3).x, (float)COUNT);
        chain.back()->setLocalMatrix(PMatrix4::identity());
        chain.back()->updateWorldMatrixCached(PTraversal::takeTraversalId(), 0, 0);
        EXPECT_EQ(chain.back()->getWorldMatrix().getCol(3).x, (float)(COUNT - 1));
        chain[0]->removeAllUserDataBelow();

        CountingWriter writer(database);
        EXPECT_EQ(chain[0]->saveElement(&writer), PE_NO_ERROR);
        EXPECT_EQ(writer.begun, 3 * COUNT);
        EXPECT_EQ(writer.ended, 3 * COUNT);

        delete chain[0];
    });
    EXPECT_EQ(countNodes(database), 0u);
}

TEST_F(DeepTreeTest, ASiblingChainOf200000NodesWalksAndDeletes) {
    PNode* root = makeNode("root");
    for (uint32_t i = 0; i < COUNT; i++) {
        ASSERT_EQ(root->addChild(makeNode(("n" + std::to_string(i)).c_str())), PE_NO_ERROR);
    }
    onSmallStack([&] {
        CountingVisitor levels;
        EXPECT_EQ(levels.traverseLevels(root, 0), 1);
        EXPECT_EQ(levels.visits, COUNT + 1);
        CountingVisitor depthFirst;
        EXPECT_EQ(depthFirst.traverse(root), 1);
        EXPECT_EQ(depthFirst.leaves, COUNT + 1);
        delete root;
    });
    EXPECT_EQ(countNodes(database), 0u);
}

TEST_F(DeepTreeTest, AChainOf200000NodesLoads) {
    PNode* top = nullptr;
    onSmallStack([&] {
        ChainReader reader(database, COUNT);
        ASSERT_TRUE(reader.nextElement(false));
        top = static_cast<PNode*>(createInstance(reader.getCurrentElement(), database,
                                                 PObject::getObjectBeingLoadedName(), nullptr));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->load(&reader), PE_NO_ERROR);
        EXPECT_FALSE(reader.nextElement(true)) << "every end marker was consumed";
    });
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(countNodes(database), COUNT);
    uint32_t depth = 1;
    PNode* deepest = top;
    for (; deepest->getFirstChild() != nullptr; deepest = deepest->getFirstChild()) {
        depth++;
    }
    EXPECT_EQ(depth, COUNT);
    EXPECT_STREQ(deepest->getID(), ("n" + std::to_string(COUNT - 1)).c_str());
    onSmallStack([&] {
        deepest->updateWorldMatrix();
        EXPECT_EQ(deepest->getWorldMatrix().getCol(3).x, (float)COUNT);
        delete top;
    });
    EXPECT_EQ(countNodes(database), 0u);
}

} // namespace VRDX::Testing
