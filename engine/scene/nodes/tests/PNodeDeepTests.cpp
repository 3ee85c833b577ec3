/*
 * Puts node trees 200000 nodes deep or wide through walking, saving, loading, cloning and
 * deleting, to show that none of these needs stack in proportion to the tree. The visitor counts
 * what a walk reaches, the writer counts elements without storing them, and the reader makes up
 * its input as it goes, so no huge file is needed. The fixture enlarges the node pool and links
 * the chain that most of the tests share. After the work, object counts per database tell whether
 * a load, clone or deletion was complete.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PSceneCloner.h"
#include "engine/scene/nodes/PTraversal.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// Scene files can nest nodes without limit; every walk, load, save and deletion must run on a worker's
// small stack: each test runs its work through onSmallStack.

namespace {

// Counts visits and leaves apart, since a walk could reach every node and still lose its way back
// up. Both hooks let the walk go on. The depth compared here is kept by PTraversal and is 0 at the
// node where the walk starts.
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
    // Only beginElement and endElement count. An element closed through endEmptyElement would
    // leave ended below begun.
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
        // Each node takes five events on the way down: 0 the node, 1 its TRANSFORM, 2 that
        // element's end, 3 its BOUNDINGBOX, 4 that one's end. The last depth events are the ends
        // of the nodes themselves and share kind 2. With depth 2, events 0 to 4 describe n0, 5 to
        // 9 describe n1, and 10 and 11 close n1 and n0.
        while (event < 6 * depth) {
            const uint32_t at = event++;
            const uint32_t kind = at < 5 * depth ? at % 5 : 2;
            if (kind == 2 || kind == 4) {
                // Ends are reported only to a caller that asks to stop at them; for others the
                // loop skips to the next real element.
                if (stopAtEnd) {
                    setCurrentElement(PElementType::getPseudoType());
                    return true;
                }
                continue;
            }
            // Attributes of the previous element must not carry over: TRANSFORM and BOUNDINGBOX
            // have no id here.
            clearPresence();
            if (kind == 0) {
                // The node's index is at / 5, so event 15 starts n3.
                const std::string id = join("n", at / 5);
                uint8_t* slot = nullptr;
                if (takeSlot(PObject::attributeId, &slot) != PE_NO_ERROR || slot == nullptr) {
                    return false;
                }
                std::strcpy((char*)slot, id.c_str());
                setPresent(PObject::attributeId);
            }
            setCurrentElement(kind == 0   ? &PNode::staticType
                              : kind == 1 ? &PNode::transformType
                                          : &PNode::boundingBoxType);
            return true;
        }
        // Further calls end here too, since event no longer moves.
        setCurrentElement(nullptr);
        return false;
    }
    PResult readValues(const PDataTypeInfo*, void* destination, uint32_t count) override {
        // Sixteen floats are the 64 bytes of the unit step along x. Other requests, the bounding
        // box among them, are filled with zeros.
        if (getCurrentElement() == &PNode::transformType && count == 16) {
            std::memcpy(destination, translation(1.0f, 0.0f, 0.0f).getData(), 64);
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
    // The next event to hand out. It only grows, so a reader serves a single pass.
    uint32_t event = 0;
};

class DeepTreeTest : public NodeTest {
protected:
    // Whole numbers up to 2^24 are exact in a float, so 200000 unit steps add up without rounding
    // and world positions can be compared with EXPECT_EQ.
    static constexpr uint32_t COUNT = 200000;

    // The node pool grows by a few nodes at a time; made large at once, building the trees is quick.
    void SetUp() override {
        NodeTest::SetUp();
        // The extra node is for the tests that add one to the COUNT others, such as the root above
        // the siblings.
        ASSERT_EQ(presize(&PNode::staticType, database, COUNT + 1), PE_NO_ERROR);
    }

    // n0 > n1 > ... > n(COUNT - 1), each moved by (1, 0, 0); the deepest is nicknamed "deepest" with
    // node mask 7. Linked from the bottom up, so that no link notifies a long chain of ancestors.
    PNode* buildChain() {
        std::vector<PNode*> chain;
        for (uint32_t i = 0; i < COUNT; i++) {
            chain.push_back(makeNode((join("n", i)).c_str()));
            chain.back()->setLocalMatrix(translation(1.0f, 0.0f, 0.0f));
        }
        // Stops at i = 1, which links n1 under n0, so the unsigned i - 1 never wraps.
        for (uint32_t i = COUNT - 1; i > 0; i--) {
            EXPECT_EQ(chain[i - 1]->addChild(chain[i]), PE_NO_ERROR);
        }
        EXPECT_EQ(chain.back()->setNickname("deepest"), PE_NO_ERROR);
        chain.back()->setNodeMask(7);
        return chain[0];
    }

    // The depth below and including the node, and its deepest node.
    static uint32_t depthOf(PNode* node, PNode** deepest) {
        // Follows first children only, which measures a chain but not a branching tree. A node
        // without children has depth 1.
        uint32_t depth = 1;
        for (; node->getFirstChild() != nullptr; node = node->getFirstChild()) {
            depth++;
        }
        *deepest = node;
        return depth;
    }
};

} // namespace

TEST_F(DeepTreeTest, AChainOf200000NodesWalksSavesAndDeletes) {
    PNode* top = buildChain();
    PNode* deepest = nullptr;
    ASSERT_EQ(depthOf(top, &deepest), COUNT);

    onSmallStack([&] {
        CountingVisitor depthFirst;
        EXPECT_EQ(depthFirst.traverse(top), 1);
        EXPECT_EQ(depthFirst.visits, COUNT);
        EXPECT_EQ(depthFirst.leaves, COUNT);
        // The top is at depth 0, so the last of 200000 nodes is at 199999.
        EXPECT_EQ(depthFirst.deepest, COUNT - 1);
        CountingVisitor levels;
        EXPECT_EQ(levels.traverseLevels(top, 0), 1);
        EXPECT_EQ(levels.visits, COUNT);
        EXPECT_EQ(levels.leaves, COUNT);

        // The result depends on every ancestor: 200000 steps of 1 give x = 200000.
        deepest->updateWorldMatrix();
        EXPECT_EQ(deepest->getWorldMatrix().getCol(3).x, (float)COUNT);
        // Without its own step the node ends at x = 199999. That value shows that the cached
        // update computed the matrix anew instead of keeping the earlier 200000.
        deepest->setLocalMatrix(PMatrix4::identity());
        deepest->updateWorldMatrixCached(PTraversal::takeTraversalId(), 0, 0);
        EXPECT_EQ(deepest->getWorldMatrix().getCol(3).x, (float)(COUNT - 1));
        // buildChain adds no user data, so what counts here is that the call gets through the
        // whole depth.
        top->removeAllUserDataBelow();

        CountingWriter writer(database);
        EXPECT_EQ(top->saveElement(&writer), PE_NO_ERROR);
        // Each node is written as three elements, itself, TRANSFORM and BOUNDINGBOX, which makes
        // 600000.
        EXPECT_EQ(writer.begun, 3 * COUNT);
        EXPECT_EQ(writer.ended, 3 * COUNT);

        // Deletion goes through the whole chain, so it belongs on the small stack too. Both top
        // and deepest dangle afterwards.
        delete top;
    });
    EXPECT_EQ(countObjects(database, &PNode::staticType), 0u);
}

// Recursion from sibling to sibling would use as much stack as recursion into children, so width
// is tested like depth. The root adds one to each expected count.
TEST_F(DeepTreeTest, ASiblingChainOf200000NodesWalksAndDeletes) {
    PNode* root = makeNode("root");
    for (uint32_t i = 0; i < COUNT; i++) {
        ASSERT_EQ(root->addChild(makeNode((join("n", i)).c_str())), PE_NO_ERROR);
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
    EXPECT_EQ(countObjects(database, &PNode::staticType), 0u);
}

TEST_F(DeepTreeTest, AChainOf200000NodesLoads) {
    PNode* top = nullptr;
    // A failing ASSERT leaves only the lambda, not the test. That is why top starts as null and is
    // checked again after the call.
    onSmallStack([&] {
        ChainReader reader(database, COUNT);
        // load fills an object that already exists, so the first element is read here and its
        // instance created while the reader still holds the id n0.
        ASSERT_TRUE(reader.nextElement(false));
        top = static_cast<PNode*>(createInstance(reader.getCurrentElement(), database,
                                                 PObject::getObjectBeingLoadedName(), nullptr));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->load(&reader), PE_NO_ERROR);
        // A leftover end marker would make this return true, so false means that load took all
        // 1200000 events.
        EXPECT_FALSE(reader.nextElement(true)) << "every end marker was consumed";
    });
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(countObjects(database, &PNode::staticType), COUNT);
    PNode* deepest = nullptr;
    EXPECT_EQ(depthOf(top, &deepest), COUNT);
    EXPECT_STREQ(deepest->getID(), (join("n", COUNT - 1)).c_str());
    onSmallStack([&] {
        deepest->updateWorldMatrix();
        EXPECT_EQ(deepest->getWorldMatrix().getCol(3).x, (float)COUNT);
        delete top;
    });
    EXPECT_EQ(countObjects(database, &PNode::staticType), 0u);
}

// A chain as deep as a file can make it is cloned on a worker's stack, with the scene cloner into another
// database (the deepest node's link to the top lands on the top's clone) and with the sharing handler into
// the same database (the clones get new names, the link stays on the source's top).
TEST_F(DeepTreeTest, AChainOf200000NodesClones) {
    PDatabase* target = createTestDatabase("copy.vrdx");
    ASSERT_EQ(presize(&PNode::staticType, target, COUNT), PE_NO_ERROR);
    // This database holds the source and the sharing handler's clone, hence twice the nodes.
    ASSERT_EQ(presize(&PNode::staticType, database, 2 * COUNT), PE_NO_ERROR);
    PNode* top = buildChain();
    PNode* deepest = nullptr;
    ASSERT_EQ(depthOf(top, &deepest), COUNT);
    ASSERT_EQ(deepest->addUserData(top, PLinkHandler::getDefault()), PE_NO_ERROR);

    PNode* copy = nullptr;
    PNode* sibling = nullptr;
    // Both start as errors, so a clone call that never sets its result fails the asserts below.
    PResult copied = PE_UNKNOWN_ERROR;
    PResult shared = PE_UNKNOWN_ERROR;
    onSmallStack([&] {
        copy = castTo<PNode>(top->clone(target, &copied));
        sibling = castTo<PNode>(PDatabase::cloneObject(top, database, PLinkHandler::getDefault(), &shared));
    });
    ASSERT_EQ(copied, PE_NO_ERROR);
    ASSERT_EQ(shared, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(countObjects(target, &PNode::staticType), COUNT);
    EXPECT_EQ(countObjects(database, &PNode::staticType), 2 * COUNT);

    PNode* copyDeepest = nullptr;
    EXPECT_EQ(depthOf(copy, &copyDeepest), COUNT);
    EXPECT_STREQ(copy->getID(), "n0");
    EXPECT_STREQ(copyDeepest->getID(), (join("n", COUNT - 1)).c_str());
    EXPECT_EQ(copyDeepest->getDatabase(), target);
    EXPECT_STREQ(copyDeepest->getNickname(), "deepest");
    EXPECT_EQ(copyDeepest->getNodeMask(), 7u);
    EXPECT_EQ(copyDeepest->getFirstUserData(), copy) << "a link within the tree follows the clone";

    PNode* siblingDeepest = nullptr;
    EXPECT_EQ(depthOf(sibling, &siblingDeepest), COUNT);
    // The source still holds n0 in this database. In the next check copyDeepest has kept the id
    // n199999, so differing from it also means differing from the source's deepest node.
    EXPECT_STRNE(sibling->getID(), "n0");
    EXPECT_STRNE(siblingDeepest->getID(), copyDeepest->getID());
    EXPECT_STREQ(siblingDeepest->getNickname(), "deepest");
    EXPECT_EQ(siblingDeepest->getFirstUserData(), top) << "the sharing handler keeps the link";

    onSmallStack([&] {
        copyDeepest->updateWorldMatrix();
        EXPECT_EQ(copyDeepest->getWorldMatrix().getCol(3).x, (float)COUNT);
        delete copy;
        delete sibling;
    });
    EXPECT_EQ(countObjects(target, &PNode::staticType), 0u);
    // Deleting the sibling, whose deepest node links to top, must leave the source's nodes in
    // place.
    EXPECT_EQ(countObjects(database, &PNode::staticType), COUNT);
}

// The deepest node's copy fails: every unfinished clone above it goes, and what the cloner queued on the
// way down (a link from the middle of the chain to another node) goes with them.
TEST_F(DeepTreeTest, AFailureAtTheBottomOfA200000DeepCloneLeavesNothingBehind) {
    // Works as the scene cloner does, except that linking to one chosen object fails. That object
    // is matched by address and not owned.
    class RefuseTexture : public PSceneCloner {
    public:
        RefuseTexture(PDatabase* source, PDatabase* target, PObject* refused)
            : PSceneCloner(source, target), refused(refused) {}
        PResult setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) override {
            return target == refused ? PE_OUT_OF_MEMORY : PSceneCloner::setLink(owner, target, proxy);
        }
        PObject* refused;
    };
    PDatabase* target = createTestDatabase("copy.vrdx");
    ASSERT_EQ(presize(&PNode::staticType, target, COUNT), PE_NO_ERROR);
    PNode* top = buildChain();
    PNode* deepest = nullptr;
    depthOf(top, &deepest);
    PTestObject* texture = database->createObject<PTestObject>("texture", nullptr);
    ASSERT_EQ(deepest->addUserData(texture, PLinkHandler::getDefault()), PE_NO_ERROR);
    // This is n100000, copied well before the refusal at the bottom, so its link to a node outside
    // the chain is already with the cloner by then.
    PNode* middle = castTo<PNode>(database->findObject((join("n", COUNT / 2)).c_str()));
    ASSERT_NE(middle, nullptr);
    PNode* outside = makeNode("outside");
    ASSERT_EQ(middle->addUserData(outside, PLinkHandler::getDefault()), PE_NO_ERROR);

    RefuseTexture cloner(database, target, texture);
    // Both start as the opposite of what is expected, so outputs left unset are noticed.
    PResult result = PE_NO_ERROR;
    PObject* copy = top;
    onSmallStack([&] { copy = PDatabase::cloneObject(top, target, &cloner, &result); });
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    EXPECT_EQ(countObjects(target, &PNode::staticType), 0u);
    // Works off whatever is still queued. A request left by the middle node would now bring a
    // clone of outside into the target, so the run has to come before the last two checks.
    EXPECT_EQ(cloner.run(), PE_NO_ERROR);
    EXPECT_EQ(target->findObject("outside"), nullptr) << "the middle's queued link went with its clone";
    EXPECT_EQ(countObjects(target, &PNode::staticType), 0u);
}

} // namespace VRDX::Testing
