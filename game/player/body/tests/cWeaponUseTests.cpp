// The weapon-use states inside a spawned player: a character of the player's asset row assembled from a clip list
// made here (clip 21 0.7 s, the bat's wind-up 104 and charged hold 105 1.0 s, every other clip 0.5 s), weapons of
// the demo weapon records made in a weapon manager without model pools, the recording roles, and a game link for
// the weapons that keeps what it was asked to play, bend, stop and rumble. Frames of 0.05 s run the body's whole
// locomotion step with the fire buttons coded as the player's button step codes them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "game/player/body/cWeaponUseContinuous.h"
#include "game/player/body/cWeaponUseMelee.h"
#include "game/player/body/cWeaponUseSingleShot.h"
#include "game/player/body/cWeaponUseState.h"
#include "game/player/cPlayerManager.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/tests/cSpawnedPlayerFixture.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using namespace VRDX;
using Types = cWeaponTypeInfo;

namespace {

constexpr int32_t WEAPON_USE_CLIP_COUNT = 112;
constexpr float WEAPON_USE_FRAME = 0.05f;
constexpr int32_t FRAMES_PER_SECOND = 30;       // the clip list's frames
constexpr int32_t SHOTGUN_CLIP = 21;
constexpr float SHOTGUN_SECONDS = 0.7f;
constexpr int32_t GATLING_STOP_CLIP = 48;

float UseClipSeconds(int32_t id) {
    switch (id) {
        case SHOTGUN_CLIP: return SHOTGUN_SECONDS;
        case cWeaponUseMelee::ANIM_WIND_UP:
        case cWeaponUseMelee::ANIM_CHARGED: return 1.0f;
        default: return 0.5f;
    }
}

std::string UseClipList() {
    std::string list;
    for (int32_t id = 0; id < WEAPON_USE_CLIP_COUNT; ++id) {
        const int32_t start = (id % 9) * FRAMES_PER_SECOND;
        const int32_t frames = (int32_t)(UseClipSeconds(id) * FRAMES_PER_SECOND + 0.5f);
        char line[64];
        std::snprintf(line, sizeof(line), "%d %d clip%d 1.0\n", start, start + frames, id);
        list += line;
    }
    return list;
}

// The weapons' game link: what it was told, in order ("sfx ShotgunNoAmmo", "play GatlinGunFire", "stop", ...);
// kept sounds are records of its own that stay valid until a test clears them; the parameter values written.
class cUseSoundLink final : public cWeaponGameLink {
public:
    static constexpr int32_t EVENT_COUNT = 64;

    int32_t GetGameMode() override { return 0; }
    void PlaySfx(const char* name) override { told.push_back(std::string("sfx ") + name); }
    cTkSoundHandle PlaySound(const char* name) override {
        told.push_back(std::string("play ") + name);
        const uint16_t slot = (uint16_t)(next++ % EVENT_COUNT);
        const uint32_t packed = cTkSoundHandle::Pack(slot, serial++);
        events[slot].Init(packed, nullptr);
        return cTkSoundHandle::Make(&events[slot], packed);
    }
    void SetSoundParameter(const cTkSoundHandle&, float value) override { parameters.push_back(value); }
    void StopSound(const cTkSoundHandle&) override { told.push_back("stop"); }
    void SetSoundPitch(const cTkSoundHandle&, float octaves) override {
        told.push_back("pitch " + std::to_string(octaves));
    }
    void StartSound(const cTkSoundHandle&) override { told.push_back("start"); }
    int32_t StartRumble(int32_t pad, float, float) override {
        told.push_back("rumble " + std::to_string(pad));
        return 3;
    }
    void UpdateRumble(int32_t, int32_t& slot, float strength, float) override {
        if (strength == 0.0f) {
            told.push_back("rumble end");
            slot = -1;
        }
    }
    void PostScorePopup(cPlayer*, int32_t, const PVector3&) override {}

    int32_t Count(const std::string& entry) const {
        int32_t n = 0;
        for (const std::string& t : told) {
            n += t == entry ? 1 : 0;
        }
        return n;
    }
    // The told entries that start with the prefix, the prefix taken off, joined by commas.
    std::string Only(const std::string& prefix) const {
        std::string joined;
        for (const std::string& t : told) {
            if (t.compare(0, prefix.size(), prefix) == 0) {
                joined += (joined.empty() ? "" : ",") + t.substr(prefix.size());
            }
        }
        return joined;
    }
    void Clear() {
        told.clear();
        parameters.clear();
    }

    std::vector<std::string> told;
    std::vector<float> parameters;
    cTkSoundEvent events[EVENT_COUNT];
    int32_t next = 0;
    uint16_t serial = 1;
};

// A weapon as a test hands it over: its record's name and its charge (-1 unlimited).
struct cGiven {
    const char* name;
    float charge;
};

} // namespace

// Player 0 spawned on a 10 x 10 grid with a character model of its own, its inventory bound to a weapon manager of
// the demo records (no model pools: the weapons have no models), its controls locked.
class cWeaponUseTest : public cSpawnedPlayerFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cSpawnedPlayerFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadGrid());
        ASSERT_NO_FATAL_FAILURE(SetupHeaps(1 << 20));
        AddAsset(PLAYER_ASSET, "HERO", UseClipList());

        records = Tools::WeaponWriter::demo();
        const std::string bytes = Tools::WeaponWriter::bytes(records);
        storage.assign(bytes.size() / 8 + 1, 0);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(file.Read(storage.data(), (int64_t)bytes.size(), "test"));

        BindEntities();
        cWeaponBinding weaponBinding;
        weaponBinding.roles = roles.Roles();
        weaponBinding.players = &players;
        weaponBinding.game = &game;
        weaponBinding.weaponGame = &sounds;
        weapons.Bind(weaponBinding);
        weapons.Reset();
        BindPlayers();
        ASSERT_NO_FATAL_FAILURE(MakeCharacters());
        ASSERT_NO_FATAL_FAILURE(Spawn(PVector3(5.0f, 0.0f, 5.0f)));
        ASSERT_EQ(Body().GetModel()->GetNetworkCount(), 2);
        player->SetControlsLocked(true);
        player->GetInventory().ResetDynamiteHolder(player, player, &weapons);
    }
    void TearDown() override {
        players.GetPool().Clear();
        weapons.GetPool().Clear();
        cSpawnedPlayerFixture::TearDown();
    }

    cWeaponInventory& Inventory() { return player->GetInventory(); }
    cWeapon* Held() { return Inventory().GetHeldWeapon(); }
    int32_t HeldType() { return Held() != nullptr ? Held()->GetType() : Types::TYPE_NONE; }
    cWeaponUseState& Use() { return *Body().GetUseState(); }
    bool Playing(int32_t id) { return Body().GetModel()->IsAnimPlaying(id); }
    int32_t State() { return Body().GetActionState(); }

    // The weapons handed over (made from their records, attached, hidden), the one at index current to be shown.
    void Give(const std::vector<cGiven>& given, int32_t current) {
        for (const cGiven& g : given) {
            const cWeaponData* record = file.FindRecord(g.name);
            ASSERT_NE(record, nullptr) << g.name;
            cPoolHandle<cWeapon> handle = weapons.GetPool().Alloc(&weapons.GetPool(), PVector3(0.0f), &weapons);
            ASSERT_TRUE(handle.IsValid());
            cWeapon& weapon = *handle.Get();
            (void)weapon.Setup(record, Types::FromType(record->GetType()));     // false: no model to take
            ASSERT_EQ(weapon.GetType(), record->GetType());
            weapon.SetCharge(g.charge);
            weapon.AttachToHolder(player);
            weapon.SetVisible(false);
            ASSERT_TRUE(Inventory().Add(&weapon));
        }
        Inventory().SetPending(current);
        Inventory().SetEnabled(true);
    }
    // One frame: the three fire buttons (primary, secondary, dynamite) coded from down or up against last
    // frame's, the clock on, the body's locomotion step (which runs the action state).
    void Frame(bool primary, bool secondary = false, bool dynamite = false) {
        const bool down[cPlayerCharacter::CLASS_COUNT] = {primary, secondary, dynamite};
        for (int32_t c = 0; c < cPlayerCharacter::CLASS_COUNT; ++c) {
            Body().SetButton(c, cPlayer::UpdateButtonState(down[c], latches[c]));
        }
        clock += WEAPON_USE_FRAME;
        PTimeController::setGlobalTime(clock);
        Body().UpdateLocomotion(WEAPON_USE_FRAME);
    }
    // Frames of the primary button by a script: 'x' down, anything else up.
    void Run(const std::string& script, bool secondary = false) {
        for (const char c : script) {
            Frame(c == 'x', secondary);
        }
    }
    // Frames (the secondary button as given) until the spawn clip and the weapon switch are over, or one more
    // switch after that; then the body in state 0 with its pending weapon out.
    void Settle(bool secondary = false) {
        for (int i = 0; i < 200 && (i < 2 || State() != cPlayerCharacter::STATE_NORMAL ||
                                    Inventory().GetPending() != Inventory().GetCurrent());
             ++i) {
            Frame(false, secondary);
        }
        ASSERT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
    }
    // Idle frames until the body is back in state 0 with the current use state at its step 0.
    void Rest() {
        for (int i = 0; i < 200 && (State() != cPlayerCharacter::STATE_NORMAL || Use().GetStep() != 0); ++i) {
            Frame(false);
        }
        ASSERT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
        ASSERT_EQ(Use().GetStep(), 0);
    }

    cUseSoundLink sounds;
    std::vector<Tools::WeaponWriter::Record> records;
    std::vector<uint64_t> storage;
    cWeaponDataFile file;
    cWeaponManager weapons;
    uint8_t latches[cPlayerCharacter::CLASS_COUNT] = {};
};

// ---------------------------------------------------------------------------------------------------------
// Single shot

TEST_F(cWeaponUseTest, TheShotgunFiresOneVolleyPerPressAndKeepsTheBodyBusyWhileItsClipPlays) {
    ASSERT_NO_FATAL_FAILURE(Give({{"SHOTGUN", -1.0f}}, 0));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EQ(&Use(), Body().GetUseStateOfClass(Types::USE_SINGLE_SHOT));
    const std::string rest(30, '.');
    const struct Case {
        const char* name;
        std::string script;
        int32_t volleys;
    } cases[] = {
        {"a tap", "x" + rest, 1},
        {"held for two seconds", std::string(40, 'x') + rest, 1},
        {"pressed again while the clip plays", "x...x" + rest, 1},
        {"pressed again after the clip", "x" + std::string(16, '.') + "x" + rest, 2},
        {"held past the clip, let go and pressed", std::string(20, 'x') + ".x" + rest, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.Clear();
        int32_t busyWithoutClip = 0;
        int32_t idleWithClip = 0;
        for (const char k : c.script) {
            Frame(k == 'x');
            busyWithoutClip += State() == cPlayerCharacter::STATE_WEAPON_BUSY && !Playing(SHOTGUN_CLIP) ? 1 : 0;
            idleWithClip += State() == cPlayerCharacter::STATE_NORMAL && Playing(SHOTGUN_CLIP) ? 1 : 0;
        }
        EXPECT_EQ(sounds.Count("play ShotGunFire"), c.volleys);
        EXPECT_EQ(busyWithoutClip, 0);
        EXPECT_EQ(idleWithClip, 0);
        EXPECT_FALSE(Held()->IsActive());
        ASSERT_NO_FATAL_FAILURE(Rest());
    }
}

TEST_F(cWeaponUseTest, AWeaponSwitchWaitsForTheShotgunClipAndPutsAwayTheFrameItEnds) {
    ASSERT_NO_FATAL_FAILURE(Give({{"SHOTGUN", -1.0f}, {"GUN", 10.0f}}, 0));
    ASSERT_NO_FATAL_FAILURE(Settle());
    Frame(true);
    ASSERT_TRUE(Playing(SHOTGUN_CLIP));
    EXPECT_TRUE(Held()->IsActive());
    Inventory().SetPending(1);
    Body().RequestWeaponSwitch();
    int32_t waited = 0;
    while (waited < 40) {
        Frame(true);
        if (!Playing(SHOTGUN_CLIP)) {
            break;
        }
        ++waited;
        EXPECT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
        EXPECT_TRUE(Use().IsBusy());
        EXPECT_EQ(HeldType(), Types::TYPE_SHOTGUN);
    }
    // The clip's 0.7 s less the frame that started it.
    EXPECT_NEAR(waited, (int32_t)(SHOTGUN_SECONDS / WEAPON_USE_FRAME) - 1, 1);
    EXPECT_EQ(State(), cPlayerCharacter::STATE_PUT_AWAY);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(HeldType(), Types::TYPE_GUN);
    EXPECT_EQ(&Use(), Body().GetUseStateOfClass(Types::USE_CONTINUOUS));
}

TEST_F(cWeaponUseTest, AnEmptyShotgunSaysSoPlaysClip21AndHandsOverToTheBestOtherPrimary) {
    ASSERT_NO_FATAL_FAILURE(Give({{"GUN", 10.0f}, {"SHOTGUN", 0.0f}}, 1));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EQ(HeldType(), Types::TYPE_SHOTGUN);
    cWeapon* shotgun = Held();
    Frame(true);
    EXPECT_EQ(sounds.Only("sfx "), "ShotgunNoAmmo");
    EXPECT_EQ(sounds.Count("play ShotGunFire"), 0);
    EXPECT_TRUE(Playing(SHOTGUN_CLIP));
    EXPECT_FALSE(shotgun->IsActive());
    EXPECT_EQ(Inventory().GetPending(), 0);
    EXPECT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
    // Presses while it waits say nothing more; the gun comes out once the clip has ended.
    Run("..x.x..x");
    EXPECT_EQ(HeldType(), Types::TYPE_SHOTGUN);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(HeldType(), Types::TYPE_GUN);
    EXPECT_EQ(sounds.Count("sfx ShotgunNoAmmo"), 1);
}

TEST_F(cWeaponUseTest, TheOutOfChargeWaitIsLeftOnlyByLeaveOrCancel) {
    const struct Case {
        const char* weapon;
        int32_t clip;                   // the row's out-of-charge clip
        const char* sound;              // "": none
        int32_t waitStep;
        bool cancel;                    // else Leave
    } cases[] = {
        {"SHOTGUN", SHOTGUN_CLIP, "ShotgunNoAmmo", cWeaponUseSingleShot::STEP_OUT_OF_CHARGE, false},
        {"SHOTGUN", SHOTGUN_CLIP, "ShotgunNoAmmo", cWeaponUseSingleShot::STEP_OUT_OF_CHARGE, true},
        {"BASEBALLBAT", 0, "", cWeaponUseMelee::STEP_OUT_OF_CHARGE, false},
        {"CRICKETBAT", 0, "", cWeaponUseMelee::STEP_OUT_OF_CHARGE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + (c.cancel ? " cancelled" : " left"));
        TearDown();
        SetUp();
        // The empty weapon alone: no other weapon of its class to hand over to.
        ASSERT_NO_FATAL_FAILURE(Give({{c.weapon, 0.0f}}, 0));
        ASSERT_NO_FATAL_FAILURE(Settle());
        sounds.Clear();
        Frame(true);
        EXPECT_EQ(sounds.Only("sfx "), c.sound);
        EXPECT_TRUE(Playing(c.clip));
        EXPECT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
        EXPECT_EQ(Use().GetStep(), c.waitStep);
        // The clip ends and the body is free again, but two seconds of presses start nothing.
        Run(std::string(20, '.') + std::string(20, 'x') + "..x.x.x" + std::string(10, '.'));
        EXPECT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
        EXPECT_EQ(Use().GetStep(), c.waitStep);
        EXPECT_FALSE(Playing(c.clip));
        EXPECT_FALSE(Held()->IsActive());
        EXPECT_EQ(sounds.Only("sfx "), c.sound);
        if (c.cancel) {
            Use().Cancel();
        } else {
            Use().Leave();
        }
        EXPECT_EQ(Use().GetStep(), 0);
        Frame(false);
        Frame(true);
        EXPECT_TRUE(Playing(c.clip));
        EXPECT_EQ(Use().GetStep(), c.waitStep);
        EXPECT_EQ(sounds.Count(std::string("sfx ") + c.sound), c.sound[0] != 0 ? 2 : 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Continuous

TEST_F(cWeaponUseTest, LettingGoPlaysTheGatlingStopClipWhileBusyAndStopsTheMachineGunAtOnce) {
    const struct Case {
        const char* weapon;
        int32_t firingClip;
        const char* loop;
        bool stopClip;                  // 48 plays and the body stays busy while it does
    } cases[] = {
        {"MACHINEGUN", 100, "MachineGunFire", false},
        {"GATLINGUN", 46, "GatlinGunFire", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Give({{c.weapon, 50.0f}}, 0));
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_EQ(&Use(), Body().GetUseStateOfClass(Types::USE_CONTINUOUS));
        const auto& use = static_cast<const cWeaponUseContinuous&>(Use());
        // The loop of a firing-only loop sound waits for the firing.
        EXPECT_EQ(sounds.Count(std::string("play ") + c.loop), 0);
        sounds.Clear();
        Run("xxxx");
        EXPECT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
        EXPECT_TRUE(use.IsFiring());
        EXPECT_TRUE(Held()->IsActive());
        EXPECT_TRUE(Playing(c.firingClip));
        EXPECT_EQ(sounds.Only("play "), c.loop);
        Frame(false);
        EXPECT_FALSE(Held()->IsActive());
        EXPECT_EQ(sounds.Count("stop"), 1);
        EXPECT_EQ(Playing(GATLING_STOP_CLIP), c.stopClip);
        int32_t busy = 0;
        while (busy < 40 && State() == cPlayerCharacter::STATE_WEAPON_BUSY) {
            EXPECT_TRUE(Use().IsBusy());
            EXPECT_FALSE(Held()->IsActive());
            ++busy;
            Frame(false);
        }
        if (c.stopClip) {
            EXPECT_NEAR(busy, 10, 1);   // the stop clip's 0.5 s
        } else {
            EXPECT_EQ(busy, 0);
        }
        EXPECT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
        EXPECT_FALSE(use.IsFiring());
        EXPECT_FALSE(use.IsStopping());
        EXPECT_FALSE(Playing(GATLING_STOP_CLIP));
    }
}

TEST_F(cWeaponUseTest, AnEmptySecondaryStaysInHandFlickeringAndAnEmptyPrimaryIsHandedBack) {
    const struct Case {
        const char* weapon;
        bool secondary;                 // its fire button held throughout
        int32_t heldAfter;
    } cases[] = {
        {"FLAMETHROWER", true, Types::TYPE_FLAMETHROWER},
        {"GUN", false, Types::TYPE_SHOTGUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Give({{"SHOTGUN", -1.0f}, {c.weapon, 0.0f}}, 1));
        ASSERT_NO_FATAL_FAILURE(Settle(c.secondary));
        cWeapon* empty = Inventory().GetWeapon(1);
        for (int i = 0; i < 30; ++i) {
            Frame(false, c.secondary);
        }
        EXPECT_EQ(HeldType(), c.heldAfter);
        EXPECT_EQ(empty->GetCharge(), 0.0f);
        EXPECT_FALSE(empty->IsActive());
        if (c.secondary) {
            EXPECT_TRUE(empty->IsFlickering());
            EXPECT_FALSE(Body().IsWeaponSwitchRequested());
            // Its loop sound runs towards the empty sound (1.0), at 10 a second.
            ASSERT_FALSE(sounds.parameters.empty());
            EXPECT_EQ(sounds.parameters.back(), 1.0f);
        }
    }
}

TEST_F(cWeaponUseTest, AGunRunningDryWhileItFiresStopsAtOnceAndIsHandedBack) {
    ASSERT_NO_FATAL_FAILURE(Give({{"SHOTGUN", -1.0f}, {"GUN", 5.0f}}, 1));
    ASSERT_NO_FATAL_FAILURE(Settle());
    const auto& use = static_cast<const cWeaponUseContinuous&>(Use());
    cWeapon* gun = Held();
    Run("xxx");
    ASSERT_TRUE(use.IsFiring());
    ASSERT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
    gun->SetCharge(0.0f);
    Frame(true);
    // Cancelled in the busy state: off, not firing, the body free and asked to switch.
    EXPECT_FALSE(gun->IsActive());
    EXPECT_FALSE(use.IsFiring());
    EXPECT_EQ(Inventory().GetPending(), 0);
    EXPECT_NE(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(HeldType(), Types::TYPE_SHOTGUN);
    EXPECT_EQ(gun->GetCharge(), 0.0f);
}

TEST_F(cWeaponUseTest, TheLoopParameterRisesAndFallsAtItsRatesWithoutOvershootAndABendEndsOnALongTick) {
    ASSERT_NO_FATAL_FAILURE(Give({{"SHOTGUN", -1.0f}, {"LAWNMOWER", 50.0f}}, 1));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EQ(&Use(), Body().GetUseStateOfClass(Types::USE_CONTINUOUS));
    auto& use = static_cast<cWeaponUseContinuous&>(Use());
    cWeapon* mower = Held();
    // A loop sound of its own runs while the mower is held, from the take-out on.
    EXPECT_EQ(sounds.Count("play LawnmowerLoop"), 1);
    ASSERT_TRUE(use.GetLoopSound().IsValid());
    EXPECT_EQ(use.GetLoopValue(), 0.0f);

    const struct Step {
        const char* name;
        bool active;
        float charge;
        float dt;
        float value;
    } steps[] = {
        {"on: up at 10 a second", true, 50.0f, 0.02f, 0.2f},
        {"", true, 50.0f, 0.02f, 0.4f},
        {"to 0.5, not past it", true, 50.0f, 0.02f, 0.5f},
        {"stays", true, 50.0f, 0.02f, 0.5f},
        {"off: down at 5 a second", false, 50.0f, 0.04f, 0.3f},
        {"", false, 50.0f, 0.04f, 0.1f},
        {"to 0, not below it", false, 50.0f, 0.04f, 0.0f},
        {"off and empty: up towards 1.0", false, 0.0f, 0.05f, 0.5f},
        {"to 1.0, not past it", false, 0.0f, 0.06f, 1.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        mower->SetCharge(s.charge);
        mower->SetActive(s.active, 0);
        sounds.Clear();
        use.Tick(s.dt);
        EXPECT_NEAR(use.GetLoopValue(), s.value, 1e-6f);
        ASSERT_EQ(sounds.parameters.size(), 1u);
        EXPECT_EQ(sounds.parameters[0], use.GetLoopValue());
    }
    mower->SetCharge(50.0f);
    mower->SetActive(false, 0);

    // A bend holds its pitch for its time; a tick of 1000 s ends it and puts the parameter on its target.
    sounds.Clear();
    use.BendLoopPitch(0.5f, 2.0f);
    use.Tick(1.0f);
    EXPECT_TRUE(use.IsPitchBending());
    use.Tick(1000.0f);
    EXPECT_FALSE(use.IsPitchBending());
    EXPECT_EQ(use.GetLoopValue(), 0.0f);
    EXPECT_EQ(sounds.Only("pitch "), "0.500000,0.000000");

    // A hit ends a bend the same way.
    sounds.Clear();
    use.BendLoopPitch(-0.25f, 5.0f);
    use.Interrupt();
    EXPECT_FALSE(use.IsPitchBending());
    EXPECT_EQ(sounds.Only("pitch "), "-0.250000,0.000000");

    // The pause stops and restarts the loop; the stop of play silences and forgets it, so that no pause
    // starts it again.
    sounds.Clear();
    use.SetLoopStopped(true);
    use.SetLoopStopped(false);
    use.StopLoops();
    use.SetLoopStopped(false);
    EXPECT_EQ(sounds.told, (std::vector<std::string>{"stop", "start", "pitch 0.000000", "stop"}));
    EXPECT_FALSE(use.GetLoopSound().IsValid());
    EXPECT_EQ(use.GetLoopValue(), 0.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Melee

TEST_F(cWeaponUseTest, ABatSwingsOnReleaseChainsWithinItsWindowAndChargesToTheSuperSwipe) {
    const std::string rest(30, '.');
    const struct Case {
        const char* name;
        const char* weapon;
        std::string script;
        const char* swings;             // the attack sounds played, in order
        const char* superSwipe;         // the super swipe's sound; "": none
    } cases[] = {
        {"a tap", "BASEBALLBAT", "x" + rest, "MeleeAttack1", ""},
        // Released 0.15 s into the first swing: the second starts at its chain time (0.3 s).
        {"let go again within the window", "BASEBALLBAT", "x..x." + rest, "MeleeAttack1,MeleeAttack2", ""},
        {"the cricket bat's pair", "CRICKETBAT", "x..x." + rest, "CricketSwipe1,CricketSwipe2", ""},
        // Let go 0.45 s in: past the 0.4 s window, nothing is queued.
        {"let go again after the window", "BASEBALLBAT", "x.........x." + rest, "MeleeAttack1", ""},
        // Still down as the swing ends: a new wind-up, the next release a new first swing.
        {"held through the end of a swing", "BASEBALLBAT", "x." + std::string(14, 'x') + "." + rest,
         "MeleeAttack1,MeleeAttack1", ""},
        {"held two seconds: a plain swing", "BASEBALLBAT", std::string(40, 'x') + rest, "MeleeAttack1", ""},
        {"held over three seconds", "BASEBALLBAT", std::string(64, 'x') + rest, "", "SuperSwipeBaseballBat"},
        {"the cricket bat's super swipe", "CRICKETBAT", std::string(64, 'x') + rest, "", "CricketSuperSwipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Give({{c.weapon, 40.0f}}, 0));
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_EQ(&Use(), Body().GetUseStateOfClass(Types::USE_MELEE));
        tweak::fBaseballChargedRumbleIntensity.SetFloat(0.75f, false);
        tweak::fCricketChargedRumbleIntensity.SetFloat(0.5f, false);
        sounds.Clear();
        const auto swings = [&] {
            std::string played;
            for (const std::string& t : sounds.told) {
                if (t == "play MeleeAttack1" || t == "play MeleeAttack2" || t == "play CricketSwipe1" ||
                    t == "play CricketSwipe2") {
                    played += (played.empty() ? "" : ",") + t.substr(5);
                }
            }
            return played;
        };
        int32_t superSwipeBusy = 0;
        float glowBeforeRelease = 0.0f;
        for (size_t i = 0; i < c.script.size(); ++i) {
            Frame(c.script[i] == 'x');
            if (i == 0) {
                // The press winds up; nothing swings yet.
                EXPECT_TRUE(Playing(cWeaponUseMelee::ANIM_WIND_UP));
                EXPECT_EQ(Use().GetStep(), cWeaponUseMelee::STEP_CHARGING);
                EXPECT_FALSE(Held()->IsActive());
                EXPECT_EQ(swings(), "");
            }
            if (c.script[i] == 'x' && i + 1 < c.script.size() && c.script[i + 1] != 'x') {
                glowBeforeRelease = players.GetChargeGlow();
            }
            if (Playing(cWeaponUseMelee::ANIM_SUPER_SWIPE)) {
                EXPECT_TRUE(Held()->IsSuperSwipe());
                EXPECT_TRUE(Held()->IsActive());
                superSwipeBusy += State() == cPlayerCharacter::STATE_WEAPON_BUSY ? 1 : 0;
            }
        }
        EXPECT_EQ(swings(), c.swings);
        EXPECT_EQ(sounds.Only("sfx "), c.superSwipe);
        EXPECT_EQ(superSwipeBusy > 0, c.superSwipe[0] != 0);
        if (c.superSwipe[0] != 0) {
            EXPECT_EQ(glowBeforeRelease, 1.0f);
            // The charged rumble started on the holder's pad and was ended.
            EXPECT_EQ(sounds.Only("rumble "), "0,end");
        } else if (c.script.compare(0, 40, std::string(40, 'x')) == 0) {
            EXPECT_NEAR(glowBeforeRelease, 39 * WEAPON_USE_FRAME / 3.0f, 1e-4f);
        }
        EXPECT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
        EXPECT_EQ(Use().GetStep(), cWeaponUseMelee::STEP_READY);
        EXPECT_FALSE(Held()->IsActive());
        EXPECT_FALSE(Held()->IsSuperSwipe());
        EXPECT_EQ(players.GetChargeGlow(), 0.0f);
    }
}

TEST_F(cWeaponUseTest, HoldingTheBatForItsChargeTimeShowsTheChargedHoldUntilReleased) {
    ASSERT_NO_FATAL_FAILURE(Give({{"BASEBALLBAT", 40.0f}}, 0));
    ASSERT_NO_FATAL_FAILURE(Settle());
    Frame(true);
    int32_t frames = 1;
    while (frames < 100 && Use().GetStep() == cWeaponUseMelee::STEP_CHARGING) {
        Frame(true);
        ++frames;
        EXPECT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
    }
    // 3.0 s of winding up after the press's frame.
    EXPECT_NEAR(frames * WEAPON_USE_FRAME, 3.0f + 2 * WEAPON_USE_FRAME, WEAPON_USE_FRAME);
    EXPECT_EQ(Use().GetStep(), cWeaponUseMelee::STEP_CHARGED);
    EXPECT_TRUE(Playing(cWeaponUseMelee::ANIM_CHARGED));
    // The charged hold lasts (its clip started again as it ends) for as long as the button is down.
    Run(std::string(50, 'x'));
    EXPECT_EQ(Use().GetStep(), cWeaponUseMelee::STEP_CHARGED);
    EXPECT_TRUE(Playing(cWeaponUseMelee::ANIM_CHARGED));
    EXPECT_FALSE(Playing(cWeaponUseMelee::ANIM_WIND_UP));
    EXPECT_EQ(players.GetChargeGlow(), 1.0f);
    EXPECT_FALSE(Held()->IsActive());
    Frame(false);
    EXPECT_TRUE(Playing(cWeaponUseMelee::ANIM_SUPER_SWIPE));
    EXPECT_FALSE(Playing(cWeaponUseMelee::ANIM_CHARGED));
    EXPECT_EQ(Use().GetStep(), cWeaponUseMelee::STEP_SUPER_SWIPE);
}

// ---------------------------------------------------------------------------------------------------------
// Throw

namespace {

// The recording props start over (a case that starts over keeps the roles).
void ForgetProps(cRecordingProps& props) {
    for (cRecordingProps::Prop& prop : props.props) {
        prop = cRecordingProps::Prop();
    }
    props.propsSpawned = 0;
}

} // namespace

// The gun as primary and sticks of dynamite, the throw state current and its hold time cleared, the player's
// movement velocity as given (nothing here moves the player, so it stays as set).
class cThrowUseTest : public cWeaponUseTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cWeaponUseTest::SetUp());
        ForgetProps(roles.props);
    }
    void Arm(float sticks, const PVector3& motion, int32_t kind = cWeapon::DYNAMITE_FUSE) {
        ASSERT_NO_FATAL_FAILURE(Give({{"GUN", -1.0f}, {"DYNAMITE", sticks}}, 0));
        ASSERT_NO_FATAL_FAILURE(Settle());
        player->SetDynamite(sticks);
        player->SetMotion(motion);
        for (int i = 0; i < 100 && !(HeldType() == Types::TYPE_DYNAMITE &&
                                     State() == cPlayerCharacter::STATE_WEAPON_BUSY);
             ++i) {
            Frame(false, false, true);
        }
        ASSERT_EQ(&Use(), Body().GetUseStateOfClass(Types::USE_THROW));
        ASSERT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
        Held()->SetDynamiteKind(kind);
        Use().Reset(false);
        log.Clear();
    }
    cWeaponUseThrow& Throw() { return *static_cast<cWeaponUseThrow*>(Body().GetUseStateOfClass(Types::USE_THROW)); }
    // Frames with the dynamite button down, then up until the stick has left the hand.
    void HoldAndThrow(int32_t frames) {
        for (int i = 0; i < frames; ++i) {
            Frame(false, false, true);
        }
        const int32_t before = roles.props.propsSpawned;
        for (int i = 0; i < 20 && roles.props.propsSpawned == before; ++i) {
            Frame(false);
        }
        ASSERT_EQ(roles.props.propsSpawned, before + 1);
    }
    cRecordingProps::Prop& LastProp() { return roles.props.props[roles.props.propsSpawned - 1]; }
};

TEST_F(cThrowUseTest, TheThrowSpeedFollowsTheHoldTimeAndTheMovementWithTwoUpwards) {
    const struct Case {
        const char* name;
        PVector3 motion;
        int32_t frames;                 // of 0.05 s with the button down
        PVector3 velocity;
    } cases[] = {
        {"standing, held long", PVector3(0.0f), 40, PVector3(0.0f, 2.0f, 0.0f)},
        {"moving, a tap", PVector3(3.0f, 0.0f, -4.0f), 0, PVector3(0.0f, 2.0f, 0.0f)},
        {"moving, held 0.25 s", PVector3(3.0f, 0.0f, -4.0f), 5, PVector3(1.5f, 2.0f, -2.0f)},
        {"moving, held 0.5 s", PVector3(3.0f, 0.0f, -4.0f), 10, PVector3(3.0f, 2.0f, -4.0f)},
        {"moving, held 1.0 s", PVector3(3.0f, 1.0f, -4.0f), 20, PVector3(6.0f, 4.0f, -8.0f)},
        {"moving, held 2.0 s", PVector3(3.0f, 0.0f, -4.0f), 40, PVector3(6.0f, 2.0f, -8.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Arm(3.0f, c.motion));
        ASSERT_NO_FATAL_FAILURE(HoldAndThrow(c.frames));
        const cRecordingProps::Prop& prop = LastProp();
        EXPECT_EQ(prop.state.type, 2);
        EXPECT_EQ(prop.state.owner, 0);
        EXPECT_NEAR(prop.state.velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(prop.state.velocity.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(prop.state.velocity.z, c.velocity.z, 1e-4f);
        EXPECT_EQ(log.Starting("SpawnPropMoving").size(), 1u);
        EXPECT_EQ(log.Starting("SpawnPropMoving 2 (0,0,0) 1 (0,0,0)").size(), 1u);
        EXPECT_EQ(log.Starting("SetPropTransform").size(), 1u);
        // One stick taken from the weapon and the stock; the hand empty until the recovery ends.
        EXPECT_EQ(Held()->GetCharge(), 2.0f);
        EXPECT_EQ(player->GetDynamite(), 2.0f);
        EXPECT_FALSE(Held()->IsVisible());
        // Button up: the next stick shown once the recovery ends, then back to the gun.
        for (int i = 0; i < 10 && Throw().GetStep() != cWeaponUseThrow::STEP_AIM; ++i) {
            Frame(false);
        }
        EXPECT_TRUE(Held()->IsVisible());
        EXPECT_FALSE(Throw().IsReady());
        for (int i = 0; i < 100 && !(HeldType() == Types::TYPE_GUN && State() == cPlayerCharacter::STATE_NORMAL);
             ++i) {
            Frame(false);
        }
        EXPECT_EQ(HeldType(), Types::TYPE_GUN);
        EXPECT_EQ(roles.props.propsSpawned, 1);
    }
}

TEST_F(cThrowUseTest, TheHoldTimeAddsUpOverThrowsMadeWithoutLettingTheStateGo) {
    ASSERT_NO_FATAL_FAILURE(Arm(3.0f, PVector3(1.0f, 0.0f, 0.0f)));
    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(10));
    EXPECT_NEAR(LastProp().state.velocity.x, 1.0f, 1e-4f);
    // The button down again before the recovery ends keeps the throw state in hand.
    for (int i = 0; i < 20 && !(Throw().GetStep() == cWeaponUseThrow::STEP_AIM); ++i) {
        Frame(false, false, true);
    }
    ASSERT_EQ(Throw().GetStep(), cWeaponUseThrow::STEP_AIM);
    EXPECT_TRUE(Throw().IsReady());
    EXPECT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
    EXPECT_TRUE(Held()->IsVisible());
    // 0.5 s more makes 1.0 s in all: twice the movement.
    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(10));
    EXPECT_NEAR(LastProp().state.velocity.x, 2.0f, 1e-4f);
    EXPECT_EQ(player->GetDynamite(), 1.0f);
    // A reset starts it again.
    Throw().Reset(false);
    EXPECT_EQ(Throw().GetHoldTime(), 0.0f);
}

TEST_F(cThrowUseTest, TheLastStickEmptiesTheHandAndThePrimaryReturnsAfterTheRecovery) {
    ASSERT_NO_FATAL_FAILURE(Arm(1.0f, PVector3(0.0f)));
    player->SetDynamite(0.5f);                  // the stock never goes below nothing
    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(4));
    EXPECT_EQ(Held()->GetCharge(), 0.0f);
    EXPECT_EQ(player->GetDynamite(), 0.0f);
    EXPECT_FALSE(Held()->IsVisible());
    // Recovering for 0.15 s (three frames, one more for rounding), button down or not: the gun is asked for.
    int32_t frames = 0;
    while (frames < 10 && Inventory().GetPending() != 0) {
        Frame(false, false, true);
        ++frames;
        EXPECT_FALSE(Held()->IsVisible());
    }
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4);
    EXPECT_FALSE(Throw().IsReady());
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(HeldType(), Types::TYPE_GUN);
}

TEST_F(cThrowUseTest, RemoteSticksGoOntoTheRingAndTheOldestBlowsFirst) {
    ASSERT_NO_FATAL_FAILURE(Arm(3.0f, PVector3(0.0f), cWeapon::DYNAMITE_REMOTE));
    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(2));
    for (int i = 0; i < 20 && Throw().GetStep() != cWeaponUseThrow::STEP_AIM; ++i) {
        Frame(false, false, true);
    }
    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(2));
    EXPECT_EQ(roles.props.props[0].state.type, 7);
    EXPECT_EQ(roles.props.props[1].state.type, 7);
    EXPECT_EQ(player->GetRemoteExplosives().Count(), 2);
    roles.props.DetonateOldest(player->GetRemoteExplosives());
    EXPECT_TRUE(roles.props.props[0].destroyed);
    EXPECT_FALSE(roles.props.props[1].destroyed);
}

TEST_F(cThrowUseTest, AnInterruptedThrowGoesAtOnceOrFinishesByItsStep) {
    const struct Case {
        const char* name;
        int32_t upFrames;               // frames after the release before the interrupt
        float sticks;
        int32_t thrown;
        bool shown;
        bool switchAsked;
    } cases[] = {
        {"aiming: nothing", -1, 2.0f, 0, false, false},
        {"releasing: thrown now, next stick shown", 1, 2.0f, 1, true, false},
        {"releasing the last stick: given up", 1, 1.0f, 1, false, true},
        {"recovering: finished", 4, 2.0f, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Arm(c.sticks, PVector3(0.0f)));
        Frame(false, false, true);
        for (int i = 0; i < c.upFrames; ++i) {
            Frame(false);
        }
        const bool visibleBefore = Held()->IsVisible();
        const int32_t stepBefore = Throw().GetStep();
        Throw().Interrupt();
        EXPECT_EQ(roles.props.propsSpawned, c.thrown);
        EXPECT_EQ(Throw().GetStep(), cWeaponUseThrow::STEP_AIM);
        if (stepBefore == cWeaponUseThrow::STEP_AIM) {
            EXPECT_TRUE(Throw().IsReady());
            EXPECT_EQ(Held()->IsVisible(), visibleBefore);
            continue;
        }
        EXPECT_FALSE(Throw().IsReady());
        EXPECT_TRUE(Throw().IsBusy());
        EXPECT_EQ(Throw().GetNextActionState(), 0);
        EXPECT_EQ(Held()->IsVisible(), c.shown);
        EXPECT_EQ(Body().IsWeaponSwitchRequested(), c.switchAsked);
        EXPECT_EQ(Held()->GetCharge(), c.sticks - 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Brain gun

class cBrainGunUseTest : public cWeaponUseTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cWeaponUseTest::SetUp());
        ForgetProps(roles.props);
    }
    cWeaponUseBrainGun& Brain() {
        return *static_cast<cWeaponUseBrainGun*>(Body().GetUseStateOfClass(Types::USE_BRAIN_GUN));
    }
    // The brain gun out, sucking for a few frames, then a brain reaching it (as a sucked zombie's does).
    void Catch(float charge) {
        ASSERT_NO_FATAL_FAILURE(Give({{"BRAINGUN", charge}}, 0));
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_EQ(&Use(), &Brain());
        sounds.Clear();
        Run("xxx");
        EXPECT_TRUE(Brain().IsSucking());
        EXPECT_TRUE(Held()->IsActive());
        EXPECT_EQ(State(), cPlayerCharacter::STATE_WEAPON_BUSY);
        EXPECT_EQ(sounds.Only("play "), "BrainGunSucking");
        Held()->KillSuckedBrain();
        ASSERT_FALSE(Held()->HasNoBrain());
        Frame(true);
        ASSERT_TRUE(Brain().IsBrainLoaded());
        EXPECT_TRUE(Playing(cWeaponUseBrainGun::ANIM_BRAIN_CAUGHT));
        EXPECT_FALSE(Brain().IsSucking());
        EXPECT_FALSE(Held()->IsActive());
        EXPECT_EQ(sounds.Only("sfx "), "BrainGunSuckBrain");
        EXPECT_EQ(sounds.Only("rumble "), "0");
        EXPECT_EQ(sounds.Count("stop"), 1);        // the sucking loop
        log.Clear();
    }
};

TEST_F(cBrainGunUseTest, ACaughtBrainFiresOnTheFirstFrameWithTheButtonUpAfterItsClip) {
    const struct Case {
        const char* name;
        float charge;
        int32_t heldFrames;             // after the catch; longer than clip 84's 0.5 s in the first case
        float chargeAfter;
    } cases[] = {
        {"held past the clip", 5.0f, 20, 4.0f},
        {"let go at once", 5.0f, 0, 4.0f},
        {"unlimited", -1.0f, 0, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Catch(c.charge));
        for (int i = 0; i < c.heldFrames; ++i) {
            Frame(true);
            EXPECT_EQ(roles.props.propsSpawned, 0);
        }
        int32_t upFrames = 0;
        while (upFrames < 40 && roles.props.propsSpawned == 0) {
            EXPECT_TRUE(Playing(cWeaponUseBrainGun::ANIM_BRAIN_CAUGHT) || upFrames == 0);
            Frame(false);
            ++upFrames;
        }
        ASSERT_EQ(roles.props.propsSpawned, 1);
        EXPECT_FALSE(Playing(cWeaponUseBrainGun::ANIM_BRAIN_CAUGHT));
        if (c.heldFrames > 0) {
            EXPECT_EQ(upFrames, 1);
        } else {
            EXPECT_NEAR(upFrames * WEAPON_USE_FRAME, 0.5f, 2 * WEAPON_USE_FRAME);
        }
        EXPECT_TRUE(Playing(cWeaponUseBrainGun::ANIM_BRAIN_FIRED));
        const cRecordingProps::Prop& bait = roles.props.props[0];
        EXPECT_EQ(bait.state.type, 3);
        const PVector3 forward = Body().GetModel()->GetTransform().getCol(2);
        EXPECT_NEAR(bait.state.velocity.x, 7.0f * forward.x, 1e-4f);
        EXPECT_EQ(bait.state.velocity.y, 4.9f);
        EXPECT_NEAR(bait.state.velocity.z, 7.0f * forward.z, 1e-4f);
        ASSERT_EQ(log.Starting("SpawnPropMoving").size(), 1u);
        EXPECT_EQ(log.Starting("SpawnPropMoving")[0].find("SpawnPropMoving 3 "), 0u);
        EXPECT_NE(log.Starting("SpawnPropMoving")[0].find(" 0 (0,0,0)"), std::string::npos);
        EXPECT_EQ(sounds.Count("sfx BrainGunFire"), 1);
        EXPECT_EQ(sounds.Count("rumble end"), 1);
        EXPECT_EQ(Held()->GetCharge(), c.chargeAfter);
        EXPECT_TRUE(Brain().IsBrainFired());
        // Clip 85 ends: the brain is gone and the gun sucks again on the next press.
        Run(std::string(20, '.'));
        EXPECT_FALSE(Brain().IsBrainLoaded());
        EXPECT_TRUE(Held()->HasNoBrain());
        EXPECT_EQ(roles.props.propsSpawned, 1);
        Frame(true);
        EXPECT_TRUE(Brain().IsSucking());
    }
}

TEST_F(cBrainGunUseTest, ALoadedBrainSurvivesAnImmediateSwitchAndIsLostByAPutAwayACancelOrAFinalDeath) {
    const struct Case {
        const char* name;
        void (*op)(cWeaponUseBrainGun&);
        bool kept;
    } cases[] = {
        {"immediate class switch", [](cWeaponUseBrainGun& b) { b.Reset(true); }, true},
        {"hit", [](cWeaponUseBrainGun& b) { b.Interrupt(); }, true},
        {"death with a life left", [](cWeaponUseBrainGun& b) { b.End(false); }, true},
        {"put away", [](cWeaponUseBrainGun& b) { b.Reset(false); }, false},
        {"cancel", [](cWeaponUseBrainGun& b) { b.Cancel(); }, false},
        {"final death", [](cWeaponUseBrainGun& b) { b.End(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Catch(5.0f));
        c.op(Brain());
        EXPECT_EQ(Brain().IsBrainLoaded(), c.kept);
        EXPECT_EQ(Held()->HasNoBrain(), !c.kept);
        EXPECT_FALSE(Brain().IsSucking());
        EXPECT_FALSE(Held()->IsActive());
    }
}

TEST_F(cBrainGunUseTest, SuckingFollowsTheButtonAndAnEmptyGunIsGivenUpWhenLetGo) {
    ASSERT_NO_FATAL_FAILURE(Give({{"BRAINGUN", 0.0f}, {"GUN", -1.0f}}, 0));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EQ(&Use(), &Brain());
    Run("xx");
    EXPECT_TRUE(Brain().IsSucking());
    // Empty: the weapon stays off, its out-of-charge look shown.
    EXPECT_FALSE(Held()->IsActive());
    EXPECT_TRUE(Held()->IsFiring());
    Frame(false);
    EXPECT_FALSE(Brain().IsSucking());
    EXPECT_EQ(State(), cPlayerCharacter::STATE_NORMAL);
    EXPECT_TRUE(Body().IsWeaponSwitchRequested());
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(HeldType(), Types::TYPE_GUN);
}
