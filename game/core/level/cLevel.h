#pragma once

#include <cstdint>

#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/level/cGridImage.h"
#include "game/core/memory/cPoolHandle.h"

struct cCellList;
class cEntity;
class cHeapManager;
class cRenderList;
class cTkFileDevice;
class cTkIOThread;

/*
===============================================================================

    cLevel

    The world's level: the grid of square cells, 2.0 units wide in the
    x-z plane, that covers the playing field; one entity list and one
    centre per cell; the loader that reads the grid data file on the
    input/output thread; and the arithmetic every subsystem does on the
    grid. The cell of row r and column c has index r x columns + c and
    covers x from origin.x + 2c to origin.x + 2c + 2, z likewise with r.
    The origin is (0, 0, 0).

    Load is polled once per frame and answers true once, when the level is
    ready; its state (read and written under the input/output thread's
    lock, one access per critical section) runs

        0  paths stored, the 262,144-byte grid buffer taken from
           "World Data", the read job queued                  -> 1
        1  waiting for the job (it fills the buffer, then sets 2; a full
           job queue is asked again on the next call)
        2  the grid data checked (cGridImage: a damaged file gives the
           empty grid and one line), the cell lists (zero-filled) and the
           centres taken from "World Data"                    -> 3
        3  cell streaming, one call per step until every cell is done -> 4
        4  the job flags cleared                              -> 5
        5  the level's asset scene                            -> 7
        7  the engine's pending load requests processed       -> 0, true

    A null path, or "NONE", is a level without a grid: 0 rows and columns,
    no lists, streaming done at once, and WorldToCell answers -1.

        level.Bind(ioThread, files, gHeapManager, &renderList);
        level.Reset();
        while (!level.Load(gridPath, assetsPath)) { ...next frame... }
        const int32_t cell = level.WorldToCell(position);      // -1 outside

    Everything but the read job runs on the main thread.

===============================================================================
*/
class cLevel {
public:
    static constexpr float CELL_SIZE = 2.0f;
    static constexpr int32_t MAX_CELLS = cGridImage::MAX_CELLS;
    static constexpr int32_t GRID_DATA_BYTES = (int32_t)cGridImage::MAX_SIZE;

    enum eLoaderState : int32_t {
        LOAD_START = 0,
        LOAD_READING_GRID = 1,
        LOAD_GRID_READ = 2,
        LOAD_STREAMING = 3,
        LOAD_STREAMED = 4,
        LOAD_ASSETS = 5,
        LOAD_UNUSED = 6,
        LOAD_FINISHING = 7,
    };

    // A cell's centre: x, y, z and a spare word.
    struct cCellCentre {
        float x;
        float y;
        float z;
        float spare;
    };

    cLevel() = default;
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    // What the level works with: the input/output thread (its jobs and its lock), the file device the grid
    // is read through, the heaps ("World Data") and the game's render list. Once, before Reset.
    void Bind(cTkIOThread& ioThread, cTkFileDevice& files, cHeapManager& heaps, cRenderList* renderList);

    // Loader state 0, no paths, no grid, origin (0, 0, 0); the lock is the input/output thread's.
    void Reset();
    // One step of the loader; true once, when the level is ready (the state is then back at 0).
    bool Load(const char* gridDataPath, const char* gridAssetsPath);
    // The input/output job of state 1: reads the grid data file into the buffer, then sets state 2.
    static void ReadGridDataJob(uintptr_t level, uintptr_t unused);

    // Cell lists. AddToCell refuses (false, counted) a full list or a cell outside the grid.
    bool AddToCell(int32_t cell, const cPoolHandle<cEntity>& handle);
    static void RemoveFromCellList(cCellList* list, const cEntity* entity, uint16_t serial);
    cCellList* GetCellList(int32_t cell) const;        // null outside 0 to cell count - 1
    int32_t GetRefusedAdds() const { return mRefusedAdds; }

    // Grid arithmetic.
    // column = floor((x - origin.x) x 0.5), row likewise with z; -1 outside the grid.
    int32_t WorldToCell(const VRDX::PVector3& position) const;
    // The centre of the cell at (column, row), at the grid's base height.
    VRDX::PVector3 CellToWorld(int32_t column, int32_t row) const;
    // Direction 0 up (row - 1), 1 right, 2 down, 3 left, 4 to 7 the diagonals, 8 the cell itself, any other
    // 0. Clamped on the linear index only: a step past the end of a row lands on the next row.
    int32_t NeighbourCell(int32_t direction, int32_t cell) const;
    // The cell next to the one under the position: 0 up, 1 right, 2 down, 3 left, any other the cell itself;
    // clamped to the grid's edge.
    int32_t EdgeNeighbourCell(int32_t direction, const VRDX::PVector3& position) const;
    // A point outside the grid moved onto the centre line of a border row or column (x and z measured from
    // world zero); (0, 0, 0) when it is outside on both axes.
    VRDX::PVector3 ClampToGridEdge(float x, float y, float z) const;

    // Cell records and points (null outside the grid, without records, or past a table's count).
    const cGridCell* GetCell(int32_t cell) const { return mGrid.GetCell(cell); }
    const cGridCell* GetCellAt(const VRDX::PVector3& position) const {
        return GetCell(WorldToCell(position));
    }
    const cCellCentre* GetCellCentre(int32_t cell) const;
    int32_t GetPrimaryPointCount() const { return mGrid.GetPointCount(0); }
    int32_t GetSecondaryPointCount() const { return mGrid.GetPointCount(1); }
    const cGridPoint* GetPrimaryPoint(int32_t i) const { return mGrid.GetPoint(0, i); }
    const cGridPoint* GetSecondaryPoint(int32_t i) const { return mGrid.GetPoint(1, i); }
    // The first secondary point whose id matches, in table order; null when none does.
    const cGridPoint* FindSecondaryPointById(int32_t id) const;

    const cGridImage& GetGrid() const { return mGrid; }
    int32_t GetColumns() const { return mColumns; }
    int32_t GetRows() const { return mRows; }
    int32_t GetCellCount() const { return mCellCount; }
    const VRDX::PVector3& GetOrigin() const { return mOrigin; }
    cRenderList* GetRenderList() const { return mpRenderList; }

    // The words shared with the input/output jobs, each read or written under the lock on its own.
    int32_t GetLoaderState() const;
    void SetLoaderState(int32_t state);
    int32_t GetGridDataSize() const;
    void SetGridDataSize(int32_t size);
    bool IsJobDone() const;
    void SetJobDone(bool done);
    bool IsSecondJobDone() const;
    void SetSecondJobDone(bool done);

private:
    void StartLoad(const char* gridDataPath, const char* gridAssetsPath);
    void QueueGridRead();
    void TakeGrid();
    void StreamStep();
    const char* GetGridDataPath() const;
    void* GetGridBuffer() const;

    VRDX::PSpinLock mOwnLock;                   // the lock until Bind hands over the input/output thread's
    cTkIOThread* mpIOThread = nullptr;
    cTkFileDevice* mpFiles = nullptr;
    cHeapManager* mpHeaps = nullptr;

    void* mpGridData = nullptr;                 // the 262,144-byte grid buffer; under the lock
    cGridImage mGrid;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mCellCount = 0;
    VRDX::PVector3 mOrigin = VRDX::PVector3(0.0f);
    int32_t mLoadedFileCount = 0;
    int32_t mCellListCount = 0;
    cCellList* mpCellLists = nullptr;
    cCellCentre* mpCellCentres = nullptr;
    int32_t mLoaderState = LOAD_START;          // under the lock
    VRDX::PSpinLock* mpLock = &mOwnLock;
    int32_t mGridDataSize = -1;                 // under the lock
    cRenderList* mpRenderList = nullptr;
    const char* mpGridDataPath = nullptr;       // under the lock
    const char* mpGridAssetsPath = nullptr;     // under the lock
    int32_t mStreamIndex = 0;
    bool mJobDone = false;                      // under the lock
    bool mJobPending = false;
    bool mSecondJobDone = false;                // under the lock
    bool mSecondJobPending = false;
    bool mGridReadQueued = false;
    int32_t mRefusedAdds = 0;
};
