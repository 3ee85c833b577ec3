/*
 * Drives the main menu's dialog through its public handlers and checks how it is laid out, how
 * each mode dresses it and what it answers. Show fills in the message and picks the mode, the key
 * handlers then move the choice or close the dialog, and the answer goes to the page as a numbered
 * message. Sounds and page messages land in the fixture's one log, so their order can be compared
 * as well as their content. The last test leaves the menu and comes back, to check that the dialog
 * is made anew for each visit.
 */
#include <string>

#include "game/ui/elements/cTextStyle.h"
#include "game/ui/groups/tests/GroupsFixture.h"

namespace {

using Row = cScreenManager::eRow;

// The main menu's dialog, made by the group's first step, with a recording page that hears its answers.
class MenuDialogTest : public GroupsFixture {
protected:
    // The name given to the recording page begins its log lines, and the key-sequence test filters
    // on "main Notify". The page is put in the group before the row is opened, so the group has a
    // screen from the start.
    MenuDialogTest() {
        FirstScreen(groups.mainMenu, "main");
        StartAt(Row::ROW_MAIN_MENU);
    }

    cMenuDialog& Dialog() { return groups.mainMenu.GetDialog(); }
    // A null text must not reach the string constructor, which would read through it. It becomes
    // "(null)" and so differs from the empty text that Init is expected to give the message and
    // the prompt.
    std::u16string Words(const cUIText& text) { return text.GetText() != nullptr ? text.GetText() : u"(null)"; }
};

TEST_F(MenuDialogTest, InitLaysTheDialogOutAndEndsHidden) {
    ASSERT_TRUE(groups.mainMenu.IsDialogReady());
    cMenuDialog& dialog = Dialog();
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_FALSE(dialog.IsActive());

    const cUIImage& backdrop = dialog.GetBackdrop();
    // The backdrop runs from -50 to 690 across and from -50 to 530 down, so it reaches 50 pixels
    // past each edge of a 640 by 480 screen.
    EXPECT_FLOAT_EQ(backdrop.GetPositionPixels().x, -50.0f);
    EXPECT_FLOAT_EQ(backdrop.GetPositionPixels().y, -50.0f);
    EXPECT_FLOAT_EQ(backdrop.GetWidth(), 740.0f);
    EXPECT_FLOAT_EQ(backdrop.GetHeight(), 580.0f);
    EXPECT_FLOAT_EQ(backdrop.GetCornerColour(0).v[3], 0.9f);
    EXPECT_TRUE(backdrop.IsVisible());

    // The text is held by reference, so the table looks at the live dialog and not at a copy of
    // its elements.
    struct Expected {
        const char* name;
        const cUIText& text;
        float x, y;
        cTextStyle* style;
        bool visible;
        std::u16string words;
    };
    // The two choices stand 80 pixels either side of the centre line at 320. The buttons get their
    // words in Init but stay hidden until a mode wants them; the message and the prompt are
    // visible yet empty, because Show supplies their words.
    const Expected texts[] = {
        {"message", dialog.GetMessage(), 320.0f, 120.0f, &gTextStyleMenu, true, u""},
        {"single", dialog.GetSingleButton(), 320.0f, 240.0f, &gTextStyleMenuHighlight, false, u"string 440"},
        {"choice A", dialog.GetChoiceA(), 240.0f, 240.0f, &gTextStyleMenuHighlight, false, u"string 28"},
        {"choice B", dialog.GetChoiceB(), 400.0f, 240.0f, &gTextStyleMenu, false, u"string 696"},
        {"prompt", dialog.GetPrompt(), 320.0f, 440.0f, &gTextStylePrompt, true, u""},
    };
    for (const Expected& t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_FLOAT_EQ(t.text.GetX(), t.x);
        EXPECT_FLOAT_EQ(t.text.GetY(), t.y);
        EXPECT_EQ(t.text.GetStyle(), t.style);
        EXPECT_EQ(t.text.IsVisible(), t.visible);
        EXPECT_EQ(Words(t.text), t.words);
        EXPECT_EQ(t.text.GetAlignment(), cUIText::ALIGN_CENTRE);
    }
    // Everything is in the element list, the backdrop first, so the dialog draws and releases it.
    EXPECT_EQ(dialog.GetFirstElement(), &backdrop);
}

TEST_F(MenuDialogTest, ShowPicksTheButtonsAndPromptOfItsModeAndTheChoiceItStartsOn) {
    cMenuDialog& dialog = Dialog();
    // Leaves a closed dialog with choice 1 behind, so the first case, which expects choice 0,
    // proves that Show resets the choice and does not keep the last one.
    dialog.Show(u"Quit?", cMenuDialog::MODE_CHOICE);
    dialog.OnRight();
    ASSERT_EQ(dialog.GetChoice(), 1);
    dialog.OnBack();

    // The order of the cases matters because they share one dialog: the last repeats the first
    // after the safe mode has left the choice at 1, and must bring it back to 0.
    struct Case {
        int32_t mode;
        bool single, choices;
        std::u16string prompt;
        int32_t choice;
    };
    for (const Case& c : {Case{cMenuDialog::MODE_CHOICE, false, true, u"string 347", 0},
                          Case{cMenuDialog::MODE_SINGLE, true, false, u"string 803", 0},
                          Case{cMenuDialog::MODE_CHOICE_SAFE, false, true, u"string 347", 1},
                          Case{cMenuDialog::MODE_CHOICE, false, true, u"string 347", 0}}) {
        SCOPED_TRACE(c.mode);
        dialog.Show(u"Saved.", c.mode);
        EXPECT_TRUE(dialog.IsVisible());
        EXPECT_TRUE(dialog.IsActive());
        EXPECT_EQ(dialog.GetChoice(), c.choice);
        // The safe mode reads back as MODE_CHOICE: it differs only in where the highlight starts,
        // and GetMode does not tell the two apart.
        EXPECT_EQ(dialog.GetMode(), c.single ? cMenuDialog::MODE_SINGLE : cMenuDialog::MODE_CHOICE);
        EXPECT_EQ(Words(dialog.GetMessage()), u"Saved.");
        EXPECT_EQ(dialog.GetSingleButton().IsVisible(), c.single);
        EXPECT_EQ(dialog.GetChoiceA().IsVisible(), c.choices);
        EXPECT_EQ(dialog.GetChoiceB().IsVisible(), c.choices);
        EXPECT_EQ(Words(dialog.GetPrompt()), c.prompt);
        // The highlight follows the choice even in single mode, where both choices are hidden and
        // A still carries it.
        EXPECT_EQ(dialog.GetChoiceA().GetStyle(), c.choice == 0 ? &gTextStyleMenuHighlight : &gTextStyleMenu);
        EXPECT_EQ(dialog.GetChoiceB().GetStyle(), c.choice == 1 ? &gTextStyleMenuHighlight : &gTextStyleMenu);
    }
}

// Key sequences after Show: L left, R right, C confirm, B back. What the page heard, the sounds, and the
// dialog afterwards.
TEST_F(MenuDialogTest, MovesConfirmAndBackAnswerByMode) {
    struct Case {
        int32_t mode;
        const char* keys;
        std::vector<std::string> heard;         // the sounds and the page's messages, in order
        bool visible;
        int32_t choice;
    };
    // Message 46 is the single button's answer, 47 the first choice and 48 the second. In modes 1
    // and 2, back answers 48 wherever the highlight is and does not move it: mode 1 with "B" sends
    // 48 while the choice stays 0.
    const Case cases[] = {
        // Mode 0: back does nothing; only confirm closes it.
        {0, "B", {}, true, 0},
        {0, "BC", {"UISound MenuConfirm", "main Notify 46 0"}, false, 0},
        // Left on the first choice and right on the second: no sound, no change.
        {1, "L", {}, true, 0},
        {1, "RR", {"UISound MenuMove"}, true, 1},
        {1, "RLL", {"UISound MenuMove", "UISound MenuMove"}, true, 0},
        {1, "C", {"UISound MenuConfirm", "main Notify 47 0"}, false, 0},
        {1, "RC", {"UISound MenuMove", "UISound MenuConfirm", "main Notify 48 0"}, false, 1},
        {1, "B", {"UISound MenuBack", "main Notify 48 0"}, false, 0},
        // Mode 2 opens on the second choice: a confirm at once is the second answer.
        {2, "C", {"UISound MenuConfirm", "main Notify 48 0"}, false, 1},
        {2, "R", {}, true, 1},
        {2, "LC", {"UISound MenuMove", "UISound MenuConfirm", "main Notify 47 0"}, false, 0},
        {2, "B", {"UISound MenuBack", "main Notify 48 0"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.keys);
        cMenuDialog& dialog = Dialog();
        dialog.Show(u"?", c.mode);
        // Cleared after Show, so that only what the keys cause is compared.
        log.Clear();
        for (const char* key = c.keys; *key != 0; ++key) {
            switch (*key) {
            case 'L': dialog.OnLeft(); break;
            case 'R': dialog.OnRight(); break;
            case 'C': dialog.OnConfirm(); break;
            case 'B': dialog.OnBack(); break;
            default: break;
            }
        }
        std::vector<std::string> heard;
        for (const std::string& line : log.calls) {
            // rfind with position 0 tests for a prefix. Other calls in the log are passed over,
            // while sounds and messages keep their order relative to each other.
            if (line.rfind("UISound", 0) == 0 || line.rfind("main Notify", 0) == 0) {
                heard.push_back(line);
            }
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(dialog.IsVisible(), c.visible);
        // Visible and active go together: a closing key must end both, and a key that does nothing
        // must leave both on.
        EXPECT_EQ(dialog.IsActive(), c.visible);
        EXPECT_EQ(dialog.GetChoice(), c.choice);
        EXPECT_EQ(dialog.GetChoiceA().GetStyle(), c.choice == 0 ? &gTextStyleMenuHighlight : &gTextStyleMenu);
        EXPECT_EQ(dialog.GetChoiceB().GetStyle(), c.choice == 1 ? &gTextStyleMenuHighlight : &gTextStyleMenu);
        // Leave it closed for the next case.
        if (dialog.IsVisible()) {
            // Confirm closes the single mode, whichever mode the case left open. The message this
            // sends is wiped by the next case's Clear.
            dialog.Show(u"?", cMenuDialog::MODE_SINGLE);
            dialog.OnConfirm();
        }
    }
}

TEST_F(MenuDialogTest, TheGroupReleasesTheDialogOnExitAndMakesItAgainOnTheNextVisit) {
    ASSERT_GT(cUIReleaseQueue::Get().GetCount(), 0);
    Back();                                     // to the title
    Frames(2);
    ASSERT_EQ(CurrentRow(), Row::ROW_TITLE);
    // GetDialog is asked only when the dialog is ready. The check holds both when the dialog has
    // gone and when it is made but hidden.
    EXPECT_FALSE(groups.mainMenu.IsDialogReady() && groups.mainMenu.GetDialog().IsVisible());
    // String 440 is the single button's text, fetched when the dialog is made. With the first
    // visit's calls cleared, a count of one means the return made the dialog exactly once.
    log.Clear();
    GoTo(Row::ROW_MAIN_MENU);
    Frames(1);
    EXPECT_TRUE(groups.mainMenu.IsDialogReady());
    EXPECT_EQ(Count("GetString 440"), 1);
    EXPECT_FALSE(groups.mainMenu.GetDialog().IsVisible());
}

} // namespace
