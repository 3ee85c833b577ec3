/*
 * Drives a list screen directly through its handlers, on a started manager, and checks what can be
 * observed: the current row, the row styles and positions, and the log of sounds and forwarded
 * messages. The fixture lends the menu styles a test font and fills the list, clearing the log
 * last so that only the test's own actions count. Most behaviour sits in one table of key strings;
 * two further tests cover refused rows and the slide. The manager's forward flag is shared state
 * that decides the slide direction, so it is set before each list is filled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "game/ui/screens/cUIMenu.h"
#include "game/ui/screens/tests/ScreensUIFixture.h"

using VRDX::PVector4;

namespace {

// One step at 60 updates a second; 2000 px/s then moves the list 33.3 px.
constexpr float FRAME = 1.0f / 60.0f;
// Sizes the items, texts and row arrays alike, so Fill must not be given a larger count.
constexpr int MAX_ITEMS = 10;

// A list of up to ten rows over the started manager; the menu style has a font, so rows have widths.
class ListScreen : public ScreensUIFixture {
protected:
    // The styles are globals, so their fonts are remembered here and put back by the destructor.
    // EXPECT is used because a fatal ASSERT returns from its function and cannot be used in a
    // constructor.
    ListScreen() {
        cTestFontBytes bytes;
        bytes.sameHeight = true;
        mFontFile = bytes.Build(false);
        EXPECT_TRUE(font.Parse((const uint8_t*)mFontFile.data(), mFontFile.size(), false));
        for (int i = 0; i < 4; ++i) {
            mFonts[i] = MENU_STYLES[i]->GetFont();
            (void)MENU_STYLES[i]->SetFont(&font);
        }
    }
    // Without this the global styles would still point at the font member after it is destroyed
    // with the fixture.
    ~ListScreen() override {
        list.ReleaseResources();
        for (int i = 0; i < 4; ++i) {
            (void)MENU_STYLES[i]->SetFont(mFonts[i]);
        }
    }

    // The standard list filled with count rows; row i says "ROW i" (wider as i grows) and carries message 40
    // with the record; the rows in locked are locked.
    void Fill(int count, bool horizontal, std::vector<int> locked = {}) {
        list.Reset();
        list.Setup(&manager, horizontal);
        for (int i = 0; i < count; ++i) {
            // Row 0 reads "ROW I" and row 2 "ROW III". The descriptions below point into these
            // strings, and the items keep the pointer, so the strings live in the fixture and not
            // in this loop.
            mTexts[i] = u"ROW " + std::u16string(i + 1, u'I');
            mRows[i] = {mTexts[i].c_str(), cScreenMessages::MSG_MENU_PAGE, (uintptr_t)&record, 0};
            for (int l : locked) {
                // Sets the flag on a match and otherwise keeps it, so with {1} row 1 ends at 1 and
                // the others stay at 0.
                mRows[i].locked = l == i ? 1 : mRows[i].locked;
            }
            list.SetItem(&items[i], &mRows[i]);
        }
        list.SetActive(true);
        // Drops whatever the setup and an earlier SetForward logged.
        log.Clear();
    }

    cFont font;
    cUIListScreen list;
    cUIMenuItem items[MAX_ITEMS];
    // Its address is the parameter each filled row sends, so the expected log line is built from
    // that address.
    cLevelRecord record;

private:
    std::string mFontFile;
    static inline cTextStyle* const MENU_STYLES[4] = {&gTextStyleMenu, &gTextStyleMenuHighlight, &gTextStyleMenuLocked,
                                                      &gTextStyleMenuLockedHighlight};
    // The styles' former fonts, by the same index as MENU_STYLES.
    cFont* mFonts[4] = {};
    std::u16string mTexts[MAX_ITEMS];
    cUIMenuItemDesc mRows[MAX_ITEMS];
};

// Each case plays its keys on a freshly filled list, then compares the current row, the whole log
// in order, and the highlights. The case's own check runs last because some of them change the
// list again, by moving or refilling it.
TEST_F(ListScreen, SelectionSoundsMessagesStylesAndPlacement) {
    using Check = std::function<void()>;
    const std::string move = "PlaySound MenuMove";
    const struct {
        const char* name;
        int count;
        bool horizontal;
        bool windowed;
        std::vector<int> locked;
        // Spaces only group the keys for reading; the switch skips them.
        const char* keys;                       // U D L R: moves, C confirm, B back
        int current;
        std::vector<std::string> calls;         // sounds and what the start-up group's screen heard
        Check check;
    } cases[] = {
        {"vertical: down from the last wraps to the first", 3, false, false, {}, "DD D", 0, {move, move, move}, {}},
        {"vertical: up from the first wraps to the last", 3, false, false, {}, "U", 2, {move}, {}},
        {"vertical lists ignore left and right", 3, false, false, {}, "LR", 0, {}, {}},
        {"horizontal lists move with left and right, the sound first", 3, true, false, {}, "RRR L", 2,
         {move, move, move, move}, {}},
        {"confirm sends the current row's message and its record", 3, false, false, {}, "DC", 1,
         {move, "PlaySound MenuConfirm", "group Notify 40 " + std::to_string((uintptr_t)&record)}, {}},
        {"a locked row: the lock sound and nothing sent; its styles", 3, false, false, {1}, "DC", 1,
         {move, "PlaySound MenuLock"},
         [this] {
             // The keys left the selection on locked row 1. Moving on must take only its highlight
             // away, not its locked look, and give row 2 the normal highlight.
             EXPECT_EQ(items[1].GetStyle(), &gTextStyleMenuLockedHighlight);
             list.OnDown();
             EXPECT_EQ(items[1].GetStyle(), &gTextStyleMenuLocked);
             EXPECT_EQ(items[2].GetStyle(), &gTextStyleMenuHighlight);
             EXPECT_EQ(items[0].GetStyle(), &gTextStyleMenu);
         }},
        {"a locked first row is current and locked-highlighted from the start", 2, false, false, {0}, "", 0, {},
         [this] {
             EXPECT_EQ(items[0].GetStyle(), &gTextStyleMenuLockedHighlight);
             EXPECT_EQ(items[1].GetStyle(), &gTextStyleMenu);
         }},
        {"back: its sound and (21, 0); the manager's transition sound; the next list enters from the left", 3,
         false, false, {}, "B", 0, {"PlaySound MenuBack", "PlaySound MenuTrans"},
         [this] {
             // Back has cleared the forward flag, so the refilled list has to enter from -200,
             // which is 520 left of its rest at 320, and stand at about -166.7 after one step.
             EXPECT_FALSE(manager.IsMessagePassed());
             Fill(3, false);
             list.BeginTransitionIn();
             ASSERT_TRUE(list.TransitionInStep(FRAME));
             EXPECT_NEAR(list.GetPositionPixels().x, -200.0f + 2000.0f * FRAME, 1e-3f);
         }},
        {"windowed: past the last visible row every row moves up one spacing", 10, false, true, {}, "DDDDD D", 6,
         std::vector<std::string>(6, move),
         [this] {
             // Six rows show at once, 0 to 5 at first. Five moves stay inside that window and the
             // sixth shifts it by one: row 0 goes to -50 and row 6 from 300 to 250.
             EXPECT_EQ(list.GetFirstVisibleRow(), 1);
             EXPECT_EQ(list.GetLastVisibleRow(), 6);
             EXPECT_NEAR(items[0].GetPositionPixels().y, -50.0f, 1e-3f);
             EXPECT_NEAR(items[6].GetPositionPixels().y, 250.0f, 1e-3f);
         }},
        {"windowed: at the last row the selection and the window stay, the sound plays", 10, false, true, {},
         "DDDDDDDDD D", 9, std::vector<std::string>(10, move),
         [this] {
             // Nine moves reach row 9 with rows 4 to 9 showing; the tenth changes nothing but
             // still sounds, hence ten sounds.
             EXPECT_EQ(list.GetFirstVisibleRow(), 4);
             EXPECT_EQ(list.GetLastVisibleRow(), 9);
             EXPECT_EQ(items[9].GetStyle(), &gTextStyleMenuHighlight);
         }},
        {"windowed: up at the first row does not wrap; back up the window scrolls down", 10, false, true, {},
         "U DDDDDD UUUUUU", 0, std::vector<std::string>(13, move),
         [this] {
             // The thirteen sounds are one refused move up, six down to row 6 and six back to row
             // 0, where the window must start at 0 again.
             EXPECT_EQ(list.GetFirstVisibleRow(), 0);
             EXPECT_NEAR(items[0].GetPositionPixels().y, 0.0f, 1e-3f);
         }},
        {"an empty list does not move and confirms nothing; moves still sound", 0, false, false, {}, "DUC", 0,
         {move, move}, {}},
        {"vertical placement: one spacing below the one before, centred", 3, false, false, {}, "", 0, {},
         [this] {
             for (int i = 0; i < 3; ++i) {
                 EXPECT_NEAR(items[i].GetPositionPixels().x, 0.0f, 1e-3f);
                 EXPECT_NEAR(items[i].GetPositionPixels().y, 50.0f * (float)i, 1e-3f);
                 EXPECT_EQ(items[i].GetAlignment(), cUIText::ALIGN_CENTRE);
             }
             // The list has not slid in yet, so it stands at its entry place, 320 + 520. The row
             // positions above are relative to it.
             EXPECT_NEAR(list.GetPositionPixels().x, 840.0f, 1e-3f);
             EXPECT_NEAR(list.GetPositionPixels().y, 100.0f, 1e-4f);
         }},
        {"horizontal placement: one spacing after the end of the one before", 3, true, false, {}, "", 0, {},
         [this] {
             EXPECT_NEAR(items[0].GetPositionPixels().x, 0.0f, 1e-3f);
             for (int i = 1; i < 3; ++i) {
                 // GetWidth gives a fraction of the 640-wide screen, so it is scaled to pixels
                 // before the 70 px gap is added.
                 const float width = items[i - 1].GetWidth() * 640.0f;
                 // Guards the placement check below, which would prove little if the text had no
                 // width.
                 ASSERT_GT(width, 10.0f);
                 EXPECT_NEAR(items[i].GetPositionPixels().x,
                             items[i - 1].GetPositionPixels().x + width + 70.0f, 1e-3f);
                 EXPECT_NEAR(items[i].GetPositionPixels().y, 0.0f, 1e-3f);
             }
             EXPECT_EQ(items[1].GetAlignment(), cUIText::ALIGN_LEFT);
         }},
        {"alignment 4 alternates right and left", 4, false, false, {}, "", 0, {},
         [this] {
             // Set after the rows were added, so this also shows that existing rows are realigned.
             list.SetAlignment(cUIMenu::ALIGN_ALTERNATE);
             const int32_t expected[] = {cUIText::ALIGN_RIGHT, cUIText::ALIGN_LEFT, cUIText::ALIGN_RIGHT,
                                         cUIText::ALIGN_LEFT};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(items[i].GetAlignment(), expected[i]) << i;
             }
             // The list still reports the alternating mode itself, not the side it worked out for
             // a row.
             EXPECT_EQ(list.GetAlignment(), cUIMenu::ALIGN_ALTERNATE);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for every case because the back case leaves the flag cleared.
        SetForward(true);
        Fill(c.count, c.horizontal, c.locked);
        // Set either way, so that one case's windowing cannot carry over into the next.
        list.SetWindowed(c.windowed);
        for (const char* k = c.keys; *k != 0; ++k) {
            switch (*k) {
            case 'U': list.OnUp(); break;
            case 'D': list.OnDown(); break;
            case 'L': list.OnLeft(); break;
            case 'R': list.OnRight(); break;
            case 'C': list.OnConfirm(); break;
            case 'B': list.OnBack(); break;
            default: break;
            }
        }
        EXPECT_EQ(list.GetCurrentIndex(), c.current);
        EXPECT_EQ(log.calls, c.calls);
        if (c.count > 0) {
            // Exactly the current row shows a highlight style.
            for (int i = 0; i < c.count; ++i) {
                const cTextStyleBase* style = items[i].GetStyle();
                const bool highlighted = style == &gTextStyleMenuHighlight || style == &gTextStyleMenuLockedHighlight;
                EXPECT_EQ(highlighted, i == c.current) << "row " << i;
            }
        }
        // Cases written with {} hold an empty function, and calling that would throw.
        if (c.check) {
            c.check();
        }
    }
}

// A null item or a null description must leave the list empty, with no current item. The first
// valid row then becomes current and highlighted without any move.
TEST_F(ListScreen, NullRowsAreRefusedAndTheFirstRowAddedIsHighlighted) {
    Fill(0, false);
    const cUIMenuItemDesc row = {u"ONLY", 40, 0, 0};
    list.SetItem(nullptr, &row);
    list.SetItem(&items[0], nullptr);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetCurrentItem(), nullptr);
    list.SetItem(&items[0], &row);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetCurrentItem(), &items[0]);
    EXPECT_EQ(items[0].GetStyle(), &gTextStyleMenuHighlight);
    EXPECT_EQ(items[0].GetText(), row.text);    // kept, not copied
}

TEST_F(ListScreen, TheListSlidesInToThreeHundredAndTwentyAndOutToTheOtherSide) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        SetForward(forward);
        Fill(3, false);
        list.BeginTransitionIn();
        ASSERT_TRUE(list.TransitionInStep(FRAME));
        EXPECT_NEAR(list.GetPositionPixels().x, forward ? 840.0f - 2000.0f * FRAME : -200.0f + 2000.0f * FRAME, 1e-3f);
        // Counts the step already made above.
        int steps = 1;
        while (list.TransitionInStep(FRAME)) {
            EXPECT_GE(list.GetSlideSpeed(), 100.0f);
            // Bounds the loop at 300 steps, five seconds of frames, so a slide that never arrives
            // fails instead of hanging.
            ASSERT_LT(++steps, 300);
        }
        EXPECT_NEAR(list.GetPositionPixels().x, 320.0f, 1e-3f);
        EXPECT_FALSE(list.IsTransitioningIn());

        list.BeginTransitionOut();
        steps = 0;
        while (list.TransitionOutStep(FRAME)) {
            // Unlike the way in, the way out must not brake.
            EXPECT_EQ(list.GetSlideSpeed(), 2000.0f);
            ASSERT_LT(++steps, 300);
        }
        // Once finished, the list stands at its entry side again: 840 for forward, -200 for back.
        EXPECT_NEAR(list.GetPositionPixels().x, forward ? 840.0f : -200.0f, 1e-3f);
        EXPECT_FALSE(list.IsTransitioningOut());
    }
}

} // namespace
