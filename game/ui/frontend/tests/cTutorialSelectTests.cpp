#include <set>
#include <string>

#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/frontend/cTutorialSelect.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

class TutorialSelect : public SelectionFixture {
protected:
    TutorialSelect() {
        screen.Reset();
        screen.Init(&owner, 0);
        log.calls.clear();
    }
    ~TutorialSelect() override { cUIReleaseQueue::Get().Reset(); }

    void Open(int32_t index) { profile.GetBytes()[cProfile::OFFSET_REWARDS_A + index] = 1; }

    cTutorialListScreen screen;
};

// The records: the loading group, Tutorial_1 to Tutorial_8 in the scripts folder, 0.
TEST(TutorialRecords, NameTheLoadingGroupAndTheEightScriptsInOrder) {
    for (int32_t i = 0; i < cTutorialListScreen::TUTORIAL_COUNT; ++i) {
        const cLevelRecord& record = cTutorialListScreen::RECORDS[i];
        EXPECT_EQ(record.groupId, cScreenManager::GetGroupId(cScreenManager::ROW_FRONT_END));
        EXPECT_EQ(std::string(record.scriptPath),
                  "Assets/GameData/Levels/Scripts/Tutorial_" + std::to_string(i + 1) + ".bin");
        EXPECT_EQ(record.reserved, 0u);
    }
}

// Up and down step through the tutorials with "MenuMove" and are silent at either end; the arrows show
// where a step is possible; the name and description follow.
TEST_F(TutorialSelect, StepsAreSilentAtEitherEndAndTheArrowsFollow) {
    struct Case {
        const char* keys;
        int32_t index;
        const char* sounds;
        const char* arrows;                     // up, down shown
    };
    const Case cases[] = {
        {"U", 0, "", "01"},
        {"D", 1, "MenuMove", "11"},
        {"DDDDDDD", 7, "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove", "10"},
        {"DDDDDDDD", 7, "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove", "10"},
        {"DU", 0, "MenuMove | MenuMove", "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        cUIReleaseQueue::Get().Flush();
        screen.Init(&owner, 0);
        log.calls.clear();
        Press(screen, c.keys);
        EXPECT_EQ(screen.GetIndex(), c.index);
        EXPECT_EQ(Calls(), c.sounds);
        EXPECT_EQ(Shown(std::initializer_list<const cUIImage*>{&screen.GetArrow(0), &screen.GetArrow(1)}), c.arrows);
        EXPECT_EQ(Words(screen.GetName()), Word(cTutorialListScreen::NAMES[c.index]));
        EXPECT_EQ(Words(screen.GetDescription()), Word(cTutorialListScreen::DESCRIPTIONS[c.index]));
    }
}

// A locked tutorial shows the padlock in the locked style and confirm plays "MenuLock" only; its unlock byte
// opens it alone (a new record opens the first); the levels-unlocked switch opens all.
TEST_F(TutorialSelect, LockedTutorialsShowThePadlockAndRefuseWithTheLockSound) {
    Open(1);
    struct Case {
        const char* name;
        bool levelsSwitch;
        const char* open;                       // tutorials 0..7
    };
    const Case cases[] = {{"record", false, "11000000"}, {"levels switch", true, "11111111"}};
    std::set<float> padlockY;                   // the padlock keeps its line whatever the steps
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevelsUnlocked(c.levelsSwitch);
        cUIReleaseQueue::Get().Flush();
        screen.Init(&owner, 0);
        std::string open;
        for (int32_t i = 0; i < cTutorialListScreen::TUTORIAL_COUNT; ++i) {
            open += screen.IsOpen(i) ? '1' : '0';
        }
        EXPECT_EQ(open, c.open);
        // Each tutorial as shown: style and padlock.
        for (int32_t i = 0; i < cTutorialListScreen::TUTORIAL_COUNT; ++i) {
            const bool isOpen = c.open[i] == '1';
            EXPECT_STREQ(StyleName(screen.GetName().GetStyle()), isOpen ? "highlight" : "locked highlight") << i;
            EXPECT_EQ(screen.GetPadlock().IsVisible(), !isOpen) << i;
            padlockY.insert(screen.GetPadlock().GetPositionPixels().y);
            screen.OnDown();
        }
    }

    EXPECT_EQ(padlockY.size(), 1u);

    SetLevelsUnlocked(false);
    cUIReleaseQueue::Get().Flush();
    screen.Init(&owner, 0);
    Press(screen, "DD");
    log.calls.clear();
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "MenuLock");
    EXPECT_EQ(owner.lastRecord, nullptr);
}

// Confirm on an open tutorial: the confirm sound, the loadout 0 and the level index written, then 5 with the
// tutorial's record. Back sends 21 without a sound.
TEST_F(TutorialSelect, ConfirmSendsTheTutorialRecordAndBackIsSilent) {
    Open(0);
    Open(2);
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "MenuConfirm | SetLevelNumber 0 | SetWeaponSetChoice 0 | "
                       "Message 5 Assets/GameData/Levels/Scripts/Tutorial_1.bin");
    EXPECT_EQ(owner.lastRecord, &cTutorialListScreen::RECORDS[0]);

    Press(screen, "DD");
    log.calls.clear();
    screen.OnConfirm();
    EXPECT_EQ(Calls(), "MenuConfirm | SetLevelNumber 2 | SetWeaponSetChoice 0 | "
                       "Message 5 Assets/GameData/Levels/Scripts/Tutorial_3.bin");

    log.calls.clear();
    screen.OnBack();
    EXPECT_EQ(Calls(), "Message 21 0");
}

// The page: title 714, footer 175, the list started as its active child.
TEST_F(TutorialSelect, PageFramesTheList) {
    cTutorialSelectPage page;
    page.Reset();
    page.Init(&owner, 0);
    EXPECT_EQ(Words(page.GetTitle()), Word(714));
    EXPECT_EQ(std::u16string(page.GetPromptBuffer()), Word(175));
    EXPECT_EQ(page.GetFirstChild(), &page.GetScreen());
    EXPECT_TRUE(page.GetScreen().IsActive());
    EXPECT_EQ(page.GetScreen().GetIndex(), 0);
}

} // namespace
