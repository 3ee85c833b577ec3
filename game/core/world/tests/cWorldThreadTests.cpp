/*
 * Loads and unloads a small menu script twice while a real input/output thread does the reading,
 * so that the handover between that thread and the polling one is exercised. The thread starts
 * after the world is bound and is stopped and joined before the locals it works with go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/world/cWorld.h"
#include "testing/PrintCapture.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

namespace {

// Rows are found by heap index, so "World Data" must stay last.
const cHeapConfig WORLD_THREAD_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096}, {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 4096},  {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

// The script read on a running input/output thread while the main thread polls the world's flags: two loads
// with an unload between them, each answering true once.
TEST(cWorldThreadTest, TheScriptIsReadOnTheInputOutputThreadWhileTheWorldPolls) {
    // The registry is global to the program, so another test may have filled it already.
    if (gTweakableRegistry.Find("sGridDataPath") == nullptr) {
        ASSERT_TRUE(RegisterCoreTweakables(gTweakableRegistry));
    }
    VRDX::Testing::PrintCapture capture;
    cTkIOThread ioThread;
    ioThread.Init();
    cMemoryFileDevice files;
    VRDX::Tools::ScriptWriter script;
    script.setString(0, "sGridDataPath", "NONE");
    script.setString(0, "sGridAssetsPath", "NONE");
    files.files["menu.bin"] = script.bytes();
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(WORLD_THREAD_HEAPS, HEAP_WORLD_DATA + 1));
    cNullRoles roles;
    cWorldBinding binding;
    binding.roles = roles.Roles();
    binding.ioThread = &ioThread;
    binding.files = &files;
    binding.heaps = &heaps;
    cWorld world;
    world.Bind(binding);
    world.Init();
    ioThread.Start();
    for (int round = 0; round < 2; ++round) {
        int answers = 0;
        // Up to 100000 polls at least 50 microseconds apart give the reader five seconds or more
        // before the round fails.
        for (int call = 0; call < 100000 && answers == 0; ++call) {
            answers += world.Load("menu.bin", true) ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(world.GetState(), cWorld::STATE_PLAYING);
        EXPECT_FALSE(world.GetScript().IsEmpty());
        EXPECT_TRUE(world.Unload());
    }
    // One check for each round's read.
    EXPECT_EQ(world.GetScriptChecks(), 2);
    // Stop comes first, then the wait for the loop to end, and only then the join, which is meant
    // for a finished loop.
    ioThread.Stop();
    while (!ioThread.IsLoopFinished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ioThread.JoinIfFinished();
}

} // namespace
