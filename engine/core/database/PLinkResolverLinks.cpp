#include <initializer_list>
#include <cstring>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/PLinkResolverState.h"

namespace VRDX {

using State = PLinkResolverState;

PResult PLinkResolver::requestLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy) {
    if (owner == nullptr || linkText == nullptr) {
        return PE_NULL_POINTER;
    }
    if (linkText[0] == '\0') {
        return PE_NO_ERROR;
    }
    if (linkText[0] == '#') {
        PObject* target = nullptr;
        if (resolveLocalLink(owner->getDatabase(), linkText + 1, owner, proxy, &target) == PE_NO_ERROR) {
            return State::recordResolvedLink(owner, linkText, proxy, target);
        }
    }
    PLinkRequestBase* request = proxy.createLinkRequest(owner, linkText);
    if (request == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Counted before it is listed: a loading step on another thread may resolve it at once.
    owner->getDatabase()->addPendingLink();
    {
        PSpinLockScope scope(State::lists[State::PENDING].lock);
        State::lists[State::PENDING].pushHead(request);
    }
    State::releaseCount();
    return PE_NO_ERROR;
}

PResult PLinkResolver::resolveLocalLink(PDatabase* database, const char* id, PObject* owner,
                                        const PLinkProxyBase& proxy, PObject** target) {
    *target = database->findObject(id != nullptr ? id : "object");
    if (id != nullptr && *target == nullptr) {
        return PE_INVALID_VALUE;
    }
    return assignLink(owner, proxy, *target);
}

PResult PLinkResolver::assignLink(PObject* owner, const PLinkProxyBase& proxy, PObject* target) {
    PObject* old = proxy.get();
    if (old == target) {
        return PE_NO_ERROR;
    }
    PDatabase* ownerDatabase = owner != nullptr ? owner->getDatabase() : nullptr;
    // A database being destroyed has dropped its references in bulk, and the old target may be gone.
    if (ownerDatabase != nullptr && ownerDatabase->isBeingDestroyed()) {
        proxy.set(target);
        return PE_NO_ERROR;
    }
    if (owner != nullptr && old != nullptr && old->getDatabase() != ownerDatabase &&
        (target == nullptr || target->getDatabase() != old->getDatabase())) {
        (void)old->getDatabase()->removeReference(ownerDatabase->getId());
        (void)ownerDatabase->removeDependency(old->getDatabase()->getId());
    }
    proxy.set(target);
    if (owner != nullptr && target != nullptr && target->getDatabase() != ownerDatabase &&
        (old == nullptr || old->getDatabase() != target->getDatabase())) {
        PResult result = target->getDatabase()->addReference(ownerDatabase->getId());
        if (result == PE_NO_ERROR) {
            result = ownerDatabase->addDependency(target->getDatabase()->getId());
        }
        return result;
    }
    return PE_NO_ERROR;
}

PResult PLinkResolver::setLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target) {
    if (owner == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!isLinkTracking()) {
        clearTrackingComplete();
    } else {
        PLinkRequestBase* dropped = nullptr;
        {
            PRequestList& tracked = State::lists[State::TRACKED];
            PSpinLockScope scope(tracked.lock);
            PLinkRequestBase* record = tracked.find(proxy);
            if (record != nullptr) {
                if (target == nullptr) {
                    tracked.unlink(record);
                    dropped = record;
                } else {
                    record->target = target;
                }
            } else if (target != nullptr) {
                record = proxy.createLinkRequest(owner, nullptr);
                if (record == nullptr) {
                    clearTrackingComplete();
                    return PE_OUT_OF_MEMORY;
                }
                record->target = target;
                tracked.pushHead(record);
            }
        }
        delete dropped;
    }
    return assignLink(owner, proxy, target);
}

// Unlinks the member's first request from the list, under the list's lock; null when it has none.
static PLinkRequestBase* takeRequest(PRequestList& list, const PLinkProxyBase& proxy) {
    PSpinLockScope scope(list.lock);
    PLinkRequestBase* request = list.find(proxy);
    if (request != nullptr) {
        list.unlink(request);
    }
    return request;
}

// A request of the member that a loading step has taken onto the resolving list, waiting for its owner's
// database to be read, belongs to that step: it is marked dead (no owner), and the step drops it without
// touching the owner. False when the member has none there.
static bool markResolvingDead(const PLinkProxyBase& proxy) {
    PSpinLockScope scope(State::lists[State::RESOLVING].lock);
    PLinkRequestBase* request = State::lists[State::RESOLVING].find(proxy);
    if (request == nullptr || request->owner == nullptr) {
        return false;
    }
    request->owner = nullptr;
    return true;
}

// The pending request of the member is dropped in every case, also when tracking expected a record that
// is missing: a request left behind would outlive its owner and a later resolution would write into freed
// memory. Completion may run when the pending count drops, so it runs after the list lock is released.
PResult PLinkResolver::releaseLink(PObject* owner, const PLinkProxyBase& proxy) {
    if (owner == nullptr) {
        return PE_NULL_POINTER;
    }
    (void)assignLink(owner, proxy, nullptr);

    PResult result = PE_NO_ERROR;
    if (isLinkTracking()) {
        PLinkRequestBase* record = takeRequest(State::lists[State::TRACKED], proxy);
        if (record != nullptr) {
            delete record;
        } else {
            result = PE_NOT_FOUND;
        }
    }

    PLinkRequestBase* request = takeRequest(State::lists[State::PENDING], proxy);
    if (request != nullptr) {
        State::takeBackCount();
        PDatabase* database = request->owner->getDatabase();
        delete request;
        (void)database->releasePendingLink();
    } else if (markResolvingDead(proxy)) {
        (void)owner->getDatabase()->releasePendingLink();
    }
    return result;
}

// Pending and failed requests of the source member follow it too: the old storage is about to be freed,
// and a later resolution must fill the new member instead.
PResult PLinkResolver::copyLink(const PLinkProxyBase& source, const PLinkProxyBase& destination) {
    PResult result = PE_NO_ERROR;
    for (uint32_t list : {State::PENDING, State::FAILED}) {
        PSpinLockScope scope(State::lists[list].lock);
        for (PLinkRequestBase* r = State::lists[list].head; r != nullptr; r = r->next) {
            if (source.equals(r->getProxy())) {
                r->retarget(destination);
            }
        }
    }
    if (isLinkTracking()) {
        PSpinLockScope scope(State::lists[State::TRACKED].lock);
        PLinkRequestBase* record = State::lists[State::TRACKED].find(source);
        if (record != nullptr) {
            record->retarget(destination);
        } else {
            result = PE_NOT_FOUND;
        }
    }
    destination.set(source.get());
    return result;
}

namespace {

class PGetLinkStringTraversal : public PLinkRequestTraversal {
public:
    explicit PGetLinkStringTraversal(const PLinkProxyBase& proxy) : proxy(proxy) {}

    // The first request of the member found answers; lists are walked pending, failed, resolving, tracked.
    bool visit(PLinkRequestBase* request, uint32_t) override {
        if (result != PE_NOT_FOUND) {
            return false;
        }
        if (!proxy.equals(request->getProxy())) {
            return true;
        }
        if (request->linkText != nullptr) {
            result = text.append(request->linkText);
        } else {
            result = PE_INVALID_VALUE;
        }
        return false;
    }

    const PLinkProxyBase& proxy;
    PString text;
    PResult result = PE_NOT_FOUND;
};

} // namespace

PResult PLinkResolver::getLinkString(PString* text, const PLinkProxyBase& proxy) {
    PGetLinkStringTraversal visitor(proxy);
    traverseLinkRequests(visitor);
    if (visitor.result == PE_NO_ERROR) {
        return text->append(visitor.text.getData());
    }
    return visitor.result;
}

} // namespace VRDX
