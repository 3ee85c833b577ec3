/*
 * Decides which link targets are cloned: none when cloneNodes is 0 or no type "NODE" is
 * registered.
 */
#include "engine/core/database/PSceneCloner.h"

#include "engine/core/types/PElementType.h"

namespace VRDX {

bool PSceneCloner::shouldClone(const PElementType* type) const {
    const PElementType* node = PElementType::findByName("NODE");
    return cloneNodes != 0 && node != nullptr && type->isA(node);
}

} // namespace VRDX
