#include "engine/core/database/PXMLParserNumbers.h"

#include <charconv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

static bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The C locale as an object of its own, for the texts the fast path leaves to the C library.
static locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

// printf's "%.9e" of the float widened to double, digit for digit.
size_t formatFloat(char* out, float value) {
    const char* end =
        std::to_chars(out, out + NUMBER_TEXT_SIZE, (double)value, std::chars_format::scientific, 9).ptr;
    return (size_t)(end - out);
}

size_t formatInteger(char* out, int32_t value) {
    const char* end = std::to_chars(out, out + NUMBER_TEXT_SIZE, value).ptr;
    return (size_t)(end - out);
}

size_t formatHex(char* out, uint32_t value) {
    const char* end = std::to_chars(out, out + NUMBER_TEXT_SIZE, value, 16).ptr;
    return (size_t)(end - out);
}

float parseFloat(const char* text, const char* last, const char** end) {
    const char* start = text;
    while (start < last && isSpace(*start)) {
        start++;
    }
    const char* digits = start + (start < last && *start == '-' ? 1 : 0);
    const bool hexadecimal = last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    float value = 0.0f;
    if (!hexadecimal && start < last && *start != '+') {
        const std::from_chars_result parsed = std::from_chars(start, last, value);
        if (parsed.ec == std::errc()) {
            *end = parsed.ptr;
            return value;
        }
    }
    // A plus sign, a hexadecimal number, a value out of range or no number at all: as atof has them.
    const locale_t locale = cLocale();
    if (locale == (locale_t)0) {
        *end = text;
        return 0.0f;
    }
    char* stop = nullptr;
    const double wide = strtod_l(start, &stop, locale);
    *end = stop == start ? text : stop;
    if (std::fabs(wide) > FLT_MAX && !std::isinf(wide)) {
        return wide < 0 ? -INFINITY : INFINITY;
    }
    return (float)wide;
}

uint32_t parseInteger(const char* text) {
    while (isSpace(*text)) {
        text++;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        text++;
    }
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (uint32_t)(*text - '0');
    }
    return negative ? 0u - value : value;
}

uint32_t parseHex(const char* text) {
    while (isSpace(*text)) {
        text++;
    }
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
    }
    uint32_t value = 0;
    for (;; text++) {
        const char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = (uint32_t)(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = (uint32_t)(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = (uint32_t)(c - 'A' + 10);
        } else {
            return value;
        }
        value = value << 4 | digit;
    }
}

PXMLValueForm getXMLValueForm(const PDataTypeInfo* type) {
    PXMLValueForm form;
    uint32_t width;
    switch (type->baseTypeId) {
    case DATA_TYPE_FLOAT:
        form = XML_VALUE_FLOAT;
        width = 4;
        break;
    case DATA_TYPE_HALF:
        form = XML_VALUE_HALF;
        width = 2;
        break;
    case DATA_TYPE_UINT:
    case DATA_TYPE_INT:
        form = XML_VALUE_INTEGER;
        width = 4;
        break;
    case DATA_TYPE_SHORT:
    case DATA_TYPE_SHORTUN:
        form = XML_VALUE_SHORT;
        width = 2;
        break;
    case DATA_TYPE_USHORT:
        form = XML_VALUE_USHORT;
        width = 2;
        break;
    case DATA_TYPE_UCHAR:
        form = XML_VALUE_BYTE;
        width = 1;
        break;
    case DATA_TYPE_CHAR:
        form = XML_VALUE_CHAR;
        width = 1;
        break;
    default:
        return XML_VALUE_NONE;
    }
    // Each value fills one component: sizes of another kind would read or write past the elements.
    if (type->componentSize != width || (uint64_t)width * type->componentCount != type->totalBytes) {
        return XML_VALUE_NONE;
    }
    return form;
}

uint32_t getXMLValuesPerLine(PXMLValueForm form) {
    switch (form) {
    case XML_VALUE_FLOAT:
    case XML_VALUE_HALF:
        return 8;
    case XML_VALUE_BYTE:
        return 32;
    default:
        return 16;
    }
}

} // namespace VRDX
