#pragma once

namespace VRDX {

class PCloneLinkRequestBase;
class PElementType;
class PLinkRequestBase;
class PObject;

/*
===============================================================================

    PLinkProxyBase

    Type-erased access to one link member of an engine object: a pointer
    member whose target type is fixed by the concrete proxy (PLinkProxy<T>,
    PConstLinkProxy<T>). The link resolver, the scene writers and the cloning
    handlers read, write and identify members through it without knowing
    their static type. Proxies live on the stack for one call, or inside a
    link request; copying one copies the member address.

    Two proxies name the same link when their target types are the same
    record and their member addresses are equal; the current targets are
    never compared.

===============================================================================
*/
class PLinkProxyBase {
public:
    virtual ~PLinkProxyBase() = default;
    virtual void set(PObject* target) const = 0; // a read-only proxy ignores it
    virtual PObject* get() const = 0;
    virtual PElementType* getTargetType() const = 0;
    virtual bool equals(const PLinkProxyBase& other) const = 0;
    // A pending request for the member; null when none can be made (read-only proxies, no memory).
    virtual PLinkRequestBase* createLinkRequest(PObject* owner, const char* linkText) const;
    virtual PCloneLinkRequestBase* createCloneLinkRequest(PObject* owner, PObject* target) const;
};

inline PLinkRequestBase* PLinkProxyBase::createLinkRequest(PObject*, const char*) const {
    return nullptr;
}

inline PCloneLinkRequestBase* PLinkProxyBase::createCloneLinkRequest(PObject*, PObject*) const {
    return nullptr;
}

} // namespace VRDX
