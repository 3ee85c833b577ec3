#pragma once

#include "engine/core/database/PLinkProxyBase.h"

namespace VRDX {

/*
===============================================================================

    PTypedLinkProxy / PLinkProxy / PConstLinkProxy

    The proxies of one target type T (a class with a static type record).
    PLinkProxy<T> reads and writes a T pointer member and can make requests
    for it; PConstLinkProxy<T> only reads a const T pointer member (the scene
    writers use it). A read-write and a read-only proxy on one member are
    equal.

    Usage: PLinkResolver::requestLink(owner, text, PLinkProxy<PTexture>(&texture)),
    or the per-type shorthands PLinkResolver::requestLink<T>(owner, text, &texture).

===============================================================================
*/
template <typename T> class PTypedLinkProxy : public PLinkProxyBase {
public:
    PElementType* getTargetType() const override { return &T::staticType; }
    bool equals(const PLinkProxyBase& other) const override;
    virtual const void* getMemberAddress() const = 0;
};

template <typename T> class PLinkProxy : public PTypedLinkProxy<T> {
public:
    explicit PLinkProxy(T** member) : member(member) {}

    void set(PObject* target) const override { *member = static_cast<T*>(target); }
    PObject* get() const override { return *member; }
    PLinkRequestBase* createLinkRequest(PObject* owner, const char* linkText) const override;
    PCloneLinkRequestBase* createCloneLinkRequest(PObject* owner, PObject* target) const override;
    const void* getMemberAddress() const override { return member; }

    T** member;
};

template <typename T> class PConstLinkProxy : public PTypedLinkProxy<T> {
public:
    explicit PConstLinkProxy(const T* const* member) : member(member) {}

    void set(PObject*) const override {}
    PObject* get() const override { return const_cast<T*>(*member); }
    const void* getMemberAddress() const override { return member; }

    const T* const* member;
};

template <typename T> bool PTypedLinkProxy<T>::equals(const PLinkProxyBase& other) const {
    return other.getTargetType() == &T::staticType &&
           static_cast<const PTypedLinkProxy<T>&>(other).getMemberAddress() == getMemberAddress();
}

} // namespace VRDX

// The request classes embed a PLinkProxy<T>; their definitions complete PLinkProxy<T>'s create operations.
#include "engine/core/database/PCloneLinkRequest.h"
#include "engine/core/database/PLinkRequest.h"
