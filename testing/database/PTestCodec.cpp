/*
 * Plays a scene from a script in memory and records what is written as lines of text. The script
 * calls append events; nextElement walks them once from the front, fills the attribute slots and
 * leaves current on the element whose bytes readValues hands out. The writer calls count open
 * elements, and a link, attribute or block of values outside an element is refused. The script has
 * to be complete before reading starts: current points into the vector, and a further event may
 * move its storage.
 */
#include "testing/database/PTestCodec.h"

#include <cstdio>
#include <cstring>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

PTestCodec& PTestCodec::element(const char* typeName) {
    script.push_back({typeName, {}, {}});
    return *this;
}

// Attaches to the last event of the script, as number, floats and data do, so element has to come
// first.
PTestCodec& PTestCodec::text(int32_t index, const char* value) {
    script.back().values.push_back({index, ATTRIBUTE_TEXT, value, {}, 0});
    return *this;
}

PTestCodec& PTestCodec::number(int32_t index, int32_t value) {
    Value entry{index, ATTRIBUTE_INT, "", {}, 1};
    // The integer's bytes go into the float array unchanged, not converted; nextElement copies
    // them out the same way, so the slot receives the same int32_t.
    std::memcpy(entry.numbers, &value, sizeof(value));
    script.back().values.push_back(entry);
    return *this;
}

PTestCodec& PTestCodec::real(int32_t index, float value) {
    return floats(index, &value, 1);
}

// Value::numbers has room for four floats, so count may be at most 4. ATTRIBUTE_FLOAT serves for
// any such count, as nextElement just tells text from other values and copies count floats.
PTestCodec& PTestCodec::floats(int32_t index, const float* values, uint32_t count) {
    Value entry{index, ATTRIBUTE_FLOAT, "", {}, count};
    std::memcpy(entry.numbers, values, count * sizeof(float));
    script.back().values.push_back(entry);
    return *this;
}

PTestCodec& PTestCodec::data(const void* bytes, size_t size) {
    const uint8_t* first = (const uint8_t*)bytes;
    script.back().bytes.assign(first, first + size);
    return *this;
}

PTestCodec& PTestCodec::end() {
    script.push_back({"", {}, {}});
    return *this;
}

bool PTestCodec::nextElement(bool stopAtEnd) {
    while (position < script.size()) {
        const Event& event = script[position++];
        // An empty type name marks the end of a child list. For the script element, element, end,
        // end with stopAtEnd set, the calls give the two elements, the pseudo type twice, then
        // false; without stopAtEnd the ends are skipped.
        if (event.typeName.empty()) {
            current = nullptr;
            if (stopAtEnd) {
                setCurrentElement(PElementType::getPseudoType());
                return true;
            }
            continue;
        }
        // Drops the marks of the element before, so an attribute this one leaves out does not look
        // present.
        clearPresence();
        for (const Value& value : event.values) {
            uint8_t* slot = nullptr;
            if (takeSlot(value.index, &slot) != PE_NO_ERROR) {
                setCurrentElement(nullptr);
                return false;
            }
            if (slot == nullptr) {
                continue;
            }
            if (value.typeCode == ATTRIBUTE_TEXT) {
                // Longer text is cut to TEXT_SLOT_SIZE - 1 characters; strncpy adds no terminator
                // in that case, so the next line sets it.
                std::strncpy((char*)slot, value.text.c_str(), TEXT_SLOT_SIZE - 1);
                ((char*)slot)[TEXT_SLOT_SIZE - 1] = '\0';
            } else {
                std::memcpy(slot, value.numbers, value.count * sizeof(float));
            }
            setPresent(value.index);
        }
        setCurrentElement(PElementType::findByName(event.typeName.c_str()));
        current = &event;
        return true;
    }
    setCurrentElement(nullptr);
    current = nullptr;
    return false;
}

PResult PTestCodec::readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) {
    const size_t bytes = (size_t)count * dataType->totalBytes;
    // Reading starts at the first byte on every call, so a second call returns the same content.
    // Surplus bytes are ignored, too few are an error.
    if (current == nullptr || current->bytes.size() < bytes) {
        return PE_INSUFFICIENT_DATA;
    }
    std::memcpy(destination, current->bytes.data(), bytes);
    return PE_NO_ERROR;
}

PResult PTestCodec::writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) {
    if (openElements == 0) {
        return PE_CORRUPT_DATA;
    }
    std::string line = std::string("values ") + dataType->name + " " + std::to_string(count) + ":";
    // Numbers are written out for float types alone; another base type logs just its name and
    // count. Two values of two components give four numbers.
    if (dataType->baseTypeId == DATA_TYPE_FLOAT) {
        for (uint32_t i = 0; i < count * dataType->componentCount; i++) {
            char number[32];
            std::snprintf(number, sizeof number, " %g", ((const float*)source)[i]);
            line += number;
        }
    }
    log += line + "\n";
    return PE_NO_ERROR;
}

static const char* attributeName(int32_t index) {
    const PAttributeDescriptor* descriptor = PAttributeDescriptor::get(index);
    return descriptor != nullptr ? descriptor->name : "?";
}

PResult PTestCodec::writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) {
    if (openElements == 0) {
        return PE_CORRUPT_DATA;
    }
    if (typeCode != ATTRIBUTE_LINK) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    std::string text;
    PObject* target = proxy.get();
    if (target != nullptr) {
        if (target->getDatabase() != getDatabase()) {
            text = target->getDatabase()->getName();
        }
        text += "#";
        text += target->getID();
    } else {
        // An empty member is logged by the text it asked for; if that cannot be had, the line ends
        // after the equals sign.
        PString requested;
        if (PLinkResolver::getLinkString(&requested, proxy) == PE_NO_ERROR) {
            text = requested.getData();
        }
    }
    log += std::string("link ") + attributeName(index) + "=" + text + "\n";
    return PE_NO_ERROR;
}

PResult PTestCodec::writeAttribute(int32_t index, int32_t typeCode, const void* value) {
    if (openElements == 0) {
        return PE_CORRUPT_DATA;
    }
    if (value == nullptr) {
        return PE_NULL_POINTER;
    }
    std::string line = join("attr ", typeCode, " ") + attributeName(index) + "=";
    switch (typeCode) {
    case ATTRIBUTE_TEXT:
        line += (const char*)value;
        break;
    case ATTRIBUTE_INT:
        line += std::to_string(*(const int32_t*)value);
        break;
    case ATTRIBUTE_FLOAT:
    case ATTRIBUTE_FLOAT2:
    case ATTRIBUTE_FLOAT3:
    case ATTRIBUTE_FLOAT4:
        // Relies on the four float codes being consecutive: ATTRIBUTE_FLOAT3 runs i from 0 to 2
        // and writes three numbers. to_string prints six decimals, so 0.5 is logged as 0.500000,
        // where writeValues gives 0.5.
        for (int32_t i = 0; i <= typeCode - ATTRIBUTE_FLOAT; i++) {
            if (i > 0) {
                line += ',';
            }
            line += std::to_string(((const float*)value)[i]);
        }
        break;
    default:
        // Returns before the append, so a refused type leaves no line in log.
        return PE_INSUFFICIENT_INFORMATION;
    }
    log += line + "\n";
    return PE_NO_ERROR;
}

PResult PTestCodec::writeHeader(bool sizePass) {
    log += sizePass ? "header size\n" : "header\n";
    return PE_NO_ERROR;
}

PResult PTestCodec::writeFooter() {
    log += "footer\n";
    return PE_NO_ERROR;
}

PResult PTestCodec::beginElement(PElementType* type) {
    // Lets attributes, links and values through until endEmptyElement or endElement takes the
    // count down again; a begin is matched by one of the two.
    openElements++;
    log += std::string("begin ") + type->getName() + "\n";
    return PE_NO_ERROR;
}

PResult PTestCodec::endEmptyElement() {
    openElements--;
    log += "endEmpty\n";
    return PE_NO_ERROR;
}

PResult PTestCodec::endElement(PElementType* type) {
    openElements--;
    log += std::string("end ") + type->getName() + "\n";
    return PE_NO_ERROR;
}

} // namespace VRDX::Testing
