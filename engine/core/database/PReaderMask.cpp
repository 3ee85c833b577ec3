#include "engine/core/database/PReaderMask.h"

#include "engine/core/database/internal/PDatabaseState.h"

namespace VRDX {

// The mask belongs to the registry of the engine-wide database state; without one no bit is handed out.

uint32_t PReaderMask::acquire() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->registry.acquireReaderBit() : 0;
}

void PReaderMask::release(uint32_t bit) {
    if (PDatabaseState* state = PDatabaseState::get()) {
        state->registry.releaseReaderBit(bit);
    }
}

uint32_t PReaderMask::getInUse() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->registry.getReaderBitsInUse() : 0;
}

} // namespace VRDX
