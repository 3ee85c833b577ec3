#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PEvent;

/*
===============================================================================

    PReadWriteLock

    Many readers or one writer. Readers are identified, not counted: each
    reader owns one bit of the state word (bits 0 to 30), handed out by its
    caller, so the holder of the lock can tell which readers are in it.
    Bit 31 marks the writer. Waiters sleep on one manual-reset event that
    every release to the free state signals; a wake-up is only a hint, the
    waiter resets the event and competes again.

    Readers never wait for a waiting writer, so writers can starve while
    readers keep overlapping. Not re-entrant for the writer; a reader bit
    taken twice is held once and released by the first unlockRead.

    Usage: lockRead(myBit) ... unlockRead(myBit); lockWrite() ... unlockWrite().

===============================================================================
*/
class PReadWriteLock {
public:
    static constexpr uint32_t WRITER = 0x80000000u;
    static constexpr uint32_t READER_BITS = 0x7fffffffu;

    PReadWriteLock();
    ~PReadWriteLock();
    PReadWriteLock(const PReadWriteLock&) = delete;
    PReadWriteLock& operator=(const PReadWriteLock&) = delete;

    // 14 when the bits name no reader (0) or claim the writer's bit: the caller found no free reader bit.
    PResult lockRead(uint32_t readerBits);
    void unlockRead(uint32_t readerBits);       // bits not held leave the state as it is
    void lockWrite();
    void unlockWrite();                         // only by the writer that holds the lock
    uint32_t getReaders() const;                // the bits of the readers in the lock

    volatile uint32_t state = 0;                // 0 free, WRITER, or the OR of the reader bits
    PEvent* event = nullptr;                    // signalled whenever the lock becomes free
};

} // namespace VRDX
