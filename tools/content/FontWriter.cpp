/*
 * Renders two fonts with FreeType and writes for each a binary font file and a texture page, then
 * an empty scene beside them. render() packs the glyphs before it writes any block, because the
 * page height and the glyph places go into the blocks; it works in memory and touches no output
 * file. write() stores the font file itself and leaves the page to writePage(), which builds a
 * temporary engine texture and saves it as DDS. The first failure ends the run, and files already
 * written stay in place.
 */
#include "tools/content/FontWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/PUtilityDDS.h"
#include "platform/files/PWholeFile.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

const FontWriter::Font FontWriter::FONTS[FONT_COUNT] = {
    {"GOODDOG.FNT", "GOODDOG_0.DDS", "DejaVuSans.ttf", 32, false},
    {"GRXFOO.FNT", "GRXFOO_0.DDS", "DejaVuSans-Bold.ttf", 32, true},
};

namespace {

constexpr uint32_t CHANNELS = 4;

void put8(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back((uint8_t)value);
}

// Low byte first whatever the host's order: 512 becomes 00 02. Higher bits are dropped, so a value
// must fit 16 bits.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back((uint8_t)(value >> shift));
    }
}

// A block: its type, its size and the data.
void putBlock(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& data) {
    put8(out, type);
    put32(out, (uint32_t)data.size());
    out.insert(out.end(), data.begin(), data.end());
}

// The box (x, y, width, height) includes the outline room, while bitmapWidth and bitmapHeight do
// not. A glyph left at its defaults is the empty record.
struct Glyph {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    int32_t xOffset = 0, yOffset = 0, xAdvance = 0;
    std::vector<uint8_t> coverage;              // width x height, the bitmap inside the outline room
    uint32_t bitmapWidth = 0, bitmapHeight = 0;
};

// Codes the face draws: printable ASCII and Latin-1 (the controls get an empty record).
bool drawable(uint32_t code) {
    return (code >= 32 && code < 127) || code >= 160;
}

// Owns the FreeType library and one face. The face is released before the library it belongs to,
// and copying is disabled because two owners would release both twice.
class Face {
public:
    explicit Face(const char* path) {
        // When this fails, library stays null and loaded stays false, so the destructor releases
        // nothing and render() sees the failure through loaded.
        if (FT_Init_FreeType(&library) == 0) {
            loaded = FT_New_Face(library, path, 0, &face) == 0;
        }
    }
    ~Face() {
        if (loaded) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool loaded = false;
};

} // namespace

bool FontWriter::render(const Font& font, std::vector<uint8_t>* fnt, std::vector<uint8_t>* page,
                        uint32_t* pageWidth, uint32_t* pageHeight) {
    const std::string path = std::string(FACE_FOLDER) + font.face;
    Face face(path.c_str());
    if (!face.loaded || FT_Set_Pixel_Sizes(face.face, 0, font.pixelSize) != 0) {
        std::fprintf(stderr, "vrdx_content: font %s: cannot read the face %s\n", font.fileName, path.c_str());
        return false;
    }
    // FreeType's metrics count 64ths of a pixel, hence the shifts by 6 here and below.
    const int32_t ascender = (int32_t)(face.face->size->metrics.ascender >> 6);
    const int32_t room = (int32_t)OUTLINE;

    // Glyphs and their places, row by row across the page.
    std::vector<Glyph> glyphs(RECORDS);
    // The pen starts at 1 and advances by one texel more than each box, so neighbouring boxes and
    // the page edge never touch and filtering does not mix glyphs.
    uint32_t penX = 1, penY = 1, rowHeight = 0;
    for (uint32_t code = 0; code < RECORDS; code++) {
        Glyph& glyph = glyphs[code];
        // Index 0 is the face's "missing glyph" picture. Skipping it leaves an empty record
        // instead of drawing that picture for every absent code.
        if (!drawable(code) || FT_Get_Char_Index(face.face, code) == 0 ||
            FT_Load_Char(face.face, code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        // The slot belongs to the face and is overwritten by the next load, so the coverage has to
        // be copied out within this pass.
        const FT_GlyphSlot slot = face.face->glyph;
        glyph.xAdvance = (int32_t)(slot->advance.x >> 6);
        glyph.bitmapWidth = slot->bitmap.width;
        glyph.bitmapHeight = slot->bitmap.rows;
        if (glyph.bitmapWidth == 0 || glyph.bitmapHeight == 0) {
            continue;                           // a space: an advance without a box
        }
        glyph.width = glyph.bitmapWidth + 2 * OUTLINE;
        glyph.height = glyph.bitmapHeight + 2 * OUTLINE;
        // Offsets lead to the box's corner, not the bitmap's, so the room is taken off both.
        // bitmap_top counts up from the baseline and yOffset counts down from the line's top:
        // ascender 30, bitmap_top 24 and room 3 give 3.
        glyph.xOffset = slot->bitmap_left - room;
        glyph.yOffset = ascender - slot->bitmap_top - room;
        glyph.coverage.resize((size_t)glyph.bitmapWidth * glyph.bitmapHeight);
        // Copied row by row because the source pitch can differ from the bitmap's width, while
        // coverage is tightly packed.
        for (uint32_t r = 0; r < glyph.bitmapHeight; r++) {
            std::memcpy(&glyph.coverage[(size_t)r * glyph.bitmapWidth], slot->bitmap.buffer + (ptrdiff_t)r * slot->bitmap.pitch,
                        glyph.bitmapWidth);
        }
        // A box 40 wide still fits at penX 471 (471 + 40 + 1 = 512) but wraps at 472. The new row
        // starts below the tallest box of the finished one.
        if (penX + glyph.width + 1 > PAGE_WIDTH) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        glyph.x = penX;
        glyph.y = penY;
        penX += glyph.width + 1;
        rowHeight = std::max(rowHeight, glyph.height);
    }
    // The smallest power of two that holds the last row and its gap: penY 200 with rowHeight 40
    // needs 241 and gives 256.
    uint32_t height = 1;
    while (height < penY + rowHeight + 1) {
        height *= 2;
    }
    *pageWidth = PAGE_WIDTH;
    *pageHeight = height;

    // The page: alpha the coverage, red the coverage grown by the outline room.
    page->assign((size_t)PAGE_WIDTH * height * CHANNELS, 0);
    // Records without a bitmap have a zero box, so the loops below pass over them.
    for (const Glyph& glyph : glyphs) {
        for (int32_t y = 0; y < (int32_t)glyph.height; y++) {
            for (int32_t x = 0; x < (int32_t)glyph.width; x++) {
                // x and y count within the box, bx and by within the bitmap; the latter are
                // negative in the left and top room.
                const int32_t bx = x - room, by = y - room;
                uint8_t grown = 0;
                for (int32_t dy = -room; dy <= room; dy++) {
                    for (int32_t dx = -room; dx <= room; dx++) {
                        const int32_t sx = bx + dx, sy = by + dy;
                        // The growing takes the strongest coverage within a disc of radius
                        // OUTLINE. With 3, the offset (2, 2) counts since 8 <= 9, and (3, 1) does
                        // not since 10 > 9. Samples outside the bitmap count as empty.
                        if (dx * dx + dy * dy > room * room || sx < 0 || sy < 0 ||
                            sx >= (int32_t)glyph.bitmapWidth || sy >= (int32_t)glyph.bitmapHeight) {
                            continue;
                        }
                        grown = std::max(grown, glyph.coverage[(size_t)sy * glyph.bitmapWidth + sx]);
                    }
                }
                const bool inside = bx >= 0 && by >= 0 && bx < (int32_t)glyph.bitmapWidth && by < (int32_t)glyph.bitmapHeight;
                uint8_t* texel = &(*page)[(((size_t)glyph.y + y) * PAGE_WIDTH + glyph.x + x) * CHANNELS];
                texel[0] = grown;
                texel[3] = inside ? glyph.coverage[(size_t)by * glyph.bitmapWidth + bx] : 0;
            }
        }
    }

    // The file.
    *fnt = {'B', 'M', 'F', 3};
    // Each block is gathered in its own vector first, because putBlock() writes the size ahead of
    // the data.
    std::vector<uint8_t> info;
    put16(info, font.pixelSize);
    put8(info, 0);                              // bit field
    put8(info, 0);                              // character set
    put16(info, 100);                           // stretch
    put8(info, 1);                              // antialiasing
    for (int i = 0; i < 4; i++) {
        put8(info, OUTLINE);                    // padding up, right, down, left
    }
    put8(info, 1);                              // spacing
    put8(info, 1);
    put8(info, OUTLINE);
    // The font's name is the face file name up to its first dot, such as "DejaVuSans-Bold". Every
    // face in FONTS needs a dot, because the result is used as the end of the copied range.
    const char* name = std::strchr(font.face, '.');
    info.insert(info.end(), font.face, name);
    put8(info, 0);
    putBlock(*fnt, 1, info);

    std::vector<uint8_t> common;
    put16(common, (uint32_t)(face.face->size->metrics.height >> 6));
    put16(common, (uint32_t)ascender);
    put16(common, PAGE_WIDTH);
    put16(common, height);
    put16(common, 1);                           // pages
    put8(common, 0);
    for (int i = 0; i < 4; i++) {
        put8(common, 0);                        // the channels hold the glyph
    }
    putBlock(*fnt, 2, common);

    // The + 1 keeps the terminating zero, which the block's layout requires.
    std::vector<uint8_t> pages(font.pageName, font.pageName + std::strlen(font.pageName) + 1);
    putBlock(*fnt, 3, pages);

    std::vector<uint8_t> chars;
    // All codes are written, empty ones too, so a reader can find code c at byte c * RECORD_SIZE
    // without a search.
    for (uint32_t code = 0; code < RECORDS; code++) {
        const Glyph& glyph = glyphs[code];
        put32(chars, code);
        put16(chars, glyph.x);
        put16(chars, glyph.y);
        put16(chars, glyph.width);
        put16(chars, glyph.height);
        // The cast through int16_t keeps the two's complement pattern: -3 is stored as FD FF.
        put16(chars, (uint32_t)(int16_t)glyph.xOffset);
        put16(chars, (uint32_t)(int16_t)glyph.yOffset);
        put16(chars, (uint32_t)(int16_t)glyph.xAdvance);
        put8(chars, 0);                         // page
        put8(chars, 15);                        // all channels
    }
    putBlock(*fnt, 4, chars);

    // The block is left out entirely when the font does not ask for kerning or the face has no
    // kerning table.
    if (font.kerning && FT_HAS_KERNING(face.face)) {
        std::vector<uint8_t> pairs;
        for (uint32_t first = 0; first < RECORDS; first++) {
            const FT_UInt left = drawable(first) ? FT_Get_Char_Index(face.face, first) : 0;
            uint32_t row = 0;
            // A first code without a glyph has left 0 and skips the loop. The limit counts stored
            // pairs, not tried ones, so zero amounts do not use it up.
            for (uint32_t second = 0; left != 0 && second < RECORDS && row < MAX_PAIRS_PER_FIRST; second++) {
                const FT_UInt right = drawable(second) ? FT_Get_Char_Index(face.face, second) : 0;
                FT_Vector delta = {0, 0};
                if (right == 0 || FT_Get_Kerning(face.face, left, right, FT_KERNING_DEFAULT, &delta) != 0) {
                    continue;
                }
                // Division rounds toward zero, so a delta of -40 becomes 0 and the pair is
                // dropped, where a shift by 6 would give -1.
                const int32_t amount = (int32_t)(delta.x / 64);
                if (amount == 0) {
                    continue;
                }
                put32(pairs, first);
                put32(pairs, second);
                put16(pairs, (uint32_t)(int16_t)amount);
                row++;
            }
        }
        putBlock(*fnt, 5, pairs);
    }
    return true;
}

// Saves the page through the engine's own DDS writer, which needs a PTexture, and a texture needs
// a database to live in. Each step runs only if the ones before it succeeded, and result carries
// the first error to the message at the end.
static bool writePage(const std::string& folder, const FontWriter::Font& font, const std::vector<uint8_t>& rows,
                      uint32_t width, uint32_t height) {
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("fontPage", ("file:" + folder).c_str(), &result);
    PDatabase* database = result == PE_NO_ERROR ? PLinkResolver::findDatabase(id) : nullptr;
    PTexture* texture = database != nullptr ? database->createObject<PTexture>(font.pageName, &result) : nullptr;
    if (texture != nullptr) {
        result = texture->setFormat2D(width, height, TEXEL_U8X4, 0);
    }
    if (texture != nullptr && result == PE_NO_ERROR) {
        texture->setAutomipmap(false);
        // Atlas row 0 is the top: the rows go into the page as they are.
        std::memcpy(texture->getImageData(0), rows.data(), rows.size());
    }
    if (texture != nullptr && result == PE_NO_ERROR) {
        PStreamHandle stream(PStream::open(font.pageName, ("file:" + folder).c_str(), false));
        result = stream ? PUtilityDDS::saveTexture(texture, stream.get()) : PE_ACCESS_DENIED;
        // Closing can fail after a good save, and that counts as a failure too. An earlier save
        // error is kept because it is the more telling one.
        if (stream && !stream.close() && result == PE_NO_ERROR) {
            result = PE_UNKNOWN_ERROR;
        }
    }
    // Done on success and failure alike, and only after the save, since the texture lives in this
    // database.
    if (database != nullptr) {
        (void)PLinkResolver::deleteDatabase(id);
    }
    if (texture == nullptr || result != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_content: font page %s not written: %s\n", font.pageName,
                     PError::getErrorString(result));
        return false;
    }
    return true;
}

bool FontWriter::write(const std::string& root, int* fileCount) {
    const std::string folder = root + "/" + FOLDER;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    // The count grows by 2 only once both files of a font are written, so a full run adds 5 with
    // the scene below.
    for (const Font& font : FONTS) {
        std::vector<uint8_t> fnt, page;
        uint32_t width = 0, height = 0;
        if (!render(font, &fnt, &page, &width, &height)) {
            return false;
        }
        const std::string file = folder + "/" + font.fileName;
        const PResult result = PWholeFile::write(file.c_str(), fnt.data(), fnt.size());
        if (result != PE_NO_ERROR) {
            std::fprintf(stderr, "vrdx_content: %s not written: %s\n", file.c_str(), PError::getErrorString(result));
            return false;
        }
        if (!writePage(folder, font, page, width, height)) {
            return false;
        }
        *fileCount += 2;
    }
    // Nothing is added between begin and finish: the file only has to exist as a database.
    PDatabase* scene = SceneFile::begin(folder, DATABASE);
    if (scene == nullptr || !SceneFile::finish(scene, SceneFile::BINARY_GZIP, false)) {
        return false;
    }
    (*fileCount)++;
    return true;
}

} // namespace VRDX::Tools
