#include "game/core/level/cNavGrid.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cGridImage.h"
#include "game/core/level/cLevel.h"

namespace {

bool IsWalkable(const cGridImage& grid, int32_t column, int32_t row) {
    const cGridCell* cell = grid.GetCellAt(column, row);
    return cell != nullptr && cell->walkable != 0;
}

// floor((bound - origin) x 0.5) as a cell index, clamped in float to -1..size before the conversion.
int32_t BoundToCell(float bound, float origin, int32_t size) {
    const float cell = std::floor((bound - origin) * 0.5f);
    if (!(cell >= -1.0f)) {                     // below the grid, -infinity or NaN
        return -1;
    }
    if (cell > (float)size) {
        return size;
    }
    return (int32_t)cell;
}

void ClampFirst(int32_t& first, int32_t size) {
    if (first > size - 1) {
        first = -1;
    } else if (first < 0) {
        first = 0;
    }
}

void ClampLast(int32_t& last, int32_t size) {
    if (last > size - 1) {
        last = size - 1;
    } else if (last < 0) {
        last = -1;
    }
}

} // namespace

bool cNavGrid::IsLineClear(const cGridImage& grid, int32_t column0, int32_t row0, int32_t column1,
                           int32_t row1) {
    // Differences in 64 bits: the end points may come from a damaged point table.
    const int64_t dColumn = (int64_t)column1 - column0;
    const int64_t dRow = (int64_t)row1 - row0;
    const bool alongColumns = std::llabs(dColumn) >= std::llabs(dRow);
    // Major and minor coordinates of the start (the end with the smaller major coordinate) and the end.
    int64_t major = alongColumns ? column0 : row0;
    int64_t minor = alongColumns ? row0 : column0;
    int64_t majorEnd = alongColumns ? column1 : row1;
    int64_t minorEnd = alongColumns ? row1 : column1;
    if (major > majorEnd) {
        std::swap(major, majorEnd);
        std::swap(minor, minorEnd);
    }
    const int64_t majorSteps = majorEnd - major;
    const int64_t minorSteps = std::llabs(minorEnd - minor);
    const int64_t minorStep = minorEnd >= minor ? 1 : -1;
    // No line of a grid is longer than the grid: a farther end is outside and blocks anyway.
    if (majorSteps > 2 * cGridImage::MAX_CELLS) {
        return false;
    }
    const float slope = majorSteps != 0 ? (float)minorSteps / (float)majorSteps : 0.0f;
    float error = 0.0f;
    int64_t column = 0;
    int64_t row = 0;
    for (int64_t at = major; at <= majorEnd; ++at) {
        column = alongColumns ? at : minor;
        row = alongColumns ? minor : at;
        if (column < INT32_MIN || column > INT32_MAX || row < INT32_MIN || row > INT32_MAX ||
            !IsWalkable(grid, (int32_t)column, (int32_t)row)) {
            return false;
        }
        error += slope;
        if (error >= 0.5f) {
            minor += minorStep;
            error -= 1.0f;
        }
    }
    // Both ends count, even where the rounding of the error term ends the walk beside the far one.
    const int64_t lastColumn = alongColumns ? majorEnd : minorEnd;
    const int64_t lastRow = alongColumns ? minorEnd : majorEnd;
    if (column != lastColumn || row != lastRow) {
        return IsWalkable(grid, (int32_t)lastColumn, (int32_t)lastRow);
    }
    return true;
}

void cNavGrid::GetCellRect(const cLevel& level, const cCollisionShapeSet& shapes, cCellRect& rect) {
    float minX = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float minZ = std::numeric_limits<float>::infinity();
    float maxZ = -std::numeric_limits<float>::infinity();
    shapes.GetBounds(minX, maxX, minZ, maxZ);
    GetBoundsCellRect(level, minX, maxX, minZ, maxZ, rect);
}

void cNavGrid::GetBoundsCellRect(const cLevel& level, float minX, float maxX, float minZ, float maxZ,
                                 cCellRect& rect) {
    const int32_t columns = level.GetColumns();
    const int32_t rows = level.GetRows();
    const float originX = level.GetOrigin().x;
    const float originZ = level.GetOrigin().z;
    rect.firstColumn = BoundToCell(minX, originX, columns);
    rect.lastColumn = BoundToCell(maxX, originX, columns);
    rect.firstRow = BoundToCell(minZ, originZ, rows);
    rect.lastRow = BoundToCell(maxZ, originZ, rows);
    ClampFirst(rect.firstColumn, columns);
    ClampLast(rect.lastColumn, columns);
    ClampFirst(rect.firstRow, rows);
    ClampLast(rect.lastRow, rows);
}
