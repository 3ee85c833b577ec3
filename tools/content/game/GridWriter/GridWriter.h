#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    GridWriter

    Builds a level's grid data file (".grd") in memory and writes it: the
    cells of a grid of columns x rows, each with its flags, fire timings,
    scene name and scene rotation, and the two tables of grid points.

    Layout (little-endian, every offset but a name's from the start of the
    file; cGridImage reads it):

        0    header (44 bytes, padded to 48): format 1, rows, columns, the
             cell table's offset, 12 zero bytes, count and offset of each
             point table (offset 0 for an empty one)
        48   the cells, 24 bytes each, in index order (row x columns +
             column): walkable, open, flammable, a zero byte, burn time,
             spread delay, smoulder time, rotation, then the offset of the
             scene name from the cell record (0 for none)
        ...  point table 1, then point table 2, 1,068 bytes a point
        ...  the scene names, each once however many cells share it, in
             the order of their first cell; the file padded to 4 bytes

    The point tables carry the routes between their points: two points
    are linked when the straight line between their cells is clear
    (cNavGrid::IsLineClear over the same cells), at the length of that
    line in cells; the record of point t holds, for every point i, the
    point to walk to next from i on the shortest route to t (-1 from t
    itself and where no route leads) and the route length from t to every
    point (-1.0 where none leads). Each point's id is its index; its link
    id names the next point of a patrol, or -1.

        GridWriter grid(16, 12);
        grid.cell(0, 0).walkable = false;
        grid.cell(3, 4).scene = "Assets/GameData/Levels/ARENA1/ARENA1_FLOOR.vrdx";
        grid.addPoint(0, 2, 2);
        std::string bytes = grid.bytes();

===============================================================================
*/
class GridWriter {
public:
    static constexpr uint32_t HEADER_SIZE = 48;
    static constexpr uint32_t CELL_SIZE = 24;
    static constexpr uint32_t POINT_SIZE = 1068;
    static constexpr int32_t MAX_POINTS = 100;

    struct Cell {
        bool walkable = true;
        bool open = true;
        bool flammable = false;
        float burnTime = 0.0f;
        float spreadDelay = 0.0f;
        float smoulderTime = 0.0f;
        float rotation = 0.0f;          // of the cell's scene about y, radians
        std::string scene;              // empty: no scene
    };

    struct Point {
        int32_t column = 0;
        int32_t row = 0;
        int32_t linkId = -1;
    };

    GridWriter(int32_t columns, int32_t rows);

    int32_t columns() const { return mColumns; }
    int32_t rows() const { return mRows; }
    Cell& cell(int32_t column, int32_t row);
    const Cell& cell(int32_t column, int32_t row) const;
    // Appends a point to table 0 or 1 and answers its index.
    int32_t addPoint(int table, int32_t column, int32_t row, int32_t linkId = -1);
    const std::vector<Point>& points(int table) const { return mPoints[table]; }

    // Where the tables lie in the file.
    uint32_t pointTableOffset(int table) const;

    std::string bytes() const;
    // Writes the file, making its folder; false, with the failure printed, when it could not.
    bool write(const std::string& path) const;

private:
    std::string layout() const;     // the file with the route tables still empty

    int32_t mColumns;
    int32_t mRows;
    std::vector<Cell> mCells;
    std::vector<Point> mPoints[2];
};

} // namespace VRDX::Tools
