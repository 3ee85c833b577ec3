#pragma once

#include <cstddef>
#include <cstdint>

/*
===============================================================================

    Grid data records

    A level's grid data file (named by "sGridDataPath", read whole, at most
    262,144 bytes) describes the square cells of the playing field and two
    tables of grid points. Little-endian; every offset but a cell's name
    offset counts from the start of the file, 0 for none.

        header    44 bytes
           +0     u32  format word (not read)
           +4     i32  rows
           +8     i32  columns
          +12     u32  cell table offset
          +16     12 bytes for the navigation grid (zero in our files)
          +28     i32  count of point table 1     +32  u32 its offset
          +36     i32  count of point table 2     +40  u32 its offset
        cell      24 bytes, rows x columns of them in index order
                  (index = row x columns + column): the cGridCell below;
                  its name offset counts from the cell record itself, and
                  cells may share one name
        point     1,068 bytes: the cGridPoint below; a table holds at
                  most 100 (the size of its next-hop and distance tables)

    The structs are the records as they lie in the file. The bytes are
    never changed; cGridImage hands out typed records only once it has
    checked that they lie inside the bytes.

===============================================================================
*/

struct cGridHeader {
    uint32_t format;
    int32_t rows;
    int32_t columns;
    uint32_t cellOffset;
    uint8_t navigation[12];
    int32_t pointCount1;
    uint32_t pointOffset1;
    int32_t pointCount2;
    uint32_t pointOffset2;
};
static_assert(sizeof(cGridHeader) == 44);

// One cell of the grid.
struct cGridCell {
    uint8_t walkable;                   // 0: blocked; line tests and movement stop here
    uint8_t open;                       // a walkable cell that is good to stand a character on
    uint8_t flammable;                  // non-zero: the cell can burn
    uint8_t spare;
    float burnTime;                     // seconds of full burning
    float spreadDelay;                  // a neighbouring fire must be older than this to spread here
    float smoulderTime;                 // seconds
    float rotation;                     // of the cell's scene about y, radians
    uint32_t nameOffset;                // of the cell's scene name, from this record; 0: no scene
};
static_assert(sizeof(cGridCell) == 24);

// One grid point (a waypoint of the zombies' route finding).
struct cGridPoint {
    static const int TABLE_SIZE = 100;

    int32_t column;
    int32_t row;
    uint8_t reserved[248];
    int32_t nextHop[TABLE_SIZE];        // entry i: the point to walk to from point i on the way here; -1 none
    float distance[TABLE_SIZE];         // entry j: the route length from here to point j; -1.0 unreachable
    int32_t index;                      // its own index in its table
    int32_t linkId;                     // the id of the point that follows it on a patrol; -1 none
    int32_t id;
};
static_assert(sizeof(cGridPoint) == 1068);

/*
===============================================================================

    cGridImage

    A grid data file as read, checked once per read and then used as it
    lies: typed accessors over the immutable bytes, no offset turned into
    a pointer in place. Read takes the bytes only when

      - they are 4-aligned in memory and hold at least the header;
      - rows and columns are both above 0 and rows x columns is at most
        1,024;
      - the cell table (when its offset is not 0) is 4-aligned and lies
        inside the bytes, and so does every name it points to, with its
        terminating zero;
      - each point table counts 0 to 100 points, has an offset when it
        has points, and is 4-aligned and inside the bytes.

    Anything else (no bytes, a short or damaged file) makes the image the
    empty grid (0 rows and columns, no cells, no points) and prints one
    line that says why. A cell table offset of 0 keeps the header's rows
    and columns with no cell records. The bytes stay with the caller (the
    level's grid data buffer) while the image is in use.

        cGridImage grid;
        grid.Read(buffer, bytesRead, "Assets/GameData/Levels/ARENA1/ARENA1.grd");
        const cGridCell* cell = grid.GetCell(row * grid.GetColumns() + column);   // null: none

===============================================================================
*/
class cGridImage {
public:
    static constexpr size_t MAX_SIZE = 262144;
    static constexpr int32_t MAX_CELLS = 1024;
    static constexpr int32_t MAX_POINTS = cGridPoint::TABLE_SIZE;

    // Why a file is refused: a text and the byte offset where it was seen. what is null for a sound file.
    struct cProblem {
        const char* what = nullptr;
        uint64_t at = 0;
    };

    // Checks the bytes without taking them.
    static cProblem Check(const void* bytes, size_t size);

    // True, and the bytes taken, when Check finds them sound; otherwise the empty grid and one printed line
    // naming name (null prints no name).
    bool Read(const void* bytes, size_t size, const char* name);
    void Clear();                               // the empty grid

    bool IsEmpty() const { return mpBytes == nullptr; }
    const void* GetBytes() const { return mpBytes; }
    size_t GetSize() const { return mSize; }

    int32_t GetRows() const { return mRows; }
    int32_t GetColumns() const { return mColumns; }
    int32_t GetCellCount() const { return mRows * mColumns; }
    bool HasCellTable() const { return mpCells != nullptr; }

    // The record of cell i; null without a cell table or for an index outside 0 to cell count - 1.
    const cGridCell* GetCell(int32_t i) const;
    // The record of the cell at (column, row); null outside the grid or without a cell table.
    const cGridCell* GetCellAt(int32_t column, int32_t row) const;
    // The scene name of cell i; null when the cell has none (or there is no such cell).
    const char* GetCellName(int32_t i) const;

    // Point tables: 0 the first (primary), 1 the second (secondary). Null and 0 for anything else.
    int32_t GetPointCount(int table) const;
    const cGridPoint* GetPoint(int table, int32_t i) const;

private:
    const uint8_t* mpBytes = nullptr;
    size_t mSize = 0;
    int32_t mRows = 0;
    int32_t mColumns = 0;
    const cGridCell* mpCells = nullptr;
    const cGridPoint* mpPoints[2] = {};
    int32_t mPointCounts[2] = {};
};
