#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"

namespace VRDX {

/*
===============================================================================

    PDatabaseReadLock / PDatabaseWriteLock

    Scoped access to a database by id. The read lock takes a bit of the
    engine-wide reader mask and read-locks the database and everything it
    depends on with it (at most 31 read locks exist at once); get is null
    when there is no such database or no free bit. The write lock takes the
    database's writer lock. Both can wait until the database is loaded.

===============================================================================
*/
class PDatabaseReadLock {
public:
    PDatabaseReadLock(PDatabaseKey id, bool waitUntilLoaded);
    ~PDatabaseReadLock() { release(); }
    PDatabaseReadLock(const PDatabaseReadLock&) = delete;
    PDatabaseReadLock& operator=(const PDatabaseReadLock&) = delete;

    PDatabase* get() const { return database; }
    void release();

private:
    PDatabase* database = nullptr;
    uint32_t bit = 0;
};

class PDatabaseWriteLock {
public:
    PDatabaseWriteLock(PDatabaseKey id, bool waitUntilLoaded);
    ~PDatabaseWriteLock() { release(); }
    PDatabaseWriteLock(const PDatabaseWriteLock&) = delete;
    PDatabaseWriteLock& operator=(const PDatabaseWriteLock&) = delete;

    PDatabase* get() const { return database; }
    void release();

private:
    PDatabase* database = nullptr;
};

} // namespace VRDX
