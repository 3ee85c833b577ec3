#include "tools/content/game/GridWriter/GridWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "game/core/level/cGridImage.h"
#include "game/core/level/cNavGrid.h"

namespace VRDX::Tools {

namespace {

constexpr uint32_t FORMAT = 1;
constexpr size_t NEXT_HOP_AT = 256;
constexpr size_t DISTANCE_AT = 656;
constexpr size_t INDEX_AT = 1056;

void put(std::string& file, size_t at, const void* value, size_t size) {
    std::memcpy(&file[at], value, size);
}
void putU32(std::string& file, size_t at, uint32_t value) {
    put(file, at, &value, sizeof(value));
}
void putI32(std::string& file, size_t at, int32_t value) {
    put(file, at, &value, sizeof(value));
}
void putF32(std::string& file, size_t at, float value) {
    put(file, at, &value, sizeof(value));
}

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
                if (through < routes.distance[i][j] - 1e-9) {
                    routes.distance[i][j] = through;
                    routes.next[i][j] = routes.next[i][k];
                }
            }
        }
    }
    return routes;
}

} // namespace

GridWriter::GridWriter(int32_t columns, int32_t rows)
    : mColumns(columns), mRows(rows), mCells((size_t)std::max(columns, 0) * (size_t)std::max(rows, 0)) {}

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
        if (!each.scene.empty() && nameAt.emplace(each.scene, end).second) {
            names.push_back(&each.scene);
            end += (uint32_t)each.scene.size() + 1;
        }
    }
    end = (end + 3) & ~3u;

    std::string file(end, '\0');
    putU32(file, 0, FORMAT);
    putI32(file, 4, mRows);
    putI32(file, 8, mColumns);
    putU32(file, 12, mCells.empty() ? 0 : HEADER_SIZE);
    for (int table = 0; table < 2; ++table) {
        const int32_t count = (int32_t)mPoints[table].size();
        putI32(file, table == 0 ? 28 : 36, count);
        putU32(file, table == 0 ? 32 : 40, count > 0 ? pointTableOffset(table) : 0);
    }
    for (size_t i = 0; i < mCells.size(); ++i) {
        const Cell& each = mCells[i];
        const size_t at = HEADER_SIZE + CELL_SIZE * i;
        file[at + 0] = each.walkable ? 1 : 0;
        file[at + 1] = each.open ? 1 : 0;
        file[at + 2] = each.flammable ? 1 : 0;
        putF32(file, at + 4, each.burnTime);
        putF32(file, at + 8, each.spreadDelay);
        putF32(file, at + 12, each.smoulderTime);
        putF32(file, at + 16, each.rotation);
        putU32(file, at + 20, each.scene.empty() ? 0 : nameAt.at(each.scene) - (uint32_t)at);
    }
    for (const std::string* name : names) {
        put(file, nameAt.at(*name), name->c_str(), name->size() + 1);
    }
    for (int table = 0; table < 2; ++table) {
        for (size_t i = 0; i < mPoints[table].size(); ++i) {
            const Point& point = mPoints[table][i];
            const size_t at = pointTableOffset(table) + POINT_SIZE * i;
            putI32(file, at + 0, point.column);
            putI32(file, at + 4, point.row);
            for (int32_t k = 0; k < MAX_POINTS; ++k) {
                putI32(file, at + NEXT_HOP_AT + 4 * (size_t)k, -1);
                putF32(file, at + DISTANCE_AT + 4 * (size_t)k, -1.0f);
            }
            putI32(file, at + INDEX_AT, (int32_t)i);
            putI32(file, at + INDEX_AT + 4, point.linkId);
            putI32(file, at + INDEX_AT + 8, (int32_t)i);
        }
    }
    return file;
}

std::string GridWriter::bytes() const {
    std::string file = layout();
    // The routes follow the line test of the game, over these same cells.
    std::vector<uint32_t> aligned((file.size() + 3) / 4);
    std::memcpy(aligned.data(), file.data(), file.size());
    if (cGridImage::Check(aligned.data(), file.size()).what != nullptr) {
        return file;                            // a damaged shape made on purpose: no routes
    }
    cGridImage grid;
    grid.Read(aligned.data(), file.size(), nullptr);
    for (int table = 0; table < 2; ++table) {
        const std::vector<Point>& points = mPoints[table];
        const Routes routes = findRoutes(grid, points);
        for (size_t t = 0; t < points.size(); ++t) {
            const size_t at = pointTableOffset(table) + POINT_SIZE * t;
            for (size_t i = 0; i < points.size(); ++i) {
                putI32(file, at + NEXT_HOP_AT + 4 * i, routes.next[i][t]);
                const double distance = routes.distance[t][i];
                putF32(file, at + DISTANCE_AT + 4 * i, std::isinf(distance) ? -1.0f : (float)distance);
            }
        }
    }
    return file;
}

bool GridWriter::write(const std::string& path) const {
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make the folder of %s: %s\n", path.c_str(),
                     failure.message().c_str());
        return false;
    }
    const std::string file = bytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), (std::streamsize)file.size());
    if (!out.good()) {
        std::fprintf(stderr, "vrdx_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace VRDX::Tools
