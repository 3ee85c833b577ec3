#pragma once

#include "game/zombies/cZombieBinding.h"

class cGame;

/*
===============================================================================

    cGameZombieLink

    The zombie manager's view of the game object (cZombieGameLink): the
    sound manager's effects, music events, music volume and ducking, the
    input device's rumble (held slots, freed at the level's unload), and
    the progress record's dance counter with its achievement (not in a
    tutorial); for the zombie records the game words (gameplay mode,
    front-end level, player mode, tutorial), the screen manager's
    messages, the achievement check, the game session's messages and the
    progress record's kill counters.

        cGameZombieLink link;
        link.Bind(cGame::Get());                // before the first frame
        binding.game = &link;

===============================================================================
*/
class cGameZombieLink final : public cZombieGameLink {
public:
    void Bind(cGame& game) { mpGame = &game; }

    void PlaySfx(const char* name) override;
    cTkSoundHandle GetMusicEvent(const char* name) override;
    void StartSound(const cTkSoundHandle& sound) override;
    void StopSound(const cTkSoundHandle& sound) override;
    void SetSoundVolume(const cTkSoundHandle& sound, float volume) override;
    void FreeSound(const cTkSoundHandle& sound) override;
    float GetMusicVolume() override;
    void SetMusicScale(float scale) override;
    int32_t StartRumbleTimed(int32_t pad, float strength, float seconds) override;
    void StopRumble(int32_t& slot) override;
    void CountDance() override;
    int32_t StartRumble(int32_t pad, float strength, float seconds) override;
    bool UpdateRumble(int32_t& slot, float strength, float seconds) override;
    int32_t GetGameMode() override;
    bool IsFrontEnd() override;
    int32_t GetPlayersMode() override;
    bool IsTutorial() override;
    void SendScreenMessage(cScreenMessage message) override;
    void OfferAchievement(int32_t achievement, int32_t value) override;
    void SendSessionMessage(cSessionMessage message) override;
    void AddKill(int32_t counter) override;
    void AddKindKill(int32_t slot) override;

private:
    cGame* mpGame = nullptr;
};
