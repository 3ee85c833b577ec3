#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/content/game/ScriptWriter/ScriptWriter.h"

namespace VRDX::Tools {

/*
===============================================================================

    LevelScripts

    The demo level scripts, under Assets/GameData/Levels/Scripts/:

      ui_level9.bin, ui_level1.bin   the levels behind the menus (arenas
                                     MENU9 and MENU1): a player start,
                                     four zombie spawn points and zombie
                                     waves on the world's own counter
      Level1_free, _timed, _defense, _survival, coop1_free, versus1_free,
      challenge1                     arena ARENA1 in each mode
      Tutorial_1, Tutorial_2         tutorials chained by
                                     acNextTutorialScript, with their
                                     kill and combo targets
      Tutorial_3 .. Tutorial_8       the rest of the tutorial list,
                                     chained the same way, the last
                                     ending
      Level1..12, coop1..12          every other script the level selection
        _free, _timed, _defense,     names, and the developers' test level:
        _survival; versus1..12       copies of the playable template of
        _free, _timed, _survival;    their mode (co-operative with two
      challenge1..22; test_level     players, versus with its camera time,
                                     challenges timed with the dance
                                     switch), each with medal scores of
                                     its own (bronze 4,000 + 20,000 per
                                     kind of play + 500 per level + 125
                                     per mode; silver, gold and the
                                     developers' medal 2, 3 and 4 times
                                     that, the last plus 250)

    A playable level's root sets and locks (at level start) its grid and
    asset paths, music, medal scores and mode; its branches give a
    start-of-play dynamite stock, an opening wave at counter 0, waves on
    even counters, a later wave from counter 3 on (harder from 6) and an
    edge branch that sends exploders when an even-counter wave failed.
    The grids and scenes they name come from the grid and asset writers.

===============================================================================
*/
class LevelScripts {
public:
    static const char* const FOLDER;            // "Assets/GameData/Levels/Scripts"

    // Every script by its file name, in writing order.
    static std::vector<std::pair<std::string, ScriptWriter>> all();

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
