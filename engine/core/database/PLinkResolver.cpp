// The link resolver's static operations: a front over the engine-wide database state and its parts.

#include "engine/core/database/PLinkResolver.h"

#include <cstdarg>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkRequestTraversal.h"
#include "engine/core/database/internal/PDatabaseState.h"

namespace VRDX {

// Looks the engine-wide state up afresh for each use; nothing in this front keeps the pointer
// between operations. Each operation tests the result and hands its arguments to one part of the
// state: requests, tracking, loader, search paths, loading threads or registry. Null means
// start-up has not made the state or shut-down has taken it away, and the operation then answers
// with a neutral value (an error code, null, 0, false or STEP_IDLE) or does nothing. A new
// operation needs the same test, since null is an ordinary answer here.
static PDatabaseState* state() {
    return PDatabaseState::get();
}

// Start-up and shut-down.

PResult PLinkResolver::initialize() {
    // The state must exist already: this function does not create it, it only brings an existing
    // one to its starting condition.
    PDatabaseState* current = state();
    if (current == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // Drops requests left on the lists, so that no later loading step resolves a link asked for
    // before this start. Only the requests part is touched here.
    current->requests.deleteAll();
    return PE_NO_ERROR;
}

void PLinkResolver::terminate() {
    // Without a state this is a silent no-op, so shut-down may call it even when start-up failed
    // before the state was made.
    if (PDatabaseState* current = state()) {
        current->terminate();
    }
}

// Links.

PResult PLinkResolver::requestLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy) {
    // The proxy may be a temporary made by the header's template overload and then dies when the
    // call returns. A request that waits longer carries its own proxy, built on the same member
    // address, so that member has to stay in place until the link is resolved, released or copied
    // elsewhere.
    return state() != nullptr ? state()->requests.requestLink(owner, linkText, proxy) : PE_NOT_INITIALIZED;
}

// The proxy comes before the owner here, while assignLink and releaseLink take the owner first.
PResult PLinkResolver::setLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target) {
    return state() != nullptr ? state()->requests.setLink(proxy, owner, target) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::releaseLink(PObject* owner, const PLinkProxyBase& proxy) {
    return state() != nullptr ? state()->requests.releaseLink(owner, proxy) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::copyLink(const PLinkProxyBase& source, const PLinkProxyBase& destination) {
    return state() != nullptr ? state()->requests.copyLink(source, destination) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::getLinkString(PString* text, const PLinkProxyBase& proxy) {
    // Without a state the text is left as the caller passed it, so the result has to be checked
    // before the text is used.
    return state() != nullptr ? state()->requests.getLinkString(text, proxy) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::assignLink(PObject* owner, const PLinkProxyBase& proxy, PObject* target) {
    return state() != nullptr ? state()->requests.assignLink(owner, proxy, target) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::resolveLocalLink(PDatabase* database, const char* id, PObject* owner,
                                        const PLinkProxyBase& proxy, PObject** target) {
    // The target is not written on the PE_NOT_INITIALIZED path; a caller reads it only after
    // checking the result, or sets it to null beforehand.
    return state() != nullptr ? state()->requests.resolveLocalLink(database, id, owner, proxy, target)
                              : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::resolveLinkRequest(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                                          bool addTrackingRecord) {
    return state() != nullptr
               ? state()->requests.resolveLinkRequest(owner, linkText, proxy, addTrackingRecord)
               : PE_NOT_INITIALIZED;
}

// Request lists.

PLinkRequestBase* PLinkResolver::takePendingRequest(bool takeCount) {
    // A null result must not go on to resolveTakenRequest. Whether takeCount is set depends on the
    // caller: a step that already waited on the request semaphore has used up the count and passes
    // false, otherwise one request would cost two counts.
    return state() != nullptr ? state()->requests.takePending(takeCount) : nullptr;
}

PResult PLinkResolver::resolveTakenRequest(PLinkRequestBase* request) {
    return state() != nullptr ? state()->requests.resolveTaken(request) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::resolvePendingRequests(uint32_t* resolved) {
    // Cleared before the state is looked up, so the caller reads 0 and not an old value even when
    // the answer is PE_NOT_INITIALIZED.
    if (resolved != nullptr) {
        *resolved = 0;
    }
    return state() != nullptr ? state()->requests.resolvePending(resolved) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::resolveRequests(RequestList list, PDatabase* database) {
    return state() != nullptr ? state()->requests.resolveRequests(list, database) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::resolveRequestsForDatabase(PDatabase* database) {
    // The pending list goes first, and the failed list is walked only when that pass succeeds. If
    // the first pass returns PE_OUT_OF_MEMORY, for example, that is the result and the failed
    // requests stay where they are for a later call.
    const PResult result = resolveRequests(PENDING_LIST, database);
    return result == PE_NO_ERROR ? resolveRequests(FAILED_LIST, database) : result;
}

void PLinkResolver::retryFailedLinks() {
    if (PDatabaseState* current = state()) {
        current->requests.retryFailedLinks();
    }
}

void PLinkResolver::traverseLinkRequests(PLinkRequestTraversal& visitor) {
    if (PDatabaseState* current = state()) {
        current->requests.traverseAll(visitor);
    }
}

// Two numberings meet here: list selects one of the state's own lists, visitIndex is the public
// number meant for the visitor. Callers must pair the same name from both enums.
// traverseFailedRequests, for instance, passes PLinkRequests::FAILED with
// PLinkRequestTraversal::FAILED, which is 1, so a visitor shared between several walks can tell
// the lists apart.
static void traverseList(uint32_t list, uint32_t visitIndex, PLinkRequestTraversal& visitor) {
    if (PDatabaseState* current = state()) {
        current->requests.traverseOne(list, visitIndex, visitor);
    }
}

void PLinkResolver::traversePendingRequests(PLinkRequestTraversal& visitor) {
    traverseList(PLinkRequests::PENDING, PLinkRequestTraversal::PENDING, visitor);
}

void PLinkResolver::traverseFailedRequests(PLinkRequestTraversal& visitor) {
    traverseList(PLinkRequests::FAILED, PLinkRequestTraversal::FAILED, visitor);
}

void PLinkResolver::traverseResolvingRequests(PLinkRequestTraversal& visitor) {
    traverseList(PLinkRequests::RESOLVING, PLinkRequestTraversal::RESOLVING, visitor);
}

void PLinkResolver::traverseTrackedRequests(PLinkRequestTraversal& visitor) {
    traverseList(PLinkRequests::TRACKED, PLinkRequestTraversal::TRACKED, visitor);
}

PSemaphore* PLinkResolver::getRequestSemaphore() {
    // Null has two causes, no state or no memory for the semaphore, so a caller tests it before
    // waiting.
    return state() != nullptr ? state()->requests.getSemaphore() : nullptr;
}

// Tracking.

void PLinkResolver::setLinkTracking(bool on) {
    // A call made while there is no state is lost, not remembered: tracking has to be switched on
    // after the state is made and before the first link.
    if (PDatabaseState* current = state()) {
        current->tracking.setOn(on);
    }
}

bool PLinkResolver::isLinkTracking() {
    // False stands for tracking switched off as well as for no state.
    return state() != nullptr && state()->tracking.isOn();
}

bool PLinkResolver::isTrackingComplete() {
    // Without a state the answer is false, the cautious one: a caller that needs every link
    // recorded then refuses to go on instead of trusting an empty record.
    return state() != nullptr && state()->tracking.isComplete();
}

void PLinkResolver::clearTrackingComplete() {
    if (PDatabaseState* current = state()) {
        current->tracking.clearComplete();
    }
}

PResult PLinkResolver::countLinksToObject(uint32_t* count, const PObject* object) {
    // The count is not written without a state, so 0 links and no answer differ only in the
    // result.
    return state() != nullptr ? state()->tracking.countLinksToObject(count, object) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::retargetLinks(PObject* from, PObject* to) {
    return state() != nullptr ? state()->tracking.retargetLinks(from, to) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::releaseLinksToObject(PObject* object) {
    return state() != nullptr ? state()->tracking.releaseLinksToObject(object) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::moveObject(PObject* object, PDatabase* destination) {
    return state() != nullptr ? state()->tracking.moveObject(object, destination) : PE_NOT_INITIALIZED;
}

// Databases by file name, search locations and files.

PResult PLinkResolver::findOrLoadDatabase(PDatabaseKey* id, const char* filePart, PDatabase* relativeDatabase,
                                          bool load) {
    return state() != nullptr ? state()->loader.findOrLoadDatabase(id, filePart, relativeDatabase, load)
                              : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::loadDatabase(PDatabaseKey* id, PStream* stream) {
    return state() != nullptr ? state()->loader.loadDatabase(id, stream) : PE_NOT_INITIALIZED;
}

const char* PLinkResolver::internPath(const char* path) {
    return state() != nullptr ? state()->searchPaths.intern(path) : nullptr;
}

PResult PLinkResolver::addSearchPath(const char* path, bool highPriority) {
    return state() != nullptr ? state()->searchPaths.add(path, highPriority) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::removeSearchPath(const char* path) {
    return state() != nullptr ? state()->searchPaths.remove(path) : PE_NOT_INITIALIZED;
}

PStream* PLinkResolver::openFile(const char* name, uint32_t flags, PDatabase* database) {
    return state() != nullptr ? state()->searchPaths.open(name, flags, database) : nullptr;
}

// Loading steps.

PLinkResolver::LoadStep PLinkResolver::processRequests(bool blocking) {
    // Without a state this returns at once even when blocking is set, because there is no
    // semaphore to wait on. A loop of blocking steps therefore cannot count on this call to put it
    // to sleep outside the state's lifetime.
    return state() != nullptr ? state()->loadingThreads.processRequests(blocking) : STEP_IDLE;
}

PLinkResolver::LoadStep PLinkResolver::processRequest(PDatabaseRequest* request) {
    return state() != nullptr ? state()->loadingThreads.processRequest(request) : STEP_IDLE;
}

PResult PLinkResolver::startLoadingThreads(uint32_t count) {
    return state() != nullptr ? state()->loadingThreads.start(count) : PE_NOT_INITIALIZED;
}

// The state outlives its loading threads: shut-down joins them before it goes.
uint32_t PLinkResolver::loadingThreadMain(void*) {
    // Looked up once and held for the whole run, unlike in the other operations; this relies on
    // the thread being joined before the state is destroyed.
    if (PDatabaseState* current = state()) {
        current->loadingThreads.run();
    }
    // The same 0 is returned whether the run ended or no state was found, so the thread's exit
    // code carries no information.
    return 0;
}

// Registry.

PResult PLinkResolver::addDatabase(PDatabase* database) {
    return state() != nullptr ? state()->registry.add(database) : PE_NOT_INITIALIZED;
}

PDatabase* PLinkResolver::findDatabase(PDatabaseKey id) {
    return state() != nullptr ? state()->registry.find(id) : nullptr;
}

PDatabaseKey PLinkResolver::getNextDatabaseId(PDatabaseKey id) {
    return state() != nullptr ? state()->registry.getNextId(id) : 0;
}

PDatabase* PLinkResolver::lockDatabase(PDatabaseKey id, bool waitUntilLoaded) {
    // Null means that no lock is held, so the caller has nothing to unlock.
    return state() != nullptr ? state()->registry.lockDatabase(id, waitUntilLoaded) : nullptr;
}

PResult PLinkResolver::waitUntilRead(PDatabaseKey id) {
    return state() != nullptr ? state()->registry.waitUntilRead(id) : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::pinDatabase(PDatabaseKey id) {
    return state() != nullptr ? state()->registry.pinDatabase(id) : PE_NOT_INITIALIZED;
}

PDatabase* PLinkResolver::readLockDatabase(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit) {
    // As with lockDatabase, null leaves nothing to release: only a database returned from here
    // goes to readUnlockDatabase.
    return state() != nullptr ? state()->registry.readLockDatabase(id, waitUntilLoaded, readerBit) : nullptr;
}

void PLinkResolver::readUnlockDatabase(PDatabase* database, uint32_t readerBit) {
    if (PDatabaseState* current = state()) {
        current->registry.readUnlockDatabase(database, readerBit);
    }
}

void PLinkResolver::shareReaderBits(PDatabase* database, uint32_t readerBits) {
    if (PDatabaseState* current = state()) {
        current->registry.shareReaderBits(database, readerBits);
    }
}

uint32_t PLinkResolver::getReferrerReaderBits(PDatabase* database) {
    return state() != nullptr ? state()->registry.getReferrerReaderBits(database) : 0;
}

bool PLinkResolver::isReferencedBy(PDatabase* database, PDatabaseKey id) {
    return state() != nullptr && state()->registry.isReferencedBy(database, id);
}

PResult PLinkResolver::forEachDependency(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                                         void* context, bool waitUntilLoaded) {
    // Without a state the callback is never called and the context keeps its preset value. A
    // context that starts as true, like the one of a check for pending links, then still reads
    // true, and only the result shows that no walk took place.
    return state() != nullptr
               ? state()->registry.forEachDependency(database, id, callback, context, waitUntilLoaded)
               : PE_NOT_INITIALIZED;
}

PResult PLinkResolver::forEachReference(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                                        void* context, bool waitUntilLoaded) {
    return state() != nullptr
               ? state()->registry.forEachReference(database, id, callback, context, waitUntilLoaded)
               : PE_NOT_INITIALIZED;
}

void PLinkResolver::wakeLoadWaiters() {
    if (PDatabaseState* current = state()) {
        current->registry.wakeLoadWaiters();
    }
}

PResult PLinkResolver::completeDatabase(PDatabase* database) {
    return state() != nullptr ? state()->registry.completeDatabase(database) : PE_NOT_INITIALIZED;
}

uint32_t PLinkResolver::countPendingLinks(PDatabaseKey id) {
    PDatabase* database = findDatabase(id);
    // The state needs no test of its own here, because findDatabase returns a database only when
    // there is a state. An unknown id gives 0, just like a database with no pending link.
    return database != nullptr ? state()->requests.countPendingLinksOf(database) : 0;
}

void PLinkResolver::traverseAllDatabases(PDatabaseTraversal& visitor) {
    if (PDatabaseState* current = state()) {
        current->registry.traverseAllDatabases(visitor);
    }
}

void PLinkResolver::removeAllUserData() {
    if (PDatabaseState* current = state()) {
        current->registry.removeAllUserData();
    }
}

void PLinkResolver::unpinAllDatabases() {
    if (PDatabaseState* current = state()) {
        current->registry.unpinAllDatabases();
    }
}

PResult PLinkResolver::deleteDatabase(PDatabaseKey id) {
    // Answers PE_NOT_FOUND where the other operations answer PE_NOT_INITIALIZED: without a
    // registry no database has this id, and a caller that takes not found as already gone needs no
    // extra case.
    return state() != nullptr ? state()->registry.deleteDatabase(id) : PE_NOT_FOUND;
}

bool PLinkResolver::deleteUnreferencedDatabase() {
    // False also without a state, so a caller that repeats this until it fails comes to an end.
    return state() != nullptr && state()->registry.deleteUnreferencedDatabase();
}

PResult PLinkResolver::makeUniqueDatabaseName(char* buffer, const char* name, uint32_t size, uint32_t tries) {
    // The buffer is left untouched without a state and may hold no terminated string, so it is
    // read only after the result was checked.
    return state() != nullptr ? state()->registry.makeUniqueDatabaseName(buffer, name, size, tries)
                              : PE_NOT_INITIALIZED;
}

uint32_t PLinkResolver::getRegisteredCount() {
    return state() != nullptr ? state()->registry.getRegisteredCount() : 0;
}

void PLinkResolver::printf(const char* format, ...) {
    va_list args;
    // Variable arguments cannot be passed on as they are, only as a va_list, hence the v form of
    // the print function. Its qualified name selects the engine's own and keeps the C library's
    // out of the choice. No state is looked up, so printing does not depend on start-up.
    va_start(args, format);
    ::VRDX::vprintf(format, args);
    // Must be reached in this same function after va_start; an early return put between the two
    // would break that pairing.
    va_end(args);
}

} // namespace VRDX
