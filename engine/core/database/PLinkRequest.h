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
    by 100); deleting one returns it there. Made only through
    PLinkProxy<T>::createLinkRequest.

===============================================================================
*/
class PLinkRequestBase : public PSimpleListElement<PLinkRequestBase> {
public:
    static constexpr uint32_t POOL_GROW_COUNT = 100;

    virtual ~PLinkRequestBase(); // frees the text; delete returns the element to the pool
    virtual const PLinkProxyBase& getProxy() const = 0;
    virtual void retarget(const PLinkProxyBase& proxy) = 0; // fill the member the proxy names instead

    static void operator delete(void* element) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Engine start-up and shut-down; PE_OUT_OF_MEMORY when the pool cannot be made.
    static PResult initializePool();
    static void terminatePool();
    static void trimPool();
    static PLockedFreelist* getPool();

    // For PLinkProxy<T>: an element and a pooled copy of the text; false (and nothing held) without memory.
    static bool allocate(const char* linkText, void** element, char** textCopy);

    PObject* owner = nullptr;
    PObject* target = nullptr;
    char* linkText = nullptr; // string-pool copy, null when none was given

protected:
    PLinkRequestBase(PObject* owner, char* linkText) : owner(owner), linkText(linkText) {}
};

template <typename T> class PLinkRequest : public PLinkRequestBase {
public:
    PLinkRequest(PObject* owner, char* linkText, T** member)
        : PLinkRequestBase(owner, linkText), proxy(member) {}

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
    if (!PLinkRequestBase::allocate(linkText, &element, &copy)) {
        return nullptr;
    }
    return new (element) PLinkRequest<T>(owner, copy, member);
}

} // namespace VRDX
