/*
 * Keeps recent debug messages in a ring of lines and hands them to whichever font renderer is
 * registered. Adding a line stamps it with the timer's counter and measures its wrapped size;
 * expiring and drawing both compare that stamp with the current counter. Drawing relies on the
 * stored heights to stack the lines, so they have to be measured again whenever the client size
 * changes. Without a registered renderer the lines are still kept and expired, just not drawn.
 */
#include "framework/src/FWDebugConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/src/FWTimer.h"

static FWDebugFontRenderer* fontRenderer = nullptr;

FWDebugFontRenderer::FWDebugFontRenderer() {
    fontRenderer = this;
}

FWDebugFontRenderer::~FWDebugFontRenderer() {
    if (fontRenderer == this) {
        fontRenderer = nullptr;
    }
}

FWDebugFontRenderer* FWDebugFontRenderer::get() {
    return fontRenderer;
}

bool FWDebugFontRenderer::getGlyphCell(uint8_t c, float uv[4]) {
    if ((c & 127) < 32) {
        return false;
    }
    // For 'A' (65), column 1 and row 4 give u from 8/128 to 16/128 and v from 19/128 to 28/128.
    // The space, in row 2, starts at v 1/128.
    const int32_t column = c % 16;
    const int32_t row = c / 16;
    uv[0] = (float)(8 * column) / 128.0f;
    uv[1] = (float)(9 * row - 17) / 128.0f;
    uv[2] = (float)(8 * column + 8) / 128.0f;
    uv[3] = (float)(9 * row - 8) / 128.0f;
    return true;
}

void FWDebugConsole::init() {
    enabled = true;
    lifetime = 5.0f;
    next = 0;
    activeCount = 0;
    for (Line& line : lines) {
        line = Line{};
    }
}

void FWDebugConsole::layoutText(const char* text, int32_t screenWidth, int32_t* width, int32_t* height) {
    // At a width of 1280 the limit is 1264: 140 characters take 1260 pixels, and the 141st would
    // reach 1269 and so opens a new row.
    const int32_t limit = screenWidth - 2 * MARGIN;
    int32_t x = 0;
    int32_t widest = 0;
    int32_t rows = 1;
    for (const char* at = text; *at != '\0'; at++) {
        const uint8_t c = (uint8_t)*at;
        if (c == '\n') {
            x = 0;
            rows++;
            continue;
        }
        const int32_t advance = c == '\t' ? TAB_WIDTH : (c & 127) >= 32 ? CHARACTER_WIDTH : 0;
        // A character that would pass the margin starts a new line, unless it is the line's first.
        if (x > 0 && x + advance > limit) {
            x = 0;
            rows++;
        }
        x += advance;
        widest = x > widest ? x : widest;
    }
    *width = widest;
    *height = rows * LINE_HEIGHT;
}

void FWDebugConsole::add(const char* text) {
    if (!enabled || text == nullptr) {
        return;
    }
    Line& line = lines[next % LINE_COUNT];
    // Overwriting a line that is still active replaces one with another, so the count grows only
    // for an inactive slot.
    activeCount += line.active ? 0 : 1;
    line.active = true;
    line.time = FWTimer::getCounter();
    const size_t length = strnlen(text, MAX_LINE_LENGTH);
    std::memcpy(line.text, text, length);
    line.text[length] = '\0';
    line.length = (int32_t)length;
    layoutText(line.text, screenWidth, &line.width, &line.height);
    next = (next + 1) % LINE_COUNT;
}

void FWDebugConsole::printf(const char* format, ...) {
    char text[LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    add(text);
}

void FWDebugConsole::expire() {
    if (activeCount == 0) {
        return;                                 // every frame, mostly with no line shown
    }
    const uint64_t now = FWTimer::getCounter();
    const double lifetimeCounts = (double)lifetime * FWTimer::getFrequencySeconds();
    for (Line& line : lines) {
        if (line.active && (double)(now - line.time) >= lifetimeCounts) {
            line.active = false;
            activeCount--;
        }
    }
}

const FWDebugConsole::Line& FWDebugConsole::lineBack(int32_t back) const {
    // The remainder of a negative number is negative in C++, hence the added LINE_COUNT: with next
    // 0 and back 0, -1 becomes 127, the last slot.
    return lines[((next - 1 - back) % LINE_COUNT + LINE_COUNT) % LINE_COUNT];
}

const char* FWDebugConsole::getLine(int32_t back) const {
    if (back < 0 || back >= LINE_COUNT) {
        return nullptr;
    }
    const Line& line = lineBack(back);
    return line.active ? line.text : nullptr;
}

int32_t FWDebugConsole::getActiveLineCount() const {
    return activeCount;
}

void FWDebugConsole::draw() const {
    FWDebugFontRenderer* renderer = FWDebugFontRenderer::get();
    if (renderer == nullptr) {
        return;
    }
    const uint64_t now = FWTimer::getCounter();
    const double lifetimeCounts = (double)lifetime * FWTimer::getFrequencySeconds();
    int32_t bottom = screenHeight - MARGIN;
    for (int32_t back = 0; back < LINE_COUNT; back++) {
        const Line& line = lineBack(back);
        if (!line.active) {
            // Lines share one lifetime and expire oldest first, so nothing behind an inactive line
            // is active.
            break;
        }
        const int32_t top = bottom - line.height;
        if (top < TOP_LIMIT) {
            break;
        }
        // The counters are unsigned: a stamp later than now would wrap to a huge age. At half the
        // lifetime alpha is 0.5, and a line past its lifetime but not yet expired is held at 0.
        const double age = now >= line.time ? (double)(now - line.time) : 0.0;
        const float alpha = 1.0f - (float)(age / lifetimeCounts);
        renderer->draw(MARGIN, top, FWDebugColour{1.0f, 1.0f, 1.0f, alpha > 0.0f ? alpha : 0.0f}, line.text);
        bottom = top;
    }
    renderer->flush();
}

void FWDebugConsole::layout(int32_t width, int32_t height) {
    screenWidth = width;
    screenHeight = height;
    for (Line& line : lines) {
        if (line.active) {
            // Also corrects lines added before the first layout, which were wrapped for a width of
            // 0.
            layoutText(line.text, screenWidth, &line.width, &line.height);
        }
    }
}
