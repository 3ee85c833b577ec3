#include "engine/render/image/PImageFile.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"

namespace VRDX {

uint8_t defaultImageAlpha = 128;

// A claim up to IMAGE_WHOLE_CLAIM bytes is read into one block of its size, so a file of ordinary size is
// read once without copies; a larger claim starts with FIRST_PIECE bytes and doubles as the bytes arrive.
static const uint64_t FIRST_PIECE = 1u << 20;

PResult readImageBytes(PStream* stream, uint64_t count, uint8_t** data) {
    *data = nullptr;
    if (count > SIZE_MAX) {
        return PE_OUT_OF_MEMORY;
    }
    uint64_t capacity = count <= IMAGE_WHOLE_CLAIM ? count : FIRST_PIECE;
    uint8_t* block = (uint8_t*)PMemory::allocate((size_t)capacity);
    if (block == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    uint64_t done = 0;
    for (;;) {
        const size_t wanted = (size_t)(capacity - done);
        if (stream->read(block + done, wanted) != wanted) {
            PMemory::free(block);
            return PE_INSUFFICIENT_DATA;
        }
        done = capacity;
        if (done == count) {
            break;
        }
        capacity = umin(capacity * 2, count);
        uint8_t* grown = (uint8_t*)PMemory::allocate((size_t)capacity);
        if (grown == nullptr) {
            PMemory::free(block);
            return PE_OUT_OF_MEMORY;
        }
        std::memcpy(grown, block, (size_t)done);
        PMemory::free(block);
        block = grown;
    }
    *data = block;
    return PE_NO_ERROR;
}

} // namespace VRDX
