/*
 * Keeps one value in a union whose live member is told by type. The setters let freeText release a
 * held heap text before they overwrite the union, because the text pointer shares its bytes with
 * the other members, and then set the new type. copyFrom duplicates a heap text, while moveFrom
 * hands over the pointer and empties the source.
 */
#include "engine/core/database/PUserAttribute.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const char* const typeNames[USER_ATTRIBUTE_TYPE_COUNT] = {
    "unknown", "bool", "int", "float", "static", "dynamic", "vector", "matrix",
};

PUserAttribute::~PUserAttribute() {
    freeText();
}

// Must run while type still describes the old value: only for the dynamic type do the union's
// bytes hold a pointer to free.
void PUserAttribute::freeText() {
    if (type == USER_ATTRIBUTE_DYNAMIC) {
        PMemory::free(value.heapText);
        value.heapText = nullptr;
    }
}

PResult PUserAttribute::setBool(bool flag) {
    freeText();
    value.flag = flag ? 1 : 0;
    type = USER_ATTRIBUTE_BOOL;
    return PE_NO_ERROR;
}

PResult PUserAttribute::setInt(int32_t number) {
    freeText();
    value.integer = number;
    type = USER_ATTRIBUTE_INT;
    return PE_NO_ERROR;
}

PResult PUserAttribute::setFloat(float number) {
    freeText();
    value.real = number;
    type = USER_ATTRIBUTE_FLOAT;
    return PE_NO_ERROR;
}

PResult PUserAttribute::setVector(float x, float y, float z, float w) {
    freeText();
    value.vector[0] = x;
    value.vector[1] = y;
    value.vector[2] = z;
    value.vector[3] = w;
    type = USER_ATTRIBUTE_VECTOR;
    return PE_NO_ERROR;
}

PResult PUserAttribute::setMatrix(const float* values) {
    // Checked before freeText, so a rejected call keeps the old value.
    if (values == nullptr) {
        return PE_NULL_POINTER;
    }
    freeText();
    std::memcpy(value.matrix, values, sizeof(value.matrix));
    type = USER_ATTRIBUTE_MATRIX;
    return PE_NO_ERROR;
}

// The text may be this record's own (a getString answer), so the old heap text goes only after the copy.
PResult PUserAttribute::setString(const char* text) {
    if (text == nullptr) {
        return PE_NULL_POINTER;
    }
    const size_t length = std::strlen(text);
    // 63 characters and the terminator just fit inline; a text of 64 goes to the heap.
    if (length < INLINE_TEXT_SIZE) {
        // The text may lie in the union that is about to be overwritten, so it passes through the
        // stack.
        char copy[INLINE_TEXT_SIZE];
        std::memcpy(copy, text, length + 1);
        freeText();
        std::memcpy(value.text, copy, length + 1);
        type = USER_ATTRIBUTE_STATIC;
        return PE_NO_ERROR;
    }
    // Allocated before the old value is dropped, so that a failure leaves the record as it was.
    char* heapText = (char*)PMemory::allocate(length + 1);
    if (heapText == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memcpy(heapText, text, length + 1);
    freeText();
    value.heapText = heapText;
    type = USER_ATTRIBUTE_DYNAMIC;
    return PE_NO_ERROR;
}

PResult PUserAttribute::getString(const char** text) const {
    if (type == USER_ATTRIBUTE_STATIC) {
        *text = value.text;
        return PE_NO_ERROR;
    }
    if (type == USER_ATTRIBUTE_DYNAMIC) {
        *text = value.heapText;
        return PE_NO_ERROR;
    }
    return PE_INSUFFICIENT_INFORMATION;
}

PResult PUserAttribute::copyFrom(const PUserAttribute& other) {
    if (&other == this) {
        return PE_NO_ERROR;
    }
    if (other.type == USER_ATTRIBUTE_DYNAMIC) {
        const PResult result = setString(other.value.heapText);
        if (result != PE_NO_ERROR) {
            return result;
        }
    } else {
        freeText();
        // No owned pointer is in the other union here, so copying its bytes is enough.
        value = other.value;
        type = other.type;
    }
    semantic = other.semantic;
    return PE_NO_ERROR;
}

void PUserAttribute::moveFrom(PUserAttribute& other) {
    if (&other == this) {
        return;
    }
    freeText();
    semantic = other.semantic;
    value = other.value;
    type = other.type;
    other.semantic = nullptr;
    // The source gives up the pointer and its type; otherwise both destructors would free the same
    // text.
    other.value.heapText = nullptr;
    other.type = USER_ATTRIBUTE_UNKNOWN;
}

const char* PUserAttribute::getTypeName(uint32_t type) {
    return type < USER_ATTRIBUTE_TYPE_COUNT ? typeNames[type] : nullptr;
}

// The comparison is case-sensitive, and name must not be null.
uint32_t PUserAttribute::findType(const char* name) {
    for (uint32_t type = 0; type < USER_ATTRIBUTE_TYPE_COUNT; type++) {
        if (std::strcmp(typeNames[type], name) == 0) {
            return type;
        }
    }
    return USER_ATTRIBUTE_TYPE_COUNT;
}

} // namespace VRDX
