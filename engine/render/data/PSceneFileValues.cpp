#include "engine/render/data/PSceneFileValues.h"

#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

PResult loadChildObject(PParser* parser, PDatabase* database, PObject** object) {
    *object = nullptr;
    const PResult result = database->loadObject(parser, object);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return *object == nullptr ? PE_OUT_OF_MEMORY : PE_NO_ERROR;
}

PResult readFileValues(PParser* parser, const PDataTypeInfo* type, uint32_t count, size_t alignment,
                       size_t spare, void** block) {
    *block = nullptr;
    const size_t bytes = type->totalBytes;
    uint32_t capacity = count;
    if (bytes != 0 && (uint64_t)count * bytes > FILE_READ_PIECE) {
        capacity = (uint32_t)umax<size_t>(FILE_READ_PIECE / bytes, 1);
    }
    uint8_t* values = (uint8_t*)PMemory::allocateAligned(capacity * bytes + spare, alignment);
    if (values == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // The codec reads on from where the last piece ended.
    uint32_t done = 0;
    for (;;) {
        const PResult result = parser->readValues(type, values + done * bytes, capacity - done);
        if (result != PE_NO_ERROR) {
            PMemory::free(values);
            return result;
        }
        done = capacity;
        if (done == count) {
            break;
        }
        capacity = (uint32_t)umin<uint64_t>((uint64_t)capacity * 2, count);
        uint8_t* grown = (uint8_t*)PMemory::allocateAligned(capacity * bytes + spare, alignment);
        if (grown == nullptr) {
            PMemory::free(values);
            return PE_OUT_OF_MEMORY;
        }
        std::memcpy(grown, values, done * bytes);
        PMemory::free(values);
        values = grown;
    }
    *block = values;
    return PE_NO_ERROR;
}

} // namespace VRDX
