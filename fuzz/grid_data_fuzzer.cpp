// Reads the input as a level's grid data file. It either loads whole, and then every cell record, scene name
// and grid point the accessors hand out lies inside the input (a name with its terminating zero); or it
// becomes the empty grid with exactly one printed line. The same bytes then load through the level's loader
// (a file in memory read by the loader's job, the cells' scenes streamed) and the grid arithmetic, the line test and the cell lists run
// over what it made.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/scene/math/PVector3.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cGridImage.h"
#include "game/core/level/cLevel.h"
#include "game/core/level/cNavGrid.h"
#include "testing/game/cTestLevel.h"

using namespace VRDX;

namespace {

void inside(const uint8_t* begin, size_t size, const void* at, size_t bytes) {
    const uint8_t* from = (const uint8_t*)at;
    Fuzz::check(from >= begin && from <= begin + size && bytes <= (size_t)(begin + size - from));
}

// Every record the image hands out lies inside the bytes.
void checkImage(const cGridImage& grid, const uint8_t* bytes, size_t size) {
    Fuzz::check(grid.GetRows() > 0 && grid.GetColumns() > 0 && grid.GetCellCount() <= cGridImage::MAX_CELLS);
    for (int32_t i = 0; i < grid.GetCellCount(); ++i) {
        const cGridCell* cell = grid.GetCell(i);
        Fuzz::check((cell != nullptr) == grid.HasCellTable());
        if (cell == nullptr) {
            continue;
        }
        inside(bytes, size, cell, sizeof(cGridCell));
        if (const char* name = grid.GetCellName(i)) {
            inside(bytes, size, name, 1);
            inside(bytes, size, name, std::strlen(name) + 1);
        }
    }
    for (int table = 0; table < 2; ++table) {
        const int32_t count = grid.GetPointCount(table);
        Fuzz::check(count >= 0 && count <= cGridImage::MAX_POINTS);
        for (int32_t i = 0; i < count; ++i) {
            inside(bytes, size, grid.GetPoint(table, i), sizeof(cGridPoint));
        }
    }
}

cTestLevel& level() {
    static cTestLevel made;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine does not run here: every cell scene a grid names is missing and says so.
    Fuzz::LineCount lines("Scene \"");

    // A block of exactly the input's size, as aligned as the level's grid buffer.
    const Fuzz::ExactCopy copy(data, size, 16);
    uint8_t* bytes = copy.get();
    cGridImage grid;
    const bool read = grid.Read(bytes, size, "fuzz");
    Fuzz::check(lines.lines == (read ? 0 : 1));
    Fuzz::check(read != grid.IsEmpty());
    if (read) {
        checkImage(grid, bytes, size);
    } else {
        Fuzz::check(grid.GetCellCount() == 0 && grid.GetCell(0) == nullptr && grid.GetPointCount(0) == 0);
    }

    // The level loads the same bytes whatever they hold, and has a grid exactly when they were sound.
    cTestLevel& test = level();
    test.files.files["fuzz.grd"] = std::string((const char*)data, size);
    lines.lines = 0;
    Fuzz::check(test.LoadAll("fuzz.grd"));
    Fuzz::check(lines.lines == (read ? 0 : 1));
    cLevel& loaded = test.level;
    Fuzz::check(loaded.GetGrid().IsEmpty() == !read);
    const int32_t cells = loaded.GetCellCount();
    Fuzz::check(cells == grid.GetCellCount());
    for (int32_t cell = 0; cell < cells; ++cell) {
        Fuzz::check(loaded.GetCellList(cell) != nullptr && loaded.GetCellList(cell)->count == 0);
        for (int32_t direction = 0; direction <= 9; ++direction) {
            const int32_t neighbour = loaded.NeighbourCell(direction, cell);
            Fuzz::check(neighbour >= 0 && neighbour < cells);
        }
        const cLevel::cCellCentre* centre = loaded.GetCellCentre(cell);
        Fuzz::check(loaded.WorldToCell(PVector3(centre->x, centre->y, centre->z)) == cell);
    }
    Fuzz::check(loaded.GetCellList(cells) == nullptr);
    // Lines from each primary point to the next and to the first, whatever cells the points name.
    const int32_t points = loaded.GetPrimaryPointCount();
    for (int32_t a = 0; a < points; ++a) {
        const cGridPoint* from = loaded.GetPrimaryPoint(a);
        for (const cGridPoint* to : {loaded.GetPrimaryPoint((a + 1) % points), loaded.GetPrimaryPoint(0)}) {
            (void)cNavGrid::IsLineClear(loaded.GetGrid(), from->column, from->row, to->column, to->row);
        }
    }
    (void)loaded.FindSecondaryPointById(0);
    test.Unload();

    return 0;
}
