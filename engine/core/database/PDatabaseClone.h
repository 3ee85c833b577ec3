#pragma once

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/memory/PCountingFreelist.h"

namespace VRDX {

class PElementType;

// One source object and its clone, in the clone map of a PDatabaseClone.
struct PClonedObjectRecord {
    PClonedObjectRecord* next;
    PObject* source;
    PObject* clone;
};

/*
===============================================================================

    PDatabaseClone

    A link handler that clones chosen types of targets instead of sharing
    them. While objects are copied, a link to a target of the source
    database whose type shouldClone accepts is queued; every other link
    shares its target at once. run then points each queued link at the
    clone of its target, cloning the target first when nothing has cloned
    it yet, so a target is cloned once however many links reach it and
    whichever order the objects were cloned in. Finally every clone's
    fix-up runs.

    Usage, with the writer locks of both databases held:

        PSceneCloner cloner(source, target);
        PDatabase::cloneObject(object, target, &cloner, &result);   // or source->clone(&cloner, ...)
        result = cloner.run();

    One cloner serves one cloning operation on one thread: its lists and
    the clone link request pool have no lock. Derived cloners answer
    shouldClone for their own types.

===============================================================================
*/
class PDatabaseClone : public PLinkHandler {
public:
    static constexpr uint32_t RECORD_GROW_COUNT = 100;

    PDatabaseClone(PDatabase* source, PDatabase* target);
    ~PDatabaseClone() override; // queued requests and records go; the record pool with them
    PDatabaseClone(const PDatabaseClone&) = delete;
    PDatabaseClone& operator=(const PDatabaseClone&) = delete;

    // PE_OUT_OF_MEMORY no request
    PResult setLink(PObject* owner, PObject* target, const PLinkProxyBase& proxy) override;
    // PE_OUT_OF_MEMORY no record
    PResult recordClone(PObject* source, PObject* clone) override;
    // The object's clone when the clone map has one, else a new clone.
    PObject* cloneObject(PObject* object, PDatabase* target, PResult* result) override;
    virtual bool shouldClone(const PElementType* type) const = 0;

    // Sets every queued link, then runs the fix-ups of the clones; 0, or the first failure.
    PResult run();

    // A clone that fails is deleted together with the clones made for its owned objects; discardSince
    // drops what was queued and recorded for them after the checkpoint, so that run never writes into a
    // deleted clone.
    Checkpoint checkpoint() const override { return {queue, lastRecord}; }
    void discardSince(const Checkpoint& checkpoint) override;

    PDatabase* getSourceDatabase() const { return source; }
    PDatabase* getTargetDatabase() const { return target; }
    void setTargetDatabase(PDatabase* database) { target = database; }
    PObject* findClone(const PObject* object) const; // null when the object has not been cloned

private:
    PResult setQueuedLink(PCloneLinkRequestBase* request);
    PObject* cloneChecked(PObject* object, PDatabase* database, PResult* result);
    void dropQueued(const PCloneLinkRequestBase* mark); // the queued requests down to mark (null: all)

    PCountingFreelist recordPool;
    PDatabase* source;
    PDatabase* target;
    PCloneLinkRequestBase* queue = nullptr;     // newest first
    PClonedObjectRecord* firstRecord = nullptr; // in creation order
    PClonedObjectRecord* lastRecord = nullptr;
};

} // namespace VRDX
