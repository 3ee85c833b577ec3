#include <cstring>

#include "engine/core/database/PXMLParser.h"
#include "engine/core/database/PXMLParserNumbers.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PPackedFloat.h"

namespace VRDX {

static const uint8_t BYTE_ORDER_MARK[3] = {0xEF, 0xBB, 0xBF};

PResult PXMLParser::readHeader() {
    uint8_t head[sizeof(BYTE_ORDER_MARK)];
    size_t got = 0;
    (void)stream->readBuffered(head, sizeof(head), &got);
    if (got == sizeof(head) && std::memcmp(head, BYTE_ORDER_MARK, sizeof(head)) == 0) {
        stream->skip(sizeof(head));
    }
    if (nextElement(false) && getCurrentElement() == &declarationType && nextElement(false) &&
        getCurrentElement() == &fileType) {
        return PE_NO_ERROR;
    }
    if (readResult != PE_OUT_OF_MEMORY) {
        readResult = PE_NO_ERROR;
        fail(PE_CORRUPT_DATA);
    }
    return readResult;
}

// The token as the value of the attribute, by its registered type: a number with anything but white space
// around it is damage. Floats of a vector missing after its first are 0.
bool PXMLParser::storeValue(int32_t index) {
    int32_t code = 0;
    uint8_t* slot = nullptr;
    if (const PResult found = valueSlot(index, &slot, &code); found != PE_NO_ERROR) {
        return fail(found);
    }
    if (slot == nullptr) {
        return true; // registered after this codec was made: it has no slot here
    }
    // An unquoted value may end its tag: the ">" ends the number.
    const uint32_t numberLength =
        !tokenQuoted && tokenLength != 0 && tokenText[tokenLength - 1] == '>' ? tokenLength - 1 : tokenLength;
    if (code == ATTRIBUTE_INT) {
        uint32_t value = 0;
        if (!parseInteger(tokenText, tokenText + numberLength, &value)) {
            return fail(PE_CORRUPT_DATA);
        }
        std::memcpy(slot, &value, sizeof(value));
    } else if (code == ATTRIBUTE_TEXT) {
        const size_t length = tokenLength < TEXT_SLOT_SIZE - 1 ? tokenLength : TEXT_SLOT_SIZE - 1;
        // memmove: the compiler expands a memcpy of a bounded length into a string move whose start-up
        // costs more than the short texts here.
        std::memmove(slot, tokenText, length);
        slot[length] = '\0';
    } else {
        const uint32_t count = code == ATTRIBUTE_FLOAT ? 1 : (uint32_t)(code - ATTRIBUTE_FLOAT2 + 2);
        float values[4];
        if (!parseFloats(tokenText, tokenText + numberLength, values, count)) {
            return fail(PE_CORRUPT_DATA);
        }
        std::memcpy(slot, values, count * sizeof(float));
    }
    markPresent(index);
    return true;
}

// Char data: the bytes after the opening quote, exactly as many decoded bytes as asked. The closing quote
// is passed when the next token is read, so a block may be read in several pieces. A '&' starts a reference
// when the bytes after it make one; those read to find out and not part of it are read again.
PResult PXMLParser::readText(uint8_t* destination, uint64_t bytes) {
    while (!charTextOpen) {
        const int c = nextByte();
        if (c < 0) {
            fail(PE_CORRUPT_DATA);
            return readResult;
        }
        charTextOpen = c == '"';
    }
    for (uint64_t done = 0; done < bytes;) {
        const int c = nextByte();
        if (c < 0) {
            fail(PE_CORRUPT_DATA);
            return readResult;
        }
        if (c != '&') {
            destination[done++] = (uint8_t)c;
            continue;
        }
        char candidate[XML_REFERENCE_MAX];
        size_t length = 0;
        candidate[length++] = '&';
        while (length < XML_REFERENCE_MAX) {
            const int next = nextByte();
            if (next < 0) {
                break;
            }
            candidate[length++] = (char)next;
            if (next == ';' || !isXMLReferenceByte(next)) {
                break;
            }
        }
        uint8_t byte = '&';
        size_t used = decodeXMLReference(candidate, candidate + length, &byte);
        destination[done++] = byte;
        used = used != 0 ? used : 1;
        putBack(candidate + used, length - used);
    }
    return readResult;
}

PResult PXMLParser::readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) {
    if (dataType == nullptr || destination == nullptr) {
        return PE_NULL_POINTER;
    }
    if (readResult != PE_NO_ERROR) {
        return readResult;
    }
    const PXMLValueForm form = getXMLValueForm(dataType);
    if (form == XML_VALUE_NONE) {
        return PE_INVALID_VALUE;
    }
    uint8_t* out = (uint8_t*)destination;
    if (form == XML_VALUE_CHAR) {
        return readText(out, (uint64_t)count * dataType->totalBytes);
    }
    // Most values are short runs the stream's buffer holds whole: plain floats and integers are parsed
    // where they lie, other short runs from a small copy, without going through the token buffer.
    char plain[PLAIN_TOKEN_MAX + 1];
    const uint64_t values = (uint64_t)count * dataType->componentCount;
    for (uint64_t i = 0; i < values; i++, out += dataType->componentSize) {
        if (form == XML_VALUE_FLOAT || form == XML_VALUE_INTEGER) {
            const uint64_t taken = takePlainValues(out, values - i, form == XML_VALUE_FLOAT);
            i += taken;
            out += taken * dataType->componentSize;
            if (i == values) {
                break;
            }
        }
        const char* text = plain;
        size_t length = takePlainToken(plain);
        if (length == 0) {
            if (!readToken()) {
                fail(PE_INSUFFICIENT_DATA);
                return readResult;
            }
            if (isTag()) {
                fail(PE_CORRUPT_DATA);
                return readResult;
            }
            text = token;
            length = tokenLength;
        }
        switch (form) {
        case XML_VALUE_FLOAT:
        case XML_VALUE_HALF: {
            float value = 0.0f;
            if (!parseWholeFloat(text, text + length, &value)) {
                fail(PE_CORRUPT_DATA);
                return readResult;
            }
            if (form == XML_VALUE_FLOAT) {
                std::memcpy(out, &value, sizeof(value));
            } else {
                const uint16_t half = floatToHalf(value);
                std::memcpy(out, &half, sizeof(half));
            }
            break;
        }
        case XML_VALUE_INTEGER:
        case XML_VALUE_SHORT:
        case XML_VALUE_USHORT: {
            uint32_t value = 0;
            if (!parseInteger(text, text + length, &value)) {
                fail(PE_CORRUPT_DATA);
                return readResult;
            }
            if (form == XML_VALUE_INTEGER) {
                std::memcpy(out, &value, sizeof(value));
            } else {
                const uint16_t half = (uint16_t)value;
                std::memcpy(out, &half, sizeof(half));
            }
            break;
        }
        default: {
            uint32_t value = 0;
            if (!parseHex(text, text + length, &value)) {
                fail(PE_CORRUPT_DATA);
                return readResult;
            }
            *out = (uint8_t)value;
            break;
        }
        }
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
