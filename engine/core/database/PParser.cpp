/*
 * Lays out the storage in which a codec keeps one value per attribute index. The constructor makes
 * a single block of value slots, marks, slot pointers and type codes, sized from the attribute
 * table as it stands then. Text slots are separate allocations made on demand by makeTextSlot, and
 * the destructor frees them before the block. The remaining methods reset the marks, copy values
 * out and give default behaviour for skipping and peeking.
 */
#include "engine/core/database/PParser.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

PElementType PParser::staticType(&PBase::staticType);

static uint32_t slotAlignment(int32_t typeCode) {
    switch (typeCode) {
    case ATTRIBUTE_INT:
    case ATTRIBUTE_FLOAT:
        return 4;
    case ATTRIBUTE_FLOAT2:
        return 8;
    case ATTRIBUTE_FLOAT3:
    case ATTRIBUTE_FLOAT4:
        return 16;
    default:
        return 1;
    }
}

// The bytes getAttribute copies out; a text hands out its address instead.
static uint32_t valueSize(int32_t typeCode) {
    switch (typeCode) {
    case ATTRIBUTE_INT:
    case ATTRIBUTE_FLOAT:
        return 4;
    case ATTRIBUTE_FLOAT2:
        return 8;
    case ATTRIBUTE_FLOAT3:
        return 12;
    case ATTRIBUTE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

// Works for any step above zero: 20 with step 16 gives 35 / 16 * 16 = 32.
static size_t roundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

// A FLOAT3 takes 16 bytes here although only 12 are copied out. A code with no known size gives 0,
// and the constructor then makes no slot for it.
uint32_t PParser::getSlotSize(int32_t typeCode) {
    switch (typeCode) {
    case ATTRIBUTE_TEXT:
        return TEXT_SLOT_SIZE;
    case ATTRIBUTE_FLOAT3:
        return 16;
    default:
        return valueSize(typeCode);
    }
}

static int32_t typeCodeOf(int32_t index) {
    const PAttributeDescriptor* descriptor = PAttributeDescriptor::get(index);
    return descriptor != nullptr ? descriptor->type : 0;
}

PParser::PParser(PStream* stream, PDatabase* database) : stream(stream), database(database) {
    const int32_t counter = PAttributeDescriptor::getCounter();
    indexCount = (uint32_t)counter;

    // This pass only measures. It must use the same order, skips and alignment as the pass that
    // places the slots, or they would overrun their part. An int followed by a FLOAT4 takes 4,
    // rounds up to 16 and ends at 32.
    size_t slotBytes = 0;
    for (int32_t i = 1; i < counter; i++) {
        const int32_t code = typeCodeOf(i);
        const uint32_t size = getSlotSize(code);
        if (size != 0 && code != ATTRIBUTE_TEXT) {
            slotBytes = roundUp(slotBytes, slotAlignment(code)) + size;
        }
    }
    slotBytes = roundUp(slotBytes, 16);
    // Each part is rounded to 16 bytes so that the next one starts aligned for its type.
    const size_t markBytes = roundUp(indexCount * sizeof(uint32_t), 16);
    const size_t pointerBytes = roundUp(indexCount * sizeof(uint8_t*), 16);
    const size_t codeBytes = roundUp(indexCount, 16);

    block = (uint8_t*)PMemory::allocate(slotBytes + markBytes + pointerBytes + codeBytes);
    if (block == nullptr) {
        // Without memory the object is still constructed; clearMarks and the destructor test for
        // the missing storage.
        return;
    }
    marks = (uint32_t*)(block + slotBytes);
    slots = (uint8_t**)((uint8_t*)marks + markBytes);
    codes = (uint8_t*)slots + pointerBytes;
    clearMarks();
    codes[0] = 0;
    for (uint32_t i = 1; i < indexCount; i++) {
        const int32_t code = typeCodeOf((int32_t)i);
        // Codes are kept in one byte each; a value outside that range is stored as 0, like an
        // index without a descriptor.
        codes[i] = code >= 0 && code <= UINT8_MAX ? (uint8_t)code : 0;
    }

    size_t offset = 0;
    slots[0] = nullptr;
    for (int32_t i = 1; i < counter; i++) {
        const int32_t code = typeCodeOf(i);
        const uint32_t size = getSlotSize(code);
        if (size == 0 || code == ATTRIBUTE_TEXT) {
            slots[i] = nullptr; // a text's slot is made by takeSlot
            continue;
        }
        // A slot is read only once its presence byte says it was filled, so none is cleared here.
        offset = roundUp(offset, slotAlignment(code));
        slots[i] = block + offset;
        offset += size;
    }
}

PParser::~PParser() {
    if (block != nullptr) {
        // Only text slots are allocations of their own; the others point into the block. The block
        // goes last because the slot pointers and codes read here lie inside it.
        for (uint32_t i = 1; i < indexCount; i++) {
            if (codeOf((int32_t)i) == ATTRIBUTE_TEXT) {
                PMemory::free(slots[i]);
            }
        }
    }
    PMemory::free(block);
}

// An index the codec had no code for when it was made (the attribute table not built yet) is looked up.
int32_t PParser::lookUpCode(int32_t index) {
    return typeCodeOf(index);
}

// Takes the same two steps as PObject::load does after a user data element, but drops their
// results.
void PParser::skipChildElement() {
    nextElement(true);
    nextElement(true);
}

bool PParser::peekNextText(int32_t, uint32_t, const char**, uint32_t*) const {
    // The outputs are left untouched, so a caller may read them only after true.
    return false;
}

void PParser::clearMarks() {
    if (marks != nullptr) {
        std::memset(marks, 0, indexCount * sizeof(uint32_t));
    }
    // With all entries at 0 and the current mark at 1, no entry equals the current mark.
    mark = 1;
}

// A text yields the slot's own address, valid only while the slot lives and keeps its contents;
// the float vectors are copied. Int and float codes are not handled here and return false with out
// unchanged.
bool PParser::copyWideValue(int32_t code, const uint8_t* slot, void* out) {
    switch (code) {
    case ATTRIBUTE_TEXT:
        *(const char**)out = (const char*)slot;
        return true;
    case ATTRIBUTE_FLOAT2:
        std::memcpy(out, slot, 8);
        return true;
    case ATTRIBUTE_FLOAT3:
        std::memcpy(out, slot, 12);
        return true;
    case ATTRIBUTE_FLOAT4:
        std::memcpy(out, slot, 16);
        return true;
    default:
        return false;
    }
}

// For a text index that has no slot yet: a second call would replace the pointer and lose the
// first allocation. Other indices just get their existing pointer, which is null where the
// constructor made no slot. On failure the output is not written.
PResult PParser::makeTextSlot(int32_t index, uint8_t** slot) {
    if (codeOf(index) == ATTRIBUTE_TEXT) {
        slots[index] = (uint8_t*)PMemory::allocate(TEXT_SLOT_SIZE);
        if (slots[index] == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    *slot = slots[index];
    return PE_NO_ERROR;
}

} // namespace VRDX
