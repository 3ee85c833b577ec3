#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/image/PInflateState.h"
#include "engine/render/image/tests/BitwiseInflate.h"
#include "engine/render/image/tests/DeflateWriter.h"
#include "engine/render/image/tests/InflateFeeder.h"
#include "engine/render/image/tests/ZlibOracle.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

struct Content {
    const char* name;
    std::string data;
};

std::vector<Content> contents() {
    return {
        {"empty", ""},
        {"one byte", "Z"},
        {"random", randomBytes(100000, 1)},
        {"words", words(200000, 2)},
        {"runs", runs(150000, 3)},
        {"far repeats", farRepeats(150000, 4)},
        {"index triples", indexTriples(30000, 8)},
    };
}

struct Setting {
    int level;
    int strategy;
    const char* name;
};

const Setting settings[] = {
    {0, Z_DEFAULT_STRATEGY, "stored"},  {1, Z_DEFAULT_STRATEGY, "level 1"},
    {6, Z_DEFAULT_STRATEGY, "level 6"}, {9, Z_DEFAULT_STRATEGY, "level 9"},
    {6, Z_FILTERED, "filtered"},        {6, Z_HUFFMAN_ONLY, "huffman only"},
    {6, Z_RLE, "rle"},                  {6, Z_FIXED, "fixed"},
    {9, Z_FIXED, "fixed 9"},
};

TEST(PInflateStateTest, DecodesWhatZlibEncodes) {
    for (const Content& content : contents()) {
        for (const Setting& setting : settings) {
            for (Wrapper wrapper : {Wrapper::ZLIB, Wrapper::GZIP}) {
                std::string packed = compress(content.data, wrapper, setting.level, setting.strategy);
                ASSERT_FALSE(packed.empty());
                Decoded decoded = inflateAll(packed);
                SCOPED_TRACE(std::string(content.name) + ", " + setting.name +
                             (wrapper == Wrapper::GZIP ? ", gzip" : ", zlib"));
                EXPECT_TRUE(decoded.began);
                EXPECT_TRUE(decoded.ok);
                EXPECT_EQ(decoded.error, PE_NO_ERROR);
                EXPECT_TRUE(decoded.finished);
                EXPECT_TRUE(decoded.output == content.data) << decoded.output.size() << " bytes";
            }
        }
    }
}

// The refill boundary may fall anywhere in a code, a header or a stored block, and reads of any size
// hand out the same bytes.
TEST(PInflateStateTest, PieceSizesDoNotChangeTheOutput) {
    struct Sample {
        const char* name;
        std::string data;
        int level;
    };
    const Sample samples[] = {
        {"words", words(60000, 5), 9},
        {"far repeats", farRepeats(80000, 6), 9},
        {"random stored", randomBytes(70000, 7), 0},
        {"index triples", indexTriples(20000, 9), 9},
    };
    const size_t pieces[] = {1, 2, 7, 8192};
    const size_t readSizes[] = {1, 13, 65536};
    for (const Sample& sample : samples) {
        std::string packed = compress(sample.data, Wrapper::ZLIB, sample.level);
        for (size_t piece : pieces) {
            for (size_t readSize : readSizes) {
                Decoded decoded = inflateAll(packed, piece, readSize);
                EXPECT_TRUE(decoded.ok && decoded.output == sample.data)
                    << sample.name << " in pieces of " << piece << ", reads of " << readSize;
            }
        }
    }
}

struct HandMade {
    const char* name;
    std::string input;
    std::string expected;
};

std::string literalsBlock(DeflateWriter& out, const std::string& text) {
    for (unsigned char c : text) {
        out.fixedLiteral(c);
    }
    return text;
}

// A fixed final block starting with the given literals.
DeflateWriter fixedBlock(const std::string& text) {
    DeflateWriter out;
    out.fixedHeader(true);
    literalsBlock(out, text);
    return out;
}

std::vector<HandMade> handMadeStreams() {
    std::vector<HandMade> cases;
    {
        DeflateWriter out = fixedBlock("x");
        out.fixedMatch(258, 1);
        out.fixedLiteral(256);
        cases.push_back({"length 258 at distance 1 repeats the byte", out.finish(), std::string(259, 'x')});
    }
    {
        // Every distance up to 17 at the lengths where the copies change their pieces: patterns stored
        // twice (up to twice the distance), patterns built from registers, 8- and 16-byte pieces, and the
        // loops past 32 bytes.
        std::string expected = "abcdefghijklmnopq";
        DeflateWriter out = fixedBlock(expected);
        for (uint32_t distance = 1; distance <= 17; distance++) {
            for (uint32_t length : {3u,  4u,  5u,  6u,  7u,  8u,  9u,  10u, 11u, 12u, 13u, 14u, 15u, 16u,
                                    17u, 24u, 31u, 32u, 33u, 40u, 41u, 258u}) {
                out.fixedMatch(length, distance);
                for (uint32_t i = 0; i < length; i++) {
                    expected += expected[expected.size() - distance];
                }
                expected += literalsBlock(out, std::string(1, (char)('A' + (length + distance) % 26)));
            }
        }
        out.fixedLiteral(256);
        cases.push_back({"matches 1 to 17 back at every copy's lengths", out.finish(), expected});
    }
    {
        // 40269 literals fill the window past its stop mark, so the next call slides the window and its
        // first match reaches the oldest byte kept.
        std::string text = randomBytes(40269, 8);
        DeflateWriter out = fixedBlock(text);
        out.fixedMatch(5, 32768);
        out.fixedMatch(258, 32768);
        out.fixedLiteral(256);
        std::string expected = text + text.substr(text.size() - 32768, 5);
        expected += expected.substr(expected.size() - 32768, 258);
        cases.push_back({"distance 32768 right after a slide", out.finish(), expected});
    }
    {
        // Literal codes of every length from 1 to 15 ('a' 1 bit ... 'n' 14 bits, 'z' and the end 15).
        std::vector<uint8_t> lengths(257, 0);
        for (int i = 0; i < 14; i++) {
            lengths['a' + i] = (uint8_t)(i + 1);
        }
        lengths['z'] = 15;
        lengths[256] = 15;
        std::vector<uint32_t> codes = DeflateWriter::canonicalCodes(lengths);
        DeflateWriter out;
        out.dynamicHeader(true, lengths, {1});
        std::string text = "abcdefghijklmnzzna";
        for (unsigned char c : text) {
            out.code(codes[c], lengths[c]);
        }
        out.code(codes[256], 15);
        cases.push_back({"dynamic codes up to 15 bits", out.finish(), text});
    }
    {
        // Whole short matches (length and distance codes and their extra bits in the 11 bits of one look-up)
        // each after two literals of the longest codes that look-up takes: the most bits a round can use
        // before such a match, which it then decodes without taking in more input.
        std::vector<uint8_t> lengths(266, 0);
        for (int i = 0; i < 8; i++) {
            lengths['a' + i] = 11;
        }
        lengths[256] = 2;
        lengths[265] = 4;                       // lengths 11 and 12: 1 extra bit
        const std::vector<uint8_t> distanceLengths = {1, 0, 0, 0, 0, 0, 4}; // symbol 6: 9 to 12, 2 extra bits
        const std::vector<uint32_t> codes = DeflateWriter::canonicalCodes(lengths);
        const std::vector<uint32_t> distanceCodes = DeflateWriter::canonicalCodes(distanceLengths);
        DeflateWriter out;
        out.dynamicHeader(true, lengths, distanceLengths);
        std::string expected;
        auto literal = [&](uint32_t i) {
            const char c = (char)('a' + i % 8);
            out.code(codes[(uint8_t)c], 11);
            expected += c;
        };
        for (uint32_t i = 0; i < 12; i++) {
            literal(i * 5);
        }
        for (uint32_t i = 0; i < 3000; i++) {
            literal(i);
            literal(i / 8);
            const uint32_t length = 11 + i % 2;
            const uint32_t distance = 9 + i % 4;
            out.code(codes[265], 4);
            out.bits(length - 11, 1);
            out.code(distanceCodes[6], 4);
            out.bits(distance - 9, 2);
            for (uint32_t j = 0; j < length; j++) {
                expected += expected[expected.size() - distance];
            }
        }
        out.code(codes[256], 2);
        cases.push_back({"whole short matches after two 11-bit literals", out.finish(), expected});
    }
    {
        // Stored blocks of every size, the largest far beyond what one decoding step holds.
        std::string a = randomBytes(499, 9), b = randomBytes(500, 10), c = randomBytes(65535, 11);
        DeflateWriter out;
        out.storedHeader(false, 0);
        out.storedHeader(false, 499);
        out.bytes(a);
        out.storedHeader(false, 500);
        out.bytes(b);
        out.storedHeader(true, 65535);
        out.bytes(c);
        cases.push_back({"stored blocks of 0 to 65535 bytes", out.finish(), a + b + c});
    }
    {
        DeflateWriter out(false);
        out.bytes(std::string("\x78\xBB\x01\x02\x03\x04", 6));     // preset dictionary id, skipped
        out.fixedHeader(true);
        literalsBlock(out, "dictionary");
        out.fixedLiteral(256);
        cases.push_back({"zlib header with a dictionary id", out.finish(), "dictionary"});
    }
    {
        DeflateWriter out(false);
        const std::string header("\x1F\x8B\x08\x1E" "123456" "\x02\x00" "ab" "name\0" "comment\0", 27);
        const uint32_t headerCrc = BitwiseInflate::crc32(header) & 0xFFFF;
        out.bytes(header);
        out.bits(headerCrc, 16);
        out.fixedHeader(true);
        literalsBlock(out, "gzip");
        out.fixedLiteral(256);
        out.alignToByte();
        out.bits(BitwiseInflate::crc32("gzip"), 32);
        out.bits(4, 32);
        cases.push_back({"gzip header with every optional field", out.finish(), "gzip"});
    }
    cases.push_back({"header byte neither zlib nor gzip", "PK\x03\x04 not deflate", ""});
    return cases;
}

TEST(PInflateStateTest, HandMadeStreamsDecode) {
    for (const HandMade& stream : handMadeStreams()) {
        for (size_t piece : {(size_t)1, (size_t)SIZE_MAX}) {
            for (size_t readSize : {(size_t)5000, (size_t)PInflateState::DIRECT_MIN, (size_t)1 << 20}) {
                Decoded decoded = inflateAll(stream.input, piece, readSize);
                EXPECT_TRUE(decoded.began && decoded.ok && decoded.error == PE_NO_ERROR) << stream.name;
                EXPECT_TRUE(decoded.output == stream.expected)
                    << stream.name << ", reads of " << readSize << ": " << decoded.output.size();
            }
        }
    }
}

// Reads of DIRECT_MIN bytes or more decode into the caller's buffer: matches that reach from it back into
// the window's history, stored blocks split across input pieces and read buffers, members that begin inside
// a read, and reads that alternate with small ones give what zlib packed, with either form of the fast loop.
TEST(PInflateStateTest, LargeReadsGiveTheSameBytes) {
    struct Sample {
        const char* name;
        std::string data;
        std::string packed;
    };
    const std::string words1 = words(300000, 51);
    const std::string far1 = farRepeats(300000, 52);
    const std::string random1 = randomBytes(200000, 53);
    const std::string runs1 = runs(200000, 54);
    const std::string words2 = words(50000, 55);
    const std::string far2 = farRepeats(90000, 56);
    // Matches at the longest distances right after stored blocks: a read ending inside a stored block keeps
    // only the history that the block's remaining bytes do not fill (a read of 40 KiB and then reads of
    // 32 KiB end inside the blocks with more and with less than 32 KiB of them still to come).
    std::string afterStored[2];
    std::string afterStoredPacked[2];
    for (int i = 0; i < 2; i++) {
        DeflateWriter out;
        if (i == 1) {
            out.fixedHeader(false);
            afterStored[i] = literalsBlock(out, randomBytes(20000, 57));
            out.fixedLiteral(256);
        }
        for (int block = 0; block < 2 - i; block++) {
            const std::string stored = randomBytes(65535, 58 + i * 2 + block);
            out.storedHeader(false, 65535);
            out.bytes(stored);
            afterStored[i] += stored;
        }
        out.fixedHeader(true);
        for (uint32_t distance : {32768u, 32767u, 20001u, 1u}) {
            out.fixedMatch(258, distance);
            for (int k = 0; k < 258; k++) {
                afterStored[i] += afterStored[i][afterStored[i].size() - distance];
            }
        }
        out.fixedLiteral(256);
        afterStoredPacked[i] = out.finish();
    }
    const Sample samples[] = {
        {"matches after two stored blocks", afterStored[0], afterStoredPacked[0]},
        {"matches after coded bytes and a stored block", afterStored[1], afterStoredPacked[1]},
        {"words, level 9", words1, compress(words1, Wrapper::ZLIB, 9)},
        {"far repeats, gzip", far1, compress(far1, Wrapper::GZIP, 9)},
        {"stored blocks", random1, compress(random1, Wrapper::ZLIB, 0)},
        {"stored blocks, gzip", random1, compress(random1, Wrapper::GZIP, 0)},
        {"runs", runs1, compress(runs1, Wrapper::ZLIB, 6, Z_RLE)},
        {"fixed codes", words1, compress(words1, Wrapper::ZLIB, 6, Z_FIXED)},
        {"two gzip members", words2 + far2,
         compress(words2, Wrapper::GZIP, 6) + compress(far2, Wrapper::GZIP, 9)},
    };
    const size_t direct = PInflateState::DIRECT_MIN;
    const std::vector<size_t> readPatterns[] = {
        {direct}, {direct + 1}, {65536}, {1, 40000, 7, 70000, 33333}, {5000, direct + 3}, {1 << 20},
        {PInflateState::WINDOW_SIZE, direct, direct, 1 << 20},
    };
    for (const Sample& sample : samples) {
        for (size_t piece : {(size_t)SIZE_MAX, (size_t)8192, (size_t)7}) {
            for (const std::vector<size_t>& reads : readPatterns) {
                // The fast loop in its plain form too, on every other pattern.
                const bool baseline = &reads - readPatterns < 3;
                Decoded decoded = inflateAll(sample.packed, piece, reads, baseline);
                SCOPED_TRACE(std::string(sample.name) + ", pieces of " + std::to_string(piece) +
                             ", first read " + std::to_string(reads[0]) + (baseline ? ", baseline" : ""));
                EXPECT_TRUE(decoded.ok && decoded.finished && decoded.error == PE_NO_ERROR);
                EXPECT_TRUE(decoded.output == sample.data) << decoded.output.size() << " bytes";
            }
        }
    }
}

struct Damaged {
    const char* name;
    std::string input;
    PResult error;
    std::string delivered;                      // what reads hand out before the failure
};

// The start of a dynamic block with the given counts, before the code-length code lengths.
DeflateWriter dynamicCounts(uint32_t literals, uint32_t distances, uint32_t codeLengths) {
    DeflateWriter out;
    out.bits(1, 1);
    out.bits(2, 2);
    out.bits(literals - 257, 5);
    out.bits(distances - 1, 5);
    out.bits(codeLengths - 4, 4);
    return out;
}

// A dynamic block header whose code-length code gives 2-bit codes to 0 (00), 8 (01), 16 (10) and 18 (11).
DeflateWriter repeatCodes() {
    DeflateWriter out = dynamicCounts(257, 1, 5);
    out.bits(2, 3);                             // 16
    out.bits(0, 3);                             // 17
    out.bits(2, 3);                             // 18
    out.bits(2, 3);                             // 0
    out.bits(2, 3);                             // 8
    return out;
}

std::vector<Damaged> damagedStreams() {
    std::vector<Damaged> cases;
    {
        DeflateWriter out;
        out.bits(1, 1);
        out.bits(3, 2);
        cases.push_back({"block type 3", out.finish(), PE_CORRUPT_DATA, ""});
    }
    {
        DeflateWriter out = fixedBlock("ab");
        out.fixedMatch(3, 3);
        cases.push_back({"distance before the first byte", out.finish(), PE_CORRUPT_DATA, "ab"});
    }
    {
        DeflateWriter out = fixedBlock("ab");
        out.fixedLiteral(286);
        cases.push_back({"length symbol 286", out.finish(), PE_CORRUPT_DATA, "ab"});
    }
    {
        DeflateWriter out = fixedBlock("ab");
        out.fixedLiteral(257);
        out.fixedDistance(30);
        cases.push_back({"distance symbol 30", out.finish(), PE_CORRUPT_DATA, "ab"});
    }
    {
        // The same damage after a run of literals, with input to spare, so that the fast loop meets it.
        const std::string run = "a run of literals long enough for the fast loop";
        struct BadMatch {
            const char* name;
            uint32_t distanceSymbol;            // fixed 5-bit code; 30 and 31 are never sent
            uint32_t distance;                  // when the symbol is a real one: its distance
        };
        for (const BadMatch& bad : {BadMatch{"distance symbol 30 after literals", 30, 0},
                                    BadMatch{"distance symbol 31 after literals", 31, 0},
                                    BadMatch{"distance before the first byte after literals", 0,
                                             (uint32_t)run.size() + 1}}) {
            DeflateWriter out = fixedBlock(run);
            if (bad.distance != 0) {
                out.fixedMatch(3, bad.distance);
            } else {
                out.fixedLiteral(257);
                out.fixedDistance(bad.distanceSymbol);
            }
            out.bytes("trailing bytes are never read");
            cases.push_back({bad.name, out.finish(), PE_CORRUPT_DATA, run});
        }
    }
    cases.push_back({"287 literal/length codes", dynamicCounts(287, 1, 4).finish(), PE_CORRUPT_DATA, ""});
    cases.push_back({"31 distance codes", dynamicCounts(257, 31, 4).finish(), PE_CORRUPT_DATA, ""});
    {
        DeflateWriter out = repeatCodes();
        out.code(2, 2);                         // 16 with no length before it
        out.bits(0, 2);
        cases.push_back({"repeat before any length", out.finish(), PE_CORRUPT_DATA, ""});
    }
    {
        DeflateWriter out = repeatCodes();
        out.code(3, 2);                         // 18: 11 + 127 zeros, twice is 276 of 258
        out.bits(127, 7);
        out.code(3, 2);
        out.bits(127, 7);
        cases.push_back({"repeat past the last length", out.finish(), PE_CORRUPT_DATA, ""});
    }
    {
        DeflateWriter out = dynamicCounts(257, 1, 4);
        out.bits(0, 12);                        // no code-length code at all
        out.bits(0, 20);
        cases.push_back({"code-length code that matches nothing", out.finish(), PE_CORRUPT_DATA, ""});
    }
    {
        // Literals 'a' and 257 and the end of block, but no distance code.
        std::vector<uint8_t> lengths(258, 0);
        lengths['a'] = 2;
        lengths[256] = 2;
        lengths[257] = 1;
        std::vector<uint32_t> codes = DeflateWriter::canonicalCodes(lengths);
        DeflateWriter out;
        out.dynamicHeader(true, lengths, {0});
        out.code(codes['a'], 2);
        out.code(codes[257], 1);
        out.code(0, 20);
        cases.push_back({"distance code that matches nothing", out.finish(), PE_CORRUPT_DATA, "a"});
    }
    {
        // A literal code with two of its four 2-bit codes unused; the end of block follows the bad code.
        // Should the bad code be taken for a match, any bit after it is a distance (1 or 2) in reach of the
        // three literals before it.
        std::vector<uint8_t> lengths(257, 0);
        lengths['a'] = 2;
        lengths[256] = 2;
        DeflateWriter out;
        out.dynamicHeader(true, lengths, {1, 1});
        for (int i = 0; i < 3; i++) {
            out.code(0, 2);
        }
        out.code(0xFFFFF, 20);
        out.code(1, 2);
        out.bytes("trailing bytes are never read");
        cases.push_back({"literal/length code that matches nothing", out.finish(), PE_CORRUPT_DATA, "aaa"});
    }
    {
        // A whole stored block, then one whose NLEN is not the complement of its LEN.
        DeflateWriter out;
        out.storedHeader(false, 3);
        out.bytes("abc");
        out.bits(1, 1);
        out.bits(0, 2);
        out.alignToByte();
        out.bits(4, 16);
        out.bits(0xFFFF & ~5u, 16);
        out.bytes("defg");
        cases.push_back({"stored block whose NLEN is not the complement of LEN", out.finish(),
                         PE_CORRUPT_DATA, "abc"});
    }
    cases.push_back({"no input", "", PE_INSUFFICIENT_DATA, ""});
    cases.push_back({"zlib header cut short", "\x78", PE_INSUFFICIENT_DATA, ""});
    cases.push_back({"gzip name without its end", std::string("\x1F\x8B\x08\x08" "123456" "name", 14),
                     PE_INSUFFICIENT_DATA, ""});
    cases.push_back({"gzip extra field cut short",
                     std::string("\x1F\x8B\x08\x04" "123456" "\x10\x00" "ab", 14), PE_INSUFFICIENT_DATA, ""});
    {
        DeflateWriter out;
        out.storedHeader(true, 100);
        out.bytes("forty bytes of a block of one hundred..");
        cases.push_back({"stored block cut short", out.finish(), PE_INSUFFICIENT_DATA,
                         "forty bytes of a block of one hundred.."});
    }
    {
        DeflateWriter out;
        out.storedHeader(false, 3);
        out.bytes("abc");
        cases.push_back({"no final block", out.finish(), PE_INSUFFICIENT_DATA, "abc"});
    }
    {
        // 27 bits: the 5 bits of padding are too few for the 7-bit end-of-block code.
        DeflateWriter out = fixedBlock("abc");
        cases.push_back({"block without its end", out.finish(), PE_INSUFFICIENT_DATA, "abc"});
    }
    return cases;
}

TEST(PInflateStateTest, DamagedStreamsFailWithTheirCode) {
    for (const Damaged& stream : damagedStreams()) {
        for (size_t piece : {(size_t)1, (size_t)SIZE_MAX}) {
            for (size_t readSize : {(size_t)1, (size_t)4096}) {
                Decoded decoded = inflateAll(stream.input, piece, readSize);
                SCOPED_TRACE(stream.name);
                EXPECT_FALSE(decoded.ok);
                EXPECT_TRUE(decoded.errorKept);
                EXPECT_EQ(decoded.error, stream.error);
                EXPECT_EQ(decoded.output, stream.delivered);
            }
        }
    }
}

// Cut anywhere, a stream either still holds its final block (zlib data, whose Adler-32 stays unread) or
// fails as cut short after handing out a prefix of the data; gzip data is whole only with its trailer.
TEST(PInflateStateTest, EveryCutFailsCleanly) {
    const std::string samples[] = {
        compress(words(3000, 12), Wrapper::ZLIB, 9),
        compress(randomBytes(1200, 13), Wrapper::GZIP, 0, Z_DEFAULT_STRATEGY, {"xx", "name", "note", true}),
        compress(runs(5000, 14), Wrapper::ZLIB, 6, Z_FIXED),
    };
    const std::string originals[] = {words(3000, 12), randomBytes(1200, 13), runs(5000, 14)};
    for (size_t i = 0; i < 3; i++) {
        const std::string& packed = samples[i];
        for (size_t cut = 0; cut < packed.size(); cut++) {
            std::string input = packed.substr(0, cut);
            Decoded decoded = inflateAll(input, i == 0 ? 1 : SIZE_MAX);
            BitwiseInflate::Result expected = BitwiseInflate(input).run();
            EXPECT_TRUE(decoded.output == expected.output && decoded.error == expected.error)
                << "sample " << i << " cut at " << cut;
            if (decoded.ok) {
                EXPECT_TRUE(decoded.output == originals[i]) << "sample " << i << " cut at " << cut;
                EXPECT_GE(cut, packed.size() - (i == 1 ? 0 : 4));
            } else {
                EXPECT_EQ(decoded.error, PE_INSUFFICIENT_DATA) << "sample " << i << " cut at " << cut;
                EXPECT_EQ(originals[i].compare(0, decoded.output.size(), decoded.output), 0);
            }
        }
    }
}

// Damaged bytes anywhere, on streams cut or whole, give exactly the bytes and the code of the plain
// bit-at-a-time decoder, whether the bad codes fall into the fast loop or the last bytes of an input piece;
// never a read outside the buffers (the sanitizers watch) and never an endless loop, in either form of the
// fast loop and with reads into the caller's buffer.
TEST(PInflateStateTest, FlippedBitsEndAsTheBitwiseDecoderDoes) {
    const std::string samples[] = {
        compress(farRepeats(45000, 15), Wrapper::ZLIB, 9),
        compress(words(30000, 18), Wrapper::ZLIB, 6, Z_FIXED),
        compress(runs(30000, 19), Wrapper::ZLIB, 6, Z_HUFFMAN_ONLY),
        compress(words(20000, 20), Wrapper::GZIP, 6, Z_DEFAULT_STRATEGY, {"", "name", "", true}),
        compress(farRepeats(20000, 21), Wrapper::GZIP, 9) + compress(words(9000, 22), Wrapper::GZIP, 1),
    };
    std::mt19937 random(16);
    int errors[PE_INSUFFICIENT_DATA + 1] = {};
    for (const std::string& packed : samples) {
        for (int round = 0; round < 80; round++) {
            std::string damaged = packed;
            for (int flips = 0; flips < 1 + round % 4; flips++) {
                size_t at = 2 + random() % (damaged.size() - 2);
                damaged[at] = (char)(damaged[at] ^ (1 << (random() % 8)));
            }
            if (round % 3 == 2) {
                damaged.resize(2 + random() % (damaged.size() - 2));
            }
            BitwiseInflate::Result expected = BitwiseInflate(damaged).run();
            errors[expected.error]++;
            Decoded decoded = inflateAll(damaged, round % 2 == 0 ? SIZE_MAX : 11,
                                         round % 4 < 2 ? std::vector<size_t>{5000}
                                                       : std::vector<size_t>{PInflateState::DIRECT_MIN, 7},
                                         round % 8 >= 4);
            EXPECT_EQ(decoded.ok, decoded.error == PE_NO_ERROR);
            EXPECT_EQ(decoded.error, expected.error) << "round " << round;
            EXPECT_TRUE(decoded.output == expected.output)
                << "round " << round << ": " << decoded.output.size() << " of " << expected.output.size();
        }
    }
    // The damage reaches both error paths.
    EXPECT_GT(errors[PE_CORRUPT_DATA], 10);
    EXPECT_GT(errors[PE_INSUFFICIENT_DATA], 10);
}

// A gzip member whose bytes are the literals of text, made by hand, with a header of the given flags and
// fields and a trailer of the given CRC-32 and size.
std::string gzipByHand(const std::string& text, const std::string& header, uint32_t crc, uint32_t size) {
    DeflateWriter out(false);
    out.bytes(header);
    out.fixedHeader(true);
    literalsBlock(out, text);
    out.fixedLiteral(256);
    out.alignToByte();
    out.bits(crc, 32);
    out.bits(size, 32);
    return out.finish();
}

const std::string PLAIN_HEADER("\x1F\x8B\x08\x00" "\0\0\0\0" "\x00\x03", 10);

// Gzip data is checked whole: each member's trailer, its header's method, reserved flags and own CRC; members
// follow one another, zero padding may end the data, and anything else after a member is damage. The
// bitwise decoder agrees on every case.
TEST(PInflateStateTest, GzipMembersAreCheckedWhole) {
    const std::string a = words(50000, 41);
    const std::string b = randomBytes(3000, 42);
    const std::string first = compress(a, Wrapper::GZIP, 9);
    const std::string second = compress(b, Wrapper::GZIP, 0);
    const std::string empty = compress("", Wrapper::GZIP);
    std::string wrongCrc = first;
    wrongCrc[wrongCrc.size() - 8] ^= 1;
    std::string wrongSize = first;
    wrongSize[wrongSize.size() - 1] ^= 0x40;
    std::string headerCrcHeader("\x1F\x8B\x08\x02" "\0\0\0\0" "\x00\x03", 10);
    const uint32_t headerCrc = BitwiseInflate::crc32(headerCrcHeader) & 0xFFFF;
    {
        std::string withCrc = headerCrcHeader;
        withCrc += (char)(headerCrc & 0xFF);
        withCrc += (char)(headerCrc >> 8);
        headerCrcHeader = withCrc;
    }
    std::string wrongHeaderCrc = headerCrcHeader;
    wrongHeaderCrc[10] ^= 1;
    // The second member reaches three bytes back, into the first.
    DeflateWriter reachBack(false);
    reachBack.bytes(gzipByHand("abc", PLAIN_HEADER, BitwiseInflate::crc32("abc"), 3) + PLAIN_HEADER);
    reachBack.fixedHeader(true);
    reachBack.fixedMatch(3, 3);
    reachBack.fixedLiteral(256);
    // The same after a member large enough that the second begins inside a read into the caller's buffer.
    const std::string large = words(60000, 43);
    DeflateWriter reachBackLarge(false);
    reachBackLarge.bytes(compress(large, Wrapper::GZIP, 6) + PLAIN_HEADER);
    reachBackLarge.fixedHeader(true);
    reachBackLarge.fixedLiteral('a');
    reachBackLarge.fixedMatch(3, 2);
    reachBackLarge.fixedLiteral(256);
    // Members many times longer than a read's stretch between two CRC checks, stored and coded.
    const std::string long1 = randomBytes(200000, 44);
    const std::string long2 = words(300000, 45);
    const std::string longMembers = compress(long1, Wrapper::GZIP, 0) + compress(long2, Wrapper::GZIP, 6);
    std::string longWrongCrc = longMembers;
    longWrongCrc[longWrongCrc.size() - 8] ^= 0x10;

    const struct {
        const char* name;
        std::string input;
        PResult error;
        std::string output;
    } cases[] = {
        {"two members", first + second, PE_NO_ERROR, a + b},
        {"three members, one empty", second + empty + first, PE_NO_ERROR, b + a},
        {"zero padding after the last member", first + std::string(1000, '\0'), PE_NO_ERROR, a},
        {"a header CRC that matches", gzipByHand("crc", headerCrcHeader, BitwiseInflate::crc32("crc"), 3),
         PE_NO_ERROR, "crc"},
        {"a wrong CRC-32", wrongCrc, PE_CORRUPT_DATA, a},
        {"a wrong size", wrongSize, PE_CORRUPT_DATA, a},
        {"a size one short", gzipByHand("x", PLAIN_HEADER, BitwiseInflate::crc32("x"), 0), PE_CORRUPT_DATA,
         "x"},
        {"the trailer cut short", first.substr(0, first.size() - 3), PE_INSUFFICIENT_DATA, a},
        {"no trailer", first.substr(0, first.size() - 8), PE_INSUFFICIENT_DATA, a},
        {"garbage after a member", first + "junk", PE_CORRUPT_DATA, a},
        {"padding with a byte in it", first + std::string(10, '\0') + "x", PE_CORRUPT_DATA, a},
        {"a second member cut in its header", first + "\x1F", PE_INSUFFICIENT_DATA, a},
        {"a second member of another method", first + std::string("\x1F\x8B\x07\x00", 4), PE_CORRUPT_DATA,
         a},
        {"method 7", "\x1F\x8B\x07" + first.substr(3), PE_CORRUPT_DATA, ""},
        {"a reserved flag", "\x1F\x8B\x08\x20" + first.substr(4), PE_CORRUPT_DATA, ""},
        {"a wrong second magic byte", "\x1F\x8C" + first.substr(2), PE_CORRUPT_DATA, ""},
        {"a header CRC that does not match",
         gzipByHand("crc", wrongHeaderCrc, BitwiseInflate::crc32("crc"), 3), PE_CORRUPT_DATA, ""},
        {"a match reaching into the member before", reachBack.finish(), PE_CORRUPT_DATA, "abc"},
        {"a match reaching into a large member before", reachBackLarge.finish(), PE_CORRUPT_DATA,
         large + "a"},
        {"two long members", longMembers, PE_NO_ERROR, long1 + long2},
        {"a wrong CRC-32 after a long member", longWrongCrc, PE_CORRUPT_DATA, long1 + long2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BitwiseInflate::Result expected = BitwiseInflate(c.input).run();
        EXPECT_EQ(expected.error, c.error);
        EXPECT_TRUE(expected.output == c.output) << expected.output.size();
        for (size_t piece : {(size_t)1, (size_t)7, (size_t)SIZE_MAX}) {
            for (size_t readSize : {(size_t)4096, (size_t)1 << 20}) {
                Decoded decoded = inflateAll(c.input, piece, readSize);
                SCOPED_TRACE(join("pieces of ", piece, ", reads of ", readSize));
                EXPECT_EQ(decoded.error, c.error);
                EXPECT_TRUE(decoded.output == c.output) << decoded.output.size();
                EXPECT_EQ(decoded.finished, c.error == PE_NO_ERROR);
            }
        }
    }
}

// The image loader's way: all input set before begin; its refill callback only notes that it was asked.
struct UpFront {
    int refills = 0;
    static void refill(PInflateState* state) { ((UpFront*)state->getOwner())->refills++; }
};

TEST(PInflateStateTest, InputGivenBeforeBegin) {
    std::string data = words(30000, 17);
    std::string packed = compress(data, Wrapper::ZLIB);
    for (size_t length : {packed.size(), packed.size() / 2}) {
        UpFront owner;
        auto state = std::make_unique<PInflateState>();
        state->setInput((const uint8_t*)packed.data(), (const uint8_t*)packed.data() + length);
        bool whole = length == packed.size();
        // The first call decodes the whole of this short text, running into the end of the cut input.
        EXPECT_EQ(state->begin(&owner, UpFront::refill), whole);
        if (whole) {
            EXPECT_EQ(owner.refills, 1);        // begin asks once
        }
        std::string out(data.size(), '\0');
        size_t got = 0;
        EXPECT_EQ(state->read(out.data(), out.size(), &got), whole);
        EXPECT_EQ(state->getError(), whole ? PE_NO_ERROR : PE_INSUFFICIENT_DATA);
        EXPECT_EQ(got == data.size() && out == data, whole);
    }
}

TEST(PInflateStateTest, BeginWithoutCallbackDoesNothing) {
    auto state = std::make_unique<PInflateState>();
    int owner = 0;
    EXPECT_TRUE(state->begin(&owner, nullptr));
    EXPECT_EQ(state->getOwner(), nullptr);
    char out[4];
    size_t got = 1;
    EXPECT_TRUE(state->read(out, sizeof(out), &got));
    EXPECT_EQ(got, 0u);
}

} // namespace
