/*
 * Reads a bitmap font file into raw blocks and answers glyph and kerning queries from them. Load
 * builds the path, reads the whole file and hands it to Parse, which cuts out the blocks and
 * derives the page name, glyph count, line height and kerning table. Glyph records are decoded on
 * each query; kerning pairs are decoded once into mPairs, and the table points at them. Load and
 * Parse start by clearing, so a failed load leaves an empty font. Init must supply the device
 * before Load.
 */
#include "game/ui/elements/cFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "platform/files/PWholeFile.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

namespace {

// Little-endian fields of the file's bytes.
uint16_t readU16(const uint8_t* at) {
    return (uint16_t)(at[0] | (at[1] << 8));
}

int16_t readI16(const uint8_t* at) {
    return (int16_t)readU16(at);
}

uint32_t readU32(const uint8_t* at) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the
    // sign bit of an int.
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

// The largest file Load reads: the header and five blocks at their cap.
constexpr uint64_t MAX_FILE = cFont::HEADER_SIZE + 5ull * (5 + cFont::MAX_BLOCK);

} // namespace

cFont::cFont() {
    // mKerning has no initialiser in the class, so the lookups depend on this to find null in
    // unused slots.
    ClearKerning();
}

// The page texture and the file device stay as they were.
void cFont::Clear() {
    for (uint32_t i = 0; i < BLOCK_COUNT; i++) {
        mBlocks[i].clear();
        mBlocks[i].shrink_to_fit();
        mHasBlock[i] = false;
    }
    mCharCount = 0;
    mPairCount = 0;
    mLineHeight = 0.0f;
    mPageName.clear();
    mPairs.clear();
    ClearKerning();
    mKerningEnabled = false;
}

void cFont::Init(cTkFileDevice* device) {
    mpFileDevice = device;
    Clear();
}

bool cFont::Load(const char* fileName, bool withKerning) {
    Clear();
    char path[MAX_PATH];
    char fullName[cTkFileDevice::PATH_SIZE];
    const int length = std::snprintf(path, sizeof(path), "%s%s", FOLDER, fileName != nullptr ? fileName : "");
    // snprintf returns the length it wanted, so 256 or more means the path was cut. The null
    // device test must come before the MakeFullName call.
    if (fileName == nullptr || length < 0 || (size_t)length >= sizeof(path) || mpFileDevice == nullptr ||
        !mpFileDevice->MakeFullName(path, fullName)) {
        VRDX::printf("cFont: no font file for \"%s\"\n", fileName != nullptr ? fileName : "");
        return true;
    }
    VRDX::PWholeFile file;
    if (file.open(fullName, VRDX::PFileKind::FONT) != VRDX::PE_NO_ERROR) {
        VRDX::printf("cFont: %s is missing\n", path);
        return true;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory; the cap works
    // out at 5,242,909 bytes.
    if (file.getSize() > MAX_FILE) {
        VRDX::printf("cFont: %s is larger than a font can be\n", path);
        return true;
    }
    std::vector<uint8_t> bytes((size_t)file.getSize());
    if (file.readAll(bytes.data(), bytes.size()) != VRDX::PE_NO_ERROR) {
        VRDX::printf("cFont: %s cannot be read\n", path);
        return true;
    }
    if (!Parse(bytes.data(), bytes.size(), withKerning)) {
        VRDX::printf("cFont: %s holds no usable glyphs\n", path);
    }
    return true;
}

bool cFont::Parse(const uint8_t* bytes, size_t size, bool withKerning) {
    Clear();
    // From here on at stays at or below size, so size - at cannot wrap round.
    size_t at = std::min<size_t>(HEADER_SIZE, size);
    const uint32_t blocks = withKerning ? BLOCK_COUNT : BLOCK_KERNING;
    for (uint32_t block = 0; block < blocks; block++) {
        if (size - at < 5) {
            break;                              // the file ends before this block
        }
        const uint32_t claimed = readU32(bytes + at + 1);
        at += 5;
        // A block claiming 50 bytes with 30 left keeps 30, and the next pass stops for want of a
        // block header.
        const size_t kept = std::min<size_t>({claimed, MAX_BLOCK, size - at});
        mBlocks[block].assign(bytes + at, bytes + at + kept);
        mHasBlock[block] = true;
        at += kept;
    }

    const std::vector<uint8_t>& pages = mBlocks[BLOCK_PAGES];
    const auto end = std::find(pages.begin(), pages.end(), (uint8_t)0);
    mPageName.assign(pages.begin(), end);

    mCharCount = (uint32_t)(mBlocks[BLOCK_CHARS].size() / RECORD_SIZE);
    uint16_t tallest = 0;
    for (uint32_t i = 0; i < mCharCount; i++) {
        tallest = std::max(tallest, readU16(&mBlocks[BLOCK_CHARS][(size_t)i * RECORD_SIZE + 10]));
    }
    mLineHeight = tallest;
    // A zero count makes GetRecord refuse each index, which is how an unusable font yields no
    // glyphs.
    if (mCharCount == 0 || tallest == 0 || GetScaleWidth() == 0 || GetScaleHeight() == 0) {
        mCharCount = 0;
        mLineHeight = 0.0f;
    }

    mKerningEnabled = false;
    if (withKerning) {
        const std::vector<uint8_t>& kerning = mBlocks[BLOCK_KERNING];
        mPairCount = (uint32_t)(kerning.size() / PAIR_SIZE);
        // Sized once before pointers are taken: growing mPairs later could move the pairs and
        // leave the table dangling.
        mPairs.resize(mPairCount);
        uint32_t dropped = 0;
        for (uint32_t i = 0; i < mPairCount; i++) {
            const uint8_t* record = &kerning[(size_t)i * PAIR_SIZE];
            mPairs[i] = {readU32(record), readU32(record + 4), readI16(record + 8)};
            if (!AddKerningPair(&mPairs[i])) {
                dropped++;
            }
        }
        if (dropped != 0) {
            VRDX::printf("cFont: %u kerning pairs lie outside the table and are not used\n", dropped);
        }
    }
    return mCharCount != 0;
}

const uint8_t* cFont::GetBlock(eBlock block) const {
    return mHasBlock[block] && !mBlocks[block].empty() ? mBlocks[block].data() : nullptr;
}

uint16_t cFont::GetScaleWidth() const {
    return mBlocks[BLOCK_COMMON].size() >= 6 ? readU16(&mBlocks[BLOCK_COMMON][4]) : 0;
}

uint16_t cFont::GetScaleHeight() const {
    return mBlocks[BLOCK_COMMON].size() >= 8 ? readU16(&mBlocks[BLOCK_COMMON][6]) : 0;
}

bool cFont::GetRecord(uint32_t index, cFontChar* glyph) const {
    if (index >= mCharCount) {
        return false;
    }
    const uint8_t* record = &mBlocks[BLOCK_CHARS][(size_t)index * RECORD_SIZE];
    glyph->id = readU32(record);
    glyph->x = readU16(record + 4);
    glyph->y = readU16(record + 6);
    glyph->width = readU16(record + 8);
    glyph->height = readU16(record + 10);
    glyph->xOffset = readI16(record + 12);
    glyph->yOffset = readI16(record + 14);
    glyph->xAdvance = readI16(record + 16);
    glyph->page = record[18];
    glyph->channel = record[19];
    return true;
}

bool cFont::GetChar(uint32_t code, cFontChar* glyph) const {
    // With 100 records code 200 reads record 95; with 90 records it fails, since 95 is past the
    // count too.
    return GetRecord(code < mCharCount ? code : FALLBACK_RECORD, glyph);
}

void cFont::ClearKerning() {
    for (auto& row : mKerning) {
        std::fill(std::begin(row), std::end(row), nullptr);
    }
}

bool cFont::AddKerningPair(const cKerningPair* pair) {
    if (pair == nullptr || pair->first >= KERNING_ROWS) {
        return false;
    }
    // Rows fill from the left without gaps, so GetKerning may stop at the first null.
    for (const cKerningPair*& slot : mKerning[pair->first]) {
        if (slot == nullptr) {
            slot = pair;
            return true;
        }
    }
    return false;
}

float cFont::GetKerning(char16_t first, char16_t second) const {
    if (!mKerningEnabled || first >= KERNING_ROWS) {
        return 0.0f;
    }
    for (const cKerningPair* pair : mKerning[first]) {
        if (pair == nullptr) {
            break;
        }
        // Of duplicate pairs the one added first wins.
        if (pair->second == second) {
            return (float)pair->amount;
        }
    }
    return 0.0f;
}

const cKerningPair* cFont::GetKerningEntry(uint32_t first, uint32_t column) const {
    return first < KERNING_ROWS && column < KERNING_COLUMNS ? mKerning[first][column] : nullptr;
}
