// The level's scenes: the cell streaming of loader state 3, the asset step of state 5, their input/output jobs,
// the loaded-file table, the light map and Release.
#include <cmath>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/assets/cAssetPath.h"
#include "game/core/engine/cGameTraversals.h"
#include "game/core/engine/cOptimiseDatabase.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

// The suffixes are in capitals because they join names already upper-cased, and FindLoadedFile
// compares by exact characters.
const char* const COLLISION_SCENE_SUFFIX = "_COLLISION.VRDX.GZ";
const char* const ANIM_SUFFIX = "ANIM";
const char* const LIGHT_MAP_SUFFIX = ".TGA";

// ASCII letters upper-cased and '\' turned into '/' from the given character on.
void NormaliseFrom(char* name, size_t from) {
    // A name no longer than the offset has nothing to change, and the test keeps the pointer from
    // going past its terminator.
    if (std::strlen(name) > from) {
        cAssetPath::Normalise(name + from);
    }
}

// A grid assets path that names no scene.
bool NamesNoAssets(const char* path) {
    // The word is compared as given, before any upper-casing, so "none" in small letters counts as
    // a real path.
    return path == nullptr || std::strcmp(path, "NONE") == 0;
}

} // namespace

// Lock-guarded words shared with the jobs.

int32_t cLevel::GetFoundFile() const {
    return ReadLocked(mFoundFile);
}

void cLevel::SetFoundFile(int32_t index) {
    WriteLocked(mFoundFile, index);
}

int32_t cLevel::GetSecondFoundFile() const {
    return ReadLocked(mSecondFoundFile);
}

void cLevel::SetSecondFoundFile(int32_t index) {
    WriteLocked(mSecondFoundFile, index);
}

int32_t cLevel::GetLoadedFileCounter() const {
    return ReadLocked(mLoadedFileCounter);
}

void cLevel::AddLoadedFileCounter(int32_t step) {
    // The addition needs one critical section of its own: ReadLocked followed by WriteLocked would
    // let go of the lock between the two.
    PSpinLockScope scope(*mpLock);
    mLoadedFileCounter += step;
}

// Accessors.

const cAssetEntry* cLevel::GetLoadedFile(int32_t i) const {
    // The bound is the count, not the table size, so an entry still being filled by a job is not
    // handed out.
    return i >= 0 && i < mLoadedFileCount ? &mLoadedFiles[i] : nullptr;
}

const cCollisionShapeSet* cLevel::GetLoadedFileShapes(int32_t i) const {
    return i >= 0 && i < mLoadedFileCount ? &mLoadedShapes[i] : nullptr;
}

const cCollisionShapeSet* cLevel::GetCellShapes(int32_t cell) const {
    return cell >= 0 && cell < mCellCount ? &mCellShapes[cell] : nullptr;
}

const cPooledModel* cLevel::GetCellModel(int32_t cell) const {
    return cell >= 0 && cell < mCellCount ? &mCellModels[cell] : nullptr;
}

cPooledModel* cLevel::GetCellModel(int32_t cell) {
    return cell >= 0 && cell < mCellCount ? &mCellModels[cell] : nullptr;
}

// Works for a cell without a record, which gets angle 0, and for a level without columns, where
// the divisor becomes 1 so that the division stays defined.
PMatrix4 cLevel::GetCellTransform(int32_t cell) const {
    const int32_t columns = mColumns > 0 ? mColumns : 1;
    const int32_t row = cell / columns;
    const int32_t column = cell % columns;
    const cGridCell* record = GetCell(cell);
    const float angle = record != nullptr ? record->rotation : 0.0f;
    // With 10 columns and the origin at zero, cell 23 is row 2, column 3: its corner is (6, 0, 4)
    // and the translation below is to its centre (7, 0, 5).
    const PVector3 corner(mOrigin.x + (float)(2 * column), mOrigin.y, mOrigin.z + (float)(2 * row));
    PMatrix4 place = PMatrix4::identity();
    place.setCol(3, PVector4(corner.x + 1.0f, corner.y, corner.z + 1.0f, 1.0f));
    PMatrix4 back = PMatrix4::identity();
    back.setCol(3, PVector4(-1.0f, 0.0f, -1.0f, 1.0f));
    // The rightmost matrix acts first: the scene's centre (1, 0, 1) moves to zero, turns there,
    // then goes to the cell's centre. At angle 0 the two translations leave just the corner
    // offset.
    return PMatrix4::multiply(PMatrix4::multiply(place, PMatrix4::rotationY(angle)), back);
}

// The table of scenes loaded for the level.

int32_t cLevel::FindLoadedFile(const char* name) const {
    // The search is by exact text, so callers pass names that have been through the Make
    // functions. It takes no lock: the main thread searches only while no load job is pending.
    for (int32_t i = 0; i < mLoadedFileCount; ++i) {
        if (std::strcmp(mLoadedFiles[i].path, name) == 0) {
            return i;
        }
    }
    return -1;
}

bool cLevel::LoadSceneFile(const char* path, cAssetEntry* entry, bool quiet) {
    return entry->Load(path, quiet);
}

// Loads the scene (and, when asked, its collision text) into the next free entry; the entry's index, or -1
// when the table is full. The entry may have no node: the scene did not load.
int32_t cLevel::LoadIntoNextEntry(const char* name, bool withShapes) {
    // A refused scene leaves no entry behind, so the next cell that names it queues a job and gets
    // this message again.
    if (mLoadedFileCount >= MAX_LOADED_FILES) {
        VRDX::printf("Scene \"%s\" not loaded: the level has %d scenes already\n", name, MAX_LOADED_FILES);
        return -1;
    }
    const int32_t index = mLoadedFileCount;
    cAssetEntry& entry = mLoadedFiles[index];
    // Both halves of the entry are cleared first, so nothing from an earlier use can pass for this
    // load's result. The load is quiet when no shapes are wanted, which is the case of the
    // optional animated part.
    entry.Clear();
    mLoadedShapes[index].Clear();
    (void)LoadSceneFile(name, &entry, !withShapes);
    if (entry.path[0] == 0) {
        // A refused name still marks the entry, so that the cells naming it find it and stay empty.
        std::snprintf(entry.path, sizeof(entry.path), "%s", name);
    }
    if (withShapes && mpFiles != nullptr && cAssetPath::IsOpenable(name)) {
        (void)mLoadedShapes[index].LoadText(*mpFiles, name);
    }
    // The count rises last, when node and shapes are in place. It rises for a failed load too: the
    // name is then found next time and the file is not tried again.
    ++mLoadedFileCount;
    return index;
}

// With a grid assets path, "levels\park.v2.gz" becomes "LEVELS/PARK.V2_COLLISION.VRDX.GZ": only
// the part after the last dot goes. Without one the result is "LEVELS/PARK.V2.GZ".
bool cLevel::MakeCellSceneName(const char* cellScene, const char* gridAssetsPath, char* out) {
    out[0] = 0;
    if (cellScene == nullptr || cellScene[0] == 0 || !cAssetPath::Format(out, "%s", cellScene)) {
        return false;
    }
    cAssetPath::Normalise(out);
    if (!NamesNoAssets(gridAssetsPath)) {
        if (char* dot = std::strrchr(out, '.')) {
            *dot = 0;
        }
        // The stem is copied out because the format call below writes to the buffer the stem came
        // from. The copy takes PATH_SIZE bytes whatever the name's length, so the caller's buffer
        // must be that large.
        char stem[cAssetEntry::PATH_SIZE];
        std::memcpy(stem, out, sizeof(stem));
        if (!cAssetPath::Format(out, "%s%s", stem, COLLISION_SCENE_SUFFIX)) {
            return false;
        }
    }
    return true;
}

bool cLevel::MakeAssetSceneName(const char* gridAssetsPath, char* out) {
    out[0] = 0;
    if (NamesNoAssets(gridAssetsPath) || !cAssetPath::Format(out, "file:%s", gridAssetsPath)) {
        return false;
    }
    // Starting behind the scheme keeps "file:" in small letters: "levels\park.gz" gives
    // "file:LEVELS/PARK.GZ".
    NormaliseFrom(out, std::strlen(cAssetPath::FILE_SCHEME));
    return true;
}

bool cLevel::MakeAnimSceneName(const char* assetScene, char* out) {
    // The suffix goes after the extension, not before it: "file:LEVELS/PARK.GZ" gives
    // "LEVELS/PARK.GZANIM".
    return cAssetPath::Format(out, "%s%s", cAssetPath::WithoutScheme(assetScene), ANIM_SUFFIX);
}

bool cLevel::MakeLightMapName(const char* assetScene, const char* chosen, char* out) {
    bool named = false;
    if (chosen == nullptr || chosen[0] == 0) {
        named = cAssetPath::Format(out, "%s", assetScene);
        cAssetPath::Normalise(out);
        // The cut is at the first dot here, unlike the cell names: "file:LEVELS/PARK.VRDX.GZ" ends
        // as "file:LEVELS/PARK.TGA".
        if (char* dot = std::strchr(out, '.')) {
            *dot = 0;
        }
        char stem[cAssetEntry::PATH_SIZE];
        std::memcpy(stem, out, sizeof(stem));
        named = named && cAssetPath::Format(out, "%s%s", stem, LIGHT_MAP_SUFFIX);
    } else {
        named = cAssetPath::Format(out, "%s", chosen);
        cAssetPath::Normalise(out);
    }
    const size_t scheme = std::strlen(cAssetPath::FILE_SCHEME);
    // A name shorter than the scheme is refused, since the copy below would run over its
    // terminator.
    if (!named || std::strlen(out) < scheme) {
        out[0] = 0;
        return false;
    }
    // This overwrites and does not insert, so a chosen name must bring five characters of scheme
    // with it. Normalising has upper-cased the scheme; the copy puts the small letters back.
    std::memcpy(out, cAssetPath::FILE_SCHEME, scheme);
    return true;
}

// Loader state 3.

void cLevel::StreamStep() {
    // The loop is resumable: a call that has to wait returns, and the next one enters again at
    // mStreamIndex, with the flags telling how far that cell got. A cell with a new scene returns
    // after queuing the load and again after queuing the clone; a cell without a scene passes
    // straight through to the next in the same call.
    for (int32_t i = mStreamIndex; i < mCellCount; ++i) {
        // The scene of the cell: found in the table, or loaded by the first job.
        if (!mJobPending && !IsJobDone()) {
            // CloneCellJob picks its target model by this index, so it is set before anything is
            // queued and stays put until the cell is finished.
            mStreamIndex = i;
            // Cleared before the lookup, so a cell that turns out to have no scene ends with no
            // shapes.
            mCellShapes[i].Clear();
            if (!MakeCellSceneName(i)) {
                mFileName[0] = 0;
                SetFoundFile(-1);
            } else {
                const int32_t found = FindLoadedFile(mFileName);
                if (found >= 0) {
                    SetFoundFile(found);
                } else {
                    // The job reads mFileName directly, so the name must not change until the job
                    // is done. When the queue refuses, nothing is marked pending and the next call
                    // repeats the lookup.
                    if (mpIOThread == nullptr || mpIOThread->AddJob(LoadSceneJob, (uintptr_t)this, 0) < 0) {
                        return;                 // a full queue is asked again on the next call
                    }
                    mJobPending = true;
                    return;
                }
            }
            // No job was needed; setting the flag by hand lets the cell go on as if one had
            // finished.
            SetJobDone(true);
        }
        if (mJobPending) {
            if (!IsJobDone()) {
                return;
            }
            // Only the pending flag falls here. The done flag stays up until the end of the cell,
            // so calls that wait for the clone skip the lookup above.
            mJobPending = false;
        }

        // Its model: cloned by the second job.
        const int32_t found = GetFoundFile();
        if (!mSecondJobPending && !IsSecondJobDone()) {
            // An entry can have shapes but no node, or neither; such a cell skips the clone and
            // still receives its shapes below.
            if (found >= 0 && mLoadedFiles[found].HasNode()) {
                if (mpIOThread == nullptr || mpIOThread->AddJob(CloneCellJob, (uintptr_t)this, 0) < 0) {
                    return;
                }
                mSecondJobPending = true;
                return;
            }
            SetSecondJobDone(true);
        }
        if (mSecondJobPending) {
            if (!IsSecondJobDone()) {
                return;
            }
            mSecondJobPending = false;
        }

        if (found >= 0) {
            // Each cell takes its own copy because PlaceCell transforms it in place; the table's
            // shapes stay in the scene's own coordinates for the next cell that uses them.
            mCellShapes[i] = mLoadedShapes[found];
            PlaceCell(i);
        }
        // Both flags must be down before the next cell, or it would skip its own lookup and use
        // this cell's result.
        SetSecondJobDone(false);
        SetJobDone(false);
    }
    // A level with 0 cells comes here at once, without running the loop.
    mStreamIndex = mCellCount;
    SetLoaderState(LOAD_STREAMED);
}

void cLevel::PlaceCell(int32_t cell) {
    const PMatrix4 transform = GetCellTransform(cell);
    // The shapes are placed before the node is looked at, so a cell with collision text but no
    // model still collides in the right place.
    mCellShapes[cell].Transform(transform);
    cPooledModel& model = mCellModels[cell];
    PNode* node = model.GetNode();
    if (node == nullptr) {
        return;
    }
    // Jobs clone into the scene while the main thread places: the scene's writer lock.
    PDatabaseWriteLock lock(node->getDatabase()->getId(), false);
    // The cell transform goes on the left, so the node's own local matrix acts first. Running this
    // twice on one clone would apply the cell transform twice; StreamStep calls it once per cell.
    node->setLocalMatrix(PMatrix4::multiply(transform, node->getLocalMatrix()));
    node->updateWorldMatrix();
    cFindNodeByNameTraversal find("collision");
    (void)find.traverse(node);
    if (find.result != nullptr) {
        (void)find.result->setEnabled(false);
    }
}

// Serves both loading steps and tells them apart by the loader state, which the main thread leaves
// unchanged while the job is pending. Whatever the branch, the result goes into the found-file
// words before the done flag is set.
void cLevel::LoadSceneJob(uintptr_t argument, uintptr_t) {
    cLevel* level = (cLevel*)argument;
    const char* name = level->mFileName;
    if (name[0] == 0) {
        level->SetFoundFile(-1);
    } else if (const int32_t found = level->FindLoadedFile(name); found >= 0) {
        level->SetFoundFile(found);
    } else if (level->GetLoaderState() != LOAD_ASSETS) {
        const int32_t index = level->LoadIntoNextEntry(name, true);
        // Collision text alone is enough for a scene to count as used, even when it has no node.
        const bool used = index >= 0 && (level->mLoadedFiles[index].HasNode() || level->mLoadedShapes[index].count > 0);
        if (used) {
            level->AddLoadedFileCounter(1);
        }
        // An unused scene answers -1 here yet keeps its table entry. A later cell with the same
        // name finds that entry, without node or shapes, and stays empty just the same.
        level->SetFoundFile(used ? index : -1);
    } else {
        level->LoadAssetScenes();
    }
    // Set last and on every path: the main thread reads the table and the found index only after
    // seeing it, and would wait for ever without it.
    level->SetJobDone(true);
}

void cLevel::CloneCellJob(uintptr_t argument, uintptr_t) {
    cLevel* level = (cLevel*)argument;
    const int32_t found = level->GetFoundFile();
    // Without a render list nothing is cloned, but the done flag is still set below so that
    // streaming goes on.
    if (found >= 0 && level->mLoadedFiles[found].HasNode() && level->mpRenderList != nullptr) {
        cPooledModel& model = level->mCellModels[level->mStreamIndex];
        (void)cModelItem::CloneFromEntry(*level->mpRenderList, &level->mLoadedFiles[found], &model, nullptr);
    }
    level->SetSecondJobDone(true);
}

// Loader state 5.

void cLevel::AssetStep() {
    // Without an assets path the step ends at once, with no light map, animated part or asset
    // scene loaded.
    if (NamesNoAssets(mpGridAssetsPath)) {
        SetLoaderState(LOAD_FINISHING);
        return;
    }
    // Neither pending nor done means the job has not been queued yet; later calls skip this block
    // and wait below.
    if (!mJobPending && !IsJobDone()) {
        if (!MakeAssetSceneName(mpGridAssetsPath, mFileName)) {
            VRDX::printf("Level assets \"%.64s...\": the name is too long; the level has no asset scene\n",
                         mpGridAssetsPath);
            SetLoaderState(LOAD_FINISHING);
            return;
        }
        const int32_t found = FindLoadedFile(mFileName);
        if (found >= 0) {
            SetFoundFile(mLoadedFiles[found].HasNode() ? found : -1);
            SetLoaderState(LOAD_FINISHING);
            return;
        }
        if (mpIOThread == nullptr || mpIOThread->AddJob(LoadSceneJob, (uintptr_t)this, 0) < 0) {
            return;
        }
        mJobPending = true;
        return;
    }
    if (!IsJobDone()) {
        return;
    }
    mJobPending = false;
    const int32_t found = GetFoundFile();
    const int32_t second = GetSecondFoundFile();
    // The job may have found nothing to clone.
    if (found >= 0 && mLoadedFiles[found].HasNode() && mpRenderList != nullptr) {
        (void)cModelItem::CloneFromEntry(*mpRenderList, &mLoadedFiles[found], &mAssetsModel, nullptr);
    }
    // Lowered first, so that a missing or failed animated part leaves the level without an
    // instance.
    mAssetsInstancePresent = false;
    if (second >= 0 && mLoadedFiles[second].HasNode() && mpRenderList != nullptr &&
        mpRenderList->InstantiateAssetEntry(&mLoadedFiles[second], &mAssetsInstance)) {
        if (mpModels != nullptr) {
            mpModels->BuildAnimationNetworkB(&mAssetsInstance);
        }
        mAssetsInstance.Detach();
        if (mpModels != nullptr) {
            mpModels->CreateAnimInstance(&mAssetsInstance);
        }
        // Its clip from the start, then on at the level's chosen time (nothing without a network).
        mAssetsInstance.StartAnimTime();
        mAssetsInstance.SyncAnimTime(ASSETS_ANIM_START);
        (void)mpRenderList->Add(mAssetsInstance.GetNode());
        mAssetsInstancePresent = true;
    }
    // The flag is lowered before the state moves on, so that the next load's first cell starts
    // with its lookup.
    SetJobDone(false);
    SetLoaderState(LOAD_FINISHING);
}

// The asset step's job: the light map, the animated part and the asset scene.
void cLevel::LoadAssetScenes() {
    // Runs on the input/output thread, inside LoadSceneJob. The animated part's name is built in a
    // local buffer because mFileName is still needed for the asset scene further down.
    LoadLightMap();

    char name[cAssetEntry::PATH_SIZE];
    int32_t second = -1;
    if (MakeAnimSceneName(mFileName, name)) {
        const int32_t index = FindLoadedFile(name) >= 0 ? FindLoadedFile(name) : LoadIntoNextEntry(name, false);
        if (index >= 0 && mLoadedFiles[index].HasNode()) {
            second = index;
            AddLoadedFileCounter(1);
        }
    }
    // Written even when there is no animated part, so that an index from an earlier load cannot be
    // taken for this one.
    SetSecondFoundFile(second);

    const int32_t index = LoadIntoNextEntry(mFileName, true);
    const bool used = index >= 0 && (mLoadedFiles[index].HasNode() || mLoadedShapes[index].count > 0);
    if (used) {
        AddLoadedFileCounter(1);
    }
    SetFoundFile(used ? index : -1);
}

void cLevel::LoadLightMap() {
    // Cleared before anything can fail: each early return below then leaves a level whose light
    // samples are black.
    mpLightMap = nullptr;
    // An older light map goes first: its texture would keep the name the new one needs.
    PResult result = PE_NO_ERROR;
    // The remembered key is tried first; at 0, a database of the same name is looked up instead,
    // and if there is none nothing is unloaded.
    PDatabaseKey existing = mLightMapDatabase;
    if (existing == 0 && PLinkResolver::findOrLoadDatabase(&existing, LIGHT_MAP_DATABASE, nullptr, false) != PE_NO_ERROR) {
        existing = 0;
    }
    if (existing != 0) {
        (void)unloadDatabaseAndDependencies(existing);
    }
    mLightMapDatabase = PDatabase::createDatabase(LIGHT_MAP_DATABASE, nullptr, &result);
    if (result != PE_NO_ERROR) {
        VRDX::printf("The light map database was not made: %s; the level is unlit\n", PError::getErrorString(result));
        mLightMapDatabase = 0;
        return;
    }

    char name[cAssetEntry::PATH_SIZE];
    // On this and the later returns the new database stays behind under its key, where Release or
    // the next light map load removes it.
    if (!MakeLightMapName(mFileName, tweak::acLightMapFile.GetString(), name)) {
        return;
    }
    if (!cAssetPath::IsOpenable(name)) {
        VRDX::printf("Light map \"%s\" not loaded: the name leaves the game's folder\n", name);
        return;
    }
    PDatabaseWriteLock lock(mLightMapDatabase, false);
    if (lock.get() == nullptr) {
        return;
    }
    PObject* loaded = PFileParser::loadFile(name, lock.get(), &result);
    const PTexture* texture = castTo<PTexture>(loaded);
    if (texture == nullptr) {
        VRDX::printf("Light map \"%s\" not loaded: %s; the level is unlit\n", name, PError::getErrorString(result));
        return;
    }
    // SampleLightColour relies on these checks: it reads four bytes per texel from image 0, and
    // its clamp to width - 1 or height - 1 would wrap round at size 0.
    if (texture->getTexelFormat() != TEXEL_U8X4 || texture->getImageData(0) == nullptr || texture->getWidth() == 0 ||
        texture->getHeight() == 0) {
        VRDX::printf("Light map \"%s\" is not an 8-bit colour image; the level is unlit\n", name);
        return;
    }
    mpLightMap = texture;
}

PVector3 cLevel::SampleLightColour(const PVector3& p) const {
    if (mpLightMap == nullptr || mColumns <= 0 || mRows <= 0) {
        return PVector3(0.0f);
    }
    // Cells are 2 units wide, so 10 columns span 20 units: x = 5 gives u = 0.25, which is column
    // 64 of an image 256 wide.
    const float u = (p.x - mOrigin.x) / (2.0f * (float)mColumns);
    const float v = (p.z - mOrigin.z) / (2.0f * (float)mRows);
    // Written as a negated test so that a position that is not a number also answers black, as its
    // comparisons are all false.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) {
        return PVector3(0.0f);
    }
    const uint32_t width = mpLightMap->getWidth();
    const uint32_t height = mpLightMap->getHeight();
    // u = 1 and v = 0 fall one past the image: the edge pixel answers there.
    uint32_t row = (uint32_t)((1.0f - v) * (float)height);
    uint32_t column = (uint32_t)(u * (float)width);
    row = row < height ? row : height - 1;
    column = column < width ? column : width - 1;
    // Rows follow each other without padding, four bytes per texel; the fourth byte is not used.
    const uint8_t* texel = mpLightMap->getImageData(0) + ((size_t)row * width + column) * 4;
    return PVector3((float)texel[0] / 255.0f, (float)texel[1] / 255.0f, (float)texel[2] / 255.0f);
}

void cLevel::Release() {
    // The cells' clones all go before their materials are looked for: one walk of the scene for them all.
    PArray<PShaderInstance*> materials;
    // The clones leave the scene before the databases they were cloned from are unloaded further
    // down. The loop relies on the cell count of the level being released, so that count must
    // still stand.
    for (int32_t i = 0; i < mCellCount; ++i) {
        mCellModels[i].TakeOutClone(mpRenderList, &materials);
        mCellShapes[i].Clear();
    }
    cModelItem::DeleteUnusedMaterials(&materials);
    mAssetsModel.ReleaseClone(mpRenderList);
    // The network first: its instance holds the nodes the clone's release deletes.
    mAssetsInstance.ReleaseAnimation();
    mAssetsInstance.ReleaseClone(mpRenderList);
    mAssetsInstancePresent = false;
    for (int32_t i = 0; i < mLoadedFileCount; ++i) {
        cAssetEntry& entry = mLoadedFiles[i];
        mLoadedShapes[i].Clear();
        if (entry.database != 0) {
            (void)unloadDatabaseAndDependencies(entry.database);
        }
        entry.Clear();
    }
    WriteLocked(mLoadedFileCounter, 0);
    // With the count at 0 lookups find nothing, and the next load fills the table from its first
    // entry.
    mLoadedFileCount = 0;
    // The pointer is dropped before its database goes, since the texture lives in there.
    mpLightMap = nullptr;
    if (mLightMapDatabase != 0) {
        (void)unloadDatabaseAndDependencies(mLightMapDatabase);
        mLightMapDatabase = 0;
    }
    if (mpRenderList != nullptr && mpRenderList->GetDatabase() != 0) {
        (void)OptimiseLoadedDatabase(mpRenderList->GetDatabase());
    }
}
