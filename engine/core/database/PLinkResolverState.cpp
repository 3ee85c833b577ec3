/*
 * Holds the state that link resolving shares across threads: the request lists, a semaphore made
 * on first use, the tracking flags, the database loader and a table of interned paths. While
 * tracking is on, a resolved link ends up as a record on the tracked list. Once a link goes
 * unrecorded or records are dropped, the completeness flag falls and nothing raises it again.
 * Database lookup tries the registered databases by bare file name before it turns to the loader.
 */
#include "engine/core/database/PLinkResolverState.h"

#include <cstdarg>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/containers/PPointerList.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PSemaphore.h"

namespace VRDX {

PRequestList PLinkResolverState::lists[LIST_COUNT];

static PSemaphore* requestSemaphore = nullptr;
static PSpinLock semaphoreLock;
static volatile uint32_t tracking = 0;
// Starts at 1 because an empty tracked list leaves nothing out before the first link is resolved.
static volatile uint32_t trackingComplete = 1;
static PDatabaseLoader databaseLoader = nullptr;

// Interned base paths. Databases are created on loading threads too, so the list has a lock.
static PPointerList internedPaths;
static PSpinLock internLock;

PResult PLinkResolver::initialize() {
    // Requests left on a list are deleted unresolved. The scope ends with each pass, so this loop
    // holds one list lock at a time.
    for (PRequestList& list : PLinkResolverState::lists) {
        PSpinLockScope scope(list.lock);
        while (PLinkRequestBase* request = list.popHead()) {
            delete request;
        }
    }
    setDatabaseLoader(PLinkResolverState::loadLinkedDatabase);
    PLinkResolverState::installFileSearch(true);
    return PE_NO_ERROR;
}

PSemaphore* PLinkResolver::getRequestSemaphore() {
    // Held across both the test and the creation, so threads asking at the same moment cannot each
    // create a semaphore.
    PSpinLockScope scope(semaphoreLock);
    if (requestSemaphore == nullptr) {
        (void)PSemaphore::create(&requestSemaphore, 0, PSemaphore::MAX_COUNT);
    }
    return requestSemaphore;
}

void PLinkResolverState::releaseCount() {
    (void)PSemaphore::release(PLinkResolver::getRequestSemaphore(), nullptr);
}

void PLinkResolverState::takeBackCount() {
    (void)PSemaphore::tryWait(PLinkResolver::getRequestSemaphore());
}

// Shut-down: the semaphore goes with the registry.
void PLinkResolverState::destroyRequestSemaphore() {
    PSpinLockScope scope(semaphoreLock);
    (void)PSemaphore::destroy(requestSemaphore);
    // With the pointer null, a later getRequestSemaphore creates a new semaphore instead of
    // handing out the destroyed one.
    requestSemaphore = nullptr;
}

// Pointers handed out by internPath dangle after this. The list ends in a node whose next is null
// and which holds no string, so the loop stops before it.
void PLinkResolverState::freeInternedPaths() {
    PSpinLockScope scope(internLock);
    for (PPointerList::Node* node = internedPaths.getFirst(); node->next != nullptr; node = node->next) {
        PStringPool::get().free(node->value);
    }
    internedPaths.clear();
}

void PLinkResolver::setLinkTracking(bool on) {
    if (!on && atomicLoad(&tracking) != 0) {
        PLinkRequestBase* records;
        {
            PSpinLockScope scope(PLinkResolverState::lists[PLinkResolverState::TRACKED].lock);
            // The chain is detached under the lock and deleted after its release, which keeps the
            // lock short.
            records = PLinkResolverState::lists[PLinkResolverState::TRACKED].head;
            PLinkResolverState::lists[PLinkResolverState::TRACKED].head = nullptr;
        }
        // Dropped records leave links the list no longer knows. If the list was empty nothing is
        // lost, and the flag keeps its value.
        if (records != nullptr) {
            clearTrackingComplete();
        }
        while (records != nullptr) {
            PLinkRequestBase* next = records->next;
            delete records;
            records = next;
        }
    }
    atomicStore(&tracking, on ? 1 : 0);
}

bool PLinkResolver::isLinkTracking() {
    return atomicLoad(&tracking) != 0;
}

bool PLinkResolver::isTrackingComplete() {
    return atomicLoad(&trackingComplete) != 0;
}

void PLinkResolver::clearTrackingComplete() {
    atomicStore(&trackingComplete, 0);
}

PResult PLinkResolverState::recordResolvedLink(PObject* owner, const char* linkText,
                                               const PLinkProxyBase& proxy, PObject* target) {
    if (!PLinkResolver::isLinkTracking()) {
        PLinkResolver::clearTrackingComplete();
        return PE_NO_ERROR;
    }
    PLinkRequestBase* record = proxy.createLinkRequest(owner, linkText);
    if (record == nullptr) {
        PLinkResolver::clearTrackingComplete();
        return PE_OUT_OF_MEMORY;
    }
    // Set before the push, so a reader that holds the list lock never meets this record without
    // its target.
    record->target = target;
    PSpinLockScope scope(lists[TRACKED].lock);
    lists[TRACKED].pushHead(record);
    return PE_NO_ERROR;
}

// The result points into filePart and is not terminated at its end, so it needs the length. For
// "levels/town.pkg#door" with end at the '#', it gives "town.pkg" and 8; a path ending in a
// separator gives length 0.
const char* PLinkResolverState::fileName(const char* filePart, const char* end, uint32_t* length) {
    const char* start = filePart;
    for (const char* c = filePart; c < end; c++) {
        if (*c == '/' || *c == '\\') {
            start = c + 1;
        }
    }
    *length = (uint32_t)(end - start);
    return start;
}

void PLinkResolver::setDatabaseLoader(PDatabaseLoader loader) {
    databaseLoader = loader;
}

PResult PLinkResolver::findOrLoadDatabase(PDatabaseKey* id, const char* filePart, PDatabase* relativeDatabase,
                                          bool load) {
    if (filePart == nullptr || id == nullptr) {
        return PE_NULL_POINTER;
    }
    const char* hash = std::strchr(filePart, '#');
    uint32_t length;
    const char* name = PLinkResolverState::fileName(
        filePart, hash != nullptr ? hash : filePart + std::strlen(filePart), &length);
    // The folder plays no part in this lookup: "a/town.pkg" and "b/town.pkg" both search for
    // "town.pkg". The loader below does get the whole text.
    PDatabase* database = PLinkResolverState::findByFileName(name, length);
    if (database != nullptr) {
        *id = database->getId();
        return PE_NO_ERROR;
    }
    *id = 0;
    if (!load) {
        return PE_NOT_FOUND;
    }
    // Opening and reading the file belongs to the scene loading layer, which installs its loader here.
    // Until then a link into a file that is not loaded finds no file (10) and waits on the failed list.
    if (databaseLoader == nullptr) {
        return PE_FILE_NOT_FOUND;
    }
    return databaseLoader(id, filePart, relativeDatabase);
}

// Equal paths share one copy, which the table owns until freeInternedPaths. Returns null when the
// copy or its list node cannot be made.
const char* PLinkResolver::internPath(const char* path) {
    PSpinLockScope scope(internLock);
    for (PPointerList::Node* node = internedPaths.getFirst(); node->next != nullptr; node = node->next) {
        if (std::strcmp((const char*)node->value, path) == 0) {
            return (const char*)node->value;
        }
    }
    char* copy = PStringPool::get().copyText(path);
    if (copy == nullptr) {
        return nullptr;
    }
    if (internedPaths.pushBack(copy) == nullptr) {
        PStringPool::get().free(copy);
        return nullptr;
    }
    return copy;
}

void PLinkResolver::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ::VRDX::vprintf(format, args);
    va_end(args);
}

} // namespace VRDX
