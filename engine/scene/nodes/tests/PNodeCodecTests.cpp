/*
 * Runs the same node-tree tests through the binary and the XML scene-file codec, then writes
 * binary fuzz seeds on request. The codecs table supplies the parameter: save reads the format
 * from it, and the deep-chain test its node count. Loading takes only the bytes, so one test body
 * serves both formats. The seed test uses a plain fixture and therefore runs once, not once per
 * codec.
 */
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/database/PElementTypeInstances.h"
#include "testing/SeedCorpus.h"
#include "testing/database/SceneFiles.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// A scene-file codec for node trees: binary or XML, and how deep a chain its test nests.
struct NodeCodec {
    // Becomes the test name's suffix, so it must be unique in the table and hold only letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    bool binary;
    // Number of nodes in the chain, the top one included.
    uint32_t deepChain;
};

const NodeCodec codecs[] = {{"Binary", true, 200000}, {"XML", false, 20000}};

// Node trees through each scene-file codec.
class NodeCodecTest : public NodeTest, public ::testing::WithParamInterface<NodeCodec> {
protected:
    // GetParam is static too, so this also works from the lambda handed to onSmallStack.
    static std::string save(PDatabase* source) { return savedBytes(source, GetParam().binary); }
};

// A byte comparison tells -0.0 from 0.0, which == does not.
bool sameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

} // namespace

// Every round trip flips each child list: the file holds list order, the load pushes at the head. Two
// round trips give the first file back byte for byte.
TEST_P(NodeCodecTest, EachRoundTripFlipsTheChildOrder) {
    // The checks below rely on this tree's ids (P, A, A1, B) and on the field values set on P and
    // B.
    buildSampleTree(database);
    const std::string first = save(database);

    PDatabase* second = createTestDatabase("second.vrdx");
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
    // Both codecs are held to the exact bits of the 16 floats, with no tolerance, so XML may not
    // round either.
    EXPECT_TRUE(sameBits(parent->getLocalMatrix().getData(), original->getLocalMatrix().getData(), 64));
    const float expectedBox[6] = {-1.5f, -0.0f, 3.0f, 2.0f, 1e30f, 4.0f};
    const float box[6] = {parent->getBoundsMin().x, parent->getBoundsMin().y, parent->getBoundsMin().z,
                          parent->getBoundsMax().x, parent->getBoundsMax().y, parent->getBoundsMax().z};
    EXPECT_TRUE(sameBits(box, expectedBox, sizeof box)) << "-0.0 keeps its sign";
    EXPECT_STREQ(castTo<PNode>(second->findObject("B"))->getNickname(), "bee");
    EXPECT_TRUE(castTo<PNode>(second->findObject("B"))->isEnabled());

    const std::string middle = save(second);
    // Guards the final comparison: if the order did not flip, equal files after two trips would
    // prove nothing about it.
    EXPECT_NE(middle, first);
    PDatabase* third = createTestDatabase("third.vrdx");
    ASSERT_EQ(loadFromBytes(third, middle), PE_NO_ERROR);
    EXPECT_EQ(childIds(castTo<PNode>(third->findObject("P"))), "C,B,A");
    EXPECT_EQ(save(third), first);
}

// A file nesting nodes deeply (200,000 binary, 20,000 XML) is written and read on a worker's stack:
// neither side recurses.
TEST_P(NodeCodecTest, ADeepChainRoundTripsOnASmallStack) {
    const uint32_t COUNT = GetParam().deepChain;
    ASSERT_EQ(presize(&PNode::staticType, database, COUNT), PE_NO_ERROR);
    PNode* top = makeNode("n0");
    PNode* parent = top;
    for (uint32_t i = 1; i < COUNT; i++) {
        PNode* child = makeNode((join("n", i)).c_str());
        ASSERT_EQ(parent->addLoadedChild(child), PE_NO_ERROR);
        parent = child;
    }
    std::string bytes;
    PDatabase* copy = createTestDatabase("copy.vrdx");
    // Holds an error until the load overwrites it, so work that never ran cannot pass the check
    // below.
    PResult loaded = PE_UNKNOWN_ERROR;
    // The lambda writes to locals by reference, and they are read right after the call, so
    // onSmallStack has to return only once the work is done.
    onSmallStack([&] {
        bytes = save(database);
        loaded = loadFromBytes(copy, bytes);
    });
    ASSERT_EQ(loaded, PE_NO_ERROR);
    uint32_t depth = 0;
    // Counts in a loop, as a recursive count could itself overflow the stack at this depth.
    for (PNode* node = castTo<PNode>(copy->findObject("n0")); node != nullptr; node = node->getFirstChild()) {
        depth++;
    }
    EXPECT_EQ(depth, COUNT);
}

// The generator appends the codec's name, giving for example
// Codecs/NodeCodecTest.EachRoundTripFlipsTheChildOrder/XML instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Codecs, NodeCodecTest, ::testing::ValuesIn(codecs),
                         [](const ::testing::TestParamInfo<NodeCodec>& info) { return info.param.name; });

using NodeBinaryTest = NodeTest;

// With VRDX_SEED_CORPUS set, writes the seeds of the scene-node fuzz target into that folder.
TEST_F(NodeBinaryTest, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        // GTEST_SKIP returns from the test, so nothing below runs without a folder.
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    buildSampleTree(database);
    seeds["tree"] = savedBytes(database, true);

    PDatabase* chain = createTestDatabase("chain.vrdx");
    PNode* parent = chain->createObject<PNode>("c0", nullptr);
    // Gives 64 nodes, c0 to c63, nested one in another; the flat seed below is the opposite shape,
    // 40 siblings under one root.
    for (int i = 1; i < 64; i++) {
        PNode* child = chain->createObject<PNode>((join("c", i)).c_str(), nullptr);
        (void)parent->addLoadedChild(child);
        parent = child;
    }
    seeds["chain"] = savedBytes(chain, true);

    PDatabase* flat = createTestDatabase("flat.vrdx");
    PNode* root = flat->createObject<PNode>("root", nullptr);
    for (int i = 0; i < 40; i++) {
        (void)root->addChild(flat->createObject<PNode>((join("f", i)).c_str(), nullptr));
    }
    seeds["flat"] = savedBytes(flat, true);

    const std::string& tree = seeds["tree"];
    // Multiplies before dividing to keep the integer result close: 100 bytes give 66, while 100 /
    // 3 * 2 would also give 66 but 101 bytes give 67 against 66.
    seeds["truncated"] = tree.substr(0, tree.size() * 2 / 3);
    std::string flipped = tree;
    for (size_t at = 16; at < flipped.size(); at += 53) {
        // XOR with a single set bit changes exactly one bit of the byte, so the seed keeps the
        // tree's length.
        flipped[at] = (char)(flipped[at] ^ (1 << (at % 8)));
    }
    seeds["bit-flipped"] = flipped;
    writeSeeds(folder, seeds);
}

} // namespace VRDX::Testing
