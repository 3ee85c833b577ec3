#include "engine/core/threads/PReadWriteLock.h"

#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PEvent.h"

namespace VRDX {

// Without an event (creation failed) the waits return at once and the lock degrades to spinning; the event
// calls' results are dropped for that reason.
PReadWriteLock::PReadWriteLock() {
    (void)PEvent::create(&event);
}

PReadWriteLock::~PReadWriteLock() {
    if (event != nullptr) {
        (void)PEvent::destroy(event);
    }
}

PResult PReadWriteLock::lockRead(uint32_t readerBits) {
    if (readerBits == 0 || (readerBits & WRITER) != 0) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    for (;;) {
        // The generation is taken before the state: an unlock between the two is not slept through.
        uint64_t generation = PEvent::getGeneration(event);
        uint32_t current = atomicLoad(&state);
        if (current == WRITER) {
            (void)PEvent::waitSince(event, generation);
            (void)PEvent::reset(event);
            continue;
        }
        if (compareAndSwap(&state, current | readerBits, current)) {
            return PE_NO_ERROR;
        }
    }
}

void PReadWriteLock::unlockRead(uint32_t readerBits) {
    // The writer's bit is never a reader's: a reader must not be able to release a writer.
    readerBits &= READER_BITS;
    uint32_t current;
    uint32_t next;
    do {
        current = atomicLoad(&state);
        next = current & ~readerBits;
    } while (!compareAndSwap(&state, next, current));
    if (next == 0) {
        (void)PEvent::set(event);
    }
}

void PReadWriteLock::lockWrite() {
    for (;;) {
        uint64_t generation = PEvent::getGeneration(event);
        if (compareAndSwap(&state, WRITER, 0)) {
            return;
        }
        (void)PEvent::waitSince(event, generation);
        (void)PEvent::reset(event);
    }
}

void PReadWriteLock::unlockWrite() {
    while (!compareAndSwap(&state, 0, WRITER)) {
        cpuRelax();
    }
    (void)PEvent::set(event);
}

uint32_t PReadWriteLock::getReaders() const {
    return atomicLoad(&state) & READER_BITS;
}

} // namespace VRDX
