#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/containers/PRedBlackTree.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/core/threads/PReadWriteLock.h"

namespace VRDX {

class PDatabaseState;
class PDatabaseTraversal;
class PEvent;

/*
===============================================================================

    PDatabaseRegistry

    Every database of the engine, in one tree ordered by id, with what
    belongs to the whole set of them: the id counter, the count of live
    databases, the internal database, the spin locks of every database's
    pending-link count and id lists, the engine-wide mask of reader bits
    and the event that threads waiting for a database's load sleep on.

    Finding, walking and reading take the tree lock shared with a reader
    bit; adding, deleting and unpinning take it exclusively. The graph
    walks (forEachDependency, forEachReference) visit each database of a
    closure once, depth first, the start first; they collect under the
    id-list lock and call back after it, with the tree still read-locked.
    A database whose dependency closure has no pending link is complete:
    completeDatabase runs its fix-ups and those of every database that
    links to it and is complete too. It walks the linkers once, their
    dependencies once and back from the pending databases once, so a
    completion costs what those closures hold, not the registry's size.

    Beside the tree, a hash index of the names finds a database by its
    file name without looking at the others; a rename goes through
    reindexName so that the index follows it.

    A database leaves the tree under the write lock and is deleted after
    it: its link requests go first (PLinkRequests::dropRequestsOf), then
    its destructor, then the waiters for loads are woken. Internal to the
    database library: the link resolver's static operations are its front.

===============================================================================
*/
class PDatabaseRegistry {
public:
    explicit PDatabaseRegistry(PDatabaseState& state) : state(state) {}
    ~PDatabaseRegistry();
    PDatabaseRegistry(const PDatabaseRegistry&) = delete;
    PDatabaseRegistry& operator=(const PDatabaseRegistry&) = delete;

    // Scoped access to the tree. The read lock takes a reader bit for its life; isHeld is false when no bit
    // was free. The write lock takes the tree exclusively.
    class ReadLock {
    public:
        explicit ReadLock(PDatabaseRegistry& registry);
        ~ReadLock();
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;
        bool isHeld() const { return bit != 0; }

    private:
        PDatabaseRegistry& registry;
        uint32_t bit;
    };
    class WriteLock {
    public:
        explicit WriteLock(PDatabaseRegistry& registry);
        ~WriteLock() { release(); }
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;
        void release(); // early end; the destructor then does nothing

    private:
        PDatabaseRegistry& registry;
        bool held;
    };

    // Databases: their ids, the live count and the internal database.
    PDatabaseKey takeNextKey();
    PDatabaseKey peekNextKey() const;
    void countCreated();
    void countDestroyed();
    uint32_t getDatabaseCount() const;
    PDatabase* getInternalDatabase() const;
    bool setInternalDatabase(PDatabase* database); // false when another is set already
    void forgetInternalDatabase(PDatabase* database);
    PSpinLock& getIdListLock() { return idListLock; }
    // Called by whoever adds or drops a dependency entry, registers or unregisters a database: the
    // dependency closures remembered for the walks are stale from then on.
    void noteDependencyChange() { dependencyChanges.fetch_add(1, std::memory_order_relaxed); }
    PSpinLock& getPendingLock() { return pendingLock; }

    // Reader bits: bits 0 to 30 of one mask, so at most 31 read locks at once.
    uint32_t acquireReaderBit(); // the lowest free bit, 0 when all are taken
    void releaseReaderBit(uint32_t bit);
    uint32_t getReaderBitsInUse();

    PResult add(PDatabase* database);
    PDatabase* find(PDatabaseKey id);
    PDatabase* findByFileName(const char* name, uint32_t length); // the first in id order, or null
    // Runs rename (which changes the database's name) under the write lock, the database out of the name
    // index meanwhile. A database that is not registered is renamed without the index.
    template <typename Rename> void reindexName(PDatabase* database, Rename rename) {
        WriteLock scope(*this);
        const bool registered = findLocked(database->getId()) == database;
        if (registered) {
            unindexName(database);
        }
        rename();
        if (registered) {
            indexName(database);
        }
    }
    PDatabaseKey getNextId(PDatabaseKey id);
    uint32_t getRegisteredCount() const;

    PDatabase* lockDatabase(PDatabaseKey id, bool waitUntilLoaded);
    // The database alone read-locked with the reader bit, not what it depends on: for a step that reads only
    // the database's own objects (a link's resolution), which so walks nothing. Waits for its load when
    // asked, holding no registry lock meanwhile; null when there is no such database. The holder unlocks
    // the database's lock itself.
    PDatabase* readLockOne(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit);
    PResult waitUntilRead(PDatabaseKey id);
    PResult pinDatabase(PDatabaseKey id);
    void wakeLoadWaiters();

    PResult forEachDependency(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                              void* context, bool waitUntilLoaded);
    PResult forEachReference(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                             void* context, bool waitUntilLoaded);
    PDatabase* readLockDatabase(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit);
    void readUnlockDatabase(PDatabase* database, uint32_t readerBit);
    void shareReaderBits(PDatabase* database, uint32_t readerBits);
    uint32_t getReferrerReaderBits(PDatabase* database);
    bool isReferencedBy(PDatabase* database, PDatabaseKey id);
    PResult completeDatabase(PDatabase* database);

    void traverseAllDatabases(PDatabaseTraversal& visitor);
    void removeAllUserData();
    void unpinAllDatabases();
    PResult deleteDatabase(PDatabaseKey id);
    // The database and every database of its dependency closure that nothing outside that closure holds
    // (no other database, not the application), link cycles included: databases that only each other keep
    // go together. PE_INSUFFICIENT_INFORMATION when the database itself is held from outside (nothing is
    // deleted then), PE_NOT_FOUND no such database, PE_OUT_OF_MEMORY, PE_RESOURCE_UNAVAILABLE no reader bit.
    PResult deleteWithDependencies(PDatabaseKey id);
    bool deleteUnreferencedDatabase();
    PResult makeUniqueDatabaseName(char* buffer, const char* name, uint32_t size, uint32_t tries);

    // Shut-down: the unpinned, unreferenced databases go quietly, then every database left is reported and
    // deleted (those nothing links to first).
    void deleteAllDatabases();

private:
    PDatabase* findLocked(PDatabaseKey id) const;
    PDatabase* findNameLocked(const char* name, uint32_t length) const;
    // The name index, under the write lock. Indexing cannot fail: a table that cannot grow keeps longer
    // chains.
    void indexName(PDatabase* database);
    void unindexName(PDatabase* database);
    uint64_t takeWalkMark(); // under the id-list lock
    bool collectLocked(PDatabase* const* starts, size_t count, bool dependencies, uint64_t mark, uint64_t within,
                       PArray<PDatabase*>* out, bool* pendingMet = nullptr);
    bool dependencyClosureLocked(PDatabase* start, PArray<PDatabase*>* out); // under the id-list lock
    PRedBlackTreeNode* firstNode() const;
    void eraseLocked(PDatabase* database);
    // Of a closure whose members carry closureMark, those that nothing outside it holds, in deletion order.
    PResult findUnheldLocked(const PArray<PDatabase*>& closure, uint64_t closureMark,
                             PArray<PDatabase*>* unheld);
    void destroy(PDatabase* database);
    PEvent* getLoadWaitEvent();
    void waitForLoadSince(uint64_t generation);
    template <typename Action> PResult whenRead(PDatabaseKey id, Action action);
    template <typename Lock> PDatabase* lockWhenLoaded(PDatabaseKey id, bool waitUntilLoaded, Lock lock);
    PResult walk(PDatabase* start, PDatabaseKey id, bool dependencies, PDatabaseWalkCallback callback,
                 void* context, bool waitUntilLoaded);
    PResult walkLocked(PDatabase* start, bool dependencies, PDatabaseWalkCallback callback, void* context);

    PDatabaseState& state;
    mutable PRedBlackTree tree;
    PArray<PDatabaseListEntry*> nameIndex; // chains by name hash; the size a power of two or 0
    uint32_t indexedNames = 0;
    uint64_t lastWalkMark = 0; // under the id-list lock
    // The dependency closures of the last few walk starts (a read lock and its unlock walk the same one),
    // each valid while no dependency entry or registration has changed since it was collected. Under the
    // id-list lock; the count changes under the id-list lock or the tree's write lock, and is read under
    // the id-list lock with the tree read-locked.
    struct DependencyClosure {
        PDatabase* start = nullptr;
        uint64_t changes = 0;
        PArray<PDatabase*> members;
    };
    static constexpr size_t REMEMBERED_CLOSURES = 4;
    DependencyClosure closures[REMEMBERED_CLOSURES];
    size_t nextClosure = 0;
    std::atomic<uint64_t> dependencyChanges{0};
    PReadWriteLock treeLock;
    volatile uint32_t registeredCount = 0;
    volatile uint32_t nameCounter = 0; // suffixes of makeUniqueDatabaseName
    volatile uint32_t lastKey = 0;     // the id of the newest database
    volatile uint32_t databaseCount = 0;
    PDatabase* internalDatabase = nullptr; // read and written atomically
    PSpinLock idListLock;
    PSpinLock pendingLock;
    PSpinLock readerMaskLock;
    uint32_t readersInUse = 0;
    // Threads that wait for a database's load sleep on this one event, made on first use, and hold no tree
    // lock while they sleep: the loader of a file that fails deletes its database, which takes the tree
    // exclusively, and a database that may be deleted meanwhile cannot be waited on through its own event.
    // It is set when a database is marked loaded and when a database leaves the registry; each waiter then
    // looks its database up again by id.
    PEvent* loadWaitEvent = nullptr;
    PSpinLock loadWaitEventLock;
};

} // namespace VRDX
