#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/image/tests/DeflateCodes.h"

namespace VRDX::Testing {

/*
===============================================================================

    DeflateWriter

    Writes deflate bit streams by hand, for data zlib never makes: exact
    distances, chosen code lengths and every kind of damage. Bits go least
    significant first; Huffman codes most significant bit first.

        DeflateWriter out;                      // starts with a zlib header
        out.fixedHeader(true);                  // final fixed block
        out.fixedLiteral('a'); out.fixedMatch(258, 1); out.fixedLiteral(256);
        std::string data = out.finish();

===============================================================================
*/
class DeflateWriter {
public:
    explicit DeflateWriter(bool zlibHeader = true) {
        if (zlibHeader) {
            data = "\x78\x9c";
        }
    }

    void bits(uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; i++) {
            putBit((value >> i) & 1);
        }
    }
    void code(uint32_t value, uint32_t length) {
        for (uint32_t i = length; i-- > 0;) {
            putBit((value >> i) & 1);
        }
    }
    void alignToByte() {
        while (bitCount != 0) {
            putBit(0);
        }
    }
    void bytes(const std::string& text) {
        alignToByte();
        data += text;
    }
    std::string finish() {
        alignToByte();
        return data;
    }

    // The canonical codes of a set of code lengths (0 for unused symbols).
    static std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
        uint32_t countOf[32] = {};
        for (uint8_t length : lengths) {
            countOf[length]++;
        }
        countOf[0] = 0;
        uint32_t next[32] = {};
        uint32_t value = 0;
        for (uint32_t length = 1; length < 32; length++) {
            value = (value + countOf[length - 1]) << 1;
            next[length] = value;
        }
        std::vector<uint32_t> codes(lengths.size());
        for (size_t symbol = 0; symbol < lengths.size(); symbol++) {
            if (lengths[symbol] != 0) {
                codes[symbol] = next[lengths[symbol]]++;
            }
        }
        return codes;
    }

    static std::vector<uint8_t> fixedLiteralLengths() {
        std::vector<uint8_t> lengths(288, 8);
        for (size_t i = 144; i < 256; i++) {
            lengths[i] = 9;
        }
        for (size_t i = 256; i < 280; i++) {
            lengths[i] = 7;
        }
        return lengths;
    }

    void fixedLiteral(uint32_t symbol) {
        static const std::vector<uint8_t> lengths = fixedLiteralLengths();
        static const std::vector<uint32_t> codes = canonicalCodes(lengths);
        code(codes[symbol], lengths[symbol]);
    }
    void fixedDistance(uint32_t symbol) { code(symbol, 5); }

    // A match with the symbols and extra bits deflate gives its length and distance.
    void fixedMatch(uint32_t length, uint32_t distance) {
        uint32_t symbol = 0;
        while (symbol + 1 < 29 && DeflateCodes::lengthBase[symbol + 1] <= length) {
            symbol++;
        }
        fixedLiteral(257 + symbol);
        bits(length - DeflateCodes::lengthBase[symbol], DeflateCodes::lengthExtra[symbol]);
        uint32_t distanceSymbol = 0;
        while (distanceSymbol + 1 < 30 && DeflateCodes::distanceBase[distanceSymbol + 1] <= distance) {
            distanceSymbol++;
        }
        fixedDistance(distanceSymbol);
        bits(distance - DeflateCodes::distanceBase[distanceSymbol],
             DeflateCodes::distanceExtra[distanceSymbol]);
    }

    // A block with the fixed codes; the caller adds its literals and matches.
    void fixedHeader(bool final) {
        bits(final ? 1 : 0, 1);
        bits(1, 2);
    }

    // A stored block header; the caller adds the bytes with bytes().
    void storedHeader(bool final, uint16_t length) {
        bits(final ? 1 : 0, 1);
        bits(0, 2);
        alignToByte();
        bits(length, 16);
        bits((uint16_t)~length, 16);
    }

    // A dynamic block header whose code lengths each go out as a 4-bit code (symbols 0..15 of the
    // code-length code all have length 4, so a length's code is the length itself; no repeat codes).
    void dynamicHeader(bool final, const std::vector<uint8_t>& literalLengths,
                       const std::vector<uint8_t>& distanceLengths) {
        static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        bits(final ? 1 : 0, 1);
        bits(2, 2);
        bits((uint32_t)literalLengths.size() - 257, 5);
        bits((uint32_t)distanceLengths.size() - 1, 5);
        bits(19 - 4, 4);
        for (uint8_t symbol : order) {
            bits(symbol < 16 ? 4 : 0, 3);
        }
        for (uint8_t length : literalLengths) {
            code(length, 4);
        }
        for (uint8_t length : distanceLengths) {
            code(length, 4);
        }
    }

    std::string data;

private:
    void putBit(uint32_t bit) {
        if (bitCount == 0) {
            data.push_back(0);
        }
        data.back() = (char)(data.back() | (bit << bitCount));
        bitCount = (bitCount + 1) % 8;
    }

    uint32_t bitCount = 0;
};

} // namespace VRDX::Testing
