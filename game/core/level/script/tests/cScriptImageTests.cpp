/*
 * Checks how a script's bytes are validated and then used where they lie. The tests build small
 * scripts with ScriptWriter, patch single words at known offsets, put the bytes in a Buffer and
 * hand them to cScriptImage. A damaged script has to give its exact reason, one printed line and
 * the empty root; a sound one has to be taken in silence, with its root at the buffer's own
 * address. The patches rest on the byte layout of TwoNodes, so they change with the record format.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/level/script/cScriptImage.h"
#include "testing/PrintCapture.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using VRDX::Tools::ScriptWriter;

namespace {

// The bytes in a 4-aligned buffer, as the world's script buffer holds them.
struct Buffer {
    // The division rounds up to whole words, so 31 bytes take 8, and the spare word keeps data()
    // from being null when there are no bytes. An empty file is thus refused as too short for a
    // node, not as a null pointer.
    explicit Buffer(const std::string& bytes) : words((bytes.size() + 3) / 4 + 1), size(bytes.size()) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    const void* data() const { return words.data(); }
    std::vector<uint32_t> words;
    size_t size;
};

void PutWord(std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(&bytes[at], &value, sizeof(value));
}

int ImageLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// Root: one action, one branch to node 1; node 1: one action. Layout: root 0, its branch 32, its action 60,
// node 1 at 380, its action at 412.
ScriptWriter TwoNodes() {
    ScriptWriter script;
    script.setInt(0, "iLevelCounter", 1);
    // branchTo makes the child node as well as the branch and returns the child's index, here 1,
    // which the damage cases below use as a literal.
    const int child = script.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
    script.setInt(child, "iLevelCounter", 2);
    return script;
}

// Each new node hangs below the one before, so the count is also the depth, the root included:
// Chain(65) has 64 nodes under the root.
std::string Chain(int nodes) {
    ScriptWriter script;
    int node = 0;
    for (int i = 1; i < nodes; ++i) {
        node = script.branchTo(node, ScriptWriter::Branch::inRange(0, -1));
    }
    return script.bytes();
}

// The reason must equal what Check returns, word for word, and must also appear in the line that
// Read prints; the first field just labels the trace.
struct Hostile {
    const char* what;
    std::string bytes;
    const char* reason;
};

std::vector<Hostile> HostileFiles() {
    std::vector<Hostile> files;
    const std::string good = TwoNodes().bytes();
    // Guards the offsets patched below. An action takes 320 bytes, so the file ends at 412 + 320 =
    // 732; with another layout the patches would land in other fields.
    EXPECT_EQ(good.size(), 732u);

    files.push_back({"no bytes", "", "fewer bytes than a node"});
    files.push_back({"shorter than a node", std::string(31, '\0'), "fewer bytes than a node"});
    // 728 bytes: the second action runs from 412 to 732 and loses its last word.
    files.push_back({"truncated in the last action", good.substr(0, good.size() - 4), "records past the end"});
    files.push_back({"truncated before the second node", good.substr(0, 400), "a node past the end"});

    ScriptWriter cycle = TwoNodes();
    ScriptWriter::Branch back = ScriptWriter::Branch::inRange(0, -1);
    back.thenNode = 0;
    cycle.addBranch(1, back);
    files.push_back({"a cycle back to the root", cycle.bytes(), "a node reached twice"});

    ScriptWriter self;
    ScriptWriter::Branch loop = ScriptWriter::Branch::inRange(0, -1);
    // The loop goes through elseNode here, so a check that followed just the then side would miss
    // it.
    loop.elseNode = 0;
    self.addBranch(0, loop);
    files.push_back({"a root that branches to itself", self.bytes(), "a node reached twice"});

    // No cycle here: the root's second branch names node 1 again. A node may be reached by one
    // path at most, so the nodes form a tree.
    ScriptWriter shared = TwoNodes();
    ScriptWriter::Branch again = ScriptWriter::Branch::inRange(1, 1);
    again.thenNode = 1;
    shared.addBranch(0, again);
    files.push_back({"a node shared by two branches", shared.bytes(), "a node reached twice"});

    ScriptWriter both;
    ScriptWriter::Branch thenAndElse = ScriptWriter::Branch::inRange(1, 1);
    thenAndElse.thenNode = thenAndElse.elseNode = both.addNode();
    both.addBranch(0, thenAndElse);
    files.push_back({"then and else naming one node", both.bytes(), "a node reached twice"});

    std::string outside = good;
    PutWord(outside, 12, 0x10000);                      // the root's actions far past the end
    files.push_back({"an action list past the end", outside, "records past the end"});

    std::string wrapped = good;
    // The node offset counts from the branch record at 32. Adding 0xFFFFFF00 gives 0xFFFFFF20 in
    // 32 bits, far above the file's size, hence a reason that speaks of the end.
    PutWord(wrapped, 32, 0xFFFFFF00);                   // the branch's node before the file's start
    files.push_back({"a node before the start", wrapped, "a node past the end"});

    std::string misaligned = good;
    // The sound value is 32; 34 is inside the file but no multiple of 4.
    PutWord(misaligned, 8, 34);
    files.push_back({"a misaligned branch list", misaligned, "a misaligned list of records"});

    std::string misalignedNode = good;
    PutWord(misalignedNode, 32, 350);
    files.push_back({"a misaligned node", misalignedNode, "a misaligned node"});

    std::string counted = good;
    PutWord(counted, 28, 1000);                         // 1,000 actions in a file of 732 bytes
    files.push_back({"an action count past the end", counted, "records past the end"});

    std::string huge = good;
    // At 320 bytes each the list's size would wrap to -320 in 32-bit arithmetic and seem to fit,
    // so this case needs a bounds check that holds for huge counts.
    PutWord(huge, 28, 0x7FFFFFFF);
    files.push_back({"the largest action count", huge, "records past the end"});

    std::string noOffset = good;
    PutWord(noOffset, 0, 0);
    PutWord(noOffset, 20, 1);                           // one spawn record, no offset
    files.push_back({"records without an offset", noOffset, "a list of records without an offset"});

    std::string overlapping = good;
    // The offset counts from node 1, so 60 - 380 wraps to a step back to the root's action. Two
    // actions from there cover bytes 60 to 700, over the root's action and node 1 itself.
    PutWord(overlapping, 380 + 12, (uint32_t)(60 - 380));   // node 1's two actions: the root's and its own
    PutWord(overlapping, 380 + 28, 2);
    files.push_back({"two lists over the same records", overlapping, "records that lie over others"});

    files.push_back({"nodes 65 deep", Chain(65), "nodes nested more than 64 deep"});
    // Zeros make a sound empty node and bytes after the tree are allowed, so the size alone is the
    // reason here.
    files.push_back({"more bytes than a script may have", std::string(cScriptImage::MAX_SIZE + 4, '\0'),
                     "more bytes than a script may have"});
    return files;
}

// A damaged file becomes the empty script with one printed line that says why.
TEST(cScriptImageTest, DamagedFilesBecomeTheEmptyScriptWithOneLine) {
    for (const Hostile& file : HostileFiles()) {
        SCOPED_TRACE(file.what);
        Buffer buffer(file.bytes);
        EXPECT_STREQ(cScriptImage::Check(buffer.data(), buffer.size).what, file.reason);

        cScriptImage image;
        const Buffer before(TwoNodes().bytes());
        ASSERT_TRUE(image.Read(before.data(), before.size, "before"));     // replaced by the failure
        VRDX::Testing::PrintCapture capture;
        EXPECT_FALSE(image.Read(buffer.data(), buffer.size, "Assets/GameData/Levels/Scripts/x.bin"));
        EXPECT_EQ(ImageLines(capture.output), 1) << capture.output;
        EXPECT_NE(capture.output.find(file.reason), std::string::npos) << capture.output;
        EXPECT_NE(capture.output.find("x.bin"), std::string::npos) << capture.output;
        EXPECT_TRUE(image.IsEmpty());
        const cScriptNode& root = image.GetRoot();
        EXPECT_EQ(&root, &cScriptImage::EmptyRoot());
        EXPECT_EQ(root.spawnCount + root.objectCount + root.branchCount + root.actionCount, 0);
    }
}

TEST(cScriptImageTest, BytesThatAreNotAlignedAreRefused) {
    const std::string good = TwoNodes().bytes();
    std::vector<uint32_t> words(good.size() / 4 + 1);
    uint8_t* odd = (uint8_t*)words.data() + 1;
    std::memcpy(odd, good.data(), good.size());
    EXPECT_STREQ(cScriptImage::Check(odd, good.size()).what, "bytes that are not 4-aligned in memory");
    EXPECT_STREQ(cScriptImage::Check(nullptr, 0).what, "no bytes");
}

TEST(cScriptImageTest, SoundFilesAreTakenAsTheyLie) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    ScriptWriter backwards;
    // Node 1 lies before node 2, which names it: an offset that wraps round to an earlier record.
    const int first = backwards.addNode();
    const int second = backwards.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    ScriptWriter::Branch toFirst = ScriptWriter::Branch::inRange(0, -1);
    toFirst.thenNode = first;
    backwards.addBranch(second, toFirst);
    backwards.setInt(first, "iLevelCounter", 3);

    std::string negative = TwoNodes().bytes();
    PutWord(negative, 380 + 28, 0xFFFFFFFF);            // node 1 with -1 actions: none
    PutWord(negative, 380 + 12, 0xDEAD0000);            // whose offset is never looked at

    // The tree ends at byte 732; the 64 bytes behind it are tolerated yet still count in GetSize.
    std::string padded = TwoNodes().bytes() + std::string(64, '\x7F');
    const Case cases[] = {
        {"a node of zeros", std::string(32, '\0')},
        {"two nodes", TwoNodes().bytes()},
        {"nodes 64 deep", Chain(64)},
        {"a branch to an earlier node", backwards.bytes()},
        {"a negative count", negative},
        {"bytes after the tree", padded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer(c.bytes);
        cScriptImage image;
        VRDX::Testing::PrintCapture capture;
        EXPECT_TRUE(image.Read(buffer.data(), buffer.size, "x.bin"));
        EXPECT_EQ(capture.output, "");
        EXPECT_FALSE(image.IsEmpty());
        // The image points into the caller's bytes, so the buffer has to stay alive while the
        // image is in use.
        EXPECT_EQ((const void*)&image.GetRoot(), buffer.data());
        EXPECT_EQ(image.GetSize(), buffer.size);
    }

    // The accessors resolve the offsets from their records, backwards too.
    Buffer buffer(backwards.bytes());
    cScriptImage image;
    ASSERT_TRUE(image.Read(buffer.data(), buffer.size, nullptr));
    const cScriptNode* second_ = image.GetRoot().GetBranches()[0].GetThen();
    ASSERT_NE(second_, nullptr);
    const cScriptNode* first_ = second_->GetBranches()[0].GetThen();
    ASSERT_NE(first_, nullptr);
    EXPECT_LT((const void*)first_, (const void*)second_);
    ASSERT_EQ(first_->actionCount, 1);
    EXPECT_STREQ(first_->GetActions()[0].name, "iLevelCounter");
    EXPECT_EQ(first_->GetActions()[0].intValue, 3);
    EXPECT_EQ(second_->GetBranches()[0].GetElse(), nullptr);
    // A node with no actions gives null, so actionCount has to be looked at before indexing.
    EXPECT_EQ(second_->GetActions(), nullptr);
}

TEST(cScriptImageTest, ClearGivesTheEmptyScript) {
    Buffer buffer(TwoNodes().bytes());
    cScriptImage image;
    EXPECT_TRUE(image.IsEmpty());
    ASSERT_TRUE(image.Read(buffer.data(), buffer.size, nullptr));
    image.Clear();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(&image.GetRoot(), &cScriptImage::EmptyRoot());
}

} // namespace
