#pragma once

#include <cstdint>

namespace VRDX {

class PRedBlackTree;

/*
===============================================================================

    PTreeReadLock / PTreeWriteLock

    Scoped access to the database registry's tree. The read lock takes a
    bit of the engine-wide reader mask for its life; isHeld is false when
    no bit was free. The write lock takes the tree exclusively.

===============================================================================
*/
class PTreeReadLock {
public:
    PTreeReadLock();
    ~PTreeReadLock();
    PTreeReadLock(const PTreeReadLock&) = delete;
    PTreeReadLock& operator=(const PTreeReadLock&) = delete;

    bool isHeld() const { return bit != 0; }

private:
    uint32_t bit;
};

class PTreeWriteLock {
public:
    PTreeWriteLock();
    ~PTreeWriteLock() { release(); }
    PTreeWriteLock(const PTreeWriteLock&) = delete;
    PTreeWriteLock& operator=(const PTreeWriteLock&) = delete;

    void release(); // early end; the destructor then does nothing

private:
    bool held;
};

} // namespace VRDX
