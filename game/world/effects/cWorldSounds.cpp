/*
 * Forwards playing and the volume reading to the bound manager, giving a default handle or 0.0
 * when there is none; setting a volume and stopping need only the handle.
 */
#include "game/world/effects/cWorldSounds.h"

#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"

cTkSoundHandle cTkWorldSounds::Play(const char* name) {
    return mpManager != nullptr ? mpManager->PlaySfx(name) : cTkSoundHandle();
}

void cTkWorldSounds::SetVolume(const cTkSoundHandle& sound, float volume) {
    (void)cTkSoundEvent::SetVolume(sound, volume);
}

void cTkWorldSounds::Stop(const cTkSoundHandle& sound, bool immediate) { (void)cTkSoundEvent::Stop(sound, immediate); }

float cTkWorldSounds::GetEffectsVolume() { return mpManager != nullptr ? mpManager->GetSfxVolume() : 0.0f; }
