#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/internal/PDatabaseRegistry.h"
#include "engine/core/database/internal/PDatabaseRequestQueue.h"
#include "engine/core/database/internal/PLinkRequests.h"
#include "engine/core/database/internal/PLinkTracking.h"
#include "engine/core/database/internal/PLoadingThreads.h"
#include "engine/core/database/internal/PSceneFileLoader.h"
#include "engine/core/database/internal/PSearchPaths.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/memory/PLockedFreelist.h"
#include "engine/core/platform/POwner.h"

namespace VRDX {

/*
===============================================================================

    PDatabaseState

    The engine-wide state of the databases, their links and their
    loading, in one object: engine start-up creates it before the link
    request pools (createDatabaseState) and shut-down destroys it after
    them (destroyDatabaseState), so a second start-up in the same process
    begins from nothing. The link resolver's static operations, the
    database requests and the object pools reach it through get, which
    is null outside start-up and shut-down.

    Each part owns its own state and locks: the registry of databases,
    the link requests and their tracking, the search paths, the scene-file
    loader, the queued database requests and the loading threads, and the
    pools of link requests, clone link requests and user-data elements
    (made and freed by their start-up and shut-down steps). The parts are
    destroyed in the reverse of this order: the loading threads stop
    first, the pools go last.

        PDatabaseState* state = PDatabaseState::get();
        if (state == nullptr) {
            return PE_NOT_INITIALIZED;
        }
        return state->registry.deleteDatabase(id);

===============================================================================
*/
class PDatabaseState {
public:
    static PResult create(); // PE_NO_ERROR at once when it exists; PE_OUT_OF_MEMORY
    static void destroy();
    static PDatabaseState* get();

    PDatabaseState();
    ~PDatabaseState();
    PDatabaseState(const PDatabaseState&) = delete;
    PDatabaseState& operator=(const PDatabaseState&) = delete;

    // The link resolver's shut-down: the loading threads stop, the databases left are reported and deleted,
    // then the requests left, and every request, queued database request and path goes.
    void terminate();

    PHeapOwner<PLockedFreelist> linkRequestPool; // "PLinkRequests"
    PHeapOwner<PFreelist> cloneLinkPool;         // "PCloneLinkRequests"
    PHeapOwner<PLockedFreelist> userDataPool;    // "PUserDataListElement"
    volatile uint32_t uniqueNameCounter = 0;     // the suffixes of PUniqueName
    char creator[PDatabase::TEXT_FIELD_SIZE] = {};         // the user and machine every database made records,
    char creationMachine[PDatabase::TEXT_FIELD_SIZE] = {}; // looked up once (the user reads the account file)
    PImporter* importers = nullptr;              // foreign content readers; nothing adds one

    PDatabaseRegistry registry;
    PSearchPaths searchPaths;
    PLinkRequests requests;
    PLinkTracking tracking;
    PSceneFileLoader loader;
    PDatabaseRequestQueue requestQueue;
    PLoadingThreads loadingThreads;
};

} // namespace VRDX
