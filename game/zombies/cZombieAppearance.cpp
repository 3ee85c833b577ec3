// How a zombie looks beside its animation: the random skin of its set-up, the burnt and diseased looks, and
// the teleporter beam. The textures are the character's alternative looks, found by name when the character
// was assembled (cModelInstance::GetLooks); a look the asset lacks leaves the texture as it is.

#include "engine/scene/math/PRandom.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieModel.h"

using namespace VRDX;

namespace {

const char* const LOOK_SAMPLER = "ColorSampler";

// Either side may be null, so callers pass the instance's nodes and looks without testing them
// first.
void SetLookTexture(PNode* node, PTexture* texture) {
    if (node != nullptr && texture != nullptr) {
        cModelItem::SetNodeSamplerTexture(LOOK_SAMPLER, node, texture);
    }
}

// The head's texture on the head node, the body's on the body and the third part.
void SetHeadAndBodyLook(cModelInstance* instance, PTexture* head, PTexture* body) {
    SetLookTexture(instance->GetHead(), head);
    SetLookTexture(instance->GetBody(), body);
    SetLookTexture(instance->GetLegs(), body);
    instance->SetDisintegrationSampler();
}

} // namespace

// Only the body and leg nodes are re-skinned, and the head keeps its texture. Without a model
// instance nothing is drawn at random.
void cZombieModel::SetRandomSkin() {
    if (mpInstance == nullptr) {
        return;
    }
    // Splits the draw into near thirds: 10000 gives 0.305 and takes skinA, 20000 gives 0.610 and
    // takes skinB, 30000 gives 0.916 and changes nothing.
    const float u = (float)random15() / 32767.0f;
    PTexture* skin = nullptr;
    if (u < 0.33f) {
        skin = mpInstance->GetLooks().skinA;
    } else if (u < 0.66f) {
        skin = mpInstance->GetLooks().skinB;
    } else {
        return;                                 // the default skin stays
    }
    SetLookTexture(mpInstance->GetBody(), skin);
    SetLookTexture(mpInstance->GetLegs(), skin);
}

void cZombieModel::SetBurntLook() {
    if (mpInstance != nullptr) {
        SetHeadAndBodyLook(mpInstance, mpInstance->GetLooks().burntHead, mpInstance->GetLooks().burntBody);
    }
}

void cZombieModel::SetDiseasedLook() {
    if (mpInstance != nullptr) {
        SetHeadAndBodyLook(mpInstance, mpInstance->GetLooks().diseasedHead, mpInstance->GetLooks().diseasedBody);
    }
}

// Borrows a beam model from the context's pool and keeps it until StopTeleporter. A zombie holds
// one beam at a time: a second call while one is held returns at once and does not move it. When
// the pool has none to give, the zombie goes without a beam.
void cZombieModel::StartTeleporter(const PVector3& position) {
    cModelPool* pool = mpContext != nullptr ? mpContext->teleporters : nullptr;
    if (mpTeleporter != nullptr || pool == nullptr) {
        return;
    }
    mpTeleporter = static_cast<cStreamedModel*>(pool->Pop());
    if (mpTeleporter == nullptr) {
        return;
    }
    if (mpContext->characterModels != nullptr) {
        mpContext->characterModels->CreateAnimInstance(mpTeleporter);
    }
    // The pool's template matrix supplies the orientation and scale; only the translation is
    // replaced by the requested position.
    PTransform3 place = PTransform3::fromMatrix4(pool->GetTemplateMatrix());
    place.setTranslation(position);
    mpTeleporter->SetTransform(place);
    mpTeleporter->StartAnimTime();
    mpTeleporter->SetFadeOutTimes(0.0f, TELEPORTER_FADE_SECONDS);
    mpTeleporter->SetFadeOutAmount(0.0f);
    if (mpContext->renderList != nullptr && mpTeleporter->GetNode() != nullptr) {
        (void)mpContext->renderList->Add(mpTeleporter->GetNode());
    }
    mTeleporterTime = 0.0f;
}

// Gives the beam back to its pool; a call with no beam held does nothing.
void cZombieModel::StopTeleporter() {
    if (mpTeleporter == nullptr) {
        return;
    }
    cRenderList* list = mpContext != nullptr ? mpContext->renderList : nullptr;
    // Leaves the render list before the push, so a model lying in the pool is not still listed for
    // drawing.
    if (list != nullptr && mpTeleporter->GetNode() != nullptr) {
        list->Remove(mpTeleporter->GetNode());
    }
    if (mpContext != nullptr && mpContext->teleporters != nullptr) {
        (void)mpContext->teleporters->Push(mpTeleporter);
    }
    // StartTeleporter refuses while this pointer is set, so clearing it is what allows the next
    // beam.
    mpTeleporter = nullptr;
}

void cZombie::SetRandomSkin() { GetModel().SetRandomSkin(); }

// Passing false does nothing: the burnt textures are not taken off here.
void cZombie::SetBurnt(bool on) {
    if (on) {
        GetModel().SetBurntLook();
    }
}

// Takes effect once: the flag turns later calls away, so they cannot refill the health. Without a
// model instance the zombie stays unmarked and a later call can still succeed.
void cZombie::SetDiseased(bool on) {
    if (!on || state.diseased != 0 || GetModel().GetInstance() == nullptr) {
        return;
    }
    // CountKillByKind reads this flag too, and files a diseased NORMAL under its own kill slot.
    state.diseased = 1;
    mDiseaseTime = 0.0f;
    GetModel().SetDiseasedLook();
    // The health is replaced, not added to, so earlier damage no longer counts.
    mHealth = mDiseasedHealth;
}

void cZombie::StartTeleporter(const PVector3& position) { GetModel().StartTeleporter(position); }

void cZombie::StopTeleporter() { GetModel().StopTeleporter(); }
