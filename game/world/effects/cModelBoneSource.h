#pragma once

#include "game/world/effects/cAttachedEffectRunner.h"

/*
===============================================================================

    cModelBoneSource

    The bones attached effects follow on the game's character models: a
    bone is one of the model instance's named nodes (cModelInstance, its
    55 names), and its place is that node's world matrix as the last
    scene update left it. A model that lacks the node (a weapon or prop
    model has few of them) answers its own position instead: the root's
    translation, no turn. Only a missing model answers false.

        cModelBoneSource bones;
        runner.SetBoneSource(&bones);           // or cWorldObjects' binding
        PMatrix4 at;
        bones.GetBoneMatrix(model, 33, &at);    // the right hand's node

    Main thread only; it keeps no state.

===============================================================================
*/
class cModelBoneSource final : public cBoneSource {
public:
    bool GetBoneMatrix(cModelInstance* model, int32_t bone, VRDX::PMatrix4* matrix) override;
};
