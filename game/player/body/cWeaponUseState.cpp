/*
 * Gives the weapon use classes their common lookups and the attack sequences built on them. The
 * held weapon is fetched from the inventory on each call, its type row supplies clips and blends,
 * and the body's model plays them. A missing inventory, model, row or game link turns into null,
 * -1 or 0, which the animation and sound helpers skip. StartAttack begins an attack,
 * StepChainedAttack moves to the next one, and BeginOutOfCharge is followed by WaitOutOfCharge on
 * later frames.
 */
#include "game/player/body/cWeaponUseState.h"

#include "game/player/binding/cPlayerBodyOwner.h"
#include "game/player/body/cPlayerCharacter.h"
#include "game/player/body/cWeaponInventory.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

namespace {

constexpr int32_t USE_UPPER_BODY = 1;

// Valid attacks run from 0 to attackCount - 1: with a count of 2, attacks 0 and 1 pass and 2 does
// not.
bool IsUseAttack(const cWeaponTypeInfo* row, int32_t attack) {
    return row != nullptr && attack >= 0 && attack < row->attackCount;
}

} // namespace

cWeapon* cWeaponUseState::HeldWeapon() const {
    return mpInventory != nullptr ? mpInventory->GetHeldWeapon() : nullptr;
}

const cWeaponTypeInfo* cWeaponUseState::RowOf(const cWeapon* weapon) {
    return weapon != nullptr ? cWeaponTypeInfo::FromType(weapon->GetType()) : nullptr;
}

// A null weapon is not empty, so callers need their own null check before using the weapon.
bool cWeaponUseState::IsEmpty(const cWeapon* weapon) { return weapon != nullptr && weapon->GetChargeCount() == 0; }

// The -1 for no clip is refused by IsPlaying, PlayUpper, StopAnim and UpperTime, so the result can
// go straight to them unchecked.
int32_t cWeaponUseState::AttackAnim(const cWeaponTypeInfo* row, int32_t attack) {
    return IsUseAttack(row, attack) && row->attackAnims != nullptr ? row->attackAnims[attack] : -1;
}

float cWeaponUseState::AttackBlendIn(const cWeaponTypeInfo* row, int32_t attack) {
    return IsUseAttack(row, attack) && row->blendIns != nullptr ? row->blendIns[attack] : 0.0f;
}

float cWeaponUseState::AttackBlendOut(const cWeaponTypeInfo* row, int32_t attack) {
    return IsUseAttack(row, attack) && row->blendOuts != nullptr ? row->blendOuts[attack] : 0.0f;
}

cModelInstance* cWeaponUseState::BodyModel() const { return mpBody != nullptr ? mpBody->GetModel() : nullptr; }

// Without a model this is false, so a step that waits for a clip to end moves on instead of
// waiting forever.
bool cWeaponUseState::IsPlaying(int32_t id) const {
    const cModelInstance* model = BodyModel();
    return model != nullptr && id >= 0 && model->IsAnimPlaying(id);
}

void cWeaponUseState::PlayUpper(int32_t id, float weight, float blendIn, float blendOut, float hold) {
    if (cModelInstance* model = BodyModel(); model != nullptr && id >= 0) {
        (void)model->PlayAnimOnNetwork(USE_UPPER_BODY, id, weight, blendIn, blendOut, hold);
    }
}

void cWeaponUseState::StopAnim(int32_t id, float blend) {
    if (cModelInstance* model = BodyModel(); model != nullptr && id >= 0) {
        model->StopAnim(id, blend);
    }
}

float cWeaponUseState::UpperTime(int32_t id) const {
    const cModelInstance* model = BodyModel();
    return model != nullptr && id >= 0 ? model->GetAnimTimeB(id, USE_UPPER_BODY) : -1.0f;
}

cWeaponGameLink* cWeaponUseState::GameLink() const {
    cWeaponManager* manager = mpInventory != nullptr ? mpInventory->GetManager() : nullptr;
    return manager != nullptr ? manager->GetBinding().weaponGame : nullptr;
}

void cWeaponUseState::PlaySfx(const char* name) {
    if (cWeaponGameLink* game = GameLink(); game != nullptr && name != nullptr) {
        game->PlaySfx(name);
    }
}

cPlayerBodyOwner* cWeaponUseState::HolderOf(const cWeapon* weapon) const {
    cPlayerBodyOwner* holder = weapon != nullptr ? weapon->GetHolderBody() : nullptr;
    // The weapon's own holder comes first; the body's owner stands in when there is no weapon or
    // it has no holder.
    return holder != nullptr ? holder : mpBody != nullptr ? mpBody->GetOwner() : nullptr;
}

int32_t cWeaponUseState::PadOf(const cWeapon* weapon) const {
    const cPlayerBodyOwner* holder = HolderOf(weapon);
    return holder != nullptr ? holder->GetPlayerIndex() : -1;
}

cPropsRole* cWeaponUseState::Props() const {
    cWeaponManager* manager = mpInventory != nullptr ? mpInventory->GetManager() : nullptr;
    return manager != nullptr ? manager->GetBinding().roles.props : nullptr;
}

// The weapon must not be null. An attack outside the row skips the clip, but the use and the sound
// are still requested with that index.
void cWeaponUseState::StartAttack(cWeapon* weapon, int32_t attack) {
    const cWeaponTypeInfo* row = RowOf(weapon);
    weapon->BeginUse(attack, false);
    PlayUpper(AttackAnim(row, attack), 1.0f, AttackBlendIn(row, attack), AttackBlendOut(row, attack), 0.0f);
    (void)weapon->PlayAttackSound(attack);
}

// The caller's attack index changes only when the next attack starts, so while waiting it still
// names the clip that is playing.
cWeapon* cWeaponUseState::StepChainedAttack(int32_t& attack) {
    cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    if (weapon == nullptr || row == nullptr) {
        Leave();
        return nullptr;
    }
    const int32_t anim = AttackAnim(row, attack);
    // Asked before IsPlaying, because on a late press the old clip is still running and would
    // otherwise hold the next attack back.
    if (weapon->IsLatePress(attack, UpperTime(anim))) {
        StopAnim(anim, 0.0f);
    } else if (IsPlaying(anim)) {
        return nullptr;
    }
    // With two attacks the index goes 0, 1, 0; a row with none gives 0, avoiding a remainder by
    // zero.
    attack = row->attackCount > 0 ? (attack + 1) % row->attackCount : 0;
    StartAttack(weapon, attack);
    return weapon;
}

void cWeaponUseState::BeginOutOfCharge(cWeapon* weapon, int32_t attack) {
    // The row comes from the weapon passed in, so the sound and clip belong to the empty weapon
    // whatever the inventory selects below.
    const cWeaponTypeInfo* row = RowOf(weapon);
    weapon->SetActive(false, 0);
    if (mpInventory != nullptr) {
        mpInventory->SelectBestOfCurrentClass();
    }
    if (row != nullptr) {
        PlaySfx(row->outOfChargeSound);
        PlayUpper(row->outOfChargeModelAnim, 1.0f, AttackBlendIn(row, attack), AttackBlendOut(row, attack), 0.0f);
    }
    // Keeps the body busy until WaitOutOfCharge sees the clip end and sets this back to 0.
    mNextActionState = 1;
}

bool cWeaponUseState::WaitOutOfCharge() {
    cWeapon* weapon = HeldWeapon();
    const cWeaponTypeInfo* row = RowOf(weapon);
    // With no row, or a clip that never started, the wait is over on the first call.
    if (row != nullptr && IsPlaying(row->outOfChargeModelAnim)) {
        return false;
    }
    if (weapon != nullptr) {
        weapon->SetActive(false, 0);
    }
    mNextActionState = 0;
    return true;
}
