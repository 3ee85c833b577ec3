#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/content/game/GridWriter/GridWriter.h"

namespace VRDX::Tools {

/*
===============================================================================

    Arenas

    The grids of the demo arenas, each Assets/GameData/Levels/<Arena>/
    <Arena>.grd, the paths the demo level scripts name:

      ARENA1   16 x 12, the playable levels: a wall round the edge (its
               corners without a scene), four pillars and four crates
               that block, four patches of flammable grass, nine points
               round the arena and its middle for the route finding and
               eight patrol points
      MENU9,   8 x 8 each, the levels behind the menus: a wall round the
      MENU1    edge, two blocks, a grass patch, five and four points

    Every cell with a scene names one of its arena's own scenes (floor,
    wall, pillar, crate, grass: "<Arena>_<KIND>.vrdx" beside the grid, no
    two arenas sharing a file name); the walls are turned to face the
    middle. The player start, spawn points, defended object and switch
    cells of the scripts are open floor.

===============================================================================
*/
class Arenas {
public:
    static const char* const FOLDER;            // "Assets/GameData/Levels"

    // Every grid by its path below the content folder, in writing order.
    static std::vector<std::pair<std::string, GridWriter>> all();

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
