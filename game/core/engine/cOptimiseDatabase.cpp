/*
 * Runs the clean-up steps on a locked database, then processes load requests once the lock is
 * released. The earliest failure in step order is the one answered.
 */
#include "game/core/engine/cOptimiseDatabase.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/scene/tools/PSceneTools.h"
#include "engine/tools/PDatabaseOptimiser.h"

using namespace VRDX;

PResult OptimiseLoadedDatabase(PDatabaseKey id) {
    PDatabase* database = PLinkResolver::lockDatabase(id, false);
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    PResult result = Extra::mergeDuplicateObjects(database);
    // Runs even if the merge failed; the merge's error still wins over this one, and this one over
    // the segment sets'.
    const PResult removed = Extra::removeUnusedObjects(database);
    const PResult segments = Extra::removeUnusedSegmentSets(database);
    if (result == PE_NO_ERROR) {
        result = removed != PE_NO_ERROR ? removed : segments;
    }
    if (Extra::areLinkRecordsComplete()) {
        Extra::removeUnusedLeafTransforms(database);
    }
    database->unlock();
    const PResult loads = processLoadRequests(nullptr, false, nullptr);
    return result != PE_NO_ERROR ? result : loads;
}
