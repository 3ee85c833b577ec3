/*
 * Holds the address, size and ownership of a single block; setProcessBuffer replaces all three
 * together and the getters only read them.
 */
#include "engine/core/startup/PProcessBuffer.h"

#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const size_t PROCESS_BUFFER_ALIGNMENT = 128;

static void* base = nullptr;
static size_t bufferSize = 0;
static bool owned = false;

PResult setProcessBuffer(size_t size, void* buffer) {
    if (owned) {
        PMemory::free(base);
    }
    // Clearing the state before the early returns means that size 0 or a failed allocation leaves
    // no pointer to the freed block.
    base = nullptr;
    bufferSize = 0;
    owned = false;
    if (size == 0) {
        return PE_NO_ERROR;
    }
    if (buffer == nullptr) {
        buffer = PMemory::allocateAligned(size, PROCESS_BUFFER_ALIGNMENT);
        if (buffer == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        owned = true;
    }
    base = buffer;
    bufferSize = size;
    return PE_NO_ERROR;
}

size_t getProcessBufferSize() {
    return bufferSize;
}

void* getProcessBuffer() {
    return base;
}

} // namespace VRDX
