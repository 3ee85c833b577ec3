#include "game/player/cPlayer.h"

void cPlayer::SetPowerUpEffect(bool, int32_t, float) {}
void cPlayer::SetSpeedUpTime(float) {}
void cPlayer::ColourFlash(bool) {}
void cPlayer::UpdateColourFlash(float) {}
void cPlayer::StartPickupEffect(bool) {}
void cPlayer::UpdatePickupEffect() {}
