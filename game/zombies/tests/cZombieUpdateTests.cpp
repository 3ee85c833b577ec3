#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

// A 10 x 10 level of open cells (x and z from 0 to 20).
class cZombieUpdateTest : public cZombieRecordTest {
protected:
    void SetUp() override { Load(GridWriter(10, 10)); }

    // How many times the fire service was asked to set the labelled zombie alight.
    int Ignitions(const std::string& label) {
        int count = 0;
        for (const std::string& line : log.Starting("IgniteCharacter " + label + " ")) {
            (void)line;
            ++count;
        }
        return count;
    }
};

// Fire spreads from a zombie that has burnt long enough to a healthy one strictly within
// sqrt(fSqFireSpreadRadius) (three-dimensional distance); never between two burning ones, never to a
// diseased, SUPER or spawning one.
TEST_F(cZombieUpdateTest, FireSpreadsAfterItsTimeToHealthyZombiesStrictlyWithinTheRadius) {
    struct Case {
        const char* what;
        PVector3 offset; // of the other zombie from the burning one
        int32_t kind;
        bool otherBurning;
        bool otherDiseased;
        int frames;   // of 0.1 s
        int expected; // ignitions asked for
    };
    const Case cases[] = {
        {"1.0 away, 0.2 s", PVector3(1.0f, 0.0f, 0.0f), ZOMBIE_NORMAL, false, false, 2, 0},
        {"1.0 away, 0.3 s", PVector3(1.0f, 0.0f, 0.0f), ZOMBIE_NORMAL, false, false, 3, 1},
        {"exactly sqrt(1.5) away", PVector3(1.0f, 0.5f, 0.5f), ZOMBIE_NORMAL, false, false, 5, 0},
        {"just inside sqrt(1.5)", PVector3(1.0f, 0.5f, 0.49f), ZOMBIE_NORMAL, false, false, 3, 1},
        {"both burning", PVector3(1.0f, 0.0f, 0.0f), ZOMBIE_NORMAL, true, false, 5, 0},
        {"a diseased one", PVector3(1.0f, 0.0f, 0.0f), ZOMBIE_NORMAL, false, true, 5, 0},
        {"a SUPER", PVector3(1.0f, 0.0f, 0.0f), ZOMBIE_SUPER, false, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const PVector3 at(5.0f, 0.0f, 5.0f);
        cZombie* burning = Make(ZOMBIE_NORMAL, at, "A");
        cZombie* other = Make(c.kind, at + c.offset, "B");
        burning->Ignite(Fire(0, 0.0f), nullptr);
        ASSERT_TRUE(burning->state.burning);
        if (c.otherBurning) {
            other->Ignite(Fire(1, 0.0f), nullptr);
        }
        other->state.diseased = c.otherDiseased ? 1 : 0;
        log.Clear();
        for (int frame = 0; frame < c.frames; ++frame) {
            burning->Update(0.1f);
            other->Update(0.1f);
        }
        // Every frame from 0.3 s on asks again while the fire service has not lit it (the recording one never
        // calls back).
        EXPECT_EQ(Ignitions("B") > 0 ? 1 : 0, c.expected) << log.Joined();
        EXPECT_EQ(Ignitions("A"), 0);
        if (c.expected > 0 && Ignitions("B") > 0) {
            EXPECT_EQ(log.Starting("IgniteCharacter B ")[0], "IgniteCharacter B -1"); // no igniter to credit
        }
    }
}

// A diseased zombie infects its healthy neighbours once it has carried the disease long enough: a NOXIOUS one
// always, another kind only while bDiseasedCanSpread is set; a burning neighbour is never infected.
TEST_F(cZombieUpdateTest, DiseaseSpreadsFromNoxiousZombiesAndFromOthersOnlyWhenAllowed) {
    struct Case {
        int32_t kind;
        bool othersSpread;
        bool neighbourBurning;
        bool infected;
    };
    const Case cases[] = {
        {ZOMBIE_NORMAL, false, false, false},
        {ZOMBIE_NORMAL, true, false, true},
        {ZOMBIE_NOXIOUS, false, false, true},
        {ZOMBIE_NOXIOUS, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZOMBIE_KIND_NAMES[c.kind]) + (c.othersSpread ? " spreading" : "") +
                     (c.neighbourBurning ? " next to a burning one" : ""));
        Fresh();
        tweak::bDiseasedCanSpread.SetBool(c.othersSpread, false);
        cZombie* carrier = Make(c.kind, PVector3(5.0f, 0.0f, 5.0f), "A");
        cZombie* neighbour = Make(ZOMBIE_NORMAL, PVector3(6.0f, 0.0f, 5.0f), "B");
        // The diseased look needs a body.
        carrier->GetModel().SetInstance(&bodies[0]);
        neighbour->GetModel().SetInstance(&bodies[1]);
        carrier->SetDiseased(true);
        ASSERT_TRUE(carrier->state.diseased);
        if (c.neighbourBurning) {
            neighbour->Ignite(Fire(1, 0.0f), nullptr);
        }
        // Not before it has carried the disease for fZombieDiseaseSpreadTime.
        carrier->mDiseaseTime = 0.5f;
        carrier->ScanNeighbours(0.1f);
        EXPECT_FALSE(neighbour->state.diseased);
        carrier->mDiseaseTime = 1.0f;
        carrier->ScanNeighbours(0.1f);
        EXPECT_EQ(neighbour->state.diseased != 0, c.infected);
        if (c.infected) {
            EXPECT_EQ(neighbour->mHealth, neighbour->mDiseasedHealth);
        }
        carrier->GetModel().SetInstance(nullptr);
        neighbour->GetModel().SetInstance(nullptr);
    }
    tweak::bDiseasedCanSpread.SetBool(false, false);
}

// Two NOXIOUS zombies between both players: each player is hit once a frame, forced, by the frame time, by
// the first zombie strictly within 2.0 units of it. The touched flag, cleared by the player's own update,
// lets the next frame hit again.
TEST_F(cZombieUpdateTest, NoxiousZombiesHarmEachPlayerCloseByOnceAFrameByTheFrameTime) {
    cRecordTestPlayer& near0 = players[0];
    cRecordTestPlayer& near1 = players[1];
    near0.Place(PVector3(4.0f, 0.0f, 5.0f));
    near1.Place(PVector3(7.0f, 0.0f, 5.0f));
    roles.roster.players[0].live = true;
    roles.roster.players[1].live = true;
    roles.roster.MakePlayer(0, &near0);
    roles.roster.MakePlayer(1, &near1);
    cZombie* first = Make(ZOMBIE_NOXIOUS, PVector3(5.0f, 0.0f, 5.0f), "A");
    cZombie* second = Make(ZOMBIE_NOXIOUS, PVector3(6.0f, 0.0f, 5.0f), "B");
    first->state.diseased = 1;
    second->state.diseased = 1;

    for (float dt : {0.05f, 0.02f}) {
        first->Update(dt);
        second->Update(dt);
        roles.roster.players[0].touchedByZombie = false; // the players' update
        roles.roster.players[1].touchedByZombie = false;
    }
    EXPECT_EQ(near0.hits, (std::vector<float>{0.05f, 0.02f}));
    EXPECT_EQ(near1.hits, (std::vector<float>{0.05f, 0.02f}));
    EXPECT_EQ(near0.forced, (std::vector<bool>{true, true}));
    EXPECT_EQ(near0.attackers[0], first);
    EXPECT_EQ(near1.attackers[0], second); // exactly 2.0 from the first

    // A diseased zombie of another kind harms nobody.
    near0.hits.clear();
    first->state.kind = ZOMBIE_NORMAL;
    first->Update(0.1f);
    EXPECT_TRUE(near0.hits.empty());

    // Each noxious zombie starts its gas cloud and flies once, on the head.
    const std::vector<std::string> starts = log.Starting("Start ");
    ASSERT_EQ(starts.size(), 4u) << log.Joined();
    EXPECT_EQ(starts[0].find("Start ptr 16 (-1,-1,10) 0 "), 0u) << starts[0];
    EXPECT_EQ(starts[1].find("Start ptr 28 (-1,-1,3) 0 "), 0u) << starts[1];
}

// Ignition: nothing for a zombie that cannot catch fire; an EXPLODER takes 100 at once; the first player's
// multiplier (the igniter's in versus play, with the fire's credit) goes up by one and is offered to the
// achievement check unless in a tutorial.
TEST_F(cZombieUpdateTest, IgnitionCreditsTheRightPlayerAndHurtsAnExploder) {
    roles.roster.players[0].live = true;
    roles.roster.players[1].live = true;
    roles.roster.players[0].streak = 3;
    roles.roster.players[1].streak = 5;
    cPlayer* player0 = roles.roster.GetPlayer(0);
    cPlayer* player1 = roles.roster.GetPlayer(1);

    struct Case {
        const char* what;
        int32_t kind;
        int32_t playersMode;
        bool tutorial;
        bool diseased;
        bool dead;
        bool lit;
        int32_t streak0;
        int32_t streak1;
        int achievements;
    };
    const Case cases[] = {
        {"co-operative: the first player", ZOMBIE_NORMAL, 1, false, false, false, true, 4, 5, 1},
        {"versus: the igniter", ZOMBIE_NORMAL, cZombieGameLink::PLAYERS_MODE_VERSUS, false, false, false,
         true, 3, 6, 1},
        {"tutorial: no achievement", ZOMBIE_NORMAL, 0, true, false, false, true, 4, 5, 0},
        {"a SUPER never burns", ZOMBIE_SUPER, 0, false, false, false, false, 3, 5, 0},
        {"a diseased one", ZOMBIE_NORMAL, 0, false, true, false, false, 3, 5, 0},
        {"a dead one", ZOMBIE_NORMAL, 0, false, false, true, false, 3, 5, 0},
        {"an EXPLODER", ZOMBIE_EXPLODER, 0, false, false, false, true, 4, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        roles.roster.players[0].streak = 3;
        roles.roster.players[1].streak = 5;
        roles.fires.fires[2].owner = -7;
        game.playersMode = c.playersMode;
        game.tutorial = c.tutorial;
        cZombie* zombie = Make(c.kind, PVector3(5.0f, 0.0f, 5.0f), "A");
        zombie->state.diseased = c.diseased ? 1 : 0;
        zombie->state.dead = c.dead ? 1 : 0;
        EXPECT_EQ(zombie->CanCatchFire(), c.lit);
        log.Clear();
        zombie->Ignite(Fire(2, 0.0f), player1);
        EXPECT_EQ(zombie->state.burning != 0, c.lit);
        EXPECT_EQ(roles.roster.players[0].streak, c.streak0);
        EXPECT_EQ(roles.roster.players[1].streak, c.streak1);
        EXPECT_EQ((int)log.Starting("OfferAchievement 3 ").size(), c.achievements);
        EXPECT_EQ(roles.fires.fires[2].owner, c.playersMode == cZombieGameLink::PLAYERS_MODE_VERSUS ? 1 : -7);
        if (c.lit) {
            EXPECT_EQ(zombie->mpIgniter, player1);
            EXPECT_EQ(zombie->mBurnTime, 0.0f);
        }
        if (c.kind == ZOMBIE_EXPLODER) {
            // Catching fire blows it up with no player credited, and kills it.
            EXPECT_EQ(zombie->mHealth, 0.0f);
            EXPECT_EQ(log.Starting("SpawnDynamiteExplosion").size(), 1u);
            EXPECT_EQ(log.Starting("GibSpawn").size(), 1u);
        }
    }
    // Without an igniter nobody is credited.
    Fresh();
    game.playersMode = 0;
    roles.roster.players[0].streak = 3;
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "A");
    zombie->Ignite(Fire(2, 0.0f), nullptr);
    EXPECT_TRUE(zombie->state.burning);
    EXPECT_EQ(roles.roster.players[0].streak, 3);
    (void)player0;
}

// The zombie pen (pen mode only): a zombie that leaves before fZombiePenDeathTime is not zapped and starts
// again from 0; one that stays past it is killed with 1000, the zapper sounds and the first player gets the
// pen's kill score (iZombiePenDeathScore) as a pop-up where it stood. With decals off the pen is empty.
TEST_F(cZombieUpdateTest, ThePenZapsOnlyAZombieThatStaysInItPastItsTime) {
    game.gameMode = cZombieGameLink::GAME_MODE_ZOMBIE_PEN;
    roles.roster.players[0].live = true;
    roles.decals.penCentre = PVector3(5.0f, 0.0f, 5.0f);
    roles.decals.penSize = PVector3(2.0f, 0.0f, 2.0f);
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "A");

    for (int frame = 0; frame < 9; ++frame) {
        EXPECT_TRUE(zombie->UpdatePen(0.1f));
    }
    zombie->SetPosition(PVector3(7.5f, 0.0f, 5.0f)); // out
    EXPECT_FALSE(zombie->UpdatePen(0.1f));
    EXPECT_EQ(zombie->mPenTime, 0.0f);
    zombie->SetPosition(PVector3(6.9f, 0.0f, 3.1f)); // back in, near the corner
    for (int frame = 0; frame < 9; ++frame) {
        EXPECT_TRUE(zombie->UpdatePen(0.1f));
    }
    EXPECT_FALSE(zombie->state.dead);
    EXPECT_TRUE(log.Starting("PlaySfx").empty());
    (void)zombie->UpdatePen(0.2f);
    EXPECT_EQ(log.Starting("GibSpawn").size(), 1u) << "killed";
    EXPECT_EQ(zombie->mHealth, 10.0f - 1000.0f);
    EXPECT_EQ(log.Starting("PlaySfx"), (std::vector<std::string>{"PlaySfx ZombieZapperDeath"}));
    EXPECT_EQ(log.Starting("SendScreenMessage"),
              (std::vector<std::string>{"SendScreenMessage 6 (6.9,0,3.1) 500 0"}));

    // Decals off: no pen, whatever the time.
    entities.decals = nullptr;
    cZombie* other = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "B");
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_FALSE(other->UpdatePen(0.1f));
    }
    EXPECT_EQ(other->mHealth, 10.0f);
    // Outside pen mode nothing is counted.
    entities.decals = &roles.decals;
    game.gameMode = 0;
    EXPECT_FALSE(other->UpdatePen(5.0f));
    EXPECT_EQ(other->mPenTime, 0.0f);
}

// A pen kill while the first player is not in play (only the second is) scores for nobody; the tweakable sets
// the points.
TEST_F(cZombieUpdateTest, APenKillScoresOnlyForAFirstPlayerInPlay) {
    game.gameMode = cZombieGameLink::GAME_MODE_ZOMBIE_PEN;
    roles.decals.penCentre = PVector3(5.0f, 0.0f, 5.0f);
    roles.decals.penSize = PVector3(2.0f, 0.0f, 2.0f);
    roles.roster.players[1].live = true;
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "A");
    (void)zombie->UpdatePen(5.0f);
    EXPECT_EQ(log.Starting("PlaySfx"), (std::vector<std::string>{"PlaySfx ZombieZapperDeath"}));
    EXPECT_TRUE(log.Starting("SendScreenMessage").empty()) << log.Joined();

    roles.roster.players[0].live = true;
    tweak::iZombiePenDeathScore.SetInt(750, false);
    cZombie* second = Make(ZOMBIE_NORMAL, PVector3(4.0f, 0.0f, 6.0f), "B");
    (void)second->UpdatePen(5.0f);
    tweak::iZombiePenDeathScore.Reset();
    EXPECT_EQ(log.Starting("SendScreenMessage"),
              (std::vector<std::string>{"SendScreenMessage 6 (4,0,6) 750 0"}));
}

// A burning zombie with a body: its fire follows it and takes its intensity to the body; it looks charred
// once its countdown has run; when the fire has burnt out (or is gone) it is killed with 1000: a fire death, the
// fire put out.
TEST_F(cZombieUpdateTest, ABurntOutFireKillsTheZombieWhichGoesBackToThePool) {
    cModelInstance& body = bodies[0];
    roles.fires.fires[3].intensity = 0.75f;
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "A");
    const cZombieManager::cPool::Handle handle = zombie->GetSelf();
    zombie->GetModel().SetInstance(&body);
    zombie->mCharCountdown = 0.25f;
    zombie->Ignite(Fire(3, 1.0f), nullptr);
    log.Clear();

    zombie->Update(0.1f);
    const PVector3 fireAt = roles.fires.fireEntities[3].GetPosition();  // the fire follows the zombie
    EXPECT_TRUE(fireAt.x == 5.0f && fireAt.y == 0.0f && fireAt.z == 5.0f);
    EXPECT_FALSE(zombie->mCharred);
    zombie->Update(0.2f);
    EXPECT_TRUE(zombie->mCharred);
    EXPECT_FALSE(zombie->state.dead);
    EXPECT_NEAR(zombie->mBurnTime, 0.3f, 1e-6f);

    roles.fires.fires[3].age = 7.5f; // burnt out
    zombie->GetModel().SetInstance(&body);
    zombie->Update(0.1f);
    EXPECT_TRUE(handle.IsValid()) << "the death plays out first";
    EXPECT_EQ(zombie->mHealth, 10.0f - 1000.0f);
    EXPECT_EQ(zombie->mFireDeath, 1);
    EXPECT_EQ(log.Starting("ReleaseFire"), (std::vector<std::string>{"ReleaseFire fire3"}));
    EXPECT_EQ(zombie->mFire.record, nullptr);
    zombie->GetModel().SetInstance(nullptr);

    // A fire handle that has gone stale kills as well.
    Fresh();
    cZombie* other = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "B");
    other->Ignite(Fire(4, 1.0f), nullptr);
    roles.fires.fires[4].age = -1.0f;
    other->CheckBurntOut();
    EXPECT_EQ(other->mHealth, 10.0f - 1000.0f);
    EXPECT_EQ(other->mFireDeath, 1);
    other->GetModel().SetInstance(nullptr);
}

// Without a body the update stops after burning and the scan.
TEST_F(cZombieUpdateTest, AZombieWithoutABodyStopsAfterTheScan) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "A");
    zombie->Ignite(Fire(5, 0.0f), nullptr);
    log.Clear();
    zombie->Update(0.1f);
    EXPECT_NEAR(zombie->mBurnTime, 0.1f, 1e-6f);
    const PVector3 fireAt = roles.fires.fireEntities[5].GetPosition();  // its fire stays where it was
    EXPECT_TRUE(fireAt.x == 0.0f && fireAt.y == 0.0f && fireAt.z == 0.0f);
    EXPECT_TRUE(log.Starting("UpdateAttached").empty());
}

} // namespace
