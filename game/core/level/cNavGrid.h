#pragma once

#include <cstdint>

class cCollisionShapeSet;
class cGridImage;
class cLevel;

// The cells under a shape set: first and last column, first and last row. -1 marks a side outside the grid;
// a rectangle with any -1 covers no cell and its users skip it.
struct cCellRect {
    int32_t firstColumn = -1;
    int32_t lastColumn = -1;
    int32_t firstRow = -1;
    int32_t lastRow = -1;

    bool IsSet() const { return firstColumn != -1 && lastColumn != -1 && firstRow != -1 && lastRow != -1; }
    bool operator==(const cCellRect&) const = default;
};

/*
===============================================================================

    cNavGrid

    The two questions that movement and neighbourhood code ask of the
    level grid beyond its arithmetic (cLevel): can one walk straight from
    one cell to another, and which cells does a shape set cover.

    IsLineClear walks the cells of the line from the end with the smaller
    coordinate along the axis with the larger difference (the column axis
    on a tie), one cell per step, with an error term that grows by
    |minor difference| / |major difference| each step and moves one cell
    along the minor axis whenever it reaches 0.5 (then loses 1). Both ends
    count; the line is blocked by the first cell that is not walkable, lies
    outside the grid or has no record. A cell to itself tests that cell.

    GetCellRect takes the bounds of the set's world shapes and turns each
    into a cell: floor((bound - origin) x 0.5), clamped in float to -1 to
    the grid's size before it becomes an integer (an empty set's infinite
    bounds, or a NaN, convert soundly). Then a first column or row past the
    grid becomes -1 and one below it 0; a last column or row past the grid
    becomes its last index and one below it -1. GetBoundsCellRect does the
    same for bounds the caller worked out (a circle's, without a set).

        if (cNavGrid::IsLineClear(level.GetGrid(), c0, r0, c1, r1)) { ... }
        cCellRect rect;
        cNavGrid::GetCellRect(level, shapes, rect);

===============================================================================
*/
class cNavGrid {
public:
    static bool IsLineClear(const cGridImage& grid, int32_t column0, int32_t row0, int32_t column1,
                            int32_t row1);
    static void GetCellRect(const cLevel& level, const cCollisionShapeSet& shapes, cCellRect& rect);
    static void GetBoundsCellRect(const cLevel& level, float minX, float maxX, float minZ, float maxZ,
                                  cCellRect& rect);
};
