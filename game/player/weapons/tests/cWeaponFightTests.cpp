// A weapon's contacts and melee sweep over the recording roles: targets that log the hits they take, listed in the
// cells of a 10 x 10 grid around a holder that faces +z (its right +x).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayer.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/projectiles/cProjectile.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::PVector4;
using VRDX::Tools::GridWriter;
using VRDX::Tools::WeaponWriter;

namespace {

// Single precision, so the radians built from it match the float fields spread and sweep time are
// kept in.
constexpr float FIGHT_TEST_PI = 3.1415927f;
// The kind under which a zombie here blocks a shot to its front or flank but is hurt from behind.
constexpr int32_t RIOT = 8;
constexpr int32_t SUPER = cWeapon::ZOMBIE_KIND_SUPER;

// A unit vector on the ground, turned from +z towards +x. Heading(0) is (0, 0, 1), straight ahead
// of the holder; Heading(30) * 2 is about (1, 0, 1.73), ahead and to the right; negative degrees
// lie to the left.
PVector3 Heading(float degrees) {
    const float a = degrees * FIGHT_TEST_PI / 180.0f;
    return PVector3(std::sin(a), 0.0f, std::cos(a));
}

// The sounds and kill popups of the weapons, into the test's log.
class cFightGame final : public cWeaponGameLink {
public:
    // The log is held by reference and must outlive this object.
    explicit cFightGame(cCallLog& log) : mLog(log) {}
    int32_t GetGameMode() override { return 0; }
    // Of the sounds only PlaySfx is logged. A check that no "PlaySfx" line exists therefore says
    // nothing about PlaySound, which is dropped below.
    void PlaySfx(const char* name) override { mLog.Add("PlaySfx", name); }
    cTkSoundHandle PlaySound(const char*) override { return cTkSoundHandle(); }
    void SetSoundParameter(const cTkSoundHandle&, float) override {}
    void StopSound(const cTkSoundHandle&) override {}
    int32_t StartRumble(int32_t, float, float) override { return -1; }
    void UpdateRumble(int32_t, int32_t&, float, float) override {}
    void PostScorePopup(cPlayer*, int32_t score, const PVector3&) override { mLog.Add("PostScorePopup", score); }

private:
    cCallLog& mLog;
};

// Something in the level that logs each hit it takes ("OnHit zombie0 25 weapon 1 0") and answers killed while
// kills is set.
class cHitTarget final : public cEntity {
public:
    // The label is what OnHit prints. Zombie() and Prop() give the log the same text for the
    // target's address, so both kinds of line name a target alike.
    cHitTarget(cCallLog& log, std::string label) : mLog(log), mLabel(std::move(label)) {}
    // The unnamed arguments are left out of the log, so no test here pins them. The answer tells
    // the weapon whether the hit killed, which decides if a score popup follows.
    bool OnHit(float damage, cEntity* attacker, uint32_t, bool noReward, bool byFire, uint32_t, uint32_t) override {
        // The attacker goes in as a plain address, which the log prints by its label ("weapon") or
        // as "null". In "OnHit zombie0 3 weapon 1 0" the 3 is the damage, the 1 is noReward and
        // the 0 is byFire.
        mLog.Add("OnHit", mLabel, damage, (const void*)attacker, noReward, byFire);
        return kills;
    }

    bool kills = false;

private:
    cCallLog& mLog;
    std::string mLabel;
};

} // namespace

// Everything a fight needs around one holder at (9, 0, 9). A test edits records through Rec, takes
// a weapon with Held, places targets, then drives OnContact or Update and reads the outcome from
// the one shared log. The edits must come before the first Held, which writes the records out
// once.
class cWeaponFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.files.files["grid"] = GridWriter(10, 10).bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        entities.level = &test.level;
        entities.zombies = &roles.zombies;
        // Bound after the level and the zombies are in place, and before any entity is initialised
        // or listed in a cell.
        cEntity::Bind(&entities);
        records = WeaponWriter::demo();
        cWeaponBinding binding;
        binding.roles = roles.Roles();
        binding.weaponGame = &game;
        manager.Bind(binding);
        manager.Reset();
        holder.Init(1, nullptr, PVector3(9.0f, 0.0f, 9.0f));
        log.Label(&holder, "holder");
        // No position is passed, so the holder turns to +z and stays where Init put it.
        Face(holder, PVector3(0.0f, 0.0f, 1.0f));
    }
    void TearDown() override {
        // Targets and pooled weapons go while the entity binding is still set; it is taken away
        // last.
        ClearTargets();
        manager.GetPool().Clear();
        // The tweakables are shared by the whole program, so a value changed in one test would
        // otherwise carry over into the next.
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
        cEntity::Bind(nullptr);
    }

    // The record to edit, by name. An unknown name fails the test without stopping it; the first
    // record is handed back only because a reference is needed, so the edits that follow land on
    // the wrong weapon.
    WeaponWriter::Record& Rec(const char* name) {
        for (WeaponWriter::Record& record : records) {
            if (record.name == name) {
                return record;
            }
        }
        ADD_FAILURE() << name;
        return records.front();
    }
    // A weapon of the named record in the holder's hand, shown and switched on.
    cWeapon& Held(const char* name) {
        // Only the first call writes and reads the file. Later calls reuse it, so a record changed
        // after the first Held has no effect on any weapon.
        if (file.IsEmpty()) {
            const std::string bytes = WeaponWriter::bytes(records);
            // Words of 8 bytes give the data an aligned start. The extra word covers a size that
            // is no multiple of 8: 20 bytes take 20 / 8 + 1 = 3 words, or 24 bytes.
            storage.assign(bytes.size() / 8 + 1, 0);
            std::memcpy(storage.data(), bytes.data(), bytes.size());
            EXPECT_TRUE(file.Read(storage.data(), (int64_t)bytes.size(), "test"));
        }
        const cWeaponData* record = file.FindRecord(name);
        cPoolHandle<cWeapon> handle = manager.GetPool().Alloc(&manager.GetPool(), PVector3(0.0f), &manager);
        cWeapon& weapon = *handle.Get();
        (void)weapon.Setup(record, cWeaponTypeInfo::FromType(record->GetType()));
        weapon.AttachToHolder(&holder);
        weapon.SetVisible(true);
        weapon.SetActive(true, 0);
        // Each weapon gets the same label, so a test holding two of them can't tell them apart in
        // the log.
        log.Label(&weapon, "weapon");
        log.Label(&weapon.GetEffects(), "weaponEffects");
        return weapon;
    }
    // An entity facing along forward at the position, listed in its cell.
    static void Face(cEntity& entity, const PVector3& forward, const PVector3* at = nullptr) {
        // The entity's right: forward turned a quarter on the ground. Forward (0, 0, 1) gives (1,
        // 0, 0), which keeps the axes at right angles for a unit forward without a y part.
        const PVector3 x(forward.z, 0.0f, -forward.x);
        PMatrix4 world = PMatrix4::identity();
        world.setCol(0, PVector4(x.x, x.y, x.z, 0.0f));
        world.setCol(2, PVector4(forward.x, forward.y, forward.z, 0.0f));
        // Without a position the entity keeps its own. The qualified call reads the base entity's
        // position even where a derived class overrides the method.
        const PVector3 p = at != nullptr ? *at : entity.cEntity::GetPosition();
        world.setCol(3, PVector4(p.x, p.y, p.z, 1.0f));
        entity.SetMatrix(world);
    }
    // Zombie i of the recording roles, of the kind, at the position, facing +z.
    cHitTarget& Zombie(int i, int32_t kind, const PVector3& at) {
        // The index is used for the name, the ids and the place in the zombie role, so it must be
        // unique among the living targets of a test.
        cHitTarget& target = targets.emplace_back(log, "zombie" + std::to_string(i));
        (void)target.Init(nullptr, (uint16_t)(10 + i), (uint16_t)i, at);
        target.SetKindFlags(cEntity::KIND_ZOMBIE);
        Face(target, PVector3(0.0f, 0.0f, 1.0f), &at);
        roles.zombies.MakeZombie(i, &target);
        log.Label(&target, "zombie" + std::to_string(i));
        // The kind lives in the role's entry, not in the entity, whose flags only say that it is a
        // zombie. Tests set dead, diseased and brainState in the same entry.
        roles.zombies.zombies[i].kind = kind;
        return target;
    }
    // A prop of the given type, listed at the position. Its ids start at 50 and 20, clear of those
    // of the few zombies a test makes.
    cHitTarget& Prop(int i, int32_t type, const PVector3& at) {
        cHitTarget& target = targets.emplace_back(log, "prop" + std::to_string(i));
        (void)target.Init(nullptr, (uint16_t)(50 + i), (uint16_t)(20 + i), at);
        target.SetKindFlags(cEntity::KIND_PROP);
        roles.props.MakeProp(i, &target);
        log.Label(&target, "prop" + std::to_string(i));
        roles.props.props[i].state.type = type;
        return target;
    }
    // A shot of the kind flying along direction from the holder; solid with a muzzle radius above 0.
    cProjectile& Shot(int32_t kind, const PVector3& direction, bool solid = true) {
        // Shots are kept until the fixture goes, so a handle taken from one stays good for the
        // whole test. The size is read after the shot is added: the first id is 91.
        cProjectile& shot = shots.emplace_back();
        (void)shot.Init((uint32_t)(90 + shots.size()), nullptr, PVector3(9.0f, 0.5f, 9.0f));
        (void)shot.Launch(kind, &holder, direction, 20.0f, 10.0f, solid ? 0.1f : 0.0f, 0.0f);
        return shot;
    }
    // The logged lines that begin with the prefix, in the order they were made. The blank in
    // "Start " matters: without it any call whose name merely begins with Start would match too.
    std::vector<std::string> Calls(const std::string& prefix) const { return log.Starting(prefix); }
    // The targets out of their cells, then gone.
    void ClearTargets() {
        // Each target is released before its storage goes, so that no cell still lists a destroyed
        // entity. References a test took from Zombie or Prop are dead after this.
        for (cHitTarget& target : targets) {
            target.Release();
        }
        targets.clear();
    }

    // Declared first because the roles, the game link and the targets refer to it: members are
    // built in this order and destroyed in reverse.
    cCallLog log;
    cRecordingRoles roles{log};
    cFightGame game{log};
    cTestLevel test;
    cEntityBinding entities;
    cWeaponManager manager;
    cPlayer holder;
    std::vector<WeaponWriter::Record> records;
    std::vector<uint64_t> storage;
    cWeaponDataFile file;
    // A deque, because adding at its end leaves references to earlier elements valid. Tests hold
    // several targets at once, which a growing vector would move.
    std::deque<cHitTarget> targets;
    std::deque<cProjectile> shots;
};

// ---------------------------------------------------------------------------------------------------------------
// Contact.

TEST_F(cWeaponFightTest, ContactDecidesInOrderWhoIsHurtAndWhetherTheShotIsSpent) {
    // Damage and score differ from each other and are set before Held, so the 3 in the hit line
    // and the 7 in the popup can be traced to their fields.
    Rec("GUN").damage = 3;
    Rec("GUN").killScore = 7;
    cWeapon& gun = Held("GUN");
    const PVector3 ahead(9.0f, 0.0f, 12.0f);
    struct Case {
        const char* what;
        int32_t kind;               // of zombie 0
        // As the zombie faces +z, a flight along +z strikes its back, one along -z its front and
        // one along +x its flank.
        PVector3 flight;            // the shot's; the zombie faces +z
        bool dead;
        bool kills;
        // Whether OnContact answers that the shot is used up. A block spends it just as a hit
        // does; a dead zombie lets it fly on.
        bool spent;
        std::vector<std::string> hits;
        size_t blocks;              // "RiotBlock" sounds
    } cases[] = {
        {"a normal zombie is hurt", 0, PVector3(0, 0, 1), false, false, true, {"OnHit zombie0 3 weapon 1 0"}, 0},
        {"a dead one is passed by", 0, PVector3(0, 0, 1), true, false, false, {}, 0},
        {"a riot zombie's back is hurt", RIOT, PVector3(0, 0, 1), false, false, true, {"OnHit zombie0 3 weapon 1 0"}, 0},
        {"a riot zombie's front blocks", RIOT, PVector3(0, 0, -1), false, false, true, {}, 1},
        {"a riot zombie's flank blocks", RIOT, PVector3(1, 0, 0), false, false, true, {}, 1},
        {"a super zombie blocks from behind", SUPER, PVector3(0, 0, 1), false, false, true, {}, 1},
        {"a kill scores", 0, PVector3(0, 0, 1), false, true, true, {"OnHit zombie0 3 weapon 1 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with a fresh zombie, so no state set by the case before can decide
        // this one.
        ClearTargets();
        cHitTarget& zombie = Zombie(0, c.kind, ahead);
        zombie.kills = c.kills;
        roles.zombies.zombies[0].dead = c.dead;
        // Cleared after the set-up, so only lines made by the contact itself are compared.
        log.Clear();
        EXPECT_EQ(gun.OnContact(Shot(cWeaponTypeInfo::SHOT_GUN, c.flight).GetHandle(), zombie.GetHandle()), c.spent);
        EXPECT_EQ(Calls("OnHit"), c.hits);
        EXPECT_EQ(Calls("PlaySfx RiotBlock").size(), c.blocks);
        // The popup hangs on the target's answer to OnHit, not on the hit: the same 3 damage
        // scores nothing when the target survives.
        EXPECT_EQ(Calls("PostScorePopup"), c.kills ? std::vector<std::string>{"PostScorePopup 7"}
                                                   : std::vector<std::string>{});
        // The riot stop is off: no reaction to a block.
        EXPECT_TRUE(Calls("SendBrainMessage").empty());
    }

    // With the riot stop a blocking riot zombie reacts as if hit, told the weapon's type.
    targets.clear();
    cHitTarget& riot = Zombie(0, RIOT, ahead);
    roles.zombies.tuning.riotStopEnabled = true;
    log.Clear();
    EXPECT_TRUE(gun.OnContact(Shot(cWeaponTypeInfo::SHOT_GUN, PVector3(0, 0, -1)).GetHandle(), riot.GetHandle()));
    ASSERT_EQ(Calls("SendBrainMessage").size(), 1u);
    // rfind from position 0 can match only at the start, so this pins the receiver and message 1
    // and leaves the argument after them open.
    EXPECT_EQ(Calls("SendBrainMessage")[0].rfind("SendBrainMessage zombie0 1 ", 0), 0u);
    // The reaction is a message alone; the block still keeps all damage off.
    EXPECT_TRUE(Calls("OnHit").empty());
}

TEST_F(cWeaponFightTest, PlayersAndSeeThroughPropsNeverStopAShot) {
    cWeapon& gun = Held("GUN");
    cPlayer other;
    other.Init(2, nullptr, PVector3(9.0f, 0.0f, 11.0f));
    other.SetKindFlags(cEntity::KIND_PLAYER);
    EXPECT_FALSE(gun.OnContact(Shot(cWeaponTypeInfo::SHOT_GUN, PVector3(0, 0, 1)).GetHandle(), other.GetHandle()));
    // The player leaves the level before the props are tried and before it is destroyed at the end
    // of the test.
    other.cEntity::Release();
    for (int32_t type = 0; type < 20; ++type) {
        SCOPED_TRACE(type);
        ClearTargets();
        cHitTarget& prop = Prop(0, type, PVector3(9.0f, 0.0f, 12.0f));
        // Of the 20 types these 8 let a shot through: 3, 4, 9 and 14 to 18. The other 12 stop it
        // and take one hit. The two go together: a prop that is passed is not hurt either.
        const bool through = type == 3 || type == 4 || type == 9 || (type >= 14 && type <= 18);
        log.Clear();
        EXPECT_EQ(gun.OnContact(Shot(cWeaponTypeInfo::SHOT_GUN, PVector3(0, 0, 1)).GetHandle(), prop.GetHandle()),
                  !through);
        EXPECT_EQ(Calls("OnHit").size(), through ? 0u : 1u);
    }
}

TEST_F(cWeaponFightTest, FlamesLightZombiesAndDealAPropTenWhateverTheWeaponDeals) {
    // Set well away from 10, so the prop's damage below can't come from the record.
    Rec("FLAMETHROWER").damage = 40;
    cWeapon& flamer = Held("FLAMETHROWER");
    // The number at the end of each IgniteCharacter line is this player index; 1 shows that it is
    // passed on and is not just a default 0.
    holder.SetPlayerIndex(1);
    cHitTarget& zombie = Zombie(0, 0, PVector3(9.0f, 0.0f, 12.0f));
    cHitTarget& superZombie = Zombie(1, SUPER, PVector3(9.5f, 0.0f, 12.0f));
    cHitTarget& prop = Prop(0, 1, PVector3(10.0f, 0.0f, 12.0f));
    // Starts above 0 so that its fall to 0 on contact with the flame can be seen.
    roles.props.props[0].state.chain = 4;
    for (cHitTarget* target : {&zombie, &superZombie, &prop}) {
        EXPECT_TRUE(flamer.OnContact(Shot(cWeaponTypeInfo::SHOT_FLAMETHROWER, PVector3(0, 0, 1), false).GetHandle(),
                                     target->GetHandle()));
    }
    // Flames get past a super zombie's guard.
    EXPECT_EQ(Calls("IgniteCharacter"),
              (std::vector<std::string>{"IgniteCharacter zombie0 1", "IgniteCharacter zombie1 1"}));
    // Zombies are lit and get no OnHit. The prop takes 10 with no attacker named, unlike a gun's
    // hit, which names the weapon.
    EXPECT_EQ(Calls("OnHit"), std::vector<std::string>{"OnHit prop0 10 null 1 0"});
    EXPECT_EQ(roles.props.props[0].state.chain, 0);
    EXPECT_TRUE(Calls("PlaySfx").empty());
}

TEST_F(cWeaponFightTest, ADanceShotMakesEveryZombieOnItsPathDanceButTheDiseased) {
    cWeapon& dancer = Held("DANCEGUN");
    roles.zombies.tuning.danceDuration = 12.5f;
    cHitTarget& first = Zombie(0, 0, PVector3(9.0f, 0.0f, 11.0f));
    cHitTarget& diseased = Zombie(1, 0, PVector3(9.0f, 0.0f, 12.0f));
    cHitTarget& superZombie = Zombie(2, SUPER, PVector3(9.0f, 0.0f, 13.0f));
    cHitTarget& prop = Prop(0, 1, PVector3(9.0f, 0.0f, 14.0f));
    roles.zombies.zombies[1].diseased = true;
    // One shot is used for all the contacts below: it must answer false for each zombie, the
    // diseased one included, and end only at the prop.
    cProjectile& wave = Shot(cWeaponTypeInfo::SHOT_DANCEGUN, PVector3(0, 0, 1));
    for (cHitTarget* zombie : {&first, &diseased, &superZombie}) {
        EXPECT_FALSE(dancer.OnContact(wave.GetHandle(), zombie->GetHandle())) << "the wave goes on";
    }
    EXPECT_TRUE(dancer.OnContact(wave.GetHandle(), prop.GetHandle()));
    // The time comes from the tuning value set above. The super zombie dances as well, so its
    // guard doesn't hold against this weapon.
    EXPECT_EQ(roles.zombies.zombies[0].danceTime, 12.5f);
    EXPECT_EQ(roles.zombies.zombies[1].danceTime, 0.0f);
    EXPECT_EQ(roles.zombies.zombies[2].danceTime, 12.5f);
    EXPECT_EQ(Calls("SendBrainMessage"),
              (std::vector<std::string>{"SendBrainMessage zombie0 4 0", "SendBrainMessage zombie2 4 0"}));
    // The prop stops the wave but isn't damaged by it.
    EXPECT_TRUE(Calls("OnHit").empty());
}

TEST_F(cWeaponFightTest, TheBrainGunCatchesAZombieAheadAndLetsTheShotFlyOnPastOneBehind) {
    cWeapon& brainGun = Held("BRAINGUN");
    cHitTarget& behind = Zombie(0, 0, PVector3(9.0f, 0.0f, 6.0f));
    cHitTarget& ahead = Zombie(1, 0, PVector3(9.0f, 0.0f, 12.0f));
    cProjectile& shot = Shot(cWeaponTypeInfo::SHOT_BRAINGUN, PVector3(0, 0, 1));
    // The holder stands at z = 9 and the shot flies along +z, so a zombie at z = 6 is behind both.
    EXPECT_FALSE(brainGun.OnContact(shot.GetHandle(), behind.GetHandle()));
    EXPECT_TRUE(Calls("SendBrainMessage").empty());
    EXPECT_TRUE(brainGun.OnContact(shot.GetHandle(), ahead.GetHandle()));
    ASSERT_EQ(Calls("SendBrainMessage").size(), 1u);
    // The message carries the gun's own address, printed as a decimal number, so the zombie knows
    // which weapon caught it.
    EXPECT_EQ(Calls("SendBrainMessage")[0],
              "SendBrainMessage zombie1 6 " + std::to_string((uintptr_t)&brainGun));

    // Holding a brain, the first zombie uses the shot up without effect, wherever it stands.
    brainGun.KillSuckedBrain();
    log.Clear();
    // The same shot and zombie answered false above. Only the gun's state has changed, and it is
    // now looked at before where the zombie stands.
    EXPECT_TRUE(brainGun.OnContact(shot.GetHandle(), behind.GetHandle()));
    EXPECT_TRUE(Calls("SendBrainMessage").empty());
}

TEST_F(cWeaponFightTest, TheMowerTurnsZombiesAheadAndNeverSpendsItsShotOnThem) {
    cWeapon& mower = Held("LAWNMOWER");
    cHitTarget& behind = Zombie(0, 0, PVector3(9.0f, 0.0f, 6.0f));
    // One to the right and one forward, 45 degrees off the facing: ahead need not mean straight
    // ahead.
    cHitTarget& ahead = Zombie(1, 0, PVector3(10.0f, 0.0f, 10.0f));
    cProjectile& shot = Shot(cWeaponTypeInfo::SHOT_LAWNMOWER, PVector3(0, 0, 1));
    EXPECT_FALSE(mower.OnContact(shot.GetHandle(), behind.GetHandle()));
    EXPECT_FALSE(mower.OnContact(shot.GetHandle(), ahead.GetHandle()));
    EXPECT_EQ(Calls("SendBrainMessage"),
              std::vector<std::string>{"SendBrainMessage zombie1 8 " + std::to_string((uintptr_t)&mower)});
    EXPECT_TRUE(Calls("OnHit").empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Melee.

TEST_F(cWeaponFightTest, ABatSweepsFromTheLeftEdgeAndHitsEachZombieOnceASwing) {
    WeaponWriter::Record& bat = Rec("BASEBALLBAT");
    bat.spread = FIGHT_TEST_PI / 2.0f;
    bat.range = 3.0f;
    bat.damage = 5;
    // Straight ahead a = pi/4, reached at 0.07 s; 30 degrees left a = 0.26 (0.03 s), 30 right a = 1.31 (0.11 s);
    // 50 degrees right a = 1.66 > pi/2: never. Behind, and out of reach ahead: never.
    const PVector3 at = holder.GetPosition();
    // Angles run from the left edge of the arc: with a spread of 90 degrees, straight ahead is 45
    // degrees in, and a target at 50 degrees right would need 95.
    cHitTarget& straight = Zombie(0, 0, at + Heading(0.0f) * 2.0f);
    cHitTarget& left = Zombie(1, 0, at + Heading(-30.0f) * 2.0f);
    cHitTarget& right = Zombie(2, 0, at + Heading(30.0f) * 2.0f);
    Zombie(3, 0, at + Heading(50.0f) * 2.0f);
    Zombie(4, 0, at + Heading(180.0f) * 2.0f);
    // Within the arc but 3.5 away, beyond the range of 3.
    Zombie(5, 0, at + Heading(0.0f) * 3.5f);
    (void)straight;
    (void)left;
    (void)right;
    cWeapon& weapon = Held("BASEBALLBAT");
    // The sweep does nothing before this time. By the figures above the arc is crossed in 0.12 s
    // from here, so it is complete at 0.13 s, well inside the window.
    ASSERT_FLOAT_EQ(weapon.GetSweepStart(), 0.01f);
    ASSERT_FLOAT_EQ(weapon.GetSweepEnd(), 0.25f);
    // Each dt adds to the sweep time. The steps end just before or just after a target's moment,
    // so a hit falling in the wrong frame shows up.
    const struct Step {
        float dt;
        std::vector<std::string> hits;
    } steps[] = {
        {0.02f, {}},
        {0.015f, {"OnHit zombie1 5 weapon 1 0"}},       // 0.035 s
        {0.03f, {}},                                    // 0.065 s
        {0.01f, {"OnHit zombie0 5 weapon 1 0"}},        // 0.075 s
        {0.03f, {}},                                    // 0.105 s
        {0.01f, {"OnHit zombie2 5 weapon 1 0"}},        // 0.115 s
        {0.1f, {}},                                     // the whole arc: nobody twice
        {0.1f, {}},                                     // past the window's end
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(weapon.GetSweepTime());
        log.Clear();
        weapon.Update(step.dt);
        EXPECT_EQ(Calls("OnHit"), step.hits);
        // Sound and effect go with each hit, not with each swing or frame.
        EXPECT_EQ(Calls("PlaySfx ZombieHit").size(), step.hits.size());
        EXPECT_EQ(Calls("Start ").size(), step.hits.size()) << "the bat's hit effect";
    }

    // The next swing hits them again.
    weapon.BeginUse(1, false);
    log.Clear();
    weapon.Update(0.3f);
    // One step of 0.3 s jumps over the whole window from 0.01 to 0.25 and still finds all three,
    // so a long frame loses no hits.
    EXPECT_EQ(Calls("OnHit").size(), 3u);
    EXPECT_EQ(Calls("Start ")[0], "Start weaponEffects 9 (0.5,0.3,30) 22 null (0,0,0) 0 0");
}

TEST_F(cWeaponFightTest, AChainsawHitsEveryFrameButNotTheRisingTheDeadOrTheOutOfReach) {
    WeaponWriter::Record& saw = Rec("CHAINSAW");
    // Half of the 90 degrees lies on each side, so the targets at 40 and -40 degrees are just
    // inside.
    saw.spread = FIGHT_TEST_PI / 2.0f;
    saw.range = 2.0f;
    saw.damage = 2;
    // Switched off so that the saw deals plain hits only.
    saw.ignites = false;
    const PVector3 at = holder.GetPosition();
    Zombie(0, 0, at + Heading(40.0f) * 1.5f);
    Zombie(1, 0, at + Heading(0.0f) * 1.0f);
    Zombie(2, 0, at + Heading(0.0f) * 1.2f);
    Zombie(3, 0, at + Heading(0.0f) * 2.5f);
    cHitTarget& crate = Prop(0, 1, at + Heading(-40.0f) * 1.5f);
    // This zombie and the dead one stand straight ahead and within range; only their state spares
    // them.
    roles.zombies.zombies[1].brainState = ZOMBIE_BRAIN_SPAWN;
    roles.zombies.zombies[2].dead = true;
    (void)crate;
    cWeapon& weapon = Held("CHAINSAW");
    EXPECT_TRUE(weapon.IsContinuousSweep());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        log.Clear();
        weapon.Update(0.05f);
        std::vector<std::string> hits = Calls("OnHit");
        // Sorted because the order in which a frame finds its targets is not what is tested.
        std::sort(hits.begin(), hits.end());
        EXPECT_EQ(hits, (std::vector<std::string>{"OnHit prop0 2 weapon 1 0", "OnHit zombie0 2 weapon 1 0"}));
        // One effect a frame although two targets were hit, unlike the bat, which starts one for
        // each.
        EXPECT_EQ(Calls("Start ").size(), 1u);
        EXPECT_EQ(Calls("Start ")[0], "Start weaponEffects 6 (1,0.5,30) 20 null (0,0,0) 0 0");
    }
}

TEST_F(cWeaponFightTest, ASuperSwipeKillsAllButSuperZombiesAndAPlankHitsSilently) {
    WeaponWriter::Record& bat = Rec("CRICKETBAT");
    bat.spread = FIGHT_TEST_PI;
    bat.range = 3.0f;
    bat.damage = 5;
    bat.killScore = 4;
    // Edited here although the plank is held much later: the first Held below fixes all the
    // records.
    WeaponWriter::Record& plank = Rec("PLANK");
    plank.spread = FIGHT_TEST_PI;
    plank.range = 3.0f;
    plank.damage = 1;
    plank.ignites = true;
    const PVector3 at = holder.GetPosition();
    cHitTarget& normal = Zombie(0, 0, at + Heading(0.0f) * 2.0f);
    Zombie(1, SUPER, at + Heading(10.0f) * 2.0f);
    normal.kills = true;
    cWeapon& cricket = Held("CRICKETBAT");
    cricket.SetSuperSwipe(true);
    cricket.BeginUse(0, true);
    // The swing's window must end by the 0.2 s of the single update below, which then covers all
    // of it.
    EXPECT_EQ(cricket.GetSweepEnd(), 0.2f);
    log.Clear();
    cricket.Update(0.2f);
    // The swipe replaces the record's 5 with 1000 for the normal zombie, while the super zombie
    // takes the plain 5. Only the first answers killed, so there is a single popup.
    EXPECT_EQ(Calls("OnHit"),
              (std::vector<std::string>{"OnHit zombie0 1000 weapon 1 0", "OnHit zombie1 5 weapon 1 0"}));
    EXPECT_EQ(Calls("PostScorePopup"), std::vector<std::string>{"PostScorePopup 4"});

    // A plank that sets zombies alight, holder's slot given, without the hit sound.
    cWeapon& board = Held("PLANK");
    // Left alive this time, so the plank's hit brings no kill with it.
    normal.kills = false;
    log.Clear();
    board.Update(0.05f);
    EXPECT_EQ(Calls("IgniteCharacter"),
              (std::vector<std::string>{"IgniteCharacter zombie0 0", "IgniteCharacter zombie1 0"}));
    // Setting a zombie alight comes on top of the plank's hit, not in place of it: both zombies
    // get both.
    EXPECT_EQ(Calls("OnHit").size(), 2u);
    EXPECT_TRUE(Calls("PlaySfx").empty());
    EXPECT_TRUE(Calls("Start ").empty()) << "a plank has no hit effect";
}
