#include "engine/core/database/internal/PLinkRequests.h"

#include <initializer_list>
#include <cstring>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/types/PElementType.h"

namespace VRDX {

namespace {

// The part of a link's file part after the last '/' or '\\', up to end.
const char* fileName(const char* filePart, const char* end, uint32_t* length) {
    const char* start = filePart;
    for (const char* c = filePart; c < end; c++) {
        if (*c == '/' || *c == '\\') {
            start = c + 1;
        }
    }
    *length = (uint32_t)(end - start);
    return start;
}

// Unlinks the member's first request from the list, under the list's lock; null when it has none.
PLinkRequestBase* takeRequest(PRequestList& list, const PLinkProxyBase& proxy) {
    PSpinLockScope scope(list.lock);
    PLinkRequestBase* request = list.find(proxy);
    if (request != nullptr) {
        (void)list.unlink(request);
    }
    return request;
}

// Whether the request names an object of the database; id: the text after '#', null when there is none.
bool matches(const PLinkRequestBase* request, const PDatabase* database, const char** id) {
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
    const char* name = fileName(text, hash != nullptr ? hash : text + std::strlen(text), &length);
    const char* databaseName = database->getName();
    return databaseName != nullptr && std::strlen(databaseName) == length &&
           std::memcmp(databaseName, name, length) == 0;
}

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

void visitList(PRequestList& list, uint32_t index, PLinkRequestTraversal& visitor) {
    for (PLinkRequestBase* r = list.head; r != nullptr && visitor.visit(r, index); r = r->next) {
    }
}

// A link's target database read-locked alone, with a reader bit of its own, while its objects are looked up
// and the links booked: resolution reads nothing the target depends on, so it walks nothing. get is null when
// there is no such database or no free bit.
class TargetReadLock {
public:
    TargetReadLock(PDatabaseRegistry& registry, PDatabaseKey id, bool waitUntilLoaded)
        : registry(registry), bit(registry.acquireReaderBit()) {
        if (bit == 0) {
            return;
        }
        database = registry.readLockOne(id, waitUntilLoaded, bit);
        if (database == nullptr) {
            registry.releaseReaderBit(bit);
            return;
        }
        database->addReaderBits(bit);
    }
    ~TargetReadLock() {
        if (database != nullptr) {
            database->getLock().unlockRead(bit);
            database->removeReaderBits(bit);
            registry.releaseReaderBit(bit);
        }
    }
    TargetReadLock(const TargetReadLock&) = delete;
    TargetReadLock& operator=(const TargetReadLock&) = delete;

    PDatabase* get() const { return database; }

private:
    PDatabaseRegistry& registry;
    uint32_t bit;
    PDatabase* database = nullptr;
};

// The file part of a link text: the bytes before its '#' (none for "#id"), or the whole text.
size_t filePartLength(const char* text) {
    const char* hash = std::strchr(text, '#');
    return hash != nullptr ? (size_t)(hash - text) : std::strlen(text);
}

} // namespace

PLinkRequests::~PLinkRequests() {
    deleteAll();
    PSpinLockScope scope(semaphoreLock);
    (void)PSemaphore::destroy(semaphore);
    semaphore = nullptr;
}

// The semaphore.

PSemaphore* PLinkRequests::getSemaphore() {
    PSpinLockScope scope(semaphoreLock);
    if (semaphore == nullptr) {
        (void)PSemaphore::create(&semaphore, 0, PSemaphore::MAX_COUNT); // null without memory
    }
    return semaphore;
}

void PLinkRequests::releaseCount() {
    (void)PSemaphore::release(getSemaphore(), nullptr); // the count never reaches its maximum
}

void PLinkRequests::takeBackCount(uint32_t count) {
    // A count already consumed by a loading thread stays taken.
    (void)PSemaphore::tryWaitMany(getSemaphore(), count);
}

// Links.

PResult PLinkRequests::requestLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy) {
    if (owner == nullptr || linkText == nullptr) {
        return PE_NULL_POINTER;
    }
    if (linkText[0] == '\0') {
        return PE_NO_ERROR;
    }
    if (linkText[0] == '#') {
        PObject* target = nullptr;
        if (resolveLocalLink(owner->getDatabase(), linkText + 1, owner, proxy, &target) == PE_NO_ERROR) {
            return state.tracking.recordResolvedLink(owner, linkText, proxy, target);
        }
    }
    PLinkRequestBase* request = proxy.createLinkRequest(owner, linkText);
    if (request == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Counted before it is listed: a loading step on another thread may resolve it at once.
    owner->getDatabase()->addPendingLink();
    {
        PSpinLockScope scope(lists[PENDING].lock);
        lists[PENDING].pushHead(request);
        listedCount.store(listedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    releaseCount();
    return PE_NO_ERROR;
}

PResult PLinkRequests::resolveLocalLink(PDatabase* database, const char* id, PObject* owner,
                                        const PLinkProxyBase& proxy, PObject** target) {
    *target = database->findLinkTarget(id != nullptr ? id : "object");
    if (id != nullptr && *target == nullptr) {
        return PE_INVALID_VALUE;
    }
    return assignLink(owner, proxy, *target);
}

// A link moved between two targets of the same foreign database leaves the bookkeeping as it is.
// A member holds objects of its target type: a link text that names an object of another type (in a
// damaged or foreign file) resolves to nothing instead of to an object of the wrong class.
static bool isOfTargetType(const PLinkProxyBase& proxy, const PObject* target) {
    return target->getType()->getAncestorDistance(proxy.getTargetType()) != PElementType::NOT_AN_ANCESTOR;
}

PResult PLinkRequests::assignLink(PObject* owner, const PLinkProxyBase& proxy, PObject* target) {
    if (target != nullptr && !isOfTargetType(proxy, target)) {
        return PE_WRONG_TYPE;
    }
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
        // The entries were booked with the link: taking them back cannot fail.
        (void)old->getDatabase()->removeReference(ownerDatabase->getId());
        (void)ownerDatabase->removeDependency(old->getDatabase()->getId());
    }
    proxy.set(target);
    if (owner == nullptr || target == nullptr || target->getDatabase() == ownerDatabase ||
        (old != nullptr && old->getDatabase() == target->getDatabase())) {
        return PE_NO_ERROR;
    }
    const PResult result = target->getDatabase()->addReference(ownerDatabase->getId());
    if (result != PE_NO_ERROR) {
        return result;
    }
    return ownerDatabase->addDependency(target->getDatabase()->getId());
}

PResult PLinkRequests::setLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target) {
    if (owner == nullptr) {
        return PE_NULL_POINTER;
    }
    if (target != nullptr && !isOfTargetType(proxy, target)) {
        return PE_WRONG_TYPE;
    }
    const PResult recorded = state.tracking.recordSetLink(proxy, owner, target);
    if (recorded != PE_NO_ERROR) {
        return recorded;
    }
    return assignLink(owner, proxy, target);
}

// A request of the member that a loading step has taken onto the resolving list, waiting for its owner's
// database to be read, belongs to that step: it is marked dead (no owner), and the step drops it without
// touching the owner. False when the member has none there.
static bool markResolvingDead(PRequestList& resolving, const PLinkProxyBase& proxy) {
    PSpinLockScope scope(resolving.lock);
    PLinkRequestBase* request = resolving.find(proxy);
    if (request == nullptr || request->owner == nullptr) {
        return false;
    }
    request->owner = nullptr;
    return true;
}

// The pending request of the member is dropped in every case, also when tracking expected a record that is
// missing: a request left behind would outlive its owner and a later resolution would write into freed
// memory. Completion may run when the pending count drops, so it runs after the list lock is released; a
// completion's failure is the fix-ups' own and not this release's.
PResult PLinkRequests::releaseLink(PObject* owner, const PLinkProxyBase& proxy) {
    if (owner == nullptr) {
        return PE_NULL_POINTER;
    }
    (void)assignLink(owner, proxy, nullptr); // clearing a link needs no memory
    const PResult result = state.tracking.dropRecord(proxy);
    // An object of a database whose destruction began with nothing listed, none listed since (markQuiet).
    const PDatabase* database = owner->getDatabase();
    if (database != nullptr && database->getQuietLinkMark() == listedCount.load(std::memory_order_relaxed)) {
        return result;
    }

    POwner<PLinkRequestBase> request(takeRequest(lists[PENDING], proxy));
    if (request != nullptr) {
        takeBackCount();
        PDatabase* database = request->owner->getDatabase();
        request.reset();
        (void)database->releasePendingLink();
    } else if (markResolvingDead(lists[RESOLVING], proxy)) {
        (void)owner->getDatabase()->releasePendingLink();
    }
    return result;
}

// Pending and failed requests of the source member follow it too: the old storage is about to be freed,
// and a later resolution must fill the new member instead.
PResult PLinkRequests::copyLink(const PLinkProxyBase& source, const PLinkProxyBase& destination) {
    for (uint32_t index : {PENDING, FAILED}) {
        PSpinLockScope scope(lists[index].lock);
        for (PLinkRequestBase* r = lists[index].head; r != nullptr; r = r->next) {
            if (source.equals(r->getProxy())) {
                r->retarget(destination);
            }
        }
    }
    const PResult result = state.tracking.retargetRecord(source, destination);
    destination.set(source.get());
    return result;
}

PResult PLinkRequests::getLinkString(PString* text, const PLinkProxyBase& proxy) {
    PGetLinkStringTraversal visitor(proxy);
    traverseAll(visitor);
    if (visitor.result != PE_NO_ERROR) {
        return visitor.result;
    }
    return text->append(visitor.text.getData());
}

// Resolution.

PResult PLinkRequests::resolveLinkRequest(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                                          bool addTrackingRecord) {
    if (owner == nullptr || linkText == nullptr) {
        return PE_NULL_POINTER;
    }
    if (linkText[0] == '\0') {
        (void)setLink(proxy, owner, nullptr); // a link cleared by its owner needs no memory
        return PE_NO_ERROR;
    }
    const char* hash = std::strchr(linkText, '#');
    const char* id = hash != nullptr ? hash + 1 : nullptr;
    PDatabaseKey key = owner->getDatabase()->getId();
    const bool ownDatabase = hash == linkText;
    if (!ownDatabase) {
        const PResult found = state.loader.findOrLoadDatabase(&key, linkText, owner->getDatabase(), true);
        if (found != PE_NO_ERROR) {
            return found;
        }
    }

    // A link into another file waits until that file has been read. The owner's own database is not waited
    // for: it exists already, a loader still filling it holds its writer lock (which the read lock waits
    // for), and databases made in code are never marked loaded.
    PObject* target = nullptr;
    {
        TargetReadLock lock(state.registry, key, !ownDatabase);
        if (lock.get() == nullptr) {
            return PE_NOT_FOUND;
        }
        if (resolveLocalLink(lock.get(), id, owner, proxy, &target) != PE_NO_ERROR) {
            return PE_INVALID_VALUE;
        }
    }
    if (target != nullptr && addTrackingRecord && state.tracking.isOn()) {
        return state.tracking.recordResolvedLink(owner, linkText, proxy, target);
    }
    state.tracking.noteUntrackedLink();
    return PE_NO_ERROR;
}

PLinkRequestBase* PLinkRequests::takePending(bool takeCount) {
    PLinkRequestBase* request;
    {
        PSpinLockScope pending(lists[PENDING].lock);
        PSpinLockScope resolving(lists[RESOLVING].lock);
        request = lists[PENDING].popHead();
        if (request != nullptr) {
            lists[RESOLVING].pushHead(request);
        }
    }
    if (request != nullptr && takeCount) {
        takeBackCount();
    }
    return request;
}

// A failed request keeps its pending count, so its owner's database does not complete. The request stays on
// the resolving list until its effects are done (it moves to the failed list under both locks; a resolved
// one leaves after its owner's database has counted it, completion and fix-ups included), so a waiter that
// sees the pending and resolving lists empty sees the whole work done.
//
// A link out of a database that a loader is still reading waits for the read to end: a read that fails
// deletes the database with the link's owner, and an owner deleted meanwhile releases its link; either marks
// the request dead (no owner), and it leaves the resolving list and is dropped here (PE_NOT_FOUND), also
// when it was marked before this step looked at it.
PResult PLinkRequests::resolveTaken(PLinkRequestBase* request) {
    PObject* owner;
    PDatabaseKey ownerDatabase = 0;
    {
        PSpinLockScope resolving(lists[RESOLVING].lock);
        owner = request->owner;
        if (owner != nullptr) {
            ownerDatabase = owner->getDatabase()->getId();
        } else {
            (void)lists[RESOLVING].unlink(request);
        }
    }
    if (owner != nullptr) {
        // A database deleted meanwhile has marked the request dead, which the look below sees.
        (void)state.registry.waitUntilRead(ownerDatabase);
        PSpinLockScope resolving(lists[RESOLVING].lock);
        owner = request->owner;
        if (owner == nullptr) {
            (void)lists[RESOLVING].unlink(request);
        }
    }
    if (owner == nullptr) {
        POwner<PLinkRequestBase> dead(request);
        return PE_NOT_FOUND;
    }
    const PResult result = resolveLinkRequest(owner, request->linkText, request->getProxy(), false);
    const PResult finished = finishTaken(request, owner, result);
    if (result == PE_NO_ERROR) {
        state.tracking.keepOrDrop(request);
    }
    return finished;
}

// The end of a taken request's resolution: a failed one moves to the failed list with its pending count kept, a
// resolved one leaves the resolving list after its owner's database has counted it (completion and fix-ups
// included); the caller then keeps or drops it (PLinkTracking).
PResult PLinkRequests::finishTaken(PLinkRequestBase* request, PObject* owner, PResult result) {
    if (result != PE_NO_ERROR) {
        PSpinLockScope resolving(lists[RESOLVING].lock);
        PSpinLockScope failed(lists[FAILED].lock);
        (void)lists[RESOLVING].unlink(request);
        lists[FAILED].pushHead(request);
        return result;
    }
    request->target = request->getProxy().get();
    const PResult released = owner->getDatabase()->releasePendingLink();
    {
        PSpinLockScope resolving(lists[RESOLVING].lock);
        (void)lists[RESOLVING].unlink(request);
    }
    return released;
}

// Dropped at once: a request whose owner was released or deleted while it waited.
static PResult dropDead(PRequestList& resolving, PLinkRequestBase* request) {
    {
        PSpinLockScope scope(resolving.lock);
        (void)resolving.unlink(request);
    }
    POwner<PLinkRequestBase> dead(request);
    return PE_NOT_FOUND;
}

// Up to RUN_BATCH of the newest pending requests move to the resolving list in one step, in the order single
// steps take them, and each run of them that shares its owner's database and its file part resolves as one:
// one wait for the owner's database to be read, one look-up of the file and one read lock of the target
// database (that database alone), then each link is found and booked. Completion, fix-ups and the moves
// between the lists follow for each request after the lock is released, as a single step's do.
PResult PLinkRequests::resolvePending(uint32_t* resolvedCount) {
    uint32_t resolved = 0;
    PResult last = PE_NO_ERROR;
    PLinkRequestBase* batch[RUN_BATCH];
    for (;;) {
        size_t count = 0;
        {
            PSpinLockScope pending(lists[PENDING].lock);
            PSpinLockScope resolving(lists[RESOLVING].lock);
            PLinkRequestBase* tail = nullptr;
            for (PLinkRequestBase* r = lists[PENDING].head; r != nullptr && count < RUN_BATCH; r = r->next) {
                if (r->owner != nullptr) {
                    r->owner->prefetchDatabase(); // the runs read it next, while this walk goes on
                }
                batch[count++] = r;
                tail = r;
            }
            if (count == 0) {
                break;
            }
            lists[PENDING].head = tail->next;
            tail->next = lists[RESOLVING].head;
            lists[RESOLVING].head = batch[0];
        }
        takeBackCount((uint32_t)count);
        for (size_t start = 0; start < count;) {
            start += resolveRun(batch + start, count - start, &resolved, &last);
        }
    }
    if (resolvedCount != nullptr) {
        *resolvedCount = resolved;
    }
    return last;
}

// Each link of a run found in the target database and set. A link into another database that was empty
// before is booked with the others like it at once (one reference and one dependency entry adjusted by their
// number); any other goes through assignLink. When the booking cannot be made, those links are unset and fail.
void PLinkRequests::bookRun(PDatabase* target, PDatabase* ownerDatabase, PLinkRequestBase* const* requests,
                            PObject* const* owners, size_t fileLength, size_t run, PResult* results) {
    bool together[RUN_BATCH];
    uint32_t count = 0;
    const bool bookable = target != ownerDatabase && !ownerDatabase->isBeingDestroyed();
    for (size_t i = 0; i < run; i++) {
        const char* link = requests[i]->linkText;
        const char* id = link[fileLength] == '#' ? link + fileLength + 1 : nullptr;
        const PLinkProxyBase& proxy = requests[i]->getProxy();
        PObject* object = target->findObject(id != nullptr ? id : "object");
        together[i] = bookable && object != nullptr && object->getDatabase() == target && proxy.get() == nullptr &&
                      isOfTargetType(proxy, object);
        if (together[i]) {
            proxy.set(object);
            count++;
            results[i] = PE_NO_ERROR;
        } else if (id != nullptr && object == nullptr) {
            results[i] = PE_INVALID_VALUE;
        } else {
            results[i] = assignLink(owners[i], proxy, object) == PE_NO_ERROR ? PE_NO_ERROR : PE_INVALID_VALUE;
        }
    }
    if (count == 0) {
        return;
    }
    PResult booked = target->addReference(ownerDatabase->getId(), count);
    if (booked == PE_NO_ERROR) {
        booked = ownerDatabase->addDependency(target->getId(), count);
        for (uint32_t i = 0; booked != PE_NO_ERROR && i < count; i++) {
            (void)target->removeReference(ownerDatabase->getId());
        }
    }
    for (size_t i = 0; booked != PE_NO_ERROR && i < run; i++) {
        if (together[i]) {
            requests[i]->getProxy().set(nullptr);
            results[i] = PE_INVALID_VALUE;
        }
    }
}

size_t PLinkRequests::resolveRun(PLinkRequestBase* const* requests, size_t count, uint32_t* resolved,
                                 PResult* last) {
    PLinkRequestBase* first = requests[0];
    PDatabaseKey ownerKey = 0;
    {
        PSpinLockScope resolving(lists[RESOLVING].lock);
        if (first->owner != nullptr) {
            ownerKey = first->owner->getDatabase()->getId();
        }
    }
    if (ownerKey == 0) {
        *last = dropDead(lists[RESOLVING], first);
        return 1;
    }
    // A database deleted meanwhile has marked the requests dead, which the look below sees.
    (void)state.registry.waitUntilRead(ownerKey);

    // The run: the first and those after it of the same owner's database and file part, their owners read
    // after the wait. A request without a text goes alone through the single step's resolution.
    PObject* owners[RUN_BATCH];
    size_t run = 0;
    const char* text = first->linkText;
    const size_t fileLength = text != nullptr ? filePartLength(text) : 0;
    {
        PSpinLockScope resolving(lists[RESOLVING].lock);
        owners[0] = first->owner;
        for (run = 1; owners[0] != nullptr && text != nullptr && text[0] != '\0' && run < count; run++) {
            const PLinkRequestBase* next = requests[run];
            // The same file part: the same bytes as the first's (which hold no '#' and no zero), ended there.
            if (next->owner == nullptr || next->owner->getDatabase() != owners[0]->getDatabase() ||
                next->linkText == nullptr || std::strncmp(next->linkText, text, fileLength) != 0 ||
                (next->linkText[fileLength] != '#' && next->linkText[fileLength] != '\0')) {
                break;
            }
            owners[run] = next->owner;
        }
    }
    if (owners[0] == nullptr) {
        *last = dropDead(lists[RESOLVING], first);
        return 1;
    }
    if (text == nullptr || text[0] == '\0') {
        const PResult found = resolveLinkRequest(owners[0], text, first->getProxy(), false);
        const PResult result = finishTaken(first, owners[0], found);
        if (found == PE_NO_ERROR) {
            state.tracking.keepOrDrop(first);
        }
        *resolved += result == PE_NO_ERROR ? 1 : 0;
        *last = result != PE_NO_ERROR ? result : *last;
        return 1;
    }

    PResult results[RUN_BATCH];
    PDatabase* ownerDatabase = owners[0]->getDatabase();
    const bool ownDatabase = fileLength == 0;
    PDatabaseKey key = ownerDatabase->getId();
    PResult found = ownDatabase ? PE_NO_ERROR : state.loader.findOrLoadDatabase(&key, text, ownerDatabase, true);
    if (found == PE_NO_ERROR) {
        TargetReadLock lock(state.registry, key, !ownDatabase);
        if (lock.get() == nullptr) {
            found = PE_NOT_FOUND;
        } else {
            bookRun(lock.get(), ownerDatabase, requests, owners, fileLength, run, results);
        }
    }
    // The failed ones move to the failed list one by one; the resolved ones are counted by their owners'
    // database at once (its completion, when it comes, runs once, for the last), then leave the resolving list
    // together.
    PLinkRequestBase* done[RUN_BATCH];
    size_t doneCount = 0;
    for (size_t i = 0; i < run; i++) {
        const PResult linked = found != PE_NO_ERROR ? found : results[i];
        if (linked != PE_NO_ERROR) {
            *last = finishTaken(requests[i], owners[i], linked);
            continue;
        }
        requests[i]->target = requests[i]->getProxy().get();
        done[doneCount++] = requests[i];
    }
    if (doneCount != 0) {
        state.tracking.noteUntrackedLink();
        const PResult released = ownerDatabase->releasePendingLinks((uint32_t)doneCount);
        *resolved += (uint32_t)doneCount - (released != PE_NO_ERROR ? 1 : 0);
        *last = released != PE_NO_ERROR ? released : *last;
        PSpinLockScope resolving(lists[RESOLVING].lock);
        for (size_t i = 0; i < doneCount; i++) {
            (void)lists[RESOLVING].unlink(done[i]);
        }
    }
    state.tracking.keepOrDropAll(done, doneCount);
    return run;
}

// Each request is taken off its list under the lock and resolved after it, on the resolving list, so that
// completion and fix-ups never run under a list lock.
PResult PLinkRequests::resolveRequests(PLinkResolver::RequestList which, PDatabase* database) {
    const uint32_t index = which == PLinkResolver::PENDING_LIST ? PENDING : FAILED;
    PRequestList& requests = lists[index];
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
            (void)requests.unlink(request);
        }
        if (index == PENDING) {
            takeBackCount();
        }
        {
            PSpinLockScope scope(lists[RESOLVING].lock);
            lists[RESOLVING].pushHead(request);
        }
        PObject* target = database->findObject(id != nullptr ? id : "object");
        bool resolved = id == nullptr || target != nullptr;
        if (resolved) {
            resolved = assignLink(request->owner, request->getProxy(), target) == PE_NO_ERROR;
        }
        {
            PSpinLockScope scope(lists[RESOLVING].lock);
            (void)lists[RESOLVING].unlink(request);
        }
        if (!resolved) {
            PSpinLockScope scope(lists[FAILED].lock);
            lists[FAILED].pushHead(request);
            return PE_INVALID_VALUE;
        }
        request->target = target;
        PDatabase* ownerDatabase = request->owner->getDatabase();
        state.tracking.keepOrDrop(request);
        // The completion this may run reports through the database's own load, not through this walk.
        (void)ownerDatabase->releasePendingLink();
    }
}

void PLinkRequests::retryFailedLinks() {
    uint32_t moved = 0;
    {
        PSpinLockScope pending(lists[PENDING].lock);
        PSpinLockScope failed(lists[FAILED].lock);
        PLinkRequestBase** tail = &lists[PENDING].head;
        while (*tail != nullptr) {
            tail = &(*tail)->next;
        }
        while (PLinkRequestBase* request = lists[FAILED].popHead()) {
            *tail = request;
            tail = &request->next;
            moved++;
        }
    }
    for (uint32_t i = 0; i < moved; i++) {
        releaseCount();
    }
}

uint64_t PLinkRequests::markQuiet() {
    PSpinLockScope pending(lists[PENDING].lock);
    PSpinLockScope resolving(lists[RESOLVING].lock);
    PSpinLockScope failed(lists[FAILED].lock);
    const bool quiet =
        lists[PENDING].head == nullptr && lists[RESOLVING].head == nullptr && lists[FAILED].head == nullptr;
    return quiet ? listedCount.load(std::memory_order_relaxed) : NO_MARK;
}

// Both lists under their locks at once: a loading step moves a request from one to the other under both,
// and keeps it on the resolving list until its effects (the files it loaded, the fix-ups it ran) are done.
bool PLinkRequests::isIdle() {
    PSpinLockScope pending(lists[PENDING].lock);
    PSpinLockScope resolving(lists[RESOLVING].lock);
    return lists[PENDING].head == nullptr && lists[RESOLVING].head == nullptr;
}

// Walks and counts.

void PLinkRequests::traverseAll(PLinkRequestTraversal& visitor) {
    PSpinLockScope pending(lists[PENDING].lock);
    PSpinLockScope resolving(lists[RESOLVING].lock);
    PSpinLockScope failed(lists[FAILED].lock);
    PSpinLockScope tracked(lists[TRACKED].lock);
    visitList(lists[PENDING], PLinkRequestTraversal::PENDING, visitor);
    visitList(lists[FAILED], PLinkRequestTraversal::FAILED, visitor);
    visitList(lists[RESOLVING], PLinkRequestTraversal::RESOLVING, visitor);
    visitList(lists[TRACKED], PLinkRequestTraversal::TRACKED, visitor);
}

void PLinkRequests::traverseOne(uint32_t index, uint32_t visitIndex, PLinkRequestTraversal& visitor) {
    PSpinLockScope scope(lists[index].lock);
    visitList(lists[index], visitIndex, visitor);
}

uint32_t PLinkRequests::count(uint32_t index) {
    PSpinLockScope scope(lists[index].lock);
    return lists[index].count();
}

uint32_t PLinkRequests::countPendingLinksOf(PDatabase* database) {
    uint32_t total = 0;
    PSpinLockScope pending(lists[PENDING].lock);
    PSpinLockScope resolving(lists[RESOLVING].lock);
    for (uint32_t index : {PENDING, RESOLVING}) {
        for (PLinkRequestBase* r = lists[index].head; r != nullptr; r = r->next) {
            total += r->owner != nullptr && r->owner->getDatabase() == database ? 1 : 0;
        }
    }
    return total;
}

// The three lists are held together, so that no request moves from one not yet looked at to one already
// done.
void PLinkRequests::dropRequestsOf(PDatabase* database) {
    PLinkRequestBase* dropped = nullptr;
    {
        PSpinLockScope pending(lists[PENDING].lock);
        PSpinLockScope resolving(lists[RESOLVING].lock);
        PSpinLockScope failed(lists[FAILED].lock);
        for (PLinkRequestBase* r = lists[RESOLVING].head; r != nullptr; r = r->next) {
            if (r->owner != nullptr && r->owner->getDatabase() == database) {
                r->owner = nullptr;
            }
        }
        for (uint32_t index : {PENDING, FAILED}) {
            for (PLinkRequestBase** link = &lists[index].head; *link != nullptr;) {
                PLinkRequestBase* request = *link;
                if (request->owner != nullptr && request->owner->getDatabase() == database) {
                    *link = request->next;
                    request->next = dropped;
                    dropped = request;
                    if (index == PENDING) {
                        takeBackCount();
                    }
                } else {
                    link = &request->next;
                }
            }
        }
    }
    while (dropped != nullptr) {
        POwner<PLinkRequestBase> request(dropped);
        dropped = request->next;
    }
}

void PLinkRequests::reportLeftovers() {
    {
        PSpinLockScope scope(lists[PENDING].lock);
        for (const PLinkRequestBase* r = lists[PENDING].head; r != nullptr; r = r->next) {
            PLinkResolver::printf("PLinkResolver::terminate: Link to %s not resolved by application\n",
                                  r->linkText != nullptr ? r->linkText : "");
        }
    }
    PSpinLockScope scope(lists[TRACKED].lock);
    for (const PLinkRequestBase* r = lists[TRACKED].head; r != nullptr; r = r->next) {
        PLinkResolver::printf(
            "%s", r->owner == nullptr
                      ? "PLinkResolver::terminate: Link resolved but not released by application\n"
                      : "PLinkResolver::terminate: Link resolved but not released\n");
    }
}

void PLinkRequests::deleteAll() {
    for (PRequestList& requests : lists) {
        PSpinLockScope scope(requests.lock);
        while (POwner<PLinkRequestBase> request{requests.popHead()}) {
        }
    }
}

} // namespace VRDX
