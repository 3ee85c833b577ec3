#include <sched.h>

#include "engine/core/base/PPrint.h"
#include "engine/core/containers/PPointerList.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/PLinkResolverState.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/platform/PThread.h"

namespace VRDX {

using State = PLinkResolverState;

static const char LOADING_THREAD_NAME[] = "ZephalEngineLoadingThread";
static const uint32_t THREADED_LOADING_THREADS = 2;

// The records of the started loading threads, kept so that shut-down can join them.
static PSpinLock threadsLock;
static PPointerList threadRecords;
static volatile uint32_t threadCount = 0;
static volatile uint32_t quitting = 0;

PLinkResolver::LoadStep PLinkResolver::processRequest(PDatabaseRequest* request) {
    PDatabaseKey id = 0;
    PResult result = PE_NO_ERROR;
    switch (request->getRequestType()) {
    case PDatabaseRequest::LOAD:
        result = findOrLoadDatabase(&id, request->getFileName(), request->getRelativeDatabase(), true);
        // Pinned before done is set: the requester's release, which unpins, comes after done. A database
        // that another thread still reads is pinned once the read has ended; a read that failed has deleted
        // it, and the request fails as a load whose database vanished.
        if (id != 0 && pinDatabase(id) == PE_NOT_FOUND) {
            id = 0;
            result = result != PE_NO_ERROR ? result : PE_RESOURCE_UNAVAILABLE;
        }
        break;
    case PDatabaseRequest::DELETE: {
        id = request->getDatabaseId();
        bool deletable;
        {
            PDatabaseReadLock lock(id, false);
            deletable =
                lock.get() != nullptr && !lock.get()->isPinned() && lock.get()->getReferenceCount() == 0;
        }
        if (deletable) {
            result = deleteDatabase(id);
        }
        break;
    }
    default:
        return STEP_IDLE;
    }
    request->finish(id, result);
    return result == PE_NO_ERROR ? STEP_IDLE : STEP_FAILED;
}

// A step that waited on the semaphore has consumed the count of the item it takes; one that did not takes
// that count back without blocking.
PLinkResolver::LoadStep PLinkResolver::processRequests(bool blocking) {
    if (blocking) {
        (void)PSemaphore::wait(getRequestSemaphore());
        if (atomicLoad(&quitting) != 0) {
            return STEP_IDLE;
        }
    }
    if (PLinkRequestBase* link = takePendingRequest(!blocking)) {
        return resolveTakenRequest(link) == PE_NO_ERROR ? STEP_RESOLVED : STEP_FAILED;
    }
    PDatabaseRequest* request = PDatabaseRequest::takeNext();
    if (request == nullptr) {
        return STEP_IDLE;
    }
    if (!blocking) {
        State::takeBackCount();
    }
    return processRequest(request);
}

uint32_t PLinkResolver::loadingThreadMain(void*) {
    while (atomicLoad(&quitting) == 0) {
        if (processRequests(true) == STEP_FAILED) {
            printf("Sub Thread: Failed to resolve link (Last error: %s)", getLastErrorReport());
        }
    }
    return 0;
}

PResult PLinkResolver::startLoadingThreads(uint32_t count) {
    PSpinLockScope scope(threadsLock);
    while (atomicLoad(&threadCount) < count) {
        PPointerList::Node* slot = threadRecords.pushBack(nullptr);
        if (slot == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        PThread* record = nullptr;
        const PResult result = PThread::create(&record, 0, loadingThreadMain, nullptr,
                                               PThread::PRIORITY_BELOW_NORMAL, LOADING_THREAD_NAME);
        if (result != PE_NO_ERROR) {
            threadRecords.remove(slot);
            return result;
        }
        slot->value = record;
        atomicAdd(&threadCount, 1);
    }
    return PE_NO_ERROR;
}

// Each thread wakes for one of the extra counts, or finishes the step it is in, and sees the flag.
void PLinkResolverState::stopLoadingThreads() {
    PSpinLockScope scope(threadsLock);
    const uint32_t count = atomicLoad(&threadCount);
    if (count == 0) {
        return;
    }
    atomicStore(&quitting, 1);
    for (uint32_t i = 0; i < count; i++) {
        releaseCount();
    }
    for (PPointerList::Node* node = threadRecords.getFirst(); node->next != nullptr; node = node->next) {
        (void)PThread::waitForExit((PThread*)node->value, nullptr);
        (void)PThread::destroy((PThread*)node->value);
    }
    threadRecords.clear();
    atomicStore(&threadCount, 0);
    atomicStore(&quitting, 0);
}

uint32_t getLoadingThreadCount() {
    return atomicLoad(&threadCount);
}

static uint32_t countList(uint32_t list) {
    PSpinLockScope scope(State::lists[list].lock);
    return State::lists[list].count();
}

uint32_t getPendingLinkRequestCount() {
    return countList(State::PENDING);
}

uint32_t getFailedLinkRequestCount() {
    return countList(State::FAILED);
}

uint32_t getResolvingLinkRequestCount() {
    return countList(State::RESOLVING);
}

uint32_t getTrackedLinkCount() {
    return countList(State::TRACKED);
}

// Both lists under their locks at once: a loading step moves a request from one to the other under both,
// and keeps it on the resolving list until its effects (the files it loaded, the fix-ups it ran) are done.
static bool loadingIdle() {
    PSpinLockScope pending(State::lists[State::PENDING].lock);
    PSpinLockScope resolving(State::lists[State::RESOLVING].lock);
    return State::lists[State::PENDING].head == nullptr && State::lists[State::RESOLVING].head == nullptr;
}

PResult processLoadRequests(bool* failed, bool threaded, PLoadProgressListener* listener) {
    bool unused = false;
    bool& anyFailed = failed != nullptr ? *failed : unused;
    anyFailed = false;
    bool onThreads = threaded || getLoadingThreadCount() != 0;
    // Without a loading thread to wait for, the steps run here.
    if (onThreads && PLinkResolver::startLoadingThreads(THREADED_LOADING_THREADS) != PE_NO_ERROR) {
        onThreads = getLoadingThreadCount() != 0;
    }
    if (onThreads) {
        while (!loadingIdle()) {
            sched_yield();
        }
        anyFailed = getFailedLinkRequestCount() != 0;
    } else {
        for (;;) {
            const PLinkResolver::LoadStep step = PLinkResolver::processRequests(false);
            if (step == PLinkResolver::STEP_IDLE) {
                break;
            }
            anyFailed |= step == PLinkResolver::STEP_FAILED;
            if (listener != nullptr) {
                listener->progress(getPendingLinkRequestCount(), getFailedLinkRequestCount(),
                                   getResolvingLinkRequestCount(), getTrackedLinkCount());
            }
        }
    }
    PLinkRequestBase::trimPool();
    return anyFailed ? PE_UNKNOWN_ERROR : PE_NO_ERROR;
}

} // namespace VRDX
