/*
 * Runs the asynchronous loading of a level and a model pool against one shared scene, with a real
 * input/output thread. Setup binds the level and the pool to the same thread, files, heaps and
 * render list. The main thread then polls both loads in turn and walks the scene's nodes between
 * polls until both report done. Teardown ends the thread first, then the level, then the engine.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/cLevel.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/game/cGlobalScene.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

// The array is sized by the last heap id plus one, the same count that Setup receives, so the two
// must change together.
const cHeapConfig THREAD_TEST_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
    {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

// The level's jobs and a pool's job clone into the scene on the input/output thread while the main thread
// polls and walks the scene under its reader lock, as the game draws while it loads.
TEST(AssetContentThreadTest, JobsCloneIntoTheSceneWhileTheMainThreadWalksIt) {
    // The level paths below are relative, so the test runs from the content folder. The working
    // directory belongs to the whole process, hence the saved copy.
    char oldFolder[4096] = {};
    ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    PDatabaseKey scene = 0;
    PRootNode* root = nullptr;
    // A fatal assertion inside a helper returns only from that helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
    cRenderList renderList;
    renderList.SetDatabase(scene);
    cTkIOThread ioThread;
    ioThread.Init();
    cTkPCFileDevice files;
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(THREAD_TEST_HEAPS, HEAP_WORLD_DATA + 1));
    auto table = std::make_unique<cAssetTable>();
    auto level = std::make_unique<cLevel>();
    level->Bind(ioThread, files, heaps, &renderList);
    level->Reset();
    cNullCharacterModels models;
    cModelPool pool;
    cModelPool::cContext context;
    context.assets = table.get();
    context.renderList = &renderList;
    context.ioThread = &ioThread;
    context.files = &files;
    context.heaps = &heaps;
    context.characterModels = &models;
    pool.Bind(context);
    pool.Reset();

    ioThread.Start();
    table->Load();                              // as the global resources' job would; nothing else runs yet
    int walked = 0;
    bool levelDone = false;
    bool poolDone = false;
    // Each round polls whichever load is unfinished, and its flag keeps a finished one from being
    // called again. The cap turns a load that never completes into a failure instead of a hang.
    for (int calls = 0; !(levelDone && poolDone); ++calls) {
        ASSERT_LT(calls, 1000000);
        if (!levelDone) {
            levelDone = level->Load("Assets/GameData/Levels/ARENA1/ARENA1.grd", "Assets/GameData/Levels/ARENA1/ARENA1");
        }
        if (!poolDone) {
            poolDone = pool.CreateAsync(4, 51);
        }
        // Taken after the polls and held to the end of the loop body, sleep included, then
        // released before the next round polls.
        PDatabaseReadLock lock(scene, false);
        PNode* root = Extra::getFirstRootNode(lock.get());
        for (PNode* at = root; at != nullptr; at = at->getNextInPreOrder(root)) {
            ++walked;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    // The count adds up over all rounds, so one round that found a root is enough.
    EXPECT_GT(walked, 0);
    EXPECT_NE(level->GetCellModel(17)->GetNode(), nullptr);
    EXPECT_NE(pool.GetItem(3)->GetNode(), nullptr);
    ioThread.Stop();
    // Stop does not itself wait for the loop to end, so the join comes only once the loop reports
    // that it has finished.
    while (!ioThread.IsLoopFinished()) {
        std::this_thread::yield();
    }
    ioThread.JoinIfFinished();
    level->Release();
    // Destroyed here rather than at scope exit, so that its destructor runs while the engine is
    // still up.
    level.reset();
    engine.stop();
    ASSERT_EQ(chdir(oldFolder), 0);
}

} // namespace
