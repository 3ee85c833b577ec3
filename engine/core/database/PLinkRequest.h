#pragma once

#include <cstddef>

#include "engine/core/database/PLinkProxy.h"
#include "engine/core/database/PSimpleListElement.h"
#include "engine/core/base/PResult.h"

namespace VRDX {

class PLockedFreelist;

/*
===============================================================================

    PLinkRequestBase / PLinkRequest

    A link whose target has not been found yet (it keeps the link text
    until the target's database is there), or, while link tracking is on, a
    resolved link kept as a record. The link resolver keeps every request on
    exactly one of its lists. Requests of every target type share one
    layout and come from the engine-wide locked pool "PLinkRequests" (grows
    by 100); deleting one returns it there. A text shorter than
    SHORT_TEXT bytes (most links of a scene file) is kept in the request
    itself, a longer one in the string pool, so that making and dropping
    the common request takes no lock but the pool's. Made only through
    PLinkProxy<T>::createLinkRequest.

===============================================================================
*/
class PLinkRequestBase : public PSimpleListElement<PLinkRequestBase> {
public:
    static constexpr uint32_t POOL_GROW_COUNT = 100;
    static constexpr size_t SHORT_TEXT = 24; // bytes kept in the request, the terminating zero included

    virtual ~PLinkRequestBase(); // frees the text; delete returns the element to the pool
    virtual const PLinkProxyBase& getProxy() const = 0;
    virtual void retarget(const PLinkProxyBase& proxy) = 0; // fill the member the proxy names instead

    static void operator delete(void* element) noexcept;
    // Deletes every one of them, their elements going back to the pool under one hold of its lock.
    static void deleteAll(PLinkRequestBase* const* requests, size_t count);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Engine start-up and shut-down; PE_OUT_OF_MEMORY when the pool cannot be made.
    static PResult initializePool();
    static void terminatePool();
    static void trimPool();
    static PLockedFreelist* getPool();

    // For PLinkProxy<T>: an element and, for a text too long for the request itself, a pooled copy of it;
    // false (and nothing held) without memory. shortBytes: a short text's bytes with its terminator, for the
    // constructor to copy (0 for no text or a pooled one), so that the text is measured once.
    static bool allocate(const char* linkText, void** element, char** textCopy, size_t* shortBytes);

    // Whether the text sits in the string pool (a long one), not in the request.
    bool isTextPooled() const { return linkText != nullptr && linkText != shortText; }

    PObject* owner = nullptr;
    PObject* target = nullptr;
    char* linkText = nullptr; // the request's own copy (shortText or the string pool), null when none was given

protected:
    // pooledCopy: allocate's copy of a long text; a short text (shortBytes of it, as allocate measured) is
    // copied here.
    PLinkRequestBase(PObject* owner, const char* text, char* pooledCopy, size_t shortBytes);

private:
    char shortText[SHORT_TEXT];
};

template <typename T> class PLinkRequest : public PLinkRequestBase {
public:
    PLinkRequest(PObject* owner, const char* text, char* pooledCopy, size_t shortBytes, T** member)
        : PLinkRequestBase(owner, text, pooledCopy, shortBytes), proxy(member) {}

    const PLinkProxyBase& getProxy() const override { return proxy; }
    void retarget(const PLinkProxyBase& other) override {
        proxy.member = (T**)static_cast<const PTypedLinkProxy<T>&>(other).getMemberAddress();
    }

    PLinkProxy<T> proxy;
};

// Every request has the layout of PLinkRequest<PObject>; the pool's elements are that size.
constexpr size_t LINK_REQUEST_SIZE = sizeof(PLinkRequestBase) + 2 * sizeof(void*);

template <typename T>
PLinkRequestBase* PLinkProxy<T>::createLinkRequest(PObject* owner, const char* linkText) const {
    static_assert(sizeof(PLinkRequest<T>) == LINK_REQUEST_SIZE, "link requests share one layout");
    void* element;
    char* copy;
    size_t shortBytes;
    if (!PLinkRequestBase::allocate(linkText, &element, &copy, &shortBytes)) {
        return nullptr;
    }
    return new (element) PLinkRequest<T>(owner, linkText, copy, shortBytes, member);
}

} // namespace VRDX
