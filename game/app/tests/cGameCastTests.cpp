// The cast on ARENA1 in play, loaded through the world from the generated content with the zombie manager: the
// zombies stay on walkable cells while they roam, their models (from the manager's zombie pool) come back to the
// pool, they pursue a player that alerts them, and the players stand on the level's start cell with their
// character models in the scene.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/app/cGameCast.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/game/cGame.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/script/cScriptRecords.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/world/cWorld.h"
#include "game/player/character/cModelInstance.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cStandinCollision.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const char* const LEVEL = "Assets/GameData/Levels/Scripts/Level1_free.bin";
const float DT = 1.0f / 60.0f;
const int32_t ZOMBIES = cZombieManager::ZOMBIE_COUNT;
const int32_t ZOMBIE_ASSET = 1;

bool IsWalkable(const cLevel& level, const PVector3& position) {
    const cGridCell* cell = level.GetCellAt(position);
    return cell != nullptr && cell->walkable != 0;
}

const cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4 << 20},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

int32_t ChildCount(const PNode* node) {
    int32_t count = 0;
    for (const PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ++count;
    }
    return count;
}

int32_t AnimationInstanceCount(PDatabaseKey scene) {
    PDatabaseReadLock lock(scene, false);
    int32_t count = 0;
    for (PDatabase::TypeIterator it(lock.get(), &PAnimationNetworkInstanceSimpleHierarchy::staticType);
         it.get() != nullptr; it.next()) {
        ++count;
    }
    return count;
}

// The engine, "GlobalDB" with its root, the asset table and a world over the cast, bound to the game object;
// the level is loaded (and the players made) by Load.
class cGameCastTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        if (gTweakableRegistry.Find("sGridDataPath") == nullptr) {
            ASSERT_TRUE(RegisterCoreTweakables(gTweakableRegistry));
        }
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        {
            PDatabaseWriteLock lock(scene, false);
            lock.get()->markLoaded();
        }
        renderList.SetDatabase(scene);
        assets.Load();
        ASSERT_TRUE(assets.GetRow(ZOMBIE_ASSET)->HasNode());

        ioThread.Init();
        ASSERT_TRUE(heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1));
        ASSERT_TRUE(files.SetRootPath(""));
        cModelPool::cContext models;
        models.assets = &assets;
        models.renderList = &renderList;
        models.ioThread = &ioThread;
        models.files = &files;
        models.heaps = &heaps;
        // Without the world's collision the cast's bodies walk on the level's walkable cells.
        cRoles roles = cast.Roles();
        roles.collision = &collision;
        cast.Bind(models, nullptr, &roles, {}, &manager);
        roles.systems = cast.Roles().systems;   // the zombie manager is the cast's once bound
        cGame::Get().BindRoles(roles);

        cWorldBinding binding;
        binding.roles = roles;
        binding.ioThread = &ioThread;
        binding.files = &files;
        binding.heaps = &heaps;
        binding.renderList = &renderList;
        binding.settings = &settings;
        world.Bind(binding);
        // The cast's two world systems, where the program's order places them among the weather.
        const cWorldSystems systems = binding.roles.systems;
        cWorldSystem* const weather = &world.GetWeatherSystem();
        cWorldSystemOrder order;
        ASSERT_TRUE(order.Add(WORLD_STEP_RESET, {systems.players, systems.zombies, weather}));
        ASSERT_TRUE(order.Add(WORLD_STEP_LOAD, {systems.players, systems.zombies, weather}));
        ASSERT_TRUE(order.Add(WORLD_STEP_UPDATE, {systems.zombies, systems.players, weather}));
        ASSERT_TRUE(order.Add(WORLD_STEP_UNLOAD, {systems.players, systems.zombies, weather}));
        ASSERT_TRUE(order.Add(WORLD_STEP_RELEASE_POOLS, {systems.players, systems.zombies}));
        ASSERT_EQ(order.GetCount(WORLD_STEP_UPDATE), 3) << "the players and the zombies bound";
        world.BindSystems(order);
        cGame::Get().BindLevel(&world.GetLevel());
        world.Init();
        baseline = ChildCount(root);
    }

    void TearDown() override {
        (void)world.Unload();
        cGame::Get().BindLevel(nullptr);
        world.GetLevel().Release();
        engine.stop();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    void Load() {
        bool loaded = false;
        for (int call = 0; call < 400 && !loaded; ++call) {
            loaded = world.Load(LEVEL, false);
            while (ioThread.RunNextJob()) {
            }
        }
        ASSERT_TRUE(loaded);
        // The level start: the players, then a hundred zombies on the level's walkable cells.
        cast.players.SpawnAtLevelStart();
        EXPECT_EQ(manager.GetPool().Count(), 0) << "the zombies come with the start of play";
        Fill();
        renderList.Flush();
    }

    // The k-th zombie on the ((k x 37) mod n)-th of the n walkable cells, off its centre by an amount of its own.
    void Fill() {
        const cLevel& level = Level();
        std::vector<int32_t> walkable;
        for (int32_t cell = 0; cell < level.GetCellCount(); ++cell) {
            if (level.GetCell(cell) != nullptr && level.GetCell(cell)->walkable != 0) {
                walkable.push_back(cell);
            }
        }
        ASSERT_FALSE(walkable.empty());
        for (int32_t k = 0; k < ZOMBIES; ++k) {
            const int32_t cell = walkable[(size_t)((k * 37) % (int32_t)walkable.size())];
            const PVector3 centre = level.CellToWorld(cell % level.GetColumns(), cell / level.GetColumns());
            const PVector3 at(centre.x + 0.1f * (float)(k % 10) - 0.45f, centre.y,
                              centre.z + 0.1f * (float)((k / 10) % 10) - 0.45f);
            ASSERT_TRUE(manager.SpawnZombie(at, 0, 0).IsValid()) << k;
        }
    }

    // One frame of the world; the animation clock moves on as the game's frame moves it.
    void Frame() {
        (void)PTimeController::advanceGlobalTime(DT);
        world.Update(DT);
        renderList.Flush();
    }

    const cLevel& Level() { return world.GetLevel(); }

    char oldFolder[4096] = {};
    Testing::PrintCapture capture;
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    int32_t baseline = 0;
    cRenderList renderList;
    cAssetTable assets;
    cTkIOThread ioThread;
    cHeapManager heaps;
    cTkPCFileDevice files;
    cGameSettings settings;
    cZombieManager manager;
    cGameCast cast;
    cStandinCollision collision;
    cWorld world;
};

TEST_F(cGameCastTest, ZombiesRoamOnWalkableCellsOnly) {
    Load();
    cZombieManager::cPool& zombies = manager.GetPool();
    ASSERT_EQ(zombies.Count(), ZOMBIES);
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        for (int i = 0; i < ZOMBIES; ++i) {
            const cZombie& zombie = zombies.Record(i);
            const PVector3 at = zombie.GetPosition();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.z)) << "zombie " << i << " frame " << frame;
            ASSERT_TRUE(IsWalkable(Level(), at)) << "zombie " << i << " frame " << frame;
            // Listed in the cell it stands in.
            ASSERT_EQ(zombie.GetCell(), Level().WorldToCell(at)) << "zombie " << i << " frame " << frame;
        }
    }
    EXPECT_EQ(Level().GetRefusedAdds(), 0);
    // Every live one that neither spawns nor is dead is a turn target for the players, in slot order; no more
    // than asked for.
    cZombieTarget targets[ZOMBIES + 1];
    ASSERT_EQ(cast.zombies.GetTurnTargets(targets, ZOMBIES + 1), ZOMBIES);
    for (int i = 0; i < ZOMBIES; ++i) {
        EXPECT_EQ(targets[i].position.x, zombies.Record(i).GetPosition().x) << i;
        EXPECT_EQ(targets[i].aimPoint.z, zombies.Record(i).GetAimPoint().z) << i;
    }
    EXPECT_EQ(cast.zombies.GetTurnTargets(targets, 3), 3);
}

TEST_F(cGameCastTest, PooledModelsJoinTheSceneAndComeBackToThePool) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(join("level load ", round));
        const int32_t instancesBefore = AnimationInstanceCount(scene);
        Load();
        cModelPool& models = manager.GetZombieModels();
        ASSERT_EQ(models.GetCapacity(), ZOMBIES);
        EXPECT_EQ(models.GetFreeCount(), 0);
        cZombieManager::cPool& zombies = manager.GetPool();
        for (int i = 0; i < ZOMBIES; ++i) {
            const cModelItem* model = zombies.Record(i).GetModelInstance();
            ASSERT_NE(model, nullptr);
            ASSERT_NE(model->GetNode(), nullptr);
            // A character joins the scene through the compile node that holds its root.
            EXPECT_EQ(model->GetSceneNode()->getParent(), root) << "zombie " << i;
            EXPECT_TRUE(model->GetSceneNode() == model->GetNode() ||
                        model->GetNode()->getParent() == model->GetSceneNode()) << "zombie " << i;
        }

        // A released zombie's model leaves the scene and is the next one handed out; a zombie without a body
        // is never made.
        const PVector3 at = zombies.Record(0).GetPosition();
        cModelItem* model = zombies.Record(7).GetModelInstance();
        PNode* node = model->GetSceneNode();
        manager.ReleaseZombie(zombies.GetHandle(7));
        renderList.Flush();
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(models.GetFreeCount(), 1);
        const cPoolHandle<cEntity> again = manager.SpawnZombie(at, ZOMBIE_NORMAL, ZOMBIE_GRADE_NORMAL);
        ASSERT_TRUE(again.IsValid());
        EXPECT_EQ(cast.zombies.AsZombie(again.Get())->GetModelInstance(), model);
        EXPECT_EQ(models.GetFreeCount(), 0);
        manager.ReleaseZombie(zombies.GetHandle(7));
        cModelItem* held = models.Pop();
        ASSERT_EQ(held, model);
        EXPECT_FALSE(manager.SpawnZombie(at, ZOMBIE_NORMAL, ZOMBIE_GRADE_NORMAL).IsValid()) << "no body left";
        EXPECT_EQ(zombies.Count(), ZOMBIES - 1);
        EXPECT_FALSE(zombies.IsLive(7));
        ASSERT_TRUE(models.Push(held));
        // The RUSHER's football helmets all taken: it comes bare.
        cModelPool& helmets = manager.GetHatModels(0);
        std::vector<cModelItem*> taken;
        while (helmets.GetFreeCount() > 0) {
            taken.push_back(helmets.Pop());
        }
        const cPoolHandle<cEntity> bare = manager.SpawnZombie(at, ZOMBIE_RUSHER, ZOMBIE_GRADE_NORMAL);
        ASSERT_TRUE(bare.IsValid()) << "a missing accessory stays absent";
        EXPECT_EQ(cast.zombies.AsZombie(bare.Get())->mModel.GetAccessory(), nullptr);
        for (cModelItem* helmet : taken) {
            ASSERT_TRUE(helmets.Push(helmet));
        }
        // The zombies came out of spawn holes: a hole makes its animation instance on first use and keeps it
        // while the level lasts.
        const cStreamedModel* hole = static_cast<const cStreamedModel*>(manager.GetMoleModels().GetItem(0));
        ASSERT_NE(hole, nullptr);
        ASSERT_NE(hole->GetNetwork().instance, nullptr);

        // The unload takes every copy out of the scene, and the instances the holes made out of the scene
        // database: what stays is the level's, which its release takes.
        ASSERT_TRUE(world.Unload());
        EXPECT_EQ(AnimationInstanceCount(scene), instancesBefore);
        EXPECT_EQ(zombies.Count(), 0);
        renderList.Flush();
        world.GetLevel().Release();
        EXPECT_EQ(ChildCount(root), baseline);
        world.Init();
    }
}

TEST_F(cGameCastTest, ThePlayersStandOnTheStartCellAndTheZombiesTheyAlertChaseThem) {
    Load();
    // Both on the centre of the first player start, each with a character cloned from its asset in the scene.
    const cLevel& level = Level();
    const cLevelObject* start = nullptr;
    for (int32_t i = 0; i < level.GetObjectCount() && start == nullptr; ++i) {
        start = level.GetObject(i)->kind == 0 ? level.GetObject(i) : nullptr;
    }
    ASSERT_NE(start, nullptr);
    const PVector3 centre = level.GetOrigin() + PVector3(2.0f * (float)start->column + 1.0f, 0.0f,
                                                         2.0f * (float)start->row + 1.0f);
    for (int32_t i = 0; i < tweak::iNumOfPlayers.GetInt(); ++i) {
        SCOPED_TRACE(join("player ", i));
        cPlayer* player = cast.players.GetPlayer(i);
        ASSERT_NE(player, nullptr);
        EXPECT_FLOAT_EQ(player->GetPosition().x, centre.x);
        EXPECT_FLOAT_EQ(player->GetPosition().z, centre.z);
        const cModelInstance* model = player->GetBody().GetModel();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetNode(), nullptr);
        EXPECT_EQ(model->GetSceneNode()->getParent(), root);
        EXPECT_FLOAT_EQ(model->GetNode()->getLocalMatrix().getCol(3).x, centre.x);
        EXPECT_FLOAT_EQ(model->GetNode()->getLocalMatrix().getCol(3).z, centre.z);
    }

    // A zombie next to player 0 takes it as its target when alerted, and the players' records are no zombies.
    cPlayer* player = cast.players.GetPlayer(0);
    EXPECT_EQ(cast.zombies.AsZombie(player), nullptr);
    cZombie& zombie = manager.GetPool().Record(0);
    EXPECT_EQ(cast.zombies.AsZombie(&zombie), &zombie);
    zombie.SetPosition(player->GetPosition() + PVector3(1.5f, 0.0f, 0.0f));
    zombie.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);   // risen: a rising zombie answers only a kill
    player->AlertZombies();
    EXPECT_EQ(zombie.state.target.Get(), player);
    EXPECT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::PURSUE));

    // A roaming zombie takes the nearest live player as its target and pursues it once it sees it (within 6.0,
    // after its first tenth of a second of roaming); one farther away stays roaming.
    for (const float away : {5.5f, 6.5f}) {
        SCOPED_TRACE(join("away ", away));
        for (int32_t i = 0; i < tweak::iNumOfPlayers.GetInt(); ++i) {
            cPlayer* each = cast.players.GetPlayer(i);
            zombie.SetPosition(each->GetPosition() + PVector3(away, 0.0f, 0.0f));
        }
        zombie.state.target.Clear();
        zombie.mBrain.ChangeState(cZombieStateIds::ROAM, 0, false);
        ASSERT_TRUE(zombie.mBrain.IsIn(cZombieStateIds::ROAM));
        EXPECT_TRUE(zombie.state.target.IsValid()) << "the nearest live player";
        for (int frame = 0; frame < 12 && !zombie.mBrain.IsIn(cZombieStateIds::PURSUE); ++frame) {
            zombie.mBrain.Update(DT);
        }
        EXPECT_EQ(zombie.mBrain.IsIn(cZombieStateIds::PURSUE), away < 6.0f);
    }
}

// A vector as x,y,z text.
std::string VectorText(const PVector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// The program's cast answers the roster and the zombies, and its zombies give the sweeps their positions.
TEST(cGameCastRolesTest, TheCastBindsItsZombiesAndTheyAnswerTheirPositions) {
    auto cast = std::make_unique<cGameCast>();
    auto manager = std::make_unique<cZombieManager>();
    cast->Bind({}, nullptr, nullptr, {}, manager.get());
    EXPECT_EQ(cast->Roles().zombies, &cast->zombies);

    cZombie& record = manager->GetPool().Record(3);
    record.SetPosition(PVector3(3.0f, 0.0f, 5.0f));
    cZombie* zombie = cast->zombies.AsZombie(&record);
    ASSERT_EQ(zombie, &record);
    EXPECT_EQ(VectorText(cast->zombies.GetBodyPosition(zombie)), VectorText(PVector3(3.0f, 0.0f, 5.0f)));
    EXPECT_FALSE(cast->zombies.GetZombieState(zombie)->dead);
    EXPECT_FALSE(cast->zombies.IsSweptThrough(zombie));
}

} // namespace
