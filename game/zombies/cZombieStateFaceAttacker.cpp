// Facing a running lawnmower: the zombie turns to the mower's bone, loops its brace clip while the mower keeps
// touching it (each touch refreshes the contact timer) and is drawn in when it stands in front of the mower; it
// roams again CONTACT_TIME after the last touch.

#include "engine/scene/math/PMatrix4.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/cPlayer.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieStates.h"

using namespace VRDX;

namespace {

constexpr float FACE_DRAW_THRESHOLD = 0.5f;

// The horizontal direction from the zombie to the weapon's bone; false when it is too short to turn to.
bool FaceTowardsWeapon(const cZombie& zombie, const cWeapon& weapon, PVector3* direction) {
    const PVector4 bone = weapon.GetHolderBoneMatrix().col[3];
    PVector3 v = PVector3(bone.x, bone.y, bone.z) - zombie.GetPosition();
    v.y = 0.0f;
    const float length = v.length();
    if (length <= cZombieState::SMALL_LENGTH) {
        return false;
    }
    *direction = v * (1.0f / length);
    return true;
}

void FaceReplay(cModelInstance& body) {
    body.StopAnim(cZombieStateFaceAttacker::FACE_ANIM, 0.0f);
    body.PlayAnimOnce(cZombieStateFaceAttacker::FACE_ANIM, 1.0f, 0.0f, 0.0f, 0.01f);
}

} // namespace

void cZombieStateFaceAttacker::Init() {
    cZombieState::Init();
    mpWeapon = nullptr;
    mContactTimer = 0.0f;
}

void cZombieStateFaceAttacker::Enter(cState*, uintptr_t param) {
    cZombie& zombie = *mpZombie;
    mpWeapon = reinterpret_cast<cWeapon*>(param);
    PVector3 n;
    if (mpWeapon != nullptr && FaceTowardsWeapon(zombie, *mpWeapon, &n)) {
        zombie.TurnTowards(n, 0.0f);
    }
    if (cModelInstance* body = zombie.GetModelInstance()) {
        body->FadeOutOneShots(0.1f);
        body->PlayAnimOnce(FACE_ANIM, 1.0f, 0.3f, 0.0f, 0.01f);
    }
    mContactTimer = CONTACT_TIME;
    mReleaseBlend = RELEASE_BLEND;
}

void cZombieStateFaceAttacker::Update(float dt) {
    cZombie& zombie = *mpZombie;
    mContactTimer -= dt;
    PVector3 n;
    const cPlayer* holder = mpWeapon != nullptr ? mpWeapon->GetHolder() : nullptr;
    if (holder != nullptr && FaceTowardsWeapon(zombie, *mpWeapon, &n)) {
        const cModelInstance* model = holder->GetBody().GetModel();
        const PVector4 axis = holder->GetWorldMatrix().getCol(2);
        const PVector3 f = model != nullptr ? model->GetTransform().getCol(2) : PVector3(axis.x, axis.y, axis.z);
        const float c = dot(-n, f);
        zombie.TurnTowards(n, c >= FACE_DRAW_THRESHOLD ? 2.0f * (c - FACE_DRAW_THRESHOLD) : 0.0f);
    }
    if (mContactTimer <= 0.0f) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    cModelInstance* body = zombie.GetModelInstance();
    if (body != nullptr && !body->IsAnimPlaying(FACE_ANIM)) {
        FaceReplay(*body);
    }
}

void cZombieStateFaceAttacker::Exit(cState*, uintptr_t) {
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        if (mReleaseBlend > 0.0f) {
            FaceReplay(*body);
        }
        body->StopAnim(FACE_ANIM, mReleaseBlend);
    }
    mContactTimer = 0.0f;
    mpWeapon = nullptr;
}
