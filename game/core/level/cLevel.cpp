/*
 * Loads a level in small steps and answers questions about its grid of 2 x 2 unit cells. The
 * caller repeats Load until it returns true; each call acts on the loader state and returns
 * without waiting for the file. The grid file is read by a job on the IO thread, which hands its
 * result back through the size and the state. TakeGrid then checks the bytes and builds the
 * per-cell lists and centres, after which the streaming and asset steps run. The position queries
 * use the origin and the row and column counts, and find no cell while the grid is empty.
 */
#include "game/core/level/cLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PSpinLock.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

// A grid path that names no grid file.
bool NamesNoGrid(const char* path) {
    return path == nullptr || std::strcmp(path, "NONE") == 0;
}

} // namespace

void cLevel::Bind(cTkIOThread& ioThread, cTkFileDevice& files, cHeapManager& heaps, cRenderList* renderList,
                  cCharacterModelsRole* models) {
    mpIOThread = &ioThread;
    mpFiles = &files;
    mpHeaps = &heaps;
    mpRenderList = renderList;
    mpModels = models;
    mpLock = ioThread.GetLock();
}

void cLevel::Reset() {
    mOrigin = PVector3(0.0f);
    mCellListCount = 0;
    mLoadedFileCount = 0;
    // The heap under the lists is rewound with the level: nothing of the last grid stays reachable.
    mGrid.Clear();
    mColumns = 0;
    mRows = 0;
    mCellCount = 0;
    mpCellLists = nullptr;
    mpCellCentres = nullptr;
    mStreamIndex = 0;
    mJobPending = false;
    mGridReadQueued = false;
    // The lock is fetched again before the first WriteLocked call below.
    if (mpIOThread != nullptr) {
        mpLock = mpIOThread->GetLock();
    }
    SetLoaderState(LOAD_START);
    SetGridDataSize(-1);
    WriteLocked(mpGridDataPath, nullptr);
    WriteLocked(mpGridAssetsPath, nullptr);
    WriteLocked(mpGridData, nullptr);
    SetSecondJobDone(false);
    mSecondJobPending = false;
    // The table forgets its scenes (Release deletes them); a scene loaded again finds its database.
    for (cAssetEntry& entry : mLoadedFiles) {
        entry.path[0] = 0;
        entry.node = nullptr;
        entry.database = 0;
    }
    SetFoundFile(-1);
    SetSecondFoundFile(-1);
}

bool cLevel::Load(const char* gridDataPath, const char* gridAssetsPath) {
    switch (GetLoaderState()) {
    case LOAD_START:
        StartLoad(gridDataPath, gridAssetsPath);
        return false;
    case LOAD_READING_GRID:
        // Reached again only when the queue refused the job earlier. Once it is queued, these
        // calls just wait for ReadGridDataJob to change the state.
        if (!mGridReadQueued) {
            QueueGridRead();
        }
        return false;
    case LOAD_GRID_READ:
        TakeGrid();
        return false;
    case LOAD_STREAMING:
        StreamStep();
        return false;
    case LOAD_STREAMED:
        // The job flags and the index are cleared before the state moves on, so the asset steps do
        // not start with what streaming left in them.
        mJobPending = false;
        SetJobDone(false);
        mStreamIndex = 0;
        SetLoaderState(LOAD_ASSETS);
        return false;
    case LOAD_ASSETS:
        AssetStep();
        return false;
    case LOAD_FINISHING: {
        const PResult result = processLoadRequests(nullptr, false, nullptr);
        // Unresolved links are reported but do not fail the load: the state still returns to
        // LOAD_START and the caller gets true. A further call to Load would therefore begin a new
        // load.
        if (result != PE_NO_ERROR && result != PE_NOT_INITIALIZED) {
            VRDX::printf("cLevel::Load: the level's scene links were not all resolved: %s\n",
                         PError::getErrorString(result));
        }
        SetJobDone(false);
        SetLoaderState(LOAD_START);
        return true;
    }
    default:
        return false;
    }
}

void cLevel::StartLoad(const char* gridDataPath, const char* gridAssetsPath) {
    // Only the pointer is kept, and the job and TakeGrid read the text later, so the caller's
    // string must outlive those steps.
    WriteLocked(mpGridDataPath, gridDataPath);
    WriteLocked(mpGridAssetsPath, gridAssetsPath);
    mLoadedFileCount = 0;
    void* buffer = nullptr;
    if (!NamesNoGrid(gridDataPath) && mpHeaps != nullptr) {
        buffer = mpHeaps->Alloc(GRID_DATA_BYTES, HEAP_WORLD_DATA, (uint32_t)cWorldDataBudget::GRID_ALIGNMENT);
    }
    WriteLocked(mpGridData, buffer);
    // The state is set before the job is queued. In the other order a fast job could set
    // LOAD_GRID_READ first, this write would overwrite it, and Load would wait for ever.
    SetLoaderState(LOAD_READING_GRID);
    mGridReadQueued = false;
    QueueGridRead();
}

void cLevel::QueueGridRead() {
    // A full job queue is asked again on the next call instead of leaving the load waiting for ever.
    mGridReadQueued = mpIOThread != nullptr && mpIOThread->AddJob(ReadGridDataJob, (uintptr_t)this, 0) >= 0;
}

void cLevel::ReadGridDataJob(uintptr_t argument, uintptr_t) {
    cLevel* level = (cLevel*)argument;
    const char* path = level->GetGridDataPath();
    void* buffer = level->GetGridBuffer();
    // Stays -1 when nothing is read. The job still advances the state in that case, so a level
    // without a grid or a buffer does not stall.
    int32_t size = -1;
    if (!NamesNoGrid(path) && buffer != nullptr && level->mpFiles != nullptr) {
        size = level->mpFiles->Read(path, buffer, nullptr, GRID_DATA_BYTES);
    }
    // The size is stored before the state, because Load calls TakeGrid as soon as it sees
    // LOAD_GRID_READ.
    level->SetGridDataSize(size);
    level->SetLoaderState(LOAD_GRID_READ);
}

void cLevel::TakeGrid() {
    const char* path = GetGridDataPath();
    const int32_t size = GetGridDataSize();
    void* buffer = GetGridBuffer();
    // Tested before the size, since a level that names no grid also has size -1 but should not
    // print the failure message.
    if (NamesNoGrid(path)) {
        mGrid.Clear();
    } else if (size < 0) {
        mGrid.Clear();
        VRDX::printf(
            "Grid data \"%s\" was not read (missing, larger than %d bytes, or no room for it); the level "
            "has no grid\n",
            path, GRID_DATA_BYTES);
    } else {
        (void)mGrid.Read(buffer, (size_t)size, path);   // a damaged file prints why and leaves the empty grid
    }
    mColumns = mGrid.GetColumns();
    mRows = mGrid.GetRows();
    // The product is at most 1,024, as cGridImage::Check refuses larger grids. It can be above 0
    // without a cell table, so lists and centres are then still made.
    mCellCount = mRows * mColumns;
    mpCellLists = nullptr;
    mpCellCentres = nullptr;
    if (mCellCount > 0 && mpHeaps != nullptr) {
        void* lists = mpHeaps->Alloc((size_t)mCellCount * cWorldDataBudget::CELL_LIST_BYTES, HEAP_WORLD_DATA,
                                     (uint32_t)cWorldDataBudget::CELL_LIST_ALIGNMENT);
        void* centres = mpHeaps->Alloc((size_t)mCellCount * sizeof(cCellCentre), HEAP_WORLD_DATA,
                                       (uint32_t)cWorldDataBudget::CELL_CENTRE_ALIGNMENT);
        // Both blocks are needed: if either is null, the member pointers stay null and the counts
        // drop to 0, so later code sees the empty grid.
        if (lists == nullptr || centres == nullptr) {
            VRDX::printf("Grid data \"%s\": no room in \"World Data\" for %d cells; the level has no grid\n",
                         path, mCellCount);
            mGrid.Clear();
            mColumns = 0;
            mRows = 0;
            mCellCount = 0;
        } else {
            // All zero is an empty list (the entities' cCellList states it); the level keeps them as bytes.
            std::memset(lists, 0, (size_t)mCellCount * cWorldDataBudget::CELL_LIST_BYTES);
            mpCellLists = (uint8_t*)lists;
            mpCellCentres = (cCellCentre*)centres;
            for (int32_t row = 0; row < mRows; ++row) {
                for (int32_t column = 0; column < mColumns; ++column) {
                    cCellCentre& centre = mpCellCentres[row * mColumns + column];
                    // A cell is 2 units wide and its centre lies 1 unit in. With the origin at 0,
                    // column 3 spans 6 to 8 and has its centre at 7. CellToWorld uses the same
                    // formula.
                    centre.x = mOrigin.x + (float)(2 * column) + 1.0f;
                    centre.y = mOrigin.y;
                    centre.z = mOrigin.z + (float)(2 * row) + 1.0f;
                    centre.spare = 0.0f;
                }
            }
        }
    }
    mCellListCount = mCellCount;
    // Clears what an earlier load may have left in these slots before streaming starts.
    for (int32_t i = 0; i < mCellCount; ++i) {
        mCellModels[i].SetNode(nullptr);
        mCellModels[i].ClearMaterials();
        mCellShapes[i].Clear();
    }
    mStreamIndex = 0;
    SetLoaderState(LOAD_STREAMING);
}

const cLevel::cCellCentre* cLevel::GetCellCentre(int32_t cell) const {
    if (mpCellCentres == nullptr || cell < 0 || cell >= mCellCount) {
        return nullptr;
    }
    return &mpCellCentres[cell];
}

int32_t cLevel::WorldToCell(const PVector3& position) const {
    // Each product is a float before the floor; the range test is made in float, so no value converts
    // outside what an integer holds.
    const float column = std::floor((position.x - mOrigin.x) * 0.5f);
    const float row = std::floor((position.z - mOrigin.z) * 0.5f);
    // Written as a negated range so that a NaN coordinate also gives -1. With the origin at 0 and
    // 10 columns, x = 5 and z = 3 give column 2, row 1 and so cell 12. An empty grid fails for
    // every position.
    if (!(column >= 0.0f && column < (float)mColumns && row >= 0.0f && row < (float)mRows)) {
        return -1;
    }
    return (int32_t)row * mColumns + (int32_t)column;
}

// Gives the cell's centre at the origin's height. The column and row are not range-checked, so
// values off the grid give points off the grid.
PVector3 cLevel::CellToWorld(int32_t column, int32_t row) const {
    return PVector3((float)(2 * column) + mOrigin.x + 1.0f, mOrigin.y, 1.0f + ((float)(2 * row) + mOrigin.z));
}

int32_t cLevel::EdgeNeighbourCell(int32_t direction, const PVector3& position) const {
    // A position off the grid has no neighbours (clamping only the moved coordinate would name an index past
    // the cells); the callers skip it.
    const int32_t cell = WorldToCell(position);
    if (cell < 0) {
        return -1;
    }
    int32_t column = cell % mColumns;
    int32_t row = cell / mColumns;
    // With 10 columns and enough rows, cell 12 gives 2, 13, 22 and 11 for directions 0 to 3. At
    // the border the clamp returns the cell itself, as does any other direction, so a caller can
    // get back the cell it started from.
    switch (direction) {
    case 0:
        row = std::max(row - 1, 0);
        break;
    case 1:
        column = std::min(column + 1, mColumns - 1);
        break;
    case 2:
        row = std::min(row + 1, mRows - 1);
        break;
    case 3:
        column = std::max(column - 1, 0);
        break;
    default:
        break;
    }
    return row * mColumns + column;
}

PVector3 cLevel::ClampToGridEdge(float x, float y, float z) const {
    const float width = 2.0f * (float)mColumns;
    const float depth = 2.0f * (float)mRows;
    // When x is strictly inside the width, z is set to the centre line of the first or last row.
    // For 10 columns and 8 rows, x = 5 and z = -3 give z = 1, while z = 18 gives 15. The second
    // test does the same for x; a point outside on both axes gives the zero vector.
    if (0.0f < x && x < width) {
        return PVector3(x, y, z <= 0.0f ? 1.0f : depth - 1.0f);
    }
    if (0.0f < z && z < depth) {
        return PVector3(x <= 0.0f ? 1.0f : width - 1.0f, y, z);
    }
    return PVector3(0.0f, 0.0f, 0.0f);
}

const cGridPoint* cLevel::FindSecondaryPointById(int32_t id) const {
    // Ids are separate from table indexes, so the table is searched in order; the first match wins
    // if an id occurs twice.
    for (int32_t i = 0; i < GetSecondaryPointCount(); ++i) {
        const cGridPoint* point = GetSecondaryPoint(i);
        if (point->id == id) {
            return point;
        }
    }
    return nullptr;
}

int32_t cLevel::GetLoaderState() const {
    return ReadLocked(mLoaderState);
}

void cLevel::SetLoaderState(int32_t state) {
    WriteLocked(mLoaderState, state);
}

int32_t cLevel::GetGridDataSize() const {
    return ReadLocked(mGridDataSize);
}

void cLevel::SetGridDataSize(int32_t size) {
    WriteLocked(mGridDataSize, size);
}

bool cLevel::IsJobDone() const {
    return ReadLocked(mJobDone);
}

void cLevel::SetJobDone(bool done) {
    WriteLocked(mJobDone, done);
}

bool cLevel::IsSecondJobDone() const {
    return ReadLocked(mSecondJobDone);
}

void cLevel::SetSecondJobDone(bool done) {
    WriteLocked(mSecondJobDone, done);
}

// ReadLocked covers only the pointer, not the characters it points to.
const char* cLevel::GetGridDataPath() const {
    return ReadLocked(mpGridDataPath);
}

void* cLevel::GetGridBuffer() const {
    return ReadLocked(mpGridData);
}
