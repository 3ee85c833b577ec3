/*
 * Manages the memory of pending link requests: fixed-size elements from one pool in the database
 * state, with the link text inside the element when short and in the string pool otherwise.
 * allocate obtains both pieces before the constructor runs, and the constructor must get the same
 * text and the values allocate returned. Deleting a request undoes this in reverse, text first and
 * then element. The pool must therefore outlive its requests.
 */
#include "engine/core/database/PLinkRequest.h"

#include <cstring>

#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/memory/PLockedFreelist.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// The pool lives in the engine-wide database state; before start-up there is none.
static PLockedFreelist* requestPool() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->linkRequestPool.get() : nullptr;
}

PLinkRequestBase::PLinkRequestBase(PObject* owner, const char* text, char* pooledCopy, size_t shortBytes)
    : owner(owner), linkText(pooledCopy) {
    // With a null text and no pooled copy, linkText stays null.
    if (text != nullptr && pooledCopy == nullptr) {
        std::memcpy(shortText, text, shortBytes); // allocate found it short
        linkText = shortText;
    }
}

PLinkRequestBase::~PLinkRequestBase() {
    // A short text lies within the request and goes with it; only a pooled copy is returned.
    if (isTextPooled()) {
        PStringPool::get().free(linkText);
    }
}

void PLinkRequestBase::operator delete(void* element) noexcept {
    requestPool()->free(element);
}

// Destroys the requests and returns their elements in batches of up to 64, so 150 requests make
// three freeAll calls of 64, 64 and 22. A count of 0 never touches the pool.
void PLinkRequestBase::deleteAll(PLinkRequestBase* const* requests, size_t count) {
    void* elements[64];
    for (size_t start = 0; start < count; start += 64) {
        const size_t part = count - start < 64 ? count - start : 64;
        for (size_t i = 0; i < part; i++) {
            PLinkRequestBase* request = requests[start + i];
            request->~PLinkRequestBase();
            elements[i] = request; // the base sits at the start of every request's element
        }
        requestPool()->freeAll(elements, part);
    }
}

PResult PLinkRequestBase::initializePool() {
    PDatabaseState* state = PDatabaseState::get();
    if (state == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // A repeated call keeps the existing pool and the requests in it.
    if (state->linkRequestPool == nullptr) {
        state->linkRequestPool =
            makeHeapOwner<PLockedFreelist>((uint32_t)LINK_REQUEST_SIZE, POOL_GROW_COUNT, "PLinkRequests");
    }
    return state->linkRequestPool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

void PLinkRequestBase::terminatePool() {
    if (PDatabaseState* state = PDatabaseState::get()) {
        state->linkRequestPool.reset();
    }
}

void PLinkRequestBase::trimPool() {
    if (PLockedFreelist* pool = requestPool()) {
        pool->trim();
    }
}

PLockedFreelist* PLinkRequestBase::getPool() {
    return requestPool();
}

bool PLinkRequestBase::allocate(const char* text, void** element, char** textCopy, size_t* shortBytes) {
    PLockedFreelist* pool = requestPool();
    *element = pool != nullptr ? pool->allocate() : nullptr;
    *textCopy = nullptr;
    *shortBytes = 0;
    if (*element == nullptr) {
        return false;
    }
    if (text == nullptr) {
        return true;
    }
    // The count includes the terminating zero, so the longest text kept inside the request has
    // SHORT_TEXT - 1 characters.
    const size_t bytes = std::strlen(text) + 1;
    if (bytes <= SHORT_TEXT) {
        *shortBytes = bytes;
        return true;
    }
    *textCopy = (char*)PStringPool::get().allocate(bytes);
    if (*textCopy == nullptr) {
        // Without memory for the text the element goes back, so a false answer leaves the caller
        // nothing to free.
        pool->free(*element);
        *element = nullptr;
        return false;
    }
    std::memcpy(*textCopy, text, bytes);
    return true;
}

} // namespace VRDX
