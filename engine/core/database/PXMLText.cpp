/*
 * Converts between raw bytes and XML character references, with no state kept between calls.
 * Writing goes byte by byte and makes decimal references only; reading takes one reference at a
 * time, and the whole-text decoder repeats that over a buffer in place. Text that is no valid
 * reference is reported as length 0, and the '&' then stands for itself.
 */
#include "engine/core/database/PXMLText.h"

#include <cstring>

namespace VRDX {

namespace {

struct NamedReference {
    const char* name;                           // between '&' and ';'
    uint8_t byte;
};

// Matched by exact length and case, so "&AMP;" stays as it is.
const NamedReference NAMED_REFERENCES[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
};

// Answers -1 for anything that is no digit of the base, which makes "&#1a;" no reference while
// "&#x1a;" is one.
int digitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hexadecimal && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hexadecimal && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool isEscapedInXML(uint8_t byte) {
    // The single quote is missing because the writer puts values between double quotes.
    return byte == '&' || byte == '<' || byte == '>' || byte == '"' || byte == '\t' || byte == '\n' ||
           byte == '\r';
}

// Adds no terminating zero; the caller uses the length.
size_t escapeXMLByte(uint8_t byte, char* out) {
    if (!isEscapedInXML(byte)) {
        out[0] = (char)byte;
        return 1;
    }
    size_t length = 0;
    out[length++] = '&';
    out[length++] = '#';
    // Two digits are enough because the largest escaped byte is '>' (62). '&' is 38 and gives '3'
    // and '8'; tab is 9 and skips the tens.
    if (byte >= 10) {
        out[length++] = (char)('0' + byte / 10);
    }
    out[length++] = (char)('0' + byte % 10);
    out[length++] = ';';
    return length;
}

bool isXMLReferenceByte(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
}

size_t decodeXMLReference(const char* text, const char* end, uint8_t* byte) {
    const size_t available = (size_t)(end - text);
    const size_t limit = available < XML_REFERENCE_MAX ? available : XML_REFERENCE_MAX;
    if (limit < 3 || text[0] != '&') {
        return 0;
    }
    // The search stays within the first XML_REFERENCE_MAX bytes, so a stray '&' never causes a
    // scan of the whole text.
    const char* semicolon = (const char*)std::memchr(text + 1, ';', limit - 1);
    if (semicolon == nullptr) {
        return 0;
    }
    // The length counts '&' and ';', the body neither: "&#38;" has length 5 and the body "#38".
    const size_t length = (size_t)(semicolon - text) + 1;
    const char* body = text + 1;
    const size_t bodyLength = length - 2;
    if (body[0] != '#') {
        for (const NamedReference& named : NAMED_REFERENCES) {
            if (std::strlen(named.name) == bodyLength && std::memcmp(named.name, body, bodyLength) == 0) {
                *byte = named.byte;
                return length;
            }
        }
        return 0;
    }
    const bool hexadecimal = bodyLength > 1 && (body[1] == 'x' || body[1] == 'X');
    const size_t first = hexadecimal ? 2 : 1;
    // Refuses "&#;" and "&#x;", which have no digits.
    if (bodyLength <= first) {
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = first; i < bodyLength; i++) {
        const int digit = digitValue(body[i], hexadecimal);
        if (digit < 0) {
            return 0;
        }
        value = value * (hexadecimal ? 16 : 10) + (uint32_t)digit;
        // Tested after each digit, so the value cannot overflow however many follow. "300" goes 3,
        // 30, 300 and is refused; "x26" goes 2, then 2 * 16 + 6 = 38.
        if (value > 255) {
            return 0;                           // no byte of this file's encoding
        }
    }
    if (value == 0) {
        return 0;                               // texts end at a zero byte: no reference makes one
    }
    *byte = (uint8_t)value;
    return length;
}

size_t decodeXMLText(char* text, size_t length) {
    char* ampersand = (char*)std::memchr(text, '&', length);
    if (ampersand == nullptr) {
        return length;
    }
    const char* end = text + length;
    const char* in = ampersand;
    char* out = ampersand;
    while (in < end) {
        uint8_t byte;
        // A decoded byte is not looked at again: "&#38;lt;" becomes "&lt;", not "<". Each step
        // reads at least as much as it writes, so out never overtakes in.
        const size_t used = *in == '&' ? decodeXMLReference(in, end, &byte) : 0;
        if (used != 0) {
            *out++ = (char)byte;
            in += used;
        } else {
            *out++ = *in++;
        }
    }
    return (size_t)(out - text);
}

} // namespace VRDX
