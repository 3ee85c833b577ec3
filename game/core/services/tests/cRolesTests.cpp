#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector2.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// The null services are what the program runs with before the subsystems land: every polled step is done,
// every question answered empty, and nothing they hand out can be dereferenced by mistake.
TEST(cNullServicesTest, StepsAreDoneAndAnswersEmpty) {
    cNullPlayerServices players;
    cNullZombieServices zombies;
    cNullWorldObjectServices world;
    cNullUIServices ui;
    const VRDX::PVector3 origin(0.0f);

    EXPECT_TRUE(players.LoadPlayerAssets());
    EXPECT_TRUE(players.WeaponLoadAssets(nullptr));
    EXPECT_TRUE(players.ProjectileLoadAssets());
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    EXPECT_EQ(players.GetPlayer(1), nullptr);
    EXPECT_TRUE(zombies.ZombieLoadAssets(nullptr));
    EXPECT_EQ(zombies.AsZombie(nullptr), nullptr);
    EXPECT_TRUE(world.ParticleLoad(nullptr));
    EXPECT_TRUE(world.PropLoadAssets(nullptr));
    EXPECT_TRUE(world.PickupLoadAssets(nullptr));
    EXPECT_TRUE(world.GibLoadAssets());
    EXPECT_TRUE(world.FireClear());
    EXPECT_TRUE(world.StartRain(nullptr));
    EXPECT_TRUE(world.PlayerLightsLoad());
    EXPECT_EQ(world.SpawnProp(4, origin, origin, 0).record, nullptr);
    EXPECT_FALSE(world.HasDefendedObject());
    EXPECT_EQ(world.AllocGib().record, nullptr);
    EXPECT_EQ(world.GetCellFire(3), nullptr);
    EXPECT_EQ(world.AddShadowDecal(origin), nullptr);
    EXPECT_EQ(world.CreateEffect(0, VRDX::PMatrix4(), 1.0f), nullptr);
    EXPECT_EQ(world.Start(nullptr, 0, origin, 0, nullptr, origin, false, 0.0f), -1);
    EXPECT_TRUE(ui.DefineTextStyles());
    EXPECT_TRUE(ui.LoadFrontEndImagesTask());
    EXPECT_TRUE(ui.UnloadGameImageSets());
    EXPECT_TRUE(ui.LoadGameImagesTask());
    EXPECT_FALSE(ui.IsLayoutEditorEditing());
    VRDX::PVector2 point(5.0f, 5.0f);
    ui.WorldToScreen(point, 1.0f, 2.0f, 3.0f, 1);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);

    // Every pool is empty and every walk over it does nothing.
    cPoolControl* pools[] = {&players.GetPlayerPool(), &players.GetWeaponPool(), &players.GetProjectilePool(),
                             &zombies.GetZombiePool(),  &world.GetPropPool(),    &world.GetPickupPool(),
                             &world.GetFirePool(),      &world.GetGibPool()};
    for (cPoolControl* pool : pools) {
        pool->Update(0.1f);
        pool->PreUpdate(0.1f);
        EXPECT_TRUE(pool->ReleaseAll());
        pool->Clear();
        EXPECT_EQ(pool->Count(), 0);
    }
    cSpawnManager* managers[] = {&players.GetWeaponManager(), &zombies.GetZombieManager(), &world.GetPropManager(),
                                 &world.GetPickupManager()};
    for (cSpawnManager* manager : managers) {
        manager->Notify(nullptr);
        manager->ResetSpawnQueue();
        manager->UpdateSpawnQueue(0.1f);
    }
}

// The doubles log every call, in order, across the four subsystems.
TEST(cRecordingServicesTest, OneLogKeepsTheOrderAcrossSubsystems) {
    cCallLog log;
    cRecordingPlayerServices players(log);
    cRecordingZombieServices zombies(log);
    cRecordingWorldObjectServices world(log);
    cRecordingUIServices ui(log);

    zombies.GetZombiePool().PreUpdate(0.5f);
    zombies.ZombieUpdate(0.5f);
    zombies.GetZombieManager().UpdateSpawnQueue(0.5f);
    players.UpdatePlayers(0.5f, nullptr);
    players.CollectWeapons(0.5f);
    world.GetPropManager().UpdateSpawnQueue(0.5f);
    world.GetPropPool().Update(0.5f);
    world.UpdateRain(nullptr, 0.5f);
    ui.SetColour(2, 1, 1.0f, 0.5f, 0.25f, 1.0f);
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

TEST(cRecordingServicesTest, RecordsKeepWhatTheGameCoreWrites) {
    cCallLog log;
    cRecordingPlayerServices players(log);
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    players.players[1].live = true;
    cPlayer* player = players.GetPlayer(1);
    ASSERT_NE(player, nullptr);
    players.SetFrozen(player, true);
    players.SetLives(player, 3);
    players.SetDynamiteKind(players.GetInventory(player), 0);
    players.Die(players.GetCharacter(player), 0);
    EXPECT_TRUE(players.IsFrozen(player));
    EXPECT_EQ(players.GetLives(player), 3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"SetFrozen player1 1", "SetLives player1 3",
                                                   "SetDynamiteKind inventory1 0", "Die character1 0"}));

    // Polled steps answer "not yet" as often as asked.
    log.notYet["LoadPlayerAssets"] = 2;
    EXPECT_FALSE(players.LoadPlayerAssets());
    EXPECT_FALSE(players.LoadPlayerAssets());
    EXPECT_TRUE(players.LoadPlayerAssets());

    // A zombie met as an entity, and the alert the entity code sends it.
    cRecordingZombieServices zombies(log);
    int entity = 0;
    zombies.MakeZombie(2, (cEntity*)&entity);
    EXPECT_EQ(zombies.AsZombie((cEntity*)&log), nullptr);
    cZombie* zombie = zombies.AsZombie((cEntity*)&entity);
    ASSERT_EQ(zombie, zombies.GetZombie(2));
    log.Clear();
    zombies.SendBrainMessage(zombie, 5, 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"SendBrainMessage zombie2 5 0"});

    // Props spawned by the double are alive until destroyed or re-used.
    cRecordingWorldObjectServices world(log);
    cPoolHandle<cProp> prop = world.SpawnProp(4, VRDX::PVector3(1.0f, 2.0f, 3.0f), VRDX::PVector3(0.0f), 0);
    EXPECT_TRUE(world.IsPropAlive(prop));
    world.props[0].destroyed = true;
    EXPECT_FALSE(world.IsPropAlive(prop));
    EXPECT_EQ(log.calls.back(), "SpawnProp 4 (1,2,3) (0,0,0) 0");
}

} // namespace
