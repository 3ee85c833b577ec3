/*
 * A lock whose word decides ownership, 0 for free and 1 for taken, while the event only puts
 * waiters to sleep and wakes them.
 */
#include "engine/core/platform/PMutex.h"

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PEvent.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

PMutex* PMutex::create() {
    PMutex* mutex = PMemory::create<PMutex>();
    if (mutex == nullptr) {
        return nullptr;
    }
    if (PEvent::create(&mutex->event) != PE_NO_ERROR) {
        PMemory::destroy(mutex);
        return nullptr;
    }
    return mutex;
}

void PMutex::lock(PMutex* mutex) {
    // Waking grants nothing: the thread must still win the swap, or it waits again.
    while (!compareAndSwap(&mutex->word, 1, 0)) {
        (void)PEvent::wait(mutex->event);
        (void)PEvent::reset(mutex->event);
    }
}

void PMutex::unlock(PMutex* mutex) {
    // Cleared before the event is set, so a woken thread can find it free.
    atomicStore(&mutex->word, 0);
    (void)PEvent::set(mutex->event);
}

void PMutex::destroy(PMutex* mutex) {
    if (mutex != nullptr) {
        (void)PEvent::destroy(mutex->event);
        PMemory::destroy(mutex);
    }
}

} // namespace VRDX
