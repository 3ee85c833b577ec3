#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/internal/PRequestList.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

class PDatabaseState;
class PLinkRequestTraversal;
class PSemaphore;
class PString;

/*
===============================================================================

    PLinkRequests

    The link requests of the engine and their resolution. A link text
    that names an object of the owner's own database that exists already
    is set at once; any other link becomes a request on the pending list
    (newest first) and is counted as pending by the owner's database. A
    loading step takes the newest pending request onto the resolving list
    and resolves it (takePending, resolveTaken): the target's file is
    found or loaded (PSceneFileLoader), read-locked once it is read, and
    the member set; a failed request waits on the failed list until it is
    retried or released. resolveRequests resolves, for a database just
    loaded, the requests that name it.

    Every link across databases is booked in both (assignLink): the
    target's database counts a reference, the owner's lists a dependency.
    With link tracking on (PLinkTracking) resolved links stay as records
    on the tracked list.

    The request semaphore counts queued work: one count per pending
    request and per queued database request; a loading step consumes one
    per item it takes. Each list has its own spin lock, taken in the order
    pending, resolving, failed, tracked; completion, fix-ups and the
    release of a pending link never run under a list lock.

===============================================================================
*/
class PLinkRequests {
public:
    enum : uint32_t { PENDING = 0, RESOLVING = 1, FAILED = 2, TRACKED = 3, LIST_COUNT = 4 };

    explicit PLinkRequests(PDatabaseState& state) : state(state) {}
    ~PLinkRequests(); // deletes what is left on the lists and the semaphore
    PLinkRequests(const PLinkRequests&) = delete;
    PLinkRequests& operator=(const PLinkRequests&) = delete;

    PRequestList& list(uint32_t index) { return lists[index]; }

    // Links.
    PResult requestLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy);
    PResult setLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target);
    PResult releaseLink(PObject* owner, const PLinkProxyBase& proxy);
    PResult copyLink(const PLinkProxyBase& source, const PLinkProxyBase& destination);
    PResult getLinkString(PString* text, const PLinkProxyBase& proxy);
    PResult assignLink(PObject* owner, const PLinkProxyBase& proxy, PObject* target);
    PResult resolveLocalLink(PDatabase* database, const char* id, PObject* owner, const PLinkProxyBase& proxy,
                             PObject** target);
    PResult resolveLinkRequest(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                               bool addTrackingRecord);

    // Loading steps.
    PLinkRequestBase* takePending(bool takeCount);
    PResult resolveTaken(PLinkRequestBase* request);
    // Every pending request, taken in batches (the semaphore's counts with them) and resolved a run at a time
    // (PLinkResolver::resolvePendingRequests). resolvedCount: how many resolved; null ignores it.
    PResult resolvePending(uint32_t* resolvedCount);
    PResult resolveRequests(PLinkResolver::RequestList which, PDatabase* database);
    void retryFailedLinks();
    bool isIdle(); // no request pending or being resolved, both lists seen at once

    // For a database that begins its destruction: when no request is pending, being resolved or failed (the
    // three lists seen at once), the count of requests listed so far, else NO_MARK. Every request enters the
    // lists through the pending list, so while the count stays at the mark no member of the database's
    // objects has a request listed (one made for such a member on another thread before the release would
    // have been counted before it), and releaseLink passes the lists over for the database's objects.
    static constexpr uint64_t NO_MARK = UINT64_MAX;
    uint64_t markQuiet();

    void traverseAll(PLinkRequestTraversal& visitor);
    void traverseOne(uint32_t index, uint32_t visitIndex, PLinkRequestTraversal& visitor);
    uint32_t count(uint32_t index);
    uint32_t countPendingLinksOf(PDatabase* database); // pending and resolving requests of its objects

    // The request semaphore, made on first use (null without memory). One count back never blocks: a
    // loading thread may have consumed the count already (it waits before it takes the list lock).
    PSemaphore* getSemaphore();
    void releaseCount();
    void takeBackCount(uint32_t count = 1); // as many of them as are there, in one step

    // A database leaves: the pending and failed requests of its objects are deleted (each pending one takes
    // back its count); one being resolved is marked dead (no owner) for its loading step to drop.
    void dropRequestsOf(PDatabase* database);
    // Shut-down: the pending links and tracked records left are reported, then every request is deleted.
    void reportLeftovers();
    void deleteAll();

private:
    static constexpr size_t RUN_BATCH = 256; // requests taken off the pending list at once
    PResult finishTaken(PLinkRequestBase* request, PObject* owner, PResult result);
    // The run at the start of requests (count of them, on the resolving list); how many it took.
    size_t resolveRun(PLinkRequestBase* const* requests, size_t count, uint32_t* resolved, PResult* last);
    // The links of a run found in target (read-locked), set and booked; a result per request.
    void bookRun(PDatabase* target, PDatabase* ownerDatabase, PLinkRequestBase* const* requests,
                 PObject* const* owners, size_t fileLength, size_t run, PResult* results);

    PDatabaseState& state;
    PRequestList lists[LIST_COUNT]; // lock order: the index order above
    std::atomic<uint64_t> listedCount{0}; // requests put on the pending list so far; changed under its lock
    PSemaphore* semaphore = nullptr;
    PSpinLock semaphoreLock;
};

} // namespace VRDX
