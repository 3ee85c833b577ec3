// A player's hits, lives and score messages, its power-ups, and what it tells the zombies around it, over the
// recording roles on a 10 x 10 grid. The game around the player is a set of plain fields; what it was told
// (screen messages with the records they point at, sounds, rumbles) is kept as text in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/tests/cExactVectors.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector2;
using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

// A number as the log prints it.
std::string Num(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", (double)value);
    return text;
}

// The game around the player. Messages 6 and 7 are read during the call, as the HUD does.
struct cDamageGame final : cPlayerGameLink {
    bool IsPaused() override { return false; }
    uint8_t GetViewFlags() override { return viewFlags; }
    bool IsWeaponDebugOn() override { return false; }
    int32_t GetControlType() override { return cPlayer::CONTROL_PAD; }
    int32_t GetMouseSensitivity() override { return 150; }
    void SetMouseSensitivity(int32_t) override {}
    int32_t GetPlayersMode() override { return playersMode; }
    void SendScreenMessage(cScreenMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        told += "message " + std::to_string(message);
        if (message == cScreenMessages::MSG_KILL_SCORE) {
            const cKillScoreRecord& r = *(const cKillScoreRecord*)parameter;
            told += " {" + Num(r.x) + " " + Num(r.y) + " " + Num(r.z) + " " + std::to_string(r.amount) + " " +
                    std::to_string(r.player) + "}";
        } else if (message == cScreenMessages::MSG_SCORE_GAIN) {
            const cScoreGainRecord& r = *(const cScoreGainRecord*)parameter;
            told += " {" + Num(r.x) + " " + Num(r.y) + " " + std::to_string(r.amount) + " " +
                    std::to_string(r.player) + " " + std::to_string(r.flag) + "}";
        } else {
            told += " " + std::to_string(parameter);
        }
        told += ";";
    }
    void PlaySfx(const char* name) override { told += std::string("sfx ") + name + ";"; }
    int32_t GetDifficulty() override { return difficulty; }
    int32_t GetGameMode() override { return gameMode; }
    void StartRumble(int32_t pad, float strength, float seconds) override {
        told += "rumble " + std::to_string(pad) + " " + Num(strength) + " " + Num(seconds) + ";";
    }

    uint8_t viewFlags = 0;
    int32_t playersMode = 0;
    int32_t difficulty = 1;
    int32_t gameMode = 0;
    std::string told;
};

// A weapon record of the data file's layout with its type name behind it.
struct cWeaponRecord {
    cWeaponData data = {};
    char name[16] = {};
};

// The lines of the log that start with the prefix, joined by "; ".
std::string Lines(const cCallLog& log, const std::string& prefix) {
    std::string text;
    for (const std::string& line : log.Starting(prefix)) {
        text += (text.empty() ? "" : "; ") + line;
    }
    return text;
}

// A player of slot 0 at the centre of cell (4, 4), facing +z, on a 10 x 10 grid with the recording roles.
class cPlayerDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gridLoaded) {
            GridWriter grid(10, 10);
            test.files.files["grid"] = grid.bytes();
            ASSERT_TRUE(test.LoadAll("grid"));
            gridLoaded = true;
        }
        entities.level = &test.level;
        entities.zombies = &roles.zombies;
        entities.decals = &roles.decals;
        entities.fires = &roles.fires;
        entities.gameOverShown = &gameOverShown;
        entities.lightColour = &light;
        cEntity::Bind(&entities);
        cPlayerBinding binding;
        binding.roles = roles.Roles();
        binding.game = &game;
        players.Bind(binding);
        players.Reset();
        cPoolHandle<cPlayer> handle = players.CreatePlayer(PVector3(9.0f, 0.0f, 9.0f), 0);
        ASSERT_TRUE(handle.IsValid());
        player = handle.Get();
        player->SetPlayerIndex(0);
        player->ResetForLevel();
        player->GetBody().SetActionState(cPlayerCharacter::STATE_NORMAL);
        log.Label(&player->GetBody(), "body0");
        log.Label(&player->GetEffects(), "effects0");
        log.Clear();
        game.told.clear();
    }
    void TearDown() override {
        players.GetPool().Clear();
        weapons.clear();
        records.clear();
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
        cEntity::Bind(nullptr);
    }
    // A case of a table starts from a fresh fixture (the last one is torn down by the test's end).
    void Fresh() {
        TearDown();
        for (cEntity& zombie : zombieEntities) {
            zombie.Release();                   // out of the level's cell lists
        }
        roles.zombies.zombies[0] = cRecordingZombies::Zombie();
        roles.zombies.zombies[1] = cRecordingZombies::Zombie();
        roles.props.state = cPropsState();
        game = cDamageGame();
        gameOverShown = 0;
        SetUp();
    }

    // Hits as a zombie swing gives them (forced: as the disease cloud does).
    void Hit(float damage, bool forced = false) {
        EXPECT_FALSE(player->OnHit(damage, nullptr, 0, true, false, 0, forced ? 1 : 0));
    }
    // A weapon of the type in the player's hand (the inventory enabled on it).
    cWeapon& Hold(int32_t type) {
        cWeaponRecord& record = records.emplace_back();
        std::strcpy(record.name, cWeaponTypeInfo::ROWS[type].name);
        record.data.nameOffset = (uint32_t)offsetof(cWeaponRecord, name);
        cWeapon& weapon = weapons.emplace_back();
        (void)weapon.Setup(&record.data, nullptr);  // false: no model to show, which nothing here needs
        EXPECT_EQ(weapon.GetType(), type);
        EXPECT_TRUE(player->GetInventory().Add(&weapon));
        player->GetInventory().SetEnabled(true);
        EXPECT_EQ(player->GetCurrentWeapon(), &weapon);
        return weapon;
    }
    // Zombie slot i at the position.
    cEntity& PlaceZombie(int i, const PVector3& at) {
        cEntity& entity = zombieEntities[i];
        cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(&entity, cPoolSerial::Peek());
        cPoolSerial::Advance();
        EXPECT_TRUE(entity.Init(zombieEntities, self.serial, (uint16_t)i, at));
        entity.SetKindFlags(cEntity::KIND_ZOMBIE);
        roles.zombies.MakeZombie(i, &entity);
        return entity;
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cTestLevel test;
    bool gridLoaded = false;                    // once a test: the level keeps it through fresh cases
    uint8_t gameOverShown = 0;
    PVector3 light = PVector3(1.0f);
    cEntityBinding entities;
    cDamageGame game;
    cPlayerManager players;
    cPlayer* player = nullptr;
    std::deque<cWeaponRecord> records;          // held in place: weapons point at their records
    std::deque<cWeapon> weapons;
    cEntity zombieEntities[cRecordingZombies::ZOMBIES];
};

// ---------------------------------------------------------------------------------------------------------
// Hits

TEST_F(cPlayerDamageTest, DifficultyAndTheHitLimiterDecideWhatAHitTakes) {
    struct cBlow {
        float damage;
        bool forced;
    };
    struct Case {
        const char* name;
        int32_t difficulty;
        int32_t lives;
        std::vector<cBlow> hits;
        float health;
        int32_t livesAfter;
        const char* death;              // the roster's Die line, "" for none
    } cases[] = {
        {"normal: a third equal hit in the interval is ignored", 1, 3, {{1, false}, {1, false}, {1, false}}, 8.0f, 3,
         ""},
        {"normal: a stronger third hit counts", 1, 3, {{1, false}, {1, false}, {1.5f, false}}, 6.5f, 3, ""},
        {"normal: a forced third hit counts", 1, 3, {{1, false}, {1, false}, {1, true}}, 7.0f, 3, ""},
        {"casual: a third equal hit counts against the scaled strongest", 0, 3,
         {{1, false}, {1, false}, {1, false}},
         10.0f - 3 * 0.6f, 3, ""},
        {"extreme: any swing is fatal", 2, 3, {{0.5f, false}}, 10.0f - 50.0f, 2, "Die body0 0"},
        {"damage equal to the health is fatal", 1, 3, {{10.0f, false}}, 0.0f, 2, "Die body0 0"},
        {"damage just under the health is not", 1, 3, {{9.5f, false}}, 0.5f, 3, ""},
        {"the last life: the final death", 1, 1, {{10.0f, false}}, 0.0f, 0, "Die body0 1"},
        {"a hit at no health is ignored", 1, 3, {{10.0f, false}, {10.0f, true}}, 0.0f, 2, "Die body0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        game.difficulty = c.difficulty;
        player->SetLives(c.lives);
        for (const cBlow& hit : c.hits) {
            Hit(hit.damage, hit.forced);
        }
        EXPECT_NEAR(player->GetHealth(), c.health, 1e-5f);
        EXPECT_EQ(player->GetLives(), c.livesAfter);
        EXPECT_EQ(Lines(log, "Die"), c.death);
    }
}

TEST_F(cPlayerDamageTest, ASurvivedHitShowsAndSoundsAndOnlyAnUnforcedOneFlinches) {
    tweak::fPlayerHitRumbleIntensity.SetFloat(0.25f, false);
    Hit(1.0f, true);
    EXPECT_EQ(player->GetBody().GetActionState(), cPlayerCharacter::STATE_NORMAL);
    EXPECT_EQ(game.told, "sfx PlayerHurt;rumble 0 0.25 0.5;");
    EXPECT_EQ(player->GetBody().GetHitFlash(), 1.0f);
    EXPECT_EQ(Lines(log, "SpawnOriented"), "SpawnOriented 22 (9,1.5,9) (0,0,0) 20 1 0.1; "
                                           "SpawnOriented 9 (9,1.5,9) (0,0,0) 20 1 0.3");
    EXPECT_EQ(Lines(log, "AddBloodDecal"), "AddBloodDecal (9,0,9) 0 0 1");

    game.told.clear();
    Hit(1.0f, false);
    EXPECT_EQ(player->GetBody().GetActionState(), cPlayerCharacter::STATE_FLINCHING);
    EXPECT_EQ(game.told, "sfx PlayerHurt;rumble 0 0.25 0.5;");
    EXPECT_TRUE(log.Starting("Die").empty());
}

TEST_F(cPlayerDamageTest, AFatalHitEndsTheLifeAndWhatTheLifeHeld) {
    struct Case {
        const char* name;
        int32_t playersMode;
        int32_t index;
        const char* released;           // the fires let go: by the owner in versus play, else 0
    } cases[] = {
        {"one player", 0, 0, "ReleaseByKind 0"},
        {"co-operative, second player", 1, 1, "ReleaseByKind 0"},
        {"versus, second player", 2, 1, "ReleaseByKind 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tweak::fPlayerDeathRumbleIntensity.SetFloat(0.75f, false);
        game.playersMode = c.playersMode;
        player->SetPlayerIndex(c.index);
        player->ResetForLevel();
        player->SetMultiplier(7);
        player->SetSpeedMultiplier(1.5f);
        roles.weapons.state = cWeaponsState{.blastRadius = {9.0f, 9.0f}};
        game.told.clear();
        Hit(20.0f);
        EXPECT_EQ(player->GetLives(), 2);
        EXPECT_EQ(player->GetMultiplier(), 0);
        EXPECT_EQ(player->GetMultiplierFloat(), 0.0f);
        EXPECT_EQ(player->GetSpeedMultiplier(), 1.0f);
        EXPECT_EQ(Lines(log, "ReleaseByKind"), c.released);
        // His blast radius back to its start, the other player's kept.
        EXPECT_EQ(roles.weapons.state.blastRadius[c.index], tweak::fStartBlastRadius.GetFloat());
        EXPECT_EQ(roles.weapons.state.blastRadius[1 - c.index], 9.0f);
        // No hurt sound and no flinch: the death takes over.
        EXPECT_EQ(game.told, "message 14 0;rumble " + std::to_string(c.index) + " 0.75 0.5;");
        EXPECT_EQ(player->GetBody().GetActionState(), cPlayerCharacter::STATE_NORMAL);
    }
}

TEST_F(cPlayerDamageTest, AProtectedPlayerTakesNothingAndKeepsItsLimiter) {
    for (bool rampage : {false, true}) {
        SCOPED_TRACE(rampage ? "rampage" : "protected");
        Fresh();
        if (rampage) {
            player->SetPowerUpEffect(true, 0, 10.0f);
        } else {
            player->SetProtected(true);
        }
        log.Clear();
        for (int i = 0; i < 5; ++i) {
            Hit(20.0f, i % 2 == 1);
        }
        EXPECT_EQ(player->GetHealth(), 10.0f);
        EXPECT_EQ(player->GetLives(), 3);
        EXPECT_EQ(log.Joined(), "");
        EXPECT_EQ(game.told, "");
        // Unprotected, two hits still count: the ignored ones left the limiter as it was.
        player->SetProtected(false);
        player->SetPowerUpOn(false);
        Hit(1.0f);
        Hit(1.0f);
        EXPECT_EQ(player->GetHealth(), 8.0f);
    }
}

TEST_F(cPlayerDamageTest, TheLimiterOpensAgainWhenItsIntervalRunsOut) {
    Hit(1.0f);
    Hit(1.0f);
    Hit(1.0f);
    EXPECT_EQ(player->GetHealth(), 8.0f);
    // Every counted hit restarts the interval (1.0 s); the update clears the limiter when it runs out.
    for (int frame = 0; frame < 3; ++frame) {
        player->Update(0.25f, nullptr);
    }
    Hit(1.0f);
    EXPECT_EQ(player->GetHealth(), 8.0f);
    player->Update(0.25f, nullptr);
    Hit(1.0f);
    EXPECT_EQ(player->GetHealth(), 7.0f);
}

TEST_F(cPlayerDamageTest, ThePenHurtsAfterMoreThanItsTimeInsideThenAtThatPeriod) {
    game.gameMode = 4;
    roles.decals.penCentre = PVector3(9.0f, 0.0f, 9.0f);
    roles.decals.penSize = PVector3(2.0f, 0.0f, 2.0f);
    // Health after each quarter second inside: nothing at exactly 1.0 s, a hit just after, then every 1.25 s.
    std::string healths;
    for (int frame = 1; frame <= 10; ++frame) {
        player->ZombiePenDamage(0.25f);
        healths += Num(player->GetHealth()) + " ";
    }
    EXPECT_EQ(healths, "10 10 10 10 9 9 9 9 9 8 ");

    // Stepping out resets the clock; the view flag 0x40 or another game mode hurt nobody.
    struct Case {
        const char* name;
        int32_t gameMode;
        uint8_t viewFlags;
        PVector3 at;
    } cases[] = {
        {"outside by the edge", 4, 0, PVector3(11.0f, 0.0f, 9.0f)},
        {"view flag 0x40", 4, 0x40, PVector3(9.0f, 0.0f, 9.0f)},
        {"another game mode", 0, 0, PVector3(9.0f, 0.0f, 9.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        game.gameMode = c.gameMode;
        game.viewFlags = c.viewFlags;
        roles.decals.penCentre = PVector3(9.0f, 0.0f, 9.0f);
        roles.decals.penSize = PVector3(2.0f, 0.0f, 2.0f);
        player->SetPosition(c.at);
        for (int frame = 0; frame < 20; ++frame) {
            player->ZombiePenDamage(0.25f);
        }
        EXPECT_EQ(player->GetHealth(), 10.0f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Score messages

TEST_F(cPlayerDamageTest, ScoreGainsAndKillPopupsReachTheHudAsRecords) {
    player->SetPlayerIndex(1);
    const PVector2 screen(320.0f, 40.0f);
    player->AddScore(250, &screen, 1);
    player->AddScore(-50, nullptr, 0);
    EXPECT_EQ(player->GetScore(), 200u);
    player->PostScorePopup(100, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(player->GetScore(), 200u);
    EXPECT_EQ(game.told, "message 7 {320 40 250 1 1};message 6 {1 2 3 100 1};");
}

// ---------------------------------------------------------------------------------------------------------
// Power-ups

// What the HUD's panels read of the player's state through the roster: the rampage and its remaining and full
// time, and the score the score panel writes back, in the record itself.
TEST_F(cPlayerDamageTest, TheRosterHandsTheHudTheRecordsOwnState) {
    player->GetEffects().owner = (cModelInstance*)&light;
    cPlayerState* state = players.GetPlayerState(player);
    ASSERT_EQ(state, &player->GetState());
    EXPECT_EQ(state->entity, player);
    EXPECT_FALSE(state->powerUp);
    player->SetPowerUpEffect(true, 0, 10.0f);
    player->Update(0.25f, nullptr);
    EXPECT_TRUE(state->powerUp);
    EXPECT_FLOAT_EQ(state->powerUpTimeLeft, 9.75f);
    EXPECT_FLOAT_EQ(state->powerUpDuration, 10.0f);
    player->SetPowerUpEffect(false, 0, 0.0f);
    EXPECT_FALSE(state->powerUp);

    state->score = 123456789012ull;
    EXPECT_EQ(player->GetScore(), 123456789012ull);
    EXPECT_EQ(players.GetPlayerState(nullptr), nullptr);
}

TEST_F(cPlayerDamageTest, ARampageProtectsLightsFlashesInItsLastFifthAndEnds) {
    player->GetEffects().owner = (cModelInstance*)&light;     // a body model the recording effects never read
    roles.effects.attachedSlot = 3;
    player->SetPowerUpEffect(true, 0, 10.0f);
    EXPECT_TRUE(player->IsProtected());
    EXPECT_EQ(light, PVector3(0.0f, 10.0f, 10.0f));
    const std::vector<std::string> started = log.Starting("Start");
    ASSERT_EQ(started.size(), 13u);
    EXPECT_EQ(started[0], "Start effects0 19 (0.3,0.01,20) 32 null (1,0,0) 1 0.01");
    EXPECT_EQ(started[4], "Start effects0 19 (0.3,0.01,20) 1 null (1,0,0) 1 0.01");
    EXPECT_EQ(started[12], "Start effects0 19 (0.3,0.01,20) 45 null (1,0,0) 1 0.01");
    player->GetEffects().slots[3].active = 1;
    player->GetEffects().slots[3].sticky = 1;

    // Quarter seconds: no flash while 2.0 s or more are left, then the rampage texture for longer than 0.5 s
    // and the normal one for longer than 0.1 s, in turn.
    std::string shown;
    for (int frame = 1; frame <= 41; ++frame) {
        player->Update(0.25f, nullptr);
        shown += !player->IsColourFlashRunning() ? "." : player->IsRampageTextureShown() ? "R" : "n";
        if (frame == 40) {
            EXPECT_TRUE(player->IsPowerUpOn());
            EXPECT_EQ(game.told.find("PickUpEffectEnd"), std::string::npos);
            EXPECT_EQ(player->GetEffects().slots[3].sticky, 1) << "the cover holds while the rampage runs";
        }
    }
    EXPECT_EQ(shown, std::string(32, '.') + "RRRnRRRnR");
    EXPECT_FALSE(player->IsPowerUpOn());
    EXPECT_FALSE(player->IsProtected());
    EXPECT_EQ(light, PVector3(1.0f));
    EXPECT_NE(game.told.find("sfx PickUpEffectEnd;"), std::string::npos);
    // The cover let go on its live slot: its own times end it.
    EXPECT_EQ(player->GetEffects().slots[3].sticky, 0);
    // The next frame stops the flash on the normal texture.
    player->Update(0.25f, nullptr);
    EXPECT_FALSE(player->IsColourFlashRunning());
    EXPECT_FALSE(player->IsRampageTextureShown());
}

TEST_F(cPlayerDamageTest, SpeedUpsStackToTheirCapAndLastTheirTime) {
    player->GetEffects().owner = (cModelInstance*)&light;
    // What the speed-up pick-up does: the player's timers, then a quarter more speed up to 1.75.
    auto collect = [&](float duration) {
        player->SetSpeedUpTime(duration);
        player->SetSpeedMultiplier(std::min(player->GetSpeedMultiplier() + 0.25f, 1.75f));
    };
    for (float expected : {1.25f, 1.5f, 1.75f, 1.75f}) {
        collect(1.0f);
        EXPECT_EQ(player->GetSpeedMultiplier(), expected);
    }
    EXPECT_EQ(player->GetSpeedUpTimer(), 1.0f);
    player->Update(0.5f, nullptr);
    EXPECT_EQ(player->GetBody().GetSpeedTrailScale(), 1.75f);
    EXPECT_EQ(log.Starting("Start effects0 23").size(), 13u);
    player->Update(0.5f, nullptr);
    player->Update(0.25f, nullptr);
    EXPECT_EQ(player->GetSpeedMultiplier(), 1.0f);
    EXPECT_EQ(player->GetBody().GetSpeedTrailScale(), 1.0f);
    EXPECT_EQ(log.Starting("Start effects0 23").size(), 13u);

    // During a rampage the timers stay as they were; the multiplier still rises and outlasts the timer.
    player->SetPowerUpEffect(true, 0, 10.0f);
    collect(5.0f);
    EXPECT_LT(player->GetSpeedUpTimer(), 0.0f);
    EXPECT_EQ(player->GetSpeedMultiplier(), 1.25f);
    player->Update(0.25f, nullptr);
    EXPECT_EQ(player->GetSpeedMultiplier(), 1.25f);
}

// ---------------------------------------------------------------------------------------------------------
// The effect on the zombies around

TEST_F(cPlayerDamageTest, NeighbourQueryTellsEachZombieToFleeTurnOrChase) {
    enum Hand { NOTHING, SHOTGUN, PLANK, LIT_PLANK, FLAMETHROWER };
    struct Case {
        const char* name;
        Hand hand;
        bool dying;
        int32_t playersMode;
        PVector3 zombie;                // from the player, who faces +z
        int32_t kind;
        bool burning;
        bool diseased;
        int32_t brain;
        bool defended;
        const char* sent;               // the message to zombie 0, "" for none
    } cases[] = {
        {"unlit plank, in front", PLANK, false, 0, PVector3(0, 0, 1), 0, false, false, 0, false, ""},
        {"lit plank, in front", LIT_PLANK, false, 0, PVector3(0, 0, 1), 0, false, false, 0, false, "9"},
        {"lit plank, behind", LIT_PLANK, false, 0, PVector3(0, 0, -1), 0, false, false, 0, false, ""},
        {"flamethrower, at exactly 90 degrees", FLAMETHROWER, false, 0, PVector3(2, 0, 0), 0, false, false, 0,
         false, ""},
        {"flamethrower, just inside 90 degrees", FLAMETHROWER, false, 0, PVector3(2, 0, 0.01f), 0, false, false, 0,
         false, "9"},
        {"flamethrower, at exactly the fear range", FLAMETHROWER, false, 0, PVector3(0, 0, 3), 0, false, false, 0,
         false, "9"},
        {"flamethrower, past the fear range", FLAMETHROWER, false, 0, PVector3(0, 0, 3.01f), 0, false, false, 0,
         false, ""},
        {"flamethrower, on the player's spot", FLAMETHROWER, false, 0, PVector3(0, 0, 0), 0, false, false, 0, false,
         "9"},
        {"flamethrower, burning zombie", FLAMETHROWER, false, 0, PVector3(0, 0, 1), 0, true, false, 0, false, ""},
        {"flamethrower, diseased zombie: provoked", FLAMETHROWER, false, 0, PVector3(0, 0, 1), 0, false, true, 0,
         false, "10"},
        {"dying in one-player play, behind", NOTHING, true, 0, PVector3(0, 0, -1), 0, false, false, 0, false, "9"},
        {"dying in one-player play, burning", NOTHING, true, 0, PVector3(0, 0, -1), 0, true, false, 0, false, "9"},
        {"dying in co-operative play, behind", NOTHING, true, 1, PVector3(0, 0, -1), 0, false, false, 0, false, ""},
        {"dying in co-operative play, diseased in front", NOTHING, true, 1, PVector3(0, 0, 1), 0, false, true, 0,
         false, "9"},
        {"EXPLODER", FLAMETHROWER, false, 0, PVector3(0, 0, 1), 4, false, false, 0, false, ""},
        {"SUPER", FLAMETHROWER, false, 0, PVector3(0, 0, 1), 5, false, false, 0, false, ""},
        {"TREK, dying in one-player play", NOTHING, true, 0, PVector3(0, 0, 1), 9, false, false, 0, false, ""},
        {"TREK on a defended level", FLAMETHROWER, false, 0, PVector3(0, 0, 1), 9, false, false, 0, true, "5"},
        {"diseased with an unlit plank", PLANK, false, 0, PVector3(0, 0, -2), 0, false, true, 0, false, "10"},
        {"diseased NOXIOUS", PLANK, false, 0, PVector3(0, 0, -2), 7, false, true, 0, false, ""},
        {"diseased but attacking", PLANK, false, 0, PVector3(0, 0, -2), 0, false, true, ZOMBIE_BRAIN_ATTACK, false,
         ""},
        {"diseased, the player holds no fire weapon", SHOTGUN, false, 0, PVector3(0, 0, 1), 0, false, true, 0, false,
         ""},
        {"defended, any weapon", SHOTGUN, false, 0, PVector3(-3, 0, -3), 0, false, false, 0, true, "5"},
        {"defended, nothing held", NOTHING, false, 0, PVector3(0, 0, 1), 0, false, false, 0, true, "5"},
        {"defended, attacking", SHOTGUN, false, 0, PVector3(0, 0, 1), 0, false, false, ZOMBIE_BRAIN_ATTACK, true, ""},
        {"defended, fleeing a lit plank", LIT_PLANK, false, 0, PVector3(0, 0, 1), 0, false, false, 0, true, "9"},
        {"defended, two cells off", SHOTGUN, false, 0, PVector3(4.9f, 0, 4.9f), 0, false, false, 0, true, "5"},
        {"defended, three cells off", SHOTGUN, false, 0, PVector3(5.1f, 0, 0), 0, false, false, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        roles.zombies.tuning.fearRange = 3.0f;
        game.playersMode = c.playersMode;
        if (c.hand == PLANK || c.hand == LIT_PLANK) {
            cWeapon& plank = Hold(cWeaponTypeInfo::TYPE_PLANK);
            plank.SetActive(c.hand == LIT_PLANK, 0);
        } else if (c.hand == FLAMETHROWER) {
            Hold(cWeaponTypeInfo::TYPE_FLAMETHROWER);
        } else if (c.hand == SHOTGUN) {
            Hold(cWeaponTypeInfo::TYPE_SHOTGUN);
        }
        if (c.dying) {
            player->GetBody().SetActionState(cPlayerCharacter::STATE_DYING);
        }
        if (c.defended) {
            roles.props.state.defended = cPoolHandle<cProp>::Make((cProp*)&light, 1);
            roles.props.state.defendedPresent = 1;
        }
        PlaceZombie(0, player->GetPosition() + c.zombie);
        cRecordingZombies::Zombie& zombie = roles.zombies.zombies[0];
        zombie.kind = c.kind;
        zombie.burning = c.burning;
        zombie.diseased = c.diseased;
        zombie.brainState = c.brain;
        log.Clear();
        player->QueryNeighbours();
        const std::string sent = Lines(log, "SendBrainMessage");
        EXPECT_EQ(sent, *c.sent == 0 ? "" : std::string("SendBrainMessage zombie0 ") + c.sent + " 0");
        // The target is set first, and only for a zombie that is sent a message.
        EXPECT_EQ(zombie.target == player->GetHandle(), *c.sent != 0);
    }
}

TEST_F(cPlayerDamageTest, NeighbourQuerySkipsCellsOffTheGridAndStopsAtGameOver) {
    roles.props.state.defended = cPoolHandle<cProp>::Make((cProp*)&light, 1);
    roles.props.state.defendedPresent = 1;
    // The player in the first column; a zombie at the end of the row above, where a step left from the
    // player's row would wrap to; and one beside the player, sent message 5 every frame.
    player->SetPosition(PVector3(1.0f, 0.0f, 9.0f));
    PlaceZombie(0, PVector3(19.0f, 0.0f, 7.0f));
    PlaceZombie(1, PVector3(1.0f, 0.0f, 10.0f));
    for (int frame = 0; frame < 3; ++frame) {
        player->Update(0.1f, nullptr);
    }
    EXPECT_EQ(Lines(log, "SendBrainMessage"),
              "SendBrainMessage zombie1 5 0; SendBrainMessage zombie1 5 0; SendBrainMessage zombie1 5 0");

    log.Clear();
    gameOverShown = 1;
    Hold(cWeaponTypeInfo::TYPE_FLAMETHROWER);
    player->Update(0.1f, nullptr);
    player->QueryNeighbours();
    EXPECT_EQ(Lines(log, "SendBrainMessage"), "");
}

} // namespace
