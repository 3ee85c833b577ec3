#pragma once

#include <cstddef>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Process buffer

    One engine-wide block that batched drawing processes vertex data into,
    in two halves. The application installs it after the engine has
    started (the framework: 16 MiB aligned to 128) and keeps it alive while
    it is installed:

        if (getProcessBufferSize() == 0) {
            void* block = PMemory::allocateAligned(16 << 20, 128);
            if (block != nullptr) {
                setProcessBuffer(16 << 20, block);
            }
        }

    setProcessBuffer frees an owned old buffer first. Size 0 installs no
    buffer; a given buffer is used as it is and not owned; a null buffer of a
    non-zero size makes the engine allocate one aligned to 128 and own it
    (PE_OUT_OF_MEMORY when that fails, leaving no buffer). Main thread only,
    outside drawing.

===============================================================================
*/
PResult setProcessBuffer(size_t size, void* buffer);
size_t getProcessBufferSize(); // 0 while none is installed
void* getProcessBuffer();      // null while none is installed

} // namespace VRDX
