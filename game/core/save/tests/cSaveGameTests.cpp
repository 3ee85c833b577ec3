#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/core/save/cSaveGame.h"
#include "platform/online/POnline.h"
#include "platform/online/POnlineMemory.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;
using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

const char* const SAVE_FILE = "grallox/remote/GRX.SAV";

// The services over a local store in a temporary folder.
struct SaveGameTest : ::testing::Test {
    void SetUp() override {
        ::unsetenv("GRX_ONLINE");
        ::setenv("XDG_DATA_HOME", temp.path.c_str(), 1);
        save = std::make_unique<cSaveGame>();
        save->Init();
    }
    void TearDown() override {
        POnline::shutdown();
        ::unsetenv("GRX_ONLINE");
        ::unsetenv("XDG_DATA_HOME");
    }
    std::string BlockBytes() const {
        return std::string((const char*)save->mProfile.GetBytes(), cProfile::BLOCK_SIZE);
    }

    TempFolder temp;
    std::unique_ptr<cSaveGame> save;
};

TEST_F(SaveGameTest, InitSetsTheOptions) {
    EXPECT_EQ(save->GetBuffer(), nullptr);
    EXPECT_EQ(save->mProfile.GetEffectsVolume(), 1.0f);
    EXPECT_EQ(save->mProfile.GetMusicVolume(), 1.0f);
    EXPECT_EQ(save->mProfile.GetMouseSensitivity(), 150);
    EXPECT_EQ(save->mProfile.GetControlType(), 3);
    EXPECT_TRUE(save->IsReady());
}

// Save writes the block whole with its size stamped; ResetAndLoad gives it back.
TEST_F(SaveGameTest, SaveThenResetAndLoadGivesTheBlockBack) {
    ASSERT_TRUE(POnline::init());
    EXPECT_FALSE(save->ResetAndLoad());                  // no file: first-run progress
    EXPECT_TRUE(save->ValidateLoaded());
    cProfile& profile = save->mProfile;
    profile.SetMusicVolume(0.25f);
    profile.SetLevelScore(5, 123456789012ull, 2);
    profile.SetLevelMedal(5, 3);
    profile.UnlockLevel(5);
    profile.InsertHighScore(250000, false, 20, u"ANA");
    profile.IncrementCounter(7);
    save->SetPendingScore(99);
    ASSERT_TRUE(save->Save());
    EXPECT_EQ(profile.GetSizeField(), 22776);
    const std::string saved = BlockBytes();
    EXPECT_EQ(temp.read(SAVE_FILE), saved);

    auto loaded = std::make_unique<cSaveGame>();
    loaded->Init();
    EXPECT_TRUE(loaded->ResetAndLoad());
    EXPECT_TRUE(loaded->ValidateLoaded());
    EXPECT_EQ(std::string((const char*)loaded->mProfile.GetBytes(), cProfile::BLOCK_SIZE), saved);
    EXPECT_EQ(loaded->mProfile.GetMusicVolume(), 0.25f);
    EXPECT_EQ(loaded->GetPendingScore(), 0u);            // kept in memory only
}

// The first levels are opened again after a load, whatever the file says.
TEST_F(SaveGameTest, LoadReopensTheFirstLevels) {
    ASSERT_TRUE(POnline::init());
    save->ResetAndLoad();
    save->mProfile.GetBytes()[cProfile::OFFSET_LEVEL_UNLOCKED + 7] = 0;
    ASSERT_TRUE(save->Save());
    save->mProfile.GetBytes()[cProfile::OFFSET_LEVEL_UNLOCKED + 7] = 0;
    EXPECT_TRUE(save->ResetAndLoad());
    EXPECT_TRUE(save->mProfile.IsLevelUnlocked(7));
}

// Records that are not this layout's, and files of another length.
TEST_F(SaveGameTest, LoadedBlocksAreJudged) {
    ASSERT_TRUE(POnline::init());
    save->ResetAndLoad();
    cProfile& profile = save->mProfile;

    // Size field 0 (never saved by this layout): kept as it is.
    profile.SetLevelScore(9, 77, 0);
    profile.SetSizeField(0);
    std::string before = BlockBytes();
    EXPECT_TRUE(save->ValidateLoaded());
    EXPECT_EQ(BlockBytes(), before);

    // Another size value: the earlier layout, converted (its level 3 goes to level 4, variant 1).
    uint64_t earlier = 4321;
    memcpy(profile.GetBytes() + 32 + 8 * 3, &earlier, 8);
    profile.SetSizeField(5000);
    EXPECT_TRUE(save->ValidateLoaded());
    EXPECT_EQ(profile.GetLevelScore(4, 1), 4321u);
    EXPECT_EQ(profile.GetLevelScore(9, 0), 0u);

    // A short file fills the start of a first-run block; a long one only the block.
    temp.write(SAVE_FILE, std::string(100, '\x02'));
    EXPECT_TRUE(save->ResetAndLoad());
    EXPECT_EQ(BlockBytes().substr(0, 100), std::string(100, '\x02'));
    EXPECT_EQ(profile.GetHighScore(0, 0), 100000u);
    EXPECT_EQ(profile.GetSizeField(), 0);
    temp.write(SAVE_FILE, std::string(30000, '\x01'));
    EXPECT_TRUE(save->ResetAndLoad());
    // Bytes of 1 everywhere: a size field of the earlier layout, medals of 0x01010101 clamped and every
    // name cut to 15 units.
    EXPECT_TRUE(save->ValidateLoaded());
    for (int level = 0; level < 48; level++) {
        EXPECT_LE(profile.GetLevelMedal(level), 4);
    }
    EXPECT_EQ(profile.GetChallengeMedal(21), 0);           // challenges 10 to 21 are not read
    char16_t name[cProfile::NAME_UNITS];
    profile.GetHighScoreName(47, 9, name);
    EXPECT_EQ(std::u16string(name), std::u16string(15, (char16_t)0x0101));
}

// A save that fails (the services refuse the write) reports it and leaves the last save whole.
TEST_F(SaveGameTest, FailedSaveKeepsTheLastSave) {
    ::setenv("GRX_ONLINE", "memory", 1);
    ASSERT_TRUE(POnline::init());
    save->ResetAndLoad();
    ASSERT_TRUE(save->Save());
    const std::string last = BlockBytes();

    save->mProfile.UnlockLevel(4);
    POnline::memory()->faults.failWrites = true;
    PrintCapture capture;
    EXPECT_FALSE(save->Save());
    POnline::memory()->faults.failWrites = false;

    auto loaded = std::make_unique<cSaveGame>();
    EXPECT_TRUE(loaded->ResetAndLoad());
    EXPECT_EQ(std::string((const char*)loaded->mProfile.GetBytes(), cProfile::BLOCK_SIZE), last);
}

TEST_F(SaveGameTest, ResetOptionsAndResetGiveFirstRunState) {
    ASSERT_TRUE(POnline::init());
    cProfile& profile = save->mProfile;
    profile.SetMouseSensitivity(20);
    profile.SetControlType(1);
    profile.SetEffectsVolume(0.5f);
    profile.SetChallengeMedal(0, 3);
    EXPECT_TRUE(save->ResetOptions());
    EXPECT_EQ(profile.GetMouseSensitivity(), 150);
    EXPECT_EQ(profile.GetControlType(), 3);
    EXPECT_EQ(profile.GetEffectsVolume(), 1.0f);
    EXPECT_EQ(profile.GetChallengeMedal(0), 0);
    EXPECT_EQ(temp.read(SAVE_FILE), BlockBytes());

    profile.SetMouseSensitivity(20);
    profile.UnlockLevel(5);
    EXPECT_TRUE(save->Reset(0.0f));
    EXPECT_FALSE(profile.IsLevelUnlocked(5));
    EXPECT_EQ(profile.GetMouseSensitivity(), 20);
    EXPECT_EQ(save->GetBuffer(), profile.GetBytes());
    EXPECT_EQ(save->GetSize(), 22776u);
}

} // namespace
