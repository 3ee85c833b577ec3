// The weapon entity over the demo content's models (the weapon manager loaded with every pool made): where a
// weapon's model and marker come from and go back to, the dynamite kinds' pools, and the muzzle the shots leave.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/player/cPlayer.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/character/cModelInstance.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/player/weapons/tests/cWeaponContent.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

using Types = cWeaponTypeInfo;

// The shots launched, kept whole.
class cModelShotCatcher final : public cNullProjectiles {
public:
    // The comma operator stores a copy of the shot and then answers true, so the weapon sees each
    // launch as accepted and a test can read the shots back in firing order.
    bool LaunchProjectile(const cProjectileShot& shot) override { return shots.push_back(shot), true; }
    std::vector<cProjectileShot> shots;
};

// Walks the whole capacity of the pool and compares addresses, so it tells which pool an instance
// belongs to, not whether it is taken at the moment. The tests pair it with the free counts for
// that.
bool IsItemOf(const cModelPool& pool, const cModelItem* item) {
    for (int32_t i = 0; i < pool.GetCapacity(); ++i) {
        if (pool.GetItem(i) == item) {
            return true;
        }
    }
    return false;
}

} // namespace

class cWeaponModelTest : public ::testing::Test {
protected:
    // The order matters: the content starts before the manager is made, the manager is bound and
    // reset before it loads, and the record count is checked last, so a failed load stops the test
    // here and not at some later null model.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(content.Start());
        manager = std::make_unique<cWeaponManager>();
        cWeaponBinding binding = content.Binding();
        // The catcher has to replace the projectile role before Bind is called with the binding,
        // as the shots are read from it in the muzzle test.
        binding.roles.projectiles = &catcher;
        manager->Bind(binding);
        manager->Reset();
        ASSERT_NO_FATAL_FAILURE(content.Load(*manager, nullptr));
        ASSERT_EQ(manager->GetData().GetCount(), Types::TYPE_COUNT);
        holder.Init(1, nullptr, PVector3(2.0f, 0.0f, 3.0f));
    }
    // The tweakable is a global that outlives the fixture. One test sets it to Remote, and without
    // the reset later dynamite would start with that kind.
    void TearDown() override {
        content.Stop(manager);
        tweak::acDefaultDynamite.Reset();
    }

    // Gives a bare pointer, or null when the manager returned no valid handle, so callers assert
    // on it first. The weapon stays in the manager's pool, and a test that wants it released goes
    // through HandleOf.
    cWeapon* Create(int32_t type) {
        const cWeaponManager::cPool::Handle handle = manager->CreateWeaponOfType(PVector3(1.0f, 0.0f, 1.0f), type);
        return handle.IsValid() ? handle.Get() : nullptr;
    }

    cWeaponContent content;
    cModelShotCatcher catcher;
    std::unique_ptr<cWeaponManager> manager;
    cPlayer holder;
};

TEST_F(cWeaponModelTest, AWeaponTakesItsModelAndMarkerFromItsTypesPoolsAndGivesThemBack) {
    cModelPool& models = manager->GetWeaponModels(Types::TYPE_SHOTGUN);
    cModelPool& markers = manager->GetMarkerModels(Types::TYPE_SHOTGUN);
    // The free counts are noted before any weapon is made, so the checks below compare against
    // them and do not depend on how large the demo content makes the pools.
    const int32_t freeModels = models.GetFreeCount();
    const int32_t freeMarkers = markers.GetFreeCount();
    ASSERT_GT(freeModels, 0);
    ASSERT_GT(freeMarkers, 0);

    cWeapon* weapon = Create(Types::TYPE_SHOTGUN);
    ASSERT_NE(weapon, nullptr);
    EXPECT_TRUE(IsItemOf(models, weapon->GetModel()));
    EXPECT_TRUE(IsItemOf(markers, weapon->GetMarker()));
    EXPECT_EQ(models.GetFreeCount(), freeModels - 1);
    EXPECT_EQ(markers.GetFreeCount(), freeMarkers - 1);
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_SHOTGUN), 1);

    // Picked up: the marker goes back at once and a held weapon never takes one again.
    weapon->AttachToHolder(&holder);
    EXPECT_EQ(weapon->GetMarker(), nullptr);
    EXPECT_EQ(markers.GetFreeCount(), freeMarkers);
    EXPECT_FALSE(weapon->IsGlowActive());
    weapon->Update(0.1f);
    EXPECT_EQ(markers.GetFreeCount(), freeMarkers);

    // The marker already went back at pick-up, so this release has the model left to return. The
    // live count falls with it, which keeps it level with the weapons that exist.
    manager->ReleaseWeapon(manager->HandleOf(weapon));
    EXPECT_EQ(models.GetFreeCount(), freeModels);
    EXPECT_EQ(manager->GetLiveCount(Types::TYPE_SHOTGUN), 0);
}

TEST_F(cWeaponModelTest, DynamiteTakesItsModelByKindAndSwapsPoolsWhenTheKindChanges) {
    // The order has to match the DYNAMITE_ kind values, because expectTaken uses the kind as the
    // index into this array and into full.
    cModelPool* pools[3] = {&manager->GetWeaponModels(Types::TYPE_DYNAMITE), &manager->GetFlamableModels(),
                            &manager->GetRemoteModels()};
    int32_t full[3];
    for (int32_t kind = 0; kind < 3; ++kind) {
        full[kind] = pools[kind]->GetFreeCount();
        ASSERT_GT(full[kind], 0) << kind;
    }
    // Checks all three pools, not just the one in use: exactly the pool of the taken kind may be
    // one short. After a change from fuse to remote the counts must be full[0], full[1] and
    // full[2] - 1, which fails if the fuse model was kept or a second one was taken.
    auto expectTaken = [&](int32_t taken, const cWeapon* weapon) {
        for (int32_t kind = 0; kind < 3; ++kind) {
            EXPECT_EQ(pools[kind]->GetFreeCount(), full[kind] - (kind == taken ? 1 : 0)) << kind;
        }
        EXPECT_EQ(weapon->GetDynamiteKind(), taken);
        EXPECT_TRUE(IsItemOf(*pools[taken], weapon->GetModel()));
    };

    cWeapon* dynamite = Create(Types::TYPE_DYNAMITE);
    ASSERT_NE(dynamite, nullptr);
    expectTaken(cWeapon::DYNAMITE_FUSE, dynamite);
    EXPECT_EQ(dynamite->GetCharge(), 0.0f);
    dynamite->SetDynamiteKind(cWeapon::DYNAMITE_REMOTE);
    expectTaken(cWeapon::DYNAMITE_REMOTE, dynamite);
    dynamite->SetDynamiteKind(cWeapon::DYNAMITE_FLAMABLE);
    expectTaken(cWeapon::DYNAMITE_FLAMABLE, dynamite);
    dynamite->SetDynamiteKind(3);           // no such kind
    expectTaken(cWeapon::DYNAMITE_FLAMABLE, dynamite);
    // The dynamite was made as a fuse but is flamable by now. The release must return the model to
    // the pool of its present kind, or two of the three counts would be off.
    manager->ReleaseWeapon(manager->HandleOf(dynamite));
    for (int32_t kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(pools[kind]->GetFreeCount(), full[kind]) << kind;
    }

    // Only dynamite has kinds; the tweakable names the kind a new one starts with.
    cWeapon* gun = Create(Types::TYPE_GUN);
    ASSERT_NE(gun, nullptr);
    // The gun's model is remembered by address, so the check also catches a model that was given
    // back and replaced by another.
    const cModelInstance* model = gun->GetModel();
    gun->SetDynamiteKind(cWeapon::DYNAMITE_REMOTE);
    EXPECT_EQ(gun->GetModel(), model);
    EXPECT_EQ(pools[2]->GetFreeCount(), full[2]);
    // Set before the next dynamite is created, as the kind is picked while the weapon is set up.
    // The gun from above is still live, but it holds no model of these three pools, so
    // expectTaken's counts still fit.
    tweak::acDefaultDynamite.SetString("Remote", false);
    cWeapon* remote = Create(Types::TYPE_DYNAMITE);
    ASSERT_NE(remote, nullptr);
    expectTaken(cWeapon::DYNAMITE_REMOTE, remote);
}

// Fires in three frames in a row and keeps the origin of the first shot of each. The first two
// must start at the hand and the third at the model's muzzle node, exactly where the node stands.
TEST_F(cWeaponModelTest, ShotsLeaveFromTheHandForTwoFramesThenFromTheMuzzle) {
    cWeapon* gun = Create(Types::TYPE_GUN);
    ASSERT_NE(gun, nullptr);
    // The node is looked up by the name in the type table's row, so the demo gun's model and the
    // table have to agree on it. Without the node the last three checks would have nothing to
    // compare with.
    PNode* muzzle = gun->GetModel()->GetNamedNode(Types::ROWS[Types::TYPE_GUN].muzzleBone);
    ASSERT_NE(muzzle, nullptr) << "the demo gun's muzzle node";
    gun->AttachToHolder(&holder);
    gun->SetVisible(true);
    gun->SetActive(true, 0);
    // The holder has no body: its own matrix is the hand, facing +z at (2, 0, 3).
    const PVector3 hand = PVector3(2.0f, 0.0f, 3.0f) + PVector3(0.0f, 0.15f, 0.0f) - PVector3(0.0f, 0.0f, 0.15f);
    // The catcher is emptied before each update, so shots[0] is the first shot of that very frame.
    // The step of 0.26 s is long enough for the demo gun to fire in each of the three frames,
    // which the assertion confirms.
    std::vector<PVector3> origins;
    for (int frame = 0; frame < 3; ++frame) {
        catcher.shots.clear();
        gun->Update(0.26f);
        ASSERT_FALSE(catcher.shots.empty()) << frame;
        origins.push_back(catcher.shots[0].position);
    }
    // Column 3 of the world matrix is the node's position. It is read after the updates, when the
    // gun has been placed in the holder's hand.
    const PVector4 atMuzzle = muzzle->getWorldMatrix().getCol(3);
    // The hand is worked out separately above as (2, 0.15, 2.85), so it gets a small tolerance.
    // The muzzle position should arrive unchanged and is compared exactly.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_NEAR(origins[frame].x, hand.x, 1e-5f) << frame;
        EXPECT_NEAR(origins[frame].y, hand.y, 1e-5f) << frame;
        EXPECT_NEAR(origins[frame].z, hand.z, 1e-5f) << frame;
    }
    EXPECT_EQ(origins[2].x, atMuzzle.x);
    EXPECT_EQ(origins[2].y, atMuzzle.y);
    EXPECT_EQ(origins[2].z, atMuzzle.z);
}
