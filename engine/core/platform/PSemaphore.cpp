#include "engine/core/platform/PSemaphore.h"

#include "engine/core/platform/PFutex.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/platform/PRecordList.h"

namespace VRDX {

static const uint64_t ONE_SLEEPER = 1ull << 32;

static PRecordList<PSemaphore>& semaphoreList() {
    static PRecordList<PSemaphore> list;
    return list;
}

static uint32_t countOf(uint64_t state) {
    return (uint32_t)state;
}

static uint32_t sleepersOf(uint64_t state) {
    return (uint32_t)(state >> 32);
}

static uint64_t loadState(const PSemaphore* record) {
    return __atomic_load_n(&record->state, __ATOMIC_SEQ_CST);
}

// On failure state is refreshed with what the word holds.
static bool swapState(PSemaphore* record, uint64_t& state, uint64_t newState) {
    return __atomic_compare_exchange_n(&record->state, &state, newState, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

// The half of the state word that holds the count: what sleepers wait on and releasers wake.
static const volatile uint32_t* countWord(const PSemaphore* record) {
    return (const volatile uint32_t*)&record->count;
}

// Takes a count when one is there. The first try guesses the usual state of a semaphore that is waited for
// after its release (one count, nobody asleep): a swap straight away takes the cache line once, where a
// read first would take it twice. Spinners pass guess false, so that they only read until a count comes.
static bool takeCount(PSemaphore* record, bool guess = false) {
    uint64_t state = guess ? 1 : loadState(record);
    while (countOf(state) > 0) {
        if (swapState(record, state, state - 1)) {
            return true;
        }
    }
    return false;
}

// Announces this thread as a sleeper, then either takes a count (giving the announcement back in the same
// swap) or sleeps once and withdraws the announcement; true when a count was taken. A woken waiter that
// finds the count taken by another thread returns false, so that it can spin again before it sleeps:
// while counts keep coming it then takes them without making every release call the system.
static bool sleepOnce(PSemaphore* record) {
    uint64_t state = __atomic_add_fetch(&record->state, ONE_SLEEPER, __ATOMIC_SEQ_CST);
    bool slept = false;
    for (;;) {
        if (countOf(state) > 0) {
            if (swapState(record, state, state - 1 - ONE_SLEEPER)) {
                return true;
            }
        } else if (slept) {
            if (swapState(record, state, state - ONE_SLEEPER)) {
                return false;
            }
        } else {
            futexWait(countWord(record), 0);
            slept = true;
            state = loadState(record);
        }
    }
}

PResult PSemaphore::create(PSemaphore** record, int32_t initialCount, int32_t maximumCount) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    *record = nullptr;
    if (maximumCount > MAX_COUNT) {
        maximumCount = MAX_COUNT;
    }
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        return PPlatform::reportLastError();
    }
    PSemaphore* semaphore = PMemory::create<PSemaphore>();
    if (semaphore == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    semaphore->state = (uint32_t)initialCount;
    semaphore->maximum = maximumCount;
    semaphoreList().append(semaphore);
    *record = semaphore;
    return PE_NO_ERROR;
}

PResult PSemaphore::wait(PSemaphore* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!takeCount(record, true)) {
        while (!sleepOnce(record)) {
        }
    }
    return PE_NO_ERROR;
}

PResult PSemaphore::waitSpinning(PSemaphore* record, uint32_t spinNanoseconds) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    if (takeCount(record, true)) {
        return PE_NO_ERROR;
    }
    while (!spinFor(spinNanoseconds, [record] { return takeCount(record); })) {
        if (sleepOnce(record)) {
            break;
        }
    }
    return PE_NO_ERROR;
}

PResult PSemaphore::tryWait(PSemaphore* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    return takeCount(record, true) ? PE_NO_ERROR : PE_RESOURCE_UNAVAILABLE;
}

uint32_t PSemaphore::tryWaitMany(PSemaphore* record, uint32_t count) {
    if (record == nullptr || count == 0) {
        return 0;
    }
    uint64_t state = loadState(record);
    for (;;) {
        const uint32_t taken = countOf(state) < count ? countOf(state) : count;
        if (taken == 0 || swapState(record, state, state - taken)) {
            return taken;
        }
    }
}

bool PSemaphore::trySoleWait(PSemaphore* record) {
    // One count and nobody asleep: the one release has been made, and only this thread waits, so nobody
    // else writes the word until the semaphore is handed out again.
    if (record == nullptr || __atomic_load_n(&record->state, __ATOMIC_ACQUIRE) != 1) {
        return false;
    }
    __atomic_store_n(&record->state, 0, __ATOMIC_RELAXED);
    return true;
}

PResult PSemaphore::release(PSemaphore* record, int32_t* previousCount) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    const uint32_t maximum = (uint32_t)record->maximum;
    const volatile uint32_t* word = countWord(record);
    uint64_t state = loadState(record);
    do {
        if (countOf(state) >= maximum) {
            return PPlatform::reportLastError();
        }
    } while (!swapState(record, state, state + 1));
    // From here on the record may be gone: a waiter can take the count and destroy it. Only the word's
    // address is used, and waking a word nobody sleeps on does nothing.
    if (previousCount != nullptr) {
        *previousCount = (int32_t)countOf(state);
    }
    if (sleepersOf(state) > 0) {
        futexWake(word, 1);
    }
    return PE_NO_ERROR;
}

PResult PSemaphore::destroy(PSemaphore* record) {
    if (record == nullptr) {
        return PE_NULL_POINTER;
    }
    if (!semaphoreList().remove(record)) {
        return PE_NOT_FOUND;
    }
    PMemory::destroy(record);
    return PE_NO_ERROR;
}

int32_t PSemaphore::getCount(const PSemaphore* record) {
    return record != nullptr ? (int32_t)countOf(loadState(record)) : 0;
}

} // namespace VRDX
