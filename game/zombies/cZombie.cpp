#include "game/zombies/cZombie.h"

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelItem.h"
#include "game/player/character/cModelInstance.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cWorldRoles.h"

using namespace VRDX;

bool cZombie::Init(uint32_t packedId, const void* pool, const PVector3& position, const cServices* services) {
    mpServices = services;
    cZombieModelContext* models = services != nullptr ? services->models : nullptr;
    mModel.Bind(models);
    mSuperModel.Bind(models);
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(pool, self.serial, self.index, position);
    // The shadow decal is made once and kept for the record's life; a new zombie starts with it hidden.
    cDecalsRole* decals = cEntity::GetBinding().decals;
    if (decals != nullptr) {
        if (GetShadowDecal() == nullptr) {
            SetShadowDecal(decals->AddShadowDecal(position));
        }
        if (GetShadowDecal() != nullptr) {
            decals->SetDecalNodeEnabled(GetShadowDecal(), false);
        }
    }
    SetKindFlags(KIND_ZOMBIE);
    mReleaseRequest = 0;
    mBlast = 0;
    return true;
}

bool cZombie::Release() {
    cEffectsRole* effects = mpServices != nullptr ? mpServices->effects : nullptr;
    if (effects != nullptr) {
        (void)effects->StopAllAttached(&mEffects);
    }
    if (mBrain.GetCurrentState() != nullptr) {
        mBrain.ExitCurrent(nullptr, 0);
    }
    if (mpRusherEffect != nullptr) {
        if (mpRusherEffect->emitter != nullptr) {
            (void)mpRusherEffect->emitter->setEmissionRate(0.0f, 0);
            if (mpRusherEffect->pool != nullptr) {
                mpRusherEffect->pool->Release(mpRusherEffect);
            }
        }
        mpRusherEffect = nullptr;
    }
    RemoveFromRenderList();
    cFiresRole* fires = mpServices != nullptr ? mpServices->fires : nullptr;
    if (fires != nullptr) {
        if (cFire* fire = fires->GetLiveFire(mFire)) {      // null once the fire is gone
            fires->ReleaseFire(fire);
        }
    }
    mFire.Clear();
    // Out of the level, and the self handle cleared so that every handle to this zombie goes stale; the shadow
    // decal stays with the record.
    cDecal* shadow = GetShadowDecal();
    cEntity::Release();
    ResetTransform();
    SetShadowDecal(shadow);
    mDancing = 0;
    return true;
}

void cZombie::ResetRecord() {
    const cServices* services = mpServices;
    *this = cZombie();
    mpServices = services;
}

void cZombie::AddToRenderList() { GetModel().AddToRenderList(); }

void cZombie::RemoveFromRenderList() {
    mSuperModel.RemoveFromRenderList();
    mModel.RemoveFromRenderList();
}
