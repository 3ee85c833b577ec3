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

namespace {

uint32_t hashName(const char* name, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++) {
        hash = (hash ^ (uint8_t)name[i]) * 16777619u;
    }
    return hash;
}

const size_t FIRST_NAME_BUCKETS = 64;

} // namespace

PDatabase* PDatabaseRegistry::findNameLocked(const char* name, uint32_t length) const {
    if (nameIndex.isEmpty()) {
        return nullptr;
    }
    const uint32_t hash = hashName(name, length);
    PDatabase* first = nullptr;
    for (PDatabaseListEntry* entry = nameIndex[hash & (nameIndex.size() - 1)]; entry != nullptr;
         entry = entry->nextWithNameHash) {
        PDatabase* database = static_cast<PDatabase*>(entry);
        const char* databaseName = database->getName();
        if (entry->nameHash == hash && databaseName != nullptr && std::strlen(databaseName) == length &&
            std::memcmp(databaseName, name, length) == 0 &&
            (first == nullptr || database->getId() < first->getId())) {
            first = database;
        }
    }
    return first;
}

void PDatabaseRegistry::indexName(PDatabase* database) {
    const size_t oldSize = nameIndex.size();
    if (indexedNames >= oldSize) {
        const size_t newSize = oldSize == 0 ? FIRST_NAME_BUCKETS : oldSize * 2;
        if (nameIndex.extend(newSize - oldSize) != nullptr) {
            PDatabaseListEntry* all = nullptr;
            for (size_t i = 0; i < oldSize; i++) {
                while (PDatabaseListEntry* entry = nameIndex[i]) {
                    nameIndex[i] = entry->nextWithNameHash;
                    entry->nextWithNameHash = all;
                    all = entry;
                }
            }
            for (size_t i = 0; i < newSize; i++) {
                nameIndex[i] = nullptr;
            }
            while (all != nullptr) {
                PDatabaseListEntry* next = all->nextWithNameHash;
                PDatabaseListEntry*& head = nameIndex[all->nameHash & (newSize - 1)];
                all->nextWithNameHash = head;
                head = all;
                all = next;
            }
        }
    }
    if (nameIndex.isEmpty()) {
        return; // without memory for the first table the database is not found by name
    }
    const char* name = database->getName();
    database->nameHash = name != nullptr ? hashName(name, std::strlen(name)) : 0;
    PDatabaseListEntry*& head = nameIndex[database->nameHash & (nameIndex.size() - 1)];
    database->nextWithNameHash = head;
    head = database;
    indexedNames++;
}

void PDatabaseRegistry::unindexName(PDatabase* database) {
    if (nameIndex.isEmpty()) {
        return;
    }
    PDatabaseListEntry* entry = database;
    for (PDatabaseListEntry** link = &nameIndex[entry->nameHash & (nameIndex.size() - 1)]; *link != nullptr;
         link = &(*link)->nextWithNameHash) {
        if (*link == entry) {
            *link = entry->nextWithNameHash;
            entry->nextWithNameHash = nullptr;
            indexedNames--;
            return;
        }
    }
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
    noteDependencyChange();
    indexName(database);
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

// Finds the database and, once it is loaded when asked, runs lock on it under the tree read lock; waits for the
// load holding no registry lock. Null when there is no such database.
template <typename Lock>
PDatabase* PDatabaseRegistry::lockWhenLoaded(PDatabaseKey id, bool waitUntilLoaded, Lock lock) {
    for (;;) {
        const uint64_t generation = waitUntilLoaded ? PEvent::getGeneration(getLoadWaitEvent()) : 0;
        {
            ReadLock scope(*this);
            PDatabase* database = scope.isHeld() ? findLocked(id) : nullptr;
            if (database == nullptr) {
                return nullptr;
            }
            if (!waitUntilLoaded || database->isLoaded()) {
                lock(database);
                return database;
            }
        }
        waitForLoadSince(generation);
    }
}

PDatabase* PDatabaseRegistry::lockDatabase(PDatabaseKey id, bool waitUntilLoaded) {
    return lockWhenLoaded(id, waitUntilLoaded, [](PDatabase* database) {
        (void)database->getLock().lockWrite(); // waits until it is granted
    });
}

PDatabase* PDatabaseRegistry::readLockOne(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit) {
    return lockWhenLoaded(id, waitUntilLoaded, [readerBit](PDatabase* database) {
        (void)database->getLock().lockRead(readerBit); // waits until it is granted
    });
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

uint64_t PDatabaseRegistry::takeWalkMark() {
    return ++lastWalkMark;
}

// Under the id-list lock. Each start not met yet, then what it reaches, depth first in the order of the
// lists, go to out, each once: a database met carries the mark. With within non-zero, only databases that
// carry within are entered (a walk inside what an earlier walk met). With pendingMet non-null the walk
// stops at the first database met that has a pending link, and sets it. False without memory.
bool PDatabaseRegistry::collectLocked(PDatabase* const* starts, size_t count, bool dependencies, uint64_t mark,
                                      uint64_t within, PArray<PDatabase*>* out, bool* pendingMet) {
    PArray<PDatabase*> stack;
    const auto enters = [&](const PDatabase* database) {
        return within != 0 ? database->walkMark == within : database->walkMark != mark;
    };
    for (size_t i = 0; i < count; i++) {
        if (!enters(starts[i])) {
            continue;
        }
        starts[i]->walkMark = mark;
        if (!stack.push(starts[i])) {
            return false;
        }
        while (!stack.isEmpty()) {
            PDatabase* current = stack[stack.size() - 1];
            stack.truncate(stack.size() - 1);
            if (!out->push(current)) {
                return false;
            }
            if (pendingMet != nullptr) {
                uint32_t pending = 0;
                (void)current->getPendingLinkCount(&pending); // cannot fail
                if (pending != 0) {
                    *pendingMet = true;
                    return true;
                }
            }
            const PDatabaseIdEntry* entry =
                dependencies ? current->getDependencyList() : current->getReferenceList();
            for (; entry != nullptr; entry = entry->next) {
                PDatabase* database = entry->id != 0 ? findLocked(entry->id) : nullptr;
                if (database != nullptr && enters(database)) {
                    database->walkMark = mark;
                    if (!stack.push(database)) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// What collectLocked gives for a dependency walk from start, in its order, from a remembered closure when
// nothing has changed since it was collected (every frame read-locks the same database, whose closure
// otherwise costs a tree lookup per entry). A closure that cannot be remembered is only not remembered.
bool PDatabaseRegistry::dependencyClosureLocked(PDatabase* start, PArray<PDatabase*>* out) {
    const uint64_t changes = dependencyChanges.load(std::memory_order_relaxed);
    for (const DependencyClosure& closure : closures) {
        if (closure.start == start && closure.changes == changes) {
            if (!out->reserve(out->size() + closure.members.size())) {
                return false;
            }
            for (PDatabase* member : closure.members) {
                (void)out->push(member); // reserved
            }
            return true;
        }
    }
    const size_t first = out->size();
    if (!collectLocked(&start, 1, true, takeWalkMark(), 0, out)) {
        return false;
    }
    DependencyClosure& slot = closures[nextClosure];
    nextClosure = (nextClosure + 1) % REMEMBERED_CLOSURES;
    slot.start = nullptr;
    slot.members.truncate(0);
    if (slot.members.reserve(out->size() - first)) {
        for (size_t i = first; i < out->size(); i++) {
            (void)slot.members.push((*out)[i]); // reserved
        }
        slot.start = start;
        slot.changes = changes;
    }
    return true;
}

// The walk itself, under the caller's tree read lock, from a registered start database: the closure is
// collected under the id-list lock, the callback runs after it.
PResult PDatabaseRegistry::walkLocked(PDatabase* start, bool dependencies, PDatabaseWalkCallback callback,
                                      void* context) {
    PArray<PDatabase*> visited;
    {
        PSpinLockScope idLists(idListLock);
        if (!(dependencies ? dependencyClosureLocked(start, &visited)
                           : collectLocked(&start, 1, false, takeWalkMark(), 0, &visited))) {
            return PE_OUT_OF_MEMORY;
        }
    }
    for (size_t i = 0; i < visited.size() && callback(visited[i], context); i++) {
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

// The database and every database that links to it, directly or through others, get their fix-ups run
// when nothing in their dependency closure waits for a link. Under one id-list lock: a walk of the
// database's own dependencies, which ends at the first pending link (a chain loaded from its start meets
// one at once), then the linkers, everything they depend on, and back from the pending ones among those to
// the linkers they hold up. The fix-ups run after, with the tree still read-locked: they must not create or delete databases. A
// completion that cannot run (no reader bit, the database gone) runs nothing.
PResult PDatabaseRegistry::completeDatabase(PDatabase* database) {
    ReadLock scope(*this);
    if (!scope.isHeld() || findLocked(database->getId()) != database) {
        return PE_NO_ERROR;
    }
    PArray<PDatabase*> linkers;
    PArray<PDatabase*> closure;
    PArray<PDatabase*> pending;
    PArray<PDatabase*> blocked;
    {
        PSpinLockScope idLists(idListLock);
        bool held = false;
        if (!collectLocked(&database, 1, true, takeWalkMark(), 0, &blocked, &held)) {
            return PE_OUT_OF_MEMORY;
        }
        if (held) {
            return PE_NO_ERROR;
        }
        blocked.truncate(0);
        const uint64_t linkerMark = takeWalkMark();
        const uint64_t closureMark = takeWalkMark();
        const uint64_t blockedMark = takeWalkMark();
        if (!collectLocked(&database, 1, false, linkerMark, 0, &linkers) ||
            !collectLocked(linkers.data(), linkers.size(), true, closureMark, 0, &closure)) {
            return PE_OUT_OF_MEMORY;
        }
        for (PDatabase* member : closure) {
            uint32_t count = 0;
            (void)member->getPendingLinkCount(&count); // cannot fail
            if (count != 0 && !pending.push(member)) {
                return PE_OUT_OF_MEMORY;
            }
        }
        if (!collectLocked(pending.data(), pending.size(), false, blockedMark, closureMark, &blocked)) {
            return PE_OUT_OF_MEMORY;
        }
        if (database->walkMark == blockedMark) {
            return PE_NO_ERROR;
        }
        size_t ready = 0;
        for (PDatabase* linker : linkers) {
            if (linker->walkMark != blockedMark) {
                linkers[ready++] = linker;
            }
        }
        linkers.truncate(ready);
    }
    PResult last = PE_NO_ERROR;
    for (PDatabase* linker : linkers) {
        const PResult result = linker->runFixups();
        if (result != PE_NO_ERROR) {
            last = result;
        }
    }
    return last;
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
    noteDependencyChange();
    unindexName(database);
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

// Under the write lock and the id-list lock, every member of the closure carrying closureMark: the internal
// database, and any member that the application, an unregistered database or a database outside the
// closure references, is held; so is whatever a held one links to. unheld gets the rest in the order they
// can go in, linkers before what they link to (a member of a cycle first when only cycles are left).
PResult PDatabaseRegistry::findUnheldLocked(const PArray<PDatabase*>& closure, uint64_t closureMark,
                                            PArray<PDatabase*>* unheld) {
    const uint64_t heldMark = takeWalkMark();
    PArray<PDatabase*> check;
    if (check.extend(closure.size()) == nullptr && !closure.isEmpty()) {
        return PE_OUT_OF_MEMORY;
    }
    for (size_t i = 0; i < closure.size(); i++) {
        check[i] = closure[i];
    }
    while (!check.isEmpty()) {
        PDatabase* database = check[check.size() - 1];
        check.truncate(check.size() - 1);
        if (database->walkMark != closureMark) {
            continue;
        }
        bool held = database == getInternalDatabase();
        for (const PDatabaseIdEntry* entry = database->getReferenceList(); entry != nullptr && !held;
             entry = entry->next) {
            const PDatabase* referrer = entry->id != 0 ? findLocked(entry->id) : nullptr;
            held = referrer == nullptr || referrer->walkMark != closureMark;
        }
        if (!held) {
            continue;
        }
        database->walkMark = heldMark;
        for (const PDatabaseIdEntry* entry = database->getDependencyList(); entry != nullptr;
             entry = entry->next) {
            PDatabase* dependency = entry->id != 0 ? findLocked(entry->id) : nullptr;
            if (dependency != nullptr && dependency->walkMark == closureMark && !check.push(dependency)) {
                return PE_OUT_OF_MEMORY;
            }
        }
    }

    // The unheld members, numbered by their marks: base + index. Each counts its linkers among them; those
    // with none go next, and then what only they held.
    PArray<PDatabase*> members;
    for (PDatabase* database : closure) {
        if (database->walkMark == closureMark && !members.push(database)) {
            return PE_OUT_OF_MEMORY;
        }
    }
    const uint64_t base = lastWalkMark + 1;
    lastWalkMark += members.size() + 1;
    const auto indexOf = [&](PDatabaseKey id) -> size_t {
        const PDatabase* database = id != 0 ? findLocked(id) : nullptr;
        return database != nullptr && database->walkMark >= base && database->walkMark < base + members.size()
                   ? (size_t)(database->walkMark - base)
                   : SIZE_MAX;
    };
    for (size_t i = 0; i < members.size(); i++) {
        members[i]->walkMark = base + i;
    }
    PArray<uint32_t> linkers;
    PArray<size_t> ready;
    if ((linkers.extend(members.size()) == nullptr || !ready.reserve(members.size())) && !members.isEmpty()) {
        return PE_OUT_OF_MEMORY;
    }
    for (size_t i = 0; i < members.size(); i++) {
        linkers[i] = 0;
        for (const PDatabaseIdEntry* entry = members[i]->getReferenceList(); entry != nullptr; entry = entry->next) {
            linkers[i]++;
        }
    }
    unheld->truncate(0);
    if (!unheld->reserve(members.size())) {
        return PE_OUT_OF_MEMORY;
    }
    const uint32_t TAKEN = UINT32_MAX;
    for (size_t i = members.size(); i-- > 0;) {
        if (linkers[i] == 0) {
            linkers[i] = TAKEN;
            (void)ready.push(i);
        }
    }
    for (size_t next = 0; unheld->size() < members.size();) {
        if (ready.isEmpty()) {
            while (linkers[next] == TAKEN) {
                next++;
            }
            linkers[next] = TAKEN;
            (void)ready.push(next);
        }
        const size_t index = ready[ready.size() - 1];
        ready.truncate(ready.size() - 1);
        (void)unheld->push(members[index]);
        for (const PDatabaseIdEntry* entry = members[index]->getDependencyList(); entry != nullptr;
             entry = entry->next) {
            const size_t dependency = indexOf(entry->id);
            if (dependency != SIZE_MAX && linkers[dependency] != TAKEN && --linkers[dependency] == 0) {
                linkers[dependency] = TAKEN;
                (void)ready.push(dependency);
            }
        }
    }
    return PE_NO_ERROR;
}

// The closure is found and sorted under the write lock, and every database of it that nothing outside holds
// leaves the tree in that same step, so nothing can come to reference one of them meanwhile; they are
// deleted after it, linkers before what they link to.
PResult PDatabaseRegistry::deleteWithDependencies(PDatabaseKey id) {
    PArray<PDatabase*> unheld;
    {
        WriteLock scope(*this);
        PDatabase* start = findLocked(id);
        if (start == nullptr) {
            return PE_NOT_FOUND;
        }
        PSpinLockScope idLists(idListLock);
        PArray<PDatabase*> closure;
        const uint64_t closureMark = takeWalkMark();
        if (!collectLocked(&start, 1, true, closureMark, 0, &closure) ||
            findUnheldLocked(closure, closureMark, &unheld) != PE_NO_ERROR) {
            return PE_OUT_OF_MEMORY;
        }
        bool startUnheld = false;
        for (PDatabase* database : unheld) {
            startUnheld |= database == start;
        }
        if (!startUnheld) {
            return PE_INSUFFICIENT_INFORMATION; // still referenced from outside: everything stays
        }
        for (PDatabase* database : unheld) {
            eraseLocked(database);
        }
    }
    for (PDatabase* database : unheld) {
        destroy(database);
    }
    return PE_NO_ERROR;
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
