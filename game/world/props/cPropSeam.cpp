/*
 * Passes the props role's calls on to the prop manager and converts between the ways callers name
 * a prop: a pool handle, an entity pointer or the cPropState inside the record. A state leads back
 * to its prop through its entity pointer, which is how the transform and kick calls reach the
 * record. Pointers handed out lead into the prop's or the manager's own data, so a write through
 * one changes the live object.
 */
#include "game/world/props/cPropSeam.h"

#include "game/core/level/script/cScriptRecords.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/world/props/cPropManager.h"

using namespace VRDX;

// The role and the manager order their arguments differently: the flag and the vector change
// places here.
cPoolHandle<cProp> cPropSeam::SpawnProp(int32_t kind, const PVector3& position, const PVector3& rotation,
                                        int32_t flag) {
    // The third argument is the direction the new prop faces (a dying zombie's carcass looks its way).
    return mManager.SpawnProp(kind, position, flag, rotation);
}

cPoolHandle<cProp> cPropSeam::SpawnPropMoving(int32_t type, const PVector3& position, int32_t flag,
                                              const PVector3& velocity) {
    return mManager.SpawnProp(type, position, flag, velocity);
}

bool cPropSeam::IsPropAlive(const cPoolHandle<cProp>& prop) { return prop.IsValid() && !prop.Get()->IsDestroyed(); }

cPropsState* cPropSeam::GetPropsState() { return &mManager.GetState(); }

void cPropSeam::RunPropLevelStartWalk() { mManager.RunLevelStartWalk(); }

namespace {

// The prop whose state it is (every prop state handed out is a prop's, its entity the prop itself).
cProp* RecordOf(cPropState* state) { return state != nullptr ? static_cast<cProp*>(state->entity) : nullptr; }

} // namespace

// Asks only for a record: a destroyed prop whose handle still resolves gets its state returned,
// though IsPropAlive answers false for it.
cPropState* cPropSeam::GetPropState(const cPoolHandle<cProp>& prop) {
    return prop.Get() != nullptr ? &prop.Get()->state : nullptr;
}

cPropState* cPropSeam::AsProp(cEntity* entity) {
    return entity != nullptr && entity->IsKind(cEntity::KIND_PROP) ? &static_cast<cProp*>(entity)->state : nullptr;
}

void cPropSeam::SetPropTransform(cPropState* prop, const PMatrix4& transform) {
    // The state must not be null: RecordOf answers null for it, and the call goes straight through
    // that result.
    RecordOf(prop)->SetTransform(transform);
}

void cPropSeam::KickProp(cPropState* prop) {
    RecordOf(prop)->PlayKickSound();
    RestartKickAnimation(prop);
}

void cPropSeam::DetonateOldest(cPropHandleRing& ring) { mManager.DetonateOldest(ring); }

void cPropSeam::SpawnDynamiteExplosion(const PVector3& position, int32_t chain, bool sparePlayers, int32_t owner,
                                       bool noBlast) {
    mManager.SpawnDynamiteExplosion(position, chain, sparePlayers, owner, noBlast);
}

cEntity* cPropSeam::GetPropSlot(int32_t slot) {
    // Tested before the cast, since a slot of -1 would wrap to 65535 as a uint16_t.
    if (slot < 0 || slot >= PROP_SLOTS) {
        return nullptr;
    }
    return mManager.GetPool().GetHandle((uint16_t)slot).record;
}

// ----- Switches.

void cPropSeam::StopActiveSwitchEffect() { mManager.StopActiveSwitchEffect(); }

// ----- The teddy's kick.

namespace {
constexpr int32_t SEAM_TEDDY_KICK_CLIP = 1;
constexpr float SEAM_TEDDY_KICK_RATE = 0.75f;
} // namespace

void cPropSeam::RestartKickAnimation(cPropState* state) {
    cProp* prop = RecordOf(state);
    cCharacterModelsRole* models = mManager.GetBinding().roles.characterModels;
    // KickProp has called PlayKickSound by now, so returning here for another type or a missing
    // model drops only the animation.
    if (prop == nullptr || prop->GetType() != PROP_KICKABLE_DEFENCE_OBJECT || prop->GetModel() == nullptr ||
        models == nullptr) {
        return;
    }
    cModelInstance* model = static_cast<cModelInstance*>(prop->GetModel());
    models->FadeOutAnim(model, SEAM_TEDDY_KICK_CLIP, 0.0f);
    models->SyncAnimTime(model, SEAM_TEDDY_KICK_RATE, 0);
    models->PlayAnimOnce(model, SEAM_TEDDY_KICK_CLIP, 1.0f, 0.0f, 0.0f, 0.0f);
}
