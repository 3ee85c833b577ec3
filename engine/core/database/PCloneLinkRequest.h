#pragma once

#include <cstddef>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkProxy.h"
#include "engine/core/database/PSimpleListElement.h"

namespace VRDX {

class PFreelist;

/*
===============================================================================

    PCloneLinkRequestBase / PCloneLinkRequest

    A link of a fresh clone that waits until the cloning handler knows
    whether its target was cloned too. Elements come from the engine-wide
    pool "PCloneLinkRequests" (grows by 100, no lock: cloning runs on one
    thread); deleting a request returns it there. Made only through
    PLinkProxy<T>::createCloneLinkRequest.

===============================================================================
*/
class PCloneLinkRequestBase : public PSimpleListElement<PCloneLinkRequestBase> {
public:
    static constexpr uint32_t POOL_GROW_COUNT = 100;

    virtual ~PCloneLinkRequestBase() = default;
    virtual const PLinkProxyBase& getProxy() const = 0;

    static void operator delete(void* element) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    static PResult initializePool(); // PE_OUT_OF_MEMORY when the pool cannot be made
    static void terminatePool();
    static void trimPool();
    static PFreelist* getPool();
    static void* allocate(); // null without memory

    PObject* target = nullptr; // the target the source object had
    PObject* owner = nullptr;  // the clone holding the member

protected:
    PCloneLinkRequestBase(PObject* target, PObject* owner) : target(target), owner(owner) {}
};

template <typename T> class PCloneLinkRequest : public PCloneLinkRequestBase {
public:
    PCloneLinkRequest(PObject* target, PObject* owner, T** member)
        : PCloneLinkRequestBase(target, owner), proxy(member) {}

    const PLinkProxyBase& getProxy() const override { return proxy; }

    PLinkProxy<T> proxy;
};

constexpr size_t CLONE_LINK_REQUEST_SIZE = sizeof(PCloneLinkRequestBase) + 2 * sizeof(void*);

template <typename T>
PCloneLinkRequestBase* PLinkProxy<T>::createCloneLinkRequest(PObject* owner, PObject* target) const {
    static_assert(sizeof(PCloneLinkRequest<T>) == CLONE_LINK_REQUEST_SIZE, "clone requests share one layout");
    void* element = PCloneLinkRequestBase::allocate();
    return element != nullptr ? new (element) PCloneLinkRequest<T>(target, owner, member) : nullptr;
}

} // namespace VRDX
