/*
 * Checks that node trees survive a save to bytes and a load into another database, and writes fuzz
 * seeds on request. buildTree fills a database, save turns it into bytes and loadFromBytes
 * rebuilds the tree elsewhere, where values are compared by their bits and child order by ids. The
 * deep-chain test takes the same path on a thread with the minimum stack size. The seed test
 * reuses buildTree and save, then derives damaged variants from the saved tree.
 */
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PThread.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PTraversal.h"
#include "testing/SeedCorpus.h"
#include "testing/scene/NodeTest.h"

namespace VRDX::Testing {

// Node trees through the binary scene-file codec.
class NodeBinaryTest : public NodeTest {
protected:
    // Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void
    // function. After a failed save the caller still gets whatever bytes were written.
    static std::string save(PDatabase* source) {
        std::string bytes;
        EXPECT_EQ(saveToBytes(source, true, &bytes), PE_NO_ERROR);
        return bytes;
    }

    // P (every field set) with children A (with A1), B, C linked so that the list reads C, B, A.
    void buildTree(PDatabase* into) {
        PNode* parent = into->createObject<PNode>("P", nullptr);
        ASSERT_NE(parent, nullptr);
        parent->setNodeMask(0xDEADBEEFu);
        parent->setStopTraversal(1);
        parent->setEnabled(false);
        ASSERT_EQ(parent->setNickname("the parent"), PE_NO_ERROR);
        // Rotation, scale and a tiny translation give matrix entries that are not round numbers,
        // so lost precision would show in the bit comparison.
        PTransform3 local =
            PTransform3::multiply(PTransform3::rotationY(0.3f), PTransform3::uniformScale(1.5f));
        local.setTranslation(1.25f, -2.0f, 1e-7f);
        parent->setLocalMatrix(PMatrix4::fromTransform3(local));
        parent->setBounds(PVector3(-1.5f, -0.0f, 3.0f), PVector3(2.0f, 1e30f, 4.0f));
        // addChild links at the head: after A the list reads A, after B it reads B, A, and after C
        // it reads C, B, A.
        for (const char* id : {"A", "B", "C"}) {
            PNode* child = into->createObject<PNode>(id, nullptr);
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(parent->addChild(child), PE_NO_ERROR);
        }
        ASSERT_EQ(castTo<PNode>(into->findObject("A"))->addChild(into->createObject<PNode>("A1", nullptr)),
                  PE_NO_ERROR);
        ASSERT_EQ(castTo<PNode>(into->findObject("B"))->setNickname("bee"), PE_NO_ERROR);
    }
};

// Compares bytes because == on floats treats -0.0 and 0.0 as equal, which would hide a lost sign.
static bool sameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

// Every round trip flips each child list: the file holds list order, the load pushes at the head. Two
// round trips give the first file back byte for byte.
TEST_F(NodeBinaryTest, EachRoundTripFlipsTheChildOrder) {
    buildTree(database);
    const std::string first = save(database);

    PDatabase* second = createTestDatabase("second.vrdx");
    // The file lists C, B, A; pushing them at the head in that order leaves A first.
    ASSERT_EQ(loadFromBytes(second, first), PE_NO_ERROR);
    PNode* parent = castTo<PNode>(second->findObject("P"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(childIds(parent), "A,B,C");
    EXPECT_EQ(childIds(castTo<PNode>(second->findObject("A"))), "A1");
    const PNode* original = castTo<PNode>(database->findObject("P"));
    EXPECT_EQ(parent->getNodeMask(), 0xDEADBEEFu);
    EXPECT_EQ(parent->getStopTraversal(), 1);
    EXPECT_FALSE(parent->isEnabled());
    EXPECT_STREQ(parent->getNickname(), "the parent");
    // 64 bytes are the 16 floats of the matrix.
    EXPECT_TRUE(sameBits(parent->getLocalMatrix().getData(), original->getLocalMatrix().getData(), 64));
    const float expectedBox[6] = {-1.5f, -0.0f, 3.0f, 2.0f, 1e30f, 4.0f};
    const float box[6] = {parent->getBoundsMin().x, parent->getBoundsMin().y, parent->getBoundsMin().z,
                          parent->getBoundsMax().x, parent->getBoundsMax().y, parent->getBoundsMax().z};
    EXPECT_TRUE(sameBits(box, expectedBox, sizeof box)) << "-0.0 keeps its sign";
    EXPECT_STREQ(castTo<PNode>(second->findObject("B"))->getNickname(), "bee");
    // P was saved disabled and B was not, so this shows the flag is kept per node.
    EXPECT_TRUE(castTo<PNode>(second->findObject("B"))->isEnabled());

    const std::string middle = save(second);
    // The two files must differ, since this one lists A, B, C where the first lists C, B, A.
    EXPECT_NE(middle, first);
    PDatabase* third = createTestDatabase("third.vrdx");
    ASSERT_EQ(loadFromBytes(third, middle), PE_NO_ERROR);
    EXPECT_EQ(childIds(castTo<PNode>(third->findObject("P"))), "C,B,A");
    EXPECT_EQ(save(third), first);
}

// A file nesting nodes 200,000 deep is written and read on a worker's stack.
TEST_F(NodeBinaryTest, ADeepChainRoundTripsOnASmallStack) {
    constexpr uint32_t COUNT = 200000;
    ASSERT_EQ(presize(&PNode::staticType, database, COUNT), PE_NO_ERROR);
    PNode* top = makeNode("n0");
    PNode* parent = top;
    // Starts at 1 because n0 already exists, which makes COUNT nodes in total.
    for (uint32_t i = 1; i < COUNT; i++) {
        PNode* child = makeNode(("n" + std::to_string(i)).c_str());
        ASSERT_EQ(parent->addLoadedChild(child), PE_NO_ERROR);
        parent = child;
    }
    std::string bytes;
    PDatabase* copy = createTestDatabase("copy.vrdx");
    // Starts as an error, so the check after the thread ends passes only if the load really ran
    // and succeeded.
    PResult loaded = PE_UNKNOWN_ERROR;
    // Captures by reference: bytes, copy, loaded and work itself live in this test's frame, so the
    // thread must finish before the test returns.
    std::function<void()> work = [&] {
        bytes = save(database);
        loaded = loadFromBytes(copy, bytes);
    };
    PThread* thread = nullptr;
    // The thread entry captures nothing, so it converts to a plain function pointer; the work
    // reaches it through the context argument.
    ASSERT_EQ(PThread::create(
                  &thread, PThread::MIN_STACK_SIZE,
                  [](void* context) -> uint32_t {
                      (*(std::function<void()>*)context)();
                      return 0;
                  },
                  &work, PThread::PRIORITY_NORMAL, "deep"),
              PE_NO_ERROR);
    // The results may be read only after this wait, as the thread writes loaded and bytes without
    // a lock.
    PThread::waitForExit(thread, nullptr);
    PThread::destroy(thread);
    ASSERT_EQ(loaded, PE_NO_ERROR);
    uint32_t depth = 0;
    // With a single child per node there is no order to flip, so following first children visits
    // the whole chain.
    for (PNode* node = castTo<PNode>(copy->findObject("n0")); node != nullptr; node = node->getFirstChild()) {
        depth++;
    }
    EXPECT_EQ(depth, COUNT);
}

// With VRDX_SEED_CORPUS set, writes the seeds of the scene-node fuzz target into that folder.
TEST_F(NodeBinaryTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    buildTree(database);
    seeds["tree"] = save(database);

    PDatabase* chain = createTestDatabase("chain.vrdx");
    PNode* parent = chain->createObject<PNode>("c0", nullptr);
    for (int i = 1; i < 64; i++) {
        PNode* child = chain->createObject<PNode>(("c" + std::to_string(i)).c_str(), nullptr);
        parent->addLoadedChild(child);
        parent = child;
    }
    seeds["chain"] = save(chain);

    PDatabase* flat = createTestDatabase("flat.vrdx");
    PNode* root = flat->createObject<PNode>("root", nullptr);
    for (int i = 0; i < 40; i++) {
        root->addChild(flat->createObject<PNode>(("f" + std::to_string(i)).c_str(), nullptr));
    }
    seeds["flat"] = save(flat);

    // References into a std::map stay valid when entries are added, so tree can be read while
    // further seeds are stored.
    const std::string& tree = seeds["tree"];
    seeds["truncated"] = tree.substr(0, tree.size() * 2 / 3);
    std::string flipped = tree;
    // The first 16 bytes stay intact. The step of 53 is 5 modulo 8, so the flipped bit moves with
    // the offset: bit 0 at 16, bit 5 at 69, bit 2 at 122.
    for (size_t at = 16; at < flipped.size(); at += 53) {
        flipped[at] = (char)(flipped[at] ^ (1 << (at % 8)));
    }
    seeds["bit-flipped"] = flipped;
    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing
