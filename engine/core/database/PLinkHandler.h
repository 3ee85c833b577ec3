#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkProxy.h"

namespace VRDX {

class PCloneLinkRequestBase;
class PDatabase;
struct PClonedObjectRecord;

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

    A walk that clones a tree of owned objects without recursing per level
    (PNode::copyInto) still asks cloneObject for each owned object, through
    cloneUnfinished: when cloneObject makes a new clone with
    PDatabase::cloneObject, that clone is copied only up to its own owned
    objects and handed back unfinished (not recorded, no fix-up); the walk
    clones its owned objects and then finishes it (PDatabase::finishClone).
    Should the walk fail below it, it deletes the clone and calls
    discardSince with the checkpoint taken before asking, so that nothing
    the handler took in for the deleted clones (queued links, recorded
    clones) stays behind. Clones made meanwhile for other objects are
    whole.

===============================================================================
*/
class PLinkHandler {
public:
    // What a handler holds at one moment.
    struct Checkpoint {
        PCloneLinkRequestBase* queue;
        PClonedObjectRecord* lastRecord;
    };

    virtual ~PLinkHandler() = default;
    virtual PResult setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) = 0;
    virtual PResult recordClone(PObject* source, PObject* clone);
    virtual PObject* cloneObject(PObject* object, PDatabase* target, PResult* result);
    virtual Checkpoint checkpoint() const;                   // base: holds nothing
    virtual void discardSince(const Checkpoint& checkpoint); // base: nothing to forget

    // cloneObject for a walk (see above); *unfinished tells whether the answer is a clone left unfinished.
    PObject* cloneUnfinished(PObject* object, PDatabase* target, PResult* result, bool* unfinished);
    // For PDatabase::cloneObject: whether a walk asked for this object's clone (asked once), and the clone
    // it leaves unfinished (null when that clone failed); for the copy of that clone, which stops before
    // its owned objects.
    bool takeUnfinishedRequest(const PObject* object);
    void leaveUnfinished(const PObject* clone) { unfinishedClone = clone; }
    bool isLeftUnfinished(const PObject* clone) const { return clone == unfinishedClone; }

    template <typename T>
    static PResult setLink(PLinkHandler* handler, PObject* owner, PObject* target, T** member) {
        return handler->setLink(owner, target, PLinkProxy<T>(member));
    }

    static PLinkHandler* getDefault();

private:
    // Per thread, not per handler: the default handler is shared by every thread that clones.
    static thread_local const PObject* unfinishedRequest;
    static thread_local const PObject* unfinishedClone;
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
