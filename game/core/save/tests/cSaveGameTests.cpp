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

    // The earlier layout with its reward bytes set (they lie where this layout's later challenge medals would):
    // a record of that layout, converted, not a damaged file.
    std::string earlierFile(cProfile::BLOCK_SIZE, '\0');
    const int32_t earlierSize = 5000;
    memcpy(&earlierFile[cProfile::OFFSET_SIZE], &earlierSize, sizeof(earlierSize));
    memset(&earlierFile[566], 0xFF, 8);
    temp.write(SAVE_FILE, earlierFile);
    EXPECT_TRUE(save->ResetAndLoad());
    EXPECT_TRUE(save->ValidateLoaded());

    // A whole block of this layout whose medals and names run out of their bounds: kept, made safe.
    std::string ones(cProfile::BLOCK_SIZE, '\x01');
    const int32_t stamp = (int32_t)cProfile::BLOCK_SIZE;
    memcpy(&ones[cProfile::OFFSET_SIZE], &stamp, sizeof(stamp));
    temp.write(SAVE_FILE, ones);
    EXPECT_TRUE(save->ResetAndLoad());
    EXPECT_TRUE(save->ValidateLoaded());
    for (int level = 0; level < 48; level++) {
        EXPECT_LE(profile.GetLevelMedal(level), 4);
    }
    char16_t name[cProfile::NAME_UNITS];
    profile.GetHighScoreName(47, 9, name);
    EXPECT_EQ(std::u16string(name), std::u16string(15, (char16_t)0x0101));
}

// A file that is no record (cut, random, all 0xFF, a megabyte, empty) is replaced by a first-run record, and
// its bytes are kept beside it as GRX.SAV.damaged (one copy, the newest) before anything overwrites it; the
// message names the copy. The next save writes the new record and leaves the copy.
TEST_F(SaveGameTest, ADamagedFileIsKeptAsideAndReplacedByANewRecord) {
    ASSERT_TRUE(POnline::init());
    std::string random(cProfile::BLOCK_SIZE, '\0');
    uint32_t state = 12345;
    for (char& byte : random) {
        state = state * 1103515245u + 12345u;
        byte = (char)(state >> 24);
    }
    std::string saved(cProfile::BLOCK_SIZE, '\0');
    {
        auto fresh = std::make_unique<cSaveGame>();
        fresh->Init();
        fresh->ResetAndLoad();
        fresh->mProfile.SetSizeField(0);
        saved = std::string((const char*)fresh->mProfile.GetBytes(), cProfile::BLOCK_SIZE);
    }
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut", saved.substr(0, 20000), "shorter than a record"},
        {"random", random, "neither this record's layout nor the earlier one"},
        {"all 0xFF", std::string(cProfile::BLOCK_SIZE, '\xff'), "neither this record's layout nor the earlier one"},
        {"a megabyte", std::string(1u << 20, 'x'), "longer than a record"},
        {"empty", "", "shorter than a record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp.write(SAVE_FILE, c.bytes);
        PrintCapture print;
        EXPECT_FALSE(save->ResetAndLoad());
        EXPECT_FALSE(save->ValidateLoaded());
        EXPECT_TRUE(BlockBytes() == saved) << "a first-run record";
        EXPECT_TRUE(temp.read(std::string(SAVE_FILE) + ".damaged") == c.bytes);
        EXPECT_EQ(print.output, std::string("cTkSteamSaveDevice: GRX.SAV is damaged (") + c.reason +
                                    "); its bytes are kept as GRX.SAV.damaged beside it, and a new record takes "
                                    "its place\n");
        EXPECT_TRUE(temp.read(SAVE_FILE) == c.bytes) << "untouched until the next save";
        ASSERT_TRUE(save->Save());
        EXPECT_EQ(temp.read(SAVE_FILE).size(), cProfile::BLOCK_SIZE);
        EXPECT_TRUE(temp.read(std::string(SAVE_FILE) + ".damaged") == c.bytes);
        EXPECT_TRUE(save->ResetAndLoad());
        EXPECT_TRUE(save->ValidateLoaded());
    }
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
