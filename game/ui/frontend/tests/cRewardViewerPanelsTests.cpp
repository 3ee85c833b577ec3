#include <cstring>
#include <string>

#include "game/ui/cUIImageLists.h"
#include "game/ui/frontend/cRewardViewerPanels.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

using RewardViewers = SelectionFixture;

// The gallery walks its ten entries with wrap-around both ways; a locked entry shows the blackboard with its own
// caption, an unlocked one its picture; every turn plays "MenuMove".
TEST_F(RewardViewers, GalleryTurnsWithWrapAndShowsLockedEntriesWithTheirCaption) {
    profile.SetRewardFlag(cProfile::REWARDS_C, 0);
    profile.SetRewardFlag(cProfile::REWARDS_C, 9);
    cGalleryPanel gallery;
    gallery.Reset();
    gallery.Init(&owner, 0);
    const int32_t blackboard = UIImageRow("unlock_blackboard.dds");
    const struct {
        char key;                               // the press before the check; 0: none (just opened)
        int32_t index;
        int32_t picture;
        uint32_t caption;
    } steps[] = {
        {0, 0, UIImageRow("unlock_render_main_char.dds"), 413},
        {'L', 9, UIImageRow("unlock_concept_props.dds"), 321},       // left from the first shows the last
        {'L', 8, blackboard, 292},
        {'R', 9, UIImageRow("unlock_concept_props.dds"), 321},
        {'R', 0, UIImageRow("unlock_render_main_char.dds"), 413},    // right from the last wraps to the first
        {'R', 1, blackboard, 558},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        const char keys[2] = {step.key, 0};
        log.calls.clear();
        Press(gallery, keys);
        EXPECT_EQ(gallery.GetIndex(), step.index);
        EXPECT_EQ(gallery.GetPictureRow(), step.picture);
        EXPECT_EQ(Words(gallery.GetCaption()), Word(step.caption));
        EXPECT_TRUE(gallery.GetCaption().IsVisible());
        EXPECT_EQ(Calls(), step.key == 0 ? "" : "MenuMove");
    }
}

// The biographies: three entries; a locked one shows the locked portrait and description 681 under its own
// name.
TEST_F(RewardViewers, BiographyShowsLockedEntriesWithTheLockedPortraitAndTheirName) {
    profile.SetRewardFlag(cProfile::REWARDS_D, 1);
    cBiographyPanel biography;
    biography.Reset();
    biography.Init(&owner, 0);
    const int32_t locked = UIImageRow("unlock_bio_locked.dds");
    const struct {
        char key;
        int32_t index;
        int32_t portrait;
        uint32_t description, name;
    } steps[] = {
        {0, 0, locked, 681, 808},
        {'L', 2, locked, 681, 461},
        {'R', 0, locked, 681, 808},
        {'R', 1, UIImageRow("unlock_bio_second_char.dds"), 354, 901},
        {'R', 2, locked, 681, 461},
        {'R', 0, locked, 681, 808},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        const char keys[2] = {step.key, 0};
        Press(biography, keys);
        EXPECT_EQ(biography.GetIndex(), step.index);
        EXPECT_EQ(biography.GetPortraitRow(), step.portrait);
        EXPECT_EQ(Words(biography.GetDescription()), Word(step.description));
        EXPECT_EQ(Words(biography.GetName()), Word(step.name));
    }
    // The layout: the tweakables' places, the description left aligned with its line width.
    EXPECT_FLOAT_EQ(biography.GetDescription().GetX(), 320.0f);
    EXPECT_FLOAT_EQ(biography.GetDescription().GetY(), 132.0f);
    EXPECT_EQ(biography.GetDescription().GetAlignment(), cUIText::ALIGN_LEFT);
    EXPECT_STREQ(StyleName(biography.GetDescription().GetStyle()), "prompt");
    EXPECT_FLOAT_EQ(biography.GetName().GetX(), 420.0f);
    EXPECT_STREQ(StyleName(biography.GetName().GetStyle()), "figure");
    EXPECT_FLOAT_EQ(biography.GetPortrait().GetWidth(), 128.0f);
}

// The developer switch shows every entry of both viewers unlocked and leaves the record's bytes as they were.
TEST_F(RewardViewers, TheRewardsSwitchUnlocksEveryEntryWithoutChangingTheRecord) {
    debugFlags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 1;
    uint8_t before[cProfile::BLOCK_SIZE];
    std::memcpy(before, profile.GetBytes(), sizeof(before));
    cGalleryPanel gallery;
    gallery.Reset();
    gallery.Init(&owner, 0);
    for (int32_t i = 0; i < cGalleryPanel::ENTRY_COUNT; ++i) {
        EXPECT_EQ(gallery.GetPictureRow(), cGalleryPanel::ENTRIES[i].picture) << i;
        gallery.OnRight();
    }
    cBiographyPanel biography;
    biography.Reset();
    biography.Init(&owner, 0);
    for (int32_t i = 0; i < cBiographyPanel::ENTRY_COUNT; ++i) {
        EXPECT_EQ(biography.GetPortraitRow(), cBiographyPanel::ENTRIES[i].portrait) << i;
        EXPECT_EQ(Words(biography.GetDescription()), Word(cBiographyPanel::ENTRIES[i].description)) << i;
        biography.OnRight();
    }
    EXPECT_EQ(std::memcmp(before, profile.GetBytes(), sizeof(before)), 0);

    // Switched off again, the same record shows them locked.
    debugFlags[cProfile::DEBUG_FLAG_REWARDS_UNLOCKED] = 0;
    gallery.Refresh();
    EXPECT_EQ(gallery.GetPictureRow(), cGalleryPanel::LOCKED_PICTURE);
}

// Back plays "MenuBack" and sends 21 with 0; a new opening starts on the first entry again; the arrows keep
// pulsing while both are shown.
TEST_F(RewardViewers, BackLeavesReopeningRestartsAndArrowsPulse) {
    cGalleryPanel gallery;
    gallery.Reset();
    gallery.Init(&owner, 0);
    Press(gallery, "RR");
    log.calls.clear();
    gallery.OnBack();
    EXPECT_EQ(Calls(), "MenuBack | Message 21 0");
    gallery.ReleaseResources();                 // the group's exit
    gallery.Init(&owner, 0);
    EXPECT_EQ(gallery.GetIndex(), 0);

    EXPECT_FALSE(gallery.GetArrow(0).IsPulsing());
    gallery.Update(0.1f);
    EXPECT_TRUE(gallery.GetArrow(0).IsPulsing());
    EXPECT_TRUE(gallery.GetArrow(1).IsPulsing());
    for (int i = 0; i < 40; ++i) {              // 4 s: past two pulses
        gallery.Update(0.1f);
        EXPECT_TRUE(gallery.GetArrow(0).IsPulsing()) << i;
    }
    EXPECT_FLOAT_EQ(gallery.GetArrow(0).GetPositionPixels().x + 8.0f, 133.333f);
    EXPECT_FLOAT_EQ(gallery.GetArrow(1).GetPositionPixels().x + 8.0f, 506.667f);
}

} // namespace
