/*
 * Changes an object's parent link only after checks that keep the parent chain inside one database
 * and free of loops.
 */
#include "engine/render/data/PRenderDataOwnership.h"

#include "engine/core/database/PObject.h"

namespace VRDX {

PResult setOwnerObject(PObject* object, PObject* owner) {
    if (owner != nullptr) {
        if (owner->getDatabase() != object->getDatabase()) {
            return PE_INVALID_VALUE;
        }
        // Starting at owner itself also catches an object given as its own parent.
        for (const PObject* above = owner; above != nullptr; above = above->getParentObject()) {
            if (above == object) {
                return PE_INVALID_VALUE;
            }
        }
    }
    object->setParentLink(owner);
    return PE_NO_ERROR;
}

} // namespace VRDX
