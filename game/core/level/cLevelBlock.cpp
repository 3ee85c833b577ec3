// cLevel::GetBlockCells: the 5 x 5 cells round a centre cell (the bait's pull, the super zombie's thump).

#include "game/core/level/cLevel.h"

int32_t cLevel::GetBlockCells(int32_t centre, int32_t (&cells)[BLOCK_CELLS]) const {
    int32_t count = 0;
    // At the grid's border the steps clamp onto cells already listed: each is kept once.
    auto add = [&](int32_t cell) {
        if (cell < 0) {
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (cells[i] == cell) {
                return;
            }
        }
        cells[count++] = cell;
    };
    if (NeighbourCell(8, centre) < 0) {
        return 0;
    }
    add(centre);
    for (int32_t edge = 0; edge < 4; ++edge) {
        const int32_t near = NeighbourCell(edge, centre);
        add(near);
        add(NeighbourCell(edge, near));
    }
    // Diagonal 4 is up and right, 5 down and right, 6 down and left, 7 up and left.
    static constexpr int32_t VERTICAL[4] = {0, 2, 2, 0};
    static constexpr int32_t HORIZONTAL[4] = {1, 1, 3, 3};
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t near = NeighbourCell(4 + d, centre);
        add(near);
        add(NeighbourCell(VERTICAL[d], near));
        add(NeighbourCell(4 + d, near));
        add(NeighbourCell(HORIZONTAL[d], near));
    }
    return count;
}
