/*
 * Creates, hands out and destroys the single object that holds the database parts. Its constructor
 * installs the search paths for file searches, terminate empties the parts while the object lives
 * on, and destroy ends it, after which create can make a new one.
 */
#include "engine/core/database/internal/PDatabaseState.h"

#include "engine/core/database/PDatabaseTypes.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/streams/PFileSearch.h"

namespace VRDX {

// The one engine-wide object. Set and cleared on the main thread while no loading thread runs.
static PDatabaseState* current = nullptr;

PDatabaseState::PDatabaseState()
    : registry(*this), requests(*this), tracking(*this), loader(*this), requestQueue(*this),
      loadingThreads(*this) {
    PFileSearch::install(&searchPaths);
    uint32_t size = PDatabase::TEXT_FIELD_SIZE;
    (void)PPlatform::getUserName(creator, &size);
    size = PDatabase::TEXT_FIELD_SIZE;
    (void)PPlatform::getComputerName(creationMachine, &size);
}

PDatabaseState::~PDatabaseState() {
    // The installed pointer refers to a member, so it is withdrawn before that member is
    // destroyed.
    PFileSearch::install(nullptr);
    loadingThreads.stop();
}

PResult PDatabaseState::create() {
    if (current != nullptr) {
        return PE_NO_ERROR;
    }
    current = PMemory::create<PDatabaseState>();
    return current != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

void PDatabaseState::destroy() {
    // get still returns the object while its destructor runs, since current is cleared only
    // afterwards.
    PMemory::destroy(current);
    current = nullptr;
}

PDatabaseState* PDatabaseState::get() {
    return current;
}

void PDatabaseState::terminate() {
    // Stopped first, so no loading thread works on the databases and lists while they are emptied.
    loadingThreads.stop();
    registry.deleteAllDatabases();
    requests.reportLeftovers();
    requests.deleteAll();
    requestQueue.deleteAll();
    searchPaths.freeAll();
}

PResult createDatabaseState() {
    return PDatabaseState::create();
}

void destroyDatabaseState() {
    PDatabaseState::destroy();
}

} // namespace VRDX
