#include "game/player/weapons/cWeapon.h"

// Link bodies until the weapon's operations are written.
bool cWeapon::Init(uint32_t, const void*, const VRDX::PVector3&, cWeaponManager* manager) { return mpManager = manager, true; }
bool cWeapon::Setup(const cWeaponData*, const cWeaponTypeInfo*) { return false; }
void cWeapon::AttachToHolder(cPlayer*) {}
bool cWeapon::Release() { return true; }
void cWeapon::ResetRecord() {}
void cWeapon::Update(float) {}
bool cWeapon::OnContact(const cPoolHandle<cEntity>&, const cPoolHandle<cEntity>&) { return false; }
void cWeapon::SetActive(bool, int32_t) {}
void cWeapon::BeginUse(int32_t, bool) {}
void cWeapon::ResetFireState() {}
void cWeapon::StartSweepWindow(int32_t, bool) {}
void cWeapon::MeleeSweep(float) {}
void cWeapon::SetModelAnim(int32_t) {}
void cWeapon::SetModelAnimKind(int32_t) {}
void cWeapon::StopModelAnim(float) {}
void cWeapon::PlayAnim(float) {}
void cWeapon::EmptyCharge() {}
void cWeapon::UseTick() {}
int32_t cWeapon::GetKillScore() const { return 0; }
int32_t cWeapon::GetChargeCount() const { return 0; }
bool cWeapon::CanChainAttack(int32_t, float) const { return false; }
bool cWeapon::IsLatePress(int32_t, float) const { return false; }
cTkSoundHandle cWeapon::PlayAttackSound(int32_t) { return cTkSoundHandle(); }
void cWeapon::SetVisible(bool) {}
void cWeapon::SetFlicker(bool) {}
void cWeapon::UpdateFlicker(float) {}
void cWeapon::DetachModel() {}
void cWeapon::ReattachModel() {}
void cWeapon::SetDynamiteKind(int32_t) {}
void cWeapon::TakeDynamiteModel() {}
void cWeapon::ReturnDynamiteModel() {}
void cWeapon::SetBraingunSuckTarget(const cPoolHandle<cEntity>&) {}
void cWeapon::ClearBraingunSuckTarget() {}
void cWeapon::KillSuckedBrain() {}
void cWeapon::AwardZombieKill(const cPoolHandle<cEntity>&) {}
void cWeapon::StartExhaust() {}
void cWeapon::StopExhaust() {}
void cWeapon::StartChargeEffects() {}
void cWeapon::StopChargeEffects() {}
void cWeapon::StartSuperSwipeEffects() {}
void cWeapon::StartHitEffects() {}
void cWeapon::StartMuzzleFlash() {}
void cWeapon::StartGlow() {}
void cWeapon::UpdateGlow() {}
void cWeapon::StopGlow() {}
void cWeapon::Fire(float, bool) {}
int32_t cWeapon::CountShots(float&, float, float, bool) { return 0; }
int32_t cWeapon::MakeRays(const VRDX::PVector3&, float, int32_t, VRDX::PVector3*, int32_t) { return 0; }
VRDX::PVector3 cWeapon::BlendAim(const VRDX::PVector3& aim, const VRDX::PVector3&, int32_t, int32_t) { return aim; }
bool cWeapon::KeepsAim(const VRDX::PVector3&, const VRDX::PVector3&) { return false; }
VRDX::PMatrix4 cWeapon::GetHolderBoneMatrix() const { return VRDX::PMatrix4::identity(); }
void cWeapon::RefillCharge() {}
bool cWeapon::IsSwingHit(int32_t) const { return false; }
void cWeapon::MarkSwingHit(int32_t) {}
