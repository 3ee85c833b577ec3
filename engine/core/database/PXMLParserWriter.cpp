/*
 * Turns elements, attributes, links and value arrays into XML text and sends it to the parser's
 * stream. The methods share the current element, which is non-null just while a start tag is still
 * open for attributes; content or the next tag closes that tag first. So a caller writes the
 * header, then for each element its start, its attributes, its values or nested elements and its
 * end, and last the footer. A failed write ends the method at hand with an error code, and what
 * already went out stays in the stream.
 */
#include <cstring>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/database/PXMLParserNumbers.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/core/types/PPackedFloat.h"

namespace VRDX {

static const char DECLARATION[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n";
static const char NO_VERSION[] = "0.0.0";
static const size_t VERSION_TEXT_SIZE = 64;

PResult PXMLParser::put(const char* text, size_t n) {
    return stream->write(text, n) ? PE_NO_ERROR : PE_UNKNOWN_ERROR;
}

PResult PXMLParser::putText(const char* text) {
    return put(text, std::strlen(text));
}

// Runs of bytes that stand for themselves go out in one write each, the others as their references.
PResult PXMLParser::putEscaped(const char* text, size_t n) {
    // Start is the first byte not yet written. For "a<b" the loop meets '<' at 1, writes "a" and
    // "&#60;" and sets start to 2; the last put writes "b".
    size_t start = 0;
    for (size_t i = 0; i < n; i++) {
        if (!isEscapedInXML((uint8_t)text[i])) {
            continue;
        }
        char reference[XML_ESCAPE_MAX];
        const size_t length = escapeXMLByte((uint8_t)text[i], reference);
        // Two escaped bytes in a row make the first put a write of zero bytes, so the stream has
        // to accept an empty write.
        if (put(text + start, i - start) != PE_NO_ERROR || put(reference, length) != PE_NO_ERROR) {
            return PE_UNKNOWN_ERROR;
        }
        start = i + 1;
    }
    return put(text + start, n - start);
}

// The open start tag is closed when content follows.
PResult PXMLParser::closeStartTag() {
    if (getCurrentElement() == nullptr) {
        return PE_NO_ERROR;
    }
    // Cleared before the write, so the tag is not closed a second time by whatever comes next.
    // With no start tag open the method writes nothing, which lets several value arrays follow
    // each other in one element.
    setCurrentElement(nullptr);
    return put(">\n", 2);
}

PResult PXMLParser::writeHeader(bool) {
    // An element left over from earlier writing would make beginElement put a stray ">" after the
    // declaration.
    setCurrentElement(nullptr);
    // The size less one leaves the terminating zero out of the file.
    if (put(DECLARATION, sizeof(DECLARATION) - 1) != PE_NO_ERROR) {
        return PE_UNKNOWN_ERROR;
    }
    // The engine version up to its first blank.
    const char* version = getVersionString();
    const char* blank = std::strchr(version, ' ');
    char text[VERSION_TEXT_SIZE];
    // A version text without a blank is not used at all: the file then carries NO_VERSION. With
    // one, "1.2.3 beta" gives "1.2.3".
    if (blank == nullptr) {
        std::memcpy(text, NO_VERSION, sizeof(NO_VERSION));
    } else {
        // At most 63 characters are copied, which leaves room for the zero that writeAttribute
        // needs to measure the text.
        const size_t length = umin((size_t)(blank - version), VERSION_TEXT_SIZE - 1);
        std::memcpy(text, version, length);
        text[length] = '\0';
    }
    const PResult result = beginElement(&fileType);
    // The version can be added here because beginElement leaves the start tag open; it stays open
    // after this, so the caller may add more attributes of the file element.
    return result == PE_NO_ERROR ? writeAttribute(attributeVersion, ATTRIBUTE_TEXT, text) : result;
}

// Closes the element that writeHeader opened, so every nested element must have been ended before.
PResult PXMLParser::writeFooter() {
    return endElement(&fileType);
}

// "<name" or "</name", after the start tag still open (if any) is closed.
PResult PXMLParser::putTagName(const PElementType* type, const char* opening) {
    // Both checks come before closeStartTag, so a type that cannot be named leaves an open start
    // tag as it was.
    if (type == nullptr) {
        return PE_NULL_POINTER;
    }
    if (type->getName() == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    PResult result = closeStartTag();
    if (result == PE_NO_ERROR) {
        result = putText(opening);
    }
    return result == PE_NO_ERROR ? putText(type->getName()) : result;
}

PResult PXMLParser::beginElement(PElementType* type) {
    PResult result = putTagName(type, "<");
    if (result == PE_NO_ERROR) {
        // The blank parts the name from the first attribute. Attributes bring no leading blank of
        // their own but end with one, so they can follow each other directly.
        result = put(" ", 1);
    }
    // Set only once the new tag is out: putTagName looks at the current element to decide whether
    // the previous tag still needs its ">".
    if (result == PE_NO_ERROR) {
        setCurrentElement(type);
    }
    return result;
}

// Leaves the value's opening quote written; the caller must add the value and the closing quote.
PResult PXMLParser::beginAttribute(const char* name) {
    const PResult result = putText(name);
    return result == PE_NO_ERROR ? put("=\"", 2) : result;
}

PResult PXMLParser::writeAttribute(int32_t index, int32_t typeCode, const void* value) {
    const PAttributeDescriptor* descriptor = PAttributeDescriptor::get(index);
    // An attribute can only go into an open start tag, so it must come before any values or nested
    // elements. This and the checks below run before the first write, so a refused attribute adds
    // nothing to the stream.
    if (getCurrentElement() == nullptr || descriptor == nullptr) {
        return PE_CORRUPT_DATA;
    }
    if (value == nullptr) {
        return PE_NULL_POINTER;
    }
    if (typeCode < ATTRIBUTE_INT || typeCode > ATTRIBUTE_FLOAT4) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    if (descriptor->name == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    // Room for four numbers, each with one more character for the blank between them.
    char numbers[4 * (NUMBER_TEXT_SIZE + 1)];
    const char* text = numbers;
    size_t length = 0;
    if (typeCode == ATTRIBUTE_INT) {
        int32_t number;
        // Copied bytewise, so the value need not be aligned.
        std::memcpy(&number, value, sizeof(number));
        length = formatInteger(numbers, number);
    } else if (typeCode == ATTRIBUTE_TEXT) {
        text = (const char*)value;
        length = std::strlen(text);
    } else {
        // Relies on the codes from ATTRIBUTE_FLOAT2 on being consecutive: ATTRIBUTE_FLOAT2 gives 0
        // + 2 = 2 numbers, the next code 3.
        const uint32_t count = typeCode == ATTRIBUTE_FLOAT ? 1 : (uint32_t)(typeCode - ATTRIBUTE_FLOAT2 + 2);
        for (uint32_t i = 0; i < count; i++) {
            float number;
            std::memcpy(&number, (const float*)value + i, sizeof(number));
            if (i != 0) {
                numbers[length++] = ' ';
            }
            length += formatFloat(numbers + length, number);
        }
    }
    PResult result = beginAttribute(descriptor->name);
    if (result == PE_NO_ERROR) {
        result = typeCode == ATTRIBUTE_TEXT ? putEscaped(text, length) : put(text, length);
    }
    return result == PE_NO_ERROR ? put("\" ", 2) : result;
}

// The link text by the member's current target: the requested text while it has none; "#id" in this
// database; "file#id" in another; empty for a target that is not saved.
PResult PXMLParser::writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) {
    const PAttributeDescriptor* descriptor = PAttributeDescriptor::get(index);
    if (getCurrentElement() == nullptr || descriptor == nullptr) {
        return PE_CORRUPT_DATA;
    }
    if (typeCode != ATTRIBUTE_LINK) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    if (descriptor->name == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    // Parts left empty write nothing, so one loop serves every form of link.
    const char* parts[3] = {"", "", ""};
    PString requested;
    const PObject* target = proxy.get();
    if (target == nullptr) {
        // If the requested text cannot be had, the attribute is still written, with an empty
        // value.
        if (PLinkResolver::getLinkString(&requested, proxy) == PE_NO_ERROR &&
            requested.getData() != nullptr) {
            parts[0] = requested.getData();
        }
    } else {
        const bool here = target->getDatabase() == database;
        // A target without an id, or one in another database without a name, cannot be addressed.
        // This is tested before isNoSave, so such a target fails even if it is not to be saved.
        if (target->getID() == nullptr || (!here && target->getDatabase()->getName() == nullptr)) {
            return PE_NOT_FOUND;
        }
        if (!target->isNoSave()) {
            parts[0] = here ? "" : target->getDatabase()->getName();
            parts[1] = "#";
            parts[2] = target->getID();
        }
    }
    PResult result = beginAttribute(descriptor->name);
    for (int i = 0; i < 3 && result == PE_NO_ERROR; i++) {
        // File names and ids are escaped too, since they may hold '&' or quotes.
        result = putEscaped(parts[i], std::strlen(parts[i]));
    }
    return result == PE_NO_ERROR ? put("\" ", 2) : result;
}

// Each value is followed by a blank; a line feed comes before every value whose position is a non-zero
// multiple of the values per line. Char data is its bytes, escaped, between quotes.
PResult PXMLParser::writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) {
    if (dataType == nullptr || source == nullptr) {
        return PE_NULL_POINTER;
    }
    const PXMLValueForm form = getXMLValueForm(dataType);
    if (form == XML_VALUE_NONE) {
        return PE_INVALID_VALUE;
    }
    PResult result = closeStartTag();
    if (result != PE_NO_ERROR) {
        return result;
    }
    const uint8_t* in = (const uint8_t*)source;
    // Char data goes out as one quoted run with no line feeds added, as they would become part of
    // the data. A count of zero gives an empty pair of quotes.
    if (form == XML_VALUE_CHAR) {
        result = put("\"", 1);
        if (result == PE_NO_ERROR) {
            result = putEscaped((const char*)in, (size_t)count * dataType->totalBytes);
        }
        return result == PE_NO_ERROR ? put("\"", 1) : result;
    }
    // Widened before multiplying, so a large count times the components does not wrap at 32 bits.
    const uint64_t values = (uint64_t)count * dataType->componentCount;
    const uint32_t perLine = getXMLValuesPerLine(form);
    // The longest number plus the line feed before it and the blank after it.
    char text[NUMBER_TEXT_SIZE + 2];
    // The source is read as tightly packed components: it advances by componentSize whatever the
    // form.
    for (uint64_t k = 0; k < values; k++, in += dataType->componentSize) {
        size_t length = 0;
        // With 4 values per line, for example, the line feed comes before values 4, 8 and so on,
        // and none before value 0.
        if (k != 0 && k % perLine == 0) {
            text[length++] = '\n';
        }
        switch (form) {
        case XML_VALUE_FLOAT: {
            float value;
            std::memcpy(&value, in, sizeof(value));
            length += formatFloat(text + length, value);
            break;
        }
        case XML_VALUE_HALF: {
            uint16_t value;
            std::memcpy(&value, in, sizeof(value));
            // Halves are widened, so they are written in the same notation as floats.
            length += formatFloat(text + length, halfToFloat(value));
            break;
        }
        case XML_VALUE_INTEGER: {
            int32_t value;
            std::memcpy(&value, in, sizeof(value));
            length += formatInteger(text + length, value);
            break;
        }
        case XML_VALUE_SHORT: {
            int16_t value;
            std::memcpy(&value, in, sizeof(value));
            length += formatInteger(text + length, value);
            break;
        }
        case XML_VALUE_USHORT: {
            uint16_t value;
            std::memcpy(&value, in, sizeof(value));
            length += formatInteger(text + length, value);
            break;
        }
        default:
            // Forms without a case of their own are written as the hex of one byte per component.
            length += formatHex(text + length, *in);
            break;
        }
        text[length++] = ' ';
        if (!stream->write(text, length)) {
            return PE_UNKNOWN_ERROR;
        }
    }
    return PE_NO_ERROR;
}

PResult PXMLParser::endEmptyElement() {
    if (getCurrentElement() == nullptr) {
        return PE_CORRUPT_DATA;
    }
    // The tag ends here, so the next element must not close it again. No endElement may follow for
    // this element.
    setCurrentElement(nullptr);
    return put(" />\n", 4);
}

// The type must be the one given to the matching beginElement; nesting is not tracked here. An
// element without content gets its start tag closed first, then its end tag.
PResult PXMLParser::endElement(PElementType* type) {
    const PResult result = putTagName(type, "</");
    return result == PE_NO_ERROR ? put(">\n", 2) : result;
}

} // namespace VRDX
