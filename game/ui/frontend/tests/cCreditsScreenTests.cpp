#include <map>
#include <string>
#include <vector>

#include "game/ui/frontend/cCreditsScreen.h"
#include "game/ui/frontend/tests/SelectionFixture.h"

namespace {

class CreditsScreen : public SelectionFixture {
protected:
    CreditsScreen() {
        // The two marks as the content words them; every other number answers "string <n>".
        context.words[cCreditsTable::EMPTY_LINE] = u"/EMPTYLINE";
        context.words[cCreditsTable::END_MARK] = u"/ENDCREDITS";
    }

    static int32_t CountElements(const cUIScreen& screen) {
        int32_t n = 0;
        for (const cUIElement* e = screen.GetFirstElement(); e != nullptr; e = e->GetNext()) {
            ++n;
        }
        return n;
    }

    static void Run(cCreditsScreen& screen, float dt, int frames) {
        for (int i = 0; i < frames; ++i) {
            screen.Update(dt);
        }
    }

    cCreditsScreen screen;
};

// Init reads the table until the end mark: the count is the end mark's entry + 1, every earlier entry is a
// centred prompt line at its start place with alpha 0, empty lines and numbers the table lacks are a blank,
// and the end mark's slot draws nothing.
TEST_F(CreditsScreen, InitMakesTheLinesUpToTheEndMark) {
    const struct Case {
        const char* name;
        std::map<uint32_t, const char16_t*> words;   // on top of the fixture's marks
        int32_t count;
        int32_t lines;                               // elements added
        std::vector<int32_t> blanks;                 // entries shown as " "
    } cases[] = {
        {"the program's table", {}, cCreditsTable::END_ENTRY + 1, cCreditsTable::END_ENTRY, {1, 3, 4, 8, 13}},
        {"the end mark at entry 0", {{cCreditsTable::TEXTS[0], u"/ENDCREDITS"}}, 1, 0, {}},
        // No end mark in the 250 entries: all 250 lines are made (entries past the shipped end read text 0), but
        // nothing counts.
        {"no end mark", {{cCreditsTable::END_MARK, u"THE END"}}, 0, cCreditsScreen::LINE_CAPACITY, {1, 3, 4}},
        // A number the string table lacks: a blank line where the text was read through a null.
        {"a missing text", {{cCreditsTable::TEXTS[2], nullptr}}, cCreditsTable::END_ENTRY + 1, cCreditsTable::END_ENTRY,
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.words.clear();
        context.words[cCreditsTable::EMPTY_LINE] = u"/EMPTYLINE";
        context.words[cCreditsTable::END_MARK] = u"/ENDCREDITS";
        for (const auto& [number, words] : c.words) {
            context.words[number] = words;
        }
        screen.Reset();
        screen.Init(&owner, 0);
        EXPECT_EQ(screen.GetLineCount(), c.count);
        EXPECT_EQ(CountElements(screen), c.lines);
        EXPECT_FLOAT_EQ(screen.GetPositionPixels().x, 640.0f);
        for (int32_t i = 0; i < c.lines; ++i) {
            const cUIText& line = screen.GetLine(i);
            ASSERT_NE(line.GetText(), nullptr) << i;
            EXPECT_FLOAT_EQ(line.GetX(), 320.0f) << i;
            EXPECT_FLOAT_EQ(line.GetY(), 500.0f + 30.0f * (float)i) << i;
            EXPECT_FLOAT_EQ(line.GetAlpha(), 0.0f) << i;
            EXPECT_EQ(line.GetAlignment(), cUIText::ALIGN_CENTRE) << i;
            EXPECT_STREQ(StyleName(line.GetStyle()), "prompt") << i;
        }
        for (int32_t blank : c.blanks) {
            EXPECT_EQ(Words(screen.GetLine(blank)), u" ") << blank;
        }
        if (c.lines > 0) {
            EXPECT_EQ(Words(screen.GetLine(0)), Word(cCreditsTable::TEXTS[0]));
        }
        if (c.count > 0) {
            // The end mark: a slot at its start place that is never drawn.
            const cUIText& mark = screen.GetLine(c.count - 1);
            EXPECT_FALSE(mark.IsVisible());
            EXPECT_FLOAT_EQ(mark.GetY(), 500.0f + 30.0f * (float)(c.count - 1));
        }
    }
}

// Two empty lines in a row are two blank lines one spacing apart.
TEST_F(CreditsScreen, ConsecutiveEmptyLinesAreBlankLinesThirtyPixelsApart) {
    ASSERT_EQ(cCreditsTable::TEXTS[3], cCreditsTable::EMPTY_LINE);
    ASSERT_EQ(cCreditsTable::TEXTS[4], cCreditsTable::EMPTY_LINE);
    screen.Reset();
    screen.Init(&owner, 0);
    EXPECT_EQ(Words(screen.GetLine(3)), u" ");
    EXPECT_EQ(Words(screen.GetLine(4)), u" ");
    EXPECT_FLOAT_EQ(screen.GetLine(4).GetY() - screen.GetLine(3).GetY(), 30.0f);
    EXPECT_TRUE(screen.GetLine(3).IsVisible());
    EXPECT_TRUE(screen.GetLine(4).IsVisible());
}

// The fade by y: kept below the lower fade, in from 420 to 400, full between, out from 100 to 80, then 0.
TEST(CreditsFade, AlphaFollowsTheFadeBands) {
    const struct {
        float y, before, alpha;
    } rows[] = {
        {500.0f, 0.0f, 0.0f}, {430.0f, 0.25f, 0.25f}, {420.0f, 0.7f, 0.0f}, {410.0f, 0.0f, 0.5f},
        {400.0f, 0.0f, 1.0f}, {250.0f, 0.0f, 1.0f},   {100.0f, 1.0f, 1.0f}, {90.0f, 1.0f, 0.5f},
        {80.0f, 1.0f, 0.0f},  {10.0f, 1.0f, 0.0f},    {-5.0f, 1.0f, 0.0f},
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(cCreditsScreen::FadeAlpha(row.y, row.before), row.alpha) << row.y;
    }
}

// Positions pass through the normalised screen, so they are compared to a twentieth of a pixel.
// The lines climb at 20 px/s and fade in on the way; once the end mark has passed the top, every slot is back at
// its start place, faded out.
TEST_F(CreditsScreen, LinesScrollFadeAndStartAgainAfterTheEndMark) {
    screen.Reset();
    screen.Init(&owner, 0);
    const int32_t mark = cCreditsTable::END_ENTRY;
    Run(screen, 0.5f, 9);                       // 90 px up: line 0 at 410, halfway in
    EXPECT_NEAR(screen.GetLine(0).GetY(), 410.0f, 0.05f);
    EXPECT_NEAR(screen.GetLine(0).GetAlpha(), 0.5f, 0.001f);
    EXPECT_NEAR(screen.GetLine(1).GetY(), 440.0f, 0.05f);
    EXPECT_NEAR(screen.GetLine(1).GetAlpha(), 0.0f, 0.001f);
    EXPECT_NEAR(screen.GetLine(mark).GetY(), 500.0f + 30.0f * (float)mark - 90.0f, 0.05f);

    // The end mark starts at 1970: at 0 it has not passed the top yet, one frame later everything starts again.
    const int frames = (int)((500.0f + 30.0f * (float)mark) / 10.0f);
    Run(screen, 0.5f, frames - 9);
    EXPECT_NEAR(screen.GetLine(mark).GetY(), 0.0f, 0.05f);
    EXPECT_NEAR(screen.GetLine(0).GetAlpha(), 0.0f, 0.001f);          // long gone over the top
    Run(screen, 0.5f, 1);
    for (int32_t i = 0; i <= mark; ++i) {
        EXPECT_NEAR(screen.GetLine(i).GetY(), 500.0f + 30.0f * (float)i, 0.05f) << i;
    }
    EXPECT_NEAR(screen.GetLine(0).GetAlpha(), 0.0f, 0.001f);
    Run(screen, 0.5f, 9);
    EXPECT_NEAR(screen.GetLine(0).GetAlpha(), 0.5f, 0.001f);
}

// The end mark alone (entry 0) scrolls and starts again; without an end mark nothing moves and nothing shows.
TEST_F(CreditsScreen, ALoneEndMarkCyclesAndAMissingOneFreezesTheLines) {
    context.words[cCreditsTable::TEXTS[0]] = u"/ENDCREDITS";
    screen.Reset();
    screen.Init(&owner, 0);
    Run(screen, 1.0f, 25);
    EXPECT_NEAR(screen.GetLine(0).GetY(), 0.0f, 0.05f);
    Run(screen, 1.0f, 1);
    EXPECT_NEAR(screen.GetLine(0).GetY(), 500.0f, 0.05f);

    context.words.erase(cCreditsTable::TEXTS[0]);
    context.words[cCreditsTable::END_MARK] = u"THE END";
    screen.Reset();
    screen.Init(&owner, 0);
    Run(screen, 1.0f, 100);
    for (int32_t i = 0; i < cCreditsScreen::LINE_CAPACITY; ++i) {
        EXPECT_NEAR(screen.GetLine(i).GetY(), 500.0f + 30.0f * (float)i, 0.05f) << i;
        EXPECT_NEAR(screen.GetLine(i).GetAlpha(), 0.0f, 0.001f) << i;
    }
}

} // namespace
