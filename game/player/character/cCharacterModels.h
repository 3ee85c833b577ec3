#pragma once

#include "game/core/services/cPlayerRoles.h"
#include "game/player/character/cCharacterBuilds.h"

/*
===============================================================================

    cCharacterModels

    The character models role: the pools' character items are
    cModelInstance objects made in the memory the pool gives, the
    assembly and the streamed models' networks run here (on the
    input/output thread), and the game core's animation calls go to the
    instance. It owns the build counters and the clip records the
    assemblies share (cCharacterBuilds).

        PlayAnimOnce (model, id, weight, blend-in, blend-out, hold)
        PlayAnimLoop (model, id, weight, blend-in)      blend-out 0
        FadeOutAnim (model, id, blend)
        SyncAnimTime (model, rate, network)
        IsAnimPlaying (model, id)
        GetAnimTime (model, id, network)                negative: not playing
        GetNamedNodePosition (model, node, &position)   its world matrix's
                                                        translation as it
                                                        stands

    A null model or item is left alone.

===============================================================================
*/
class cCharacterModels final : public cCharacterModelsRole {
public:
    void PlayAnimOnce(cModelInstance* model, int32_t animation, float weight, float blendIn, float blendOut,
                      float hold) override;
    void PlayAnimLoop(cModelInstance* model, int32_t animation, float weight, float blendIn) override;
    void FadeOutAnim(cModelInstance* model, int32_t animation, float time) override;
    void SyncAnimTime(cModelInstance* model, float rate, int32_t network) override;
    void Assemble(cModelItem* item, cRenderList* renderList, const char* variantList, size_t size, int32_t head,
                  int32_t body) override;
    void BuildAnimationNetworkB(cStreamedModel* item) override;
    void CreateAnimInstance(cStreamedModel* item) override;
    size_t GetCharacterSize() override;
    cModelItem* MakeCharacter(void* memory) override;
    bool IsAnimPlaying(cModelInstance* model, int32_t animation) override;
    float GetAnimTime(cModelInstance* model, int32_t animation, int32_t network) override;
    bool GetNamedNodePosition(cModelInstance* model, int32_t node, VRDX::PVector3* position) override;

    const cCharacterBuilds& GetBuilds() const { return mBuilds; }

private:
    cCharacterBuilds mBuilds;
};
