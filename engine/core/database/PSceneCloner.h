#pragma once

#include <cstdint>

#include "engine/core/database/PDatabaseClone.h"

namespace VRDX {

/*
===============================================================================

    PSceneCloner

    The cloner of scene graphs: links to nodes ("NODE" and its subtypes)
    of the source database are pointed at clones of those nodes; every
    other target (textures, shaders, ...) is shared.

    Usage: PSceneCloner cloner(source, target); clone the roots with
    PDatabase::cloneObject(root, target, &cloner, &result); cloner.run().

===============================================================================
*/
class PSceneCloner : public PDatabaseClone {
public:
    PSceneCloner(PDatabase* source, PDatabase* target) : PDatabaseClone(source, target) {}

    bool shouldClone(const PElementType* type) const override; // clone nodes set and the type is a node

protected:
    uint8_t cloneNodes = 1;
};

} // namespace VRDX
