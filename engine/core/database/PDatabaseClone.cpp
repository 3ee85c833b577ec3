/*
 * Copies objects with their links redirected to clones, using two lists. A link that must point at
 * a clone goes on a stack of requests, and each source and clone pair goes in a record list that
 * findClone searches. Copying comes first and fills both; run then empties the stack, which can
 * itself clone more objects and push more requests, and ends with the fix-ups. Both lists grow at
 * one end, so a checkpoint of their ends is enough to undo a failed clone.
 */
#include "engine/core/database/PDatabaseClone.h"

#include "engine/core/database/PCloneLinkRequest.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

PDatabaseClone::PDatabaseClone(PDatabase* source, PDatabase* target)
    : recordPool(sizeof(PClonedObjectRecord), RECORD_GROW_COUNT, "PClonedObjectRecord"), source(source),
      target(target) {}

// The records go with their pool.
PDatabaseClone::~PDatabaseClone() {
    dropQueued(nullptr);
}

// mark must still be on the queue or be null: a request that has already left it is never met, and
// the whole queue would go. Each request is deleted as its owner leaves scope, after next has been
// read from it.
void PDatabaseClone::dropQueued(const PCloneLinkRequestBase* mark) {
    while (queue != mark && queue != nullptr) {
        POwner<PCloneLinkRequestBase> request(queue);
        queue = request->next;
    }
}

PResult PDatabaseClone::setLink(PObject* owner, PObject* linkTarget, const PLinkProxyBase& proxy) {
    // The null test comes first because the other two read the target. A target outside the source
    // database is shared even when its type is one to clone.
    if (linkTarget == nullptr || linkTarget->getDatabase() != source || !shouldClone(linkTarget->getType())) {
        return PLinkResolver::setLink(proxy, owner, linkTarget);
    }
    PCloneLinkRequestBase* request = proxy.createCloneLinkRequest(owner, linkTarget);
    if (request == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    request->next = queue;
    queue = request;
    return PE_NO_ERROR;
}

PResult PDatabaseClone::recordClone(PObject* object, PObject* clone) {
    PClonedObjectRecord* record = (PClonedObjectRecord*)recordPool.allocate();
    if (record == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    *record = {nullptr, object, clone};
    (lastRecord != nullptr ? lastRecord->next : firstRecord) = record;
    lastRecord = record;
    return PE_NO_ERROR;
}

PObject* PDatabaseClone::findClone(const PObject* object) const {
    for (const PClonedObjectRecord* record = firstRecord; record != nullptr; record = record->next) {
        // A linear walk over the records, so each lookup costs more as more objects are cloned.
        if (record->source == object) {
            return record->clone;
        }
    }
    return nullptr;
}

PObject* PDatabaseClone::cloneObject(PObject* object, PDatabase* database, PResult* result) {
    // An existing clone is returned whichever database is asked for; the argument counts only when
    // a new clone is made.
    PObject* clone = findClone(object);
    if (clone != nullptr) {
        setResult(result, PE_NO_ERROR);
        return clone;
    }
    return cloneChecked(object, database, result);
}

PObject* PDatabaseClone::cloneChecked(PObject* object, PDatabase* database, PResult* result) {
    // Taken before the copy starts, so that a failure also undoes what nested clones queued and
    // recorded. Calls nest: each undoes back to its own mark.
    const Checkpoint before = checkpoint();
    PObject* clone = PDatabase::cloneObject(object, database, this, result);
    if (clone == nullptr) {
        discardSince(before);
    }
    return clone;
}

void PDatabaseClone::discardSince(const Checkpoint& mark) {
    dropQueued(mark.queue);
    // A null lastRecord in the mark means the list was empty then, so every record goes. With
    // records A, B, C and the mark at A, B and C are freed and A is last again.
    PClonedObjectRecord* record = mark.lastRecord != nullptr ? mark.lastRecord->next : firstRecord;
    while (record != nullptr) {
        PClonedObjectRecord* next = record->next;
        recordPool.free(record);
        record = next;
    }
    lastRecord = mark.lastRecord;
    (lastRecord != nullptr ? lastRecord->next : firstRecord) = nullptr;
}

// The target's clone when one exists; else a clone made now when the type is cloned (null when that
// fails), or the target itself.
PResult PDatabaseClone::setQueuedLink(PCloneLinkRequestBase* request) {
    PObject* linked = findClone(request->target);
    if (linked == nullptr) {
        linked = request->target;
        if (shouldClone(linked->getType())) {
            linked = cloneChecked(linked, request->owner->getDatabase(), nullptr);
        }
    }
    return PLinkResolver::setLink(request->getProxy(), request->owner, linked);
}

// Cloning a target may queue further requests at the head; they are handled next. A request whose link
// cannot be set stays queued and goes with the cloner.
PResult PDatabaseClone::run() {
    while (queue != nullptr) {
        POwner<PCloneLinkRequestBase> request(queue);
        // Taken off before the link is set: cloning the target pushes new requests at the head,
        // and moving the head afterwards would lose them.
        queue = request->next;
        request->next = nullptr;
        const PResult result = setQueuedLink(request.get());
        if (result != PE_NO_ERROR) {
            request->next = queue;
            queue = request.release();
            return result;
        }
    }
    PCloneLinkRequestBase::trimPool();

    // Reached with the queue empty, so the fix-ups see links already set. A failing fix-up doesn't
    // stop the others; the first failure is what the caller gets.
    PResult first = PE_NO_ERROR;
    for (PClonedObjectRecord* record = firstRecord; record != nullptr; record = record->next) {
        const PResult result = record->clone->fixup();
        if (first == PE_NO_ERROR) {
            first = result;
        }
    }
    return first;
}

} // namespace VRDX
