#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkProxy.h"

namespace VRDX {

class PDatabase;

/*
===============================================================================

    PLinkHandler

    Decides, while an object is copied into its clone, what each link of
    the clone points at: the source object's target (shared) or a clone of
    it. The copy code of every link member calls setLink; the cloning code
    tells the handler about each source/clone pair with recordClone.

    getDefault() is the engine's handler, a PLinkHandlerLinkResolver, which
    always shares targets; PDatabase::cloneObject runs a clone's fix-up at
    once only under it.

===============================================================================
*/
class PLinkHandler {
public:
    virtual ~PLinkHandler() = default;
    virtual PResult setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) = 0;
    virtual PResult recordClone(PObject* source, PObject* clone);
    virtual PObject* cloneObject(PObject* object, PDatabase* target, PResult* result);

    template <typename T>
    static PResult setLink(PLinkHandler* handler, PObject* owner, PObject* target, T** member) {
        return handler->setLink(owner, target, PLinkProxy<T>(member));
    }

    static PLinkHandler* getDefault();
};

/*
===============================================================================

    PLinkHandlerLinkResolver

    The sharing handler: every link of a clone points at the source
    object's target, set through the link resolver.

===============================================================================
*/
class PLinkHandlerLinkResolver : public PLinkHandler {
public:
    PResult setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) override;
};

} // namespace VRDX
