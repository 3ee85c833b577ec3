/*
 * Drives a challenge chooser through key presses and checks what it shows, writes, sounds and
 * sends. The fixture gives the shared text styles a font built in memory, so text widths can be
 * measured; each test then writes the profile, calls Reset and Init on a screen, and presses keys.
 * Results are read back from two sides: the screen's own elements, and the log the fixture keeps
 * of calls. Profile and log outlive a single screen, so the table-driven test sets or clears them
 * around each case.
 */
#include <array>
#include <string>

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/frontend/cChallengeSelectScreen.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

// The chooser over a record with the first-run unlocks (the first challenge) and the shared styles over a font
// made here, so texts have widths.
class ChallengeSelectScreen : public SelectionFixture {
protected:
    // A constructor cannot use gtest's fatal assertions, so a failed parse is reported with EXPECT
    // and the setup still goes on to define the styles.
    ChallengeSelectScreen() {
        cTestFontBytes bytes;
        bytes.sameHeight = true;
        const std::string file = bytes.Build(false);
        EXPECT_TRUE(font.Parse((const uint8_t*)file.data(), file.size(), false));
        DefineTextStylesStep1(&font, &font);
        DefineTextStylesStep2(&font, &font);
    }
    // This body runs before the font member is destroyed, so the fonts are forgotten while the
    // object the styles were given still exists.
    ~ChallengeSelectScreen() override { ForgetFonts(); }

    // The centre of a centred image in virtual pixels.
    static std::array<float, 2> Centre(const cUIImage& image) {
        // Position and normal size are fractions of the screen, scaled here to 640 by 480. An x of
        // 0.4 with a width of 0.2 has its centre at 0.5, which is 320 px.
        return {(image.GetX() + image.GetNormalWidth() * 0.5f) * 640.0f,
                (image.GetY() + image.GetNormalHeight() * 0.5f) * 480.0f};
    }

    // The styles are given this object's address, so it is a fixture member and outlives the
    // screens local to each test.
    cFont font;
};

TEST_F(ChallengeSelectScreen, InitLaysOutTheFirstChallenge) {
    cChallengeSelectScreen screen;
    screen.Reset();
    screen.Init(&owner, 0);
    EXPECT_TRUE(screen.IsActive());
    EXPECT_EQ(screen.GetCurrent(), 0);
    EXPECT_EQ(Words(screen.GetName()), Word(170));
    EXPECT_FLOAT_EQ(screen.GetName().GetX(), 320.0f);
    EXPECT_FLOAT_EQ(screen.GetName().GetY(), 150.0f);
    EXPECT_EQ(Words(screen.GetDescription()), Word(87));
    EXPECT_FLOAT_EQ(screen.GetDescription().GetX(), 100.0f);
    EXPECT_FLOAT_EQ(screen.GetDescription().GetY(), 235.0f);
    EXPECT_EQ(screen.GetDescription().GetAlignment(), cUIText::ALIGN_LEFT);
    EXPECT_STREQ(StyleName(screen.GetDescription().GetStyle()), "prompt");
    EXPECT_STREQ(StyleName(screen.GetScore().GetStyle()), "figure");
    EXPECT_STREQ(StyleName(screen.GetLockHint().GetStyle()), "prompt");
    // Score and lock hint share one place, which works because a challenge shows one or the other,
    // as the key cases below check.
    for (const cUIText* text : {&screen.GetScore(), &screen.GetLockHint()}) {
        EXPECT_FLOAT_EQ(text->GetX(), 320.0f);
        EXPECT_FLOAT_EQ(text->GetY(), 320.0f);
    }
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 0");
}

// The chooser's edge cases from a fresh Init each: the keys, the challenge, what was played, written and sent,
// the name's style, the padlock, the lock hint, the medals and the two arrows.
TEST_F(ChallengeSelectScreen, KeysMoveThroughTheChallengesAndOnlyOpenOnesStart) {
    struct Case {
        const char* name;
        bool unlocked;
        // Written at the index in current, so it belongs to the challenge where the keys end, not
        // to the one selected at Init.
        int32_t medal;                          // of the challenge reached, set before Init
        // One press per character: D down, U up, C confirm, B back.
        const char* keys;
        // Counted from 0, so challenge 11 is 10.
        int32_t current;
        // The logged calls in order, joined by " | "; an empty string means the keys caused none.
        const char* calls;
        bool open;                              // the name's style, the padlock, medals and score against the hint
        // One digit per medal image, 0 to 3, with 1 for visible.
        const char* medals;
        const char* arrows;                     // up, down
    };
    // Take "DC" with the unlock off: D moves from 0 to 1 and logs MenuMove, then C finds challenge
    // 2 closed and logs MenuLock, with no level number set and no message sent. With the unlock
    // on, the same C logs MenuConfirm, sets level number 1 and sends challenge2.bin, the file
    // number being the index plus one.
    const Case cases[] = {
        {"challenge 1 is open with the first-run unlocks", false, 0, "C", 0,
         "MenuConfirm | SetLevelNumber 0 | SetWeaponSetChoice 0 | "
         "Message 5 Assets/GameData/Levels/Scripts/challenge1.bin",
         true, "1110", "01"},
        {"challenge 2 is closed without its unlock", false, 0, "DC", 1, "MenuMove | MenuLock", false, "0000", "11"},
        {"challenge 2 starts with the switch", true, 0, "DC", 1,
         "MenuMove | MenuConfirm | SetLevelNumber 1 | SetWeaponSetChoice 0 | "
         "Message 5 Assets/GameData/Levels/Scripts/challenge2.bin",
         true, "1110", "11"},
        {"a closed challenge shows its developers' medal from gold", false, 3, "D", 1, "MenuMove", false, "0001",
         "11"},
        {"challenge 11 is always open", false, 0, "DDDDDDDDDDC", 10,
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | "
         "MenuMove | MenuConfirm | SetLevelNumber 10 | SetWeaponSetChoice 0 | "
         "Message 5 Assets/GameData/Levels/Scripts/challenge11.bin",
         true, "1110", "11"},
        {"down on challenge 22 keeps it without sound", false, 4, "DDDDDDDDDDDDDDDDDDDDDD", 21,
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | "
         "MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | MenuMove | "
         "MenuMove | MenuMove | MenuMove",
         true, "1111", "10"},
        {"up on challenge 1 keeps it without sound", false, 0, "U", 0, "", true, "1110", "01"},
        {"back leaves without sound", false, 0, "B", 0, "Message 21 0", true, "1110", "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in both directions for each case, since the case that turns the unlock on is
        // followed by ones that need it off.
        SetLevelsUnlocked(c.unlocked);
        profile.SetChallengeMedal(c.current, c.medal);
        cChallengeSelectScreen screen;
        screen.Reset();
        screen.Init(&owner, 0);
        // Cleared after Init, so Calls() holds just what the keys caused.
        log.Clear();
        Press(screen, c.keys);

        EXPECT_EQ(screen.GetCurrent(), c.current);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_STREQ(StyleName(screen.GetName().GetStyle()), c.open ? "highlight" : "locked highlight");
        EXPECT_EQ(screen.GetPadlock().IsVisible(), !c.open);
        EXPECT_EQ(screen.GetScore().IsVisible(), c.open);
        EXPECT_EQ(screen.GetLockHint().IsVisible(), !c.open);
        if (!c.open) {
            EXPECT_EQ(Words(screen.GetLockHint()), Word(cChallengeSelectScreen::HINTS[c.current]));
        }
        EXPECT_EQ(Shown(std::array{&screen.GetMedal(0), &screen.GetMedal(1), &screen.GetMedal(2), &screen.GetMedal(3)}),
                  c.medals);
        EXPECT_EQ(Shown(std::array{&screen.GetArrow(0), &screen.GetArrow(1)}), c.arrows);
        EXPECT_EQ(Words(screen.GetName()), Word(cChallengeSelectScreen::NAMES[c.current]));
        EXPECT_EQ(Words(screen.GetDescription()), Word(cChallengeSelectScreen::DESCRIPTIONS[c.current]));
        // The profile is shared by all cases; without this, the medal of 3 on challenge 2 would
        // still be there when later cases run.
        profile.SetChallengeMedal(c.current, 0);
    }
}

// The arrows sit 15 px above the name and 15 px below its lines; the padlock sits at the name's x plus its width; the score line uses the 128-unit buffers.
TEST_F(ChallengeSelectScreen, ArrowsAndPadlockFollowTheName) {
    // Larger than 32 bits can hold, so a score narrowed on its way to the text would come out as
    // 1,286,608,618.
    profile.SetChallengeScore(1, 9876543210ull);
    cChallengeSelectScreen screen;
    screen.Reset();
    screen.Init(&owner, 0);
    Press(screen, "D");
    const cUIText& name = screen.GetName();
    // With a width of 0 the padlock would be expected at 320 itself, and the check could not tell
    // whether it follows the name.
    ASSERT_GT(name.GetWidth(), 0.0f);
    // The lower arrow's expected place adds one line height, which holds for a one-line name.
    ASSERT_EQ(name.GetLineCount(), 1);
    // Challenge 2 is closed here, so the name is drawn in the locked style and its size is the one
    // that counts.
    const float size = gTextStyleMenuLockedHighlight.GetSize();
    EXPECT_NEAR(Centre(screen.GetArrow(0))[0], 320.0f, 1e-3f);
    EXPECT_NEAR(Centre(screen.GetArrow(0))[1], 150.0f - 15.0f, 1e-3f);
    EXPECT_NEAR(Centre(screen.GetArrow(1))[1], 150.0f + size + 15.0f, 1e-3f);
    // The width is a fraction of the screen too: 0.25 would be 160 px and put the padlock's centre
    // at 480.
    const float right = 320.0f + name.GetWidth() * 640.0f;
    EXPECT_NEAR(Centre(screen.GetPadlock())[0], right, 1e-2f);
    EXPECT_NEAR(Centre(screen.GetPadlock())[1], 166.0f, 1e-3f);
    // The score text is filled in although the challenge is closed and its score line hidden.
    EXPECT_EQ(Words(screen.GetScore()), Word(735) + u": 9,876,543,210");
}

} // namespace
