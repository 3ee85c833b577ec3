#include "engine/core/database/PCloneLinkRequest.h"

#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

static PFreelist* clonePool = nullptr;

void PCloneLinkRequestBase::operator delete(void* element) noexcept {
    clonePool->free(element);
}

PResult PCloneLinkRequestBase::initializePool() {
    if (clonePool == nullptr) {
        clonePool = PMemory::create<PFreelist>((uint32_t)CLONE_LINK_REQUEST_SIZE, POOL_GROW_COUNT,
                                               "PCloneLinkRequests");
    }
    return clonePool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

void PCloneLinkRequestBase::terminatePool() {
    PMemory::destroy(clonePool);
    clonePool = nullptr;
}

void PCloneLinkRequestBase::trimPool() {
    if (clonePool != nullptr) {
        clonePool->trim();
    }
}

PFreelist* PCloneLinkRequestBase::getPool() {
    return clonePool;
}

void* PCloneLinkRequestBase::allocate() {
    return clonePool != nullptr ? clonePool->allocate() : nullptr;
}

} // namespace VRDX
