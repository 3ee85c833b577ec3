#include "tools/content/game/AssetWriter/GameGibs.h"

#include <iterator>

#include "tools/content/game/AssetWriter/RowTable.h"

namespace VRDX::Tools {

// Half sizes in the piece's own units (the game scales by 0.01); each box stands on the ground.
#define VRDX_GIB_PIECE(row, r, g, b, hx, hy, hz)                                                             \
    { row, {r, g, b}, {hx, hy, hz}, {0.0f, hy, 0.0f}, 0.0f, 1.0f, 1.0f }

const GameExplosions::Model GameGibs::MODELS[] = {
    VRDX_GIB_PIECE(72, 185, 0, 70, 6.0f, 5.0f, 20.0f),   // bone
    VRDX_GIB_PIECE(73, 165, 0, 40, 6.0f, 5.0f, 12.0f),   // half bone
    VRDX_GIB_PIECE(74, 150, 0, 35, 6.0f, 5.0f, 7.0f),    // bone piece
    VRDX_GIB_PIECE(75, 135, 0, 40, 7.0f, 6.0f, 16.0f),   // spine
    VRDX_GIB_PIECE(76, 115, 0, 70, 13.0f, 10.0f, 15.0f), // brain
    VRDX_GIB_PIECE(77, 100, 15, 65, 11.0f, 9.0f, 13.0f), // brain
    VRDX_GIB_PIECE(78, 100, 0, 65, 10.0f, 8.0f, 12.0f),  // brain
    VRDX_GIB_PIECE(79, 125, 0, 50, 8.0f, 3.0f, 11.0f),   // ear
    VRDX_GIB_PIECE(80, 110, 0, 55, 8.0f, 8.0f, 8.0f),    // eyeball
    VRDX_GIB_PIECE(81, 95, 0, 50, 12.0f, 5.0f, 16.0f),   // left hand
    VRDX_GIB_PIECE(82, 105, 0, 40, 12.0f, 5.0f, 16.0f),  // right hand
    VRDX_GIB_PIECE(83, 190, 0, 10, 12.0f, 12.0f, 12.0f), // heart
    VRDX_GIB_PIECE(84, 90, 0, 30, 10.0f, 7.0f, 14.0f),   // kidney
    VRDX_GIB_PIECE(85, 175, 0, 10, 14.0f, 8.0f, 12.0f),  // meat
    VRDX_GIB_PIECE(86, 160, 0, 25, 12.0f, 7.0f, 15.0f),  // meat
    VRDX_GIB_PIECE(87, 160, 0, 10, 15.0f, 9.0f, 11.0f),  // meat
    VRDX_GIB_PIECE(88, 145, 0, 10, 13.0f, 8.0f, 13.0f),  // meat
    VRDX_GIB_PIECE(89, 165, 15, 10, 16.0f, 6.0f, 14.0f), // ribs
    VRDX_GIB_PIECE(90, 105, 0, 10, 16.0f, 6.0f, 14.0f),  // ribs
    // The teeth swell over a second: the animated piece.
    {ANIMATED_ROW, {90, 0, 10}, {9.0f, 5.0f, 7.0f}, {0.0f, 5.0f, 0.0f}, 1.0f, 1.0f, 1.5f},
};
const int32_t GameGibs::MODEL_COUNT = (int32_t)std::size(MODELS);

#undef VRDX_GIB_PIECE

const GameExplosions::Model* GameGibs::ofRow(int32_t row) {
    return findRow(MODELS, row);
}

} // namespace VRDX::Tools
