/*
 * Keeps an object's user data as a singly linked list whose elements come from one engine-wide
 * pool. Attaching appends an empty element and then sets its link through the handler; detaching
 * takes the element out of the list, releases its link and returns it to the pool. The pool has to
 * exist before the first attach and until the last element is back. Head and tail change together,
 * and both are null for an empty list.
 */
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PObject.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/memory/PLockedFreelist.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const uint32_t USER_DATA_GROW_COUNT = 20;

// The pool lives in the engine-wide database state; before start-up there is none.
static PLockedFreelist* userDataPool() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->userDataPool.get() : nullptr;
}

PResult PObject::initializeUserDataPool() {
    PDatabaseState* state = PDatabaseState::get();
    if (state == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (state->userDataPool == nullptr) {
        state->userDataPool = makeHeapOwner<PLockedFreelist>((uint32_t)sizeof(PUserDataElement),
                                                             USER_DATA_GROW_COUNT, "PUserDataListElement");
    }
    return state->userDataPool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

PUserDataElement* PObject::allocateUserDataElement() {
    PLockedFreelist* pool = userDataPool();
    return pool != nullptr ? (PUserDataElement*)pool->allocate() : nullptr;
}

void PObject::freeUserDataElement(PUserDataElement* element) {
    // No test for a missing pool here, unlike in allocateUserDataElement: an element can only have
    // come from a pool that exists.
    userDataPool()->free(element);
}

void PObject::trimUserDataPool() {
    if (PLockedFreelist* pool = userDataPool()) {
        pool->trim();
    }
}

void PObject::terminateUserDataPool() {
    if (PDatabaseState* state = PDatabaseState::get()) {
        state->userDataPool.reset();
    }
}

PUserDataElement* PObject::appendUserDataElement() {
    PUserDataElement* element = allocateUserDataElement();
    if (element == nullptr) {
        return nullptr;
    }
    // Both fields are set before the element is reachable, so a walk finds the list's end and a
    // null link.
    element->next = nullptr;
    element->object = nullptr;
    *(userDataTail != nullptr ? &userDataTail->next : &userData) = element;
    userDataTail = element;
    return element;
}

PResult PObject::addUserData(PObject* object, PLinkHandler* handler) {
    PUserDataElement* element = appendUserDataElement();
    if (element == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // The link is set in the element's final place, since the handler gets the address of the
    // field and not a copy.
    return PLinkHandler::setLink<PObject>(handler, this, object, &element->object);
}

// The element is already unlinked: its link is released and the element goes back to the pool.
PResult PObject::releaseUserDataElement(PUserDataElement* element) {
    const PResult result = PLinkResolver::releaseLink<PObject>(this, &element->object);
    freeUserDataElement(element);
    return result;
}

// Removes the first match only; an object attached twice stays attached once. Because link points
// at the head or at the previous next field, the head needs no special case. With A, B and B
// removed, A's next becomes null and the tail moves back to A; removing a sole element sets the
// tail to null.
PResult PObject::removeUserData(PObject* object) {
    PUserDataElement* previous = nullptr;
    for (PUserDataElement** link = &userData; *link != nullptr; link = &(*link)->next) {
        PUserDataElement* element = *link;
        if (element->object == object) {
            *link = element->next;
            if (userDataTail == element) {
                userDataTail = previous;
            }
            return releaseUserDataElement(element);
        }
        previous = element;
    }
    return PE_NOT_FOUND;
}

void PObject::removeAllUserData() {
    userDataTail = nullptr;
    while (userData != nullptr) {
        PUserDataElement* element = userData;
        // The head moves on before the release, which frees the element and with it the next
        // field.
        userData = element->next;
        (void)releaseUserDataElement(element);
    }
}

PObject* PObject::findUserData(const PElementType* type) const {
    for (const PUserDataElement* element = userData; element != nullptr; element = element->next) {
        if (element->object != nullptr && element->object->isA(type)) {
            return element->object;
        }
    }
    return nullptr;
}

PObject* PObject::getFirstUserData() const {
    return userData != nullptr ? userData->object : nullptr;
}

// Searches from the head, so the first match decides. Null can mean the end of the list, an object
// not attached, or a following element whose link is null.
PObject* PObject::getNextUserData(const PObject* object) const {
    for (const PUserDataElement* element = userData; element != nullptr; element = element->next) {
        if (element->object == object) {
            return element->next != nullptr ? element->next->object : nullptr;
        }
    }
    return nullptr;
}

} // namespace VRDX
