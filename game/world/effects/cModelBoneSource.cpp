/*
 * Answers where a bone of a character model stands in the world, with the model's own position and
 * unturned axes in place of a missing node, so a non-null model still yields a matrix.
 */
#include "game/world/effects/cModelBoneSource.h"

#include "engine/scene/nodes/PNode.h"
#include "game/player/character/cModelInstance.h"

using namespace VRDX;

bool cModelBoneSource::GetBoneMatrix(cModelInstance* model, int32_t bone, PMatrix4* matrix) {
    if (model == nullptr || matrix == nullptr) {
        return false;
    }
    if (const PNode* node = model->GetNamedNode(bone)) {
        *matrix = node->getWorldMatrix();
        return true;
    }
    *matrix = PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                               PVector3(0.0f, 0.0f, 1.0f), model->GetTransform().getTranslation());
    return true;
}
