#pragma once

#include <cstdint>

struct FWDebugColour {
    float r;
    float g;
    float b;
    float a;
};

/*
===============================================================================

    FWDebugFontRenderer

    What draws the framework's debug text. The constructor makes the object
    the debug font renderer (get), the destructor stops that. The window
    calls init when it is made and shutdown when it goes; the console draws
    each of its lines with draw, from the pixel (x, y) counted from the
    client area's top-left, and ends with flush.

    FWNullDebugFontRenderer draws nothing: an application that holds one
    shows no debug text.

===============================================================================
*/
class FWDebugFontRenderer {
public:
    FWDebugFontRenderer();
    virtual ~FWDebugFontRenderer();
    FWDebugFontRenderer(const FWDebugFontRenderer&) = delete;
    FWDebugFontRenderer& operator=(const FWDebugFontRenderer&) = delete;

    virtual void init() = 0;
    virtual void shutdown() = 0;
    virtual void draw(int32_t x, int32_t y, const FWDebugColour& colour, const char* text) = 0;
    virtual void flush() = 0;

    static FWDebugFontRenderer* get();          // null while none exists

    // Where character c lies in the 128x128 glyph texture of 16 columns of 8-pixel cells and rows of
    // 9 pixels: uv = {u0, v0, u1, v1}. False for characters whose low 7 bits are below 32 (not drawn).
    static bool getGlyphCell(uint8_t c, float uv[4]);
};

class FWNullDebugFontRenderer : public FWDebugFontRenderer {
public:
    void init() override {}
    void shutdown() override {}
    void draw(int32_t x, int32_t y, const FWDebugColour& colour, const char* text) override {}
    void flush() override {}
};

/*
===============================================================================

    FWDebugConsole

    Timed lines of debug text at the bottom of the window. add keeps the
    last 128 lines (the 129th replaces the oldest), each for its lifetime
    of 5 seconds of the framework timer's clock; expire, once per pass,
    drops the older ones. draw puts the newest line at the bottom and each
    older one above it, as many as fit below the top, in white that fades
    out with the line's age.

    Text layout: 9 pixels for each printable character, 36 for a tab, 10
    pixels per line; a line breaks at "\n" and where the next character
    would pass the right margin. Lines keep at most 254 characters.

        console.init();
        console.layout(1280, 720);
        console.printf("frame %d", frame);
        ...
        console.expire();
        console.draw();

===============================================================================
*/
class FWDebugConsole {
public:
    static constexpr int32_t LINE_COUNT = 128;
    static constexpr int32_t LINE_SIZE = 256;
    static constexpr int32_t MAX_LINE_LENGTH = 254;
    static constexpr int32_t CHARACTER_WIDTH = 9;
    static constexpr int32_t TAB_WIDTH = 36;
    static constexpr int32_t LINE_HEIGHT = 10;
    static constexpr int32_t MARGIN = 8;            // on every side of the client area
    static constexpr int32_t TOP_LIMIT = 9;         // no line starts above this many pixels from the top

    FWDebugConsole() { init(); }

    void init();                                // lifetime 5 s, enabled, no lines
    void add(const char* text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void expire();
    void draw() const;
    void layout(int32_t width, int32_t height);

    void setEnabled(bool enabled) { this->enabled = enabled; }
    bool isEnabled() const { return enabled; }
    float getLifetime() const { return lifetime; }

    // The line added `back` additions before the newest (0: the newest); null when it is not active.
    const char* getLine(int32_t back) const;
    int32_t getActiveLineCount() const;

    // The widest line and the total height of text laid out for a client area this wide.
    static void layoutText(const char* text, int32_t screenWidth, int32_t* width, int32_t* height);

private:
    struct Line {
        char text[LINE_SIZE];
        uint64_t time;
        bool active;
        int32_t width;
        int32_t height;
        int32_t length;
    };

    const Line& lineBack(int32_t back) const;

    bool enabled;
    float lifetime;
    int32_t next;
    int32_t activeCount;                        // lines active: expire has nothing to do without one
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    Line lines[LINE_COUNT];
};
