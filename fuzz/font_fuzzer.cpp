// Reads the input as a bitmap font file, with and without its kerning block. Whatever it holds, the font keeps
// at most the blocks' capped sizes, hands out records only below its char count (record 95 past it, or none),
// keeps at most 30 pairs a row of first characters below 256, and an empty font has no line height.

#include <cstdint>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "fuzz/FuzzCheck.h"
#include "game/ui/elements/cFont.h"

using namespace VRDX;

namespace {

class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

void checkFont(const cFont& font, size_t size) {
    for (int block = 0; block < cFont::BLOCK_COUNT; block++) {
        Fuzz::check(font.GetBlockSize((cFont::eBlock)block) <= cFont::MAX_BLOCK);
        Fuzz::check(font.GetBlockSize((cFont::eBlock)block) <= size);
    }
    Fuzz::check(font.GetCharCount() * (uint64_t)cFont::RECORD_SIZE <= font.GetBlockSize(cFont::BLOCK_CHARS));
    Fuzz::check(std::strlen(font.GetPageName()) <= font.GetBlockSize(cFont::BLOCK_PAGES));
    Fuzz::check(!font.IsEmpty() || font.GetLineHeight() == 0.0f);
    cFontChar glyph;
    for (uint32_t code : {0u, 10u, 65u, 95u, 255u, 256u, 65535u}) {
        const bool found = font.GetChar(code, &glyph);
        Fuzz::check(found == (code < font.GetCharCount() || cFont::FALLBACK_RECORD < font.GetCharCount()));
        Fuzz::check(!found || glyph.height <= font.GetLineHeight());
    }
    for (uint32_t first = 0; first < cFont::KERNING_ROWS; first++) {
        for (uint32_t column = 0; column < cFont::KERNING_COLUMNS; column++) {
            const cKerningPair* pair = font.GetKerningEntry(first, column);
            Fuzz::check(pair == nullptr || pair->first == first);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Silence silence;
    PPrintfCallback::setCallback(&silence);
    for (bool kerning : {false, true}) {
        cFont font;
        font.Init(nullptr);
        const bool loaded = font.Parse(data, size, kerning);
        Fuzz::check(loaded == !font.IsEmpty());
        checkFont(font, size);
        font.EnableKerning(true);
        (void)font.GetKerning('A', 'V');
    }
    PPrintfCallback::resetCallback();
    return 0;
}
