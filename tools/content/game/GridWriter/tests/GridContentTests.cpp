/*
 * Checks the arena grids from two sides: the .grd files are loaded by path and read through
 * cGridImage, while the writers in Arenas::all() are asked for their bytes directly. The first two
 * tests walk the expected table and stop at the first arena that does not load, since the later
 * reads depend on the image. The route test follows the stored next hops and holds them against
 * the grid's own line test. The last test produces fuzz input, by damaging copies of the first
 * arena's bytes one field at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/level/cGridImage.h"
#include "game/core/level/cNavGrid.h"
#include "testing/SeedCorpus.h"
#include "tools/content/game/GridWriter/Arenas.h"
#include "tools/content/game/GridWriter/GridWriter.h"
#include "tools/content/game/tests/LoadedContent.h"

using VRDX::Tools::Arenas;
using VRDX::Tools::GridWriter;

namespace {

// A generated grid read as the level reads it: through the file device into a 262,144-byte buffer.
typedef VRDX::Testing::LoadedContent<cGridImage> LoadedGrid;

struct Expected {
    const char* path;
    int32_t columns;
    int32_t rows;
    // Count of point table 0; patrol below is the count of table 1, whose points link into a ring.
    int32_t points;
    int32_t patrol;
    // Column and row pairs, repeated from the positions in LevelScripts.cpp (7, 5 is ARENA1's
    // player start), so moving something there means changing it here too. A pair listed twice is
    // just looked up twice.
    std::vector<std::pair<int32_t, int32_t>> open;     // cells the level scripts stand something on
};

const std::vector<Expected>& ExpectedArenas() {
    static const std::vector<Expected> arenas = {
        {"Assets/GameData/Levels/ARENA1/ARENA1.grd", 16, 12, 9, 8,
         {{7, 5}, {1, 1}, {14, 1}, {1, 10}, {14, 10}, {4, 6}, {11, 6}, {12, 10}, {8, 6}, {8, 9}, {8, 6}}},
        {"Assets/GameData/Levels/MENU9/MENU9.grd", 8, 8, 5, 4,
         {{4, 4}, {1, 1}, {6, 1}, {1, 6}, {6, 6}}},
        {"Assets/GameData/Levels/MENU1/MENU1.grd", 8, 8, 5, 4,
         {{4, 4}, {1, 1}, {6, 1}, {1, 6}, {6, 6}}},
    };
    return arenas;
}

TEST(GridContentTest, EveryArenaReadsBackAsWritten) {
    // The loop below sees only the arenas in the table, so without this a newly added arena would
    // go unchecked.
    ASSERT_EQ(Arenas::all().size(), ExpectedArenas().size());
    for (const Expected& arena : ExpectedArenas()) {
        SCOPED_TRACE(arena.path);
        LoadedGrid loaded(arena.path);
        ASSERT_TRUE(loaded.read);
        const cGridImage& grid = loaded.image;
        EXPECT_LE((size_t)loaded.size, cGridImage::MAX_SIZE);
        EXPECT_EQ(grid.GetColumns(), arena.columns);
        EXPECT_EQ(grid.GetRows(), arena.rows);
        EXPECT_LE(grid.GetCellCount(), cGridImage::MAX_CELLS);
        EXPECT_EQ(grid.GetPointCount(0), arena.points);
        EXPECT_EQ(grid.GetPointCount(1), arena.patrol);
        for (const auto& [column, row] : arena.open) {
            const cGridCell* cell = grid.GetCellAt(column, row);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->walkable != 0 && cell->open != 0) << column << ", " << row;
        }
        // A wall round the edge; its corners have no scene.
        const std::string path = arena.path;
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        // The 4 is the length of ".grd": "ARENA1.grd" has 10 characters, which leaves 6.
        const std::string name = path.substr(folder.size(), path.size() - folder.size() - 4);    // "ARENA1"
        std::set<std::string> scenes;
        for (int32_t i = 0; i < grid.GetCellCount(); ++i) {
            // Cells lie row by row: with 16 columns, index 17 is column 1, row 1.
            const int32_t column = i % arena.columns;
            const int32_t row = i / arena.columns;
            const bool edgeColumn = column == 0 || column == arena.columns - 1;
            const bool edgeRow = row == 0 || row == arena.rows - 1;
            if (edgeColumn || edgeRow) {
                EXPECT_EQ(grid.GetCell(i)->walkable, 0) << i;
            }
            const char* scene = grid.GetCellName(i);
            if (edgeColumn && edgeRow) {
                EXPECT_EQ(scene, nullptr) << i;
                continue;
            }
            // Has to stop the test here, because building a std::string from a null pointer on the
            // next line is undefined.
            ASSERT_NE(scene, nullptr) << i;
            scenes.insert(scene);
            if (grid.GetCell(i)->flammable != 0) {
                EXPECT_GT(grid.GetCell(i)->burnTime, 0.0f);
                EXPECT_GT(grid.GetCell(i)->smoulderTime, 0.0f);
            }
        }
        // Each scene is the arena's own file beside the grid, with one extension, its name kept once.
        for (const std::string& scene : scenes) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(scene.rfind(folder, 0), 0u) << scene;
            const std::string file = scene.substr(folder.size());
            EXPECT_EQ(file.find('.'), file.rfind('.')) << scene;
            EXPECT_EQ(file.rfind(name + "_", 0), 0u) << scene;
        }
        // Cells that share a scene share its name in the file.
        std::map<std::string, const char*> first;
        for (int32_t i = 0; i < grid.GetCellCount(); ++i) {
            if (const char* scene = grid.GetCellName(i)) {
                // The map is keyed by the text but holds the pointer, and emplace leaves an
                // existing entry alone. The comparison is therefore of addresses: a second copy of
                // the same name elsewhere in the file fails.
                EXPECT_EQ(first.emplace(scene, scene).first->second, scene);
            }
        }
        EXPECT_GE(scenes.size(), 3u);
    }
}

// The route tables agree with the line test: following the next hops from any point that has a route to t
// reaches t, each hop along a clear line and the remaining length falling by that hop's length.
TEST(GridContentTest, RouteTablesLeadToTheirPoints) {
    for (const Expected& arena : ExpectedArenas()) {
        SCOPED_TRACE(arena.path);
        LoadedGrid loaded(arena.path);
        ASSERT_TRUE(loaded.read);
        const cGridImage& grid = loaded.image;
        for (int table = 0; table < 2; ++table) {
            const int32_t count = grid.GetPointCount(table);
            for (int32_t t = 0; t < count; ++t) {
                const cGridPoint& target = *grid.GetPoint(table, t);
                EXPECT_EQ(target.index, t);
                EXPECT_EQ(target.id, t);
                // Table 0 has no links; table 1 closes into a ring, so with 8 points, point 7
                // links back to 0.
                EXPECT_EQ(target.linkId, table == 0 ? -1 : (t + 1) % count);
                EXPECT_EQ(target.nextHop[t], -1);
                EXPECT_EQ(target.distance[t], 0.0f);
                // Entries past the point count must hold the no-route values, not zeros, because 0
                // is a valid point index and a valid length.
                for (int32_t k = count; k < cGridPoint::TABLE_SIZE; ++k) {
                    EXPECT_EQ(target.nextHop[k], -1);
                    EXPECT_EQ(target.distance[k], -1.0f);
                }
                for (int32_t i = 0; i < count; ++i) {
                    const cGridPoint& from = *grid.GetPoint(table, i);
                    // Every demo point reaches every other.
                    ASSERT_GE(target.distance[i], 0.0f) << t << " from " << i;
                    // A clear line is as long in both directions, so the two points' tables must
                    // agree on the length.
                    EXPECT_FLOAT_EQ(from.distance[t], target.distance[i]);
                    int32_t at = i;
                    float left = target.distance[i];
                    for (int steps = 0; at != t; ++steps) {
                        // A shortest route visits no point twice, so 9 points need at most 8 hops;
                        // going round in a loop ends here instead of hanging.
                        ASSERT_LT(steps, count) << "a loop on the way from " << i << " to " << t;
                        // The table belongs to the destination and is indexed by where the walk
                        // stands now.
                        const int32_t next = target.nextHop[at];
                        ASSERT_GE(next, 0);
                        ASSERT_LT(next, count);
                        const cGridPoint& a = *grid.GetPoint(table, at);
                        const cGridPoint& b = *grid.GetPoint(table, next);
                        EXPECT_TRUE(cNavGrid::IsLineClear(grid, a.column, a.row, b.column, b.row));
                        const float hop = std::sqrt((float)((b.column - a.column) * (b.column - a.column) +
                                                            (b.row - a.row) * (b.row - a.row)));
                        EXPECT_NEAR(target.distance[next], left - hop, 1e-4f);
                        // Taken from the table rather than by subtracting the hop, so rounding
                        // does not add up along the route.
                        left = target.distance[next];
                        at = next;
                    }
                }
            }
        }
    }
}

// Two files written by two runs are the same bytes.
TEST(GridContentTest, TheWriterIsDeterministic) {
    for (const auto& [path, writer] : Arenas::all()) {
        EXPECT_EQ(writer.bytes(), writer.bytes()) << path;
    }
}

// With VRDX_SEED_CORPUS set, writes the seeds of the grid fuzz target into that folder: every demo grid and
// the damaged shapes the level refuses.
TEST(GridContentTest, WriteFuzzSeeds) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    std::map<std::string, std::string> seeds;
    for (const auto& [path, writer] : Arenas::all()) {
        seeds[path.substr(path.rfind('/') + 1)] = writer.bytes();
    }
    const std::string arena = Arenas::all()[0].second.bytes();
    // Works on a fresh copy each time, so a seed carries a single damaged field. The value is
    // copied in the host's byte order, which matches the file only on a little-endian machine.
    auto patched = [&](size_t at, int32_t value) {
        std::string bytes = arena;
        std::memcpy(&bytes[at], &value, sizeof(value));
        return bytes;
    };
    seeds["truncated"] = arena.substr(0, arena.size() / 2);
    // The header's 44 bytes without its padding to 48, so no cell follows.
    seeds["header-only"] = arena.substr(0, 44);
    seeds["no-rows"] = patched(4, 0);
    seeds["too-many-cells"] = patched(8, 100);
    seeds["cells-outside"] = patched(12, 0x00100000);
    // Offset 68 is the scene name offset of cell 0, after its 4 flag bytes and 4 floats.
    seeds["name-outside"] = patched(GridWriter::HEADER_SIZE + 20, 0x7fffffff);
    // One more than GridWriter::MAX_POINTS, in the count of table 0.
    seeds["points-101"] = patched(28, 101);
    seeds["points-outside"] = patched(40, 0x00100000);
    seeds["no-cell-table"] = patched(12, 0);
    std::string unterminated = arena;
    // Padding takes at most 3 bytes, so overwriting the last 4 also removes the last name's
    // terminator.
    for (size_t at = unterminated.size() - 4; at < unterminated.size(); ++at) {
        unterminated[at] = 'X';
    }
    seeds["unterminated-name"] = unterminated;
    VRDX::Testing::writeSeeds(folder, seeds);
}

} // namespace
