/*
 * Puts a null check in front of calls to a character model or the network builder, so callers may
 * pass a model that does not exist. Playback calls drop the model's own result. Assembling and
 * streamed builds draw on the one mBuilds record, so its counters carry on from model to model.
 */
#include "game/player/character/cCharacterModels.h"

#include <new>

#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cRenderList.h"
#include "game/player/character/cCharacterNetworks.h"
#include "game/player/character/cModelInstance.h"

void cCharacterModels::PlayAnimOnce(cModelInstance* model, int32_t animation, float weight, float blendIn,
                                    float blendOut, float hold) {
    if (model != nullptr) {
        (void)model->PlayAnimOnce(animation, weight, blendIn, blendOut, hold);
    }
}

// The model's last argument is fixed at 0 here, so callers cannot set it.
void cCharacterModels::PlayAnimLoop(cModelInstance* model, int32_t animation, float weight, float blendIn) {
    if (model != nullptr) {
        (void)model->PlayAnimLoop(animation, weight, blendIn, 0.0f);
    }
}

void cCharacterModels::FadeOutAnim(cModelInstance* model, int32_t animation, float time) {
    if (model != nullptr) {
        model->FadeOutAnim(animation, time);
    }
}

void cCharacterModels::SyncAnimTime(cModelInstance* model, float rate, int32_t network) {
    if (model != nullptr) {
        model->SyncAnimTime(rate, network);
    }
}

// The pool's character items are this role's (MakeCharacter).
void cCharacterModels::Assemble(cModelItem* item, cRenderList* renderList, const char* variantList, size_t size,
                                int32_t head, int32_t body) {
    // The cast is unchecked: an item that MakeCharacter did not construct would be undefined
    // behaviour.
    if (item != nullptr && renderList != nullptr) {
        (void)static_cast<cModelInstance*>(item)->Assemble(*renderList, variantList, size, head, body, &mBuilds);
    }
}

void cCharacterModels::BuildAnimationNetworkB(cStreamedModel* item) {
    if (item != nullptr) {
        (void)cCharacterNetworks::BuildStreamed(item, &mBuilds.streamedNetworks);
    }
}

void cCharacterModels::CreateAnimInstance(cStreamedModel* item) {
    if (item != nullptr) {
        cCharacterNetworks::CreateStreamedInstance(item);
    }
}

// Tells the caller how many bytes MakeCharacter needs; the memory must also be aligned for a
// cModelInstance.
size_t cCharacterModels::GetCharacterSize() {
    return sizeof(cModelInstance);
}

cModelItem* cCharacterModels::MakeCharacter(void* memory) {
    // Placement new allocates nothing: the storage stays the caller's, and the item must be ended
    // by a destructor call, not by delete.
    return memory != nullptr ? new (memory) cModelInstance() : nullptr;
}

bool cCharacterModels::IsAnimPlaying(cModelInstance* model, int32_t animation) {
    return model != nullptr && model->IsAnimPlaying(animation);
}

float cCharacterModels::GetAnimTime(cModelInstance* model, int32_t animation, int32_t network) {
    // -1 marks a missing model, since 0 can be the time of an animation at its start.
    return model != nullptr ? model->GetAnimTime(animation, network) : -1.0f;
}

// The position is the translation column of the node's world matrix; on false the output is left
// untouched.
bool cCharacterModels::GetNamedNodePosition(cModelInstance* model, int32_t node, VRDX::PVector3* position) {
    const VRDX::PNode* named = model != nullptr ? model->GetNamedNode(node) : nullptr;
    if (named == nullptr || position == nullptr) {
        return false;
    }
    *position = named->getWorldMatrix().getCol(3).getXYZ();
    return true;
}
