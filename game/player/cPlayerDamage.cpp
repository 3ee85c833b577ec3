#include "game/player/cPlayer.h"

bool cPlayer::OnHit(float, cEntity*, uint32_t, bool, bool, uint32_t, uint32_t) { return false; }

void cPlayer::ZombiePenDamage(float) {}

void cPlayer::AddScore(int32_t amount, const VRDX::PVector2*, uint8_t) { mScore += (uint64_t)(int64_t)amount; }

void cPlayer::PostScorePopup(int32_t, float, float, float, uint32_t) {}
