#pragma once

#include "game/player/weapons/cWeapon.h"

class cGame;

/*
===============================================================================

    cGameWeaponLink

    The weapons' view of the game object (cWeaponGameLink): the gameplay
    mode, the sound manager's effects and kept sounds, and the input
    device's rumble by slot. A kill's score goes to the holder, whose
    pop-up message takes it to the HUD (cPlayer::PostScorePopup).

        cGameWeaponLink link;
        link.Bind(cGame::Get());                // before the first frame
        binding.weaponGame = &link;

===============================================================================
*/
class cGameWeaponLink final : public cWeaponGameLink {
public:
    void Bind(cGame& game) { mpGame = &game; }

    int32_t GetGameMode() override;
    void PlaySfx(const char* name) override;
    cTkSoundHandle PlaySound(const char* name) override;
    void SetSoundParameter(const cTkSoundHandle& sound, float value) override;
    void StopSound(const cTkSoundHandle& sound) override;
    void SetSoundPitch(const cTkSoundHandle& sound, float octaves) override;
    void StartSound(const cTkSoundHandle& sound) override;
    int32_t StartRumble(int32_t pad, float strength, float seconds) override;
    void UpdateRumble(int32_t pad, int32_t& slot, float strength, float seconds) override;
    void PostScorePopup(cPlayer* holder, int32_t score, const VRDX::PVector3& position) override;
    // The profile's explosion-kill counter and the achievement it leads to, outside tutorials.
    void CountExplosionKill() override;

private:
    cGame* mpGame = nullptr;
};
