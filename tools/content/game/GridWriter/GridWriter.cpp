/*
 * Lays a grid out as one block of bytes: header, cells, the two point tables, then the scene
 * names. The work takes two passes. layout writes everything except the routes, which it fills
 * with -1; bytes then reads that block back through the game's own grid class, finds the shortest
 * routes between the points of each table and patches them into the point records. Both passes
 * take their places from pointTableOffset, so they agree on where a record starts.
 */
#include "tools/content/game/GridWriter/GridWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "game/core/level/cGridImage.h"
#include "game/core/level/cNavGrid.h"
#include "tools/content/game/GameFile.h"

namespace VRDX::Tools {

namespace {

constexpr uint32_t FORMAT = 1;
// Places inside one point record. Next hops and distances have 400 bytes each, room for 100
// four-byte entries, so MAX_POINTS cannot pass 100 without the fields running into each other.
constexpr size_t NEXT_HOP_AT = 256;
constexpr size_t DISTANCE_AT = 656;
constexpr size_t INDEX_AT = 1056;

// Shortest routes between n points over the links of clear lines: distance[i][j] (infinity: no route) and
// next[i][j], the point after i on the route from i to j (-1 from j itself and without a route).
struct Routes {
    explicit Routes(size_t n)
        : distance(n, std::vector<double>(n, INFINITY)), next(n, std::vector<int32_t>(n, -1)) {}
    std::vector<std::vector<double>> distance;
    std::vector<std::vector<int32_t>> next;
};

Routes findRoutes(const cGridImage& grid, const std::vector<GridWriter::Point>& points) {
    const size_t n = points.size();
    Routes routes(n);
    for (size_t i = 0; i < n; ++i) {
        routes.distance[i][i] = 0.0;
        for (size_t j = 0; j < n; ++j) {
            if (i != j && cNavGrid::IsLineClear(grid, points[i].column, points[i].row, points[j].column,
                                                points[j].row)) {
                const double dc = points[j].column - points[i].column;
                const double dr = points[j].row - points[i].row;
                routes.distance[i][j] = std::sqrt(dc * dc + dr * dr);
                routes.next[i][j] = (int32_t)j;
            }
        }
    }
    // Floyd-Warshall; a route through k replaces one only when it is shorter by more than rounding.
    for (size_t k = 0; k < n; ++k) {
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                const double through = routes.distance[i][k] + routes.distance[k][j];
                // Infinity is not less than infinity, so pairs without a route stay as they are. A
                // point's route to itself stays at 0 with hop -1, because no sum of distances goes
                // below zero.
                if (through < routes.distance[i][j] - 1e-9) {
                    routes.distance[i][j] = through;
                    // The first step towards j is now the first step towards k. If 0 reaches 2
                    // only by way of 1, with links of length 5, the distance becomes 10 and the
                    // hop from 0 becomes 1.
                    routes.next[i][j] = routes.next[i][k];
                }
            }
        }
    }
    return routes;
}

} // namespace

// A negative size gives no cells instead of turning into a huge unsigned count.
GridWriter::GridWriter(int32_t columns, int32_t rows)
    : mColumns(columns), mRows(rows), mCells((size_t)std::max(columns, 0) * (size_t)std::max(rows, 0)) {}

// Cells lie row by row, and only the flat index is checked. The column must be below mColumns: at
// 16 columns, (16, 0) is index 16, the same cell as (0, 1).
GridWriter::Cell& GridWriter::cell(int32_t column, int32_t row) {
    return mCells.at((size_t)row * (size_t)mColumns + (size_t)column);
}

const GridWriter::Cell& GridWriter::cell(int32_t column, int32_t row) const {
    return mCells.at((size_t)row * (size_t)mColumns + (size_t)column);
}

int32_t GridWriter::addPoint(int table, int32_t column, int32_t row, int32_t linkId) {
    mPoints[table].push_back(Point{column, row, linkId});
    return (int32_t)mPoints[table].size() - 1;
}

uint32_t GridWriter::pointTableOffset(int table) const {
    uint32_t at = HEADER_SIZE + CELL_SIZE * (uint32_t)mCells.size();
    if (table == 1) {
        at += POINT_SIZE * (uint32_t)mPoints[0].size();
    }
    return at;
}

std::string GridWriter::layout() const {
    // The names, each once, in the order of their first cell.
    std::map<std::string, uint32_t> nameAt;
    std::vector<const std::string*> names;
    uint32_t namesStart = pointTableOffset(1) + POINT_SIZE * (uint32_t)mPoints[1].size();
    uint32_t end = namesStart;
    for (const Cell& each : mCells) {
        // emplace succeeds only for a name not met before, so cells with the same scene share one
        // copy and end moves on once per name, with one byte more for the closing zero.
        if (!each.scene.empty() && nameAt.emplace(each.scene, end).second) {
            names.push_back(&each.scene);
            end += (uint32_t)each.scene.size() + 1;
        }
    }
    // Rounds the size up to whole four-byte words: 1057 becomes 1060, and 1060 stays.
    end = (end + 3) & ~3u;

    GameFile file(end);
    file.u32(0, FORMAT);
    file.i32(4, mRows);
    file.i32(8, mColumns);
    file.u32(12, mCells.empty() ? 0 : HEADER_SIZE);
    for (int table = 0; table < 2; ++table) {
        const int32_t count = (int32_t)mPoints[table].size();
        file.i32(table == 0 ? 28 : 36, count);
        file.u32(table == 0 ? 32 : 40, count > 0 ? pointTableOffset(table) : 0);
    }
    for (size_t i = 0; i < mCells.size(); ++i) {
        const Cell& each = mCells[i];
        const size_t at = HEADER_SIZE + CELL_SIZE * i;
        file.u8(at + 0, each.walkable ? 1 : 0);
        file.u8(at + 1, each.open ? 1 : 0);
        file.u8(at + 2, each.flammable ? 1 : 0);
        file.f32(at + 4, each.burnTime);
        file.f32(at + 8, each.spreadDelay);
        file.f32(at + 12, each.smoulderTime);
        file.f32(at + 16, each.rotation);
        // The name's place is counted from the start of this cell, not of the file, so two cells
        // sharing a name store different numbers. Zero means no scene.
        file.u32(at + 20, each.scene.empty() ? 0 : nameAt.at(each.scene) - (uint32_t)at);
    }
    for (const std::string* name : names) {
        // The extra byte in the size lets the whole name be copied; its closing zero is already in
        // the fresh block.
        file.text(nameAt.at(*name), *name, name->size() + 1);
    }
    for (int table = 0; table < 2; ++table) {
        for (size_t i = 0; i < mPoints[table].size(); ++i) {
            const Point& point = mPoints[table][i];
            const size_t at = pointTableOffset(table) + POINT_SIZE * i;
            file.i32(at + 0, point.column);
            file.i32(at + 4, point.row);
            for (int32_t k = 0; k < MAX_POINTS; ++k) {
                file.i32(at + NEXT_HOP_AT + 4 * (size_t)k, -1);
                file.f32(at + DISTANCE_AT + 4 * (size_t)k, -1.0f);
            }
            file.i32(at + INDEX_AT, (int32_t)i);
            file.i32(at + INDEX_AT + 4, point.linkId);
            file.i32(at + INDEX_AT + 8, (int32_t)i);
        }
    }
    return std::move(file.data());
}

std::string GridWriter::bytes() const {
    GameFile file(layout());
    // The routes follow the line test of the game, over these same cells.
    const size_t size = file.data().size();
    // The bytes of a string need not start on a word boundary, so the check and the read get a
    // copy in word storage.
    std::vector<uint32_t> aligned((size + 3) / 4);
    std::memcpy(aligned.data(), file.data().data(), size);
    if (cGridImage::Check(aligned.data(), size).what != nullptr) {
        return std::move(file.data()); // a damaged shape made on purpose: no routes
    }
    cGridImage grid;
    grid.Read(aligned.data(), size, nullptr);
    for (int table = 0; table < 2; ++table) {
        const std::vector<Point>& points = mPoints[table];
        const Routes routes = findRoutes(grid, points);
        for (size_t t = 0; t < points.size(); ++t) {
            const size_t at = pointTableOffset(table) + POINT_SIZE * t;
            for (size_t i = 0; i < points.size(); ++i) {
                // The record belongs to the target: entry i in the record of t is the point to go
                // to next from i on the way to t.
                file.i32(at + NEXT_HOP_AT + 4 * i, routes.next[i][t]);
                const double distance = routes.distance[t][i];
                file.f32(at + DISTANCE_AT + 4 * i, std::isinf(distance) ? -1.0f : (float)distance);
            }
        }
    }
    return std::move(file.data());
}

bool GridWriter::write(const std::string& path) const {
    return GameFile::save(path, bytes());
}

} // namespace VRDX::Tools
