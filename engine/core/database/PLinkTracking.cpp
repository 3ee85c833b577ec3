/*
 * Counts, redirects or clears the links to an object by way of their tracked records. Counting and
 * redirecting match on the recorded target and refuse to run once tracking is incomplete, because
 * a missing record would mean a low count or a link left behind. Both changing operations first
 * take the matching records off the list and then work on that chain.
 */
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/PTrackedRecords.h"

namespace VRDX {

namespace {

// Counts links, not owners: an owner with two recorded links to the object adds 2.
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

PResult PLinkResolver::countLinksToObject(uint32_t* count, const PObject* object) {
    if (count == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!isTrackingComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PLinkRequestTraversalCountLinksToObject visitor(object);
    traverseTrackedRequests(visitor);
    *count = visitor.count;
    return PE_NO_ERROR;
}

// The records stay tracked: they are off the list only while their links are set, and go back whatever
// happens. After a failure the records not reached yet keep their old target.
PResult PLinkResolver::retargetLinks(PObject* from, PObject* to) {
    if (!isTrackingComplete()) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PLinkRequestBase* records =
        takeTrackedRecords([from](const PLinkRequestBase* record) { return record->target == from; });
    PResult result = PE_NO_ERROR;
    for (PLinkRequestBase* record = records; record != nullptr && result == PE_NO_ERROR;
         record = record->next) {
        result = assignLink(record->owner, record->getProxy(), to);
        record->target = to;
    }
    // The loop advanced its own pointer, so records still heads the whole chain, including the
    // part a failure left unvisited.
    putBackTrackedRecords(records);
    return result;
}

PResult PLinkResolver::releaseLinksToObject(PObject* object) {
    if (object == nullptr) {
        return PE_NULL_POINTER;
    }
    PLinkRequestBase* records = takeTrackedRecords(
        [object](const PLinkRequestBase* record) { return record->getProxy().get() == object; });
    if (records == nullptr) {
        return PE_NOT_FOUND;
    }
    PDatabase* objectDatabase = object->getDatabase();
    while (PLinkRequestBase* record = records) {
        records = record->next;
        PDatabase* ownerDatabase = record->owner != nullptr ? record->owner->getDatabase() : nullptr;
        // Only a link between two databases has a reference and a dependency to give back. This
        // runs per record, so two such links from one database make two removals of each.
        if (ownerDatabase != nullptr && ownerDatabase != objectDatabase) {
            (void)objectDatabase->removeReference(ownerDatabase->getId());
            (void)ownerDatabase->removeDependency(objectDatabase->getId());
        }
        // The proxy is reached through the record, so the link is cleared before the record is
        // deleted.
        record->getProxy().set(nullptr);
        delete record;
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
