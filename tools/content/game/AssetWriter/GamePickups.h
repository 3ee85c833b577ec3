#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PNode;
}

namespace VRDX::Tools {

/*
===============================================================================

    GamePickups

    The still models of the pick-up manager's pools: each kind's box in a
    colour of its own, the five foods of the Health kind (all cyan, the
    colour a screenshot looks for: no floor, character or prop of the
    run's arenas is that blue-green) and the three glow slabs under a
    lying pick-up. Written as the props' boxes are (GameProps::write).
    The table keeps away from the rows other writers fill: 33 (the
    dynamite pick-up shares the lit stick's file, row 61) and 43 and 46
    (the weapons' markers).

        const GamePickups::Model* food = GamePickups::ofRow(29);

===============================================================================
*/
class GamePickups {
public:
    static constexpr uint8_t HEALTH_CYAN[3] = {0, 235, 235};

    struct Model {
        int32_t row;
        uint8_t colour[3];
        float half[3];
        float centre[3];
    };
    static const Model MODELS[];
    static const int32_t MODEL_COUNT;

    // The model of a row; null when the row is none of the table's.
    static const Model* ofRow(int32_t row);
    // Fills the asset's root; false, printed, when a step fails.
    static bool write(PDatabase* database, PNode* root, const std::string& name, const Model& model);
};

} // namespace VRDX::Tools
