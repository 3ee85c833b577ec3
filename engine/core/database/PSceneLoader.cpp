#include "engine/core/database/PSceneLoader.h"

#include <cstdio>
#include <cstring>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/PLinkResolverState.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PMutex.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/streams/PStream.h"

namespace VRDX {

static const uint32_t VARIABLE_SIZE = 1024;
static const char MEDIA_VARIABLE[] = "TVK_VRDX";
static const char MEDIA_FOLDER[] = "/Scenes/Examples";

PResult PLinkResolver::loadDatabase(PDatabaseKey* id, PStream* stream) {
    if (id == nullptr || stream == nullptr) {
        return PE_NULL_POINTER;
    }
    PResult result = PE_NO_ERROR;
    *id = PDatabase::createDatabase(stream->getName(), stream->getPath(), &result);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PDatabase* database = lockDatabase(*id, false);
    if (database == nullptr) {
        (void)deleteDatabase(*id);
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
    (void)deleteDatabase(*id);
    *id = 0;
    return result;
}

/*
===============================================================================

    The loader of linked files

    One file at a time: two threads that resolve links into the same file
    would otherwise both open it, and the second would find the name
    taken. The lock is held for the whole find-or-load and may be taken
    again by its holder (a fix-up that resolves a link).

===============================================================================
*/
static PMutex* loaderLock = nullptr;
static PSpinLock loaderLockCreation;
static thread_local bool holdingLoaderLock = false;

namespace {

class LoaderLockScope {
public:
    LoaderLockScope() {
        if (holdingLoaderLock) {
            return;
        }
        {
            PSpinLockScope scope(loaderLockCreation);
            if (loaderLock == nullptr) {
                loaderLock = PMutex::create();
            }
            mutex = loaderLock;
        }
        if (mutex != nullptr) {
            PMutex::lock(mutex);
            holdingLoaderLock = true;
        }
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

PResult PLinkResolverState::loadLinkedDatabase(PDatabaseKey* id, const char* filePart,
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

    LoaderLockScope scope;
    if (!scope.isHeld()) {
        return PE_OUT_OF_MEMORY;
    }
    // Another thread may have loaded it while this one waited for the lock.
    if (PLinkResolver::findOrLoadDatabase(id, name, nullptr, false) == PE_NO_ERROR) {
        return PE_NO_ERROR;
    }
    PStream* stream = PLinkResolver::openFile(name, PLinkResolver::OPEN_READ, relativeDatabase);
    if (stream == nullptr) {
        return PE_FILE_NOT_FOUND;
    }
    const PResult result = PLinkResolver::loadDatabase(id, stream);
    stream->close();
    delete stream;
    return result;
}

void PLinkResolverState::releaseLoadingState() {
    PDatabaseRequest::deleteQueued();
    freeSearchPaths();
    PSpinLockScope scope(loaderLockCreation);
    PMutex::destroy(loaderLock);
    loaderLock = nullptr;
}

PResult loadDatabase(const char* path, PDatabaseKey* id, bool threaded, bool processRequests) {
    if (path == nullptr || id == nullptr) {
        return PE_NULL_POINTER;
    }
    PResult result = PE_NO_ERROR;
    PStream* stream = PLinkResolverState::openWithFileURL(path, nullptr, &result);
    if (stream == nullptr) {
        return result;
    }
    result = PLinkResolver::loadDatabase(id, stream);
    stream->close();
    delete stream;
    if (result != PE_NO_ERROR || !processRequests) {
        return result;
    }
    return processLoadRequests(nullptr, threaded, nullptr);
}

// A flush that fails at the close loses the end of the file, so it fails the save.
PResult saveDatabase(PDatabaseKey id, bool binary) {
    PDatabaseReadLock lock(id, false);
    PDatabase* database = lock.get();
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    if (database->getName() == nullptr || database->getBasePath() == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PStream* stream = PStream::open(database->getName(), database->getBasePath(), false);
    if (stream == nullptr) {
        return PE_ACCESS_DENIED;
    }
    if (!stream->isOpen()) {
        stream->close();
        delete stream;
        return PE_WRITE_PROTECTED;
    }
    const PResult result = database->saveToStream(stream, binary);
    const bool closed = stream->close();
    delete stream;
    return result == PE_NO_ERROR && !closed ? PE_UNKNOWN_ERROR : result;
}

PResult unloadDatabaseAndDependencies(PDatabaseKey id) {
    PDatabase* database = PLinkResolver::lockDatabase(id, false);
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    const uint32_t count = database->countDependencies();
    PMemoryHolder ids(count != 0 ? PMemory::allocate(count * sizeof(PDatabaseKey)) : nullptr);
    if (count != 0 && ids.get() == nullptr) {
        database->unlock();
        return PE_OUT_OF_MEMORY;
    }
    const bool copied =
        count == 0 || database->getDependencies((PDatabaseKey*)ids.get(), count) == PE_NO_ERROR;
    database->unlock();
    if (copied && PLinkResolver::deleteDatabase(id) == PE_NO_ERROR) {
        for (uint32_t i = 0; i < count; i++) {
            (void)unloadDatabaseAndDependencies(((PDatabaseKey*)ids.get())[i]);
        }
    }
    return PE_NO_ERROR;
}

static bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

PResult addSearchPathFromEnvironment(const char* variable, const char* subPath, bool highPriority) {
    if (subPath == nullptr) {
        return PE_NULL_POINTER;
    }
    char value[VARIABLE_SIZE] = "";
    if (variable != nullptr &&
        PPlatform::getEnvironmentVariable(variable, value, sizeof(value)) != PE_NO_ERROR) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    const size_t valueLength = std::strlen(value);
    if (valueLength != 0 && isSeparator(value[valueLength - 1])) {
        value[valueLength - 1] = '\0';
    }
    if (isSeparator(subPath[0])) {
        subPath++;
    }
    const size_t bytes = std::strlen("file:") + valueLength + 1 + std::strlen(subPath) + 1;
    PMemoryHolder text(PMemory::allocate(bytes));
    if (text.get() == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::snprintf((char*)text.get(), bytes, "file:%s/%s", value, subPath);
    return PLinkResolver::addSearchPath((const char*)text.get(), highPriority);
}

PDatabaseKey createMediaDatabase(const char* name, PResult* result) {
    if (name == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return 0;
    }
    char value[VARIABLE_SIZE];
    const PResult found = PPlatform::getEnvironmentVariable(MEDIA_VARIABLE, value, sizeof(value));
    if (found != PE_NO_ERROR) {
        setResult(result, found);
        return 0;
    }
    char basePath[VARIABLE_SIZE + sizeof(MEDIA_FOLDER) + 8];
    std::snprintf(basePath, sizeof(basePath), "file:%s%s", value, MEDIA_FOLDER);
    return PDatabase::createDatabase(name, basePath, result);
}

} // namespace VRDX
