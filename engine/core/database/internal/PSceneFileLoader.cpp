#include "engine/core/database/internal/PSceneFileLoader.h"

#include <cstring>

#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PMutex.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"

namespace VRDX {

// Per thread: whether this thread holds the loader's lock, so that a fix-up that resolves a link on the
// thread that loads does not wait for itself.
static thread_local bool holdingLoaderLock = false;

namespace {

class LoaderLockScope {
public:
    explicit LoaderLockScope(PMutex* lock) {
        if (holdingLoaderLock || lock == nullptr) {
            return;
        }
        mutex = lock;
        PMutex::lock(mutex);
        holdingLoaderLock = true;
    }
    ~LoaderLockScope() {
        if (mutex != nullptr) {
            holdingLoaderLock = false;
            PMutex::unlock(mutex);
        }
    }
    LoaderLockScope(const LoaderLockScope&) = delete;
    LoaderLockScope& operator=(const LoaderLockScope&) = delete;

    bool isHeld() const { return holdingLoaderLock; }

private:
    PMutex* mutex = nullptr;
};

// The part of a link's file part after the last '/' or '\\', up to end.
const char* fileName(const char* filePart, const char* end, uint32_t* length) {
    const char* start = filePart;
    for (const char* c = filePart; c < end; c++) {
        if (*c == '/' || *c == '\\') {
            start = c + 1;
        }
    }
    *length = (uint32_t)(end - start);
    return start;
}

// A link's file part is looked for below the linking database's folder and the search paths only: no URL
// or drive (':'), no path from the root, and no ".." that climbs above the folder it starts in.
bool staysBelow(const char* part, size_t length) {
    if (length != 0 && (part[0] == '/' || part[0] == '\\')) {
        return false;
    }
    int32_t depth = 0;
    for (size_t at = 0; at < length;) {
        size_t end = at;
        while (end < length && part[end] != '/' && part[end] != '\\') {
            if (part[end] == ':') {
                return false;
            }
            end++;
        }
        const size_t size = end - at;
        if (size == 2 && part[at] == '.' && part[at + 1] == '.') {
            if (--depth < 0) {
                return false;
            }
        } else if (size != 0 && !(size == 1 && part[at] == '.')) {
            depth++;
        }
        at = end + 1;
    }
    return true;
}

} // namespace

PSceneFileLoader::~PSceneFileLoader() {
    PMutex::destroy(lock);
}

PMutex* PSceneFileLoader::getLock() {
    PSpinLockScope scope(lockCreation);
    if (lock == nullptr) {
        lock = PMutex::create();
    }
    return lock;
}

PResult PSceneFileLoader::findOrLoadDatabase(PDatabaseKey* id, const char* filePart,
                                             PDatabase* relativeDatabase, bool load) {
    if (filePart == nullptr || id == nullptr) {
        return PE_NULL_POINTER;
    }
    const char* hash = std::strchr(filePart, '#');
    uint32_t length;
    const char* name = fileName(filePart, hash != nullptr ? hash : filePart + std::strlen(filePart), &length);
    PDatabase* database = state.registry.findByFileName(name, length);
    if (database != nullptr) {
        *id = database->getId();
        return PE_NO_ERROR;
    }
    *id = 0;
    if (!load) {
        return PE_NOT_FOUND;
    }
    return loadLinkedDatabase(id, filePart, relativeDatabase);
}

PResult PSceneFileLoader::loadLinkedDatabase(PDatabaseKey* id, const char* filePart,
                                             PDatabase* relativeDatabase) {
    const char* hash = std::strchr(filePart, '#');
    const size_t length = hash != nullptr ? (size_t)(hash - filePart) : std::strlen(filePart);
    if (!staysBelow(filePart, length)) {
        return PE_ACCESS_DENIED;
    }
    PMemoryHolder copy(PMemory::allocate(length + 1));
    char* name = (char*)copy.get();
    if (name == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memcpy(name, filePart, length);
    name[length] = '\0';

    LoaderLockScope scope(getLock());
    if (!scope.isHeld()) {
        return PE_OUT_OF_MEMORY;
    }
    // Another thread may have loaded it while this one waited for the lock.
    if (findOrLoadDatabase(id, name, nullptr, false) == PE_NO_ERROR) {
        return PE_NO_ERROR;
    }
    PStreamHandle stream(state.searchPaths.open(name, PLinkResolver::OPEN_READ, relativeDatabase));
    if (!stream) {
        return PE_FILE_NOT_FOUND;
    }
    return loadDatabase(id, stream.get());
}

PResult PSceneFileLoader::loadDatabase(PDatabaseKey* id, PStream* stream) {
    if (id == nullptr || stream == nullptr) {
        return PE_NULL_POINTER;
    }
    PResult result = PE_NO_ERROR;
    *id = PDatabase::createDatabase(stream->getName(), stream->getPath(), &result);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PDatabase* database = state.registry.lockDatabase(*id, false);
    if (database == nullptr) {
        (void)state.registry.deleteDatabase(*id); // it vanished already: nothing to delete
        *id = 0;
        return PE_RESOURCE_UNAVAILABLE;
    }
    atomicStore(&database->beingRead, 1);
    result = database->loadFromStream(stream);
    if (result == PE_NO_ERROR) {
        database->markLoaded();
        database->unlock();
        return PE_NO_ERROR;
    }
    database->unlock();
    // Nothing links into a database whose read failed: it goes, with the requests its objects made.
    (void)state.registry.deleteDatabase(*id);
    *id = 0;
    return result;
}

} // namespace VRDX
