/*
 * Turns small hand-written tables of cells into the demo grids and saves them. A layout function
 * gives the size and the cell lists, build lays floor and wall over the whole grid and then lets
 * the lists overwrite single cells, and all pairs the result with its path. write runs all again
 * on every call and saves the grids one by one. Cells are (column, row) from zero, and the
 * outermost ring belongs to the wall.
 */
#include "tools/content/game/GridWriter/Arenas.h"

#include <cstdint>
#include <vector>

namespace VRDX::Tools {

const char* const Arenas::FOLDER = "Assets/GameData/Levels";

namespace {

constexpr float QUARTER_TURN = 1.5707964f;

struct CellAt {
    int32_t column;
    int32_t row;
};

// Fire timings of the grass cells, in seconds.
constexpr float GRASS_BURN = 6.0f;
constexpr float GRASS_SPREAD = 1.5f;
constexpr float GRASS_SMOULDER = 8.0f;

// What an arena is made of besides its floor and its wall.
struct Layout {
    const char* name;
    int32_t columns;
    int32_t rows;
    std::vector<CellAt> pillars;
    std::vector<CellAt> crates;
    std::vector<CellAt> grass;
    std::vector<CellAt> points;
    std::vector<CellAt> patrol;
};

// The arena's name goes in twice, as folder and as file prefix: ARENA1 with WALL ends in
// ARENA1/ARENA1_WALL.vrdx.
std::string scene(const Layout& layout, const char* kind) {
    return std::string(Arenas::FOLDER) + "/" + layout.name + "/" + layout.name + "_" + kind + ".vrdx";
}

// Replaces the floor scene that build has already set, so it must run after the pass over all
// cells; before it, that pass would put the floor scene back.
void block(GridWriter& grid, CellAt at, const std::string& name) {
    GridWriter::Cell& cell = grid.cell(at.column, at.row);
    cell.walkable = false;
    cell.open = false;
    cell.scene = name;
}

GridWriter build(const Layout& layout) {
    GridWriter grid(layout.columns, layout.rows);
    const int32_t lastColumn = layout.columns - 1;
    const int32_t lastRow = layout.rows - 1;
    for (int32_t row = 0; row < layout.rows; ++row) {
        for (int32_t column = 0; column < layout.columns; ++column) {
            GridWriter::Cell& cell = grid.cell(column, row);
            const bool edgeColumn = column == 0 || column == lastColumn;
            const bool edgeRow = row == 0 || row == lastRow;
            if (!edgeColumn && !edgeRow) {
                cell.scene = scene(layout, "FLOOR");
                continue;
            }
            cell.walkable = false;
            cell.open = false;
            if (edgeColumn && edgeRow) {
                continue;                       // the corners: no scene
            }
            // The wall faces the middle: turned a quarter more on each side, going round.
            cell.scene = scene(layout, "WALL");
            // The tests need no care at the ends of a side, since corners have already been
            // skipped. In ARENA1, (5, 0) gets no turn, (15, 5) one quarter, (5, 11) two and (0, 5)
            // three.
            cell.rotation = row == 0 ? 0.0f : column == lastColumn ? QUARTER_TURN
                                          : row == lastRow         ? 2.0f * QUARTER_TURN
                                                                   : 3.0f * QUARTER_TURN;
        }
    }
    for (CellAt at : layout.pillars) {
        block(grid, at, scene(layout, "PILLAR"));
    }
    for (CellAt at : layout.crates) {
        block(grid, at, scene(layout, "CRATE"));
    }
    // Grass changes the scene and the fire values but not walkable or open, so a grass cell can be
    // crossed like floor. Listed on a pillar's cell it would swap the scene and still block.
    for (CellAt at : layout.grass) {
        GridWriter::Cell& cell = grid.cell(at.column, at.row);
        cell.flammable = true;
        cell.burnTime = GRASS_BURN;
        cell.spreadDelay = GRASS_SPREAD;
        cell.smoulderTime = GRASS_SMOULDER;
        cell.scene = scene(layout, "GRASS");
    }
    for (CellAt at : layout.points) {
        grid.addPoint(0, at.column, at.row);
    }
    const int32_t patrol = (int32_t)layout.patrol.size();
    int32_t next = 1;
    for (CellAt at : layout.patrol) {
        // Links the patrol into a ring by list order, so reordering the list changes the round.
        // With eight points, the first links to 1, the seventh to 7, and the last to 8 % 8 = 0. An
        // empty list never reaches the remainder.
        grid.addPoint(1, at.column, at.row, next % patrol);
        ++next;
    }
    return grid;
}

// The playable arena. The scripts put the player start at (7, 5), zombie spawn points in the four inner
// corners, weapons at (4, 6) and (11, 6), the prop spawn point at (12, 10), the defended object at (8, 6) and
// the switch at (8, 9).
Layout arena1() {
    return {"ARENA1",
    16,
    12,
    {{3, 3}, {12, 3}, {3, 8}, {12, 8}},
    {{6, 3}, {9, 3}, {7, 8}, {8, 8}},
    {{1, 5}, {2, 5}, {1, 6}, {2, 6}, {13, 5}, {14, 5}, {13, 6}, {14, 6}, {5, 9}, {5, 10}, {10, 9}, {10, 10}},
    {{2, 2}, {7, 1}, {13, 2}, {14, 6}, {13, 9}, {7, 10}, {2, 9}, {1, 6}, {7, 5}},
            {{4, 2}, {11, 2}, {14, 4}, {14, 8}, {11, 10}, {4, 10}, {1, 8}, {1, 4}}};
}

// The menu arenas: start (4, 4), zombie spawn points (1, 1), (6, 1), (1, 6), (6, 6).
Layout menu9() {
    return {"MENU9",
    8,
    8,
    {{2, 2}, {5, 5}},
    {},
    {{5, 2}, {6, 2}},
    {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {4, 4}},
            {{3, 1}, {6, 3}, {4, 6}, {1, 4}}};
}

Layout menu1() {
    return {"MENU1",
    8,
    8,
    {{3, 6}},
    {{4, 6}},
    {{2, 2}, {2, 3}},
    {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {4, 3}},
            {{4, 1}, {6, 4}, {3, 5}, {1, 3}}};
}

std::string path(const Layout& layout) {
    return std::string(Arenas::FOLDER) + "/" + layout.name + "/" + layout.name + ".grd";
}

} // namespace

std::vector<std::pair<std::string, GridWriter>> Arenas::all() {
    std::vector<std::pair<std::string, GridWriter>> grids;
    for (const Layout& layout : {arena1(), menu9(), menu1()}) {
        grids.emplace_back(path(layout), build(layout));
    }
    return grids;
}

// Stops at the first grid that fails, leaving the files before it on disk. fileCount must not be
// null; it is added to, not reset, so a caller can carry one total through several writers.
bool Arenas::write(const std::string& root, int* fileCount) {
    for (const auto& [name, grid] : all()) {
        if (!grid.write(root + "/" + name)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
