/*
 * Writes a light's colour or position through a borrowed target and flags the change for the
 * light's owner.
 */
#include "game/core/engine/cLightHandle.h"

#include "engine/scene/nodes/PLightNode.h"

using namespace VRDX;

void cLightHandle::SetColour(float red, float green, float blue) {
    if (!IsBound()) {
        return;
    }
    mpTarget->node->setColor(red, green, blue);
    mpTarget->changed = 1;
}

void cLightHandle::SetPosition(const PVector3& position) {
    if (!IsBound()) {
        return;
    }
    // Edits a copy of the whole matrix, so rotation and scale survive.
    PMatrix4 local = mpTarget->node->getLocalMatrix();
    local.col[3].x = position.x;
    local.col[3].y = position.y;
    local.col[3].z = position.z;
    mpTarget->node->setLocalMatrix(local);
    mpTarget->changed = 1;
}
