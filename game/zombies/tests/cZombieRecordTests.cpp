// The zombie record over a manager loaded with the demo content: the set-up by kind, grade and front end
// against the kind table, the EXPLODER cap, the super zombies' pool of four, the body-bone bag, a hit's way to the death state,
// the gas contact, the brain's two states and the zombies' seam.

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/cPlayer.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieContentFixture.h"
#include "testing/TextJoin.h"


using VRDX::PVector3;
using VRDX::Testing::join;

namespace {

const float PI = 3.14159265358979323846f;

// Numbers or lines joined by commas.
template <typename T> std::string RecordCommas(const std::vector<T>& items) {
    // Items are joined in order with no trailing comma, so an empty vector gives "", which the gas
    // contact rows use to mean that no call was logged.
    std::string text;
    for (const T& item : items) {
        // The comma depends on the text so far, not on the item's index, so an empty string at the
        // front leaves no comma behind it.
        text += (text.empty() ? "" : ",") + join(item);
    }
    return text;
}

// One row of the kind table: health, maximum and diseased health at NORMAL, HARD, HARDER and HARDEST, the
// accessory (and at HARDER), the speed after set-up, the charge speed (0: not written) and the turn limits.
struct cKindRow {
    int32_t kind;
    // The three arrays are indexed by the grade after clamping, 0 to 3, so a column must hold the
    // same grade in all of them.
    float health[4];
    float maximum[4];
    float diseased[4];
    // Read only for kinds with an ordinary model; the -1 of the SUPER row is never compared. 0 is
    // a number without an accessory model, and 1 to 8 each have one.
    int32_t accessory;
    int32_t harderAccessory;
    float speed;
    // A 0 can only be told from a skipped write because the test puts 0 in the field before each
    // set-up.
    float chargeSpeed;
    // Both limits hold in play only. In the front end every kind is expected to have PI / 5 and PI
    // / 3 instead.
    float minTurn;
    float maxTurn;
};

// The figures rest on the default tweakables, so a changed default must be changed here too. Where
// health rises with the grade, the diseased value is the next grade's maximum and stays level at
// the last one: RIOT has maxima 30, 40, 50, 60 and diseased values 40, 50, 60, 60.
const cKindRow KIND_TABLE[] = {
    {ZOMBIE_NORMAL, {10, 20, 30, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 0, 5, 1.233f, 0.0f, PI / 5, PI},
    {ZOMBIE_RUSHER, {10, 20, 30, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 1, 1, 1.233f, 2.466f, PI / 5, PI},
    {ZOMBIE_SCAREDYCAT, {10, 20, 30, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 8, 8, 2.0961f, 0.0f, PI / 5, PI},
    {ZOMBIE_SLEEPER, {10, 20, 30, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 3, 5, 1.233f, 0.0f, PI / 5, PI},
    // EXPLODER: iZombieHealth at every grade, and that as its maximum and diseased health.
    {ZOMBIE_EXPLODER, {10, 10, 10, 10}, {10, 10, 10, 10}, {10, 10, 10, 10}, 4, 4, 1.233f, 1.6029f, PI / 5, PI},
    // SUPER: iSuperZombieHealth at every grade; its model has no accessory.
    {ZOMBIE_SUPER, {100, 100, 100, 100}, {100, 100, 100, 100}, {100, 100, 100, 100}, -1, -1, 1.233f, 0.0f, PI / 5, PI},
    {ZOMBIE_CRAZY, {10, 20, 30, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 2, 2, 1.233f, 0.0f, PI / 5, PI},
    // NOXIOUS starts diseased: its health is its diseased health.
    {ZOMBIE_NOXIOUS, {20, 30, 40, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 0, 5, 1.233f, 0.0f, PI / 5, PI},
    {ZOMBIE_RIOT, {30, 40, 50, 60}, {30, 40, 50, 60}, {40, 50, 60, 60}, 6, 6, 1.233f, 0.0f, PI / 15, PI / 5},
    {ZOMBIE_TREK, {10, 20, 30, 40}, {10, 20, 30, 40}, {20, 30, 40, 40}, 7, 5, 1.233f, 0.0f, PI / 5, PI},
};

using cZombieRecordContentTest = cZombieContentTest;

// Runs 2 front end settings x 10 kinds x 6 grades, 120 set-ups in all, each in record 0. One
// record is enough because every round releases its zombie before the next one spawns.
TEST_F(cZombieRecordContentTest, SetupFollowsTheKindTableAtEveryGradeInPlayAndInTheFrontEnd) {
    // Grades 0 to 3, and grades outside the table clamped into it.
    const struct {
        int32_t asked;
        // The column of the kind table to compare with: a request for grade 7 is checked against
        // column 3, one for -1 against column 0.
        int32_t used;
    } grades[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, 0}, {7, 3}};
    for (int front = 0; front < 2; ++front) {
        // Set before the spawn, because the turn limits written during set-up depend on it.
        frontEnd = (uint8_t)front;
        for (const cKindRow& row : KIND_TABLE) {
            for (const auto& grade : grades) {
                SCOPED_TRACE(join("kind ", ZOMBIE_KIND_NAMES[row.kind], " grade ", grade.asked, " front end ", front));
                // What the record's last life left behind must not show through.
                cZombie& next = manager.GetPool().Record(0);
                // No row expects -7, so a set-up that skips this field or the next fails the
                // comparison instead of passing on a value left by the previous round.
                next.mMaxHealth = -7.0f;
                next.mDiseasedHealth = -7.0f;
                // 0 differs from NO_ATTACKER, so the check below passes only if set-up really
                // resets the index.
                next.state.attackerIndex = 0;
                // Zero rather than -7, because rows with charge speed 0 expect the field to be
                // left alone; RUSHER and EXPLODER must overwrite it.
                next.mMaxChargeSpeed = 0.0f;
                next.state.dead = 1;
                cZombie& zombie = Spawn(row.kind, grade.asked);
                // The spawn has to take the very record prepared above. With any other record the
                // leftover values would test nothing, so the test stops here.
                ASSERT_EQ(&zombie, &next);
                const int32_t g = grade.used;
                EXPECT_EQ(zombie.mHealthGrade, g);
                EXPECT_FLOAT_EQ(zombie.mHealth, row.health[g]);
                EXPECT_FLOAT_EQ(zombie.mMaxHealth, row.maximum[g]);
                EXPECT_FLOAT_EQ(zombie.mDiseasedHealth, row.diseased[g]);
                EXPECT_EQ(zombie.state.diseased, row.kind == ZOMBIE_NOXIOUS ? 1 : 0);
                EXPECT_EQ(zombie.state.dead, 0);
                EXPECT_EQ(zombie.state.attackerIndex, cZombie::NO_ATTACKER);
                // A SUPER holds its body in a separate model member and the ordinary one must stay
                // empty; for the other kinds the ordinary model must be filled.
                if (row.kind == ZOMBIE_SUPER) {
                    EXPECT_NE(zombie.mSuperModel.GetInstance(), nullptr);
                    EXPECT_EQ(zombie.mModel.GetInstance(), nullptr);
                } else {
                    ASSERT_NE(zombie.mModel.GetInstance(), nullptr);
                    // Only HARDER has its own column. A NORMAL zombie expects 5 there and 0 at the
                    // other three grades, while a RUSHER keeps 1 throughout.
                    const int32_t accessory = g == ZOMBIE_GRADE_HARDER ? row.harderAccessory : row.accessory;
                    EXPECT_EQ(zombie.mModel.GetAccessoryNumber(), accessory);
                    // Number and model are checked apart, since accessory 0 is a valid number for
                    // which GetAccessory returns null.
                    EXPECT_EQ(zombie.mModel.GetAccessory() != nullptr, accessory >= 1 && accessory <= 8);
                }
                EXPECT_FLOAT_EQ(zombie.mSpeed, row.speed);
                EXPECT_FLOAT_EQ(zombie.mMaxChargeSpeed, row.chargeSpeed);
                EXPECT_FLOAT_EQ(zombie.mTurnRate, PI / 5);
                // RIOT shows the difference best: PI / 15 to PI / 5 in play, but PI / 5 to PI / 3
                // in the front end.
                EXPECT_FLOAT_EQ(zombie.mMinTurnRate, front != 0 ? PI / 5 : row.minTurn);
                EXPECT_FLOAT_EQ(zombie.mMaxTurnRate, front != 0 ? PI / 3 : row.maxTurn);
                EXPECT_FLOAT_EQ(zombie.mTurnAcceleration, PI);
                EXPECT_FLOAT_EQ(zombie.mTurnDeceleration, PI);
                EXPECT_EQ(zombie.mBodyBoneCount, cZombie::BODY_BONE_COUNT);
                EXPECT_FLOAT_EQ(zombie.mCharCountdown, 5.0f * 0.9f);
                EXPECT_EQ(zombie.state.chainValue, 1);
                EXPECT_FLOAT_EQ(zombie.mBurningFactor, 5.0f);
                EXPECT_FLOAT_EQ(zombie.mDiseaseFactor, 2.0f);
                EXPECT_EQ(zombie.mBrain.GetCurrentStateId(), cZombieBrain::StartStateOf(row.kind));
                // Gives record 0 back so that the next round prepares and receives it again. It
                // also returns the model, without which the SUPER rounds would use up their pool
                // of four.
                Release(zombie);
            }
        }
    }
}

TEST_F(cZombieRecordContentTest, ExploderCapAndCountFloor) {
    const PVector3 at(1.0f, 0.0f, 1.0f);
    std::vector<cPoolHandle<cZombie>> exploders;
    for (int i = 0; i < 10; ++i) {
        const cPoolHandle<cEntity> zombie = manager.SpawnZombie(at, ZOMBIE_EXPLODER, 0);
        ASSERT_TRUE(zombie.IsValid()) << i;
        // SpawnZombie returns an entity handle while ReleaseZombie takes a zombie handle, so the
        // typed handle is fetched from the pool by the same index.
        exploders.push_back(manager.GetPool().GetHandle(zombie.index));
    }
    EXPECT_EQ(manager.GetExploderCount(), 10);
    EXPECT_FALSE(manager.SpawnZombie(at, ZOMBIE_EXPLODER, 0).IsValid()) << "the eleventh";
    EXPECT_TRUE(manager.SpawnZombie(at, ZOMBIE_NORMAL, 0).IsValid()) << "other kinds are not capped";
    // Releasing one exploder has to lower the count at once, from 10 to 9, or the next spawn would
    // still be refused.
    manager.ReleaseZombie(exploders[0]);
    EXPECT_EQ(manager.GetExploderCount(), 9);
    const cPoolHandle<cEntity> next = manager.SpawnZombie(at, ZOMBIE_EXPLODER, 0);
    ASSERT_TRUE(next.IsValid());
    // Puts the replacement in the released entry's place, so the vector again holds ten live
    // handles for the steps below.
    exploders[0] = manager.GetPool().GetHandle(next.index);

    // A full pool spawns nothing and leaves the count as it was.
    while (manager.GetPool().Count() < cZombieManager::ZOMBIE_COUNT) {
        ASSERT_TRUE(manager.SpawnZombie(at, ZOMBIE_NORMAL, 0).IsValid());
    }
    // Frees one record and lowers the count to 9. The NORMAL zombie on the next line takes that
    // record, leaving a full pool with the exploders below their cap.
    manager.ReleaseZombie(exploders[1]);
    ASSERT_TRUE(manager.SpawnZombie(at, ZOMBIE_NORMAL, 0).IsValid());
    // With only 9 exploders the cap would allow this one, so the refusal comes from the full pool.
    // The count must not have been raised for the failed attempt.
    EXPECT_FALSE(manager.SpawnZombie(at, ZOMBIE_EXPLODER, 0).IsValid());
    EXPECT_EQ(manager.GetExploderCount(), 9);

    // After KillAll the count is 0; releasing the killed exploders keeps it there.
    manager.KillAll();
    EXPECT_EQ(manager.GetExploderCount(), 0);
    // Starts at 2 because entry 1 was released above. The eight releases would take a count
    // without a floor from 0 down to -8.
    for (size_t i = 2; i < exploders.size(); ++i) {
        manager.ReleaseZombie(exploders[i]);
    }
    EXPECT_EQ(manager.GetExploderCount(), 0);
    // A stale handle releases nothing.
    const int32_t live = manager.GetPool().Count();
    // This handle was already released in the loop, so a second release must not free whatever now
    // counts as live.
    manager.ReleaseZombie(exploders[2]);
    EXPECT_EQ(manager.GetPool().Count(), live);
}

TEST_F(cZombieRecordContentTest, ARecordTakenFromThePoolIsAZombieEntityAndGoesBackWithItsEntityPart) {
    const cPoolHandle<cEntity> handle = manager.SpawnZombie(PVector3(3.0f, 0.0f, 5.0f), ZOMBIE_RIOT, 2);
    ASSERT_TRUE(handle.IsValid());
    cZombie& zombie = manager.GetPool().Record(handle.index);
    EXPECT_EQ(zombie.GetKindFlags(), cEntity::KIND_ZOMBIE);
    // The entity handle must point at the pool's own record, which ties the entity part and the
    // zombie to one address.
    EXPECT_EQ(zombie.GetHandle().record, &zombie);
    EXPECT_EQ(zombie.GetPosition().x, 3.0f);
    EXPECT_EQ(zombie.GetPosition().z, 5.0f);
    EXPECT_EQ(zombie.state.kind, ZOMBIE_RIOT);
    // Both fields are dirtied to see when they are reset: mDancing is checked right after the
    // release, mReleaseRequest only after the record's next spawn.
    zombie.mReleaseRequest = 1;
    zombie.mDancing = 1;
    manager.ReleaseZombie(manager.GetPool().GetHandle(handle.index));
    EXPECT_FALSE(handle.IsValid()) << "the serial went with the release";
    // The record stays in the pool's storage after the release, so the reference can still be read
    // even though the handle no longer resolves.
    EXPECT_EQ(zombie.mDancing, 0);
    const cPoolHandle<cEntity> again = manager.SpawnZombie(PVector3(1.0f, 0.0f, 1.0f), ZOMBIE_NORMAL, 0);
    ASSERT_EQ(again.record, &zombie) << "the first free record";
    EXPECT_EQ(zombie.mReleaseRequest, 0);
}


TEST_F(cZombieRecordContentTest, TheFifthSuperZombieIsNotMadeAndNothingIsCounted) {
    // Four live super zombies take every super model and fill records 0 to 3, which makes record 4
    // the one the failed fifth spawn would use.
    cZombie* supers[4] = {};
    for (cZombie*& zombie : supers) {
        zombie = &Spawn(ZOMBIE_SUPER);
    }
    const int32_t live = manager.GetPool().Count();
    const cPoolHandle<cEntity> fifth = manager.SpawnZombie(PVector3(1.0f, 0.0f, 1.0f), ZOMBIE_SUPER, 0);
    EXPECT_FALSE(fifth.IsValid());
    EXPECT_EQ(manager.GetPool().Count(), live) << "the record went back";
    // The refusal happens for want of a model while records are still free, so record 4 must not
    // be left marked as live.
    EXPECT_FALSE(manager.GetPool().IsLive(4));
    // Its record is the next zombie's, whole.
    cZombie& normal = Spawn(ZOMBIE_NORMAL);
    EXPECT_EQ(&normal, &manager.GetPool().Record(4));
    EXPECT_NE(normal.GetModelInstance(), nullptr);
    // Frees a super model along with its record. The spawn on the next line can succeed only if
    // that model went back to its pool.
    Release(*supers[2]);
    EXPECT_NE(Spawn(ZOMBIE_SUPER).mSuperModel.GetInstance(), nullptr) << "a released super model is taken again";
}

TEST_F(cZombieRecordContentTest, TheBodyBoneBagGivesEachBoneOnceInSixDrawsThenStartsAgain) {
    cZombie& zombie = Spawn(ZOMBIE_NORMAL);
    // One bag would show only that no bone repeats; the second and third show that the refill
    // restores all six.
    for (int bag = 0; bag < 3; ++bag) {
        std::vector<int32_t> drawn;
        for (int i = 0; i < cZombie::BODY_BONE_COUNT; ++i) {
            drawn.push_back(zombie.DrawBodyBone());
        }
        // The order of the draws is not part of the check, so they are sorted before being
        // compared with the fixed list.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(RecordCommas(drawn), "6,13,14,15,16,17") << "bag " << bag;
        // The count is already full straight after the sixth draw, so the refill belongs to the
        // last draw of a bag and not to the first of the next.
        EXPECT_EQ(zombie.mBodyBoneCount, cZombie::BODY_BONE_COUNT) << "refilled";
    }
}

// A rising zombie still takes hits without an attacker (explosions, fires); the killing one sends its brain to
// the death state inside the call, and a later hit only takes health.
TEST_F(cZombieRecordContentTest, AHitTakesHealthAndTheKillingOneSendsTheBrainToDeath) {
    cZombie& zombie = Spawn(ZOMBIE_NORMAL);
    ASSERT_TRUE(zombie.IsSpawning());
    // Health runs 10 - 4 = 6, then 6 - 6 = 0, then 0 - 5 = -5. OnHit returns true only for the hit
    // that kills, here the one that reaches exactly 0.
    EXPECT_FALSE(zombie.OnHit(4.0f, nullptr, 0, false, false, 1, 0));
    EXPECT_FLOAT_EQ(zombie.mHealth, 6.0f);
    EXPECT_TRUE(zombie.OnHit(6.0f, nullptr, 0, false, false, 1, 0)) << "0 kills";
    EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::DEATH));
    // Returning false here keeps a caller that counts kills by the result from counting the same
    // zombie twice. Health is not clamped at 0.
    EXPECT_FALSE(zombie.OnHit(5.0f, nullptr, 0, false, false, 1, 0)) << "a dying zombie is killed once";
    EXPECT_FLOAT_EQ(zombie.mHealth, -5.0f);
}

// Weapon kills over a real zombie body: the shotgun and the pistol hand the helmet back to its pool as they hide
// the head; the corpse lies for the weapon's wait of the loaded tweakables and dissolves at its rate.
TEST_F(cZombieRecordContentTest, WeaponKillsTakeTheHelmetOffAndLieForTheirWait) {
    // Declared outside the loop because each case's weapon is attached to it by pointer, so the
    // holder has to outlive them all.
    cPlayer holder;
    (void)holder.Init(cPoolHandle<cPlayer>::Pack(0, 1), nullptr, PVector3(1.0f, 0.0f, -3.0f));
    const struct {
        int32_t type;
        // Whether the accessory is still on the model after the kill; the shotgun and the pistol
        // remove it, the other two leave it.
        bool helmetKept;
        float floor;
        float dissolve;
    } cases[] = {
        {cWeaponTypeInfo::TYPE_SHOTGUN, false, 1.0f, 0.17f},
        {cWeaponTypeInfo::TYPE_GUN, false, 1.0f, 0.17f},
        {cWeaponTypeInfo::TYPE_LAWNMOWER, true, 0.43f, 100.0f},
        {cWeaponTypeInfo::TYPE_GATLINGUN, true, 0.0f, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // HARDER is chosen because a NORMAL zombie has accessory 5 only at that grade; at the
        // others there would be no helmet to lose.
        cZombie& zombie = Spawn(ZOMBIE_NORMAL, ZOMBIE_GRADE_HARDER);
        // Takes the zombie out of its spawn state first, so the hit with an attacker lands on one
        // that has risen.
        zombie.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
        ASSERT_NE(zombie.mModel.GetAccessory(), nullptr) << "the HARDER zombie's helmet";
        cWeapon weapon;
        (void)weapon.Init(cPoolHandle<cWeapon>::Pack(0, 7), nullptr, PVector3(0.0f), nullptr);
        weapon.SetType(c.type);
        weapon.AttachToHolder(&holder);
        // 100 damage against the 30 health of HARDER kills in one hit for every weapon, leaving
        // the weapon's type as the only difference between the cases.
        EXPECT_TRUE(zombie.OnHit(100.0f, &weapon, weapon.GetHandle().PackedId(), false, false, 0, 0));
        EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::DEATH));
        EXPECT_EQ(zombie.mModel.GetAccessory() != nullptr, c.helmetKept);
        EXPECT_FLOAT_EQ(zombie.mFloorTime, c.floor);
        EXPECT_FLOAT_EQ(zombie.mDissolveRate, c.dissolve);
        Release(zombie);
    }
}

// An entity of a kind that logs its hits.
class cHitEntity final : public cEntity, cRecordingObject {
public:
    // Init makes the object its own record, so GetHandle resolves to this entity without a pool.
    // The kind flags follow and decide how the gas treats it.
    cHitEntity(cCallLog& log, uint32_t kind) : cRecordingObject(log) {
        (void)Init(this, 1, 0, PVector3(0.0f));
        SetKindFlags(kind);
    }
    bool OnHit(float damage, cEntity* attacker, uint32_t, bool, bool, uint32_t a, uint32_t b) override {
        // The comma operator logs the call and then yields false, so the entity never reports a
        // kill. The attacker is logged as a word because a pointer would differ from run to run;
        // the packed id and the two flags are left out of the log.
        return VRDX_RECORD(damage, attacker != nullptr ? "attacker" : "none", a, b), false;
    }
};

TEST_F(cZombieRecordContentTest, TheGasContactSetsLiveZombiesAlightAndBurnsPropsAndPlayers) {
    cZombie& gas = Spawn(ZOMBIE_SUPER);
    cZombie& other = Spawn(ZOMBIE_NORMAL);
    cZombie& diseased = Spawn(ZOMBIE_NOXIOUS);
    cZombie& super = Spawn(ZOMBIE_SUPER);
    cZombie& dead = Spawn(ZOMBIE_NORMAL);
    // Set directly, without a hit, so nothing but the dead flag tells this zombie from the live
    // one.
    dead.state.dead = 1;
    cHitEntity prop(log, cEntity::KIND_PROP);
    cHitEntity player(log, cEntity::KIND_PLAYER);
    cHitEntity weapon(log, cEntity::KIND_WEAPON);
    const cPoolHandle<cEntity> source = other.GetHandle();     // any live entity stands for the projectile
    const struct {
        const char* what;
        cPoolHandle<cEntity> touched;
        bool raining;
        bool result;
        // The expected calls after filtering, joined by commas; "OnHit 0.1 none 1 0" reads as
        // damage 0.1, no attacker, then the last two arguments.
        const char* calls;
    } rows[] = {
        {"nothing touched", cPoolHandle<cEntity>(), false, true, ""},
        {"a live zombie: set alight, no player credited", other.GetHandle(), false, true, "IgniteCharacter"},
        {"in the rain: nothing", other.GetHandle(), true, true, ""},
        {"a diseased one: nothing", diseased.GetHandle(), false, true, ""},
        {"a SUPER: nothing", super.GetHandle(), false, true, ""},
        {"itself: nothing", gas.GetHandle(), false, true, ""},
        {"a dead one: false", dead.GetHandle(), false, false, ""},
        {"a prop: its hit, no attacker", prop.GetHandle(), false, true, "OnHit 0.1 none 1 0"},
        {"a player: its hit, itself the attacker", player.GetHandle(), false, true, "OnHit 0.1 attacker 1 1"},
        {"a weapon: nothing", weapon.GetHandle(), false, true, ""},
    };
    for (const auto& row : rows) {
        log.Clear();
        // Written for every row, so the one rainy case does not carry over into the rows after it.
        roles.weather.raining = row.raining;
        EXPECT_EQ(gas.OnContact(source, row.touched), row.result) << row.what;
        std::vector<std::string> calls;
        for (const std::string& call : log.calls) {
            // An ignition is cut down to its name for the comparison, and its arguments are
            // checked only for the -1 that credits no player. Hits are compared whole and other
            // calls are ignored.
            if (call.rfind("IgniteCharacter", 0) == 0) {
                calls.push_back(call.substr(0, call.find(' ')));
                EXPECT_NE(call.find(" -1"), std::string::npos) << call;
            } else if (call.rfind("OnHit", 0) == 0) {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(RecordCommas(calls), row.calls) << row.what;
    }
    // Without a source projectile a zombie is not set alight.
    log.Clear();
    roles.weather.raining = false;
    // The contact still answers true, as for a touch that does nothing, so the result alone does
    // not tell whether a zombie was set alight.
    EXPECT_TRUE(gas.OnContact(cPoolHandle<cEntity>(), other.GetHandle()));
    EXPECT_TRUE(log.Starting("IgniteCharacter").empty());
}

// The zombies' seam reaches the brain: a spawned zombie rises, roams, and chases the target a sender announced.
TEST_F(cZombieRecordContentTest, TheSeamsMessagesReachTheBrain) {
    cZombie& zombie = Spawn(ZOMBIE_NORMAL, ZOMBIE_GRADE_NORMAL, PVector3(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::SPAWN));
    seam.SendBrainMessage(&zombie, cAIMessages::MSG_TARGET_FOUND, 0);
    EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::SPAWN)) << "a rising zombie answers only a kill";
    zombie.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
    cHitEntity bait(log, cEntity::KIND_PROP);
    bait.SetPosition(PVector3(1.0f, 0.0f, 5.0f));
    // GetZombieState gives access to the record's own state, not a copy. The target goes in before
    // the message, because the pursuit that follows needs something to chase.
    seam.GetZombieState(&zombie)->target = bait.GetHandle();
    seam.SendBrainMessage(&zombie, cAIMessages::MSG_TARGET_FOUND, 0);
    EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::PURSUE));
    // The zombie's state still holds a handle to this local object, so the bait is released before
    // it goes out of scope.
    bait.Release();
}

TEST_F(cZombieRecordContentTest, TheSeamFindsRecordsByAddressAndAnswersTheirWords) {
    cZombie& first = Spawn(ZOMBIE_NORMAL);
    cZombie& second = Spawn(ZOMBIE_RUSHER);
    cHitEntity stranger(log, cEntity::KIND_ZOMBIE);
    // Both have risen.
    first.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
    // Without the move to ROAM both zombies would still be spawning and neither would count as a
    // turn target below.
    second.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
    EXPECT_EQ(seam.AsZombie(&first), &first);
    // Record 99 was never spawned and is still accepted: AsZombie goes by the address within the
    // pool's storage and not by whether the record is live.
    EXPECT_EQ(seam.AsZombie(&manager.GetPool().Record(99)), &manager.GetPool().Record(99));
    EXPECT_EQ(seam.AsZombie(&stranger), nullptr) << "a zombie-kind entity outside the pool";
    EXPECT_EQ(seam.AsZombie(nullptr), nullptr);
    // An address inside the storage but 8 bytes into a record must be refused, so a plain range
    // check is not enough. The next line tries the address just past record 99.
    EXPECT_EQ(seam.AsZombie(reinterpret_cast<cEntity*>(reinterpret_cast<char*>(&first) + 8)), nullptr);
    EXPECT_EQ(seam.AsZombie(reinterpret_cast<cEntity*>(&manager.GetPool().Record(99) + 1)), nullptr);

    // A record's state knows its slot (the melee swing's hit mask).
    EXPECT_EQ(seam.GetZombieState(&first)->poolIndex, manager.GetPool().SlotOf(&first));
    EXPECT_EQ(seam.GetZombieState(&second)->poolIndex, manager.GetPool().SlotOf(&second));
    EXPECT_NE(seam.GetZombieState(&first)->poolIndex, seam.GetZombieState(&second)->poolIndex);
    // Turn targets: live zombies neither dead nor spawning, at their model's position.
    cZombieTarget targets[4];
    EXPECT_EQ(seam.GetTurnTargets(targets, 4), 2);
    // The first zombie is the first target written, so targets follow the order of the records
    // here.
    EXPECT_EQ(targets[0].aimPoint.x, first.GetAimPoint().x);
    EXPECT_FALSE(seam.IsSweptThrough(&second));
    // The two flags serve different answers below: dead drops the zombie from the turn targets,
    // taking the count from 2 to 1, and the release request makes it swept through.
    second.state.dead = 1;
    second.mReleaseRequest = 1;
    EXPECT_TRUE(seam.GetZombieState(&second)->dead);
    EXPECT_TRUE(seam.IsSweptThrough(&second)) << "its release is asked for";
    EXPECT_EQ(seam.GetTurnTargets(targets, 4), 1);
    EXPECT_EQ(manager.GetSystemPool(), static_cast<cPoolControl*>(&manager.GetPool()));
}


// The zombies' tweakables register beside the core's and the players' under their own names, with the defaults
// the level scripts and the code start from.
TEST(cZombieTweakablesTest, TheyRegisterBesideTheOthersByNameWithTheirDefaults) {
    auto registry = std::make_unique<cTweakableRegistry>();
    ASSERT_TRUE(RegisterCoreTweakables(*registry));
    ASSERT_TRUE(RegisterPlayerTweakables(*registry));
    ASSERT_TRUE(RegisterZombieTweakables(*registry));
    for (int i = 0; i < ZOMBIE_TWEAKABLE_COUNT; ++i) {
        // Compares addresses, so a name that resolved to another set's tweakable would fail here
        // even if both held the same value.
        EXPECT_EQ(registry->Find(ZOMBIE_TWEAKABLES[i]->GetName()), ZOMBIE_TWEAKABLES[i]) << i;
    }
    const struct {
        const char* name;
        float value;
    } floats[] = {
        {"fZombiePursuitSpeed", 1.233f}, {"fZombieScaredyCatSpeed", 2.0961f}, {"fZombieMaxChargeSpeed", 2.466f},
        {"fZombieExploderSpeed", 1.6029f}, {"fFireMultiplier", 5.0f}, {"fDiseaseMultiplier", 2.0f},
        {"fSuperZombieFlameDamage", 0.1f}, {"ZombieIdleSpeed", 0.2f}, {"fMinChargeAngularVel", PI / 7},
        {"fMinExploderAngularVel", PI / 7}, {"fTougherZombieScale", 1.15f}, {"fZombieDiseaseCloudInterval", 0.8f},
        {"fPitchChainsaw", -0.5f}, {"fCricketHitRumbleTime", 0.5f}, {"fRiotZombieMaxScale", 1.05f},
    };
    for (const auto& row : floats) {
        const cTweakable* tweakable = registry->Find(row.name);
        // Stops the test before the pointer is used when a name is not registered, and says which
        // name it was.
        ASSERT_NE(tweakable, nullptr) << row.name;
        EXPECT_FLOAT_EQ(tweakable->GetFloat(), row.value) << row.name;
    }
    const struct {
        const char* name;
        int32_t value;
    } ints[] = {
        {"iZombieHealth", 10}, {"iZombieHardestHealth", 40}, {"iSuperZombieHealth", 100},
        {"iRiotZombieHardestHealth", 60}, {"iNoxiousZombieHarderHealth", 30}, {"iMaxExploderZombies", 10},
        {"iZombieChargeDamage", 2}, {"iZombiePenDeathScore", 500},
    };
    for (const auto& row : ints) {
        const cTweakable* tweakable = registry->Find(row.name);
        ASSERT_NE(tweakable, nullptr) << row.name;
        EXPECT_EQ(tweakable->GetInt(), row.value) << row.name;
    }
    EXPECT_FALSE(registry->Find("bDiseasedCanSpread")->GetBool());
    EXPECT_TRUE(registry->Find("bZombiesAvoidFire")->GetBool());
    EXPECT_FALSE(registry->Find("bIsCeilingSpawn")->GetBool());
}

} // namespace

namespace {

// A ground spawn takes a hole from the mole pool (the super mole's for a SUPER) and gives it back when it leaves
// Spawn, whether it is killed there or released; a ceiling spawn, a scaredy-cat's ground rise aside, takes none.
TEST_F(cZombieRecordContentTest, AGroundSpawnTakesAHoleAndGivesItBack) {
    struct Case {
        int32_t kind;
        bool ceiling;
        // Selects the pool whose free count is watched: the super mole models when true, the
        // ordinary ones otherwise.
        bool super;
        bool hole;
    };
    const Case cases[] = {
        {ZOMBIE_NORMAL, false, false, true},  {ZOMBIE_NORMAL, true, false, false},
        {ZOMBIE_SCAREDYCAT, false, false, true}, {ZOMBIE_SCAREDYCAT, true, false, false},
        {ZOMBIE_SUPER, false, true, true},    {ZOMBIE_SUPER, true, true, false},
        {ZOMBIE_TREK, false, false, false},
    };
    // Each pool needs a free hole to begin with, or a ground spawn could not take one and the
    // count could not drop by 1.
    ASSERT_GT(manager.GetMoleModels().GetFreeCount(), 0);
    ASSERT_GT(manager.GetSuperMoleModels().GetFreeCount(), 0);
    for (const Case& c : cases) {
        // Every case leaves the spawn state in two ways, by a kill message or by a plain release,
        // and both must return the hole.
        for (bool killed : {false, true}) {
            SCOPED_TRACE(join("kind ", ZOMBIE_KIND_NAMES[c.kind], c.ceiling ? " ceiling" : " ground",
                              killed ? " killed" : " released"));
            // Has to be set before Spawn, because the zombie enters its spawn state there and
            // takes its hole, or none, at that moment.
            tweak::bIsCeilingSpawn.SetBool(c.ceiling, false);
            cModelPool& pool = c.super ? manager.GetSuperMoleModels() : manager.GetMoleModels();
            const int32_t free = pool.GetFreeCount();
            cZombie& zombie = Spawn(c.kind);
            ASSERT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::SPAWN));
            EXPECT_EQ(zombie.mBrain.GetSpawn().GetHole() != nullptr, c.hole);
            // With n holes free beforehand, a ground NORMAL leaves n - 1, while a ceiling spawn or
            // a TREK leaves n.
            EXPECT_EQ(pool.GetFreeCount(), free - (c.hole ? 1 : 0));
            if (killed) {
                zombie.mBrain.HandleMessage(cAIMessages::MSG_KILLED, 0);
                EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::DEATH));
                // The hole is back as soon as the brain changes to DEATH, while the zombie still
                // holds its record.
                EXPECT_EQ(pool.GetFreeCount(), free);
            }
            Release(zombie);
            // Checked for both ways out. After a kill the hole was already returned, so the
            // release must not return it a second time and push the count above its start.
            EXPECT_EQ(pool.GetFreeCount(), free);
        }
    }
    // The tweakable is global and outlives this test, so it goes back to its default of false for
    // the tests that spawn zombies afterwards.
    tweak::bIsCeilingSpawn.SetBool(false, false);
}

} // namespace
