/*
 * Checks a font reader in two ways: against two font files in the content folder, and against
 * files that cTestFontBytes builds in memory, some with damaged fields. The content tests set up a
 * device on the folder and load by name; the others hand bytes to Parse or add kerning pairs one
 * at a time. What is compared is what the font kept: its records, the line height taken from them,
 * the page name and the kerning table. Loading kerning and using it are separate switches, so a
 * loaded pair counts for nothing until EnableKerning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/ui/elements/cFont.h"
#include "game/ui/elements/tests/FontBytes.h"
#include "testing/PrintCapture.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

using VRDX::Testing::PrintCapture;

namespace {

using FontBytes = cTestFontBytes;

// Joins the bytes low byte first, so it works at an odd address and on either byte order: 0x34
// 0x12 gives 0x1234.
uint16_t U16(const uint8_t* at) {
    return (uint16_t)(at[0] | at[1] << 8);
}

// The low half comes first. Each half is widened before the shift, because a uint16_t would be
// promoted to a signed int, which a high half of 0x8000 or more would overflow.
uint32_t U32(const uint8_t* at) {
    return (uint32_t)U16(at) | (uint32_t)U16(at + 2) << 16;
}

// Some callers pass a temporary string that is gone once this returns and read glyphs afterwards,
// so they also check that the font does not depend on the caller's bytes.
bool Parse(cFont& font, const std::string& bytes, bool kerning) {
    return font.Parse((const uint8_t*)bytes.data(), bytes.size(), kerning);
}

class cContentFonts : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no font is loaded through
        // a device without its root.
        ASSERT_TRUE(device.SetRootPath(VRDX_CONTENT_DIR "/"));
    }
    cTkPCFileDevice device;
};

} // namespace

// The fonts the content tool writes: dense records by code, the tallest glyph as line height, GRXFOO's pairs
// in the rows of their first characters.
TEST_F(cContentFonts, LoadWithTheirRecordsAndKerning) {
    struct Case {
        const char* file;
        bool kerning;
        const char* page;
    };
    for (const Case& c : {Case{"GOODDOG.FNT", false, "GOODDOG_0.DDS"}, Case{"GRXFOO.FNT", true, "GRXFOO_0.DDS"}}) {
        SCOPED_TRACE(c.file);
        cFont font;
        font.Init(&device);
        ASSERT_TRUE(font.Load(c.file, c.kerning));
        // The loop below reads records by address up to code 255, so a font with fewer must stop
        // the test here.
        ASSERT_EQ(font.GetCharCount(), 256u);
        EXPECT_STREQ(font.GetPageName(), c.page);
        EXPECT_GT(font.GetScaleWidth(), 0);
        EXPECT_GT(font.GetScaleHeight(), 0);
        uint16_t tallest = 0;
        for (uint32_t code = 0; code < 256; code++) {
            const uint8_t* record = font.GetChars() + code * cFont::RECORD_SIZE;
            ASSERT_EQ(U32(record), code);
            // The height sits 10 bytes into a record: 4 for the id, then 2 each for x, y and
            // width.
            tallest = std::max(tallest, U16(record + 10));
            cFontChar glyph;
            ASSERT_TRUE(font.GetChar(code, &glyph));
            EXPECT_LE(glyph.x + glyph.width, font.GetScaleWidth());
            EXPECT_LE(glyph.y + glyph.height, font.GetScaleHeight());
        }
        EXPECT_EQ(font.GetLineHeight(), (float)tallest);
        cFontChar a;
        ASSERT_TRUE(font.GetChar('A', &a));
        EXPECT_GT(a.width, 0);
        EXPECT_GT(a.xAdvance, 0);

        // A font loaded without kerning has no kerning block, so the table checks below do not
        // apply to it.
        if (!c.kerning) {
            EXPECT_EQ(font.GetKerningBlock(), nullptr);
            continue;
        }
        ASSERT_GT(font.GetKerningPairCount(), 0u);
        uint32_t inTable = 0;
        for (uint32_t first = 0; first < cFont::KERNING_ROWS; first++) {
            for (uint32_t column = 0; column < cFont::KERNING_COLUMNS; column++) {
                // Null marks an unused slot, so counting the others gives a figure to hold against
                // the font's own pair count.
                const cKerningPair* pair = font.GetKerningEntry(first, column);
                if (pair != nullptr) {
                    EXPECT_EQ(pair->first, first);
                    EXPECT_NE(pair->amount, 0);
                    inTable++;
                }
            }
        }
        EXPECT_EQ(inTable, font.GetKerningPairCount());  // the writer keeps within the table
        // Column 0 holds the row's first pair. It is null when no pair starts with 'A', and the
        // lines below read through it.
        const cKerningPair* firstOfA = font.GetKerningEntry('A', 0);
        ASSERT_NE(firstOfA, nullptr);
        EXPECT_EQ(font.GetKerning('A', (char16_t)firstOfA->second), 0.0f);  // loaded, not enabled
        font.EnableKerning(true);
        EXPECT_EQ(font.GetKerning('A', (char16_t)firstOfA->second), (float)firstOfA->amount);
    }
}

TEST_F(cContentFonts, MissingFileLoadsAsAnEmptyFont) {
    cFont font;
    font.Init(&device);
    PrintCapture capture;
    // A missing file still counts as loaded. The caller learns of it from IsEmpty, and the printed
    // message has to name the file.
    EXPECT_TRUE(font.Load("NOSUCH.FNT", true));
    EXPECT_TRUE(font.IsEmpty());
    EXPECT_EQ(font.GetChars(), nullptr);
    EXPECT_EQ(font.GetLineHeight(), 0.0f);
    cFontChar glyph;
    EXPECT_FALSE(font.GetChar('A', &glyph));
    EXPECT_NE(capture.output.find("NOSUCH.FNT"), std::string::npos);
}

TEST(cFont, KerningIsARowScanOfTheFirstCharacterOnlyWhileEnabled) {
    cFont font;
    font.Init(nullptr);
    // The font is given addresses, and static storage keeps them valid for the whole test. The
    // pair 65, 84 is there twice with different amounts, to show which one wins.
    static const cKerningPair pairs[] = {{65, 86, -3}, {65, 84, -2}, {66, 84, 4}, {65, 84, -9}};
    for (const cKerningPair& pair : pairs) {
        EXPECT_TRUE(font.AddKerningPair(&pair));
    }
    EXPECT_EQ(font.GetKerning(65, 84), 0.0f);
    font.EnableKerning(true);
    EXPECT_EQ(font.GetKerning(65, 84), -2.0f);      // the first match of the row
    EXPECT_EQ(font.GetKerning(65, 86), -3.0f);
    EXPECT_EQ(font.GetKerning(66, 84), 4.0f);
    // Order matters: 65 then 84 is a pair, 84 then 65 is not.
    EXPECT_EQ(font.GetKerning(84, 65), 0.0f);
    // The low byte of 0x141 is 65, so a code cut to one byte would find that row and give -2.
    EXPECT_EQ(font.GetKerning(0x141, 84), 0.0f);    // past the table's rows
    font.ClearKerning();
    EXPECT_EQ(font.GetKerning(65, 84), 0.0f);
}

TEST(cFont, LineHeightIsTheTallestGlyphWhateverTheFileSays) {
    FontBytes bytes;
    bytes.glyphHeight = 52;                     // heights 52..58
    cFont font;
    // The builder leaves the common block zero outside the two scale fields, so 58 can come only
    // from the records.
    ASSERT_TRUE(Parse(font, bytes.Build(false), false));
    EXPECT_EQ(font.GetLineHeight(), 58.0f);
    EXPECT_EQ(font.GetScaleWidth(), 256);
    EXPECT_EQ(font.GetScaleHeight(), 128);
}

TEST(cFont, CodesPastTheRecordsUseRecord95) {
    FontBytes bytes;
    cFont font;
    ASSERT_TRUE(Parse(font, bytes.Build(false), false));
    cFontChar glyph;
    // The file holds records 0 to 127. Code 200 has none and falls back, while 127, the last one,
    // must still answer for itself.
    ASSERT_TRUE(font.GetChar(200, &glyph));
    EXPECT_EQ(glyph.id, 95u);
    ASSERT_TRUE(font.GetChar(127, &glyph));
    EXPECT_EQ(glyph.id, 127u);
    EXPECT_EQ(glyph.x, 254);
    EXPECT_EQ(glyph.xOffset, 1);
    EXPECT_EQ(glyph.yOffset, 2);
    EXPECT_EQ(glyph.xAdvance, 12);
    EXPECT_EQ(glyph.channel, 15);
}

// Damaged or hostile files: each loads without reading past its bytes and answers as stated.
TEST(cFont, HostileFilesLoadAsFarAsTheyHold) {
    struct Case {
        const char* name;
        FontBytes bytes;
        bool kerning;
        std::string tail;                       // bytes cut (negative) or added after the build
        uint32_t chars;                         // records kept
        const char* page;
        uint32_t pairsInTable;
    };
    // Starts from the sound default file and applies one change, so each row below shows just what
    // is damaged.
    auto with = [](auto change) {
        FontBytes bytes;
        change(bytes);
        return bytes;
    };
    cKerningPair outside{300, 65, -1};
    // Equal pairs are not merged: each takes a column of its own. The row keeps 30 of the 34.
    std::vector<cKerningPair> row(34, cKerningPair{65, 66, -1});
    // A claim larger than the file is cut to what is there. With 7 stray bytes the chars block is
    // 2567 long, which is 128 records of 20 and a remainder that is dropped. A zero scale or
    // glyphs without height discard all the records, though the page name is still kept.
    const Case cases[] = {
        {"sound", FontBytes(), false, "", 128, "PAGE_0.DDS", 0},
        {"no record 95", with([](FontBytes& b) { b.records = 90; }), false, "", 90, "PAGE_0.DDS", 0},
        {"chars claim past the file", with([](FontBytes& b) { b.charsClaim = 0x7fffffff; }), false, "", 128,
         "PAGE_0.DDS", 0},
        {"ragged last record", with([](FontBytes& b) { b.charsClaim = 128 * 20 + 7; }), false, std::string(7, 'x'),
         128, "PAGE_0.DDS", 0},
        {"page name without terminator", with([](FontBytes& b) { b.pageName = std::string(40, 'N'); }), false, "",
         128, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 0},
        {"scale width 0", with([](FontBytes& b) { b.scaleWidth = 0; }), false, "", 0, "PAGE_0.DDS", 0},
        {"scale height 0", with([](FontBytes& b) { b.scaleHeight = 0; }), false, "", 0, "PAGE_0.DDS", 0},
        {"common too short", with([](FontBytes& b) { b.commonSize = 5; }), false, "", 0, "PAGE_0.DDS", 0},
        {"every glyph 0 high", with([](FontBytes& b) { b.glyphHeight = 0; }), false, "", 0, "PAGE_0.DDS", 0},
        {"no records", with([](FontBytes& b) { b.records = 0; }), false, "", 0, "PAGE_0.DDS", 0},
        {"first past 255", with([&](FontBytes& b) { b.pairs = {outside, {65, 84, -2}}; }), true, "", 128,
         "PAGE_0.DDS", 1},
        {"34 pairs in a row", with([&](FontBytes& b) { b.pairs = row; }), true, "", 128, "PAGE_0.DDS", 30},
        {"ragged kerning", with([](FontBytes& b) { b.pairs = {{65, 84, -2}}; }), true, "\x41\x00\x00", 128,
         "PAGE_0.DDS", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.bytes.Build(c.kerning) + c.tail;
        if (c.tail.size() == 3) {
            // The kerning block's size counts the stray bytes.
            const size_t sizeAt = file.size() - 3 - c.bytes.pairs.size() * 10 - 4;
            file[sizeAt] = (char)(c.bytes.pairs.size() * 10 + 3);
        }
        std::vector<uint8_t> exact(file.begin(), file.end());  // ASan sees the end of the bytes
        cFont font;
        PrintCapture quiet;
        // Parse succeeds exactly when at least one record is kept.
        EXPECT_EQ(font.Parse(exact.data(), exact.size(), c.kerning), c.chars != 0);
        EXPECT_EQ(font.GetCharCount(), c.chars);
        EXPECT_STREQ(font.GetPageName(), c.page);
        uint32_t inTable = 0;
        for (uint32_t first = 0; first < cFont::KERNING_ROWS; first++) {
            for (uint32_t column = 0; column < cFont::KERNING_COLUMNS; column++) {
                inTable += font.GetKerningEntry(first, column) != nullptr;
            }
        }
        EXPECT_EQ(inTable, c.pairsInTable);
        cFontChar glyph;
        // Code 200 is past the records in each case, so it needs the fallback record: 128 records
        // have it, 90 do not. Code 10 needs only its own.
        EXPECT_EQ(font.GetChar(200, &glyph), c.chars > cFont::FALLBACK_RECORD);
        EXPECT_EQ(font.GetChar(10, &glyph), c.chars > 10);
        if (c.chars == 0) {
            EXPECT_EQ(font.GetLineHeight(), 0.0f);
        }
    }
}

TEST(cFont, TruncatedFilesNeverReadPastTheirEnd) {
    const std::string whole = FontBytes().Build(true);
    // Tries every length from 0, where the vector's data pointer may be null. Each cut has its own
    // allocation, so a memory checker can catch a read past it. Parse's result is ignored, since
    // some cuts still hold a usable font; only the upper bounds are fixed, 128 records and the 10
    // characters of the page name.
    for (size_t size = 0; size < whole.size(); size++) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + (ptrdiff_t)size);
        cFont font;
        font.Parse(cut.data(), cut.size(), true);
        ASSERT_LE(font.GetCharCount(), 128u);
        ASSERT_LE(strlen(font.GetPageName()), 10u);
    }
}

TEST(cFont, BlocksAreCutAtOneMebibyte) {
    FontBytes bytes;
    // One mebibyte holds 52428 whole records of 20 bytes with 16 bytes over. The 100 extra records
    // push the block past the limit, so the last record within it is cut in the middle.
    bytes.records = (cFont::MAX_BLOCK / cFont::RECORD_SIZE) + 100;
    bytes.glyphHeight = 3;
    const std::string file = bytes.Build(true);
    cFont font;
    PrintCapture quiet;
    ASSERT_TRUE(Parse(font, file, true));
    EXPECT_EQ(font.GetBlockSize(cFont::BLOCK_CHARS), cFont::MAX_BLOCK);
    EXPECT_EQ(font.GetCharCount(), cFont::MAX_BLOCK / cFont::RECORD_SIZE);
    // What followed the cut is read as the next block's header and data, within the file.
    EXPECT_LE(font.GetBlockSize(cFont::BLOCK_KERNING), file.size());
}
