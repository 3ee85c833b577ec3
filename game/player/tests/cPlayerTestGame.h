#pragma once

// The game around the players in a test: plain answers (nothing paused, no developer marker, a pad), and the
// sounds it was asked to play, in order.
//
//     cPlayerTestGame game;
//     binding.game = &game;
//     ...
//     EXPECT_TRUE(game.Heard("PlayerDeath"));

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/vocabulary/cScreenMessages.h"
#include "game/player/cPlayer.h"
#include "game/player/binding/cPlayerBinding.h"

struct cPlayerTestGame final : cPlayerGameLink {
    bool IsPaused() override { return false; }
    uint8_t GetViewFlags() override { return 0; }
    bool IsWeaponDebugOn() override { return false; }
    int32_t GetControlType() override { return cPlayer::CONTROL_PAD; }
    int32_t GetMouseSensitivity() override { return 150; }
    int32_t GetPlayersMode() override { return 0; }
    void SetMouseSensitivity(int32_t) override {}
    void SendScreenMessage(cScreenMessage) override {}
    void PlaySfx(const char* name) override { sounds.push_back(name); }

    bool Heard(const std::string& name) const {
        for (const std::string& sound : sounds) {
            if (sound == name) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> sounds;
};
