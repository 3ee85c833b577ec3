#include "tools/content/game/AssetWriter/GameGibs.h"

#include <iterator>

namespace VRDX::Tools {

// Half sizes in the piece's own units (the game scales by 0.01); each box stands on the ground.
#define VRDX_GIB_PIECE(row, r, g, b, hx, hy, hz) {row, {r, g, b}, {hx, hy, hz}, {0.0f, hy, 0.0f}, 0.0f, 1.0f, 1.0f}

const GameExplosions::Model GameGibs::MODELS[] = {
    VRDX_GIB_PIECE(72, 150, 70, 80, 6.0f, 5.0f, 20.0f),        // bone
    VRDX_GIB_PIECE(73, 140, 60, 75, 6.0f, 5.0f, 12.0f),        // half bone
    VRDX_GIB_PIECE(74, 130, 55, 70, 6.0f, 5.0f, 7.0f),         // bone piece
    VRDX_GIB_PIECE(75, 145, 65, 85, 7.0f, 6.0f, 16.0f),        // spine
    VRDX_GIB_PIECE(76, 175, 80, 105, 13.0f, 10.0f, 15.0f),     // brain
    VRDX_GIB_PIECE(77, 165, 70, 95, 11.0f, 9.0f, 13.0f),       // brain
    VRDX_GIB_PIECE(78, 155, 60, 90, 10.0f, 8.0f, 12.0f),       // brain
    VRDX_GIB_PIECE(79, 160, 75, 80, 8.0f, 3.0f, 11.0f),        // ear
    VRDX_GIB_PIECE(80, 185, 90, 110, 8.0f, 8.0f, 8.0f),        // eyeball
    VRDX_GIB_PIECE(81, 135, 45, 60, 12.0f, 5.0f, 16.0f),       // left hand
    VRDX_GIB_PIECE(82, 135, 45, 60, 12.0f, 5.0f, 16.0f),       // right hand
    VRDX_GIB_PIECE(83, 120, 0, 30, 12.0f, 12.0f, 12.0f),       // heart
    VRDX_GIB_PIECE(84, 100, 15, 40, 10.0f, 7.0f, 14.0f),       // kidney
    VRDX_GIB_PIECE(85, 125, 10, 35, 14.0f, 8.0f, 12.0f),       // meat
    VRDX_GIB_PIECE(86, 110, 5, 25, 12.0f, 7.0f, 15.0f),        // meat
    VRDX_GIB_PIECE(87, 95, 0, 20, 15.0f, 9.0f, 11.0f),         // meat
    VRDX_GIB_PIECE(88, 115, 20, 45, 13.0f, 8.0f, 13.0f),       // meat
    VRDX_GIB_PIECE(89, 140, 35, 55, 16.0f, 6.0f, 14.0f),       // ribs
    VRDX_GIB_PIECE(90, 130, 30, 50, 16.0f, 6.0f, 14.0f),       // ribs
    // The teeth swell over a second: the animated piece.
    {ANIMATED_ROW, {170, 95, 100}, {9.0f, 5.0f, 7.0f}, {0.0f, 5.0f, 0.0f}, 1.0f, 1.0f, 1.5f},
};
const int32_t GameGibs::MODEL_COUNT = (int32_t)std::size(MODELS);

#undef VRDX_GIB_PIECE

const GameExplosions::Model* GameGibs::ofRow(int32_t row) {
    for (const GameExplosions::Model& model : MODELS) {
        if (model.row == row) {
            return &model;
        }
    }
    return nullptr;
}

} // namespace VRDX::Tools
