/*
 * Keeps the link bookkeeping between databases: counted lists of the databases that link here
 * (references) and of those this one links to (dependencies), plus the number of links still
 * pending. Both lists go through adjustEntry under the id-list lock. Entries that appear or vanish
 * also move reader bits between database locks, which is done after that lock is released. When
 * the pending count falls to zero, the database is completed.
 */
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

// Every database's pending-link count is changed under one engine-wide spin lock, the registry's.
static PSpinLock& pendingLock() {
    return PDatabaseState::get()->registry.getPendingLock();
}

// Counts one link more (change 1) or less (change -1) with the database id; the caller holds the id-list
// lock. changedList: an entry was added or removed. 13 no entry can be made, 9 no entry to count down.
PResult PDatabase::adjustEntry(PDatabaseIdEntry** list, PDatabaseKey key, int32_t change, bool* changedList) {
    *changedList = false;
    // link is the address of the pointer that leads to the entry, so the head and a middle entry
    // are unlinked alike; it ends on a null pointer when no entry has the id.
    PDatabaseIdEntry** link = list;
    while (*link != nullptr && (*link)->id != key) {
        link = &(*link)->next;
    }
    if (change > 0) {
        if (*link != nullptr) {
            (*link)->count += (uint32_t)change;
            return PE_NO_ERROR;
        }
        PDatabaseIdEntry* entry = (PDatabaseIdEntry*)PMemory::allocate(sizeof(PDatabaseIdEntry));
        if (entry == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        *entry = {*list, (uint32_t)change, key};
        *list = entry;
        *changedList = true;
        return PE_NO_ERROR;
    }
    if (*link == nullptr) {
        return PE_UNKNOWN_ERROR;
    }
    // An entry lives only while its count is above zero: with a count of 2, the first removal
    // leaves 1 and the second unlinks and frees it.
    if (--(*link)->count == 0) {
        PDatabaseIdEntry* entry = *link;
        *link = entry->next;
        PMemory::free(entry);
        *changedList = true;
    }
    return PE_NO_ERROR;
}

PResult PDatabase::addReference(PDatabaseKey key, uint32_t count) {
    PSpinLockScope scope(getIdListLock());
    bool added;
    const PResult result = adjustEntry(&references, key, (int32_t)count, &added);
    if (result == PE_NO_ERROR) {
        // The total moves only with the list, under the same lock, so it stays the sum of the
        // entries' counts.
        referenceCount += count;
    }
    return result;
}

PResult PDatabase::removeReference(PDatabaseKey key) {
    bool removed;
    {
        PSpinLockScope scope(getIdListLock());
        const PResult result = adjustEntry(&references, key, -1, &removed);
        if (result != PE_NO_ERROR) {
            return result;
        }
        referenceCount--;
    }
    // Only the last link from a database can leave reader bits without a holder; while its entry
    // remains, its bits are still accounted for.
    if (removed) {
        releaseUnsharedReaderBits();
    }
    return PE_NO_ERROR;
}

// Reader bits that came along a link that is gone: held on this lock, but neither by a scoped read lock on
// this database nor by any database that still references it.
void PDatabase::releaseUnsharedReaderBits() {
    const uint32_t held = lock.getReaders();
    if (held == 0) {
        return;
    }
    // With held bits 0111 and kept bits 0101, just 0010 is released.
    const uint32_t kept = getReaderBits() | PLinkResolver::getReferrerReaderBits(this);
    if ((held & ~kept) != 0) {
        lock.unlockRead(held & ~kept);
    }
}

PResult PDatabase::addDependency(PDatabaseKey key, uint32_t count) {
    bool added;
    {
        PSpinLockScope scope(getIdListLock());
        const PResult result = adjustEntry(&dependencies, key, (int32_t)count, &added);
        if (result != PE_NO_ERROR) {
            return result;
        }
        // A higher count on an existing entry leaves the dependency graph as it was, so the
        // registry is told only of new entries.
        if (added) {
            PDatabaseState::get()->registry.noteDependencyChange();
        }
    }
    // Readers already holding this database must hold the new dependency too, so their bits are
    // passed on. Further links to the same database pass nothing.
    const uint32_t readers = lock.getReaders();
    if (added && this != getInternalDatabasePointer() && readers != 0) {
        PDatabase* target = PLinkResolver::findDatabase(key);
        if (target != nullptr) {
            PLinkResolver::shareReaderBits(target, readers);
        }
    }
    return PE_NO_ERROR;
}

PResult PDatabase::removeDependency(PDatabaseKey key) {
    PSpinLockScope scope(getIdListLock());
    bool removed;
    const PResult result = adjustEntry(&dependencies, key, -1, &removed);
    // Valid on failure as well: adjustEntry clears the flag before it searches.
    if (removed) {
        PDatabaseState::get()->registry.noteDependencyChange();
    }
    return result;
}

static uint32_t countEntries(const PDatabaseIdEntry* entry) {
    uint32_t count = 0;
    for (; entry != nullptr; entry = entry->next) {
        count++;
    }
    return count;
}

static PResult copyEntries(const PDatabaseIdEntry* entry, PDatabaseKey* ids, uint32_t n) {
    if (ids == nullptr) {
        return PE_NULL_POINTER;
    }
    // Checked before anything is written, so a short array is left untouched rather than partly
    // filled.
    if (countEntries(entry) > n) {
        return PE_INSUFFICIENT_DATA;
    }
    for (uint32_t i = 0; entry != nullptr; entry = entry->next) {
        ids[i++] = entry->id;
    }
    return PE_NO_ERROR;
}

// Counts databases, not links: 2 links from one database and 3 from another give 2 here and 5 from
// getReferenceCount.
uint32_t PDatabase::countReferences() const {
    PSpinLockScope scope(getIdListLock());
    return countEntries(references);
}

// The lock isn't held between countReferences and this call, so the list may have grown since; the
// call then fails and the caller has to count again.
PResult PDatabase::getReferences(PDatabaseKey* ids, uint32_t n) const {
    PSpinLockScope scope(getIdListLock());
    return copyEntries(references, ids, n);
}

uint32_t PDatabase::countDependencies() const {
    PSpinLockScope scope(getIdListLock());
    return countEntries(dependencies);
}

PResult PDatabase::getDependencies(PDatabaseKey* ids, uint32_t n) const {
    PSpinLockScope scope(getIdListLock());
    return copyEntries(dependencies, ids, n);
}

uint32_t PDatabase::getReferenceCount() const {
    PSpinLockScope scope(getIdListLock());
    return referenceCount;
}

void PDatabase::addPendingLink() {
    PSpinLockScope scope(pendingLock());
    pendingLinks++;
}

PResult PDatabase::releasePendingLink() {
    return releasePendingLinks(1);
}

// The completion runs after the lock is released: it runs fix-ups and walks the registry.
PResult PDatabase::releasePendingLinks(uint32_t count) {
    {
        PSpinLockScope scope(pendingLock());
        // A count of zero is refused, as it would otherwise complete a database that has nothing
        // pending. With 3 pending, releasing 2 leaves 1 and returns; releasing 1 more reaches zero
        // and goes on to the completion.
        if (pendingLinks < count || count == 0) {
            return PE_INSUFFICIENT_DATA;
        }
        pendingLinks -= count;
        if (pendingLinks != 0) {
            return PE_NO_ERROR;
        }
    }
    return PLinkResolver::completeDatabase(this);
}

PResult PDatabase::getPendingLinkCount(uint32_t* count) const {
    PSpinLockScope scope(pendingLock());
    *count = pendingLinks;
    return PE_NO_ERROR;
}

} // namespace VRDX
