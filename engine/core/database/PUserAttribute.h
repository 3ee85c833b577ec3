#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PUserAttributeSemantic;

// What a user attribute holds; the names in scene files are those of PUserAttribute::getTypeName.
enum PUserAttributeType : uint32_t {
    USER_ATTRIBUTE_UNKNOWN = 0, // "unknown": no value
    USER_ATTRIBUTE_BOOL = 1,    // "bool": one byte, 0 or 1
    USER_ATTRIBUTE_INT = 2,     // "int"
    USER_ATTRIBUTE_FLOAT = 3,   // "float"
    USER_ATTRIBUTE_STATIC = 4,  // "static": text inside the record
    USER_ATTRIBUTE_DYNAMIC = 5, // "dynamic": text on the engine heap, owned
    USER_ATTRIBUTE_VECTOR = 6,  // "vector": four floats
    USER_ATTRIBUTE_MATRIX = 7,  // "matrix": sixteen floats
    USER_ATTRIBUTE_TYPE_COUNT = 8
};

/*
===============================================================================

    PUserAttribute

    One typed value of a user attribute list, optionally tagged with a
    semantic. A text of fewer than INLINE_TEXT_SIZE characters is kept
    inside the record ("static"); a longer one is copied to the engine heap
    and owned by the record ("dynamic"). Every setter frees a held heap
    text; the length alone decides where a text goes. A new record has no
    semantic and no value.

    The getters read the value as its setter stored it; they do not convert
    between types.

===============================================================================
*/
class PUserAttribute {
public:
    static constexpr uint32_t INLINE_TEXT_SIZE = 64; // terminator included

    PUserAttribute() = default;
    ~PUserAttribute(); // frees a held heap text
    PUserAttribute(const PUserAttribute&) = delete;
    PUserAttribute& operator=(const PUserAttribute&) = delete;

    PResult setBool(bool flag);
    PResult setInt(int32_t number);
    PResult setFloat(float number);
    PResult setVector(float x, float y, float z, float w);
    PResult setMatrix(const float* values); // sixteen floats; PE_NULL_POINTER for null
    // PE_NULL_POINTER for null; PE_OUT_OF_MEMORY when a long text cannot be copied (the old value then
    // stays).
    PResult setString(const char* text);
    PResult getString(const char** text) const; // PE_INSUFFICIENT_INFORMATION unless the record holds a text

    // The other record's semantic and value, a heap text duplicated; PE_OUT_OF_MEMORY without memory
    // (unchanged then).
    PResult copyFrom(const PUserAttribute& other);
    // Takes the other record's semantic and value, a heap text included; the other is left empty.
    void moveFrom(PUserAttribute& other);

    uint32_t getType() const { return type; }
    bool getBool() const { return value.flag != 0; }
    int32_t getInt() const { return value.integer; }
    float getFloat() const { return value.real; }
    const float* getVector() const { return value.vector; }
    const float* getMatrix() const { return value.matrix; }
    PUserAttributeSemantic* getSemantic() const { return semantic; }
    void setSemantic(PUserAttributeSemantic* tag) { semantic = tag; }

    static const char* getTypeName(uint32_t type); // null outside the eight types
    static uint32_t findType(const char* name);    // USER_ATTRIBUTE_TYPE_COUNT for any other name

private:
    void freeText(); // drops a heap text; the type is left to the caller

    PUserAttributeSemantic* semantic = nullptr;
    union Value {
        uint8_t flag;
        int32_t integer;
        float real;
        char text[INLINE_TEXT_SIZE];
        char* heapText;
        float vector[4];
        float matrix[16];
    } value{};
    uint32_t type = USER_ATTRIBUTE_UNKNOWN;
};

} // namespace VRDX
