#pragma once

#include <cstdint>

#include "tools/content/game/AssetWriter/GameProps.h"

namespace VRDX::Tools {

/*
===============================================================================

    GamePickups

    The still models of the pick-up manager's pools: each kind's box in a
    colour of its own, the five foods of the Health kind (all cyan, the
    colour a screenshot looks for: no floor, character or prop of the
    run's arenas is that blue-green) and the three glow slabs under a
    lying pick-up. The props' boxes: GameProps::write writes them.
    The table keeps away from the rows other writers fill: 33 (the
    dynamite pick-up shares the lit stick's file, row 61) and 43 and 46
    (the weapons' markers).

        const GamePickups::Model* food = GamePickups::ofRow(29);
        GameProps::write(database, root, "food", *food);

===============================================================================
*/
class GamePickups {
public:
    static constexpr uint8_t HEALTH_CYAN[3] = {0, 235, 235};

    using Model = GameProps::Model;
    static const Model MODELS[];
    static const int32_t MODEL_COUNT;

    // The model of a row; null when the row is none of the table's.
    static const Model* ofRow(int32_t row);
};

} // namespace VRDX::Tools
