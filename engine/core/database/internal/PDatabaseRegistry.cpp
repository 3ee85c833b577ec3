#include "engine/core/database/internal/PDatabaseRegistry.h"

#include <cstdio>
#include <cstring>

#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PEvent.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

namespace {

PDatabase* databaseOf(PRedBlackTreeNode* node) {
    return static_cast<PDatabase*>(static_cast<PDatabaseListEntry*>(node));
}

} // namespace

PDatabaseRegistry::~PDatabaseRegistry() {
    (void)PEvent::destroy(loadWaitEvent);
}

PDatabaseRegistry::ReadLock::ReadLock(PDatabaseRegistry& registry)
    : registry(registry), bit(registry.acquireReaderBit()) {
    if (bit != 0 && registry.treeLock.lockRead(bit) != PE_NO_ERROR) {
        registry.releaseReaderBit(bit);
        bit = 0;
    }
}

PDatabaseRegistry::ReadLock::~ReadLock() {
    if (bit != 0) {
        (void)registry.treeLock.unlockRead(bit);
        registry.releaseReaderBit(bit);
    }
}

PDatabaseRegistry::WriteLock::WriteLock(PDatabaseRegistry& registry) : registry(registry), held(true) {
    (void)registry.treeLock.lockWrite(); // waits until it is granted
}

void PDatabaseRegistry::WriteLock::release() {
    if (held) {
        held = false;
        (void)registry.treeLock.unlockWrite();
    }
}

// Databases.

PDatabaseKey PDatabaseRegistry::takeNextKey() {
    return atomicAdd(&lastKey, 1);
}

PDatabaseKey PDatabaseRegistry::peekNextKey() const {
    return atomicLoad(&lastKey) + 1;
}

void PDatabaseRegistry::countCreated() {
    atomicAdd(&databaseCount, 1);
}

void PDatabaseRegistry::countDestroyed() {
    atomicAdd(&databaseCount, (uint32_t)-1);
}

uint32_t PDatabaseRegistry::getDatabaseCount() const {
    return atomicLoad(&databaseCount);
}

PDatabase* PDatabaseRegistry::getInternalDatabase() const {
    return __atomic_load_n(&internalDatabase, __ATOMIC_SEQ_CST);
}

bool PDatabaseRegistry::setInternalDatabase(PDatabase* database) {
    PDatabase* none = nullptr;
    return __atomic_compare_exchange_n(&internalDatabase, &none, database, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

void PDatabaseRegistry::forgetInternalDatabase(PDatabase* database) {
    __atomic_compare_exchange_n(&internalDatabase, &database, nullptr, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
}

uint32_t PDatabaseRegistry::acquireReaderBit() {
    PSpinLockScope scope(readerMaskLock);
    const uint32_t free = ~readersInUse & PReadWriteLock::READER_BITS;
    const uint32_t bit = free & (0u - free);
    readersInUse |= bit;
    return bit;
}

void PDatabaseRegistry::releaseReaderBit(uint32_t bit) {
    PSpinLockScope scope(readerMaskLock);
    readersInUse &= ~bit;
}

uint32_t PDatabaseRegistry::getReaderBitsInUse() {
    PSpinLockScope scope(readerMaskLock);
    return readersInUse;
}

// The tree.

PEvent* PDatabaseRegistry::getLoadWaitEvent() {
    PSpinLockScope scope(loadWaitEventLock);
    if (loadWaitEvent == nullptr) {
        (void)PEvent::create(&loadWaitEvent); // without an event the waits return at once and spin
    }
    return loadWaitEvent;
}

// The generation is taken before the database is looked at: a load that ends between the two is not slept
// through.
void PDatabaseRegistry::waitForLoadSince(uint64_t generation) {
    PEvent* event = getLoadWaitEvent();
    (void)PEvent::waitSince(event, generation);
    (void)PEvent::reset(event);
}

void PDatabaseRegistry::wakeLoadWaiters() {
    (void)PEvent::set(getLoadWaitEvent());
}

PDatabase* PDatabaseRegistry::findLocked(PDatabaseKey id) const {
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

PRedBlackTreeNode* PDatabaseRegistry::firstNode() const {
    PRedBlackTreeNode* node = tree.getRoot();
    if (node == nullptr) {
        return tree.getNil();
    }
    while (node->left != tree.getNil()) {
        node = node->left;
    }
    return node;
}

PDatabase* PDatabaseRegistry::findNameLocked(const char* name, uint32_t length) const {
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        const char* databaseName = databaseOf(node)->getName();
        if (databaseName != nullptr && std::strlen(databaseName) == length &&
            std::memcmp(databaseName, name, length) == 0) {
            return databaseOf(node);
        }
    }
    return nullptr;
}

PDatabase* PDatabaseRegistry::findByFileName(const char* name, uint32_t length) {
    ReadLock scope(*this);
    return scope.isHeld() ? findNameLocked(name, length) : nullptr;
}

PResult PDatabaseRegistry::add(PDatabase* database) {
    if (database == nullptr) {
        return PE_NULL_POINTER;
    }
    WriteLock scope(*this);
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

PDatabase* PDatabaseRegistry::find(PDatabaseKey id) {
    ReadLock scope(*this);
    return scope.isHeld() ? findLocked(id) : nullptr;
}

uint32_t PDatabaseRegistry::getRegisteredCount() const {
    return atomicLoad(&registeredCount);
}

PDatabaseKey PDatabaseRegistry::getNextId(PDatabaseKey id) {
    ReadLock scope(*this);
    if (!scope.isHeld()) {
        return 0;
    }
    const PDatabaseKey limit = peekNextKey();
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

PDatabase* PDatabaseRegistry::lockDatabase(PDatabaseKey id, bool waitUntilLoaded) {
    for (;;) {
        const uint64_t generation = waitUntilLoaded ? PEvent::getGeneration(getLoadWaitEvent()) : 0;
        {
            ReadLock scope(*this);
            PDatabase* database = scope.isHeld() ? findLocked(id) : nullptr;
            if (database == nullptr) {
                return nullptr;
            }
            if (!waitUntilLoaded || database->isLoaded()) {
                (void)database->getLock().lockWrite(); // waits until it is granted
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

// Waits, holding no registry lock, until the database is not being read, then runs the action on it under
// the tree read lock.
template <typename Action> PResult PDatabaseRegistry::whenRead(PDatabaseKey id, Action action) {
    for (;;) {
        const uint64_t generation = PEvent::getGeneration(getLoadWaitEvent());
        {
            ReadLock scope(*this);
            if (!scope.isHeld()) {
                return PE_RESOURCE_UNAVAILABLE;
            }
            PDatabase* database = findLocked(id);
            if (database == nullptr) {
                return PE_NOT_FOUND;
            }
            if (!isBeingRead(database)) {
                action(database);
                return PE_NO_ERROR;
            }
        }
        waitForLoadSince(generation);
    }
}

PResult PDatabaseRegistry::waitUntilRead(PDatabaseKey id) {
    return whenRead(id, [](PDatabase*) {});
}

PResult PDatabaseRegistry::pinDatabase(PDatabaseKey id) {
    return whenRead(id, [](PDatabase* database) {
        (void)database->getLock().lockWrite(); // waits until it is granted
        database->setPinned(1);
        database->unlock();
    });
}

// Graph walks.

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

} // namespace

// The walk itself, under the caller's tree read lock, from a registered start database. Visited databases
// grow from the front of one array, the to-do stack from its back; each registered database is on one of
// them at most once, so the registered count bounds both together. The set of ids met follows the array.
PResult PDatabaseRegistry::walkLocked(PDatabase* start, bool dependencies, PDatabaseWalkCallback callback,
                                      void* context) {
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
        PSpinLockScope idLists(idListLock);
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
// database again by its id: it may have been deleted meanwhile (PE_NOT_FOUND).
PResult PDatabaseRegistry::walk(PDatabase* start, PDatabaseKey id, bool dependencies,
                                PDatabaseWalkCallback callback, void* context, bool waitUntilLoaded) {
    PDatabaseKey key = start != nullptr ? 0 : id;
    for (;;) {
        const uint64_t generation = waitUntilLoaded ? PEvent::getGeneration(getLoadWaitEvent()) : 0;
        {
            ReadLock scope(*this);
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

PResult PDatabaseRegistry::forEachDependency(PDatabase* database, PDatabaseKey id,
                                             PDatabaseWalkCallback callback, void* context,
                                             bool waitUntilLoaded) {
    return walk(database, id, true, callback, context, waitUntilLoaded);
}

PResult PDatabaseRegistry::forEachReference(PDatabase* database, PDatabaseKey id,
                                            PDatabaseWalkCallback callback, void* context,
                                            bool waitUntilLoaded) {
    return walk(database, id, false, callback, context, waitUntilLoaded);
}

namespace {

struct LockWalk {
    uint32_t bits;
    PDatabase* start;
};

bool lockRead(PDatabase* database, void* context) {
    LockWalk* walkState = (LockWalk*)context;
    if (walkState->start == nullptr) {
        walkState->start = database;
    }
    (void)database->getLock().lockRead(walkState->bits); // waits until it is granted
    return true;
}

bool unlockRead(PDatabase* database, void* context) {
    (void)database->getLock().unlockRead(*(uint32_t*)context);
    return true;
}

struct ReferrerBits {
    PDatabase* start;
    uint32_t bits;
};

bool collectReaderBits(PDatabase* database, void* context) {
    ReferrerBits* walkState = (ReferrerBits*)context;
    if (database != walkState->start) {
        walkState->bits |= database->getReaderBits();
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

// Stops at the first database of a closure that still has a pending link.
bool checkNoPendingLink(PDatabase* database, void* context) {
    uint32_t count = 0;
    (void)database->getPendingLinkCount(&count); // cannot fail
    if (count != 0) {
        *(bool*)context = false;
        return false;
    }
    return true;
}

struct FixupWalk {
    PDatabaseRegistry* registry;
    PResult result;
};

} // namespace

// A walk that cannot run (no reader bit, the database gone) locks and unlocks nothing: the caller's read lock
// then holds nothing either.
PDatabase* PDatabaseRegistry::readLockDatabase(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit) {
    LockWalk walkState = {readerBit, nullptr};
    (void)forEachDependency(nullptr, id, lockRead, &walkState, waitUntilLoaded);
    return walkState.start;
}

void PDatabaseRegistry::readUnlockDatabase(PDatabase* database, uint32_t readerBit) {
    (void)forEachDependency(database, 0, unlockRead, &readerBit, false);
}

void PDatabaseRegistry::shareReaderBits(PDatabase* database, uint32_t readerBits) {
    LockWalk walkState = {readerBits, nullptr};
    (void)forEachDependency(database, 0, lockRead, &walkState, false);
}

uint32_t PDatabaseRegistry::getReferrerReaderBits(PDatabase* database) {
    ReferrerBits walkState = {database, 0};
    (void)forEachReference(database, 0, collectReaderBits, &walkState, false);
    return walkState.bits;
}

bool PDatabaseRegistry::isReferencedBy(PDatabase* database, PDatabaseKey id) {
    if (id == 0) {
        return false;
    }
    PDatabaseKey sought = id;
    (void)forEachReference(database, 0, stopAtId, &sought, false);
    return sought == 0;
}

// Completion.

// A walk that cannot run finds nothing pending.
bool PDatabaseRegistry::isClosureReady(PDatabase* database) {
    bool ready = true;
    (void)forEachDependency(database, 0, checkNoPendingLink, &ready, false);
    return ready;
}

// The database and every database that links to it, directly or through others, get their fix-ups run
// when nothing in their dependency closure waits for a link. The fix-ups run inside the registry walk: they
// must not create or delete databases.
PResult PDatabaseRegistry::completeDatabase(PDatabase* database) {
    if (!isClosureReady(database)) {
        return PE_NO_ERROR;
    }
    FixupWalk walkState = {this, PE_NO_ERROR};
    (void)forEachReference(
        database, 0,
        [](PDatabase* linker, void* context) {
            FixupWalk* fixups = (FixupWalk*)context;
            if (fixups->registry->isClosureReady(linker)) {
                const PResult result = linker->runFixups();
                if (result != PE_NO_ERROR) {
                    fixups->result = result;
                }
            }
            return true;
        },
        &walkState, false);
    return walkState.result;
}

// Whole-registry operations.

void PDatabaseRegistry::traverseAllDatabases(PDatabaseTraversal& visitor) {
    WriteLock scope(*this);
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        databaseOf(node)->traverse(visitor);
    }
}

void PDatabaseRegistry::removeAllUserData() {
    ReadLock scope(*this);
    if (!scope.isHeld()) {
        return;
    }
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        databaseOf(node)->removeAllUserData();
    }
}

void PDatabaseRegistry::unpinAllDatabases() {
    WriteLock scope(*this);
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        databaseOf(node)->setPinned(0);
    }
}

// Drops the requests of the database's objects, then deletes it. It has left the tree.
void PDatabaseRegistry::destroy(PDatabase* database) {
    state.requests.dropRequestsOf(database);
    POwner<PDatabase> deleted(database);
    deleted.reset();
    // A thread may be waiting for this database's load (one that failed): it finds the database gone.
    wakeLoadWaiters();
}

void PDatabaseRegistry::eraseLocked(PDatabase* database) {
    tree.erase(static_cast<PDatabaseListEntry*>(database));
    atomicAdd(&registeredCount, (uint32_t)-1);
}

PResult PDatabaseRegistry::deleteDatabase(PDatabaseKey id) {
    WriteLock scope(*this);
    PDatabase* database = findLocked(id);
    if (database == nullptr) {
        return PE_NOT_FOUND;
    }
    if (database->getReferenceCount() != 0) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    eraseLocked(database);
    scope.release();
    destroy(database);
    return PE_NO_ERROR;
}

namespace {

bool contains(const PArray<PDatabase*>& databases, PDatabaseKey id) {
    for (const PDatabase* database : databases) {
        if (database->getId() == id) {
            return true;
        }
    }
    return false;
}

} // namespace

// Databases referenced from outside the set leave it, and then those that only they held, until none is
// left that something outside holds. The internal database is always held.
PResult PDatabaseRegistry::findUnheldLocked(const PArray<PDatabaseKey>& ids, PArray<PDatabase*>* unheld) {
    unheld->truncate(0);
    for (PDatabaseKey id : ids) {
        PDatabase* database = findLocked(id);
        if (database != nullptr && database != getInternalDatabase() && !unheld->push(database)) {
            return PE_OUT_OF_MEMORY;
        }
    }
    PSpinLockScope idLists(idListLock);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < unheld->size(); i++) {
            const PDatabaseIdEntry* entry = (*unheld)[i]->getReferenceList();
            while (entry != nullptr && entry->id != 0 && contains(*unheld, entry->id)) {
                entry = entry->next;
            }
            if (entry != nullptr) {
                (*unheld)[i] = (*unheld)[unheld->size() - 1];
                unheld->truncate(unheld->size() - 1);
                changed = true;
                i--;
            }
        }
    }
    return PE_NO_ERROR;
}

// One database at a time leaves the tree under the write lock and is deleted after it: first those nothing
// references any more, and when only a cycle is left, one of it, whose deletion drops its links into the
// rest. Each round looks again at what is registered and who references it, so a database that something
// outside came to reference meanwhile stays.
PResult PDatabaseRegistry::deleteWithDependencies(PDatabaseKey id) {
    PArray<PDatabaseKey> closure;
    {
        ReadLock scope(*this);
        if (!scope.isHeld()) {
            return PE_RESOURCE_UNAVAILABLE;
        }
        PDatabase* start = findLocked(id);
        if (start == nullptr) {
            return PE_NOT_FOUND;
        }
        struct Collect {
            PArray<PDatabaseKey>* ids;
            bool full;
        } collect = {&closure, false};
        const PResult walked = walkLocked(
            start, true,
            [](PDatabase* database, void* context) {
                Collect* into = (Collect*)context;
                into->full |= !into->ids->push(database->getId());
                return !into->full;
            },
            &collect);
        if (walked != PE_NO_ERROR || collect.full) {
            return walked != PE_NO_ERROR ? walked : PE_OUT_OF_MEMORY;
        }
    }
    PArray<PDatabase*> unheld;
    for (bool first = true;; first = false) {
        WriteLock scope(*this);
        if (findUnheldLocked(closure, &unheld) != PE_NO_ERROR) {
            return PE_OUT_OF_MEMORY;
        }
        if (first && !contains(unheld, id)) {
            return PE_INSUFFICIENT_INFORMATION; // still referenced from outside: everything stays
        }
        if (unheld.isEmpty()) {
            return PE_NO_ERROR;
        }
        PDatabase* next = unheld[0];
        for (PDatabase* database : unheld) {
            if (database->getReferenceCount() == 0) {
                next = database;
                break;
            }
        }
        eraseLocked(next);
        scope.release();
        destroy(next);
    }
}

bool PDatabaseRegistry::deleteUnreferencedDatabase() {
    WriteLock scope(*this);
    for (PRedBlackTreeNode* node = firstNode(); node != tree.getNil(); node = tree.successor(node)) {
        PDatabase* database = databaseOf(node);
        if (!database->isPinned() && database->getReferenceCount() == 0 &&
            database != getInternalDatabase()) {
            eraseLocked(database);
            scope.release();
            destroy(database);
            return true;
        }
    }
    return false;
}

PResult PDatabaseRegistry::makeUniqueDatabaseName(char* buffer, const char* name, uint32_t size,
                                                  uint32_t tries) {
    if (buffer == nullptr || name == nullptr) {
        return PE_NULL_POINTER;
    }
    const size_t length = std::strlen(name);
    if (length >= size) {
        return PE_INSUFFICIENT_DATA;
    }
    std::memcpy(buffer, name, length + 1);
    ReadLock scope(*this);
    if (!scope.isHeld()) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    if (findNameLocked(buffer, (uint32_t)length) == nullptr) {
        return PE_NO_ERROR;
    }
    for (uint32_t i = 0; i < tries; i++) {
        const uint32_t value = atomicLoad(&nameCounter);
        const int written = std::snprintf(buffer + length, size - length, "%d", (int)value);
        if (written < 0 || (size_t)written >= size - length) {
            return PE_INSUFFICIENT_DATA;
        }
        if (findNameLocked(buffer, (uint32_t)(length + written)) == nullptr) {
            return PE_NO_ERROR;
        }
        compareAndSwap(&nameCounter, value + 1, value);
    }
    return PE_RESOURCE_UNAVAILABLE;
}

// Each database leaves the tree under the write lock and is deleted after it, since its destructor walks
// the registry.
void PDatabaseRegistry::deleteAllDatabases() {
    unpinAllDatabases();
    while (deleteUnreferencedDatabase()) {
    }
    removeAllUserData();

    for (;;) {
        WriteLock scope(*this);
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
        PLinkResolver::printf("PLinkResolver::terminate: Database %s (%d 0x%p) not unloaded by application "
                              "(from database list)\n",
                              database->getName() != nullptr ? database->getName() : "",
                              (int)database->getId(), (void*)database);
        {
            PSpinLockScope idLists(idListLock);
            for (const PDatabaseIdEntry* entry = database->getReferenceList(); entry != nullptr;
                 entry = entry->next) {
                if (entry->id == 0) {
                    PLinkResolver::printf("\tDependant: Application (%d references)\n", (int)entry->count);
                } else {
                    PLinkResolver::printf("\tDependant: %d (%d references)\n", (int)entry->id,
                                          (int)entry->count);
                }
            }
        }
        destroy(database);
    }
}

} // namespace VRDX
