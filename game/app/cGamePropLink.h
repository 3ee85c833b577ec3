#pragma once

#include "game/world/effects/cPickup.h"
#include "game/world/props/cPropBinding.h"

class cGame;

/*
===============================================================================

    cGamePropLink

    The props' view of the game object (cPropGameLink): the sound
    manager's effects and kept sounds, the input device's timed rumble,
    the settings' player mode and the level's light map; the screen
    manager's and the session's messages. It is the pick-ups' view too
    (cPickupGameLink: the same sounds, light and messages, and the
    string table's texts by number).

        cGamePropLink link;
        link.Bind(cGame::Get());                // before the first frame
        binding.game = &link;

===============================================================================
*/
class cGamePropLink final : public cPropGameLink, public cPickupGameLink {
public:
    void Bind(cGame& game) { mpGame = &game; }

    void PlaySfx(const char* name) override;
    cTkSoundHandle PlaySound(const char* name) override;
    void StopSound(const cTkSoundHandle& sound) override;
    void StartRumble(int32_t pad, float strength, float seconds) override;
    int32_t GetPlayersMode() override;
    VRDX::PVector3 GetLightColour(const VRDX::PVector3& position) override;
    // Behaviour: the defended character's hit voice, the exploded prop's pop-up, the rules' messages.
    void SetSoundParameter(const cTkSoundHandle& sound, float value) override;
    void StartSound(const cTkSoundHandle& sound) override;
    void SendScreenMessage(cScreenMessage message) override;
    void SendSessionMessage(cSessionMessage message) override;
    // Switches: the arena effects' loops and the session's pause.
    void SetSoundVolume(const cTkSoundHandle& sound, float volume) override;
    bool IsSoundPlaying(const cTkSoundHandle& sound) override;
    bool IsGamePaused() override;
    // The pick-ups' texts.
    const char16_t* GetText(uint32_t number) override;

private:
    cGame* mpGame = nullptr;
};
