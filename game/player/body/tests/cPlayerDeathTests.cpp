// The body's death and respawn inside a spawned player: a character of the player's asset row assembled from a
// clip list made here, the grabbing hands and both drop-in models in the manager's own pools, the recording roles
// for the zombies around, and a game link that keeps the sounds it was asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/player/tests/cSpawnedPlayerFixture.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

constexpr int32_t HANDS_ASSET = 96;
constexpr int32_t DROP_IN_ASSETS[2] = {94, 95};
constexpr int32_t DEATH_CLIP_COUNT = 112;
constexpr int32_t DEATH_CLIP_FRAMES = 15;           // 0.5 s
constexpr float DEATH_FRAME = 0.1f;
constexpr float START = 9.0f;                       // the player stands at (9, 0, 9) on a 10 x 10 grid

// Every clip 0.5 s long but the drop-in's arrival (2.5 s, so that its model's fade runs its course while the
// body respawns), laid over the fixture's 10 s animation.
std::string ShortClipList(int32_t count) {
    std::string list;
    for (int32_t id = 0; id < count; ++id) {
        const int32_t start = (id % 20) * DEATH_CLIP_FRAMES;
        const int32_t frames = id == cPlayerCharacter::ANIM_DROP_IN ? 5 * DEATH_CLIP_FRAMES : DEATH_CLIP_FRAMES;
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d clip%d 1.0\n", start, start + frames, id);
        list += line;
    }
    return list;
}

// A use state that keeps what the body asked of it.
class cRecordingUse final : public cWeaponUseState {
public:
    void End(bool final) override { calls.push_back(final ? "End 1" : "End 0"); }
    void Leave() override { calls.push_back("Leave"); }
    std::vector<std::string> calls;
};

// A zombie in a cell list that keeps the hits it took.
class cHitZombie final : public cEntity {
public:
    bool OnHit(float damage, cEntity* attacker, uint32_t attackerId, bool noReward, bool byFire, uint32_t wordA,
               uint32_t wordB) override {
        char line[128];
        std::snprintf(line, sizeof(line), "%g %p %u %d %d %u %u", (double)damage, (void*)attacker, attackerId,
                      noReward ? 1 : 0, byFire ? 1 : 0, wordA, wordB);
        hits.push_back(line);
        return true;
    }
    std::vector<std::string> hits;
};

// Which draw a seed gives the next random15() % 2.
uint32_t SeedDrawing(int32_t wanted) {
    for (uint32_t seed = 1;; ++seed) {
        seedRandom(seed);
        if (random15() % 2 == wanted) {
            return seed;
        }
    }
}

} // namespace

class cDeathTest : public cSpawnedPlayerFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cSpawnedPlayerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadGrid());
        ASSERT_NO_FATAL_FAILURE(SetupHeaps(8 << 20));
        AddAsset(PLAYER_ASSET, "HERO", ShortClipList(DEATH_CLIP_COUNT));
        AddAsset(HANDS_ASSET, "HANDS", ShortClipList(2));
        AddAsset(DROP_IN_ASSETS[0], "DROPIN", "", false);
        AddAsset(DROP_IN_ASSETS[1], "SPARKS", "", false);
        BindEntities();
        BindPlayers();
        ASSERT_NO_FATAL_FAILURE(MakeCharacters());
        ASSERT_NO_FATAL_FAILURE(MakeAsync([&] { return players.GetGrabbingHandsPool().CreateCharactersAsync(2, HANDS_ASSET, 0, 0); }));
        for (int32_t variant = 0; variant < 2; ++variant) {
            cModelPool* pool = players.GetDropInPool(variant);
            ASSERT_NO_FATAL_FAILURE(MakeAsync([&] { return pool->CreateAsync(2, DROP_IN_ASSETS[variant]); }));
            ASSERT_EQ(pool->GetFreeCount(), 2);
            for (int32_t i = 0; i < 2; ++i) {
                ASSERT_NE(pool->GetItem(i)->GetNode(), nullptr);
                fades[variant][i] = AddMaterial(*pool->GetItem(i), "fadeOutAmount");
            }
        }
        ASSERT_EQ(players.GetGrabbingHandsPool().GetFreeCount(), 2);
        ASSERT_NO_FATAL_FAILURE(Spawn(PVector3(START, 0.0f, START)));
        disintegration = AddMaterial(*Body().GetModel(), "fDisintegrateAmt");
        weapon.SetType(cWeaponTypeInfo::TYPE_SHOTGUN);
        weapon.SetCharge(-1.0f);
        ASSERT_TRUE(player->GetInventory().Add(&weapon));
        player->GetInventory().SetPending(0);
        player->GetInventory().SetEnabled(true);
        player->SetControlsLocked(true);
        for (int i = 0; i < 100 && Body().GetActionState() != cPlayerCharacter::STATE_NORMAL; ++i) {
            Step();
        }
        ASSERT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_NORMAL);
        player->SetControlsLocked(false);
        game.sounds.clear();
    }

    bool Playing(int32_t id) { return Body().GetModel()->IsAnimPlaying(id); }

    // One frame: the clock on, then the body's locomotion (which runs its action state).
    void Step(float dt = DEATH_FRAME) {
        clock += dt;
        PTimeController::setGlobalTime(clock);
        Body().UpdateLocomotion(dt);
    }
    // Frames until the dying state has run its course (at most 20 s).
    void RunDeath() {
        Step();                                 // the first frame starts the dying steps afresh
        for (int i = 0; i < 200 && Body().GetDyingStep() != cPlayerCharacter::DYING_DONE; ++i) {
            Step();
        }
        ASSERT_EQ(Body().GetDyingStep(), cPlayerCharacter::DYING_DONE);
    }

    // A material on the model whose one float parameter has the name.
    PShaderInstance* AddMaterial(cModelItem& model, const char* parameter) {
        const std::string name = parameter + std::to_string(++materials);
        PShaderGroup* group = scene->createObject<PShaderGroup>((name + "Group").c_str(), nullptr);
        EXPECT_EQ(group->setParameterCount(1), PE_NO_ERROR);
        EXPECT_EQ(group->setParameterDefinition(0, parameter, SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT),
                  PE_NO_ERROR);
        PShaderInstance* material = cShaderGroup::CreateInstance(group, scene, name.c_str(), nullptr);
        EXPECT_NE(material, nullptr);
        EXPECT_TRUE(model.AddMaterial(material));
        return material;
    }
    static float ValueOf(PShaderInstance* material, const char* parameter) {
        const int32_t index = material->getParameterIndex(parameter, 0);
        const PShaderParameterValue* value = index >= 0 ? material->findParameterValue((uint32_t)index) : nullptr;
        return value != nullptr ? value->data[0] : -1.0f;
    }

    cWeapon weapon;
    PShaderInstance* fades[2][2] = {};
    PShaderInstance* disintegration = nullptr;
    int materials = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Into a death

// Each way in, through the roster the rules call, from each state: what the use state is told, the state the
// body ends in and whether it falls. Dying, defeated, respawning or spawning bodies are left alone.
TEST_F(cDeathTest, EachWayInStopsTheStateAndOnlyDieFalls) {
    enum eEntry { DIE, DIE_FINAL, TIME_OUT, DEFENCE_LOST };
    const struct Case {
        const char* name;
        int32_t before;
        eEntry entry;
        int32_t after;
        std::vector<std::string> calls;
    } cases[] = {
        {"a life lost while busy", 1, DIE, 7, {"End 0", "Leave"}},
        {"the last life while busy", 1, DIE_FINAL, 7, {"End 1", "Leave"}},
        {"time out while busy ends the use with true", 1, TIME_OUT, 9, {"End 1", "Leave"}},
        {"defence lost while busy", 1, DEFENCE_LOST, 8, {"End 1", "Leave"}},
        {"normal", 0, DIE, 7, {"Leave"}},
        {"putting away", 3, DIE_FINAL, 7, {"Leave"}},
        {"taking out", 4, TIME_OUT, 9, {"Leave"}},
        {"kicking", 5, DEFENCE_LOST, 8, {"Leave"}},
        {"flinching", 6, DIE, 7, {"Leave"}},
        {"dying", 7, DIE, 7, {}},
        {"defence lost", 8, DIE, 8, {}},
        {"time over", 9, TIME_OUT, 9, {}},
        {"respawning", 10, DIE_FINAL, 10, {}},
        {"spawning", 11, DEFENCE_LOST, 11, {}},
    };
    cWeaponUseState* own = Body().GetUseState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRecordingUse use;
        Body().SetUseState(&use);
        Body().SetActionState(c.before);
        Body().SetMovementAllowed(true);
        game.sounds.clear();
        cPlayerCharacter* character = players.GetPlayerState(player)->character;
        switch (c.entry) {
            case DIE: players.Die(character, PLAYER_DEATH_HIT); break;
            case DIE_FINAL: players.Die(character, PLAYER_DEATH_LAST_LIFE); break;
            case TIME_OUT: players.Die(character, PLAYER_DEATH_TIME_OUT); break;
            case DEFENCE_LOST: players.Die(character, PLAYER_DEATH_DEFENCE_LOST); break;
        }
        EXPECT_EQ(Body().GetActionState(), c.after);
        EXPECT_EQ(use.calls, c.calls);
        const bool started = !c.calls.empty();
        EXPECT_EQ(Body().IsMovementAllowed(), !started);
        const bool falls = started && c.after == cPlayerCharacter::STATE_DYING;
        EXPECT_EQ(game.Heard("PlayerDeath"), falls);
        if (falls) {
            EXPECT_TRUE(Playing(cPlayerCharacter::ANIM_FALL));
            EXPECT_EQ(Body().GetDeathClock(), 0.0f);
        }
        Body().GetModel()->FadeOutOneShots(0.0f);
    }
    Body().SetUseState(own);
}

// ---------------------------------------------------------------------------------------------------------
// Dying

// Both death clips: the fall, the wait for the death dynamite, the clip of the variant drawn (only 109 while
// the second death is off), the disintegration at 0.5 a second on the model, and the end of death: parked 500
// up, out of play, health 10, the locks and headings cleared. The grabbing hands come with 111 and go back.
TEST_F(cDeathTest, ADeathByClipDisintegratesAndParksTheOwner) {
    const struct Case {
        const char* name;
        bool secondDeath;
        int32_t draw;
        int32_t clip;
        const char* sound;
        int32_t handsTaken;
    } cases[] = {
        {"second death off", false, 1, cPlayerCharacter::ANIM_DISINTEGRATE, "PlayerDeathDisintegration", 0},
        {"drawn 0", true, 0, cPlayerCharacter::ANIM_DISINTEGRATE, "PlayerDeathDisintegration", 0},
        {"drawn 1", true, 1, cPlayerCharacter::ANIM_GRABBED, "PlayerDeathZombiesHands", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tweak::bPlayerSecondDeathEnabled.SetBool(c.secondDeath, false);
        Body().SetActionState(cPlayerCharacter::STATE_NORMAL);
        player->SetOutOfPlay(false);
        player->SetControlsLocked(false);
        player->SetPosition(PVector3(START, 0.0f, START));
        Body().SetAimLock(true);
        Body().SetMoveHeading(1.0f);
        Body().Die(false);
        seedRandom(SeedDrawing(c.draw));
        Step();
        EXPECT_TRUE(player->AreControlsLocked()) << "locked on the first frame";
        EXPECT_FLOAT_EQ(Body().GetDeathClock(), DEATH_FRAME);

        // The wait: nothing but the fall until kfTimeToActiveDeathDynamite.
        float clipStart = -1.0f;
        float handsAt = -1.0f;
        std::vector<float> amounts;
        for (int i = 0; i < 200 && Body().GetDyingStep() != cPlayerCharacter::DYING_DONE; ++i) {
            const bool disintegrating = Body().GetDyingStep() == cPlayerCharacter::DYING_DISINTEGRATE;
            Step();
            if (clipStart < 0.0f && Playing(c.clip)) {
                clipStart = Body().GetDeathClock();
                handsAt = (float)(2 - players.GetGrabbingHandsPool().GetFreeCount());
                if (Body().GetGrabbingHands() != nullptr) {
                    EXPECT_TRUE(Body().GetGrabbingHands()->IsAnimPlaying(cPlayerCharacter::HANDS_ANIM_LOOP));
                    EXPECT_TRUE(Body().GetGrabbingHands()->IsAnimPlaying(cPlayerCharacter::HANDS_ANIM_ONCE));
                }
            }
            if (disintegrating && Body().GetDyingStep() == cPlayerCharacter::DYING_DISINTEGRATE) {
                amounts.push_back(ValueOf(disintegration, "fDisintegrateAmt"));
                EXPECT_FALSE(player->IsOutOfPlay());
            }
        }
        ASSERT_EQ(Body().GetDyingStep(), cPlayerCharacter::DYING_DONE);
        EXPECT_FALSE(Playing(c.clip == 109 ? 111 : 109));
        EXPECT_GE(clipStart, tweak::kfTimeToActiveDeathDynamite.GetFloat());
        EXPECT_EQ(handsAt, (float)c.handsTaken);
        EXPECT_TRUE(game.Heard(c.sound));
        // 0.05 a frame up to 1.0 (the last value applied), about 20 frames.
        ASSERT_GE(amounts.size(), 19u);
        EXPECT_NEAR(amounts[1] - amounts[0], 0.05f, 1e-5f);
        EXPECT_NEAR(amounts.back(), 1.0f, 0.051f);
        EXPECT_EQ(players.GetGrabbingHandsPool().GetFreeCount(), 2) << "the hands go back";
        EXPECT_EQ(Body().GetGrabbingHands(), nullptr);

        EXPECT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_DYING);
        EXPECT_FLOAT_EQ(player->GetPosition().y, cPlayerCharacter::PARK_HEIGHT);
        EXPECT_EQ(player->GetPosition().x, START);
        EXPECT_TRUE(player->IsOutOfPlay());
        EXPECT_EQ(player->GetHealth(), cPlayer::FULL_HEALTH);
        EXPECT_TRUE(Body().IsMovementAllowed());
        EXPECT_FALSE(Body().IsAimLocked());
        EXPECT_EQ(Body().GetMoveHeading(), 0.0f);
        EXPECT_EQ(Body().GetLockedHeading(), 0.0f);
        // The rules' reset before the respawn, through the roster.
        players.SetDisintegrateAmount(players.GetPlayerState(player)->character, 0.0f);
        EXPECT_EQ(ValueOf(disintegration, "fDisintegrateAmt"), 0.0f);
        for (int i = 0; i < 5; ++i) {
            Step();
        }
        EXPECT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_DYING) << "until the rules respawn it";
    }
}

// Time over and defence lost stop the body where it stands, without the show, for good.
TEST_F(cDeathTest, DefeatStopsTheBodyWhereItStands) {
    for (const bool timeOut : {true, false}) {
        SCOPED_TRACE(timeOut ? "time over" : "defence lost");
        Body().SetActionState(cPlayerCharacter::STATE_NORMAL);
        player->SetOutOfPlay(false);
        game.sounds.clear();
        timeOut ? Body().DieTimeOut() : Body().DieDefenceLost();
        EXPECT_FALSE(Body().IsMovementAllowed());
        EXPECT_FALSE(Playing(cPlayerCharacter::ANIM_FALL));
        Step();
        EXPECT_TRUE(player->IsOutOfPlay()) << "from the first frame";
        EXPECT_TRUE(Body().IsMovementAllowed());
        EXPECT_EQ(player->GetHealth(), cPlayer::FULL_HEALTH);
        for (int i = 0; i < 50; ++i) {
            Step();
        }
        EXPECT_EQ(Body().GetActionState(), timeOut ? 9 : 8);
        EXPECT_EQ(player->GetPosition().y, 0.0f) << "not parked";
        EXPECT_TRUE(game.sounds.empty());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Respawn

// Down from where it was parked on the first frame; the drop-in model of the variant drawn fades by the clock
// before each frame; the arrival, put-away and take-out poses; the weapon shown again; back in play.
TEST_F(cDeathTest, TheDropInFadesAndTheBodyComesBackInPlay) {
    for (const int32_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        Body().SetActionState(cPlayerCharacter::STATE_NORMAL);
        player->SetOutOfPlay(false);
        player->SetPosition(PVector3(START, 0.0f, START));
        Body().Die(false);
        ASSERT_NO_FATAL_FAILURE(RunDeath());
        ASSERT_TRUE(player->IsOutOfPlay());
        ASSERT_TRUE(weapon.IsVisible());
        game.sounds.clear();
        const int32_t renderCount = renderList.GetCount();
        seedRandom(SeedDrawing(variant));
        players.Respawn(players.GetPlayerState(player)->character);
        EXPECT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_RESPAWNING);
        EXPECT_EQ(Body().GetRespawnVariant(), variant);
        EXPECT_TRUE(Playing(cPlayerCharacter::ANIM_DROP_IN));
        EXPECT_TRUE(player->AreControlsLocked());
        EXPECT_TRUE(player->IsProtected());
        EXPECT_FALSE(weapon.IsVisible());
        EXPECT_EQ(game.sounds, (std::vector<std::string>{variant == 1 ? "PlayerRespawnLeccy" : "PlayerNormalRespawn"}));
        cStreamedModel* dropIn = Body().GetRespawnModel();
        ASSERT_NE(dropIn, nullptr);
        EXPECT_NE(dropIn->GetNetwork().instance, nullptr) << "animated";
        EXPECT_EQ(renderList.GetCount(), renderCount + 1) << "drawn";
        EXPECT_EQ(players.GetDropInPool(variant)->GetFreeCount(), 1);
        EXPECT_EQ(players.GetDropInPool(1 - variant)->GetFreeCount(), 2);
        const PVector3 spot = dropIn->GetTransform().col[3];
        EXPECT_EQ(spot.x, START);
        EXPECT_EQ(spot.z, START);
        EXPECT_FLOAT_EQ(spot.y, cPlayerCharacter::DROP_IN_HEIGHT);
        PShaderInstance* fade = fades[variant][dropIn == players.GetDropInPool(variant)->GetItem(0) ? 0 : 1];
        players.Respawn(players.GetPlayerState(player)->character);
        EXPECT_EQ(players.GetDropInPool(variant)->GetFreeCount(), 1) << "a second respawn is ignored";

        // Frames of 1/16 s, so that the clock adds up exactly; the fade at clock t is applied on the frame that
        // starts at t.
        constexpr float SIXTEENTH = 0.0625f;
        Step(SIXTEENTH);
        EXPECT_EQ(player->GetPosition().y, 0.0f) << "down on the first frame";
        EXPECT_EQ(ValueOf(fade, "fadeOutAmount"), 1.0f);
        const struct Sample {
            float clock;
            float fade;
        } samples[] = {{0.125f, 0.75f},   {0.375f, 0.25f},  {0.5f, 0.0f},          {0.5625f, 0.0f},
                       {1.0625f, 0.0f},   {1.125f, 0.025f / 0.9f}, {1.5625f, 0.4625f / 0.9f}, {2.0f, 1.0f}};
        for (const Sample& sample : samples) {
            while (Body().GetRespawnClock() < sample.clock) {
                Step(SIXTEENTH);
            }
            ASSERT_EQ(Body().GetRespawnClock(), sample.clock);
            Step(SIXTEENTH);
            EXPECT_NEAR(ValueOf(fade, "fadeOutAmount"), sample.fade, 1e-5f) << sample.clock;
        }
        bool shownBeforeTheEnd = false;
        for (int i = 0; i < 200 && Body().GetActionState() == cPlayerCharacter::STATE_RESPAWNING; ++i) {
            shownBeforeTheEnd |= weapon.IsVisible();
            EXPECT_TRUE(player->AreControlsLocked());
            Step();
        }
        EXPECT_TRUE(shownBeforeTheEnd) << "the take-out pose shows it";
        EXPECT_EQ(Body().GetActionState(), cPlayerCharacter::STATE_NORMAL);
        EXPECT_FALSE(player->AreControlsLocked());
        EXPECT_FALSE(player->IsProtected());
        EXPECT_FALSE(player->IsOutOfPlay());
        EXPECT_TRUE(weapon.IsVisible());
        // Without a drop-in effect the model stays until the next respawn or the body's release.
        Body().ReleaseRespawnEffect();
        EXPECT_EQ(players.GetDropInPool(variant)->GetFreeCount(), 2);
        EXPECT_EQ(renderList.GetCount(), renderCount);
        EXPECT_NE(dropIn->GetNetwork().instance, nullptr) << "kept for its next drop-in";
    }
}

// The drop-in kill goes by the cells the circle's bounds cover, not by distance: every zombie listed there but a
// SUPER one or a dead one gets 1000 unrewarded, turned towards the spot when it is not on it.
TEST_F(cDeathTest, TheDropInKillsEveryZombieInTheCoveredCellsButASuperOne) {
    const struct Row {
        const char* name;
        PVector3 at;
        int32_t kind;
        bool dead;
        bool hit;
        bool goal;
        PVector3 direction;
    } rows[] = {
        {"near", {12.0f, 0.0f, 13.0f}, 0, false, true, true, {-0.6f, 0.0f, -0.8f}},
        {"in a covered cell, beyond the radius", {14.9f, 0.0f, 9.0f}, 1, false, true, true, {-1.0f, 0.0f, 0.0f}},
        {"in the first cell past the bounds", {16.1f, 0.0f, 9.0f}, 0, false, false, false, {}},
        {"on the spot: no direction", {START, 0.0f, START}, 7, false, true, false, {}},
        {"SUPER", {9.5f, 0.0f, 9.0f}, 5, false, false, false, {}},
        {"dead", {10.0f, 0.0f, 10.0f}, 0, true, false, false, {}},
        {"behind, at the low edge", {4.1f, 0.0f, 4.1f}, 4, false, true, true, {0.70710677f, 0.0f, 0.70710677f}},
    };
    constexpr int COUNT = sizeof(rows) / sizeof(rows[0]);
    cHitZombie zombies[COUNT];
    for (int i = 0; i < COUNT; ++i) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        ASSERT_TRUE(zombies[i].Init(zombies, serial, (uint16_t)i, rows[i].at));
        zombies[i].SetKindFlags(cEntity::KIND_ZOMBIE);
        roles.zombies.MakeZombie(i, &zombies[i]);
        roles.zombies.zombies[i].kind = rows[i].kind;
        roles.zombies.zombies[i].dead = rows[i].dead;
    }
    Body().Die(false);
    ASSERT_NO_FATAL_FAILURE(RunDeath());
    players.Respawn(players.GetPlayerState(player)->character);
    for (int i = 0; i < COUNT; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zombies[i].hits, row.hit ? std::vector<std::string>{"1000 (nil) 0 1 0 0 0"} : std::vector<std::string>{});
        EXPECT_EQ(roles.zombies.zombies[i].goalFlag != 0, row.goal);
        if (row.goal) {
            const PVector3& goal = roles.zombies.zombies[i].goal;
            EXPECT_NEAR(goal.x, row.direction.x, 1e-5f);
            EXPECT_EQ(goal.y, 0.0f);
            EXPECT_NEAR(goal.z, row.direction.z, 1e-5f);
        }
    }
}

// The body's release gives back what death and respawn took: the hands mid-death, the drop-in mid-respawn.
TEST_F(cDeathTest, ReleaseGivesBackTheHandsAndTheDropIn) {
    tweak::bPlayerSecondDeathEnabled.SetBool(true, false);
    Body().Die(false);
    seedRandom(SeedDrawing(1));
    for (int i = 0; i < 200 && Body().GetGrabbingHands() == nullptr; ++i) {
        Step();
    }
    ASSERT_NE(Body().GetGrabbingHands(), nullptr);
    ASSERT_EQ(players.GetGrabbingHandsPool().GetFreeCount(), 1);
    (void)Body().Release();
    EXPECT_EQ(players.GetGrabbingHandsPool().GetFreeCount(), 2);
    EXPECT_EQ(Body().GetGrabbingHands(), nullptr);

    ASSERT_TRUE(player->Spawn(cPlayer::START_COLUMN));
    Body().Respawn();
    ASSERT_NE(Body().GetRespawnModel(), nullptr);
    const int32_t variant = Body().GetRespawnVariant();
    EXPECT_EQ(players.GetDropInPool(variant)->GetFreeCount(), 1);
    (void)Body().Release();
    EXPECT_EQ(players.GetDropInPool(variant)->GetFreeCount(), 2);
    EXPECT_EQ(Body().GetRespawnModel(), nullptr);
}
