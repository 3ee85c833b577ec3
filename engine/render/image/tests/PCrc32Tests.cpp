#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "engine/render/image/PCrc32.h"
#include "engine/render/image/tests/ZlibOracle.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

// Every form against zlib's crc32: every length up to a few wide folding steps, at every alignment of the start,
// and a long run; pieces in turn give the value of the whole.
TEST(PCrc32Test, MatchesZlibAtEveryLengthAndAlignment) {
    const std::string data = randomBytes(70000, 31);
    struct Form {
        const char* name;
        uint32_t (*update)(uint32_t, const void*, size_t);
    };
    const Form forms[] = {{"update", crc32Update},
                          {"portable", crc32Portable},
                          {"folded", crc32Folded},
                          {"folded wide", crc32FoldedWide}};
    for (const Form& form : forms) {
        if ((form.update == crc32Folded && !hasCrc32Folding()) ||
            (form.update == crc32FoldedWide && !hasCrc32WideFolding())) {
            continue;
        }
        for (size_t offset = 0; offset < 16; offset++) {
            for (size_t length = 0; length <= 600; length++) {
                const uint8_t* at = (const uint8_t*)data.data() + offset;
                const uint32_t expected = (uint32_t)crc32(0, at, (uInt)length);
                ASSERT_EQ(form.update(0, at, length), expected)
                    << form.name << " " << offset << "+" << length;
            }
        }
        const uint32_t whole = (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size());
        EXPECT_EQ(form.update(0, data.data(), data.size()), whole) << form.name;
        uint32_t pieces = 0;
        for (size_t at = 0; at < data.size(); at += 1021) {
            pieces = form.update(pieces, data.data() + at, std::min<size_t>(1021, data.size() - at));
        }
        EXPECT_EQ(pieces, whole) << form.name;
    }
    EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u) << "the check value of CRC-32";
}

// The copying form: the same values as zlib's crc32, and the destination holds exactly the source's bytes (the
// bytes around it untouched), at every length up to a few wide folding steps, at source and destination
// alignments that differ, and in pieces over a long run.
TEST(PCrc32Test, CopyGivesTheSameValueAndTheSameBytes) {
    const std::string data = randomBytes(70000, 37);
    std::string copy(data.size() + 64, '\x5A');
    for (size_t offset = 0; offset < 16; offset += 5) {
        for (size_t length = 0; length <= 600; length++) {
            const uint8_t* at = (const uint8_t*)data.data() + offset;
            uint8_t* to = (uint8_t*)copy.data() + 16 + (offset * 7) % 16;
            std::fill(copy.begin(), copy.end(), '\x5A');
            ASSERT_EQ(crc32Copy(0, to, at, length), (uint32_t)crc32(0, at, (uInt)length))
                << offset << "+" << length;
            ASSERT_EQ(std::string((const char*)to, length), data.substr(offset, length)) << offset << "+" << length;
            ASSERT_EQ(to[-1], 0x5A) << offset << "+" << length;
            ASSERT_EQ(to[length], 0x5A) << offset << "+" << length;
        }
    }
    uint32_t pieces = 0;
    for (size_t at = 0; at < data.size(); at += 4099) {
        const size_t piece = std::min<size_t>(4099, data.size() - at);
        pieces = crc32Copy(pieces, copy.data() + at, data.data() + at, piece);
    }
    EXPECT_EQ(pieces, (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size()));
    EXPECT_EQ(copy.substr(0, data.size()), data);
}

} // namespace
