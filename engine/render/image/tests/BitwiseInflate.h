/*
 * Decodes a whole zlib or gzip string into an output string, as a slow and simple reference for
 * tests. The run method reads the header, then blocks up to the final one, and for gzip checks the
 * trailer and carries on with the next member. All compressed input passes through bits, which
 * advances one shared bit position and stops moving once error is set. Failed reads return 0, so a
 * 0 counts as data only while error is clear.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/PResult.h"
#include "engine/render/image/tests/DeflateCodes.h"

namespace VRDX::Testing {

/*
===============================================================================

    BitwiseInflate

    The decoder's rules in their plainest form, to check the real one
    against: the whole compressed input at once, every code read one bit at
    a time and matched length by length, every byte appended to one string.
    It reads the same headers, checks the same gzip trailers, decodes the
    same following members and stops at the same first error, so on any
    input the real decoder must hand out the same bytes and end with the
    same code.

        BitwiseInflate::Result expected = BitwiseInflate(packed).run();

===============================================================================
*/
class BitwiseInflate {
public:
    struct Result {
        std::string output;
        PResult error = PE_NO_ERROR;
    };

    // Keeps a reference, not a copy: the string must outlive the call to run.
    explicit BitwiseInflate(const std::string& input) : input(input) {}

    // Position, output and error are not reset, so use an object for one run. Input that starts as
    // neither zlib nor gzip gives empty output and no error. After a failure the result still
    // holds the bytes decoded before it.
    Result run() {
        if (readHeader() && isDeflate) {
            do {
                // block returns false both for "more to come" and for failure, hence the separate
                // test of error.
                while (error == PE_NO_ERROR && !block()) {
                }
            } while (error == PE_NO_ERROR && gzip && nextMember());
        }
        return {output, error};
    }

    // CRC-32 of gzip, one bit at a time.
    static uint32_t crc32(const std::string& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        // The byte must be unsigned: a negative char would be sign-extended and disturb the upper
        // 24 bits of crc.
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; bit++) {
                crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
        }
        return ~crc;
    }

private:
    // A prefix code by bit length: how many codes have that length, the value of the first one,
    // and their symbols in code order. Index 0 stays empty, since length 0 means an unused symbol.
    struct Code {
        std::vector<uint32_t> count = std::vector<uint32_t>(21, 0);
        std::vector<uint32_t> first = std::vector<uint32_t>(21, 0);
        std::vector<std::vector<int>> symbols = std::vector<std::vector<int>>(21);
    };

    // Assigns codes in order of length, then symbol. Lengths {2, 1, 3, 3} give first[1] = 0,
    // first[2] = (0 + 1) << 1 = 2 and first[3] = (2 + 1) << 1 = 6, so symbol 1 is 0, symbol 0 is
    // 10, and symbols 2 and 3 are 110 and 111. Incomplete sets are accepted here; a bit pattern
    // without a symbol fails in decode.
    static Code canonical(const std::vector<uint8_t>& lengths) {
        Code code;
        for (size_t symbol = 0; symbol < lengths.size(); symbol++) {
            if (lengths[symbol] != 0) {
                code.count[lengths[symbol]]++;
                code.symbols[lengths[symbol]].push_back((int)symbol);
            }
        }
        uint32_t value = 0;
        for (uint32_t length = 1; length <= 20; length++) {
            value = (value + code.count[length - 1]) << 1;
            code.first[length] = value;
        }
        return code;
    }

    // Keeps the first error, so later failures cannot replace it. Returns false so that callers
    // can fail and return in one statement.
    bool fail(PResult code) {
        if (error == PE_NO_ERROR) {
            error = code;
        }
        return false;
    }

    // Takes the lowest bit of each byte first and puts the first bit read lowest in the result:
    // from byte 0x05, bits(3) is 5. A read that runs out of input returns 0, not the part it got.
    // A count of 0 reads nothing and gives 0.
    uint32_t bits(uint32_t count) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count && error == PE_NO_ERROR; i++) {
            if (position / 8 >= input.size()) {
                fail(PE_INSUFFICIENT_DATA);
                return 0;
            }
            value |= (uint32_t)(((uint8_t)input[position / 8] >> (position % 8)) & 1) << i;
            position++;
        }
        return error == PE_NO_ERROR ? value : 0;
    }
    void skipBytes(uint32_t count) {
        for (uint32_t i = 0; i < count && error == PE_NO_ERROR; i++) {
            bits(8);
        }
    }
    // The outer % 8 keeps an aligned position where it is: position 13 skips 3 bits, position 16
    // none.
    void alignToByte() { bits((8 - position % 8) % 8); }
    void skipText() {
        while (bits(8) != 0 && error == PE_NO_ERROR) {
        }
    }

    // Code bits arrive highest first, unlike the numbers that bits returns. In the example at
    // canonical, input 110 gives value 1, then 3, then 6, where index 6 - 6 = 0 picks symbol 2. A
    // value that does not match is at least first + count, so the next one is never below its
    // first and the subtraction cannot wrap.
    int decode(const Code& code) {
        uint32_t value = 0;
        for (uint32_t length = 1; length <= 20; length++) {
            value = (value << 1) | bits(1);
            if (error != PE_NO_ERROR) {
                return -1;
            }
            uint32_t index = value - code.first[length];
            if (index < code.count[length]) {
                return code.symbols[length][index];
            }
        }
        // Reached only after 20 bits, so input that ends sooner reports PE_INSUFFICIENT_DATA
        // instead.
        fail(PE_CORRUPT_DATA);
        return -1;
    }

    bool readHeader() {
        uint32_t header = bits(8);
        isDeflate = (header & 0x0F) == 8;
        if (isDeflate) {
            // The second zlib byte: flag 0x20 announces a preset dictionary, whose 4-byte
            // identifier is passed over.
            if (bits(8) & 0x20) {
                skipBytes(4);
            }
        } else if (header == 0x1F && error == PE_NO_ERROR) {
            gzipHeader();
        }
        return error == PE_NO_ERROR;
    }

    // After the first byte (1F): method 8 and no reserved flag, the fields passed over, the header's own
    // CRC (the low 16 bits of the CRC-32 of the bytes before it) checked when it has one.
    bool gzipHeader() {
        // The 1F byte has already been read by the caller, so the member starts one byte back.
        const size_t start = position / 8 - 1;
        uint32_t magic = bits(8);
        uint32_t method = bits(8);
        uint32_t flags = bits(8);
        if (error != PE_NO_ERROR) {
            return false;
        }
        if (magic != 0x8B || method != 8 || (flags & 0xE0) != 0) {
            return fail(PE_CORRUPT_DATA);
        }
        // Modification time (4 bytes), extra flags and operating system. The optional fields after
        // them must be taken in this order: extra field, name, comment, header CRC.
        skipBytes(6);
        if (flags & 0x04) {
            skipBytes(bits(16));
        }
        if (flags & 0x08) {
            skipText();
        }
        if (flags & 0x10) {
            skipText();
        }
        if ((flags & 0x02) && error == PE_NO_ERROR) {
            // Computed before the stored CRC is read, because position marks the end of the bytes
            // it covers.
            uint32_t expected = crc32(input.substr(start, position / 8 - start)) & 0xFFFF;
            if (bits(16) != expected && error == PE_NO_ERROR) {
                return fail(PE_CORRUPT_DATA);
            }
        }
        isDeflate = true;
        gzip = true;
        // Later members append to the same output, but their checksum, size and match distances
        // count from here.
        memberStart = output.size();
        return error == PE_NO_ERROR;
    }

    // After a gzip member's final block: its trailer, then true when another member follows. Zero bytes to
    // the end are padding; any other byte is damage.
    bool nextMember() {
        alignToByte();
        uint32_t crc = bits(32);
        uint32_t size = bits(32);
        if (error != PE_NO_ERROR) {
            return false;
        }
        std::string member = output.substr(memberStart);
        // The trailer holds the size modulo 2^32, hence the cast.
        if (crc != crc32(member) || size != (uint32_t)member.size()) {
            return fail(PE_CORRUPT_DATA);
        }
        if (position / 8 >= input.size()) {
            return false;
        }
        uint32_t next = bits(8);
        if (next == 0x1F) {
            return gzipHeader();
        }
        // Once padding has begun no member may follow: 00 00 ends cleanly, while 00 1F is corrupt.
        while (next == 0 && position / 8 < input.size()) {
            next = bits(8);
        }
        return next == 0 ? false : fail(PE_CORRUPT_DATA);
    }

    // One block; true after the final one.
    bool block() {
        uint32_t header = bits(3);
        // The lowest header bit marks the final block and the two above it give the type, so
        // header 5 is a final block of type 2.
        uint32_t type = header >> 1;
        if (error != PE_NO_ERROR) {
            return false;
        }
        if (type == 0) {
            alignToByte();
            uint32_t length = bits(16);
            // The length is followed by its complement: 5 must come with 0xFFFA. Length 0 is a
            // valid empty block.
            if (bits(16) != (~length & 0xFFFF) && error == PE_NO_ERROR) {
                fail(PE_CORRUPT_DATA);
            }
            for (uint32_t i = 0; i < length && error == PE_NO_ERROR; i++) {
                uint32_t byte = bits(8);
                if (error == PE_NO_ERROR) {
                    output.push_back((char)byte);
                }
            }
        } else if (type == 1) {
            // The fixed code covers 288 symbols, though 286 and 287 are refused in coded; leaving
            // them out would change the 9-bit codes. Literal 0 gets first[8] = (0 + 24) << 1 = 48.
            // The same goes for distances 30 and 31 of the 32.
            std::vector<uint8_t> literals(288, 8);
            for (size_t i = 144; i < 256; i++) {
                literals[i] = 9;
            }
            for (size_t i = 256; i < 280; i++) {
                literals[i] = 7;
            }
            coded(canonical(literals), canonical(std::vector<uint8_t>(32, 5)));
        } else if (type == 2) {
            dynamic();
        } else {
            fail(PE_CORRUPT_DATA);
        }
        return error == PE_NO_ERROR && (header & 1) != 0;
    }

    void dynamic() {
        static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        uint32_t literalCount = bits(5) + 257;
        uint32_t distanceCount = bits(5) + 1;
        uint32_t codeLengthCount = bits(4) + 4;
        if (literalCount > 286 || distanceCount > 30) {
            fail(PE_CORRUPT_DATA);
            return;
        }
        std::vector<uint8_t> codeLengths(19, 0);
        for (uint32_t i = 0; i < codeLengthCount; i++) {
            // Lengths are sent in this special order; those not sent stay 0, meaning unused.
            codeLengths[order[i]] = (uint8_t)bits(3);
        }
        Code codeLengthCode = canonical(codeLengths);
        std::vector<uint8_t> lengths;
        const uint32_t total = literalCount + distanceCount;
        // Literal and distance lengths form one sequence, so a repeat may run across the boundary
        // between them. It is split only when complete.
        while (error == PE_NO_ERROR && lengths.size() < total) {
            int symbol = decode(codeLengthCode);
            if (error != PE_NO_ERROR) {
                return;
            }
            if (symbol < 16) {
                lengths.push_back((uint8_t)symbol);
                continue;
            }
            if (symbol == 16 && lengths.empty()) {
                fail(PE_CORRUPT_DATA);
                return;
            }
            uint8_t value = symbol == 16 ? lengths.back() : 0;
            uint32_t repeat = symbol == 16 ? 3 + bits(2) : symbol == 17 ? 3 + bits(3) : 11 + bits(7);
            // The loop condition keeps lengths.size() below total, so the subtraction cannot wrap.
            // With 8 lengths left, a repeat of 11 is corrupt.
            if (error == PE_NO_ERROR && repeat > total - lengths.size()) {
                fail(PE_CORRUPT_DATA);
            }
            if (error == PE_NO_ERROR) {
                lengths.insert(lengths.end(), repeat, value);
            }
        }
        if (error == PE_NO_ERROR) {
            coded(canonical(std::vector<uint8_t>(lengths.begin(), lengths.begin() + literalCount)),
                  canonical(std::vector<uint8_t>(lengths.begin() + literalCount, lengths.end())));
        }
    }

    void coded(const Code& literals, const Code& distances) {
        for (;;) {
            int symbol = decode(literals);
            if (error != PE_NO_ERROR || symbol == 256) {
                return;
            }
            if (symbol < 256) {
                output.push_back((char)symbol);
                continue;
            }
            if (symbol > 285) {
                fail(PE_CORRUPT_DATA);
                return;
            }
            // The extra length bits come before the distance code, so this read must stay ahead of
            // decode(distances).
            uint32_t length =
                DeflateCodes::lengthBase[symbol - 257] + bits(DeflateCodes::lengthExtra[symbol - 257]);
            int distanceSymbol = decode(distances);
            if (error != PE_NO_ERROR) {
                return;
            }
            if (distanceSymbol >= 30) {
                fail(PE_CORRUPT_DATA);
                return;
            }
            uint32_t distance = DeflateCodes::distanceBase[distanceSymbol] +
                                bits(DeflateCodes::distanceExtra[distanceSymbol]);
            // A match may reach back only to the start of its own gzip member, even though earlier
            // output is in the same string.
            if (error == PE_NO_ERROR && distance > output.size() - memberStart) {
                fail(PE_CORRUPT_DATA);
            }
            if (error != PE_NO_ERROR) {
                return;
            }
            // Copies byte by byte because a match may overlap what it writes: after "ab", distance
            // 2 and length 5 append "ababa". The source moves along as output grows.
            for (uint32_t i = 0; i < length; i++) {
                output.push_back(output[output.size() - distance]);
            }
        }
    }

    const std::string& input;
    size_t position = 0;                        // in bits
    bool isDeflate = false;
    bool gzip = false;
    size_t memberStart = 0;                     // where the gzip member's output starts
    PResult error = PE_NO_ERROR;
    std::string output;
};

} // namespace VRDX::Testing
