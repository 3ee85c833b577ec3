#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "testing/PrintCapture.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::Tools::GridWriter;

namespace {

// The read job runs on the input/output thread while the main thread polls the loader, as in the game: the
// buffer, its size and the state cross between them only under the thread's lock.
TEST(cLevelThreadTest, TheGridIsReadOnTheInputOutputThread) {
    cTestLevel test;
    GridWriter grid(16, 12);
    grid.cell(5, 5).walkable = false;
    grid.addPoint(0, 1, 1);
    test.files.files["grid.grd"] = grid.bytes();
    test.ioThread.Start();
    VRDX::Testing::PrintCapture capture;
    for (int round = 0; round < 3; ++round) {
        int calls = 0;
        while (!test.level.Load("grid.grd", nullptr)) {
            ASSERT_LT(++calls, 100000);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        EXPECT_EQ(test.level.GetCellCount(), 192);
        EXPECT_EQ(test.level.GetCell(5 * 16 + 5)->walkable, 0);
        EXPECT_EQ(test.level.GetCellList(191)->count, 0);
        EXPECT_EQ(test.level.GetPrimaryPointCount(), 1);
        test.Unload();
    }
    EXPECT_EQ(capture.output, "");
    test.ioThread.Stop();
    while (!test.ioThread.IsLoopFinished()) {
        std::this_thread::yield();
    }
    test.ioThread.JoinIfFinished();
}

} // namespace
