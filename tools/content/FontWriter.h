#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    FontWriter

    The user interface's two bitmap fonts, rendered with FreeType from the
    DejaVu faces that the system's font package installs, under
    Assets/GameData/UI/Font/:

        GOODDOG.FNT, GOODDOG_0.DDS   DejaVu Sans, no kerning block
        GRXFOO.FNT,  GRXFOO_0.DDS    DejaVu Sans Bold with the face's
                                     kerning pairs (first and second
                                     below 256, at most 30 a first
                                     character, in order of the second)
        FONT.VRDX.GZ                 an empty scene, the database the
                                     font pages are loaded into

    A font file is the binary bitmap-font layout: "BMF" and version 3,
    then blocks (a type byte, a u32 little-endian size, the data) 1 info,
    2 common (scale width at +4, scale height at +6), 3 pages (the page
    file name, zero-terminated), 4 chars (256 records of 20 bytes, record
    c for code c: id u32, x, y, width, height u16, x offset, y offset,
    x advance i16, page, channel u8) and 5 kerning pairs (first u32,
    second u32, amount i16).

    Each glyph's box carries OUTLINE texels of room on every side. The
    page is "u8x4": alpha holds the glyph's coverage, red the coverage
    grown by OUTLINE texels (the outline the text program draws), green
    and blue 0. Atlas row y = 0 is the top of the page once loaded (a
    glyph's texture rows run from 1 - y / scale height down). Codes
    without a glyph in the face (controls) get an empty record.

        std::vector<uint8_t> fnt, page; FontWriter::render(FontWriter::FONTS[1], &fnt, &page);

    The output depends only on the faces: the same bytes on every run.

===============================================================================
*/
class FontWriter {
public:
    struct Font {
        const char* fileName;       // "GRXFOO.FNT"
        const char* pageName;       // "GRXFOO_0.DDS"
        const char* face;           // a file of the DejaVu package
        uint32_t pixelSize;
        bool kerning;
    };
    static constexpr uint32_t FONT_COUNT = 2;
    static const Font FONTS[FONT_COUNT];
    static constexpr const char* FOLDER = "Assets/GameData/UI/Font";
    static constexpr const char* FACE_FOLDER = "/usr/share/fonts/truetype/dejavu/";
    static constexpr const char* DATABASE = "FONT.VRDX.GZ";
    static constexpr uint32_t RECORDS = 256;
    static constexpr uint32_t RECORD_SIZE = 20;
    static constexpr uint32_t MAX_PAIRS_PER_FIRST = 30;
    static constexpr uint32_t OUTLINE = 3;          // texels of outline room around each glyph
    static constexpr uint32_t PAGE_WIDTH = 512;

    // The font file and its page as RGBA rows, top row first (pageWidth x pageHeight); false, with the
    // failure printed, when the face cannot be read.
    static bool render(const Font& font, std::vector<uint8_t>* fnt, std::vector<uint8_t>* page,
                       uint32_t* pageWidth, uint32_t* pageHeight);

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
