#include "engine/core/database/PLinkResolver.h"

namespace VRDX {

namespace {

// Stops at the first database of a closure that still has a pending link.
bool checkNoPendingLink(PDatabase* database, void* context) {
    uint32_t count = 0;
    (void)database->getPendingLinkCount(&count);
    if (count != 0) {
        *(bool*)context = false;
        return false;
    }
    return true;
}

bool isClosureReady(PDatabase* database) {
    bool ready = true;
    (void)PLinkResolver::forEachDependency(database, 0, checkNoPendingLink, &ready, false);
    return ready;
}

bool runFixupsWhenReady(PDatabase* database, void* context) {
    if (isClosureReady(database)) {
        const PResult result = database->runFixups();
        if (result != PE_NO_ERROR) {
            *(PResult*)context = result;
        }
    }
    return true;
}

} // namespace

// The database and every database that links to it, directly or through others, get their fix-ups run
// when nothing in their dependency closure waits for a link. The fix-ups run inside the registry walk:
// they must not create or delete databases.
PResult PLinkResolver::completeDatabase(PDatabase* database) {
    if (!isClosureReady(database)) {
        return PE_NO_ERROR;
    }
    PResult result = PE_NO_ERROR;
    (void)forEachReference(database, 0, runFixupsWhenReady, &result, false);
    return result;
}

} // namespace VRDX
