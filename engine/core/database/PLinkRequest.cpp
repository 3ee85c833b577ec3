#include "engine/core/database/PLinkRequest.h"

#include "engine/core/memory/PLockedFreelist.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

static PLockedFreelist* requestPool = nullptr;

PLinkRequestBase::~PLinkRequestBase() {
    PStringPool::get().free(linkText);
}

void PLinkRequestBase::operator delete(void* element) noexcept {
    requestPool->free(element);
}

PResult PLinkRequestBase::initializePool() {
    if (requestPool == nullptr) {
        requestPool =
            PMemory::create<PLockedFreelist>((uint32_t)LINK_REQUEST_SIZE, POOL_GROW_COUNT, "PLinkRequests");
    }
    return requestPool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

void PLinkRequestBase::terminatePool() {
    PMemory::destroy(requestPool);
    requestPool = nullptr;
}

void PLinkRequestBase::trimPool() {
    if (requestPool != nullptr) {
        requestPool->trim();
    }
}

PLockedFreelist* PLinkRequestBase::getPool() {
    return requestPool;
}

bool PLinkRequestBase::allocate(const char* text, void** element, char** textCopy) {
    *element = requestPool != nullptr ? requestPool->allocate() : nullptr;
    *textCopy = nullptr;
    if (*element == nullptr) {
        return false;
    }
    if (text != nullptr) {
        *textCopy = PStringPool::get().copyText(text);
        if (*textCopy == nullptr) {
            requestPool->free(*element);
            *element = nullptr;
            return false;
        }
    }
    return true;
}

} // namespace VRDX
