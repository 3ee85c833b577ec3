#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "tools/content/game/AssetWriter/GameWeapons.h"

namespace VRDX {
class PNode;
}

namespace VRDX::Tools {

/*
===============================================================================

    GameProps

    The still models of the prop manager's pools: the barrel, the
    renewable explosive, the glows, the blast ring, the switch's button
    and rim, the weather's rain and blossoms, the laser beam, the god ray
    and the three single models. Each is one flat-coloured box of the
    weapons' plain look (GameWeapons::writePlain: fadeOutAmount,
    fadeOutStartTime and fadeOutEndTime on its material) under the
    asset's root, in a colour of its own. The animated props (dynamite,
    mine, remote explosive, bait, teddy, chairs, the flying saucer) are
    small characters of GameCharacters::PROPS. The weather's two models
    are fields of such boxes instead (thin streaks of rain, flat petals),
    scattered over the view about the camera's focus, so that the arena
    stays visible through them.

    The barrel (row 56) is the red one a screenshot looks for: a crimson
    whose blue stays above its green, which neither the zombies' red
    (green and blue level), the floor's red markers (neither) nor any
    floor tint has. The blast ring and the bait's second glow are flat
    slabs of half-width 1, so that the game's uniform scale by a radius
    shows that radius.

        const GameProps::Model* barrel = GameProps::ofRow(GameProps::BARREL_ROW);
        GameProps::write(database, root, "propane", *barrel);

===============================================================================
*/
class GameProps {
public:
    static constexpr int32_t BARREL_ROW = 56;
    static constexpr int32_t RAIN_ROW = 99;
    static constexpr int32_t BLOSSOM_ROW = 100;
    static constexpr uint8_t BARREL_RED[3] = {235, 25, 60};

    // A flat-coloured box: row, colour, half size and centre.
    using Model = GameWeapons::Plain;
    static const Model MODELS[];
    static const int32_t MODEL_COUNT;

    // The model of a row; null when the row is none of the table's.
    static const Model* ofRow(int32_t row);
    // Fills the asset's root; false, printed, when a step fails.
    static bool write(PDatabase* database, PNode* root, const std::string& name, const Model& model);
};

} // namespace VRDX::Tools
