/*
 * Keeps database requests in a linked list sorted by priority, so taking the next one just pops
 * the head. Callers asking for the same thing share one request through its reference count, and
 * cancel removes it only with the last reference. Allocation and deletion stay outside the spin
 * lock that guards the list.
 */
#include "engine/core/database/internal/PDatabaseRequestQueue.h"

#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

// Equal values are passed over, so requests of one priority keep their order of insertion: a 2 put
// into 1, 2, 5 lands between the 2 and the 5.
void PDatabaseRequestQueue::insertByPriority(PDatabaseRequest* request) {
    PDatabaseRequest** link = &head;
    while (*link != nullptr && (*link)->priority <= request->priority) {
        link = &(*link)->next;
    }
    request->next = *link;
    *link = request;
}

bool PDatabaseRequestQueue::unlink(PDatabaseRequest* request) {
    for (PDatabaseRequest** link = &head; *link != nullptr; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return true;
        }
    }
    return false;
}

// The new request is made before the queue's lock is taken; when an identical request turns out to be
// queued, that one is shared and the new one dropped.
PResult PDatabaseRequestQueue::queue(PDatabaseRequest** out, uint32_t type, const char* name,
                                     PDatabase* relativeDatabase, PDatabaseKey id, uint32_t priority) {
    if (priority > PDatabaseRequest::MAX_PRIORITY) {
        priority = PDatabaseRequest::MAX_PRIORITY;
    }
    char* copy = PStringPool::get().copyText(name);
    if (name != nullptr && copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    POwner<PDatabaseRequest> created(new PDatabaseRequest(type, copy, relativeDatabase, id, priority));
    if (created == nullptr) {
        PStringPool::get().free(copy);
        return PE_OUT_OF_MEMORY;
    }
    PDatabaseRequest* shared = nullptr;
    {
        PSpinLockScope scope(lock);
        for (PDatabaseRequest* r = head; r != nullptr && shared == nullptr; r = r->next) {
            if (r->matches(type, name, id)) {
                shared = r;
            }
        }
        if (shared != nullptr) {
            atomicAdd(&shared->referenceCount, 1);
            // Sharing only moves a request forward: queued at 5 and asked for at 2, it is relinked
            // as 2; asked for at 7, it stays at 5. Insertion overwrites next, so it is unlinked
            // first.
            if (priority < shared->priority) {
                (void)unlink(shared);
                shared->priority = priority;
                insertByPriority(shared);
            }
        } else {
            insertByPriority(created.get());
        }
    }
    if (shared != nullptr) {
        *out = shared;
        return PE_NO_ERROR;
    }
    // Released after the insertion, so a thread woken by this count can find the request.
    state.requests.releaseCount();
    *out = created.release();
    return PE_NO_ERROR;
}

// The semaphore count the request released stays: a loading step woken by it finds nothing and answers
// STEP_IDLE.
PResult PDatabaseRequestQueue::cancel(PDatabaseRequest* request) {
    // Declared before the lock scope and so destroyed after it: the request is deleted with the
    // lock released.
    POwner<PDatabaseRequest> last;
    PSpinLockScope scope(lock);
    PDatabaseRequest* r = head;
    while (r != nullptr && r != request) {
        r = r->next;
    }
    if (r == nullptr) {
        return PE_NOT_FOUND;
    }
    // Adding (uint32_t)-1 wraps around to subtract one: 2 becomes 1 and the request stays queued,
    // 1 becomes 0 and it goes.
    if (atomicAdd(&request->referenceCount, (uint32_t)-1) == 0) {
        (void)unlink(request);
        last.reset(request);
    }
    return PE_NO_ERROR;
}

PDatabaseRequest* PDatabaseRequestQueue::takeNext() {
    PSpinLockScope scope(lock);
    PDatabaseRequest* request = head;
    if (request != nullptr) {
        head = request->next;
        request->next = nullptr;
    }
    return request;
}

void PDatabaseRequestQueue::deleteAll() {
    PDatabaseRequest* requests;
    {
        PSpinLockScope scope(lock);
        requests = head;
        head = nullptr;
    }
    while (requests != nullptr) {
        POwner<PDatabaseRequest> request(requests);
        // Read before the owner deletes the request at the end of this pass.
        requests = request->next;
    }
}

} // namespace VRDX
