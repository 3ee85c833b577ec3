#include "game/world/cWorldObjects.h"

#include "engine/scene/math/PMatrix4.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/world/cWorld.h"
#include "game/world/effects/cEffectPlacement.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"

using namespace VRDX;

namespace {

constexpr int32_t BLOOD_ACHIEVEMENT = 0;

PMatrix4 Translation(const PVector3& position) {
    return PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                            PVector3(0.0f, 0.0f, 1.0f), position);
}

} // namespace

void cWorldObjects::Bind(const cBinding& binding) {
    mBinding = binding;
    mDecals.Bind(this);
}

void cWorldObjects::Answer(cRoles& roles) {
    roles.decals = this;
    roles.effects = this;
    // postEffects: once the frame binds the scene target (BeginSceneRender)
}

// Decals.

void cWorldObjects::DecalReset() { mDecals.Reset(); }

void cWorldObjects::ClearDecals(int32_t kind, int32_t ring) { mDecals.ClearDecals(ring != 0 ? ring : kind); }

void cWorldObjects::AddZombiePen(const PVector3& position, int32_t) { (void)mDecals.AddZombiePen(position, 0.0f, 0.0f); }

cDecal* cWorldObjects::AddShadowDecal(const PVector3& position) { return mDecals.AddShadowDecal(position, 0); }

void cWorldObjects::SetDecalNodeEnabled(cDecal* decal, bool enabled) { mDecals.SetDecalNodeEnabled(decal, enabled); }

int32_t cWorldObjects::GetDecalKind(const cDecal* decal) {
    return decal != nullptr ? decal->kind : cDecalManager::KIND_FREE;
}

void cWorldObjects::PlaceDecal(cDecal* decal, const PVector3& position, float scale) {
    mDecals.PlaceDecal(decal, position, scale);
}

void cWorldObjects::DecalLoad(PDatabase* database) { (void)mDecals.Load(database); }

bool cWorldObjects::AreDecalsOn() { return mBinding.decals == nullptr || *mBinding.decals != 0; }

PVector3 cWorldObjects::GetLightColour(const PVector3& position) {
    return mBinding.world != nullptr ? mBinding.world->GetLevel().SampleLightColour(position) : PVector3(0.0f);
}

int32_t cWorldObjects::GetLevelKind() { return mBinding.levelKind != nullptr ? *mBinding.levelKind : 0; }

void cWorldObjects::OnBloodRingWrapped() {
    if (mBinding.achievements != nullptr) {
        mBinding.achievements->SetPaintFlag(true);
        mBinding.achievements->CheckAchievement(BLOOD_ACHIEVEMENT);
    }
}

// Particle effects.

void cWorldObjects::UpdateTimedEffects(float dt) { mParticles.UpdateTimedEffects(dt); }

bool cWorldObjects::ParticleLoad(cHeap*) {
    if (mParticles.GetLoadState() == cParticleManager::STATE_NOT_STARTED) {
        mParticles.Init(mBinding.ioThread != nullptr ? mBinding.ioThread->GetLock() : nullptr, mBinding.ioThread);
    }
    if (mBinding.resources == nullptr) {
        return true;                            // no scene to make effects in: nothing to wait for
    }
    mParticles.SetRenderInterface(mBinding.resources->GetRenderInterface());
    return mParticles.Load(mBinding.resources->GetDatabase());
}

cEffectInstance* cWorldObjects::CreateEffect(int32_t effect, const PMatrix4& transform, float) {
    mCreated = *mParticles.CreateEffect(effect, transform);
    return &mCreated;
}

void cWorldObjects::AddTimedEffect(cEffectInstance* instance, const PVector3& position, float rate, float lifetime,
                                   float emissionDuration) {
    mParticles.AddTimedEffect(instance, Translation(position), rate, lifetime, emissionDuration);
}

void cWorldObjects::SetTransform(cEffectInstance* instance, const PMatrix4& transform) {
    cEffectPlacement::SetTransform(instance, transform);
}

int32_t cWorldObjects::Start(cAttachedEffects*, int32_t, const PVector3&, int32_t, const void*, const PVector3&, bool,
                             float) {
    return -1;                                  // attached effects: no shared pools yet
}

// The post-processing chain.

void cWorldObjects::PostEffectsRender() {
    if (mBinding.resources != nullptr) {
        mPostEffects.SetRenderInterface(mBinding.resources->GetRenderInterface());
    }
    mPostEffects.Render();
}

void cWorldObjects::PostEffectsResetParams() { mPostEffects.ResetParams(); }

void cWorldObjects::PostEffectsLoad(PDatabase* database, int32_t width, int32_t height) {
    (void)mPostEffects.Load(database, width, height);
}
