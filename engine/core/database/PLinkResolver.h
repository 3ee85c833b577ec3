#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkProxy.h"

namespace VRDX {

class PDatabaseRequest;
class PDatabaseTraversal;
class PLinkRequestTraversal;
class PSemaphore;
class PStream;
class PString;

// Called for each database of a graph walk; false stops the walk.
typedef bool (*PDatabaseWalkCallback)(PDatabase* database, void* context);

/*
===============================================================================

    PLinkResolver

    Turns link texts into pointers and keeps the engine's databases.

    Links. A link text is "#id" (an object of the owner's database),
    "file#id" (an object of the database loaded from file) or "file" (the
    object "object" of that database). requestLink sets a link into the
    owner's database at once when the object exists; any other link becomes
    a request on the pending list (newest first), counted as pending by the
    owner's database, until a loading step resolves it (takePendingRequest,
    resolveTakenRequest) or resolveRequests finds it for a database just
    loaded. Failed requests wait on the failed list until retried or
    released. A member only ever holds an object of its target type (or a
    subtype): a target of another type is refused with 20, and a link text
    naming one does not resolve. Every link across databases is booked in both: the target's
    database counts a reference, the owner's lists a dependency.

    With link tracking on, resolved links are kept as records on the
    tracked list; with it off, the completeness flag drops at the first
    link made, and operations that need every link recorded refuse.

    Registry. Every database sits in one tree ordered by id. Walks along
    dependencies or references visit each database once, depth first;
    read locks spread along dependencies; a database whose whole
    dependency closure has no pending link is complete, and its fix-ups
    (and those of every database that links to it and is complete too)
    run. Databases nothing references can be deleted.

    Locks: each request list has a spin lock, taken in the order pending,
    resolving, failed, tracked. Completion, fix-ups and the release of a
    pending link never run under a list lock. The tree has a reader/writer
    lock whose reader bits come from the engine-wide reader mask.

    deleteDatabase does not wait for PDatabaseReadLock holders: a caller
    that may race with readers takes the database's writer lock first.

    The operations are a front: the state behind them is one engine-wide
    object that engine start-up creates and shut-down destroys
    (createDatabaseState, PDatabaseTypes.h), made of the registry, the
    link requests and their tracking, the search paths, the scene-file
    loader, the queued database requests and the loading threads
    (engine/core/database/internal/). Outside start-up and shut-down the
    operations find nothing and do nothing: PE_NOT_INITIALIZED, null or
    0.

===============================================================================
*/
class PLinkResolver {
public:
    // Engine start-up and shut-down. initialize empties every list and makes the path list; terminate
    // deletes what the application left, reporting each database and request.
    static PResult initialize();
    static void terminate();

    // Links.
    static PResult requestLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy);
    static PResult setLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target);
    static PResult releaseLink(PObject* owner, const PLinkProxyBase& proxy);
    static PResult copyLink(const PLinkProxyBase& source, const PLinkProxyBase& destination);
    static PResult getLinkString(PString* text, const PLinkProxyBase& proxy);
    static PResult assignLink(PObject* owner, const PLinkProxyBase& proxy, PObject* target);
    static PResult resolveLocalLink(PDatabase* database, const char* id, PObject* owner,
                                    const PLinkProxyBase& proxy, PObject** target);
    static PResult resolveLinkRequest(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                                      bool addTrackingRecord);

    template <typename T> static PResult requestLink(PObject* owner, const char* linkText, T** member) {
        return requestLink(owner, linkText, PLinkProxy<T>(member));
    }
    template <typename T> static PResult releaseLink(PObject* owner, T** member) {
        return releaseLink(owner, PLinkProxy<T>(member));
    }
    template <typename T> static PResult setLink(T** member, PObject* owner, PObject* target) {
        return setLink(PLinkProxy<T>(member), owner, target);
    }
    template <typename T> static PResult copyLink(T** source, T** destination) {
        return copyLink(PLinkProxy<T>(source), PLinkProxy<T>(destination));
    }

    // Request lists. A loading step takes the newest pending request onto the resolving list
    // (takeCount: also take back its count of the request semaphore, for a step that did not wait on
    // it) and then finishes it: the request resolves, or moves to the failed list (its result).
    static PLinkRequestBase* takePendingRequest(bool takeCount);
    static PResult resolveTakenRequest(PLinkRequestBase* request);
    // Every pending request at once, as a run of single steps would take them (newest first, the request
    // semaphore's counts taken back), resolved in batches: the requests of one owner's database into one
    // file share one look-up of the file and one read lock of the target database (that database alone).
    // Requests that the resolution adds (links of files it loads) are taken too, after the batch they came
    // in. PE_NO_ERROR when every request resolved, otherwise the last failure's result (the failed ones
    // wait on the failed list); resolved (when not null) counts those that resolved.
    static PResult resolvePendingRequests(uint32_t* resolved);
    enum RequestList : uint32_t { PENDING_LIST = 0, FAILED_LIST = 1 };
    static PResult resolveRequests(RequestList list, PDatabase* database);
    static PResult resolveRequestsForDatabase(PDatabase* database);
    static void retryFailedLinks();
    static void traverseLinkRequests(PLinkRequestTraversal& visitor);
    static void traversePendingRequests(PLinkRequestTraversal& visitor);
    static void traverseFailedRequests(PLinkRequestTraversal& visitor);
    static void traverseResolvingRequests(PLinkRequestTraversal& visitor);
    static void traverseTrackedRequests(PLinkRequestTraversal& visitor);
    static PSemaphore* getRequestSemaphore(); // made on first use; null without memory

    // Tracking. Switched on before the first link is made, it lets these see every link: count,
    // retarget and move answer PE_INSUFFICIENT_INFORMATION once any link has gone unrecorded.
    static void setLinkTracking(bool on);
    static bool isLinkTracking();
    static bool isTrackingComplete(); // every link made so far has a tracked record
    static void clearTrackingComplete();
    static PResult countLinksToObject(uint32_t* count, const PObject* object);
    static PResult retargetLinks(PObject* from, PObject* to); // a bookkeeping failure ends it
    static PResult releaseLinksToObject(PObject* object);     // PE_NOT_FOUND when no link pointed at it
    // Into another database with the objects it owns, links and database bookkeeping following; needs the
    // writer locks of both databases. PE_UNSUPPORTED while objects come from instance pools, PE_INVALID_VALUE
    // an owned object, PE_DUPLICATE_NAME already there.
    static PResult moveObject(PObject* object, PDatabase* destination);

    // Databases by file name: the bytes after the last '/' or '\\' up to the first '#' name a registered
    // database, or, when asked, the file to load (below the relative database's folder and the search
    // paths; a part that leaves them is refused with PE_ACCESS_DENIED).
    static PResult findOrLoadDatabase(PDatabaseKey* id, const char* filePart, PDatabase* relativeDatabase,
                                      bool load);
    static const char* internPath(const char* path); // null without memory

    // Search locations and files. A path is a URL prefix ("file:Assets"); high-priority
    // paths are tried before the database's own folder, the others after it. Paths change only while no
    // load runs. openFile: an open stream for the name, tried as an absolute URL, then against each
    // high-priority path, the database's base path and each fallback path, with the name's folder part
    // appended; null when none opens. OPEN_READ opens for reading through the stream filters.
    enum : uint32_t { OPEN_READ = 1 };
    static PResult addSearchPath(const char* path, bool highPriority); // PE_OUT_OF_MEMORY without memory
    // PE_INVALID_VALUE when no entry was there
    static PResult removeSearchPath(const char* path);
    static PStream* openFile(const char* name, uint32_t flags, PDatabase* database);
    // A new database named after the stream's file, with the stream's folder URL as its base path, read from
    // the stream and marked loaded. PE_RESOURCE_UNAVAILABLE when it vanished; a failed read deletes it and is
    // the result.
    static PResult loadDatabase(PDatabaseKey* id, PStream* stream);

    // Loading steps. One step resolves the newest pending link request or, when
    // there is none, processes the first queued database request; blocking waits on the request
    // semaphore first. The loading threads run blocking steps until engine shut-down stops and joins them.
    enum LoadStep : uint32_t { STEP_RESOLVED = 0, STEP_IDLE = 1, STEP_FAILED = 2 };
    static LoadStep processRequests(bool blocking); // STEP_IDLE: nothing queued, or a database request done
    static LoadStep processRequest(PDatabaseRequest* request); // STEP_IDLE done, STEP_FAILED its result not 0
    static PResult startLoadingThreads(uint32_t count);        // until count threads have been started
    static uint32_t loadingThreadMain(void* context);

    // Registry.
    static PResult addDatabase(PDatabase* database);
    static PDatabase* findDatabase(PDatabaseKey id);
    static PDatabaseKey getNextDatabaseId(PDatabaseKey id);
    // Waits for a database's load hold no registry lock: the waiter looks the database up again afterwards
    // and finds nothing when a failed load deleted it. markLoaded and every deletion wake the waiters.
    static PDatabase* lockDatabase(PDatabaseKey id, bool waitUntilLoaded);
    // Until no loader reads the database any more (it is loaded, or was never read from a file): PE_NOT_FOUND
    // when a failed read deleted it meanwhile, PE_RESOURCE_UNAVAILABLE without a reader bit. pinDatabase then
    // pins it under the tree lock, where the deletion of a failed read cannot overtake it.
    static PResult waitUntilRead(PDatabaseKey id);
    static PResult pinDatabase(PDatabaseKey id);
    static PDatabase* readLockDatabase(PDatabaseKey id, bool waitUntilLoaded, uint32_t readerBit);
    static void readUnlockDatabase(PDatabase* database, uint32_t readerBit);
    static void shareReaderBits(PDatabase* database, uint32_t readerBits);
    static uint32_t getReferrerReaderBits(PDatabase* database);
    static bool isReferencedBy(PDatabase* database, PDatabaseKey id);
    static PResult forEachDependency(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                                     void* context, bool waitUntilLoaded);
    static PResult forEachReference(PDatabase* database, PDatabaseKey id, PDatabaseWalkCallback callback,
                                    void* context, bool waitUntilLoaded);
    static void wakeLoadWaiters();
    static PResult completeDatabase(PDatabase* database);
    static uint32_t countPendingLinks(PDatabaseKey id);
    static void traverseAllDatabases(PDatabaseTraversal& visitor);
    static void removeAllUserData();
    static void unpinAllDatabases();
    static PResult deleteDatabase(PDatabaseKey id); // 7 still referenced, 19 none
    static bool deleteUnreferencedDatabase();
    static PResult makeUniqueDatabaseName(char* buffer, const char* name, uint32_t size, uint32_t tries);
    static uint32_t getRegisteredCount();

    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    friend class PLinkTracking; // moves an object's owned objects after it
    class PDatabaseTraversalMoveObject;
};

} // namespace VRDX
