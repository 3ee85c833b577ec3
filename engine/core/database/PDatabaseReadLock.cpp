/*
 * Scoped locks on a database looked up by key: construction takes the lock and release gives it
 * back. A failed lock leaves the database pointer null.
 */
#include "engine/core/database/PDatabaseReadLock.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PReaderMask.h"

namespace VRDX {

PDatabaseReadLock::PDatabaseReadLock(PDatabaseKey id, bool waitUntilLoaded) : bit(PReaderMask::acquire()) {
    if (bit == 0) {
        return;
    }
    database = PLinkResolver::readLockDatabase(id, waitUntilLoaded, bit);
    if (database == nullptr) {
        PReaderMask::release(bit);
        bit = 0;
        return;
    }
    database->addReaderBits(bit);
}

void PDatabaseReadLock::release() {
    if (database != nullptr) {
        // The bit goes back last, so no other reader can draw it while this database still carries
        // it. The null pointer then makes a second release do nothing.
        PLinkResolver::readUnlockDatabase(database, bit);
        database->removeReaderBits(bit);
        PReaderMask::release(bit);
        database = nullptr;
        bit = 0;
    }
}

PDatabaseWriteLock::PDatabaseWriteLock(PDatabaseKey id, bool waitUntilLoaded)
    : database(PLinkResolver::lockDatabase(id, waitUntilLoaded)) {
}

void PDatabaseWriteLock::release() {
    if (database != nullptr) {
        database->unlock();
        database = nullptr;
    }
}

} // namespace VRDX
