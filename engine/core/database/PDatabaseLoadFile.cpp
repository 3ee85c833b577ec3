/*
 * Loads a database from the caller's stream, or from one it opens itself, and returns its key, or
 * 0 when a step fails. The database is created first, then filled and marked loaded under its
 * writer lock.
 */
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PStreamHandle.h"

namespace VRDX {

// On failure the new database is unpinned and every unpinned database that nothing references goes, not
// only this one.
PDatabaseKey PDatabase::loadFromFile(const char* fileName, const char* basePath, PStream* stream) {
    if (fileName == nullptr || basePath == nullptr) {
        return 0;
    }
    PStreamHandle opened;
    if (stream == nullptr) {
        opened.reset(PStream::open(fileName, basePath, true));
        if (!opened) {
            return 0;
        }
        stream = opened.get();
    }
    PDatabaseKey key = 0;
    PResult result = PE_NO_ERROR;
    if (!opened || opened.isOpen()) {
        key = createDatabase(fileName, basePath, &result);
    }
    // The lock must not wait for the loaded state, because it is markLoaded further down that sets
    // it.
    PDatabase* database =
        key != 0 && result == PE_NO_ERROR ? PLinkResolver::lockDatabase(key, false) : nullptr;
    if (database == nullptr) {
        key = 0;
    } else if (database->loadFromStream(stream) == PE_NO_ERROR) {
        database->markLoaded();
        database->unlock();
    } else {
        database->setPinned(0);
        database->unlock();
        while (PLinkResolver::deleteUnreferencedDatabase()) {
        }
        key = 0;
    }
    return key;
}

} // namespace VRDX
