#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/database/PParser.h"

namespace VRDX {

class PDatabase;
class PObject;
struct PDataTypeInfo;

/*
===============================================================================

    Reading helpers of the render data scene classes

    Counts and sizes in a file are only claims: what a load allocates for
    them grows as the children or the values that back them arrive, so a
    file cannot make a load allocate what it does not hold. Lists of child
    objects start at FILE_LIST_START entries and double (nextListCapacity);
    data elements are read by readFileValues in pieces, the first at most
    FILE_READ_PIECE bytes, into a block that doubles as the values arrive.

===============================================================================
*/
const uint32_t FILE_LIST_START = 64;
const uint32_t FILE_READ_PIECE = 1u << 20;

// The capacity a list read from a file grows to next on its way to wanted entries.
inline uint32_t nextListCapacity(uint32_t current, uint32_t wanted) {
    const uint64_t doubled = current < FILE_LIST_START ? FILE_LIST_START : (uint64_t)current * 2;
    return doubled < wanted ? (uint32_t)doubled : wanted;
}

// A count or byte size of the current element: false when it is absent or negative (no count a file can
// mean).
inline bool readFileCount(PParser* parser, int32_t index, uint32_t* count) {
    int32_t value = 0;
    if (!parser->getAttribute(index, &value) || value < 0) {
        return false;
    }
    *count = (uint32_t)value;
    return true;
}

// Loads the child object element the reader stands on into the database. PE_OUT_OF_MEMORY when the load makes
// no object, else the load's failure.
PResult loadChildObject(PParser* parser, PDatabase* database, PObject** object);

// count values of the data type from the current data element into a new engine-heap block aligned to
// alignment with spare bytes after the values (free it with PMemory::free). PE_OUT_OF_MEMORY without memory,
// else the codec's failure; the block is then null.
PResult readFileValues(PParser* parser, const PDataTypeInfo* type, uint32_t count, size_t alignment,
                       size_t spare, void** block);

} // namespace VRDX
