// The zombie's hit handling over the recording roles, real players and weapons of the demo records: what a hit
// by each kind of attacker asks of the world, the HUD, the session and the progress record, in order; the
// refusals; the exploder, the trekker and the fire death; the counting rules of tutorials and versus play; the
// score multiplier a burning kill takes; a weapon without a holder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponData.h"
#include "game/player/weapons/cWeaponTypeInfo.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/zombies/tests/cZombieRecordFixture.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using VRDX::PMatrix4;
using VRDX::PVector3;
using VRDX::Tools::GridWriter;
using VRDX::Tools::WeaponWriter;

namespace {

using Ids = cZombieStateIds;
using Msg = cAIMessages;
using Type = cWeaponTypeInfo;

// The game link of the hit: besides the test link's log, the session messages, the progress record's counters and
// the pads' rumble go to the log.
class cHitTestLink final : public cZombieTestLink {
public:
    using cZombieTestLink::cZombieTestLink;

    int32_t StartRumble(int32_t pad, float intensity, float time) override {
        return VRDX_RECORD(pad, intensity, time), -1;
    }
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param(); VRDX_RECORD(message, (uint32_t)parameter); }
    void AddKill(int32_t counter) override { VRDX_RECORD(counter); }
    void AddKindKill(int32_t slot) override { VRDX_RECORD(slot); }
};

// The log's lines that a hit makes, in order (the brain's states may add their own).
std::vector<std::string> HitLines(const cCallLog& log) {
    static const char* const OPERATIONS[] = {
        "AddBloodDecal", "PlaySfx",        "Start",          "GibSpawn",        "SpawnPickup",
        "OnZombieKilled", "SpawnDynamiteExplosion", "SendScreenMessage", "SendSessionMessage", "AddKill",
        "AddKindKill",   "OfferAchievement", "StartRumble",  "ReleaseFire",
    };
    std::vector<std::string> lines;
    for (const std::string& line : log.calls) {
        for (const char* operation : OPERATIONS) {
            const size_t n = std::strlen(operation);
            if (line.compare(0, n, operation) == 0 && (line.size() == n || line[n] == ' ')) {
                lines.push_back(line);
                break;
            }
        }
    }
    return lines;
}

/*
    An open 24 x 24 level; a zombie at the centre C = (24, 0, 24) roaming (or still rising), its goal (0.6, 0, 0.8);
    player 0 four units behind it on -z and player 1 beside it, both facing +z, as real players of a player
    manager; weapons of the demo records held by either (no manager: no models, sounds or rumble of their own).
*/
class cZombieHitTest : public cZombieRecordTest {
protected:
    void SetUp() override {
        Load(GridWriter(24, 24));
        const std::string bytes = WeaponWriter::bytes(WeaponWriter::demo());
        storage.assign(bytes.size() / 8 + 1, 0);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(records.Read(storage.data(), (int64_t)bytes.size(), "test"));

        cPlayerBinding playerBinding;
        playerBinding.roles = roles.Roles();
        playerManager.Bind(playerBinding);
        playerManager.Reset();
        player0 = Player(PVector3(0.0f, 0.0f, -4.0f), 0);
        player1 = Player(PVector3(3.0f, 0.0f, 0.0f), 1);
        log.Label(player0, "player0");
        log.Label(player1, "player1");

        cZombieBinding binding;
        binding.roles = roles.Roles();
        binding.roles.collision = &collision;
        binding.game = &link;
        binding.players = &playerManager;
        zombies.Bind(binding);
    }
    void TearDown() override {
        playerManager.GetPool().Clear();
        tweak::fSuperZombieDamageDamp.Reset();
        cZombieRecordTest::TearDown();
    }

    cPlayer* Player(const PVector3& offset, int32_t index) {
        const cPoolHandle<cPlayer> handle = playerManager.CreatePlayer(centre + offset, index);
        EXPECT_TRUE(handle.IsValid());
        cPlayer* player = handle.Get();
        player->SetPlayerIndex(index);
        player->SetMatrix(PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                                           PVector3(0.0f, 0.0f, 1.0f), centre + offset));
        return player;
    }
    // A zombie of the kind at the centre with health 10, its brain roaming (or rising).
    cZombie* Zombie(int32_t kind, bool rising = false) {
        cZombie* zombie = Make(kind, centre, "Z");
        zombie->state.goal = PVector3(0.6f, 0.0f, 0.8f);
        log.Label(&zombie->mEffects, "fx");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        if (!rising) {
            zombie->mBrain.ChangeState(Ids::ROAM, 0, false);
        }
        log.Clear();
        return zombie;
    }
    // Weapon slot i of the type, held by the holder (or lying, with none).
    cWeapon& Weapon(int i, int32_t type, cPlayer* holder, bool charged = false) {
        cWeapon& weapon = weapons[i];
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        (void)weapon.Init(cPoolHandle<cWeapon>::Pack((uint16_t)i, serial), nullptr, centre, nullptr);
        (void)weapon.Setup(records.GetRecord(type), nullptr);   // no manager: no model
        EXPECT_EQ(weapon.GetType(), type);
        if (holder != nullptr) {
            weapon.AttachToHolder(holder);
        }
        weapon.SetSuperSwipe(charged);
        return weapon;
    }
    bool Hit(cZombie* zombie, float damage, cEntity* attacker, bool noReward = false, bool byFire = false) {
        const uint32_t id = attacker != nullptr ? attacker->GetHandle().PackedId() : 0;
        return zombie->OnHit(damage, attacker, id, noReward, byFire, 0, 0);
    }

    const PVector3 centre{24.0f, 0.0f, 24.0f};
    cHitTestLink link{log};
    cPlayerManager playerManager;
    cPlayer* player0 = nullptr;
    cPlayer* player1 = nullptr;
    std::vector<uint64_t> storage;
    cWeaponDataFile records;
    cWeapon weapons[4];
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// What each hit asks for, in order

// A zombie at C hit by weapons of player 0 (four units behind it: the shot's direction is +z), or by nothing.
// The weapon kills count, sound, show the death of their type and report combo k then combo 0 with a drop;
// what does not kill bleeds and hurts; a SUPER shrugs off guns and takes the bats' hits damped but without
// blood; an EXPLODER blows up for the holder and dies the gib death; a fire kill leaves nothing behind.
TEST_F(cZombieHitTest, EachHitAsksForItsFeedbackOrDeathInOrder) {
    const std::string blood = "AddBloodDecal (24,0,24) 0 0 1";
    const std::vector<std::string> counted = {"SendSessionMessage 42 0", "AddKill 0", "OfferAchievement 0 0",
                                              "AddKindKill 0"};
    const std::string drop = "OnZombieKilled (24,0,24) 0 (0,0,1)";
    auto Kill = [&](std::vector<std::string> middle) {
        std::vector<std::string> lines = {blood};
        lines.insert(lines.end(), counted.begin(), counted.end());
        lines.insert(lines.end(), middle.begin(), middle.end());
        lines.push_back("SendScreenMessage 8 0 player0");
        lines.push_back(drop);
        return lines;
    };
    struct Case {
        const char* what;
        int32_t kind;
        int32_t weapon;                         // -1: no attacker
        bool charged;
        float damage;
        bool byFire;
        bool killed;
        float health;                           // after the hit
        uint64_t state;                         // the brain's after it
        int32_t animation;                      // the death's, -1 for none; 39 stands for 39 to 41
        float dissolve;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a pistol hit that does not kill", ZOMBIE_NORMAL, Type::TYPE_GUN, false, 4.0f, false, false, 6.0f,
         Ids::HURT, -1, 1.0f,
         {blood, "PlaySfx PistolHit", "Start fx 7 (0.7,0.3,10) 13 ptr (0,0,1) 0 0",
          "Start fx 6 (0.5,0.01,10) 13 null (0,0,1) 0 0"}},
        {"a machine-gun hit", ZOMBIE_NORMAL, Type::TYPE_MACHINEGUN, false, 4.0f, false, false, 6.0f, Ids::HURT, -1,
         1.0f, {blood, "PlaySfx MachineGunHit", "Start fx 7 (1,0.5,10) bone ptr (0,0,1) 0 0",
                "Start fx 8 (0.5,0.05,10) 13 null (0,0,1) 0 0"}},
        {"a shotgun hit plays no hit sound", ZOMBIE_NORMAL, Type::TYPE_SHOTGUN, false, 4.0f, false, false, 6.0f,
         Ids::HURT, -1, 1.0f, {blood}},
        {"a shotgun kill", ZOMBIE_NORMAL, Type::TYPE_SHOTGUN, false, 20.0f, false, true, -10.0f, Ids::DEATH, 16,
         0.17f,
         Kill({"PlaySfx DeathShotgun", "SendScreenMessage 8 7 player0", "Start fx 0 (2,0.5,10) 5 null (0,0,1) 0 0",
               "Start fx 6 (1,0.5,10) 5 null (0,0,1) 0 0", "GibSpawn (24,0,24) (0,0,2)"})},
        {"a lawnmower kill", ZOMBIE_NORMAL, Type::TYPE_LAWNMOWER, false, 30.0f, false, true, -20.0f, Ids::DEATH, 37,
         100.0f,
         Kill({"PlaySfx DeathLawnMower", "SendScreenMessage 8 5 player0", "GibSpawn (24,0,24) (0,0,1)",
               "Start fx 0 (2,0.5,10) 5 null (0,0,1) 0 0", "Start fx 6 (2,0.5,10) 13 null (0,0,1) 0 0",
               "StartRumble 0 0 0.5"})},
        {"a plain baseball-bat kill plays its death twice", ZOMBIE_NORMAL, Type::TYPE_BASEBALLBAT, false, 50.0f,
         false, true, -40.0f, Ids::DEATH, 8, 0.17f,
         Kill({"PlaySfx DeathBaseballBat", "SendScreenMessage 8 1 player0", "SendSessionMessage 45 0",
               "PlaySfx DeathBaseballBat", "Start fx 9 (0.5,0.3,10) 13 ptr (0,0,1) 0 0",
               "Start fx 8 (0.5,0.05,10) 13 null (0,0,1) 0 0", "StartRumble 0 0 0.5"})},
        {"a charged baseball-bat kill", ZOMBIE_NORMAL, Type::TYPE_BASEBALLBAT, true, 50.0f, false, true, -40.0f,
         Ids::DEATH, 39, 0.17f,
         Kill({"PlaySfx DeathBaseballBat", "SendScreenMessage 8 1 player0", "SendSessionMessage 45 0",
               "PlaySfx DeathBaseballSSwipe", "Start fx 6 (2,0.5,10) 13 null (0,0,1) 0 0", "StartRumble 0 0 0.5"})},
        {"a plain cricket-bat kill", ZOMBIE_NORMAL, Type::TYPE_CRICKETBAT, false, 50.0f, false, true, -40.0f,
         Ids::DEATH, 8, 0.17f,
         Kill({"PlaySfx DeathCricketSwipe", "SendScreenMessage 8 2 player0", "StartRumble 0 0 0.5"})},
        {"a charged cricket-bat kill", ZOMBIE_NORMAL, Type::TYPE_CRICKETBAT, true, 50.0f, false, true, -40.0f,
         Ids::DEATH, 39, 0.17f,
         Kill({"PlaySfx DeathCricketSwipe", "SendScreenMessage 8 2 player0", "PlaySfx DeathCricketSSwipe",
               "Start fx 6 (2,0.5,10) 13 null (0,0,1) 0 0", "StartRumble 0 0 0.5"})},
        {"a gatling-gun kill bleeds on five bones", ZOMBIE_NORMAL, Type::TYPE_GATLINGUN, false, 12.0f, false, true,
         -2.0f, Ids::DEATH, 7, 1.5f,
         Kill({"PlaySfx DeathGatlingGun", "SendScreenMessage 8 4 player0",
               "Start fx 7 (1,0.5,10) 13 ptr (0,0,1) 0 0", "Start fx 7 (1,0.5,10) 14 ptr (0,0,1) 0 0",
               "Start fx 7 (1,0.5,10) 15 ptr (0,0,1) 0 0", "Start fx 7 (1,0.5,10) 16 ptr (0,0,1) 0 0",
               "Start fx 7 (1,0.5,10) 6 ptr (0,0,1) 0 0", "Start fx 8 (1,0.05,10) 13 null (0,0,1) 0 0"})},
        {"a brain-gun kill counts its own", ZOMBIE_NORMAL, Type::TYPE_BRAINGUN, false, 100.0f, false, true, -90.0f,
         Ids::DEATH, 27, 0.17f,
         Kill({"PlaySfx DeathBrainGun", "Start fx 6 (1,0.3,10) 13 null (0,0,1) 0 0",
               "Start fx 0 (2,1.5,10) 5 null (0,0,1) 0 0", "AddKill 3", "OfferAchievement 5 0"})},
        {"a pistol only flashes a SUPER", ZOMBIE_SUPER, Type::TYPE_GUN, false, 40.0f, false, false, 10.0f, Ids::ROAM,
         -1, 1.0f, {}},
        {"a bat hurts a SUPER damped, without blood effects", ZOMBIE_SUPER, Type::TYPE_BASEBALLBAT, false, 4.0f,
         false, false, 8.0f, Ids::ROAM, -1, 1.0f, {blood, "PlaySfx BaseballBatHit"}},
        {"a bat kill of a SUPER has no effects of its type", ZOMBIE_SUPER, Type::TYPE_BASEBALLBAT, false, 40.0f,
         false, true, -10.0f, Ids::DEATH, -1, 0.17f,
         {blood, "SendSessionMessage 42 0", "AddKill 0", "OfferAchievement 0 0", "AddKindKill 9",
          "PlaySfx DeathBaseballBat", "SendScreenMessage 8 0 player0", drop}},
        {"an EXPLODER blows up for the holder and dies the gib death", ZOMBIE_EXPLODER, Type::TYPE_GUN, false, 1.0f,
         false, true, 0.0f, Ids::DEATH, 7, 1.5f,
         {blood, "SpawnDynamiteExplosion (24,0,24) 0 0 0 0", "GibSpawn (24,0,24) (-3,2,-4)",
          "OnZombieKilled (24,0,24) 0 (-3,2,-4)", "AddKindKill 3", "SendSessionMessage 42 0", "AddKill 0",
          "OfferAchievement 0 0"}},
        {"no attacker: the gib death, counted", ZOMBIE_RIOT, -1, false, 20.0f, false, true, -10.0f, Ids::DEATH, 7,
         1.5f,
         {blood, "GibSpawn (24,0,24) (-3,2,-4)", "OnZombieKilled (24,0,24) 0 (-3,2,-4)", "AddKindKill 8",
          "SendSessionMessage 42 0", "AddKill 0", "OfferAchievement 0 0"}},
        {"fire: death 43, no decal and nothing counted", ZOMBIE_NORMAL, -1, false, 1000.0f, true, true, -990.0f,
         Ids::DEATH, 43, 1.5f, {}},
        {"a TREK drops the rampage pick-up and asks for its achievement", ZOMBIE_TREK, Type::TYPE_GUN, false, 20.0f,
         false, true, -10.0f, Ids::DEATH, 16, 0.17f,
         {blood, "SpawnPickup (24,0,24) 5 (-0.6,-0,-0.8)", "OfferAchievement 2 0", "SendSessionMessage 42 0",
          "AddKill 0", "OfferAchievement 0 0", "AddKindKill 5", "PlaySfx DeathPistol",
          "SendScreenMessage 8 6 player0", "Start fx 6 (0.5,0.01,50) 13 null (0,0,1) 0 0",
          "Start fx 0 (0.5,0.3,50) 13 null (0,0,1) 0 0", "SendScreenMessage 8 0 player0", drop}},
    };
    tweak::fSuperZombieDamageDamp.SetFloat(0.5f, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cZombie* zombie = Zombie(c.kind);
        zombie->mDissolveRate = 1.0f;
        cEntity* attacker = c.weapon >= 0 ? &Weapon(0, c.weapon, player0, c.charged) : nullptr;
        EXPECT_EQ(Hit(zombie, c.damage, attacker, false, c.byFire), c.killed);
        EXPECT_FLOAT_EQ(zombie->mHealth, c.health);
        EXPECT_EQ(zombie->mBrain.GetCurrentStateId(), c.state);
        EXPECT_FLOAT_EQ(zombie->mDissolveRate, c.dissolve);
        if (c.animation == 39) {
            EXPECT_GE(zombie->mBrain.GetDeath().GetDeathAnim(), 39);
            EXPECT_LE(zombie->mBrain.GetDeath().GetDeathAnim(), 41);
        } else if (c.animation >= 0) {
            EXPECT_EQ(zombie->mBrain.GetDeath().GetDeathAnim(), c.animation);
        }
        // The machine gun's bone comes from the bag: any of its six.
        std::vector<std::string> lines = HitLines(log);
        for (std::string& line : lines) {
            for (const char* bone : {" 13 ptr", " 14 ptr", " 15 ptr", " 16 ptr", " 17 ptr", " 6 ptr"}) {
                if (c.weapon == Type::TYPE_MACHINEGUN && line.find(bone) != std::string::npos) {
                    line.replace(line.find(bone), std::strlen(bone), " bone ptr");
                }
            }
        }
        EXPECT_EQ(lines, c.lines);
        if (c.kind == ZOMBIE_SUPER && c.weapon >= 0) {
            EXPECT_EQ(zombie->GetModel().GetFlashAmount(), 1.0f) << "the SUPER flashes";
        }
        if (c.byFire) {
            EXPECT_EQ(zombie->mFireDeath, 1);
        }
        if (c.weapon == Type::TYPE_SHOTGUN && c.killed) {
            EXPECT_FLOAT_EQ(zombie->mFloorTime, zombies.GetDeathWait(Type::TYPE_SHOTGUN));
        }
    }
}

// A hit by a weapon copies its knock-back; a player's hit of a zombie flashes it on that player's channel.
TEST_F(cZombieHitTest, AWeaponHitLeavesItsKnockBackAndFlashesThePlayersChannel) {
    cZombie* zombie = Zombie(ZOMBIE_NORMAL);
    EXPECT_FALSE(Hit(zombie, 1.0f, &Weapon(0, Type::TYPE_BASEBALLBAT, player1)));
    EXPECT_EQ(zombie->mKnockBackStrength, records.GetRecord(Type::TYPE_BASEBALLBAT)->knockBackStrength);
    EXPECT_EQ(zombie->mKnockBackTime, records.GetRecord(Type::TYPE_BASEBALLBAT)->knockBackTime);
    EXPECT_GT(zombie->mKnockBackStrength, 0.0f);
    EXPECT_EQ(zombie->GetModel().GetFlashAmount(), 1.0f);
    // The bat's blood flies from player 1 (three units along +x) to the zombie: along -x.
    EXPECT_EQ(log.Starting("Start fx 9"), (std::vector<std::string>{"Start fx 9 (0.5,0.3,10) 13 ptr (-1,0,0) 0 0"}));
    EXPECT_EQ(log.Starting("StartRumble"), (std::vector<std::string>{"StartRumble 1 0 0.5"}));
}

// Refused hits change nothing: no damage, a zombie hitting itself, a SUPER hitting a SUPER, a player or a weapon
// hitting a rising zombie; what is not a player or a weapon (no attacker, a zombie) still hurts a rising one.
TEST_F(cZombieHitTest, RefusedHitsChangeNothingAndARisingZombieShrugsOffOnlyPlayersAndWeapons) {
    struct Case {
        const char* what;
        int32_t kind;
        bool rising;
        int attacker;                           // 0 none, 1 itself, 2 another SUPER, 3 player 0, 4 a gun
        float damage;
        float health;
    };
    const Case cases[] = {
        {"no damage", ZOMBIE_NORMAL, false, 0, 0.0f, 10.0f},
        {"negative damage", ZOMBIE_NORMAL, false, 0, -3.0f, 10.0f},
        {"itself", ZOMBIE_NORMAL, false, 1, 5.0f, 10.0f},
        {"a SUPER on a SUPER", ZOMBIE_SUPER, false, 2, 5.0f, 10.0f},
        {"a player on a rising zombie", ZOMBIE_NORMAL, true, 3, 5.0f, 10.0f},
        {"a gun on a rising zombie", ZOMBIE_NORMAL, true, 4, 5.0f, 10.0f},
        {"an explosion on a rising zombie", ZOMBIE_NORMAL, true, 0, 5.0f, 5.0f},
        {"a SUPER's thump on a rising zombie", ZOMBIE_NORMAL, true, 2, 5.0f, 5.0f},
        {"a player on a roaming zombie", ZOMBIE_NORMAL, false, 3, 5.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cZombie* other = Make(ZOMBIE_SUPER, centre + PVector3(2.0f, 0.0f, 0.0f), "S");
        cZombie* zombie = Zombie(c.kind, c.rising);
        const uint64_t before = zombie->mBrain.GetCurrentStateId();
        cEntity* attackers[] = {nullptr, zombie, other, player0, &Weapon(0, Type::TYPE_GUN, player0)};
        log.Clear();
        EXPECT_FALSE(Hit(zombie, c.damage, attackers[c.attacker]));
        EXPECT_FLOAT_EQ(zombie->mHealth, c.health);
        if (c.health == 10.0f) {
            EXPECT_TRUE(HitLines(log).empty());
            EXPECT_EQ(zombie->mBrain.GetCurrentStateId(), before);
        }
    }
}

// A thump of a SUPER gibs a zombie with nothing counted; a stale weapon handle is no attacker.
TEST_F(cZombieHitTest, AThumpKillsWithGibsAndNoCountAndAStaleWeaponIsNoAttacker) {
    cZombie* super = Make(ZOMBIE_SUPER, centre + PVector3(2.0f, 0.0f, 0.0f), "S");
    cZombie* zombie = Zombie(ZOMBIE_NORMAL);
    EXPECT_TRUE(Hit(zombie, 20.0f, super, true));
    EXPECT_EQ(HitLines(log), (std::vector<std::string>{"AddBloodDecal (24,0,24) 0 0 1", "GibSpawn (24,0,24) (-3,2,-4)"}));
    EXPECT_EQ(zombie->mBrain.GetDeath().GetDeathAnim(), 7);

    cZombie* second = Zombie(ZOMBIE_NORMAL);
    cWeapon& gun = Weapon(1, Type::TYPE_GUN, player0);
    const uint32_t stale = gun.GetHandle().PackedId() ^ 1u;
    EXPECT_FALSE(second->OnHit(4.0f, &gun, stale, false, false, 0, 0));
    EXPECT_EQ(HitLines(log), (std::vector<std::string>{"AddBloodDecal (24,0,24) 0 0 1"})) << "no hit sound, no blood";
    EXPECT_EQ(second->mKnockBackStrength, 0.0f);
}

// The counting rules: weapon kills count whatever the no-reward flag says, other kills only with a reward;
// tutorials count neither totals nor brain-gun kills and ask for no achievement but still tell the session;
// versus play counts no kinds.
TEST_F(cZombieHitTest, TutorialsAndVersusPlayCountByTheirRules) {
    struct Case {
        const char* what;
        int32_t weapon;                         // -1: no attacker
        bool noReward;
        bool tutorial;
        int32_t playersMode;
        std::vector<std::string> counts;
    };
    const Case cases[] = {
        {"a weapon kill", Type::TYPE_BRAINGUN, true, false, 0,
         {"SendSessionMessage 42 0", "AddKill 0", "OfferAchievement 0 0", "AddKindKill 0", "AddKill 3",
          "OfferAchievement 5 0"}},
        {"a weapon kill in a tutorial", Type::TYPE_BRAINGUN, false, true, 0,
         {"SendSessionMessage 42 0", "AddKindKill 0"}},
        {"a weapon kill in versus play", Type::TYPE_BRAINGUN, false, false, cZombieGameLink::PLAYERS_MODE_VERSUS,
         {"SendSessionMessage 42 0", "AddKill 0", "OfferAchievement 0 0", "AddKill 3", "OfferAchievement 5 0"}},
        {"another kill", -1, false, false, 1, {"AddKindKill 0", "SendSessionMessage 42 0", "AddKill 0",
                                               "OfferAchievement 0 0"}},
        {"another kill without reward", -1, true, false, 0, {}},
        {"another kill in a tutorial", -1, false, true, 0, {"AddKindKill 0", "SendSessionMessage 42 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        link.tutorial = c.tutorial;
        link.playersMode = c.playersMode;
        cZombie* zombie = Zombie(ZOMBIE_NORMAL);
        cEntity* attacker = c.weapon >= 0 ? &Weapon(0, c.weapon, player0) : nullptr;
        EXPECT_TRUE(Hit(zombie, 100.0f, attacker, c.noReward));
        std::vector<std::string> counts;
        for (const std::string& line : HitLines(log)) {
            if (line.rfind("Add", 0) == 0 && line.rfind("AddBlood", 0) != 0) {
                counts.push_back(line);
            } else if (line.rfind("SendSession", 0) == 0 || line.rfind("Offer", 0) == 0) {
                counts.push_back(line);
            }
        }
        EXPECT_EQ(counts, c.counts);
    }
}

// The per-kind counters' storage order, the diseased NORMAL's own, none for a SLEEPER or in versus play.
TEST_F(cZombieHitTest, KillsCountByKindInTheRecordsOrder) {
    const struct {
        int32_t kind;
        bool diseased;
        int32_t slot;                           // -1: none
    } cases[] = {
        {ZOMBIE_NORMAL, false, 0}, {ZOMBIE_CRAZY, false, 1},   {ZOMBIE_SCAREDYCAT, false, 2},
        {ZOMBIE_EXPLODER, false, 3}, {ZOMBIE_RUSHER, false, 4}, {ZOMBIE_TREK, false, 5},
        {ZOMBIE_NORMAL, true, 6},  {ZOMBIE_NOXIOUS, true, 7},  {ZOMBIE_RIOT, false, 8},
        {ZOMBIE_SUPER, false, 9},  {ZOMBIE_SLEEPER, false, -1}, {ZOMBIE_RUSHER, true, 4},
        {ZOMBIE_KIND_COUNT, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        cZombie* zombie = Make(c.kind, centre, "Z");
        zombie->state.diseased = c.diseased ? 1 : 0;
        for (int32_t mode : {0, cZombieGameLink::PLAYERS_MODE_VERSUS}) {
            link.playersMode = mode;
            log.Clear();
            zombie->CountKillByKind();
            const bool counts = c.slot >= 0 && mode != cZombieGameLink::PLAYERS_MODE_VERSUS;
            EXPECT_EQ(log.Starting("AddKindKill"),
                      counts ? std::vector<std::string>{"AddKindKill " + std::to_string(c.slot)}
                             : std::vector<std::string>{});
        }
    }
}

// A burning zombie that a player lit takes a step off a multiplier when it dies: player 0's outside versus play,
// the igniter's in it, never below 0. The kill puts its fire out first.
TEST_F(cZombieHitTest, ABurningKillLowersTheMultiplierAndPutsTheFireOut) {
    struct Case {
        const char* what;
        int32_t playersMode;
        bool byFire;
        int32_t before0, before1;
        int32_t after0, after1;
    };
    const Case cases[] = {
        {"co-operative play: player 0's", 1, false, 3, 3, 2, 3},
        {"versus play: the igniter's", cZombieGameLink::PLAYERS_MODE_VERSUS, true, 3, 3, 3, 2},
        {"never below 0", 0, true, 0, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        link.playersMode = c.playersMode;
        player0->SetMultiplier(c.before0);
        player1->SetMultiplier(c.before1);
        cZombie* zombie = Zombie(ZOMBIE_NORMAL);
        zombie->state.burning = 1;
        zombie->mpIgniter = player1;
        zombie->mFire = Fire(2, 1.0f);
        log.Clear();
        EXPECT_TRUE(Hit(zombie, 100.0f, nullptr, false, c.byFire));
        EXPECT_EQ(player0->GetMultiplier(), c.after0);
        EXPECT_EQ(player1->GetMultiplier(), c.after1);
        EXPECT_EQ(player1->GetMultiplierFloat(), (float)c.after1);
        EXPECT_EQ(log.Starting("ReleaseFire"), (std::vector<std::string>{"ReleaseFire fire2"}));
        EXPECT_EQ(zombie->mFire.record, nullptr);
        EXPECT_EQ(zombie->state.burning, 1) << "the burning flag stays";
        if (!c.byFire) {
            EXPECT_EQ(log.Starting("OnZombieKilled"), (std::vector<std::string>{"OnZombieKilled (24,0,24) 1 (-3,2,-4)"}));
        }
    }
}

// A zombie already dying is killed once: a later hit takes health and leaves blood, nothing else. An explosion's
// blast flag keeps a weapon kill from the combo report and the drop.
TEST_F(cZombieHitTest, ADyingZombieIsKilledOnceAndABlastKillReportsNoCombo) {
    cZombie* zombie = Zombie(ZOMBIE_NORMAL);
    EXPECT_TRUE(Hit(zombie, 20.0f, nullptr));
    log.Clear();
    EXPECT_FALSE(Hit(zombie, 20.0f, &Weapon(0, Type::TYPE_GUN, player0)));
    EXPECT_FLOAT_EQ(zombie->mHealth, -30.0f);
    EXPECT_EQ(HitLines(log), (std::vector<std::string>{"AddBloodDecal (24,0,24) 0 0 1"}));

    cZombie* blasted = Zombie(ZOMBIE_NORMAL);
    blasted->state.blast = 1;
    EXPECT_TRUE(Hit(blasted, 20.0f, &Weapon(1, Type::TYPE_DYNAMITE, player0)));
    EXPECT_EQ(log.Starting("PlaySfx"), (std::vector<std::string>{"PlaySfx DeathDynamite"}));
    EXPECT_TRUE(log.Starting("SendScreenMessage").empty());
    EXPECT_TRUE(log.Starting("OnZombieKilled").empty());
    EXPECT_EQ(blasted->mBrain.GetDeath().GetDeathAnim(), 8);
}

// Mended: a weapon without a holder hits with no direction and skips what needs the holder (rumble, combos, the
// flash's channel); an EXPLODER whose attacker index names no player credits its blast to no one (owner 2).
TEST_F(cZombieHitTest, AWeaponWithoutAHolderAndAnExploderWithoutAnOwnerHitSafely) {
    cZombie* zombie = Zombie(ZOMBIE_NORMAL);
    EXPECT_FALSE(Hit(zombie, 4.0f, &Weapon(0, Type::TYPE_BASEBALLBAT, nullptr)));
    EXPECT_EQ(HitLines(log), (std::vector<std::string>{"AddBloodDecal (24,0,24) 0 0 1", "PlaySfx BaseballBatHit",
                                                      "Start fx 9 (0.5,0.3,10) 13 ptr (0,0,0) 0 0",
                                                      "Start fx 8 (0.5,0.05,10) 13 null (0,0,1) 0 0"}));
    log.Clear();
    EXPECT_TRUE(Hit(zombie, 40.0f, &Weapon(1, Type::TYPE_LAWNMOWER, nullptr)));
    EXPECT_TRUE(log.Starting("SendScreenMessage").empty());
    EXPECT_TRUE(log.Starting("StartRumble").empty());
    EXPECT_EQ(log.Starting("OnZombieKilled"), (std::vector<std::string>{"OnZombieKilled (24,0,24) 0 (0,0,0)"}));
    EXPECT_EQ(zombie->mpKillerModel, nullptr);
    EXPECT_EQ(zombie->state.goalFlag, 0) << "no weapon bone to turn to";

    const struct {
        int32_t index;
        cPlayer* holder;
        int32_t owner;
    } owners[] = {{0, nullptr, 0}, {1, nullptr, 1}, {2, nullptr, 2}, {-1, nullptr, 2}, {7, nullptr, 2},
                  {7, player1, 1}};
    // Nor does another zombie's hit set one off, unless a SUPER's; the exploder's own hit after its blast ends it
    // without a second one, while any other zombie's own hit is refused.
    const struct {
        const char* what;
        int attacker;                           // 0 a NORMAL, 1 a SUPER, 2 itself
        bool exploding;
        bool killed;
        size_t blasts;
    } zombieHits[] = {
        {"a NORMAL's hit", 0, false, true, 0}, {"a SUPER's hit", 1, false, true, 1},
        {"its own hit after its blast", 2, true, true, 0}, {"its own hit before", 2, false, false, 0},
    };
    for (const auto& z : zombieHits) {
        SCOPED_TRACE(z.what);
        Fresh();
        cZombie* others[2] = {Make(ZOMBIE_NORMAL, centre + PVector3(2.0f, 0.0f, 0.0f), "N"),
                              Make(ZOMBIE_SUPER, centre + PVector3(-2.0f, 0.0f, 0.0f), "S")};
        cZombie* exploder = Zombie(ZOMBIE_EXPLODER);
        if (z.exploding) {
            exploder->mBrain.ChangeState(Ids::EXPLODE, 0, false);
            log.Clear();
        }
        cEntity* attacker = z.attacker == 2 ? static_cast<cEntity*>(exploder) : others[z.attacker];
        EXPECT_EQ(Hit(exploder, 1.0f, attacker, true), z.killed);
        EXPECT_EQ(log.Starting("SpawnDynamiteExplosion").size(), z.blasts);
        EXPECT_EQ(exploder->mBrain.IsIn(Ids::DEATH), z.killed);
    }
    for (const auto& o : owners) {
        SCOPED_TRACE(o.index);
        Fresh();
        cZombie* exploder = Zombie(ZOMBIE_EXPLODER);
        exploder->state.attackerIndex = o.index;
        exploder->state.chainValue = 3;
        cEntity* attacker = o.holder != nullptr ? &Weapon(2, Type::TYPE_GUN, o.holder) : nullptr;
        EXPECT_TRUE(Hit(exploder, 1.0f, attacker));
        EXPECT_EQ(log.Starting("SpawnDynamiteExplosion"),
                  (std::vector<std::string>{"SpawnDynamiteExplosion (24,0,24) 3 0 " + std::to_string(o.owner) + " 0"}));
    }
}

namespace {

// Rodrigues' turn of v about the unit axis by the angle: the outside oracle of the sparkles' spiral.
PVector3 BrainTestTurn(const PVector3& v, const PVector3& axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const PVector3 cross(axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x);
    const float along = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    return v * c + cross * s + axis * (along * (1.0f - c));
}

} // namespace

// The sparkles' arc from the head P0 to the sucker P1: at t = fmod(timer + k / 4, 1) the point
// P0 + (d.x t, (d.y + 10) t - 10 t^2, d.z t), plus (0.2, 0, 0) turned about the arc's tangent by 60 t radians.
TEST(cZombieBrainSuckedArc, SparklesSpiralAlongARisingArcQuarterStepsApart) {
    const PVector3 p0(1.0f, 2.0f, 3.0f);
    const PVector3 p1(5.0f, 1.0f, -1.0f);
    const PVector3 d = p1 - p0;
    const struct {
        float timer;
        int32_t k;
        float t;
    } cases[] = {
        {0.0f, 0, 0.0f}, {0.0f, 2, 0.5f}, {0.5f, 2, 0.0f}, {0.3f, 1, 0.55f}, {1.7f, 3, 0.45f}, {0.9f, 0, 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer << " k " << c.k);
        const float t = c.t;
        const PVector3 arc(p0.x + d.x * t, p0.y + (d.y + 10.0f) * t - 10.0f * t * t, p0.z + d.z * t);
        const PVector3 tangent = normalize(PVector3(d.x, d.y + 10.0f - 20.0f * t, d.z));
        const PVector3 expected = arc + BrainTestTurn(PVector3(0.2f, 0.0f, 0.0f), tangent, 60.0f * t);
        const PVector3 got = cZombieStateBrainSucked::ArcPoint(p0, p1, c.timer, c.k);
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.y, expected.y, 1e-4f);
        EXPECT_NEAR(got.z, expected.z, 1e-4f);
    }
}

// Message 6 hands the zombie to the brain gun: the gun holds it and its holder strafes. Without a clip to
// play the gun finishes it at the first update (1000 from the gun: Death, the gun holding a brain, its hold
// gone); message 7 lets it roam alive; a hit lets go of the gun first and flinches; a kill by anything else
// lets go too.
TEST_F(cZombieHitTest, TheBrainGunHoldsFinishesOrLetsGoOfItsZombie) {
    const struct {
        const char* what;
        int message;                            // -1: an update
        uint64_t after;
        bool gunHasBrain;
    } cases[] = {
        {"finished by the gun", -1, Ids::DEATH, true},
        {"released by the gun", Msg::MSG_RELEASED, Ids::ROAM, false},
        {"hit", Msg::MSG_HIT, Ids::HURT, false},
        {"killed", Msg::MSG_KILLED, Ids::DEATH, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cZombie* zombie = Zombie(ZOMBIE_NORMAL);
        cWeapon& gun = Weapon(0, cWeaponTypeInfo::TYPE_BRAINGUN, player0);
        player0->SetForcedStrafe(false);
        zombie->mBrain.HandleMessage(Msg::MSG_BRAIN_GUN, (uintptr_t)&gun);
        ASSERT_TRUE(zombie->mBrain.IsIn(Ids::BRAIN_SUCKED));
        EXPECT_EQ(gun.GetSuckedZombie().Get(), zombie);
        EXPECT_TRUE(player0->IsForcedStrafe());
        if (c.message < 0) {
            zombie->mBrain.Update(1.0f / 60.0f);
        } else {
            int32_t anim = 16;
            zombie->mBrain.HandleMessage((uint32_t)c.message,
                                         c.message == Msg::MSG_KILLED ? (uintptr_t)&anim : (uintptr_t)0);
            if (c.message == Msg::MSG_RELEASED) {
                gun.ClearBraingunSuckTarget();   // the gun lets go as it sends the release
            }
        }
        EXPECT_TRUE(zombie->mBrain.IsIn(c.after));
        EXPECT_FALSE(gun.GetSuckedZombie().IsValid());
        EXPECT_FALSE(player0->IsForcedStrafe());
        EXPECT_EQ(!gun.HasNoBrain(), c.gunHasBrain);
        if (c.message < 0) {
            EXPECT_LE(zombie->mHealth, 0.0f);
        }
    }
}
