/*
 * Turns child elements into objects and data elements into heap blocks, letting memory grow with
 * the values that really arrive.
 */
#include "engine/render/data/PSceneFileValues.h"

#include "engine/core/containers/PClaimedCount.h"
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
    // A load that reports success but made no object becomes a failure, so after PE_NO_ERROR the
    // object is not null.
    return *object == nullptr ? PE_OUT_OF_MEMORY : PE_NO_ERROR;
}

PResult readFileValues(PParser* parser, const PDataTypeInfo* type, uint32_t count, size_t alignment,
                       size_t spare, void** block) {
    *block = nullptr;
    const size_t bytes = type->totalBytes;
    size_t first = count;
    if (bytes != 0 && (uint64_t)count * bytes > FILE_READ_PIECE) {
        // For 12-byte values the first piece is 1048576 / 12 = 87381 values; a type larger than a
        // whole piece still gets 1.
        first = umax<size_t>(FILE_READ_PIECE / bytes, 1);
    }
    // The codec reads on from where the last piece ended.
    PArray<uint8_t> values((uint32_t)alignment, (uint32_t)spare);
    const PResult result =
        readClaimedCount(values, count, bytes, first, [parser, type](uint8_t* into, size_t n) {
            return parser->readValues(type, into, (uint32_t)n);
        });
    if (result != PE_NO_ERROR) {
        return result;
    }
    *block = values.release();
    return PE_NO_ERROR;
}

} // namespace VRDX
