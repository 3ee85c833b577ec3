#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector2.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// Every pointer of a roles record, in member order.
std::vector<const void*> Pointers(const cRoles& roles) {
    static_assert(sizeof(cRoles) % sizeof(void*) == 0, "cRoles holds role pointers only");
    std::vector<const void*> pointers(sizeof(cRoles) / sizeof(void*));
    std::memcpy(pointers.data(), &roles, sizeof(cRoles));
    return pointers;
}

// The null and recording sets bind every role, each to an object of its own.
TEST(cRolesTest, NullAndRecordingSetsBindEveryRole) {
    cNullRoles nulls;
    cCallLog log;
    cRecordingRoles recording(log);
    for (const cRoles& roles : {nulls.Roles(), recording.Roles()}) {
        const std::vector<const void*> pointers = Pointers(roles);
        EXPECT_EQ(pointers.size(), 18u);
        for (size_t i = 0; i < pointers.size(); ++i) {
            EXPECT_NE(pointers[i], nullptr) << "role " << i;
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(pointers[i], pointers[j]) << "roles " << j << " and " << i;
            }
        }
    }
    EXPECT_TRUE(log.calls.empty());             // binding calls nothing
}

// The null roles are what the program runs with before the subsystems land: every polled step is done,
// every question answered empty, and nothing they hand out can be dereferenced by mistake.
TEST(cNullRolesTest, StepsAreDoneAndAnswersEmpty) {
    cNullRoles nulls;
    const VRDX::PVector3 origin(0.0f);

    EXPECT_TRUE(nulls.roster.LoadPlayerAssets());
    EXPECT_TRUE(nulls.weapons.WeaponLoadAssets(nullptr));
    EXPECT_TRUE(nulls.projectiles.ProjectileLoadAssets());
    EXPECT_EQ(nulls.roster.GetPlayer(0), nullptr);
    EXPECT_EQ(nulls.roster.GetPlayer(1), nullptr);
    EXPECT_TRUE(nulls.zombies.ZombieLoadAssets(nullptr));
    EXPECT_EQ(nulls.zombies.AsZombie(nullptr), nullptr);
    EXPECT_TRUE(nulls.effects.ParticleLoad(nullptr));
    EXPECT_TRUE(nulls.props.PropLoadAssets(nullptr));
    EXPECT_TRUE(nulls.pickups.PickupLoadAssets(nullptr));
    EXPECT_TRUE(nulls.gibs.GibLoadAssets());
    EXPECT_TRUE(nulls.fires.FireClear());
    EXPECT_TRUE(nulls.weather.StartRain(nullptr));
    EXPECT_TRUE(nulls.playerLights.PlayerLightsLoad());
    EXPECT_EQ(nulls.props.SpawnProp(4, origin, origin, 0).record, nullptr);
    EXPECT_FALSE(nulls.props.HasDefendedObject());
    EXPECT_EQ(nulls.gibs.AllocGib().record, nullptr);
    EXPECT_EQ(nulls.fires.GetCellFire(3), nullptr);
    EXPECT_EQ(nulls.decals.AddShadowDecal(origin), nullptr);
    EXPECT_EQ(nulls.effects.CreateEffect(0, VRDX::PMatrix4(), 1.0f), nullptr);
    EXPECT_EQ(nulls.effects.Start(nullptr, 0, origin, 0, nullptr, origin, false, 0.0f), -1);
    EXPECT_TRUE(nulls.textStyles.DefineTextStyles());
    EXPECT_TRUE(nulls.imageSets.LoadFrontEndImagesTask());
    EXPECT_TRUE(nulls.imageSets.UnloadGameImageSets());
    EXPECT_TRUE(nulls.imageSets.LoadGameImagesTask());
    EXPECT_FALSE(nulls.hud.IsLayoutEditorEditing());
    VRDX::PVector2 point(5.0f, 5.0f);
    nulls.hud.WorldToScreen(point, 1.0f, 2.0f, 3.0f, 1);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);

    // Every pool is empty and every walk over it does nothing.
    cPoolControl* pools[] = {&nulls.roster.GetPlayerPool(), &nulls.weapons.GetWeaponPool(),
                             &nulls.projectiles.GetProjectilePool(), &nulls.zombies.GetZombiePool(),
                             &nulls.props.GetPropPool(), &nulls.pickups.GetPickupPool(),
                             &nulls.fires.GetFirePool(), &nulls.gibs.GetGibPool()};
    for (cPoolControl* pool : pools) {
        pool->Update(0.1f);
        pool->PreUpdate(0.1f);
        EXPECT_TRUE(pool->ReleaseAll());
        pool->Clear();
        EXPECT_EQ(pool->Count(), 0);
    }
    cSpawnManager* managers[] = {&nulls.weapons.GetWeaponManager(), &nulls.zombies.GetZombieManager(),
                                 &nulls.props.GetPropManager(), &nulls.pickups.GetPickupManager()};
    for (cSpawnManager* manager : managers) {
        manager->Notify(nullptr);
        manager->ResetSpawnQueue();
        manager->UpdateSpawnQueue(0.1f);
    }
}

// The recording forms log every call, in order, across the roles of the four subsystems.
TEST(cRecordingRolesTest, OneLogKeepsTheOrderAcrossRoles) {
    cCallLog log;
    cRecordingRoles roles(log);

    roles.zombies.GetZombiePool().PreUpdate(0.5f);
    roles.zombies.ZombieUpdate(0.5f);
    roles.zombies.GetZombieManager().UpdateSpawnQueue(0.5f);
    roles.roster.UpdatePlayers(0.5f, nullptr);
    roles.weapons.CollectWeapons(0.5f);
    roles.props.GetPropManager().UpdateSpawnQueue(0.5f);
    roles.props.GetPropPool().Update(0.5f);
    roles.weather.UpdateRain(nullptr, 0.5f);
    roles.textStyles.SetColour(2, 1, 1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(log.calls, (std::vector<std::string>{
                             "ZombiePool PreUpdate 0.5",
                             "ZombieUpdate 0.5",
                             "ZombieManager UpdateSpawnQueue 0.5",
                             "UpdatePlayers 0.5 null",
                             "CollectWeapons 0.5",
                             "PropManager UpdateSpawnQueue 0.5",
                             "PropPool Update 0.5",
                             "UpdateRain null 0.5",
                             "SetColour 2 1 1 0.5 0.25 1",
                         }));
}

TEST(cRecordingRolesTest, RecordsKeepWhatTheGameCoreWrites) {
    cCallLog log;
    cRecordingRoles roles(log);
    cRecordingRoster& players = roles.roster;
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    players.players[1].live = true;
    cPlayer* player = players.GetPlayer(1);
    ASSERT_NE(player, nullptr);
    players.SetFrozen(player, true);
    players.SetLives(player, 3);
    roles.weapons.SetDynamiteKind(players.GetInventory(player), 0);
    roles.weapons.SetDynamiteCount(players.GetInventory(player), 4);
    players.Die(players.GetCharacter(player), 0);
    EXPECT_TRUE(players.IsFrozen(player));
    EXPECT_EQ(players.GetLives(player), 3);
    EXPECT_EQ(roles.weapons.inventories[1].dynamiteSticks, 4);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"SetFrozen player1 1", "SetLives player1 3", "SetDynamiteKind inventory1 0",
                                        "SetDynamiteCount inventory1 4", "Die character1 0"}));

    // Polled steps answer "not yet" as often as asked.
    log.notYet["LoadPlayerAssets"] = 2;
    EXPECT_FALSE(players.LoadPlayerAssets());
    EXPECT_FALSE(players.LoadPlayerAssets());
    EXPECT_TRUE(players.LoadPlayerAssets());

    // A zombie met as an entity, and the alert the entity code sends it.
    int entity = 0;
    roles.zombies.MakeZombie(2, (cEntity*)&entity);
    EXPECT_EQ(roles.zombies.AsZombie((cEntity*)&log), nullptr);
    cZombie* zombie = roles.zombies.AsZombie((cEntity*)&entity);
    ASSERT_EQ(zombie, roles.zombies.GetZombie(2));
    log.Clear();
    roles.zombies.SendBrainMessage(zombie, 5, 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"SendBrainMessage zombie2 5 0"});

    // Props spawned by the recording form are alive until destroyed or re-used.
    cPoolHandle<cProp> prop = roles.props.SpawnProp(4, VRDX::PVector3(1.0f, 2.0f, 3.0f), VRDX::PVector3(0.0f), 0);
    EXPECT_TRUE(roles.props.IsPropAlive(prop));
    roles.props.props[0].destroyed = true;
    EXPECT_FALSE(roles.props.IsPropAlive(prop));
    EXPECT_EQ(log.calls.back(), "SpawnProp 4 (1,2,3) (0,0,0) 0");
}

} // namespace
