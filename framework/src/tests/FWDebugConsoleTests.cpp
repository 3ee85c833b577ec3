/*
 * Checks the frame timer, the on-screen debug console and the glyph lookup against a clock that
 * the test moves by hand. The fixture starts the timer on that clock; a test then adds lines,
 * advances the time and calls expire or draw, so ages come out exact without waiting. Drawing is
 * watched through a renderer that becomes the current one by being constructed, which is how the
 * console reaches it without being handed it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/src/FWDebugConsole.h"
#include "framework/src/FWTimer.h"

namespace {

// In nanoseconds, the unit the clock is set in and the timer reports.
const uint64_t SECOND = 1000000000;

// Puts a manual clock in place of the monotonic one for the test's life.
class ManualTime : public ::testing::Test {
protected:
    // The clock is set and installed before init, because init takes the first frame start from
    // whichever clock is in place: here 100 s.
    void SetUp() override {
        clock.set(100 * SECOND);
        FWTimer::setClock(&clock);
        FWTimer::init();
    }
    // The timer holds the address of a fixture member, so it has to let go before the fixture is
    // destroyed.
    void TearDown() override { FWTimer::setClock(nullptr); }

    FWManualClock clock;
};

struct DrawnLine {
    int32_t x;
    int32_t y;
    float alpha;
    std::string text;
};

class RecordingFontRenderer : public FWDebugFontRenderer {
public:
    void init() override {}
    void shutdown() override {}
    void draw(int32_t x, int32_t y, const FWDebugColour& colour, const char* text) override {
        EXPECT_EQ(colour.r, 1.0f);
        EXPECT_EQ(colour.g, 1.0f);
        EXPECT_EQ(colour.b, 1.0f);
        // The text is copied into a std::string, so a record stays valid when the console reuses
        // its line.
        lines.push_back({x, y, colour.a, text});
    }
    void flush() override { flushes++; }

    std::vector<DrawnLine> lines;
    int flushes = 0;
};

} // namespace

using Timer = ManualTime;
using DebugConsole = ManualTime;

TEST_F(Timer, MarksFrameStartsFromItsClockUnlessPaused) {
    EXPECT_EQ(FWTimer::getTime(), 100 * SECOND);
    EXPECT_EQ(FWTimer::getFrequency(), SECOND);
    clock.advanceSeconds(0.25);
    EXPECT_EQ(FWTimer::getTime(), 100 * SECOND) << "the frame start moves only when marked";
    FWTimer::markFrameStart();
    EXPECT_DOUBLE_EQ(FWTimer::getFrameStartSeconds(), 100.25);
    FWTimer::setPaused(true);
    clock.advanceSeconds(1.0);
    // Marking while paused leaves the frame start at 100.25, yet getSeconds still follows the
    // clock to 101.25. The init below ends the pause and marks a new start.
    FWTimer::markFrameStart();
    EXPECT_DOUBLE_EQ(FWTimer::getFrameStartSeconds(), 100.25);
    EXPECT_DOUBLE_EQ(FWTimer::getSeconds(), 101.25);
    FWTimer::init();
    EXPECT_FALSE(FWTimer::isPaused());
    EXPECT_DOUBLE_EQ(FWTimer::getFrameStartSeconds(), 101.25);
}

TEST(MonotonicClock, NeverGoesBackwards) {
    FWMonotonicClock clock;
    uint64_t last = clock.getNanoseconds();
    for (int i = 0; i < 1000; i++) {
        const uint64_t now = clock.getNanoseconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST_F(DebugConsole, KeepsTheLast128LinesAndThe129thReplacesTheOldest) {
    FWDebugConsole console;
    console.layout(640, 480);
    for (int i = 0; i < 129; i++) {
        console.printf("line %d", i);
    }
    EXPECT_EQ(console.getActiveLineCount(), 128);
    EXPECT_STREQ(console.getLine(0), "line 128");
    EXPECT_STREQ(console.getLine(127), "line 1") << "line 0 was replaced";
    EXPECT_EQ(console.getLine(128), nullptr);
}

// The first line is added at 100 s and the second at 102 s. At 104.999 s both remain; at 105 s the
// first is exactly 5 s old and goes, so the limit itself counts as expired. The second follows at
// 107 s.
TEST_F(DebugConsole, ALineVanishesFiveSecondsAfterItWasAdded) {
    FWDebugConsole console;
    EXPECT_FLOAT_EQ(console.getLifetime(), 5.0f);
    console.add("first");
    clock.advanceSeconds(2.0);
    console.add("second");
    clock.advanceSeconds(2.999);
    console.expire();
    EXPECT_EQ(console.getActiveLineCount(), 2);
    clock.advanceSeconds(0.001);                // 5.0 s after the first
    console.expire();
    EXPECT_EQ(console.getActiveLineCount(), 1);
    EXPECT_STREQ(console.getLine(0), "second");
    clock.advanceSeconds(2.0);
    console.expire();
    EXPECT_EQ(console.getActiveLineCount(), 0);

    // Lines added after all had gone, over records that held lines before, go in their turn too.
    for (int i = 0; i < 130; i++) {
        console.printf("again %d", i);
    }
    // The 130 lines wrapped round the 128 records at 107 s. At 112 s they are 5 s old and go
    // together, while "later" from 111 s stays until 116 s.
    clock.advanceSeconds(4.0);
    console.add("later");
    clock.advanceSeconds(1.0);
    console.expire();
    EXPECT_EQ(console.getActiveLineCount(), 1);
    EXPECT_STREQ(console.getLine(0), "later");
    clock.advanceSeconds(4.0);
    console.expire();
    EXPECT_EQ(console.getActiveLineCount(), 0);
}

TEST_F(DebugConsole, DisabledAddsNothingAndLongTextIsCut) {
    FWDebugConsole console;
    console.setEnabled(false);
    console.add("ignored");
    EXPECT_EQ(console.getActiveLineCount(), 0);
    console.setEnabled(true);
    const std::string longText(400, 'x');
    console.add(longText.c_str());
    EXPECT_EQ(std::string(console.getLine(0)), std::string(FWDebugConsole::MAX_LINE_LENGTH, 'x'));
    console.printf("%s", longText.c_str());
    EXPECT_EQ(std::string(console.getLine(0)), std::string(FWDebugConsole::MAX_LINE_LENGTH, 'x'));
}

TEST(DebugConsoleLayout, MeasuresCharactersTabsAndLineBreaks) {
    const struct {
        const char* text;
        int32_t screenWidth;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"", 640, 0, 10},
        {"abc", 640, 27, 10},
        {"a\tb", 640, 54, 10},
        {"ab\ncdef", 640, 36, 20},
        {"a\x01" "b", 640, 18, 10},             // control characters take no room
        // 16 + 9 x 4 = 52: four characters fit, the fifth starts a new line
        {"abcdefghi", 52, 36, 30},
        {"abc", 0, 9, 30},                      // a minimised window: one character per line
    };
    for (const auto& c : cases) {
        int32_t width = -1;
        int32_t height = -1;
        FWDebugConsole::layoutText(c.text, c.screenWidth, &width, &height);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}

TEST_F(DebugConsole, DrawsNewestAtTheBottomFadingWithAgeAndStopsNearTheTop) {
    RecordingFontRenderer renderer;
    FWDebugConsole console;
    console.layout(640, 48);                    // room from 40 up to 9: three lines of 10
    for (int i = 0; i < 5; i++) {
        console.printf("line %d", i);
        clock.advanceSeconds(1.0);
    }
    console.draw();
    ASSERT_EQ(renderer.lines.size(), 3u);
    EXPECT_EQ(renderer.flushes, 1);
    const struct {
        int32_t y;
        float alpha;
        const char* text;
    } expected[] = {{30, 0.8f, "line 4"}, {20, 0.6f, "line 3"}, {10, 0.4f, "line 2"}};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(renderer.lines[i].x, FWDebugConsole::MARGIN);
        EXPECT_EQ(renderer.lines[i].y, expected[i].y);
        EXPECT_NEAR(renderer.lines[i].alpha, expected[i].alpha, 1e-6);
        EXPECT_EQ(renderer.lines[i].text, expected[i].text);
    }

    // Expired lines are not drawn.
    clock.advanceSeconds(4.5);
    // The newest line is now 5.5 s old, so expire drops them all.
    console.expire();
    renderer.lines.clear();
    console.draw();
    EXPECT_TRUE(renderer.lines.empty());
}

TEST(DebugFontRenderer, GlyphCellsFollowTheSixteenColumnTexture) {
    float uv[4] = {};
    EXPECT_FALSE(FWDebugFontRenderer::getGlyphCell(31, uv));
    // 133 & 127 is 5, a control code, which has no glyph just like 31.
    EXPECT_FALSE(FWDebugFontRenderer::getGlyphCell(128 + 5, uv)) << "the low 7 bits decide";
    // 65 = 4 x 16 + 1. The cell spans texels 8 to 16 across and 19 to 28 down in a texture of 128,
    // returned as left, top, right, bottom.
    ASSERT_TRUE(FWDebugFontRenderer::getGlyphCell('A', uv));   // 65: column 1, row 4
    EXPECT_FLOAT_EQ(uv[0], 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[1], 19.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[2], 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv[3], 28.0f / 128.0f);
}

TEST(DebugFontRenderer, TheLastMadeIsTheRendererUntilItGoes) {
    EXPECT_EQ(FWDebugFontRenderer::get(), nullptr);
    {
        FWNullDebugFontRenderer renderer;
        EXPECT_EQ(FWDebugFontRenderer::get(), &renderer);
    }
    EXPECT_EQ(FWDebugFontRenderer::get(), nullptr);
}
