#pragma once

#include "game/ui/hud/cGameplayScreen.h"

class cGame;

/*
===============================================================================

    cGameHudLink

    The HUD screens' view of the game object (cGameplayContext): the
    sound effects (one-shots and the looping warning by handle), the
    string table, the game session's messages, the developer "SCORE"
    marker, the game-over mark, whether a menu background level is
    loaded, the level index, difficulty and best score of the play under
    way in the progress record, and the camera system's view flags.

        cGameHudLink link;
        link.Bind(cGame::Get());                // before the first frame
        binding.context = &link;

===============================================================================
*/
class cGameHudLink final : public cGameplayContext {
public:
    void Bind(cGame& game) { mpGame = &game; }

    void PlaySound(const char* event) override;
    cTkSoundHandle StartSound(const char* event) override;
    void StopSound(const cTkSoundHandle& sound) override;
    bool IsSoundPlaying(const cTkSoundHandle& sound) override;
    const char16_t* GetString(uint32_t index) override;
    void SendSessionMessage(cSessionMessage message) override;
    bool IsScoreMarkerSet() override;
    bool IsGameOverShown() override;
    bool IsMenuBackgroundLevel() override;
    uint64_t GetLevelRecord() override;
    int32_t GetDifficulty() override;
    int32_t GetLevelIndex() override;
    cProfile* GetProfile() override;
    uint8_t GetViewFlags() override;

private:
    cGame* mpGame = nullptr;
};
