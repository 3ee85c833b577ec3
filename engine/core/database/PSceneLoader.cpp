/*
 * Carries the application's scene file calls to the engine-wide database state. A load first reads
 * one file into a database; processLoadRequests then works off the link requests, either by
 * waiting for the loading threads or by running the steps on the calling thread. The count
 * functions read the same request lists, so they show how far that work has come. While the state
 * does not exist, the two loading calls answer PE_NOT_INITIALIZED and the counts 0.
 */
#include "engine/core/database/PSceneLoader.h"

#include <sched.h>

#include <cstdio>
#include <cstring>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"

namespace VRDX {

static const uint32_t VARIABLE_SIZE = 1024;
static const uint32_t THREADED_LOADING_THREADS = 2;
static const char MEDIA_VARIABLE[] = "TVK_VRDX";
static const char MEDIA_FOLDER[] = "/Scenes/Examples";

PResult loadDatabase(const char* path, PDatabaseKey* id, bool threaded, bool processRequests) {
    if (path == nullptr || id == nullptr) {
        return PE_NULL_POINTER;
    }
    PDatabaseState* state = PDatabaseState::get();
    if (state == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    PResult result = PE_NO_ERROR;
    PStreamHandle stream(state->searchPaths.openWithFileURL(path, nullptr, &result));
    if (!stream) {
        return result;
    }
    result = state->loader.loadDatabase(id, stream.get());
    // The handle lets go of the stream before any link is resolved, so this file's stream is not
    // kept through the loading of the files it links to.
    stream.reset(nullptr);
    // Without processing, the links the file made are left to the loading threads, if they run, or
    // to a later processLoadRequests.
    if (result != PE_NO_ERROR || !processRequests) {
        return result;
    }
    return processLoadRequests(nullptr, threaded, nullptr);
}

// The file is replaced whole or not at all: the save goes to a new file beside it, which takes its place only
// when every byte and the flush to the disk succeeded. A failed save leaves the old file as it was.
PResult saveDatabase(PDatabaseKey id, bool binary) {
    // Held until the function returns, so the read lock covers both the writing and the commit.
    PDatabaseReadLock lock(id, false);
    PDatabase* database = lock.get();
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    if (database->getName() == nullptr || database->getBasePath() == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // The handle below owns the stream; this pointer stays usable for getWriteResult and commit
    // only as long as the handle keeps it.
    PFileStream* file = PFileStream::createReplacement(database->getName(), database->getBasePath());
    PStreamHandle stream(file);
    if (!stream) {
        return PE_ACCESS_DENIED;
    }
    if (!stream.isOpen()) {
        return PE_WRITE_PROTECTED;
    }
    const PResult result = database->saveToStream(stream.get(), binary);
    // A failed write is the file layer's to explain, whichever layer saw it first (a writer whose write
    // failed answers its own code). The handle closes the stream, which drops the new file.
    const PResult written = file->getWriteResult();
    if (written != PE_NO_ERROR) {
        return written;
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    return file->commit();
}

// The database's writer lock is taken once, so that a load or save in progress ends first.
PResult unloadDatabaseAndDependencies(PDatabaseKey id) {
    PDatabase* database = PLinkResolver::lockDatabase(id, false);
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    database->unlock();
    PDatabaseState* state = PDatabaseState::get();
    const PResult result = state != nullptr ? state->registry.deleteWithDependencies(id) : PE_NOT_INITIALIZED;
    // Between the unlock and the deletion another thread may remove the database, so the
    // registry's PE_NOT_FOUND gets the same answer as the failed lock above.
    return result == PE_NOT_FOUND ? PE_RESOURCE_UNAVAILABLE : result;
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
    // Trimming one separator from each side leaves exactly the one the format string adds:
    // "/data/" and "/Levels" become "file:/data/Levels".
    if (valueLength != 0 && isSeparator(value[valueLength - 1])) {
        value[valueLength - 1] = '\0';
    }
    if (isSeparator(subPath[0])) {
        subPath++;
    }
    // valueLength is still the length before trimming, so the size is exact or one byte larger
    // than needed: 19 bytes for the 18 that "file:/data/Levels" takes with its terminator.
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
    // Holds the longest result: 5 characters of "file:", up to 1023 of the value, 16 of the folder
    // and the terminator make 1045 bytes, and the buffer has 1049.
    char basePath[VARIABLE_SIZE + sizeof(MEDIA_FOLDER) + 8];
    std::snprintf(basePath, sizeof(basePath), "file:%s%s", value, MEDIA_FOLDER);
    return PDatabase::createDatabase(name, basePath, result);
}

uint32_t getLoadingThreadCount() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->loadingThreads.getCount() : 0;
}

static uint32_t countList(uint32_t list) {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->requests.count(list) : 0;
}

uint32_t getPendingLinkRequestCount() {
    return countList(PLinkRequests::PENDING);
}

uint32_t getFailedLinkRequestCount() {
    return countList(PLinkRequests::FAILED);
}

uint32_t getResolvingLinkRequestCount() {
    return countList(PLinkRequests::RESOLVING);
}

uint32_t getTrackedLinkCount() {
    return countList(PLinkRequests::TRACKED);
}

PResult processLoadRequests(bool* failed, bool threaded, PLoadProgressListener* listener) {
    bool unused = false;
    // Bound to a local when the caller passes null, so the code below can write it
    // unconditionally. The flag is cleared before the state check and so is defined even when
    // PE_NOT_INITIALIZED is returned.
    bool& anyFailed = failed != nullptr ? *failed : unused;
    anyFailed = false;
    PDatabaseState* state = PDatabaseState::get();
    if (state == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // Once loading threads run, a call with threaded false waits for them too instead of running
    // steps itself.
    bool onThreads = threaded || state->loadingThreads.getCount() != 0;
    // Without a loading thread to wait for, the steps run here.
    if (onThreads && state->loadingThreads.start(THREADED_LOADING_THREADS) != PE_NO_ERROR) {
        // A failed start may still leave some threads running. With one of the two there, waiting
        // works; with none, nobody would empty the lists and the wait below might not end, so the
        // steps run here.
        onThreads = state->loadingThreads.getCount() != 0;
    }
    if (onThreads) {
        // Polls and gives up the processor between checks. The listener is not told anything on
        // this path.
        while (!state->requests.isIdle()) {
            sched_yield();
        }
        // The steps ran on other threads, so their results are not seen here; the length of the
        // failed list stands in for them.
        anyFailed = getFailedLinkRequestCount() != 0;
    } else {
        for (;;) {
            const PLinkResolver::LoadStep step = state->loadingThreads.processRequests(false);
            if (step == PLinkResolver::STEP_IDLE) {
                break;
            }
            // Accumulates, so a later successful step does not hide an earlier failure, and the
            // loop goes on with the remaining requests.
            anyFailed |= step == PLinkResolver::STEP_FAILED;
            if (listener != nullptr) {
                // The four lengths are fetched one after another, so with other threads loading
                // they need not belong to the same moment.
                listener->progress(getPendingLinkRequestCount(), getFailedLinkRequestCount(),
                                   getResolvingLinkRequestCount(), getTrackedLinkCount());
            }
        }
    }
    PLinkRequestBase::trimPool();
    return anyFailed ? PE_UNKNOWN_ERROR : PE_NO_ERROR;
}

} // namespace VRDX
