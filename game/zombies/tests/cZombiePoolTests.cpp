// The passes over every zombie of the pool (the dance button, the end of every dance, wandering, killing them
// all) over a manager loaded with the demo content, and the hit sound a zombie plays for the weapon that hit it.

#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieContentFixture.h"
#include "testing/TextJoin.h"

using VRDX::PVector3;

namespace {

// Three roaming zombies (two NORMAL, one SUPER) and a dead one, as a level in play has them.
class cZombiePoolTest : public cZombieContentTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cZombieContentTest::SetUp());
        first = &Roaming(ZOMBIE_NORMAL);
        second = &Roaming(ZOMBIE_NORMAL);
        super = &Roaming(ZOMBIE_SUPER);
        dead = &Roaming(ZOMBIE_NORMAL);
        dead->state.dead = 1;
        dead->mHealth = 5.0f;
        log.Clear();
    }

    cZombie& Roaming(int32_t kind) {
        cZombie& zombie = Spawn(kind);
        zombie.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
        return zombie;
    }

    cZombie* first = nullptr;
    cZombie* second = nullptr;
    cZombie* super = nullptr;
    cZombie* dead = nullptr;
};

TEST_F(cZombiePoolTest, TheDanceButtonAndItsEndReachEveryLiveZombieAndPassTheDeadOne) {
    manager.DanceAllForButton();
    EXPECT_FALSE(manager.IsDanceBusy()) << "busy only while it runs";
    const float length = tweak::fMovieLevelDanceButtonLength.GetFloat();
    for (cZombie* zombie : {first, second, super}) {
        EXPECT_FLOAT_EQ(zombie->state.danceTime, length) << zombie->state.kind;
    }
    EXPECT_TRUE(first->mBrain.IsIn(cZombieStateIds::DANCE));
    EXPECT_TRUE(second->mBrain.IsIn(cZombieStateIds::DANCE));
    EXPECT_TRUE(super->mBrain.IsIn(cZombieStateIds::ROAM)) << "a roaming SUPER does not dance";
    EXPECT_EQ(dead->state.danceTime, 0.0f);
    EXPECT_TRUE(dead->mBrain.IsIn(cZombieStateIds::ROAM));

    // The end of every dance: message 11, which a dancing zombie answers by ending its dance time.
    manager.StopAll();
    EXPECT_EQ(first->state.danceTime, -1.0f);
    EXPECT_EQ(second->state.danceTime, -1.0f);
    EXPECT_FLOAT_EQ(super->state.danceTime, length) << "the roaming one ignores it";
    EXPECT_EQ(manager.GetDancers(), 0);
    EXPECT_EQ(manager.GetDanceTimer(), 0.0f);
    EXPECT_EQ(manager.GetDanceLength(), 0.0f);
}

TEST_F(cZombiePoolTest, WanderingAndTheKillingPassTakeTheLiveZombiesOnly) {
    manager.SetAllWandering();
    EXPECT_EQ(first->mWander, 1);
    EXPECT_EQ(second->mWander, 1);
    EXPECT_EQ(super->mWander, 1);
    EXPECT_EQ(dead->mWander, 0);

    const cPoolHandle<cEntity> exploder = manager.SpawnZombie(PVector3(1.0f, 0.0f, 1.0f), ZOMBIE_EXPLODER, 0);
    ASSERT_TRUE(exploder.IsValid());
    ASSERT_EQ(manager.GetExploderCount(), 1);
    log.Clear();
    manager.KillAll();
    for (cZombie* zombie : {first, second, super, &manager.GetPool().Record(exploder.index)}) {
        EXPECT_EQ(zombie->state.dead, 1) << zombie->state.kind;
    }
    EXPECT_EQ(dead->mHealth, 5.0f) << "the dead one is not hit again";
    EXPECT_EQ(manager.GetExploderCount(), 0);
    // Nobody's kills: no pick-up drop and no achievement offered (nor kills counted, which go with them).
    for (const char* reward : {"OnZombieKilled", "OfferAchievement"}) {
        EXPECT_TRUE(log.Starting(reward).empty()) << reward;
    }

    // With nobody alive the count still goes to 0.
    manager.GetPool().ReleaseAll();
    const cPoolHandle<cEntity> again = manager.SpawnZombie(PVector3(1.0f, 0.0f, 1.0f), ZOMBIE_EXPLODER, 0);
    ASSERT_TRUE(again.IsValid());
    manager.GetPool().Record(again.index).state.dead = 1;
    manager.KillAll();
    EXPECT_EQ(manager.GetExploderCount(), 0);
}

// Weapon types 0 (GUN), 1 (BASEBALLBAT), 6 (GATLINGUN), 8 (MACHINEGUN) and 12 (CRICKETBAT) have a hit sound; the
// others (a shotgun among them), a type past the table, an attacker that is no weapon and none play nothing.
TEST_F(cZombiePoolTest, AHitPlaysTheSoundOfTheWeaponTypeThatHasOne) {
    cWeapon weapon;
    ASSERT_TRUE(weapon.cEntity::Init(&weapon, 7, 0, PVector3(0.0f)));
    weapon.SetKindFlags(cEntity::KIND_WEAPON);
    const char* const SOUNDS[cWeaponTypeInfo::TYPE_COUNT + 1] = {
        "PistolHit", "BaseballBatHit", "", "", "", "", "GatlingGunHit", "", "MachineGunHit", "", "", "", "CricketBatHit",
        ""};
    for (int32_t type = 0; type <= cWeaponTypeInfo::TYPE_COUNT; ++type) {
        log.Clear();
        weapon.SetType(type);
        first->PlayHitSound(weapon.GetHandle());
        const std::string expected = SOUNDS[type][0] != 0 ? VRDX::Testing::join("PlaySfx ", SOUNDS[type]) : "";
        const std::vector<std::string> played = log.Starting("PlaySfx");
        EXPECT_EQ(played.empty() ? std::string() : played[0], expected) << "type " << type;
        EXPECT_LE(played.size(), 1u) << "type " << type;
    }
    log.Clear();
    weapon.SetType(cWeaponTypeInfo::TYPE_GUN);
    weapon.SetKindFlags(cEntity::KIND_PROP);
    first->PlayHitSound(weapon.GetHandle());
    first->PlayHitSound(second->GetHandle());
    first->PlayHitSound(cPoolHandle<cEntity>());
    EXPECT_TRUE(log.Starting("PlaySfx").empty());
    weapon.Release();
}

} // namespace
