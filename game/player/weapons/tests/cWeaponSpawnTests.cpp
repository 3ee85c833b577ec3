// The weapon spawn points over the demo content (the weapon manager loaded with every pool made): the weapon
// sets' replacement types, the limit of live weapons per type, a re-spawn giving its old weapon back first, the
// script's weapon records reaching a point through the spawn queue, and a lying weapon turning above its marker.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/tests/cWeaponContent.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using VRDX::Tools::ScriptWriter;

using namespace VRDX;

namespace {

using Types = cWeaponTypeInfo;

// Weapon points 10 to 20 in cells (column i, row 3); the root spawns a GUN at point 12 when the script is
// notified (the record carries no interval: at once).
std::vector<uint32_t> WeaponSpawnScript() {
    ScriptWriter script;
    for (int32_t i = 10; i <= 20; ++i) {
        ScriptWriter::Object record;
        record.kind = 2;
        record.spawnPoint = i;
        record.column = i;
        record.row = 3;
        script.addObject(0, record);
    }
    ScriptWriter::Spawn gun;
    gun.kind = 1;
    gun.weaponType = Types::TYPE_GUN;
    gun.placement = 11;
    gun.spawnPoint = 12;
    script.addSpawn(0, gun);
    const std::string bytes = script.bytes();
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

cSpawnRecord WeaponRecord(int32_t type) {
    cSpawnRecord record{};
    record.kind = 1;
    record.weaponType = type;
    record.placement = 11;
    return record;
}

class cWeaponSpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(content.Start());
        words = WeaponSpawnScript();
        ASSERT_TRUE(image.Read(words.data(), words.size() * 4, "weapon points"));
        manager = std::make_unique<cWeaponManager>();
        manager->Bind(content.Binding());
    }

    void TearDown() override {
        content.Stop(manager);
        tweak::iWeaponSet.SetInt(0, false);
    }

    // Reset (which takes iWeaponSet) and the whole level load, the worker running every queued job each frame.
    void Load() {
        manager->Reset();
        ASSERT_NO_FATAL_FAILURE(LoadLevel());
    }

    // The level load alone, as for a level after the first.
    void LoadLevel() {
        ASSERT_NO_FATAL_FAILURE(content.Load(*manager, &image.GetRoot()));
        ASSERT_EQ(manager->GetData().GetCount(), Types::TYPE_COUNT);
    }

    cWeaponSpawnPoint& Point(int32_t i) { return manager->GetWeaponSpawnPoint(i); }

    cWeaponContent content;
    std::vector<uint32_t> words;
    cScriptImage image;
    std::unique_ptr<cWeaponManager> manager;
};

TEST_F(cWeaponSpawnTest, SetTwoTurnsABatIntoEachOfItsFourGunsAboutEquallyOften) {
    tweak::iWeaponSet.SetInt(2, false);
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(manager->GetWeaponSet(), 2);
    seedRandom(4000);
    int32_t counts[Types::TYPE_COUNT] = {};
    const int32_t spawns = 4000;
    for (int32_t i = 0; i < spawns; ++i) {
        (void)Point(10).Spawn(WeaponRecord(Types::TYPE_BASEBALLBAT));
        const cPoolHandle<cWeapon>& weapon = Point(10).GetWeapon();
        ASSERT_TRUE(weapon.IsValid()) << i;
        ASSERT_EQ(weapon.Get()->GetSpawnPoint(), &Point(10));
        ++counts[weapon.Get()->GetType()];
    }
    for (int32_t type : {Types::TYPE_GUN, Types::TYPE_GATLINGUN, Types::TYPE_SHOTGUN, Types::TYPE_MACHINEGUN}) {
        EXPECT_NEAR(counts[type], spawns / 4, spawns / 20) << Types::ROWS[type].name;
    }
    EXPECT_EQ(counts[Types::TYPE_BASEBALLBAT], 0);
    // A type of the set is taken as it comes.
    (void)Point(11).Spawn(WeaponRecord(Types::TYPE_SHOTGUN));
    ASSERT_TRUE(Point(11).GetWeapon().IsValid());
    EXPECT_EQ(Point(11).GetWeapon().Get()->GetType(), Types::TYPE_SHOTGUN);
    // Each re-spawn gave the last weapon back: two live.
    EXPECT_EQ(manager->GetPool().Count(), 2);
}

TEST_F(cWeaponSpawnTest, AnEleventhLiveWeaponOfATypeIsNeverSpawned) {
    ASSERT_NO_FATAL_FAILURE(Load());
    for (int32_t i = 10; i <= 20; ++i) {
        EXPECT_FALSE(Point(i).Spawn(WeaponRecord(Types::TYPE_GATLINGUN))) << "a point stays active";
        EXPECT_EQ(Point(i).GetWeapon().IsValid(), i < 20) << i;
    }
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GATLINGUN), 10);
    EXPECT_EQ(manager->GetPool().Count(), 10);
    EXPECT_FALSE(manager->CanSpawnType(Types::TYPE_GATLINGUN));
    EXPECT_EQ(manager->CreateWeapon(Types::TYPE_GATLINGUN, PVector3()), nullptr);
    // Another type is not held back, and a released one makes room again.
    (void)Point(20).Spawn(WeaponRecord(Types::TYPE_GUN));
    EXPECT_TRUE(Point(20).GetWeapon().IsValid());
    manager->ReleaseWeapon(Point(10).GetWeapon());
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GATLINGUN), 9);
    (void)Point(20).Spawn(WeaponRecord(Types::TYPE_GATLINGUN));
    EXPECT_TRUE(Point(20).GetWeapon().IsValid());
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GATLINGUN), 10);
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GUN), 0) << "the point's GUN went back first";
}

TEST_F(cWeaponSpawnTest, ARespawnGivesTheOldWeaponBackFirst) {
    ASSERT_NO_FATAL_FAILURE(Load());
    (void)Point(15).Spawn(WeaponRecord(Types::TYPE_CHAINSAW));
    const cPoolHandle<cWeapon> first = Point(15).GetWeapon();
    ASSERT_TRUE(first.IsValid());
    // The middle of the point's cell (column 15, row 3 of 2-unit cells), raised half a unit.
    const PVector3 at = first.Get()->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 31.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, 7.0f);
    cModelInstance* model = first.Get()->GetModel();
    EXPECT_NE(model, nullptr);
    const int32_t freeModels = manager->GetWeaponModels(Types::TYPE_CHAINSAW).GetFreeCount();

    (void)Point(15).Spawn(WeaponRecord(Types::TYPE_CHAINSAW));
    EXPECT_FALSE(first.IsValid()) << "the old weapon was released";
    ASSERT_TRUE(Point(15).GetWeapon().IsValid());
    EXPECT_EQ(manager->GetPool().Count(), 1);
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_CHAINSAW), 1);
    EXPECT_EQ(manager->GetWeaponModels(Types::TYPE_CHAINSAW).GetFreeCount(), freeModels)
        << "its model went back before the new one was taken";

    // A type outside the table still gives the old weapon back, and makes nothing.
    (void)Point(15).Spawn(WeaponRecord(13));
    EXPECT_FALSE(Point(15).GetWeapon().IsValid());
    EXPECT_EQ(manager->GetPool().Count(), 0);
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_CHAINSAW), 0);
}

TEST_F(cWeaponSpawnTest, WeaponsLeftFromTheLastLevelGiveTheirModelsBackAtTheNextLoad) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const int32_t freeModels = manager->GetWeaponModels(Types::TYPE_SHOTGUN).GetFreeCount();
    const int32_t freeMarkers = manager->GetMarkerModels(Types::TYPE_SHOTGUN).GetFreeCount();
    ASSERT_GT(freeModels, 0);
    for (int32_t level = 0; level < 3; ++level) {
        for (int32_t i = 10; i < 15; ++i) {
            (void)Point(i).Spawn(WeaponRecord(Types::TYPE_SHOTGUN));
            ASSERT_TRUE(Point(i).GetWeapon().IsValid()) << "level " << level << " point " << i;
        }
        ASSERT_NO_FATAL_FAILURE(LoadLevel());
        EXPECT_EQ(manager->GetPool().Count(), 0);
        EXPECT_EQ(manager->GetLiveCount(Types::TYPE_SHOTGUN), 0);
        EXPECT_EQ(manager->GetWeaponModels(Types::TYPE_SHOTGUN).GetFreeCount(), freeModels) << level;
        EXPECT_EQ(manager->GetMarkerModels(Types::TYPE_SHOTGUN).GetFreeCount(), freeMarkers) << level;
    }
}

TEST_F(cWeaponSpawnTest, TheScriptsWeaponRecordsReachTheirPointThroughTheSpawnQueue) {
    ASSERT_NO_FATAL_FAILURE(Load());
    tweak::iLevelCounter.SetInt(0, false);
    manager->SetLevelScript(&tweak::iLevelCounter);
    ASSERT_TRUE(Point(12).GetWeapon().IsValid());
    EXPECT_EQ(Point(12).GetWeapon().Get()->GetType(), Types::TYPE_GUN);
    EXPECT_EQ(manager->GetPool().Count(), 1);
    // The world's frame: pool update, spawn queue, collection; with nobody to collect it the weapon lies on.
    manager->Update(0.1f);
    manager->UpdateSpawnQueue(0.1f);
    manager->CollectWeapons(0.1f);
    EXPECT_TRUE(Point(12).GetWeapon().IsValid());
    manager->Spawn(PVector3(), cSpawnParameters{Types::TYPE_GUN, 0});
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GUN), 2) << "the head's slot 0 makes the type as asked";
    manager->ReleaseAll();
    EXPECT_EQ(manager->GetPool().Count(), 0);
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_GUN), 0);
}

TEST_F(cWeaponSpawnTest, ALyingWeaponTurnsHalfATurnASecondAndItsMarkerTheOtherWay) {
    ASSERT_NO_FATAL_FAILURE(Load());
    (void)Point(13).Spawn(WeaponRecord(Types::TYPE_SHOTGUN));
    ASSERT_TRUE(Point(13).GetWeapon().IsValid());
    const cWeapon& weapon = *Point(13).GetWeapon().Get();
    for (int32_t frame = 0; frame < 10; ++frame) {
        manager->Update(0.05f);
    }
    EXPECT_NEAR(weapon.GetSpinAngle(), 0.5f * 3.1415927f, 1e-4f) << "radians, growing";
    EXPECT_NEAR(weapon.GetMarkerAngle(), 360.0f - 2.5f, 1e-3f) << "degrees, falling";
    // 72 seconds bring the marker round to 360 again.
    for (int32_t frame = 0; frame < 719; ++frame) {
        manager->Update(0.1f);
    }
    EXPECT_GT(weapon.GetMarkerAngle(), 0.0f);
    EXPECT_LE(weapon.GetMarkerAngle(), 360.0f);
}

} // namespace
