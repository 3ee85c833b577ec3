#pragma once

#include "game/player/binding/cPlayerBinding.h"

class cGame;

/*
===============================================================================

    cGamePlayerLink

    The players' view of the game object (cPlayerGameLink): the session's
    pause, the camera system's view flags, the developer weapon marker,
    the control type and aiming sensitivity in force, the screen
    manager's messages and the sound effects; for damage the world's
    difficulty, the game mode and the pad's rumble.

        cGamePlayerLink link;
        link.Bind(cGame::Get());                // before the first frame
        binding.game = &link;

===============================================================================
*/
class cGamePlayerLink final : public cPlayerGameLink {
public:
    void Bind(cGame& game) { mpGame = &game; }

    bool IsPaused() override;
    uint8_t GetViewFlags() override;
    bool IsWeaponDebugOn() override;
    int32_t GetControlType() override;
    int32_t GetMouseSensitivity() override;
    int32_t GetPlayersMode() override;
    void SetMouseSensitivity(int32_t sensitivity) override;
    void SendScreenMessage(cScreenMessage message) override;
    void PlaySfx(const char* name) override;

    // Damage.
    int32_t GetDifficulty() override;
    int32_t GetGameMode() override;
    void StartRumble(int32_t pad, float strength, float seconds) override;

private:
    cGame* mpGame = nullptr;
};
