/*
 * Checks that a save device moves one memory block to and from the file GRX.SAV, and what becomes
 * of block and file when a transfer is refused or breaks off. The fixture points XDG_DATA_HOME at
 * a temporary folder and hands the device the block's address, so a test changes the block in
 * place and the device sees it. A test that needs another mode sets GRX_ONLINE before it calls
 * POnline::init; TearDown shuts the services down.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Steam/cTkSaveDevice.h"

using namespace VRDX;
using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

const uint32_t BLOCK_SIZE = 22776;

// The services over a local store in $XDG_DATA_HOME, a temporary folder; a block of the progress record's
// size with a pattern in it.
struct SaveDeviceTest : ::testing::Test {
    void SetUp() override {
        ::unsetenv("GRX_ONLINE");
        ::setenv("XDG_DATA_HOME", temp.path.c_str(), 1);
        saveFile = temp.path + "/grallox/remote/GRX.SAV";
        for (uint32_t i = 0; i < BLOCK_SIZE; i++) {
            // The step 7 is odd, so the bytes run through all 256 values before repeating (3, 10,
            // 17, ...), and a shifted or shortened transfer shows in the comparison.
            block[i] = (uint8_t)(i * 7 + 3);
        }
        device.SetBuffer(block.data(), BLOCK_SIZE);
    }
    void TearDown() override {
        POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
        ::unsetenv("XDG_DATA_HOME");
    }
    std::string blockBytes() const { return std::string((const char*)block.data(), block.size()); }

    // The order of the members matters, as they are destroyed in reverse: the device goes before
    // the block it points to, and the folder goes last.
    TempFolder temp;
    std::string saveFile;
    std::vector<uint8_t> block = std::vector<uint8_t>(BLOCK_SIZE);
    cTkSteamSaveDevice device;
};

TEST_F(SaveDeviceTest, BlockRoundTripsThroughTheLocalStore) {
    ASSERT_TRUE(POnline::init());
    ASSERT_TRUE(device.Save());
    EXPECT_EQ(temp.read("grallox/remote/GRX.SAV"), blockBytes());     // the block's bytes, nothing else
    const std::string saved = blockBytes();
    std::fill(block.begin(), block.end(), 0);
    ASSERT_TRUE(device.Load());
    EXPECT_EQ(blockBytes(), saved);
}

// No file yet: the block keeps its bytes. A shorter file fills only the start; a longer one only the block.
TEST_F(SaveDeviceTest, LoadReadsAtMostTheBlockAndOnlyAnExistingFile) {
    ASSERT_TRUE(POnline::init());
    const std::string before = blockBytes();
    EXPECT_FALSE(device.Load());
    EXPECT_EQ(blockBytes(), before);

    temp.write("grallox/remote/GRX.SAV", std::string(100, 'x'));
    EXPECT_TRUE(device.Load());
    EXPECT_EQ(blockBytes(), std::string(100, 'x') + before.substr(100));

    // Only 32 of the 64 bytes are given to the device; the zeros behind them would show a load
    // that runs past the size.
    std::vector<uint8_t> small(64, 0);
    device.SetBuffer(small.data(), 32);
    temp.write("grallox/remote/GRX.SAV", std::string(5000, 'y'));
    EXPECT_TRUE(device.Load());
    EXPECT_EQ(std::string((const char*)small.data(), 64), std::string(32, 'y') + std::string(32, '\0'));
}

TEST_F(SaveDeviceTest, DisabledDeviceTouchesNothing) {
    ::setenv("GRX_ONLINE", "memory", 1);
    ASSERT_TRUE(POnline::init());
    POnlineMemory* memory = POnline::memory();
    ASSERT_TRUE(POnline::remoteStorage()->fileWrite("GRX.SAV", "old", 3));
    device.SetDisabled(true);
    EXPECT_TRUE(device.IsDisabled());
    const std::string before = blockBytes();
    EXPECT_FALSE(device.Save());
    EXPECT_FALSE(device.Load());
    EXPECT_EQ(blockBytes(), before);
    // The one write is the direct fileWrite above, so the refused Save added none.
    EXPECT_EQ(memory->counters.fileWrites, 1);
    EXPECT_EQ(memory->counters.fileReads + memory->counters.fileExists, 0);
    // ResetFlags clears the disabled flag with the other two.
    EXPECT_TRUE(device.ResetFlags());
    EXPECT_FALSE(device.IsDisabled() || device.GetFlagA() || device.GetFlagB());
    EXPECT_TRUE(device.Load());
    EXPECT_EQ(std::string((const char*)block.data(), 3), "old");
}

// Without the services (offline) both transfers do nothing; the base device never transfers.
TEST_F(SaveDeviceTest, OfflineAndBaseDevicesDoNothing) {
    ::setenv("GRX_ONLINE", "offline", 1);
    EXPECT_FALSE(POnline::init());
    const std::string before = blockBytes();
    EXPECT_FALSE(device.Save());
    EXPECT_FALSE(device.Load());
    EXPECT_EQ(blockBytes(), before);
    EXPECT_FALSE(std::filesystem::exists(temp.path + "/grallox"));

    cTkSaveDevice base;
    base.SetBuffer(block.data(), BLOCK_SIZE);
    EXPECT_FALSE(base.Save());
    EXPECT_FALSE(base.Load());
    EXPECT_EQ(base.GetBuffer(), block.data());
    EXPECT_TRUE(base.IsReady());
    base.Init();
    EXPECT_EQ(base.GetBuffer(), nullptr);
    EXPECT_EQ(base.GetSize(), 0u);
    EXPECT_TRUE(device.IsComplete(0.0f));
}

// A save cut short (here by the file size limit) is printed and leaves the last save whole.
TEST_F(SaveDeviceTest, FailedSaveKeepsTheLastSave) {
    ASSERT_TRUE(POnline::init());
    ASSERT_TRUE(device.Save());
    const std::string last = blockBytes();
    // New content, so the last check can tell the old save from a partly written new one.
    std::fill(block.begin(), block.end(), 0xEE);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, the
    // write fails with an error instead. The limit of 4096 bytes is below the 22776-byte block, so
    // the save breaks off.
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    PrintCapture capture;
    const bool written = device.Save();
    // Put back before the checks, as the limit holds for every file the process writes. Lowering
    // only rlim_cur leaves the hard limit alone, so the old value can be set again.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(capture.output.find("GRX.SAV was not saved"), std::string::npos) << capture.output;
    EXPECT_EQ(temp.read("grallox/remote/GRX.SAV"), last);
}

} // namespace
