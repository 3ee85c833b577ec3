#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "engine/core/containers/PRedBlackTree.h"
#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/core/database/PLinkResolverState.h"
#include "engine/core/database/PReaderMask.h"
#include "engine/core/database/PTreeReadLock.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PEvent.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// The registered databases by id; the count bounds the work arrays of the graph walks.
static PRedBlackTree tree;
static PReadWriteLock treeLock;
static volatile uint32_t registeredCount = 0;
static volatile uint32_t databaseNameCounter = 0;

// Threads that wait for a database's load sleep on this one event, made on first use, and hold no tree lock
// while they sleep: the loader of a file that fails deletes its database, which takes the tree exclusively,
// and a database that may be deleted meanwhile cannot be waited on through its own event. It is set when a
// database is marked loaded and when a database leaves the registry; each waiter then looks its database
// up again by id.
static PEvent* loadWaitEvent = nullptr;
static PSpinLock loadWaitEventLock;

static PEvent* getLoadWaitEvent() {
    PSpinLockScope scope(loadWaitEventLock);
    if (loadWaitEvent == nullptr) {
        (void)PEvent::create(&loadWaitEvent);
    }
    return loadWaitEvent;
}

// The generation is taken before the database is looked at: a load that ends between the two is not slept
// through. Without an event the wait returns at once and the waiter spins.
static void waitForLoadSince(uint64_t generation) {
    PEvent* event = getLoadWaitEvent();
    (void)PEvent::waitSince(event, generation);
    (void)PEvent::reset(event);
}

void PLinkResolver::wakeLoadWaiters() {
    (void)PEvent::set(getLoadWaitEvent());
}

static PDatabase* databaseOf(PRedBlackTreeNode* node) {
    return static_cast<PDatabase*>(static_cast<PDatabaseListEntry*>(node));
}

PTreeReadLock::PTreeReadLock() : bit(PReaderMask::acquire()) {
    if (bit != 0 && treeLock.lockRead(bit) != PE_NO_ERROR) {
        PReaderMask::release(bit);
        bit = 0;
    }
}

PTreeReadLock::~PTreeReadLock() {
    if (bit != 0) {
        treeLock.unlockRead(bit);
        PReaderMask::release(bit);
    }
}

PTreeWriteLock::PTreeWriteLock() : held(true) {
    treeLock.lockWrite();
}

void PTreeWriteLock::release() {
    if (held) {
        held = false;
        treeLock.unlockWrite();
    }
}

// Tree look-ups; the caller holds the tree lock.
static PDatabase* findLocked(PDatabaseKey id) {
    PRedBlackTreeNode* node = tree.getRoot();
    while (node != nullptr && node != tree.getNil()) {
        PDatabase* database = databaseOf(node);
        if (database->getId() == id) {
            return database;
        }
        node = id < database->getId() ? node->left : node->right;
    }
    return nullptr;
}

static PRedBlackTreeNode* firstNode() {
    PRedBlackTreeNode* node = tree.getRoot();
    if (node == nullptr) {
        return tree.getNil();
    }
    while (node->left != tree.getNil()) {
        node = node->left;
    }
    return node;
}

static PDatabase* findNameLocked(const char* name, uint32_t length) {
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        const char* databaseName = databaseOf(node)->getName();
        if (databaseName != nullptr && std::strlen(databaseName) == length &&
            std::memcmp(databaseName, name, length) == 0) {
            return databaseOf(node);
        }
    }
    return nullptr;
}

PDatabase* PLinkResolverState::findByFileName(const char* name, uint32_t length) {
    PTreeReadLock scope;
    return scope.isHeld() ? findNameLocked(name, length) : nullptr;
}

PResult PLinkResolver::addDatabase(PDatabase* database) {
    if (database == nullptr) {
        return PE_NULL_POINTER;
    }
    PTreeWriteLock scope;
    PRedBlackTreeNode* parent = tree.getHeader();
    PRedBlackTreeNode** link = &parent->left;
    while (*link != tree.getNil()) {
        parent = *link;
        link = database->getId() < databaseOf(parent)->getId() ? &parent->left : &parent->right;
    }
    PRedBlackTreeNode* node = static_cast<PDatabaseListEntry*>(database);
    node->left = tree.getNil();
    node->right = tree.getNil();
    node->setParent(parent, PRedBlackTreeNode::RED);
    *link = node;
    tree.insert(node);
    atomicAdd(&registeredCount, 1);
    return PE_NO_ERROR;
}

PDatabase* PLinkResolver::findDatabase(PDatabaseKey id) {
    PTreeReadLock scope;
    return scope.isHeld() ? findLocked(id) : nullptr;
}

uint32_t PLinkResolver::getRegisteredCount() {
    return atomicLoad(&registeredCount);
}

PDatabaseKey PLinkResolver::getNextDatabaseId(PDatabaseKey id) {
    PTreeReadLock scope;
    if (!scope.isHeld()) {
        return 0;
    }
    const PDatabaseKey limit = PDatabase::getNextDatabaseKey();
    PDatabaseKey best = 0;
    PRedBlackTreeNode* node = tree.getRoot();
    while (node != nullptr && node != tree.getNil()) {
        const PDatabaseKey key = databaseOf(node)->getId();
        if (key > id) {
            best = key;
            node = node->left;
        } else {
            node = node->right;
        }
    }
    return best < limit ? best : 0;
}

PDatabase* PLinkResolver::lockDatabase(PDatabaseKey id, bool waitUntilLoaded) {
    for (;;) {
        const uint64_t generation = waitUntilLoaded ? PEvent::getGeneration(getLoadWaitEvent()) : 0;
        {
            PTreeReadLock scope;
            PDatabase* database = scope.isHeld() ? findLocked(id) : nullptr;
            if (database == nullptr) {
                return nullptr;
            }
            if (!waitUntilLoaded || database->isLoaded()) {
                database->getLock().lockWrite();
                return database;
            }
        }
        waitForLoadSince(generation);
    }
}

// A database that a loader is still reading: not to be touched until it is marked loaded, since a read that
// fails deletes it.
static bool isBeingRead(const PDatabase* database) {
    return atomicLoad(&database->beingRead) != 0 && !database->isLoaded();
}

// Waits, holding no registry lock, until the database is not being read, then runs the action (when there is
// one) on it under the tree read lock.
static PResult whenRead(PDatabaseKey id, void (*action)(PDatabase* database)) {
    for (;;) {
        const uint64_t generation = PEvent::getGeneration(getLoadWaitEvent());
        {
            PTreeReadLock scope;
            if (!scope.isHeld()) {
                return PE_RESOURCE_UNAVAILABLE;
            }
            PDatabase* database = findLocked(id);
            if (database == nullptr) {
                return PE_NOT_FOUND;
            }
            if (!isBeingRead(database)) {
                if (action != nullptr) {
                    action(database);
                }
                return PE_NO_ERROR;
            }
        }
        waitForLoadSince(generation);
    }
}

PResult PLinkResolver::waitUntilRead(PDatabaseKey id) {
    return whenRead(id, nullptr);
}

PResult PLinkResolver::pinDatabase(PDatabaseKey id) {
    return whenRead(id, [](PDatabase* database) {
        database->getLock().lockWrite();
        database->setPinned(1);
        database->unlock();
    });
}

namespace {

struct WalkEntry {
    PDatabase* database;
    PDatabaseKey id;
};

// The ids met by a walk, visited or still to do: an open-addressed set of twice the walk's capacity (a power
// of two), so that each membership test is one probe or a few instead of a scan of both lists.
class SeenSet {
public:
    SeenSet(uint32_t* slots, uint32_t size) : slots(slots), mask(size - 1) {
        for (uint32_t i = 0; i < size; i++) {
            slots[i] = 0;
        }
    }

    // True when the id was not there yet. Id 0 is never a registered database.
    bool insert(PDatabaseKey id) {
        for (uint32_t i = (id * 2654435761u) & mask;; i = (i + 1) & mask) {
            if (slots[i] == id) {
                return false;
            }
            if (slots[i] == 0) {
                slots[i] = id;
                return true;
            }
        }
    }

private:
    uint32_t* slots;
    uint32_t mask;
};

uint32_t setSizeFor(uint32_t capacity) {
    uint32_t size = 16;
    while (size < capacity * 2) {
        size *= 2;
    }
    return size;
}

// Walks stay on the stack up to this many databases and take a heap array beyond.
const uint32_t INLINE_WALK_ENTRIES = 64;

// The walk itself, under the caller's tree read lock, from a registered start database.
PResult walkLocked(PDatabase* start, bool dependencies, PDatabaseWalkCallback callback, void* context) {
    // Visited databases grow from the front of one array, the to-do stack from its back; each registered
    // database is on one of them at most once, so the registered count bounds both together. The set of
    // ids met follows the array.
    const uint32_t capacity = atomicLoad(&registeredCount);
    const uint32_t setSize = setSizeFor(capacity);
    WalkEntry inlineEntries[INLINE_WALK_ENTRIES];
    uint32_t inlineSet[INLINE_WALK_ENTRIES * 2];
    const bool onHeap = capacity > INLINE_WALK_ENTRIES;
    PMemoryHolder heap(onHeap ? PMemory::allocate(capacity * sizeof(WalkEntry) + setSize * sizeof(uint32_t))
                              : nullptr);
    if (onHeap && heap.get() == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    WalkEntry* entries = onHeap ? (WalkEntry*)heap.get() : inlineEntries;
    SeenSet seen(onHeap ? (uint32_t*)(entries + capacity) : inlineSet, setSize);
    uint32_t visited = 0;
    uint32_t top = capacity;
    entries[--top] = {start, start->getId()};
    seen.insert(start->getId());
    {
        PSpinLockScope idLists(PDatabase::getIdListLock());
        while (top < capacity) {
            const WalkEntry current = entries[top++];
            entries[visited++] = current;
            const PDatabaseIdEntry* entry =
                dependencies ? current.database->getDependencyList() : current.database->getReferenceList();
            for (; entry != nullptr; entry = entry->next) {
                PDatabase* database = entry->id != 0 ? findLocked(entry->id) : nullptr;
                if (database != nullptr && seen.insert(entry->id)) {
                    entries[--top] = {database, entry->id};
                }
            }
        }
    }
    for (uint32_t i = 0; i < visited && callback(entries[i].database, context); i++) {
    }
    return PE_NO_ERROR;
}

// A walk that waits for the start database's load drops the tree lock while it waits and then finds the
// database again by its id: it may have been deleted meanwhile (19).
PResult walk(PDatabase* start, PDatabaseKey id, bool dependencies, PDatabaseWalkCallback callback,
             void* context, bool waitUntilLoaded) {
    PDatabaseKey key = start != nullptr ? 0 : id;
    for (;;) {
        const uint64_t generation = waitUntilLoaded ? PEvent::getGeneration(getLoadWaitEvent()) : 0;
        {
            PTreeReadLock scope;
            if (!scope.isHeld()) {
                return PE_RESOURCE_UNAVAILABLE;
            }
            if (start != nullptr && key == 0) {
                key = start->getId();
            }
            if (key == 0) {
                return PE_INVALID_VALUE;
            }
            PDatabase* database = findLocked(key);
            if (database == nullptr || (start != nullptr && database != start)) {
                return PE_NOT_FOUND;
            }
            if (!waitUntilLoaded || database->isLoaded()) {
                return walkLocked(database, dependencies, callback, context);
            }
        }
        waitForLoadSince(generation);
    }
}

struct LockWalk {
    uint32_t bits;
    PDatabase* start;
};

bool lockRead(PDatabase* database, void* context) {
    LockWalk* walkState = (LockWalk*)context;
    if (walkState->start == nullptr) {
        walkState->start = database;
    }
    (void)database->getLock().lockRead(walkState->bits);
    return true;
}

bool unlockRead(PDatabase* database, void* context) {
    database->getLock().unlockRead(*(uint32_t*)context);
    return true;
}

struct ReferrerBits {
    PDatabase* start;
    uint32_t bits;
};

bool collectReaderBits(PDatabase* database, void* context) {
    ReferrerBits* state = (ReferrerBits*)context;
    if (database != state->start) {
        state->bits |= database->getReaderBits();
    }
    return true;
}

bool stopAtId(PDatabase* database, void* context) {
    PDatabaseKey* id = (PDatabaseKey*)context;
    if (database->getId() == *id) {
        *id = 0;
        return false;
    }
    return true;
}

} // namespace

PResult PLinkResolver::forEachDependency(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                                         void* context, bool waitUntilLoaded) {
    return walk(database, id, true, callback, context, waitUntilLoaded);
}

PResult PLinkResolver::forEachReference(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                                        void* context, bool waitUntilLoaded) {
    return walk(database, id, false, callback, context, waitUntilLoaded);
}

PDatabase* PLinkResolver::readLockDatabase(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit) {
    LockWalk state = {readerBit, nullptr};
    (void)forEachDependency(nullptr, id, lockRead, &state, waitUntilLoaded);
    return state.start;
}

void PLinkResolver::readUnlockDatabase(PDatabase* database, uint32_t readerBit) {
    (void)forEachDependency(database, 0, unlockRead, &readerBit, false);
}

void PLinkResolver::shareReaderBits(PDatabase* database, uint32_t readerBits) {
    LockWalk state = {readerBits, nullptr};
    (void)forEachDependency(database, 0, lockRead, &state, false);
}

uint32_t PLinkResolver::getReferrerReaderBits(PDatabase* database) {
    ReferrerBits state = {database, 0};
    (void)forEachReference(database, 0, collectReaderBits, &state, false);
    return state.bits;
}

bool PLinkResolver::isReferencedBy(PDatabase* database, PDatabaseKey id) {
    if (id == 0) {
        return false;
    }
    PDatabaseKey sought = id;
    (void)forEachReference(database, 0, stopAtId, &sought, false);
    return sought == 0;
}

uint32_t PLinkResolver::countPendingLinks(PDatabaseKey id) {
    PDatabase* database = findDatabase(id);
    if (database == nullptr) {
        return 0;
    }
    uint32_t count = 0;
    PSpinLockScope pending(PLinkResolverState::lists[PLinkResolverState::PENDING].lock);
    PSpinLockScope resolving(PLinkResolverState::lists[PLinkResolverState::RESOLVING].lock);
    for (uint32_t list : {PLinkResolverState::PENDING, PLinkResolverState::RESOLVING}) {
        for (PLinkRequestBase* r = PLinkResolverState::lists[list].head; r != nullptr; r = r->next) {
            count += r->owner != nullptr && r->owner->getDatabase() == database ? 1 : 0;
        }
    }
    return count;
}

void PLinkResolver::traverseAllDatabases(PDatabaseTraversal& visitor) {
    PTreeWriteLock scope;
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        databaseOf(node)->traverse(visitor);
    }
}

void PLinkResolver::removeAllUserData() {
    PTreeReadLock scope;
    if (!scope.isHeld()) {
        return;
    }
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        databaseOf(node)->removeAllUserData();
    }
}

void PLinkResolver::unpinAllDatabases() {
    PTreeWriteLock scope;
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        databaseOf(node)->setPinned(0);
    }
}

// Drops the pending and failed requests of the database's objects, then deletes it. It has left the tree. A
// request of its objects on the resolving list belongs to the loading step that resolves it: it is marked
// dead (no owner), and that step drops it. The three lists are held together, so that no request moves from
// one not yet looked at to one already done.
static void destroyDatabase(PDatabase* database) {
    PLinkRequestBase* dropped = nullptr;
    {
        PSpinLockScope pending(PLinkResolverState::lists[PLinkResolverState::PENDING].lock);
        PSpinLockScope resolving(PLinkResolverState::lists[PLinkResolverState::RESOLVING].lock);
        PSpinLockScope failed(PLinkResolverState::lists[PLinkResolverState::FAILED].lock);
        for (PLinkRequestBase* r = PLinkResolverState::lists[PLinkResolverState::RESOLVING].head;
             r != nullptr; r = r->next) {
            if (r->owner != nullptr && r->owner->getDatabase() == database) {
                r->owner = nullptr;
            }
        }
        for (uint32_t list : {PLinkResolverState::PENDING, PLinkResolverState::FAILED}) {
            PRequestList& requests = PLinkResolverState::lists[list];
            for (PLinkRequestBase** link = &requests.head; *link != nullptr;) {
                PLinkRequestBase* request = *link;
                if (request->owner != nullptr && request->owner->getDatabase() == database) {
                    *link = request->next;
                    request->next = dropped;
                    dropped = request;
                    if (list == PLinkResolverState::PENDING) {
                        PLinkResolverState::takeBackCount();
                    }
                } else {
                    link = &request->next;
                }
            }
        }
    }
    while (dropped != nullptr) {
        PLinkRequestBase* next = dropped->next;
        delete dropped;
        dropped = next;
    }
    delete database;
    // A thread may be waiting for this database's load (one that failed): it finds the database gone.
    PLinkResolver::wakeLoadWaiters();
}

static void eraseLocked(PDatabase* database) {
    tree.erase(static_cast<PDatabaseListEntry*>(database));
    atomicAdd(&registeredCount, (uint32_t)-1);
}

PResult PLinkResolver::deleteDatabase(PDatabaseKey id) {
    PTreeWriteLock scope;
    PDatabase* database = findLocked(id);
    if (database == nullptr) {
        return PE_NOT_FOUND;
    }
    if (database->getReferenceCount() != 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    eraseLocked(database);
    scope.release();
    destroyDatabase(database);
    return PE_NO_ERROR;
}

bool PLinkResolver::deleteUnreferencedDatabase() {
    PTreeWriteLock scope;
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        PDatabase* database = databaseOf(node);
        if (!database->isPinned() && database->getReferenceCount() == 0 &&
            database != PDatabase::getInternalDatabasePointer()) {
            eraseLocked(database);
            scope.release();
            destroyDatabase(database);
            return true;
        }
    }
    return false;
}

PResult PLinkResolver::makeUniqueDatabaseName(char* buffer, const char* name, uint32_t size, uint32_t tries) {
    if (buffer == nullptr || name == nullptr) {
        return PE_NULL_POINTER;
    }
    const size_t length = std::strlen(name);
    if (length >= size) {
        return PE_INSUFFICIENT_DATA;
    }
    std::memcpy(buffer, name, length + 1);
    PTreeReadLock scope;
    if (!scope.isHeld()) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    if (findNameLocked(buffer, (uint32_t)length) == nullptr) {
        return PE_NO_ERROR;
    }
    for (uint32_t i = 0; i < tries; i++) {
        const uint32_t value = atomicLoad(&databaseNameCounter);
        const int written = std::snprintf(buffer + length, size - length, "%d", (int)value);
        if (written < 0 || (size_t)written >= size - length) {
            return PE_INSUFFICIENT_DATA;
        }
        if (findNameLocked(buffer, (uint32_t)(length + written)) == nullptr) {
            return PE_NO_ERROR;
        }
        compareAndSwap(&databaseNameCounter, value + 1, value);
    }
    return PE_RESOURCE_UNAVAILABLE;
}

// Shut-down: what the application left is reported and deleted. Each database leaves the tree under the
// write lock and is deleted after it, since its destructor walks the registry.
void PLinkResolver::terminate() {
    PLinkResolverState::stopLoadingThreads();
    unpinAllDatabases();
    while (deleteUnreferencedDatabase()) {
    }
    removeAllUserData();

    for (;;) {
        PTreeWriteLock scope;
        PRedBlackTreeNode* node = firstNode();
        if (node == tree.getNil()) {
            break;
        }
        // Databases that nothing links to go first, so that a database goes after those linking into it.
        for (PRedBlackTreeNode* n = node; n != tree.getNil(); n = tree.successor(n)) {
            if (databaseOf(n)->getReferenceCount() == 0) {
                node = n;
                break;
            }
        }
        PDatabase* database = databaseOf(node);
        eraseLocked(database);
        scope.release();
        printf("PLinkResolver::terminate: Database %s (%d 0x%p) not unloaded by application (from database "
               "list)\n",
               database->getName() != nullptr ? database->getName() : "", (int)database->getId(),
               (void*)database);
        {
            PSpinLockScope idLists(PDatabase::getIdListLock());
            for (const PDatabaseIdEntry* entry = database->getReferenceList(); entry != nullptr;
                 entry = entry->next) {
                if (entry->id == 0) {
                    printf("\tDependant: Application (%d references)\n", (int)entry->count);
                } else {
                    printf("\tDependant: %d (%d references)\n", (int)entry->id, (int)entry->count);
                }
            }
        }
        destroyDatabase(database);
    }

    {
        PRequestList& pending = PLinkResolverState::lists[PLinkResolverState::PENDING];
        PSpinLockScope scope(pending.lock);
        for (const PLinkRequestBase* r = pending.head; r != nullptr; r = r->next) {
            printf("PLinkResolver::terminate: Link to %s not resolved by application\n",
                   r->linkText != nullptr ? r->linkText : "");
        }
    }
    {
        PRequestList& tracked = PLinkResolverState::lists[PLinkResolverState::TRACKED];
        PSpinLockScope scope(tracked.lock);
        for (const PLinkRequestBase* r = tracked.head; r != nullptr; r = r->next) {
            printf("%s", r->owner == nullptr
                             ? "PLinkResolver::terminate: Link resolved but not released by application\n"
                             : "PLinkResolver::terminate: Link resolved but not released\n");
        }
    }
    (void)initialize();
    PLinkResolverState::releaseLoadingState();
    PLinkResolverState::freeInternedPaths();
    PLinkResolverState::destroyRequestSemaphore();
    PLinkResolverState::installFileSearch(false);
    PSpinLockScope scope(loadWaitEventLock);
    (void)PEvent::destroy(loadWaitEvent);
    loadWaitEvent = nullptr;
}

} // namespace VRDX
