#include <cstring>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/PLinkResolverState.h"

namespace VRDX {

using State = PLinkResolverState;

PResult PLinkResolver::resolveLinkRequest(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                                          bool addTrackingRecord) {
    if (owner == nullptr || linkText == nullptr) {
        return PE_NULL_POINTER;
    }
    if (linkText[0] == '\0') {
        (void)setLink(proxy, owner, nullptr);
        return PE_NO_ERROR;
    }
    const char* hash = std::strchr(linkText, '#');
    const char* id = hash != nullptr ? hash + 1 : nullptr;
    PDatabaseKey key = owner->getDatabase()->getId();
    const bool ownDatabase = hash == linkText;
    if (!ownDatabase) {
        const PResult found = findOrLoadDatabase(&key, linkText, owner->getDatabase(), true);
        if (found != PE_NO_ERROR) {
            return found;
        }
    }

    // A link into another file waits until that file has been read. The owner's own database is not
    // waited for: it exists already, a loader still filling it holds its writer lock (which the read
    // lock waits for), and databases made in code are never marked loaded.
    PObject* target = nullptr;
    {
        PDatabaseReadLock lock(key, !ownDatabase);
        if (lock.get() == nullptr) {
            return PE_NOT_FOUND;
        }
        if (resolveLocalLink(lock.get(), id, owner, proxy, &target) != PE_NO_ERROR) {
            return PE_INVALID_VALUE;
        }
    }
    if (target != nullptr && addTrackingRecord && isLinkTracking()) {
        return State::recordResolvedLink(owner, linkText, proxy, target);
    }
    if (!isLinkTracking()) {
        clearTrackingComplete();
    }
    return PE_NO_ERROR;
}

PLinkRequestBase* PLinkResolver::takePendingRequest(bool takeCount) {
    PLinkRequestBase* request;
    {
        PSpinLockScope pending(State::lists[State::PENDING].lock);
        PSpinLockScope resolving(State::lists[State::RESOLVING].lock);
        request = State::lists[State::PENDING].popHead();
        if (request != nullptr) {
            State::lists[State::RESOLVING].pushHead(request);
        }
    }
    if (request != nullptr && takeCount) {
        State::takeBackCount();
    }
    return request;
}

static void leaveResolving(PLinkRequestBase* request) {
    PSpinLockScope scope(State::lists[State::RESOLVING].lock);
    State::lists[State::RESOLVING].unlink(request);
}

static void pushFailed(PLinkRequestBase* request) {
    PSpinLockScope scope(State::lists[State::FAILED].lock);
    State::lists[State::FAILED].pushHead(request);
}

// A resolved request leaves the lists (or becomes a tracked record), then its owner's database counts one
// pending link less, which may complete it.
static PResult finishResolved(PLinkRequestBase* request) {
    PDatabase* database = request->owner->getDatabase();
    if (PLinkResolver::isLinkTracking()) {
        PSpinLockScope scope(State::lists[State::TRACKED].lock);
        State::lists[State::TRACKED].pushHead(request);
    } else {
        delete request;
        PLinkResolver::clearTrackingComplete();
    }
    return database->releasePendingLink();
}

// A failed request keeps its pending count, so its owner's database does not complete. The request stays
// on the resolving list until its effects are done (it moves to the failed list under both locks; a
// resolved one leaves after its owner's database has counted it, completion and fix-ups included), so a
// waiter that sees the pending and resolving lists empty sees the whole work done.
//
// A link out of a database that a loader is still reading waits for the read to end: a read that fails
// deletes the database with the link's owner, and an owner deleted meanwhile releases its link; either
// marks the request dead (no owner), and it is dropped here (19).
PResult PLinkResolver::resolveTakenRequest(PLinkRequestBase* request) {
    PObject* owner;
    PDatabaseKey ownerDatabase = 0;
    {
        PSpinLockScope resolving(State::lists[State::RESOLVING].lock);
        owner = request->owner;
        ownerDatabase = owner != nullptr ? owner->getDatabase()->getId() : 0;
    }
    if (owner != nullptr) {
        (void)waitUntilRead(ownerDatabase);
        {
            PSpinLockScope resolving(State::lists[State::RESOLVING].lock);
            owner = request->owner;
            if (owner == nullptr) {
                State::lists[State::RESOLVING].unlink(request);
            }
        }
        if (owner == nullptr) {
            delete request;
            return PE_NOT_FOUND;
        }
    }
    const PResult result = resolveLinkRequest(owner, request->linkText, request->getProxy(), false);
    if (result != PE_NO_ERROR) {
        PSpinLockScope resolving(State::lists[State::RESOLVING].lock);
        PSpinLockScope failed(State::lists[State::FAILED].lock);
        State::lists[State::RESOLVING].unlink(request);
        State::lists[State::FAILED].pushHead(request);
        return result;
    }
    request->target = request->getProxy().get();
    const PResult released = owner->getDatabase()->releasePendingLink();
    leaveResolving(request);
    if (isLinkTracking()) {
        PSpinLockScope scope(State::lists[State::TRACKED].lock);
        State::lists[State::TRACKED].pushHead(request);
    } else {
        delete request;
        clearTrackingComplete();
    }
    return released;
}

// Whether the request names an object of the database; id: the text after '#', null when there is none.
static bool matches(const PLinkRequestBase* request, const PDatabase* database, const char** id) {
    const char* text = request->linkText;
    if (text == nullptr || request->owner == nullptr) {
        return false;
    }
    const char* hash = std::strchr(text, '#');
    *id = hash != nullptr ? hash + 1 : nullptr;
    if (hash == text) {
        return request->owner->getDatabase() == database;
    }
    uint32_t length;
    const char* name = State::fileName(text, hash != nullptr ? hash : text + std::strlen(text), &length);
    const char* databaseName = database->getName();
    return databaseName != nullptr && std::strlen(databaseName) == length &&
           std::memcmp(databaseName, name, length) == 0;
}

// Each request is taken off its list under the lock and resolved after it, on the resolving list, so that
// completion and fix-ups never run under a list lock.
PResult PLinkResolver::resolveRequests(RequestList list, PDatabase* database) {
    PRequestList& requests = State::lists[list == PENDING_LIST ? State::PENDING : State::FAILED];
    for (;;) {
        PLinkRequestBase* request = nullptr;
        const char* id = nullptr;
        {
            PSpinLockScope scope(requests.lock);
            for (request = requests.head; request != nullptr && !matches(request, database, &id);
                 request = request->next) {
            }
            if (request == nullptr) {
                return PE_NO_ERROR;
            }
            requests.unlink(request);
        }
        if (list == PENDING_LIST) {
            State::takeBackCount();
        }
        {
            PSpinLockScope scope(State::lists[State::RESOLVING].lock);
            State::lists[State::RESOLVING].pushHead(request);
        }
        PObject* target = database->findObject(id != nullptr ? id : "object");
        bool resolved = id == nullptr || target != nullptr;
        if (resolved) {
            resolved = assignLink(request->owner, request->getProxy(), target) == PE_NO_ERROR;
        }
        leaveResolving(request);
        if (!resolved) {
            pushFailed(request);
            return PE_INVALID_VALUE;
        }
        request->target = target;
        (void)finishResolved(request);
    }
}

PResult PLinkResolver::resolveRequestsForDatabase(PDatabase* database) {
    const PResult result = resolveRequests(PENDING_LIST, database);
    return result == PE_NO_ERROR ? resolveRequests(FAILED_LIST, database) : result;
}

void PLinkResolver::retryFailedLinks() {
    uint32_t moved = 0;
    {
        PSpinLockScope pending(State::lists[State::PENDING].lock);
        PSpinLockScope failed(State::lists[State::FAILED].lock);
        PLinkRequestBase** tail = &State::lists[State::PENDING].head;
        while (*tail != nullptr) {
            tail = &(*tail)->next;
        }
        while (PLinkRequestBase* request = State::lists[State::FAILED].popHead()) {
            *tail = request;
            tail = &request->next;
            moved++;
        }
    }
    for (uint32_t i = 0; i < moved; i++) {
        State::releaseCount();
    }
}

static void visitList(uint32_t list, uint32_t index, PLinkRequestTraversal& visitor) {
    for (PLinkRequestBase* r = State::lists[list].head; r != nullptr && visitor.visit(r, index);
         r = r->next) {
    }
}

void PLinkResolver::traverseLinkRequests(PLinkRequestTraversal& visitor) {
    PSpinLockScope pending(State::lists[State::PENDING].lock);
    PSpinLockScope resolving(State::lists[State::RESOLVING].lock);
    PSpinLockScope failed(State::lists[State::FAILED].lock);
    PSpinLockScope tracked(State::lists[State::TRACKED].lock);
    visitList(State::PENDING, PLinkRequestTraversal::PENDING, visitor);
    visitList(State::FAILED, PLinkRequestTraversal::FAILED, visitor);
    visitList(State::RESOLVING, PLinkRequestTraversal::RESOLVING, visitor);
    visitList(State::TRACKED, PLinkRequestTraversal::TRACKED, visitor);
}

static void traverseOne(uint32_t list, uint32_t index, PLinkRequestTraversal& visitor) {
    PSpinLockScope scope(State::lists[list].lock);
    visitList(list, index, visitor);
}

void PLinkResolver::traversePendingRequests(PLinkRequestTraversal& visitor) {
    traverseOne(State::PENDING, PLinkRequestTraversal::PENDING, visitor);
}

void PLinkResolver::traverseFailedRequests(PLinkRequestTraversal& visitor) {
    traverseOne(State::FAILED, PLinkRequestTraversal::FAILED, visitor);
}

void PLinkResolver::traverseResolvingRequests(PLinkRequestTraversal& visitor) {
    traverseOne(State::RESOLVING, PLinkRequestTraversal::RESOLVING, visitor);
}

void PLinkResolver::traverseTrackedRequests(PLinkRequestTraversal& visitor) {
    traverseOne(State::TRACKED, PLinkRequestTraversal::TRACKED, visitor);
}

} // namespace VRDX
