#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "heaps/cHeapTable.h"
#include "testing/PrintCapture.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

const char* const SMALL = "Assets/GameData/Levels/SMALL/SMALL.grd";

// 4 columns, 3 rows; cell (1, 1) blocked; two points in the first table, three in the second (ids 0, 1, 1).
std::string SmallGrid() {
    GridWriter grid(4, 3);
    grid.cell(1, 1).walkable = false;
    grid.cell(2, 1).scene = "Assets/GameData/Levels/SMALL/SMALL_FLOOR.vrdx";
    grid.addPoint(0, 0, 0);
    grid.addPoint(0, 3, 2);
    grid.addPoint(1, 0, 2, 1);
    grid.addPoint(1, 3, 0, 2);
    grid.addPoint(1, 2, 2, 0);
    std::string bytes = grid.bytes();
    // Two secondary points with the same id (1): a search by id finds the first.
    const int32_t id = 1;
    std::memcpy(&bytes[grid.pointTableOffset(1) + 2 * GridWriter::POINT_SIZE + 1064], &id, sizeof(id));
    return bytes;
}

class cLevelTest : public ::testing::Test {
protected:
    void SetUp() override { test.files.files[SMALL] = SmallGrid(); }

    void Load() { ASSERT_TRUE(test.LoadAll(SMALL)); }

    cTestLevel test;
    cLevel& level = test.level;
};

TEST_F(cLevelTest, AGridLoadsThroughTheLoaderStatesAndAnswersTrueOnce) {
    VRDX::Testing::PrintCapture capture;
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_START);
    EXPECT_FALSE(level.Load(SMALL, nullptr));
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_READING_GRID);
    EXPECT_EQ(test.ioThread.GetJobCount(), 1);
    EXPECT_FALSE(level.Load(SMALL, nullptr));           // the job has not run: still waiting, nothing queued
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_READING_GRID);
    EXPECT_EQ(test.ioThread.GetJobCount(), 1);
    ASSERT_TRUE(test.ioThread.RunNextJob());
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_GRID_READ);
    EXPECT_EQ(level.GetGridDataSize(), (int32_t)SmallGrid().size());
    EXPECT_EQ(level.GetCellCount(), 0);                 // taken on the main thread, at the next call
    EXPECT_FALSE(level.Load(SMALL, nullptr));
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_STREAMING);
    // The one cell with a scene queues its load; the engine is not running here, so the scene is missing.
    int streamingCalls = 1;
    while (level.GetLoaderState() == cLevel::LOAD_STREAMING && streamingCalls < 10) {
        EXPECT_LE(test.ioThread.GetJobCount(), 1);          // one job in flight
        while (test.ioThread.RunNextJob()) {
        }
        EXPECT_FALSE(level.Load(SMALL, nullptr));
        ++streamingCalls;
    }
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_STREAMED);
    const int32_t expected[] = {cLevel::LOAD_ASSETS, cLevel::LOAD_FINISHING};
    for (int32_t state : expected) {
        EXPECT_FALSE(level.Load(SMALL, nullptr));
        EXPECT_EQ(level.GetLoaderState(), state);
    }
    EXPECT_TRUE(level.Load(SMALL, nullptr));
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_START);
    EXPECT_EQ(test.files.reads, 2);                     // the grid and the cell scene's collision text
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    EXPECT_NE(capture.output.find("SMALL_FLOOR.VRDX\" not loaded"), std::string::npos) << capture.output;
    EXPECT_EQ(level.GetLoadedFileCount(), 1);
    EXPECT_EQ(level.GetCellModel(6)->GetNode(), nullptr);

    EXPECT_EQ(level.GetColumns(), 4);
    EXPECT_EQ(level.GetRows(), 3);
    EXPECT_EQ(level.GetCellCount(), 12);
    const cLevel::cCellCentre* first = level.GetCellCentre(0);
    const cLevel::cCellCentre* last = level.GetCellCentre(11);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->x, 1.0f);
    EXPECT_EQ(first->y, 0.0f);
    EXPECT_EQ(first->z, 1.0f);
    EXPECT_EQ(last->x, 7.0f);
    EXPECT_EQ(last->y, 0.0f);
    EXPECT_EQ(last->z, 5.0f);
    EXPECT_EQ(level.GetCellCentre(12), nullptr);
    for (int32_t cell = 0; cell < 12; ++cell) {
        ASSERT_NE(level.GetCellList(cell), nullptr);
        EXPECT_EQ(level.GetCellList(cell)->count, 0);
    }
    EXPECT_EQ(level.GetCellList(12), nullptr);
    EXPECT_EQ(level.GetCell(5)->walkable, 0);
    EXPECT_STREQ(level.GetGrid().GetCellName(6), "Assets/GameData/Levels/SMALL/SMALL_FLOOR.vrdx");
    // The grid buffer and the lists came from "World Data".
    const cHeap* world = test.heaps.GetHeap(HEAP_WORLD_DATA);
    EXPECT_TRUE(world->Owns(level.GetGrid().GetBytes()));
    EXPECT_TRUE(world->Owns(level.GetCellList(0)));
    EXPECT_TRUE(world->Owns(level.GetCellCentre(0)));

    // The next call starts the next load.
    EXPECT_FALSE(level.Load(SMALL, nullptr));
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_READING_GRID);
}

TEST_F(cLevelTest, ACellTableOffsetOfZeroKeepsTheHeadersCounts) {
    std::string bytes = SmallGrid();
    std::memset(&bytes[12], 0, 4);
    test.files.files[SMALL] = bytes;
    VRDX::Testing::PrintCapture capture;
    Load();
    EXPECT_EQ(capture.output, "");
    EXPECT_EQ(level.GetCellCount(), 12);
    EXPECT_EQ(level.GetCell(0), nullptr);
    EXPECT_NE(level.GetCellList(11), nullptr);
    EXPECT_EQ(level.GetCellCentre(11)->x, 7.0f);
    EXPECT_EQ(level.WorldToCell(PVector3(7.0f, 0.0f, 5.0f)), 11);
}

// Without a grid (no path, "NONE", a missing file or a damaged one) the level loads with no cells; only the
// file that was named and could not be used says so, once.
TEST_F(cLevelTest, ALevelWithoutAGridLoadsWithNoCells) {
    std::string damaged = SmallGrid();
    const int32_t rows = 0;
    std::memcpy(&damaged[4], &rows, sizeof(rows));
    test.files.files["damaged.grd"] = damaged;
    struct Case {
        const char* path;
        int lines;
        const char* says;
    };
    const Case cases[] = {
        {nullptr, 0, ""},
        {"NONE", 0, ""},
        {"missing.grd", 1, "\"missing.grd\" was not read"},
        {"damaged.grd", 1, "rows of 0 or less"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "null");
        ASSERT_TRUE(test.LoadAll(SMALL));               // a grid first: nothing of it may stay
        test.Unload();
        VRDX::Testing::PrintCapture capture;
        int calls = 0;
        ASSERT_TRUE(test.LoadAll(c.path, nullptr, &calls));
        EXPECT_EQ(calls, 6);
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), c.lines) << capture.output;
        EXPECT_NE(capture.output.find(c.says), std::string::npos) << capture.output;
        EXPECT_EQ(level.GetColumns(), 0);
        EXPECT_EQ(level.GetRows(), 0);
        EXPECT_EQ(level.GetCellCount(), 0);
        EXPECT_TRUE(level.GetGrid().IsEmpty());
        EXPECT_EQ(level.GetCellList(0), nullptr);
        EXPECT_EQ(level.GetCellCentre(0), nullptr);
        EXPECT_EQ(level.WorldToCell(PVector3(1.0f, 0.0f, 1.0f)), -1);
        EXPECT_EQ(level.GetCellAt(PVector3(1.0f, 0.0f, 1.0f)), nullptr);
        EXPECT_EQ(level.NeighbourCell(8, 0), -1);       // no cell 0 to stand on
        EXPECT_EQ(level.EdgeNeighbourCell(1, PVector3(1.0f, 0.0f, 1.0f)), -1);
        EXPECT_EQ(level.GetPrimaryPointCount(), 0);
        test.Unload();
    }
}

// The input/output queue holds 32 jobs; while it is full the read is asked for again on each call.
TEST_F(cLevelTest, AFullJobQueueIsAskedAgainOnTheNextCall) {
    static int fillers = 0;
    const int jobs = cTkIOThread::MAX_JOBS;
    for (int i = 0; i < jobs; ++i) {
        ASSERT_GE(test.ioThread.AddJob([](uintptr_t, uintptr_t) { ++fillers; }, 0, 0), 0);
    }
    EXPECT_FALSE(level.Load(SMALL, nullptr));
    EXPECT_FALSE(level.Load(SMALL, nullptr));
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_READING_GRID);
    EXPECT_EQ(test.ioThread.GetJobCount(), jobs);
    while (test.ioThread.RunNextJob()) {
    }
    EXPECT_EQ(fillers, jobs);
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_READING_GRID);
    EXPECT_FALSE(level.Load(SMALL, nullptr));           // queued now
    EXPECT_EQ(test.ioThread.GetJobCount(), 1);
    ASSERT_TRUE(test.LoadAll(SMALL));
    EXPECT_EQ(level.GetCellCount(), 12);
    EXPECT_EQ(test.files.reads, 2);                     // the grid once, and the cell's collision text
}

// A "World Data" that holds the grid buffer but not the cell lists: the level has no grid, and says so.
TEST_F(cLevelTest, NoRoomForTheCellListsGivesNoGrid) {
    const cHeapConfig small[HEAP_WORLD_DATA + 1] = {
        {HEAP_KIND_LINEAR, "Static Heap", 0}, {HEAP_KIND_LINEAR, "Graphics", 0},
        {HEAP_KIND_LINEAR, "Characters", 0},  {HEAP_KIND_LINEAR, "Entities", 0},
        {HEAP_KIND_LINEAR, "World Data", cLevel::GRID_DATA_BYTES + 4096},
    };
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(small, HEAP_WORLD_DATA + 1));
    level.Bind(test.ioThread, test.files, heaps, nullptr);
    level.Reset();
    VRDX::Testing::PrintCapture capture;
    ASSERT_TRUE(test.LoadAll(SMALL));
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    EXPECT_NE(capture.output.find("no room"), std::string::npos);
    EXPECT_EQ(level.GetCellCount(), 0);
    EXPECT_EQ(level.GetCellList(0), nullptr);
    EXPECT_EQ(level.WorldToCell(PVector3(1.0f, 0.0f, 1.0f)), -1);
    level.Bind(test.ioThread, test.files, test.heaps, nullptr);
}

TEST_F(cLevelTest, ALevelLoadsAgainAfterTheHeapsAreRewound) {
    Load();
    const void* firstLists = level.GetCellList(0);
    test.Unload();
    EXPECT_EQ(level.GetCellCount(), 0);
    EXPECT_EQ(level.GetCellList(0), nullptr);
    EXPECT_EQ(level.GetLoaderState(), cLevel::LOAD_START);
    Load();
    EXPECT_EQ(level.GetCellCount(), 12);
    EXPECT_EQ(level.GetCellList(0), firstLists);        // the same place in the rewound heap
}

// The grid arithmetic on the 4 x 3 grid (origin 0): a table of positions, neighbours and edge clamps.
TEST_F(cLevelTest, TheBlockRoundACellListsEachCellOnceInStepOrder) {
    test.files.files["block.grd"] = GridWriter(7, 7).bytes();
    ASSERT_TRUE(test.LoadAll("block.grd"));
    int32_t cells[cLevel::BLOCK_CELLS];

    // The middle of a 7 x 7 grid: the centre, two steps along each edge direction (up, right, down, left), then
    // each diagonal neighbour (up-right, down-right, down-left, up-left) with the three cells beyond it.
    const std::vector<int32_t> middle = {24, 17, 10, 25, 26, 31, 38, 23, 22, 18, 11, 12, 19, 32, 39,
                                         40, 33, 30, 37, 36, 29, 16, 9,  8,  15};
    ASSERT_EQ(level.GetBlockCells(24, cells), 25);
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 25), middle);

    // A corner: the steps clamp onto cells already listed, which are kept once; down-left of cell 0 wraps onto
    // the row's far end, as the neighbour steps do.
    const std::vector<int32_t> corner = {0, 1, 2, 7, 14, 8, 15, 16, 9, 6, 13, 12, 5};
    ASSERT_EQ(level.GetBlockCells(0, cells), 13);
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 13), corner);

    // Off the grid: none.
    EXPECT_EQ(level.GetBlockCells(-1, cells), 0);
    EXPECT_EQ(level.GetBlockCells(49, cells), 0);
}

TEST_F(cLevelTest, GridArithmetic) {
    Load();
    const float width = 2.0f * 4;                       // origin.x + 2 C
    const float depth = 2.0f * 3;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct ToCell {
        PVector3 position;
        int32_t cell;
    };
    const ToCell toCell[] = {
        {PVector3(0.0f, 0.0f, 0.0f), 0},
        {PVector3(1.0f, 7.0f, 1.0f), 0},                // height plays no part
        {PVector3(width, 0.0f, 1.0f), -1},
        {PVector3(width - 0.001f, 0.0f, 1.0f), 3},      // the last column
        {PVector3(-0.001f, 0.0f, 1.0f), -1},            // floor of a negative value
        {PVector3(1.0f, 0.0f, -0.001f), -1},
        {PVector3(1.0f, 0.0f, depth), -1},
        {PVector3(width - 0.001f, 0.0f, depth - 0.001f), 11},
        {PVector3(2.0f, 0.0f, 2.0f), 5},
        {PVector3(nan, 0.0f, 1.0f), -1},
        {PVector3(1.0f, 0.0f, inf), -1},
        {PVector3(-inf, 0.0f, 1.0f), -1},
        {PVector3(3e38f, 0.0f, 3e38f), -1},
    };
    for (const ToCell& c : toCell) {
        EXPECT_EQ(level.WorldToCell(c.position), c.cell)
            << c.position.x << ", " << c.position.y << ", " << c.position.z;
    }

    struct Neighbour {
        int32_t direction;
        int32_t cell;
        int32_t neighbour;
    };
    const Neighbour neighbours[] = {
        {1, 3, 4},                                      // past the end of row 0: the first cell of row 1
        {0, 2, 0},                                      // up from row 0: cell 0, not a cell of row 0 above 2
        {9, 5, 0},
        {-1, 5, 0},
        {8, 5, 5},
        {0, 5, 1},
        {1, 5, 6},
        {2, 5, 9},
        {3, 5, 4},
        {4, 5, 2},
        {5, 5, 10},
        {6, 5, 8},
        {7, 5, 0},
        {2, 10, 11},                                    // down from the last row: the last cell
        {5, 11, 11},
        {3, 0, 0},
        {7, 0, 0},
        {6, 0, 3},
        // A cell off the grid has no neighbours, in any direction.
        {0, -1, -1},
        {8, -1, -1},
        {2, 12, -1},
        {7, 12, -1},
        {9, 12, -1},
        {1, INT32_MIN, -1},
    };
    for (const Neighbour& c : neighbours) {
        EXPECT_EQ(level.NeighbourCell(c.direction, c.cell), c.neighbour) << c.direction << " of " << c.cell;
    }

    struct Edge {
        int32_t direction;
        PVector3 position;
        int32_t cell;
    };
    const Edge edges[] = {
        {0, PVector3(3.0f, 0.0f, 3.0f), 1},             // up from cell 5
        {0, PVector3(3.0f, 0.0f, 1.0f), 1},             // clamped at row 0
        {1, PVector3(7.0f, 0.0f, 3.0f), 7},             // clamped at the last column
        {2, PVector3(3.0f, 0.0f, 5.0f), 9},
        {3, PVector3(1.0f, 0.0f, 3.0f), 4},
        {4, PVector3(3.0f, 0.0f, 3.0f), 5},
        // A position off the grid has no neighbours, even where the step would clamp back onto it.
        {0, PVector3(20.0f, 0.0f, 3.0f), -1},           // right of the grid: no index past the row
        {2, PVector3(3.0f, 0.0f, 40.0f), -1},           // below the last row: no index past the cells
        {1, PVector3(-1.0f, 0.0f, 3.0f), -1},
        {3, PVector3(-9.0f, 0.0f, 3.0f), -1},
        {0, PVector3(3.0f, 0.0f, -0.001f), -1},
        {1, PVector3(nan, 0.0f, 3e38f), -1},
        {3, PVector3(-inf, 0.0f, 1.0f), -1},
    };
    for (const Edge& c : edges) {
        EXPECT_EQ(level.EdgeNeighbourCell(c.direction, c.position), c.cell) << c.direction;
    }

    const PVector3 corner = level.CellToWorld(0, 0);
    EXPECT_EQ(corner.x, 1.0f);
    EXPECT_EQ(corner.y, 0.0f);
    EXPECT_EQ(corner.z, 1.0f);
    const PVector3 far = level.CellToWorld(3, 2);
    EXPECT_EQ(far.x, 7.0f);
    EXPECT_EQ(far.z, 5.0f);

    struct Clamp {
        PVector3 in;
        PVector3 out;
    };
    const Clamp clamps[] = {
        {PVector3(3.0f, 2.0f, -4.0f), PVector3(3.0f, 2.0f, 1.0f)},
        {PVector3(3.0f, 2.0f, 9.0f), PVector3(3.0f, 2.0f, depth - 1.0f)},
        {PVector3(-1.0f, 2.0f, 3.0f), PVector3(1.0f, 2.0f, 3.0f)},
        {PVector3(12.0f, 2.0f, 3.0f), PVector3(width - 1.0f, 2.0f, 3.0f)},
        {PVector3(-1.0f, 2.0f, -1.0f), PVector3(0.0f, 0.0f, 0.0f)},
        {PVector3(12.0f, 2.0f, 9.0f), PVector3(0.0f, 0.0f, 0.0f)},
    };
    for (const Clamp& c : clamps) {
        const PVector3 out = level.ClampToGridEdge(c.in.x, c.in.y, c.in.z);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, c.out.z);
    }

    EXPECT_EQ(level.GetCellAt(PVector3(3.0f, 0.0f, 3.0f))->walkable, 0);
    EXPECT_EQ(level.GetCellAt(PVector3(-3.0f, 0.0f, 3.0f)), nullptr);
    EXPECT_EQ(level.GetPrimaryPointCount(), 2);
    EXPECT_EQ(level.GetSecondaryPointCount(), 3);
    EXPECT_EQ(level.GetPrimaryPoint(1)->row, 2);
    EXPECT_EQ(level.GetPrimaryPoint(2), nullptr);
    EXPECT_EQ(level.FindSecondaryPointById(1), level.GetSecondaryPoint(1));   // the first of two
    EXPECT_EQ(level.FindSecondaryPointById(0), level.GetSecondaryPoint(0));
    EXPECT_EQ(level.FindSecondaryPointById(7), nullptr);
}

} // namespace
