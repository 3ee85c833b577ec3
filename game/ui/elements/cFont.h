#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VRDX {
class PTexture;
}
class cTkFileDevice;

// One glyph's record of a font file, decoded.
struct cFontChar {
    uint32_t id;
    uint16_t x, y, width, height;              // the glyph's box on the page, texels, y down
    int16_t xOffset, yOffset;                   // from the pen to the box's top left
    int16_t xAdvance;
    uint8_t page, channel;
};

// One kerning pair of a font file, decoded.
struct cKerningPair {
    uint32_t first;
    uint32_t second;
    int16_t amount;                             // pixels of the font
};

/*
===============================================================================

    cFont

    One bitmap font of the user interface: the blocks of a font file in
    the binary bitmap-font layout, the glyph metrics read from them, the
    font's page texture and a kerning table.

    File: a 4-byte header (read, not checked), then blocks in the fixed
    order info, common, pages, chars and, when kerning is asked for,
    kerning pairs. Each block is a type byte (not checked), a u32
    little-endian size and the data. Common holds the page size at +4 and
    +6 (u16), pages the page's file name, chars 20-byte records used by
    position (record c is code c; codes at or past the count use record
    95), kerning 10-byte pairs.

    The file comes from outside, so every field is read through the typed
    accessors below from the bytes, and:
      - a block is cut at MAX_BLOCK bytes and at the end of the file;
      - the page name ends at its block when it has no terminator;
      - a code with neither its own record nor record 95 has no glyph
        (GetChar answers false; layout skips it);
      - kerning pairs whose first character is 256 or more, or past the
        30th of their row, stay out of the table;
      - a font without char records, without a page size or whose glyphs
        are all 0 high is empty: char count 0, nothing laid out.

    Line height is the tallest glyph of all records, not the file's own
    field. Kerning is loaded but disabled until EnableKerning; the game
    never enables it.

        cFont font;
        font.Init(&fileDevice);
        font.Load("GRXFOO.FNT", true);          // true even when the file is missing
        cFontChar glyph;
        if (font.GetChar('A', &glyph)) { ... }

===============================================================================
*/
class cFont {
public:
    enum eBlock { BLOCK_INFO, BLOCK_COMMON, BLOCK_PAGES, BLOCK_CHARS, BLOCK_KERNING, BLOCK_COUNT };

    static constexpr uint32_t RECORD_SIZE = 20;
    static constexpr uint32_t PAIR_SIZE = 10;
    static constexpr uint32_t FALLBACK_RECORD = 95;
    static constexpr uint32_t KERNING_ROWS = 256;
    static constexpr uint32_t KERNING_COLUMNS = 30;
    static constexpr uint32_t MAX_BLOCK = 1u << 20;
    static constexpr uint32_t HEADER_SIZE = 4;
    static constexpr const char* FOLDER = "ASSETS/GAMEDATA/UI/FONT/";
    static constexpr size_t MAX_PATH = 256;

    cFont();
    cFont(const cFont&) = delete;
    cFont& operator=(const cFont&) = delete;

    // Forgets the blocks and the kerning table; the device finds the font folder.
    void Init(cTkFileDevice* device);
    // Reads the named file of the font folder; true also when it is missing or damaged (the font is then
    // empty).
    bool Load(const char* fileName, bool withKerning);
    // Takes the blocks from the bytes of a font file; false (an empty font) when it holds no usable glyphs.
    bool Parse(const uint8_t* bytes, size_t size, bool withKerning);

    const uint8_t* GetBlock(eBlock block) const;                // null when the file had none
    uint32_t GetBlockSize(eBlock block) const { return (uint32_t)mBlocks[block].size(); }
    const uint8_t* GetInfo() const { return GetBlock(BLOCK_INFO); }
    const uint8_t* GetCommon() const { return GetBlock(BLOCK_COMMON); }
    const uint8_t* GetPages() const { return GetBlock(BLOCK_PAGES); }
    const uint8_t* GetChars() const { return GetBlock(BLOCK_CHARS); }
    const uint8_t* GetKerningBlock() const { return GetBlock(BLOCK_KERNING); }

    uint32_t GetCharCount() const { return mCharCount; }
    uint32_t GetKerningPairCount() const { return mPairCount; }
    float GetLineHeight() const { return mLineHeight; }
    bool IsEmpty() const { return mCharCount == 0; }
    uint16_t GetScaleWidth() const;
    uint16_t GetScaleHeight() const;
    const char* GetPageName() const { return mPageName.c_str(); }   // "" when none

    // The record that draws code (its own, or record 95 past the count); false when there is none.
    bool GetChar(uint32_t code, cFontChar* glyph) const;
    // Record index as it lies in the chars block; false past the count.
    bool GetRecord(uint32_t index, cFontChar* glyph) const;

    void ClearKerning();
    void EnableKerning(bool enabled) { mKerningEnabled = enabled; }
    bool IsKerningEnabled() const { return mKerningEnabled; }
    // Appends the pair to the row of its first character; false (not kept) when that is 256 or more or
    // the row holds 30. The pair must outlive the font's use of it.
    bool AddKerningPair(const cKerningPair* pair);
    // The amount of the first pair of first's row with that second character; 0 without one or while
    // kerning is disabled.
    float GetKerning(char16_t first, char16_t second) const;
    const cKerningPair* GetKerningEntry(uint32_t first, uint32_t column) const;

    VRDX::PTexture* GetPageTexture() const { return mpPageTexture; }
    void SetPageTexture(VRDX::PTexture* texture) { mpPageTexture = texture; }
    cTkFileDevice* GetFileDevice() const { return mpFileDevice; }

private:
    void Clear();

    VRDX::PTexture* mpPageTexture = nullptr;
    cTkFileDevice* mpFileDevice = nullptr;
    std::vector<uint8_t> mBlocks[BLOCK_COUNT];
    bool mHasBlock[BLOCK_COUNT] = {};
    uint32_t mCharCount = 0;
    uint32_t mPairCount = 0;
    float mLineHeight = 0.0f;
    std::string mPageName;
    std::vector<cKerningPair> mPairs;           // the kerning block decoded; the table points into it
    const cKerningPair* mKerning[KERNING_ROWS][KERNING_COLUMNS];
    bool mKerningEnabled = false;
};
