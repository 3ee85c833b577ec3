/*
 * Supplies equally sized memory slots for clone link requests: after initializePool,
 * createCloneLinkRequest constructs each request in a slot from allocate, and deleting the request
 * returns the slot.
 */
#include "engine/core/database/PCloneLinkRequest.h"

#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// The pool lives in the engine-wide database state; before start-up there is none.
static PFreelist* clonePool() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->cloneLinkPool.get() : nullptr;
}

// The pool is used without a null check, so requests must be deleted before terminatePool.
void PCloneLinkRequestBase::operator delete(void* element) noexcept {
    clonePool()->free(element);
}

PResult PCloneLinkRequestBase::initializePool() {
    PDatabaseState* state = PDatabaseState::get();
    if (state == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // A repeated call keeps the existing pool and succeeds.
    if (state->cloneLinkPool == nullptr) {
        // One element size serves every T, because createCloneLinkRequest asserts it at compile
        // time.
        state->cloneLinkPool = makeHeapOwner<PFreelist>((uint32_t)CLONE_LINK_REQUEST_SIZE, POOL_GROW_COUNT,
                                                        "PCloneLinkRequests");
    }
    return state->cloneLinkPool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

void PCloneLinkRequestBase::terminatePool() {
    if (PDatabaseState* state = PDatabaseState::get()) {
        state->cloneLinkPool.reset();
    }
}

void PCloneLinkRequestBase::trimPool() {
    if (PFreelist* pool = clonePool()) {
        pool->trim();
    }
}

PFreelist* PCloneLinkRequestBase::getPool() {
    return clonePool();
}

void* PCloneLinkRequestBase::allocate() {
    PFreelist* pool = clonePool();
    // Without a pool the result is null too, which createCloneLinkRequest passes on without
    // constructing anything.
    return pool != nullptr ? pool->allocate() : nullptr;
}

} // namespace VRDX
