#include "engine/core/database/internal/PLoadingThreads.h"

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PSemaphore.h"
#include "engine/core/platform/PThread.h"

namespace VRDX {

static const char LOADING_THREAD_NAME[] = "ZephalEngineLoadingThread";

PLinkResolver::LoadStep PLoadingThreads::processRequest(PDatabaseRequest* request) {
    PDatabaseKey id = 0;
    PResult result = PE_NO_ERROR;
    switch (request->getRequestType()) {
    case PDatabaseRequest::LOAD:
        result = state.loader.findOrLoadDatabase(&id, request->getFileName(), request->getRelativeDatabase(),
                                                 true);
        // Pinned before done is set: the requester's release, which unpins, comes after done. A database that
        // another thread still reads is pinned once the read has ended; a read that failed has deleted it,
        // and the request fails as a load whose database vanished.
        if (id != 0 && state.registry.pinDatabase(id) == PE_NOT_FOUND) {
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
            result = state.registry.deleteDatabase(id);
        }
        break;
    }
    default:
        return PLinkResolver::STEP_IDLE;
    }
    request->finish(id, result);
    return result == PE_NO_ERROR ? PLinkResolver::STEP_IDLE : PLinkResolver::STEP_FAILED;
}

// A step that waited on the semaphore has consumed the count of the item it takes; one that did not takes
// that count back without blocking.
PLinkResolver::LoadStep PLoadingThreads::processRequests(bool blocking) {
    if (blocking) {
        (void)PSemaphore::wait(state.requests.getSemaphore()); // without a semaphore the step spins
        if (atomicLoad(&quitting) != 0) {
            return PLinkResolver::STEP_IDLE;
        }
    }
    if (PLinkRequestBase* link = state.requests.takePending(!blocking)) {
        return state.requests.resolveTaken(link) == PE_NO_ERROR ? PLinkResolver::STEP_RESOLVED
                                                                : PLinkResolver::STEP_FAILED;
    }
    PDatabaseRequest* request = state.requestQueue.takeNext();
    if (request == nullptr) {
        return PLinkResolver::STEP_IDLE;
    }
    if (!blocking) {
        state.requests.takeBackCount();
    }
    return processRequest(request);
}

void PLoadingThreads::run() {
    while (atomicLoad(&quitting) == 0) {
        if (processRequests(true) == PLinkResolver::STEP_FAILED) {
            PLinkResolver::printf("Sub Thread: Failed to resolve link (Last error: %s)",
                                  getLastErrorReport());
        }
    }
}

PResult PLoadingThreads::start(uint32_t count) {
    PSpinLockScope scope(threadsLock);
    while (atomicLoad(&threadCount) < count) {
        PPointerList::Node* slot = threadRecords.pushBack(nullptr);
        if (slot == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        PThread* record = nullptr;
        const PResult result = PThread::create(&record, 0, PLinkResolver::loadingThreadMain, nullptr,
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

void PLoadingThreads::stop() {
    PSpinLockScope scope(threadsLock);
    const uint32_t count = atomicLoad(&threadCount);
    if (count == 0) {
        return;
    }
    atomicStore(&quitting, 1);
    for (uint32_t i = 0; i < count; i++) {
        state.requests.releaseCount();
    }
    for (PPointerList::Node* node = threadRecords.getFirst(); node->next != nullptr; node = node->next) {
        (void)PThread::waitForExit((PThread*)node->value, nullptr); // the thread ends on its own
        (void)PThread::destroy((PThread*)node->value);
    }
    threadRecords.clear();
    atomicStore(&threadCount, 0);
    atomicStore(&quitting, 0);
}

uint32_t PLoadingThreads::getCount() const {
    return atomicLoad(&threadCount);
}

} // namespace VRDX
