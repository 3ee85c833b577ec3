#include <initializer_list>

#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/core/database/PTrackedRecords.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/types/PElementType.h"

namespace VRDX {

using State = PLinkResolverState;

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
    PDatabaseTraversalMoveObject(PObject* moved, PDatabase* destination)
        : moved(moved), destination(destination) {}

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
            result = moveOne(found, destination);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }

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
        (void)targetBefore->removeReference(ownerBefore->getId());
        (void)ownerBefore->removeDependency(targetBefore->getId());
    }
    if (ownerAfter != targetAfter) {
        PResult result = targetAfter->addReference(ownerAfter->getId());
        if (result == PE_NO_ERROR) {
            result = ownerAfter->addDependency(targetAfter->getId());
        }
        return result;
    }
    return PE_NO_ERROR;
}

static PResult rebookLinks(const PObject* object, PDatabase* destination) {
    PLinkRequestBase* records = takeTrackedRecords([object](const PLinkRequestBase* record) {
        return record->owner != nullptr && record->target != nullptr &&
               (record->owner == object || record->target == object);
    });
    PResult result = PE_NO_ERROR;
    for (const PLinkRequestBase* record = records; record != nullptr && result == PE_NO_ERROR;
         record = record->next) {
        result = rebookLink(record, object, destination);
    }
    putBackTrackedRecords(records);
    return result;
}

// Links of the object still waiting for their target stay counted by the database that holds it.
static uint32_t countUnresolvedLinks(const PObject* object) {
    uint32_t count = 0;
    for (uint32_t list : {State::PENDING, State::RESOLVING, State::FAILED}) {
        PSpinLockScope scope(State::lists[list].lock);
        for (const PLinkRequestBase* request = State::lists[list].head; request != nullptr;
             request = request->next) {
            count += request->owner == object ? 1 : 0;
        }
    }
    return count;
}

PResult PLinkResolver::moveObject(PObject* object, PDatabase* destination) {
    if (object == nullptr || destination == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!isTrackingComplete()) {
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
PResult PLinkResolver::moveOne(PObject* object, PDatabase* destination) {
    PDatabase* source = object->getDatabase();
    if (source == destination) {
        return PE_DUPLICATE_NAME;
    }
    PResult result = rebookLinks(object, destination);
    if (result != PE_NO_ERROR) {
        return result;
    }

    const uint32_t unresolved = countUnresolvedLinks(object);
    for (uint32_t i = 0; i < unresolved; i++) {
        destination->addPendingLink();
    }
    (void)source->removeObject(object);
    const bool scene = source->removeScene(object) == PE_NO_ERROR;
    object->database = destination;
    for (uint32_t i = 0; i < unresolved; i++) {
        (void)source->releasePendingLink();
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
    PDatabaseTraversalMoveObject owned(object, destination);
    return owned.moveOwned(source);
}

} // namespace VRDX
