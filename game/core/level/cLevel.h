#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cGridImage.h"
#include "game/core/level/script/cScriptRecords.h"
#include "heaps/cHeapTable.h"
#include "heaps/cPoolHandle.h"

namespace VRDX {
class PTexture;
}
struct cCellList;
class cCharacterModelsRole;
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

    Cell streaming (state 3): for each cell, its scene name (the cell
    record's, upper-cased with '/' for '\'; with a grid assets path cut at
    its last '.' and followed by "_COLLISION.VRDX.GZ") is looked up in
    the loaded-file table by exact name, and only when it is not there a
    job loads the scene (and its collision text, cCollisionShapeSet) into
    the next entry; a second job clones the entry's node into the cell's
    model under the scene root. The main thread then places both by the
    cell transform

        T(origin + (2c, 0, 2r)) T(1, 0, 1) R_y(rotation) T(-1, 0, -1)

    (the scene is authored on the square (0, 0, 0) to (2, 0, 2) and turned
    about its centre) and disables the first node of the model whose name
    contains "collision". One job is in flight at a time.

    The asset step (state 5) loads, in one job, the light map into the
    database "LightMapDatabase" (the "acLightMapFile" tweakable, or the
    asset scene's name cut at its first '.' with ".TGA"), the animated
    part ("<assets>ANIM", when there is one) and the asset scene itself,
    then clones the asset scene into the scene as the assets model. The
    animated part becomes the assets instance: a streamed model whose
    animation network the character models build (cCharacterModelsRole:
    BuildAnimationNetworkB, CreateAnimInstance), rewound and set one
    second (ASSETS_ANIM_START) into its clip, drawn through the render
    list; the engine's animation update plays it on from there. Without
    the character models it is drawn still.
    SampleLightColour reads the light map (black without one).

    Names from grids and scripts are content paths (cAssetPath): one that
    is absolute, climbs "..", or does not fit 255 characters names no
    file. The loaded-file table holds 1,024 scenes; further ones are
    refused (their cells stay empty).

    Release takes the cell and asset models out of the scene (the
    animated part's network before its nodes), deletes the level's scene
    databases and the light map, and compacts the scene database; a later
    Load starts from an empty table.

    A null path, or "NONE", is a level without a grid: 0 rows and columns,
    no lists, streaming done at once, and WorldToCell answers -1.

        level.Bind(ioThread, files, gHeapManager, &renderList, roles.characterModels);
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

    static constexpr int32_t MAX_LOADED_FILES = 1024;
    static constexpr const char* LIGHT_MAP_DATABASE = "LightMapDatabase";

    // The clip time the animated part starts at, seconds.
    static constexpr float ASSETS_ANIM_START = 1.0f;

    // What the level works with: the input/output thread (its jobs and its lock), the file device the grid
    // and the collision texts are read through, the heaps ("World Data"), the game's render list (whose
    // database is the scene the level's models are cloned into) and the character models that animate the
    // level's animated part (null: it stays still). Once, before Reset.
    void Bind(cTkIOThread& ioThread, cTkFileDevice& files, cHeapManager& heaps, cRenderList* renderList,
              cCharacterModelsRole* models = nullptr);

    // Loader state 0, no paths, no grid, origin (0, 0, 0); the lock is the input/output thread's.
    void Reset();
    // One step of the loader; true once, when the level is ready (the state is then back at 0).
    bool Load(const char* gridDataPath, const char* gridAssetsPath);
    // The input/output job of state 1: reads the grid data file into the buffer, then sets state 2.
    static void ReadGridDataJob(uintptr_t level, uintptr_t unused);

    // The input/output jobs of the cell streaming and the asset step.
    static void LoadSceneJob(uintptr_t level, uintptr_t unused);
    static void CloneCellJob(uintptr_t level, uintptr_t unused);
    // Loads a scene into the entry (nothing for a name that is no content path) and prepares it; quiet: a
    // scene that is missing says nothing.
    static bool LoadSceneFile(const char* path, cAssetEntry* entry, bool quiet);
    // Takes the level's models out of the scene and deletes its scene databases and light map.
    void Release();

    // The names the loader derives from the content paths, each into a cAssetEntry::PATH_SIZE buffer; false,
    // and the empty name, when there is none or it does not fit.
    //   the scene a cell loads: its record's name normalised, or with a grid assets path (not null, not
    //   "NONE") that name cut at its last '.' followed by "_COLLISION.VRDX.GZ";
    static bool MakeCellSceneName(const char* cellScene, const char* gridAssetsPath, char* out);
    //   the level's asset scene: "file:" and the grid assets path normalised (false for none);
    static bool MakeAssetSceneName(const char* gridAssetsPath, char* out);
    //   its animated part: the asset scene without "file:", followed by "ANIM";
    static bool MakeAnimSceneName(const char* assetScene, char* out);
    //   the light map: the chosen name ("acLightMapFile") normalised or, when it is empty, the asset scene
    //   normalised, cut at its first '.' and followed by ".TGA"; either way its first five characters
    //   written as "file:".
    static bool MakeLightMapName(const char* assetScene, const char* chosen, char* out);

    // The colour of the light map at a position, each channel 0 to 1; black off the grid or without a map.
    VRDX::PVector3 SampleLightColour(const VRDX::PVector3& position) const;
    // The cell transform of cell i (Data model above).
    VRDX::PMatrix4 GetCellTransform(int32_t cell) const;

    // The loaded-file table, the cells' shapes and models, the asset model and the light map.
    int32_t GetLoadedFileCount() const { return mLoadedFileCount; }
    int32_t GetLoadedFileCounter() const;
    const cAssetEntry* GetLoadedFile(int32_t i) const;
    const cCollisionShapeSet* GetLoadedFileShapes(int32_t i) const;
    const cCollisionShapeSet* GetCellShapes(int32_t cell) const;
    const cPooledModel* GetCellModel(int32_t cell) const;
    cPooledModel* GetCellModel(int32_t cell);          // a fire sets its "fireAmount"
    const cPooledModel& GetAssetsModel() const { return mAssetsModel; }
    bool IsAssetsInstancePresent() const { return mAssetsInstancePresent; }
    const cStreamedModel& GetAssetsInstance() const { return mAssetsInstance; }
    VRDX::PDatabaseKey GetLightMapDatabase() const { return mLightMapDatabase; }
    const VRDX::PTexture* GetLightMap() const { return mpLightMap; }

    // Cell lists: the level holds one per cell (the entities list themselves in them, cEntity::AddToCell) and
    // counts the additions refused for a full list or a cell outside the grid.
    // Null outside 0 to cell count - 1. Inline: the zombies' steering asks for dozens of cells each, every
    // frame.
    cCellList* GetCellList(int32_t cell) const {
        if (mpCellLists == nullptr || cell < 0 || cell >= mCellListCount) {
            return nullptr;
        }
        return (cCellList*)(mpCellLists + (size_t)cell * cWorldDataBudget::CELL_LIST_BYTES);
    }
    void CountRefusedAdd() { ++mRefusedAdds; }
    int32_t GetRefusedAdds() const { return mRefusedAdds; }

    // Grid arithmetic.
    // column = floor((x - origin.x) x 0.5), row likewise with z; -1 outside the grid.
    int32_t WorldToCell(const VRDX::PVector3& position) const;
    // The centre of the cell at (column, row), at the grid's base height.
    VRDX::PVector3 CellToWorld(int32_t column, int32_t row) const;
    // Direction 0 up (row - 1), 1 right, 2 down, 3 left, 4 to 7 the diagonals, 8 the cell itself, any other
    // 0. Clamped on the linear index only: a step past the end of a row lands on the next row. A cell that is
    // not on the grid (below 0, not below the cell count) has no neighbours: -1.
    int32_t NeighbourCell(int32_t direction, int32_t cell) const;
    // The 5 x 5 block of cells round a centre cell by neighbour steps, each cell once, in this order: the
    // centre; for each edge direction 0 to 3 the neighbour and the neighbour's neighbour; for each diagonal 4
    // to 7 the diagonal neighbour and the three cells beyond it (for 4, up and right: that cell's up, up-right
    // and right neighbours). Answers how many were written (0 for a centre off the grid).
    static constexpr int32_t BLOCK_CELLS = 25;
    int32_t GetBlockCells(int32_t centre, int32_t (&cells)[BLOCK_CELLS]) const;
    // The cell next to the one under the position: 0 up, 1 right, 2 down, 3 left, any other the cell itself;
    // clamped to the grid's edge. -1 for a position off the grid.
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

    // The level objects of the script's root (player starts and spawn points), handed over by the world at
    // each load; they lie in the script buffer and stand until the world's next load or unload.
    void SetObjects(const cLevelObject* objects, int32_t count) {
        mpObjects = count > 0 ? objects : nullptr;
        mObjectCount = mpObjects != nullptr ? count : 0;
    }
    int32_t GetObjectCount() const { return mObjectCount; }
    const cLevelObject* GetObject(int32_t i) const { return i >= 0 && i < mObjectCount ? mpObjects + i : nullptr; }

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
    void AssetStep();
    void PlaceCell(int32_t cell);
    bool MakeCellSceneName(int32_t cell) {
        return MakeCellSceneName(mGrid.GetCellName(cell), mpGridAssetsPath, mFileName);
    }
    int32_t FindLoadedFile(const char* name) const;
    int32_t LoadIntoNextEntry(const char* name, bool withShapes);
    void LoadAssetScenes();
    void LoadLightMap();
    void AddLoadedFileCounter(int32_t step);
    int32_t GetFoundFile() const;
    void SetFoundFile(int32_t index);
    int32_t GetSecondFoundFile() const;
    void SetSecondFoundFile(int32_t index);
    const char* GetGridDataPath() const;
    void* GetGridBuffer() const;
    // A word shared with the loading jobs, read or written under the lock.
    template <typename T> T ReadLocked(const T& word) const {
        VRDX::PSpinLockScope scope(*mpLock);
        return word;
    }
    template <typename T, typename V> void WriteLocked(T& word, V value) {
        VRDX::PSpinLockScope scope(*mpLock);
        word = value;
    }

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
    uint8_t* mpCellLists = nullptr;             // CELL_LIST_BYTES apart (cWorldDataBudget)
    cCellCentre* mpCellCentres = nullptr;
    int32_t mLoaderState = LOAD_START;          // under the lock
    VRDX::PSpinLock* mpLock = &mOwnLock;
    int32_t mGridDataSize = -1;                 // under the lock
    cRenderList* mpRenderList = nullptr;
    cCharacterModelsRole* mpModels = nullptr;
    const char* mpGridDataPath = nullptr;       // under the lock
    const char* mpGridAssetsPath = nullptr;     // under the lock
    int32_t mStreamIndex = 0;
    bool mJobDone = false;                      // under the lock
    bool mJobPending = false;
    bool mSecondJobDone = false;                // under the lock
    bool mSecondJobPending = false;
    bool mGridReadQueued = false;
    int32_t mRefusedAdds = 0;

    int32_t mFoundFile = -1;                    // under the lock
    int32_t mSecondFoundFile = -1;              // under the lock
    int32_t mLoadedFileCounter = 0;             // under the lock
    char mFileName[cAssetEntry::PATH_SIZE] = {};
    cAssetEntry mLoadedFiles[MAX_LOADED_FILES] = {};
    cCollisionShapeSet mLoadedShapes[MAX_LOADED_FILES];
    cCollisionShapeSet mCellShapes[MAX_CELLS];
    cPooledModel mCellModels[MAX_CELLS];
    cPooledModel mAssetsModel;
    cStreamedModel mAssetsInstance;
    bool mAssetsInstancePresent = false;
    VRDX::PDatabaseKey mLightMapDatabase = 0;
    const VRDX::PTexture* mpLightMap = nullptr;
    const cLevelObject* mpObjects = nullptr;
    int32_t mObjectCount = 0;
};

// The flocking walks ask for it nine times per zombie and frame: inline.
inline int32_t cLevel::NeighbourCell(int32_t direction, int32_t i) const {
    const int32_t w = mColumns;
    const int32_t last = mCellCount - 1;
    if (i < 0 || i > last) {
        return -1;
    }
    const int32_t up = std::max(i - w, 0);
    const int32_t down = std::min(i + w, last);
    switch (direction) {
    case 0:
        return up;
    case 1:
        return std::min(i + 1, last);
    case 2:
        return down;
    case 3:
        return std::max(i - 1, 0);
    case 4:
        return std::min(up + 1, last);
    case 5:
        return std::min(down + 1, last);
    case 6:
        return std::max(down - 1, 0);
    case 7:
        return std::max(up - 1, 0);
    case 8:
        return i;
    default:
        return 0;
    }
}
