#pragma once

#include <cstdint>

#include "engine/core/database/PDatabaseClone.h"

namespace VRDX {
class PNode;
}

/*
===============================================================================

    cDatabaseCloner

    The cloner of the game's models: a clone of an asset gets its own
    scene nodes (while the deep flag is set, as it is from the start) and
    its own shader instances, so that every copy has its own node tree and
    its own per-material shader parameters; everything else it links to
    (textures, shader groups, render data, animations) is shared with the
    asset's database.

    Both databases' writer locks are held by the caller for the whole
    cloning, run included.

        cDatabaseCloner cloner(asset, scene);
        VRDX::PObject* copy = VRDX::PDatabase::cloneObject(node, scene, &cloner, &result);
        if (copy != nullptr) result = cloner.run();

    CloneNode does those steps for a node and keeps the copy only when it
    is a node (a copy of another kind is deleted again). The model pools
    and the character assembly clone with it.

===============================================================================
*/
class cDatabaseCloner : public VRDX::PDatabaseClone {
public:
    cDatabaseCloner(VRDX::PDatabase* source, VRDX::PDatabase* target) : VRDX::PDatabaseClone(source, target) {}

    bool shouldClone(const VRDX::PElementType* type) const override;

    // The clone of the node in the target database, completed by run. Null, with the failure, when no
    // node could be made; a failure of run (a link that could not be set, a fix-up that failed) comes out
    // in result with the clone, which the caller keeps or deletes.
    static VRDX::PNode* CloneNode(VRDX::PNode* node, VRDX::PDatabase* source, VRDX::PDatabase* target,
                                  VRDX::PResult* result);

    uint8_t deep = 1;
};
