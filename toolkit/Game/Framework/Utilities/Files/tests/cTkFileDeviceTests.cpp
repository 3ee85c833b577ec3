/*
 * Checks the file device against real files in a temporary folder, so path normalisation, size
 * limits and writes go through the actual file system. Each test gets a fresh folder and a device
 * whose root is that folder. Reads are judged by the answered size and by the bytes around the
 * data, heap reads by how much the heap has used, and writes by reading the folder directly and by
 * the captured print output. The failed-write test also changes process-wide limits and has to put
 * them back.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "heaps/cHeapManager.h"
#include "heaps/cLinearHeap.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

const char CONTENT[] = "a string table stand-in";
// The terminating zero is left out, because the file holds the text alone: 24 bytes of array give
// a size of 23.
const int CONTENT_SIZE = sizeof(CONTENT) - 1;

// A folder with one data file in its mixed-case place on the disk, and a device rooted there.
class cTkFileDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("Assets/GameData/Strings/English.lng", CONTENT);
        folder.write("Assets/GameData/Cheats/SCORE", "");
        // The slash must be part of the root, since the device puts the root in front of the path
        // exactly as given and adds no separator.
        ASSERT_TRUE(device.SetRootPath((folder.path + "/").c_str()));
    }

    TempFolder folder;
    cTkPCFileDevice device;
};

TEST_F(cTkFileDeviceTest, AnySpellingReadsTheSameFile) {
    const char* spellings[] = {
        "Assets\\GameData\\Strings\\english.lng",
        "ASSETS/GAMEDATA/STRINGS/ENGLISH.LNG",
        "assets/gamedata\\strings/English.lng",
        "Assets//GameData/./Strings/English.lng",
    };
    for (const char* spelling : spellings) {
        // Zero-filled because a read appends no terminator; the zeros behind the 23 bytes read let
        // the buffer be compared as a string.
        char buffer[64] = {};
        EXPECT_EQ(device.ReadFile(spelling, buffer, sizeof(buffer)), CONTENT_SIZE) << spelling;
        EXPECT_STREQ(buffer, CONTENT) << spelling;
    }
}

TEST_F(cTkFileDeviceTest, CapacityIsNeverPassed) {
    const struct {
        size_t capacity;
        int32_t answer;
    } cases[] = {
        {CONTENT_SIZE, CONTENT_SIZE},
        {CONTENT_SIZE + 1, CONTENT_SIZE},
        {CONTENT_SIZE - 1, -1},                 // one byte over: refused, not cut
        {0, -1},
    };
    for (const auto& c : cases) {
        // 31 bytes of '#': 23 for the content and 8 as a guard behind it, so a write past the
        // file's size shows even when the capacity would allow it.
        std::vector<char> buffer(CONTENT_SIZE + 8, '#');
        EXPECT_EQ(device.ReadFile("Assets/GameData/Strings/English.lng", buffer.data(), c.capacity), c.answer)
            << c.capacity;
        // A refused read must leave the whole buffer as '#', which shows that the size is checked
        // before the first byte is copied.
        const std::string expected = c.answer < 0 ? std::string(CONTENT_SIZE, '#') : std::string(CONTENT);
        EXPECT_EQ(std::string(buffer.data(), CONTENT_SIZE), expected) << c.capacity;
        EXPECT_EQ(std::string(buffer.data() + CONTENT_SIZE, 8), "########") << c.capacity;
    }
}

TEST_F(cTkFileDeviceTest, RefusedPathsAnswerMinusOne) {
    const std::string longName(1100, 'a');
    const std::string nearLimit(1023, 'b');
    // Several rows spell out a file that does exist, so -1 there comes from the path rule and not
    // from a failed search. One climbs out of the root and back in, and two use ".." without
    // leaving the root; all are refused.
    const struct {
        std::string path;
    } cases[] = {
        {"Assets/GameData/Strings/Missing.lng"},
        {"Assets/GameData/Strings"},            // a folder
        {"../" + folder.path.substr(folder.path.rfind('/') + 1) + "/Assets/GameData/Strings/English.lng"},
        {"Assets/GameData/../GameData/Strings/English.lng"},
        {"Assets\\..\\Assets\\GameData\\Strings\\English.lng"},
        {folder.path + "/Assets/GameData/Strings/English.lng"},      // absolute
        {"\\Assets\\GameData\\Strings\\English.lng"},
        {"C:\\Assets\\GameData\\Strings\\English.lng"},
        {longName},
        {nearLimit},                            // fits alone, not behind the root path
        {""},
    };
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        // The path is cut to 80 characters to keep a failure message readable for the names of
        // over a thousand.
        EXPECT_EQ(device.ReadFile(c.path.c_str(), buffer, sizeof(buffer)), -1) << c.path.substr(0, 80);
        EXPECT_STREQ(buffer, "untouched");
    }
    char buffer[8];
    EXPECT_EQ(device.ReadFile(nullptr, buffer, sizeof(buffer)), -1);
}

// An empty file is a success with size 0, distinct from the -1 of a failure, and the buffer keeps
// its old text.
TEST_F(cTkFileDeviceTest, EmptyFileReadsNothing) {
    char buffer[4] = "abc";
    EXPECT_EQ(device.ReadFile("Assets\\GameData\\Cheats\\score", buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(cTkFileDeviceTest, AllocatorGivesABlockOfTheFileSize) {
    std::vector<uint8_t> memory(256 + 128);
    cLinearHeap heap;
    heap.Init(memory.data(), 256, 128);
    // Moves the heap off its start, so the read has to place its block behind an existing one.
    ASSERT_NE(heap.Alloc(10), nullptr);
    void* block = nullptr;
    EXPECT_EQ(device.Read("Assets/GameData/Strings/English.lng", nullptr, &heap, 1000, &block), CONTENT_SIZE);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(heap.Owns(block));
    EXPECT_EQ(std::string((const char*)block, CONTENT_SIZE), CONTENT);
    // The 10 bytes are followed by a block starting at 12, so 12 + 23 = 35 are used. The capacity
    // of 1000 is a limit on the file, not the size of the block.
    EXPECT_EQ(heap.Used(), 12u + CONTENT_SIZE);

    // No buffer and no allocator; an allocator without room: -1 and the heap unchanged.
    EXPECT_EQ(device.Read("Assets/GameData/Strings/English.lng", nullptr, nullptr, 1000), -1);
    cLinearHeap small;
    // 22 bytes, one fewer than the file needs.
    small.Init(memory.data(), CONTENT_SIZE - 1, 1);
    block = nullptr;
    EXPECT_EQ(device.Read("Assets/GameData/Strings/English.lng", nullptr, &small, 1000, &block), -1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(small.Used(), 0u);
}

TEST_F(cTkFileDeviceTest, ReadFileIntoHeapTakesAnAlignedBlockOfAGameHeap) {
    const cHeapConfig table[] = {{HEAP_KIND_LINEAR, "Small", 16}, {HEAP_KIND_LINEAR, "Strings", 1024}};
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(table, 2));
    cHeap* strings = heaps.GetHeap(1);
    // Leaves the heap's top at 3, where the default alignment of 4 would put the next block at
    // offset 4; an offset of 64 therefore proves that the requested alignment was used.
    ASSERT_NE(strings->Alloc(3), nullptr);
    int32_t size = 0;
    void* block = device.ReadFileIntoHeap(heaps, "Assets/GameData/Strings/English.lng", 1, 64, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, CONTENT_SIZE);
    EXPECT_EQ((uint8_t*)block - (uint8_t*)strings->GetBase(), 64);
    EXPECT_EQ(std::string((const char*)block, CONTENT_SIZE), CONTENT);
    EXPECT_EQ(strings->GetDefaultAlign(), 4u);  // put back

    // Missing file, a heap without room, an index that names no heap: null.
    EXPECT_EQ(device.ReadFileIntoHeap(heaps, "Assets/GameData/Strings/Klingon.lng", 1, 4, &size), nullptr);
    EXPECT_EQ(size, -1);
    // Heap 0 has 16 bytes and the file needs 23.
    EXPECT_EQ(device.ReadFileIntoHeap(heaps, "Assets/GameData/Strings/English.lng", 0, 128), nullptr);
    ASSERT_NE(heaps.Alloc(1, 0, 4), nullptr);
    EXPECT_EQ(heaps.GetHeap(0)->Used(), 1u);    // the refused read took nothing
    EXPECT_EQ(device.ReadFileIntoHeap(heaps, "Assets/GameData/Strings/English.lng", 2, 4), nullptr);
    EXPECT_EQ(device.ReadFileIntoHeap("Assets/GameData/Strings/English.lng", 1, 4), nullptr);   // no game heaps
}

TEST_F(cTkFileDeviceTest, RootPathIsKeptAsGiven) {
    cTkPCFileDevice fresh;
    EXPECT_STREQ(fresh.GetRootPath(), "");
    EXPECT_TRUE(fresh.SetRootPath((folder.path + "/Assets/").c_str()));
    char buffer[64] = {};
    // The root already ends in Assets/, so the path starts one level lower. After the reset the
    // same path is looked up without that root and is not found.
    EXPECT_EQ(fresh.ReadFile("gamedata/strings/english.lng", buffer, sizeof(buffer)), CONTENT_SIZE);
    fresh.ResetRootPath();
    EXPECT_STREQ(fresh.GetRootPath(), "");
    EXPECT_EQ(fresh.ReadFile("gamedata/strings/english.lng", buffer, sizeof(buffer)), -1);
    EXPECT_TRUE(fresh.PrepareShutdown());
    EXPECT_TRUE(fresh.IsReady(nullptr));
}

TEST_F(cTkFileDeviceTest, WriteReplacesTheFileWhole) {
    PrintCapture capture;
    // The 3 new bytes replace all 23 old ones, and they land in the existing mixed-case file
    // instead of a second, upper-case one.
    device.Write("assets\\gamedata\\strings\\english.lng", "new", 3);
    EXPECT_EQ(folder.read("Assets/GameData/Strings/English.lng"), "new");
    device.Write("Assets/GameData/Saves.dat", "saved", 5);      // a new file takes the upper-case name
    EXPECT_EQ(folder.read("Assets/GameData/SAVES.DAT"), "saved");
    char buffer[8] = {};
    EXPECT_EQ(device.ReadFile("Assets/GameData/saves.dat", buffer, sizeof(buffer)), 5);
    // Successful writes print nothing.
    EXPECT_EQ(capture.output, "");
}

TEST_F(cTkFileDeviceTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    PrintCapture capture;
    const std::string big(1 << 20, 'n');
    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Lowers the soft limit alone, so it can be raised again later. The 1 MiB write then fails
    // after 4096 bytes at most.
    limited.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, whose default action ends the process; ignored, it lets
    // the write fail with an error instead. It must be ignored before the limit is set.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    device.Write("Assets/GameData/Strings/English.lng", big.data(), big.size());
    // Restored before the checks, because the limit holds for every file this process writes.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(folder.read("Assets/GameData/Strings/English.lng"), CONTENT);
    EXPECT_NE(capture.output.find("ENGLISH.LNG was not written"), std::string::npos) << capture.output;

    // Drops the first message so that the next search cannot match it.
    capture.clear();
    device.Write("../outside", "x", 1);
    EXPECT_NE(capture.output.find("refused"), std::string::npos) << capture.output;
    // The folder does not exist, and a write does not create it.
    device.Write("Missing/Folder.dat", "x", 1);
    EXPECT_NE(capture.output.find("was not written"), std::string::npos) << capture.output;
}

} // namespace
