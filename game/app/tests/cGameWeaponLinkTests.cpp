// The weapons' link to the game: a kill's score goes up as its holder's pop-up (the screen message the HUD flies
// to that player's score), over a player of the player manager on a small grid with the recording roles.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/app/cGameWeaponLink.h"
#include "game/core/services/cHudMessages.h"
#include "game/player/cPlayerManager.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;

namespace {

// The game as the player sees it; the kill-score messages it is sent, as text.
struct cWeaponLinkPlayerGame final : cPlayerGameLink {
    bool IsPaused() override { return false; }
    uint8_t GetViewFlags() override { return 0; }
    bool IsWeaponDebugOn() override { return false; }
    int32_t GetControlType() override { return cPlayer::CONTROL_PAD; }
    int32_t GetMouseSensitivity() override { return 150; }
    void SetMouseSensitivity(int32_t) override {}
    int32_t GetPlayersMode() override { return 2; }
    void SendScreenMessage(uint32_t message, uintptr_t parameter) override {
        told += "message " + std::to_string(message);
        if (message == cScreenMessages::MSG_SCORE_POPUP) {
            const cKillScoreRecord& r = *(const cKillScoreRecord*)parameter;
            char text[96];
            std::snprintf(text, sizeof(text), " {%g %g %g %d %d}", (double)r.x, (double)r.y, (double)r.z, r.amount,
                          r.player);
            told += text;
        }
        told += ";";
    }
    void PlaySfx(const char*) override {}

    std::string told;
};

// A kill by a held weapon posts its score at the zombie for the holder: the versus HUD credits the second
// player's score with it (its player index in the record); a weapon nobody holds posts nothing.
TEST(cGameWeaponLinkTest, AKillsScoreGoesToTheHoldersPopup) {
    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    VRDX::Tools::GridWriter grid(10, 10);
    test.files.files["grid"] = grid.bytes();
    ASSERT_TRUE(test.LoadAll("grid"));
    uint8_t gameOverShown = 0;
    PVector3 light(1.0f);
    cEntityBinding entities;
    entities.level = &test.level;
    entities.zombies = &roles.zombies;
    entities.decals = &roles.decals;
    entities.fires = &roles.fires;
    entities.gameOverShown = &gameOverShown;
    entities.lightColour = &light;
    cEntity::Bind(&entities);
    cWeaponLinkPlayerGame game;
    cPlayerBinding binding;
    binding.roles = roles.Roles();
    binding.game = &game;
    cPlayerManager players;
    players.Bind(binding);
    players.Reset();
    cPoolHandle<cPlayer> handle = players.CreatePlayer(PVector3(9.0f, 0.0f, 9.0f), 0);
    ASSERT_TRUE(handle.IsValid());
    cPlayer* holder = handle.Get();
    holder->SetPlayerIndex(1);
    holder->ResetForLevel();
    game.told.clear();

    cGameWeaponLink link;
    link.PostScorePopup(holder, 150, PVector3(6.0f, 0.0f, 7.0f));
    link.PostScorePopup(nullptr, 150, PVector3(6.0f, 0.0f, 7.0f));
    EXPECT_EQ(game.told, "message 6 {6 0 7 150 1};");
    EXPECT_EQ(holder->GetScore(), 0u) << "the HUD adds the points when the pop-up lands";

    players.GetPool().Clear();
    cEntity::Bind(nullptr);
}

} // namespace
