#include "engine/core/database/internal/PLinkTracking.h"

#include <initializer_list>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/PStringArray.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PElementType.h"

namespace VRDX {

PRequestList& PLinkTracking::tracked() {
    return state.requests.list(PLinkRequests::TRACKED);
}

void PLinkTracking::setOn(bool value) {
    if (!value && atomicLoad(&on) != 0) {
        PLinkRequestBase* records;
        {
            PSpinLockScope scope(tracked().lock);
            records = tracked().head;
            tracked().head = nullptr;
        }
        if (records != nullptr) {
            clearComplete();
        }
        while (records != nullptr) {
            POwner<PLinkRequestBase> record(records);
            records = record->next;
        }
    }
    atomicStore(&on, value ? 1 : 0);
}

bool PLinkTracking::isOn() const {
    return atomicLoad(&on) != 0;
}

bool PLinkTracking::isComplete() const {
    return atomicLoad(&complete) != 0;
}

// The flag only ever drops, so once it is down nothing is stored: every link made while tracking is off
// comes here, and a locked store each time would cost more than the link.
void PLinkTracking::clearComplete() {
    if (atomicLoad(&complete) != 0) {
        atomicStore(&complete, 0);
    }
}

void PLinkTracking::noteUntrackedLink() {
    if (!isOn()) {
        clearComplete();
    }
}

PResult PLinkTracking::recordResolvedLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                                          PObject* target) {
    if (!isOn()) {
        clearComplete();
        return PE_NO_ERROR;
    }
    PLinkRequestBase* record = proxy.createLinkRequest(owner, linkText);
    if (record == nullptr) {
        clearComplete();
        return PE_OUT_OF_MEMORY;
    }
    record->target = target;
    PSpinLockScope scope(tracked().lock);
    tracked().pushHead(record);
    return PE_NO_ERROR;
}

PResult PLinkTracking::recordSetLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target) {
    if (!isOn()) {
        clearComplete();
        return PE_NO_ERROR;
    }
    POwner<PLinkRequestBase> dropped;
    PSpinLockScope scope(tracked().lock);
    PLinkRequestBase* record = tracked().find(proxy);
    if (record != nullptr) {
        if (target == nullptr) {
            (void)tracked().unlink(record);
            dropped.reset(record);
        } else {
            record->target = target;
        }
        return PE_NO_ERROR;
    }
    if (target == nullptr) {
        return PE_NO_ERROR;
    }
    record = proxy.createLinkRequest(owner, nullptr);
    if (record == nullptr) {
        clearComplete();
        return PE_OUT_OF_MEMORY;
    }
    record->target = target;
    tracked().pushHead(record);
    return PE_NO_ERROR;
}

PResult PLinkTracking::dropRecord(const PLinkProxyBase& proxy) {
    if (!isOn()) {
        return PE_NO_ERROR;
    }
    POwner<PLinkRequestBase> record;
    PSpinLockScope scope(tracked().lock);
    record.reset(tracked().find(proxy));
    if (record == nullptr) {
        return PE_NOT_FOUND;
    }
    (void)tracked().unlink(record.get());
    return PE_NO_ERROR;
}

PResult PLinkTracking::retargetRecord(const PLinkProxyBase& source, const PLinkProxyBase& destination) {
    if (!isOn()) {
        return PE_NO_ERROR;
    }
    PSpinLockScope scope(tracked().lock);
    PLinkRequestBase* record = tracked().find(source);
    if (record == nullptr) {
        return PE_NOT_FOUND;
    }
    record->retarget(destination);
    return PE_NO_ERROR;
}

void PLinkTracking::keepOrDrop(PLinkRequestBase* request) {
    if (isOn()) {
        PSpinLockScope scope(tracked().lock);
        tracked().pushHead(request);
        return;
    }
    POwner<PLinkRequestBase> dropped(request);
    clearComplete();
}

void PLinkTracking::keepOrDropAll(PLinkRequestBase* const* requests, size_t count) {
    if (isOn()) {
        for (size_t i = 0; i < count; i++) {
            keepOrDrop(requests[i]);
        }
        return;
    }
    // The long texts go back to the string pool under one lock; the short ones leave with their requests.
    size_t pooled = 0;
    for (size_t i = 0; i < count; i++) {
        pooled += requests[i]->isTextPooled() ? 1 : 0;
    }
    if (pooled != 0) {
        PStringArray texts((uint32_t)pooled);
        for (size_t i = 0; i < count; i++) {
            if (requests[i]->isTextPooled()) {
                texts.add(requests[i]->linkText);
                requests[i]->linkText = nullptr;
            }
        }
    }
    PLinkRequestBase::deleteAll(requests, count);
    if (count != 0) {
        clearComplete();
    }
}

// Records taken off the tracked list.

template <typename Match> PLinkRequestBase* PLinkTracking::takeRecords(Match match) {
    PLinkRequestBase* taken = nullptr;
    PLinkRequestBase** tail = &taken;
    PSpinLockScope scope(tracked().lock);
    for (PLinkRequestBase** link = &tracked().head; *link != nullptr;) {
        PLinkRequestBase* record = *link;
        if (match(record)) {
            *link = record->next;
            record->next = nullptr;
            *tail = record;
            tail = &record->next;
        } else {
            link = &record->next;
        }
    }
    return taken;
}

void PLinkTracking::putBack(PLinkRequestBase* records) {
    if (records == nullptr) {
        return;
    }
    PLinkRequestBase* last = records;
    while (last->next != nullptr) {
        last = last->next;
    }
    PSpinLockScope scope(tracked().lock);
    last->next = tracked().head;
    tracked().head = records;
}

// Counting, retargeting and clearing the links to an object.

namespace {

class PLinkRequestTraversalCountLinksToObject : public PLinkRequestTraversal {
public:
    explicit PLinkRequestTraversalCountLinksToObject(const PObject* object) : object(object) {}

    bool visit(PLinkRequestBase* request, uint32_t) override {
        count += request->target == object ? 1 : 0;
        return true;
    }

    const PObject* object;
    uint32_t count = 0;
};

} // namespace

PResult PLinkTracking::countLinksToObject(uint32_t* count, const PObject* object) {
    if (count == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!isComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PLinkRequestTraversalCountLinksToObject visitor(object);
    state.requests.traverseOne(PLinkRequests::TRACKED, PLinkRequestTraversal::TRACKED, visitor);
    *count = visitor.count;
    return PE_NO_ERROR;
}

// The records stay tracked: they are off the list only while their links are set, and go back whatever
// happens. After a failure the records not reached yet keep their old target.
PResult PLinkTracking::retargetLinks(PObject* from, PObject* to) {
    if (!isComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PLinkRequestBase* records =
        takeRecords([from](const PLinkRequestBase* record) { return record->target == from; });
    PResult result = PE_NO_ERROR;
    for (PLinkRequestBase* record = records; record != nullptr && result == PE_NO_ERROR;
         record = record->next) {
        result = state.requests.assignLink(record->owner, record->getProxy(), to);
        record->target = to;
    }
    putBack(records);
    return result;
}

PResult PLinkTracking::releaseLinksToObject(PObject* object) {
    if (object == nullptr) {
        return PE_NULL_POINTER;
    }
    PLinkRequestBase* records =
        takeRecords([object](const PLinkRequestBase* record) { return record->getProxy().get() == object; });
    if (records == nullptr) {
        return PE_NOT_FOUND;
    }
    PDatabase* objectDatabase = object->getDatabase();
    while (records != nullptr) {
        POwner<PLinkRequestBase> record(records);
        records = record->next;
        PDatabase* ownerDatabase = record->owner != nullptr ? record->owner->getDatabase() : nullptr;
        if (ownerDatabase != nullptr && ownerDatabase != objectDatabase) {
            // The entries were booked with the link: taking them back cannot fail.
            (void)objectDatabase->removeReference(ownerDatabase->getId());
            (void)ownerDatabase->removeDependency(objectDatabase->getId());
        }
        record->getProxy().set(nullptr);
    }
    return PE_NO_ERROR;
}

// Moving an object.

/*
===============================================================================

    PLinkResolver::PDatabaseTraversalMoveObject

    Brings the objects owned by a moved object (those whose parent link
    holds it) after it into the destination. Moving an object changes the
    name tree being walked, so each walk of the old database stops at the
    first owned object it meets, which is moved before the next walk.

===============================================================================
*/
class PLinkResolver::PDatabaseTraversalMoveObject : public PDatabaseTraversal {
public:
    PDatabaseTraversalMoveObject(PLinkTracking& tracking, PObject* moved, PDatabase* destination)
        : tracking(tracking), moved(moved), destination(destination) {}

    bool visit(PObject* object) override {
        if (object->getParentObject() != moved) {
            return true;
        }
        found = object;
        return false;
    }

    PResult moveOwned(PDatabase* from) {
        for (;;) {
            found = nullptr;
            from->traverse(*this);
            if (found == nullptr) {
                return result;
            }
            result = tracking.moveOne(found, destination);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }

    PLinkTracking& tracking;
    PObject* moved;
    PDatabase* destination;
    PResult result = PE_NO_ERROR;
    PObject* found = nullptr;
};

// The bookkeeping of one link as it was and as it will be once the object has moved: a link between two
// objects of one database has none, so a link of the object to itself needs no change.
static PResult rebookLink(const PLinkRequestBase* record, const PObject* object, PDatabase* destination) {
    PDatabase* ownerBefore = record->owner->getDatabase();
    PDatabase* targetBefore = record->target->getDatabase();
    PDatabase* ownerAfter = record->owner == object ? destination : ownerBefore;
    PDatabase* targetAfter = record->target == object ? destination : targetBefore;
    if (ownerBefore != targetBefore) {
        // The entries were booked with the link: taking them back cannot fail.
        (void)targetBefore->removeReference(ownerBefore->getId());
        (void)ownerBefore->removeDependency(targetBefore->getId());
    }
    if (ownerAfter == targetAfter) {
        return PE_NO_ERROR;
    }
    const PResult result = targetAfter->addReference(ownerAfter->getId());
    if (result != PE_NO_ERROR) {
        return result;
    }
    return ownerAfter->addDependency(targetAfter->getId());
}

PResult PLinkTracking::rebookLinks(const PObject* object, PDatabase* destination) {
    PLinkRequestBase* records = takeRecords([object](const PLinkRequestBase* record) {
        return record->owner != nullptr && record->target != nullptr &&
               (record->owner == object || record->target == object);
    });
    PResult result = PE_NO_ERROR;
    for (const PLinkRequestBase* record = records; record != nullptr && result == PE_NO_ERROR;
         record = record->next) {
        result = rebookLink(record, object, destination);
    }
    putBack(records);
    return result;
}

// Links of the object still waiting for their target stay counted by the database that holds it.
uint32_t PLinkTracking::countUnresolvedLinks(const PObject* object) {
    uint32_t count = 0;
    for (uint32_t index : {PLinkRequests::PENDING, PLinkRequests::RESOLVING, PLinkRequests::FAILED}) {
        PRequestList& requests = state.requests.list(index);
        PSpinLockScope scope(requests.lock);
        for (const PLinkRequestBase* request = requests.head; request != nullptr; request = request->next) {
            count += request->owner == object ? 1 : 0;
        }
    }
    return count;
}

PResult PLinkTracking::moveObject(PObject* object, PDatabase* destination) {
    if (object == nullptr || destination == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!isComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    if (PElementType::arePoolsEnabled()) {
        return PE_UNSUPPORTED;
    }
    if (object->isExternal()) {
        return PE_INVALID_VALUE;
    }
    return moveOne(object, destination);
}

// An owned object comes here without the external check: it follows its owner. A scene root stays a scene
// of the database that holds it.
PResult PLinkTracking::moveOne(PObject* object, PDatabase* destination) {
    PDatabase* source = object->getDatabase();
    if (source == destination) {
        return PE_DUPLICATE_NAME;
    }
    PResult result = rebookLinks(object, destination);
    if (result != PE_NO_ERROR) {
        return result;
    }

    // The counts move: the destination counts the links first, the source lets them go afterwards, so
    // that neither completes in between.
    const uint32_t unresolved = countUnresolvedLinks(object);
    for (uint32_t i = 0; i < unresolved; i++) {
        destination->addPendingLink();
    }
    (void)source->removeObject(object); // the object is in its database's name tree
    const bool scene = source->removeScene(object) == PE_NO_ERROR;
    object->database = destination;
    for (uint32_t i = 0; i < unresolved; i++) {
        (void)source->releasePendingLink(); // the count was there; completion of the source is its own
    }

    if (destination->isNameInUse(object->getID())) {
        PUniqueName name(destination, "%s", object->getID());
        result = name.getName() != nullptr ? object->setID(name.getName()) : name.getResult();
    } else {
        result = destination->addObject(object);
    }
    if (result == PE_NO_ERROR && scene) {
        result = destination->addScene(object);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    PLinkResolver::PDatabaseTraversalMoveObject owned(*this, object, destination);
    return owned.moveOwned(source);
}

} // namespace VRDX
