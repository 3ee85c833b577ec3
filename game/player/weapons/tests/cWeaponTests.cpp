#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/player/cPlayer.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cRecordingRoles.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::PVector4;
using VRDX::Tools::WeaponWriter;

namespace {

// Held as a float so that the expected headings are worked out in the same precision as the
// weapon's own directions.
constexpr float WEAPON_TEST_PI = 3.1415927f;

// The weapons' game link, into the test's log.
class cLoggedWeaponGame final : public cWeaponGameLink {
public:
    // Keeps a reference to the log, so the log must outlive this link. The fixture declares it
    // first for that reason.
    explicit cLoggedWeaponGame(cCallLog& log) : mLog(log) {}
    int32_t GetGameMode() override { return mode; }
    void PlaySfx(const char* name) override { mLog.Add("PlaySfx", name); }
    // Logs the name and returns a default handle. The calls that later take a sound handle do
    // nothing here, so the handle's content does not matter.
    cTkSoundHandle PlaySound(const char* name) override { return mLog.Add("PlaySound", name), cTkSoundHandle(); }
    void SetSoundParameter(const cTkSoundHandle&, float) override {}
    void StopSound(const cTkSoundHandle&) override {}
    // Returns 0 as the rumble's slot. A weapon that keeps it passes the same 0 to UpdateRumble,
    // which is how the log shows that a running shake was carried on and not started anew.
    int32_t StartRumble(int32_t pad, float strength, float seconds) override {
        mLog.Add("StartRumble", pad, strength, seconds);
        return 0;
    }
    // The slot is logged before it may change. A strength of 0 ends the shake and sets the
    // caller's slot to -1, so the ending call still shows the slot that was in use.
    void UpdateRumble(int32_t pad, int32_t& slot, float strength, float seconds) override {
        mLog.Add("UpdateRumble", pad, slot, strength, seconds);
        if (strength == 0.0f) {
            slot = -1;
        }
    }
    // The holder goes in as a plain pointer so that the log can print the label given in SetUp,
    // which makes the line read "holder" and not an address that differs from run to run.
    void PostScorePopup(cPlayer* holder, int32_t score, const PVector3& position) override {
        mLog.Add("PostScorePopup", (const void*)holder, score, position);
    }

    // Handed out by GetGameMode and set directly by the tests; the kill score test uses 4, in
    // which nothing is posted.
    int32_t mode = 0;

private:
    cCallLog& mLog;
};

// The shots the weapons launch, kept whole; a full pool refuses them.
class cShotCatcher final : public cNullProjectiles {
public:
    // While full is set the shot is refused and not kept, so shots.size() counts the accepted
    // launches alone.
    bool LaunchProjectile(const cProjectileShot& shot) override {
        if (full) {
            return false;
        }
        shots.push_back(shot);
        return true;
    }

    std::vector<cProjectileShot> shots;
    bool full = false;
};

// The angle about the vertical axis from +z to a flat direction, as the weapons turn their rays.
float Heading(const PVector3& v) { return std::atan2(v.x, v.z); }

// The inverse of Heading: an angle of 0 gives (0, 0, 1) and a quarter turn gives (1, 0, 0). The
// result is flat and of length one.
PVector3 Facing(float angle) { return PVector3(std::sin(angle), 0.0f, std::cos(angle)); }

} // namespace

// Weapons of the demo records (changed per test) in a weapon manager without pools; one holder.
class cWeaponTest : public ::testing::Test {
protected:
    // The recording roles are copied into the binding first and the projectile role is replaced
    // afterwards; the other way round the copy would overwrite the catcher. No assets are loaded,
    // so the weapons made later have no model. The holder gets its label here because the expected
    // log lines name it.
    void SetUp() override {
        records = WeaponWriter::demo();
        cWeaponBinding binding;
        binding.roles = roles.Roles();
        binding.roles.projectiles = &catcher;
        binding.weaponGame = &game;
        manager.Bind(binding);
        manager.Reset();
        holder.Init(1, nullptr, PVector3(2.0f, 0.0f, 3.0f));
        log.Label(&holder, "holder");
    }
    // The weapons are freed while the holder, the records and the log still exist; the holder and
    // the file are destroyed before the manager, so leaving it to the destructors would be too
    // late. The tweakables are globals, and resetting the whole table keeps a changed one, such as
    // the rumble intensity, from reaching the next test.
    void TearDown() override {
        manager.GetPool().Clear();
        for (int i = 0; i < PLAYER_TWEAKABLE_COUNT; ++i) {
            PLAYER_TWEAKABLES[i]->Reset();
        }
    }

    // Finds a record by name or adds one with default values. The reference points into the
    // vector, so adding another record may move the storage and leave an earlier reference
    // dangling: finish with one before asking for a new name.
    WeaponWriter::Record& Rec(const char* name) {
        for (WeaponWriter::Record& record : records) {
            if (record.name == name) {
                return record;
            }
        }
        records.push_back(WeaponWriter::Record{name});
        return records.back();
    }
    // The records as the file holds them.
    void Load() {
        // The bytes are copied into 64-bit words, which gives the file data eight-byte alignment.
        // Dividing by 8 and adding 1 leaves room for a partial word: 20 bytes get 3 words, and 16
        // bytes also get 3, one of them spare. The buffer is a member declared before the file, so
        // it is still there when the file is destroyed.
        const std::string bytes = WeaponWriter::bytes(records);
        storage.assign(bytes.size() / 8 + 1, 0);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(file.Read(storage.data(), (int64_t)bytes.size(), "test"));
    }
    // A weapon of the named record made in the manager's pool and set up (it has no model: no pools).
    cWeapon& Make(const char* name, const PVector3& position = PVector3(1.0f, 0.0f, 1.0f)) {
        // The records are read once, at the first weapon. A test that edits a record after that
        // has to call file.Clear(), or the weapon is set up from the old values.
        if (file.IsEmpty()) {
            Load();
        }
        const cWeaponData* record = file.FindRecord(name);
        EXPECT_NE(record, nullptr) << name;
        // Allocates straight from the pool and calls Setup itself, going past the manager's own
        // creation calls. That is why a name without a type, which passes a record but no matching
        // table row, can be tried as well.
        cPoolHandle<cWeapon> handle = manager.GetPool().Alloc(&manager.GetPool(), position, &manager);
        EXPECT_TRUE(handle.IsValid());
        (void)handle.Get()->Setup(record, record != nullptr ? cWeaponTypeInfo::FromType(record->GetType()) : nullptr);
        return *handle.Get();
    }
    // The weapon in the holder's hand, shown and switched on.
    cWeapon& Held(const char* name) {
        // The steps follow a pick-up in play: attached first, then shown, then switched on.
        // Switching on comes last because it starts the firing and use timing, and the shots and
        // rumbles need the holder to be known by then.
        cWeapon& weapon = Make(name);
        weapon.AttachToHolder(&holder);
        weapon.SetVisible(true);
        weapon.SetActive(true, 0);
        return weapon;
    }
    // Turns the holder on the spot by building its matrix from two flat axes. The x axis is z
    // turned by a right angle: at angle 0 z is (0, 0, 1) and x is (1, 0, 0), and at a quarter turn
    // z is (1, 0, 0) and x is (0, 0, -1). The y column stays that of the identity, and the
    // position is written back so that the aim alone changes.
    void Face(float angle) {
        const PVector3 z = Facing(angle);
        const PVector3 x(z.z, 0.0f, -z.x);
        PMatrix4 world = PMatrix4::identity();
        world.setCol(0, PVector4(x.x, x.y, x.z, 0.0f));
        world.setCol(2, PVector4(z.x, z.y, z.z, 0.0f));
        const PVector3 at = holder.cEntity::GetPosition();
        world.setCol(3, PVector4(at.x, at.y, at.z, 1.0f));
        holder.SetMatrix(world);
    }

    // Declared before roles and game, which both hold a reference to it. Members are built in this
    // order and destroyed in reverse, so the log is there for as long as they are.
    cCallLog log;
    cRecordingRoles roles{log};
    cShotCatcher catcher;
    cLoggedWeaponGame game{log};
    cWeaponManager manager;
    cPlayer holder;
    std::vector<WeaponWriter::Record> records;
    std::vector<uint64_t> storage;
    cWeaponDataFile file;
};

// ---------------------------------------------------------------------------------------------------------------
// Set-up and release.

TEST_F(cWeaponTest, SetupTakesTheTypeFromTheRecordNameAndCountsTheWeaponLiveBeforeItsModel) {
    Rec("GUN").killScore = 11;
    // The demo records are extended by a name that has no weapon type, to see that such a weapon
    // is made but counted for no type.
    Rec("SPOON").initialCharge = 5;
    const struct Case {
        const char* name;
        int32_t type;
        float charge;
    } cases[] = {
        {"GUN", cWeaponTypeInfo::TYPE_GUN, 60.0f},
        {"BASEBALLBAT", cWeaponTypeInfo::TYPE_BASEBALLBAT, 40.0f},
        {"CRICKETBAT", cWeaponTypeInfo::TYPE_CRICKETBAT, 40.0f},
        {"DYNAMITE", cWeaponTypeInfo::TYPE_DYNAMITE, 0.0f},     // dynamite always starts empty
        {"SPOON", cWeaponTypeInfo::TYPE_NONE, 0.0f},
    };
    // Every weapon is freed at the end of its round, so the live count of its type can be compared
    // with exactly 1 and then 0, whatever came before it in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cWeapon& weapon = Make(c.name, PVector3(4.0f, 1.0f, 5.0f));
        // The handle is taken while the weapon lives, as the release below goes through it.
        const cPoolHandle<cWeapon> handle = manager.HandleOf(&weapon);
        EXPECT_EQ(weapon.GetType(), c.type);
        EXPECT_TRUE(weapon.IsKind(cEntity::KIND_WEAPON));
        if (c.type == cWeaponTypeInfo::TYPE_NONE) {
            // With no type there is no counter that may move, so all of them are checked and not
            // just one.
            for (int32_t type = 0; type < cWeaponTypeInfo::TYPE_COUNT; ++type) {
                EXPECT_EQ(manager.GetLiveCount(type), 0);
            }
        } else {
            // No pool gave a model, yet the weapon is counted: its release evens the count out.
            EXPECT_EQ(weapon.GetModel(), nullptr);
            EXPECT_EQ(manager.GetLiveCount(c.type), 1);
            EXPECT_EQ(weapon.GetCharge(), c.charge);
            // Set-up raises the weapon by half a unit: made at y = 1.0 it ends at 1.5, while x
            // stays at 4.0.
            EXPECT_EQ(weapon.GetPosition().y, 1.5f);
            EXPECT_EQ(weapon.GetPosition().x, 4.0f);
            EXPECT_EQ(weapon.GetTypeValue(), weapon.GetRecord()->killScore);
        }
        manager.GetPool().Free(handle);
        if (c.type != cWeaponTypeInfo::TYPE_NONE) {
            EXPECT_EQ(manager.GetLiveCount(c.type), 0);
        }
    }
    // Compares with the number written above, where the loop compares with the weapon's own
    // record. This shows that the edited record went through the file and reached the weapon.
    EXPECT_EQ(Make("GUN").GetTypeValue(), 11);
}

// ---------------------------------------------------------------------------------------------------------------
// Use ticks, drain, rampage.

TEST_F(cWeaponTest, UseTicksFollowTheRateAfterActivationAndRepeatOnlyWithTheFlag) {
    // A sixteenth of a second is exact in binary, so adding it up brings no rounding. At 4 ticks a
    // second the interval is 0.25 s, which is reached on the fourth frame and not on the fifth by
    // a hair.
    const float FRAME = 0.0625f;            // 0.25 s is four frames exactly
    for (const bool repeating : {false, true}) {
        SCOPED_TRACE(repeating);
        WeaponWriter::Record& plank = Rec("PLANK");
        plank.rateOfFire = 4.0f;
        plank.repeatingUseTick = repeating;
        // With no drain and a cost of 1 per tick, a fall in charge can only mean a use tick. The
        // initial 100 is far more than the few ticks here can use, so the charge does not run out
        // and hide one.
        plank.ignites = false;
        plank.chargeDrain = 0.0f;
        plank.chargePerUseTick = 1.0f;
        plank.initialCharge = 100;
        // The first round has already loaded the records. Without the clear, the second round
        // would be set up with the flag still false.
        file.Clear();
        cWeapon& weapon = Held("PLANK");
        std::vector<int> tickFrames;
        for (int frame = 1; frame <= 16; ++frame) {
            const float before = weapon.GetCharge();
            weapon.Update(FRAME);
            if (weapon.GetCharge() < before) {
                tickFrames.push_back(frame);
            }
        }
        // Sixteen frames make one second. The repeating weapon ticks every fourth frame, the other
        // one once at frame 4 and then no more while it stays active.
        EXPECT_EQ(tickFrames, repeating ? std::vector<int>({4, 8, 12, 16}) : std::vector<int>({4}));
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// Two updates of 0.5 s at a drain of 2 a second take 1 each: 10 goes to 8. A charge of 1 is used
// up by the first update, and the second must leave it at 0. A charge of -1 stands for unlimited
// and stays as it is.
TEST_F(cWeaponTest, ChargeDrainsOnlyWhileActiveNeverBelowZeroAndNotDuringTheRampage) {
    const struct Case {
        const char* what;
        bool active;
        bool rampage;
        bool held;
        float charge;
        float expected;
    } cases[] = {
        {"inactive", false, false, true, 10.0f, 10.0f},
        {"active", true, false, true, 10.0f, 8.0f},
        {"active, stops at 0", true, false, true, 1.0f, 0.0f},
        {"rampage", true, true, true, 10.0f, 10.0f},
        {"unlimited", true, false, true, -1.0f, -1.0f},
        {"no holder", true, false, false, 10.0f, 10.0f},
    };
    WeaponWriter::Record& plank = Rec("PLANK");
    // A rate and a tick cost of 0 take the use ticks out of the sum, so the drain is the one thing
    // that can lower the charge.
    plank.rateOfFire = 0.0f;
    plank.chargePerUseTick = 0.0f;
    plank.chargeDrain = 2.0f;
    plank.ignites = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cWeapon& weapon = Make("PLANK");
        if (c.held) {
            weapon.AttachToHolder(&holder);
        }
        weapon.SetActive(c.active, 0);
        // The holder is shared by the cases, so the rampage is set each time, to false as well;
        // otherwise it would carry over from the rampage row into the next ones.
        holder.SetPowerUpOn(c.rampage);
        // Set after switching on, so the updates start from exactly the charge in the table and
        // not from what the record gave at set-up.
        weapon.SetCharge(c.charge);
        weapon.Update(0.5f);
        weapon.Update(0.5f);
        EXPECT_EQ(weapon.GetCharge(), c.expected);
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The brain gun's sucked zombie.

TEST_F(cWeaponTest, DeactivatingABrainGunReleasesTheZombieItHolds) {
    // Runs once with a zombie that is still there and once with one that has gone. The message may
    // be sent in the first case alone, but the weapon's target and the holder's forced strafe must
    // be cleared in both.
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        log.Clear();
        cEntity zombie;
        (void)zombie.Init(nullptr, 7, 3, PVector3(1.0f, 0.0f, 1.0f));
        roles.zombies.MakeZombie(0, &zombie);
        log.Label(roles.zombies.GetZombie(0), "zombie0");
        // The handle packs the same two numbers that Init was given, 3 in the upper half and 7 in
        // the lower. It is valid as long as the entity still carries them, and the second Init
        // with 8 makes it stale.
        const cPoolHandle<cEntity> handle = cPoolHandle<cEntity>::Make(&zombie, (3u << 16) | 7u);

        cWeapon& weapon = Held("BRAINGUN");
        // Taking a target also forces the holder to strafe. This is checked here so that the check
        // after switching off shows a real change.
        weapon.SetBraingunSuckTarget(handle);
        EXPECT_TRUE(holder.IsForcedStrafe());
        if (stale) {
            (void)zombie.Init(nullptr, 8, 3, PVector3(1.0f, 0.0f, 1.0f));   // the slot went to another zombie
        }
        weapon.SetActive(false, 0);
        EXPECT_EQ(log.Starting("SendBrainMessage"),
                  stale ? std::vector<std::string>() : std::vector<std::string>({"SendBrainMessage zombie0 7 0"}));
        EXPECT_FALSE(weapon.GetSuckedZombie().IsValid());
        EXPECT_FALSE(holder.IsForcedStrafe());
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Kill scores.

TEST_F(cWeaponTest, AKillIsScoredThroughTheHolderWithTheZombieKindsBonus) {
    // The record's score of 100 gets a bonus by the zombie's kind: 5000 makes 5100 for SUPER and
    // 10000 makes 10100 for TREK. The position posted is the zombie's, (6, 0, 7), not the
    // holder's.
    Rec("GUN").killScore = 100;
    const struct Case {
        const char* what;
        bool held;
        int32_t mode;
        int32_t kind;
        bool stale;
        const char* posted;         // null: nothing posted
    } cases[] = {
        {"normal zombie", true, 0, 0, false, "PostScorePopup holder 100 (6,0,7)"},
        {"SUPER", true, 0, cWeapon::ZOMBIE_KIND_SUPER, false, "PostScorePopup holder 5100 (6,0,7)"},
        {"TREK", true, 0, cWeapon::ZOMBIE_KIND_TREK, false, "PostScorePopup holder 10100 (6,0,7)"},
        {"game mode 4", true, 4, 0, false, nullptr},
        {"no holder", false, 0, 0, false, nullptr},
        {"gone zombie", true, 0, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        game.mode = c.mode;
        cEntity zombie;
        (void)zombie.Init(nullptr, 9, 1, PVector3(6.0f, 0.0f, 7.0f));
        roles.zombies.MakeZombie(0, &zombie);
        // The kind is set on the recording zombie behind the entity, and after MakeZombie, which
        // sets up the slot being changed.
        roles.zombies.zombies[0].kind = c.kind;
        const cPoolHandle<cEntity> handle = cPoolHandle<cEntity>::Make(&zombie, (1u << 16) | 9u);
        // Resetting the entity after the handle was made leaves the handle stale, as when a zombie
        // is gone before its kill is scored. Nothing is posted then, though there is a holder and
        // the mode allows it.
        if (c.stale) {
            zombie.ResetPooled();
        }
        cWeapon& weapon = Make("GUN");
        if (c.held) {
            weapon.AttachToHolder(&holder);
        }
        weapon.AwardZombieKill(handle);
        EXPECT_EQ(log.Starting("PostScorePopup"),
                  c.posted != nullptr ? std::vector<std::string>({c.posted}) : std::vector<std::string>());
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Gun fire.

TEST_F(cWeaponTest, AGunFiresAtOnceOnActivationThenAtItsRateAndALongFrameFiresTwo) {
    // Eight shots a second give an interval of 0.125 s. With a cost of 0 per shot the charge plays
    // no part, so the frames below show the timing alone.
    WeaponWriter::Record& gun = Rec("GUN");
    gun.rateOfFire = 8.0f;
    gun.chargePerShot = 0.0f;
    cWeapon& weapon = Held("GUN");
    EXPECT_TRUE(weapon.IsFirstFrames());

    // The first frame fires one shot, however short; the shot has flown nothing by the frame's end.
    weapon.Update(0.01f);
    // Switching on leaves one whole interval ready, so 0.125 + 0.01 s covers one shot and 0.01 s
    // is left over for the next. That remainder keeps the later shots clear of the exact interval.
    ASSERT_EQ(catcher.shots.size(), 1u);
    EXPECT_NEAR(catcher.shots[0].step, 0.0f, 1e-6f);
    EXPECT_EQ(catcher.shots[0].handler, &weapon);
    EXPECT_EQ(catcher.shots[0].owner, &holder);
    EXPECT_EQ(catcher.shots[0].kind, cWeaponTypeInfo::SHOT_GUN);
    EXPECT_TRUE(weapon.IsFirstFrames());        // the second frame still shoots from the hand
    // A frame of no length still counts as the second frame and ends the shooting from the hand.
    // As no time passes, the remainder stays at 0.01 s and no shot is fired.
    weapon.Update(0.0f);
    EXPECT_FALSE(weapon.IsFirstFrames());

    // Then every 0.125 s: eight frames of 1/64 s each.
    std::vector<int> shotFrames;
    // After seven frames 0.01 + 7/64 s is about 0.119, short of 0.125; the eighth brings 0.135 and
    // fires. The same 0.01 s is left again, so the pattern repeats every eight frames.
    for (int frame = 1; frame <= 32; ++frame) {
        const size_t before = catcher.shots.size();
        weapon.Update(1.0f / 64.0f);
        EXPECT_LE(catcher.shots.size() - before, 1u);
        if (catcher.shots.size() > before) {
            shotFrames.push_back(frame);
        }
    }
    EXPECT_EQ(shotFrames, std::vector<int>({8, 16, 24, 32}));

    // A quarter of a second at once: two shots, the earlier one set back a whole shot interval further.
    catcher.shots.clear();
    // 0.01 + 0.25 s holds two intervals. Both steps are zero or negative, and they differ by one
    // interval, with shots[0] the one further back.
    weapon.Update(0.25f);
    ASSERT_EQ(catcher.shots.size(), 2u);
    EXPECT_LE(catcher.shots[0].step, 0.0f);
    EXPECT_LE(catcher.shots[1].step, 0.0f);
    EXPECT_NEAR(catcher.shots[1].step - catcher.shots[0].step, 0.125f, 1e-5f);
}

// The step is twice the spread over the number of shots, 2 * 0.3 / 5 = 0.12. Starting at -0.3 the
// rays fall at -0.18, -0.06, 0.06 and 0.18, so the fan ends one step short of +0.3 and does not
// lie evenly about the aim.
TEST_F(cWeaponTest, AShotgunFansItsRaysFromMinusSpreadInStepsOfTwiceTheSpreadOverTheShots) {
    WeaponWriter::Record& shotgun = Rec("SHOTGUN");
    shotgun.spread = 0.3f;
    shotgun.shotsPerVolley = 5;
    const float aims[] = {0.0f, 1.0f, -2.5f};
    for (const float aim : aims) {
        SCOPED_TRACE(aim);
        catcher.shots.clear();
        Face(aim);
        // A new weapon for each aim has no previous aim, so the volley is not blended with the
        // direction of the round before. The weapon is freed at the end of the round.
        cWeapon& weapon = Held("SHOTGUN");
        weapon.Update(0.01f);
        const float expected[] = {-0.3f, -0.18f, -0.06f, 0.06f, 0.18f};
        ASSERT_EQ(catcher.shots.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            float turn = Heading(catcher.shots[i].direction) - aim;
            // Brings the difference into the range from -pi to pi. A heading of 3.1 against an aim
            // of -3.1 differs by 6.2 as plain numbers but by about -0.083 as a turn.
            turn = std::remainder(turn, 2.0f * WEAPON_TEST_PI);
            EXPECT_NEAR(turn, expected[i], 1e-5f) << i;
            EXPECT_EQ(catcher.shots[i].direction.y, 0.0f);
            EXPECT_NEAR(catcher.shots[i].direction.length(), 1.0f, 1e-6f);
        }
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// At 8 shots a second the first update leaves 0.01 s over, so a second frame of 0.25 s fires two
// shots and one of 0.125 s fires one. With a turn under a right angle they are spread between the
// new aim and the old; at 120 degrees the old aim is dropped and both shots go along the new one.
TEST_F(cWeaponTest, ShotsBlendFromThePreviousAimUnlessTheAimTurnedARightAngleOrMore) {
    WeaponWriter::Record& gun = Rec("GUN");
    gun.rateOfFire = 8.0f;
    const struct Case {
        const char* what;
        float turn;             // radians between the first frame's aim and the second's
        float frame;            // the second frame's time
        std::vector<float> headings;
    } cases[] = {
        // Two shots: the first along the new aim, the second half way back to the old one.
        {"45 degrees, two shots", WEAPON_TEST_PI / 4.0f, 0.25f, {WEAPON_TEST_PI / 4.0f, WEAPON_TEST_PI / 8.0f}},
        // One shot takes the previous aim whole.
        {"45 degrees, one shot", WEAPON_TEST_PI / 4.0f, 0.125f, {0.0f}},
        {"120 degrees, two shots", 2.0f * WEAPON_TEST_PI / 3.0f, 0.25f, {2.0f * WEAPON_TEST_PI / 3.0f, 2.0f * WEAPON_TEST_PI / 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Face(0.0f);
        cWeapon& weapon = Held("GUN");
        // This frame gives the weapon its previous aim, along +z. Its own shot is then thrown
        // away, so that the list holds the shots of the turned frame alone.
        weapon.Update(0.01f);
        catcher.shots.clear();
        Face(c.turn);
        weapon.Update(c.frame);
        // Asserted before the loop, because the loop indexes the caught shots by the number of
        // expected headings.
        ASSERT_EQ(catcher.shots.size(), c.headings.size());
        for (size_t i = 0; i < c.headings.size(); ++i) {
            EXPECT_NEAR(Heading(catcher.shots[i].direction), c.headings[i], 1e-5f) << i;
        }
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// The mower's range is its demo value of 1.5 times the factor 1.5, which makes 2.25. The gun and
// the flamethrower pass their range on as it is.
TEST_F(cWeaponTest, FireUsesTheRecordsFlightValuesAndTheMowerFliesHalfAgainAsFar) {
    const struct Case {
        const char* name;
        float range;
        int32_t kind;
    } cases[] = {
        {"GUN", 20.0f, cWeaponTypeInfo::SHOT_GUN},
        {"LAWNMOWER", 1.5f * 1.5f, cWeaponTypeInfo::SHOT_LAWNMOWER},
        {"FLAMETHROWER", 6.0f, cWeaponTypeInfo::SHOT_FLAMETHROWER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catcher.shots.clear();
        cWeapon& weapon = Held(c.name);
        weapon.Update(0.01f);
        ASSERT_FALSE(catcher.shots.empty());
        // Speed, radius and growth are compared with the weapon's own record and exactly, as they
        // should reach the shot without any arithmetic. The range is compared with the table,
        // since a factor may apply to it.
        const cWeaponData& record = *weapon.GetRecord();
        EXPECT_FLOAT_EQ(catcher.shots[0].range, c.range);
        EXPECT_EQ(catcher.shots[0].kind, c.kind);
        EXPECT_EQ(catcher.shots[0].speed, record.shotSpeed);
        EXPECT_EQ(catcher.shots[0].muzzleRadius, record.muzzleRadius);
        EXPECT_EQ(catcher.shots[0].radiusGrowth, record.radiusGrowth);
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// Five shots at a cost of 1 take 10 down to 5. A charge of 3 stops at 0, yet all five shots still
// leave in that frame. Under the rampage, or with the unlimited -1, the charge does not move.
TEST_F(cWeaponTest, ShotsUseUpChargeDownToZeroAndAFullPoolStillCountsThem) {
    WeaponWriter::Record& gun = Rec("GUN");
    gun.rateOfFire = 50.0f;
    gun.chargePerShot = 1.0f;
    const struct Case {
        const char* what;
        float charge;
        bool rampage;
        bool full;
        float expected;
        size_t launched;
    } cases[] = {
        {"3 less 5 shots", 3.0f, false, false, 0.0f, 5},
        {"10 less 5 shots", 10.0f, false, false, 5.0f, 5},
        {"rampage", 3.0f, true, false, 3.0f, 5},
        {"unlimited", -1.0f, false, false, -1.0f, 5},
        {"full pool", 10.0f, false, true, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        catcher.shots.clear();
        // Set in every round, so the refusal in the last case comes from its own row. A refused
        // shot has to cost charge like any other, hence 5 left with nothing launched.
        catcher.full = c.full;
        holder.SetPowerUpOn(c.rampage);
        cWeapon& weapon = Held("GUN");
        weapon.SetCharge(c.charge);
        weapon.Update(0.085f);              // 0.02 + 0.085 s at 50 a second: 5 shots
        EXPECT_EQ(weapon.GetCharge(), c.expected);
        EXPECT_EQ(catcher.shots.size(), c.launched);
        // The accumulator moved on by the five shots whether or not they flew.
        EXPECT_NEAR(weapon.GetShotAccumulator(), 0.105f - 0.1f, 1e-6f);
        // The aim is remembered although the pool took none of the shots in the last case, so the
        // next frame's blending does not depend on the pool having room.
        EXPECT_TRUE(weapon.HasPreviousAim());
        manager.GetPool().Free(manager.HandleOf(&weapon));
    }
}

// The sound is played once in each firing frame however many shots it holds. The rumble is started
// by the first firing frame and kept up by the second through the slot it was given.
TEST_F(cWeaponTest, GunsShakeThePadAndTheGunSoundsOncePerFrame) {
    Rec("GUN").rateOfFire = 50.0f;
    tweak::fGunShotRumbleIntensity.SetFloat(0.5f, false);
    cWeapon& weapon = Held("GUN");
    // Drops whatever was logged while the weapon was made and switched on, so the lists below hold
    // the two updates alone.
    log.Clear();
    weapon.Update(0.085f);                  // 5 shots
    // The first update leaves 0.02 + 0.085 - 0.1 = 0.005 s over. With 0.1 s more that is 0.105 s,
    // again enough for five shots.
    weapon.Update(0.1f);                    // 5 more
    EXPECT_EQ(log.Starting("PlaySfx"), std::vector<std::string>({"PlaySfx GunFire", "PlaySfx GunFire"}));
    EXPECT_EQ(log.Starting("StartRumble"), std::vector<std::string>({"StartRumble 0 0.5 0.5"}));
    EXPECT_EQ(log.Starting("UpdateRumble"), std::vector<std::string>({"UpdateRumble 0 0 0.5 0.5"}));
    // Switching off ends the shake.
    log.Clear();
    // Ending the shake is an update with strength 0 on the slot still held, 0 here. The game link
    // answers by setting the slot to -1.
    weapon.SetActive(false, 0);
    EXPECT_EQ(log.Starting("UpdateRumble"), std::vector<std::string>({"UpdateRumble 0 0 0 1"}));
}

// ---------------------------------------------------------------------------------------------------------------
// The swing hit mask.

TEST_F(cWeaponTest, TheSwingHitMaskHoldsOneBitPerZombiePoolIndex) {
    // The indices cover the first and last bit, both sides of 64 and one in between, so a mask
    // that mixed up its halves or shifted by too little would show a wrong bit.
    cWeapon& weapon = Make("BASEBALLBAT");
    const int32_t marked[] = {0, 63, 64, 99, 127};
    for (const int32_t index : marked) {
        weapon.MarkSwingHit(index);
    }
    weapon.MarkSwingHit(128);               // past the mask: nothing
    weapon.MarkSwingHit(-1);
    // Reads one index past each end as well. Both were marked above without effect and must read
    // as not hit, and the indices between the marked ones must have stayed clear.
    for (int32_t index = -1; index <= 128; ++index) {
        const bool expected = index == 0 || index == 63 || index == 64 || index == 99 || index == 127;
        EXPECT_EQ(weapon.IsSwingHit(index), expected) << index;
    }
    // Index 64 was set before, so it shows that clearing reaches beyond the first 64 bits.
    weapon.ClearSwingHits();
    EXPECT_FALSE(weapon.IsSwingHit(64));
}
