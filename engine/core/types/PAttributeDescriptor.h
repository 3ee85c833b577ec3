#pragma once

#include <cstdint>

namespace VRDX {

// What an attribute's value is in memory. Scene classes register their link attributes as
// ATTRIBUTE_TEXT; ATTRIBUTE_LINK is the code writers use when the value they write is a link.
enum PAttributeType : int32_t {
    ATTRIBUTE_INT = 1,                          // 32-bit integer
    ATTRIBUTE_TEXT = 2,
    ATTRIBUTE_FLOAT = 3,                        // 32-bit float
    ATTRIBUTE_FLOAT2 = 4,                       // two floats
    ATTRIBUTE_FLOAT3 = 5,                       // three floats
    ATTRIBUTE_FLOAT4 = 6,                       // four floats
    ATTRIBUTE_LINK = 7                          // text that names another object
};

/*
===============================================================================

    PAttributeDescriptor

    One attribute a class reads and writes in scene files. Each class keeps
    a constant table of them beside its type record:

        static int32_t attributeId;
        static const PAttributeDescriptor attributes[] = {{"id", &attributeId, ATTRIBUTE_TEXT}};

    When the record is registered every attribute of its table gets the
    next global index, written into the integer the descriptor points at;
    index 0 is never given out, so 0 means "no such attribute" to the file
    readers. get maps a global index back to its descriptor once the type
    registry's attribute table is built.

===============================================================================
*/
struct PAttributeDescriptor {
    const char* name;
    int32_t* index;                             // receives the global index
    int32_t type;                               // a PAttributeType

    // The descriptor of a global index; null for 0, for an index outside the table, or before the
    // table is built.
    static const PAttributeDescriptor* get(int32_t index);
    static int32_t getCounter();                // the next global index: indices given out + 1

private:
    friend class PElementType;

    static int32_t counter;
    static const PAttributeDescriptor** table;  // one entry per global index below tableSize
    static int32_t tableSize;
};

} // namespace VRDX
