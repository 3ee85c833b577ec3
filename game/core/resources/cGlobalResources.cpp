/*
 * Builds the shared scene in small steps during start-up, then moves and draws it each frame. Load
 * reads the load state, does that state's work and either stores the next state or hands a long
 * part to QueueJob; the job's last act is to advance the state or set the font flag, which a later
 * call then sees. Both values cross threads, so they are read and written under the loader lock.
 * Bind and Init come before Load, because the steps and jobs read the binding and the database id.
 * Per frame, Update moves clocks, animation and cameras, and the render calls draw the result.
 */
#include "game/core/resources/cGlobalResources.h"

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PTimeController.h"
#include "engine/builders/PSceneBuilders.h"
#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/screens/cScreenManagerLink.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

// Bits for the render interface's clear call; BeginSceneRender joins them as 1 | 2 = 3 to clear
// both at once.
constexpr uint32_t CLEAR_COLOUR = 0x1;
constexpr uint32_t CLEAR_DEPTH = 0x2;

// Entry i goes with mTimeRecords[i], so the count passed to MakeSharedParameter must match both
// arrays. Both names lead to one object, and a single write of the clock serves them both.
const char* const TIME_NAMES[2] = {"time", "t"};
const char* const FALL_OFF_NAMES[1] = {"fallOffAmount"};

// The in-game text styles: font 0 "GOODDOG.FNT", 1 "GRXFOO.FNT".
constexpr int32_t FONT_A = 0;
constexpr int32_t FONT_B = 1;

// One call of DefineTextStyle: the style number and the complete state handed over with it.
struct cStyleRow {
    int32_t style;
    cTextStyleState state; // font, size, outline width, outline colour, colours 0 and 1
};

// Turns a 0 to 255 colour channel into the 0 to 1 range: N(206) is about 0.808, N(254) about
// 0.996.
constexpr float N(float value) { return value / 255.0f; }

// Style 1 only takes its font and size; style 4 is a copy of 3 at size 20.
const cStyleRow STYLES[] = {
    {2, {FONT_B, 40.0f, 5.0f, {0, 0, 0, 0}, {{N(254), 0, 0, 1}, {N(254), N(206), N(38), 1}}}},
    {3, {FONT_A, 16.0f, 7.0f, {0, 0, 0, 1}, {{1, 1, 1, 1}, {1, 1, 1, 1}}}},
    {5, {FONT_A, 9.0f, 7.0f, {0, 0, 0, 1}, {{1, 1, 1, 1}, {1, 1, 1, 1}}}},
    {6, {FONT_B, 32.0f, 5.0f, {0.55f, 0.1f, 0.1f, 1}, {{N(60), N(110), N(65), 1}, {N(70), 1, N(60), 1}}}},
    {7, {FONT_B, 24.0f, 8.0f, {0, 0, 0, 1}, {{N(10), N(60), N(15), 1}, {N(20), 1, N(10), 1}}}},
};

} // namespace

// The shared parameters were registered by the address of this object's own record fields, so they
// must be unregistered before those fields go away.
cGlobalResources::~cGlobalResources() {
    ReleaseSharedParameters();
    PMemory::free(mpSlotBuffer);
}

// Puts the loader back to its first state for the given database. It clears the camera pointers,
// so SetCamera has to follow Init, not precede it. The shader clock keeps its value.
void cGlobalResources::Init(PDatabaseKey database, PSpinLock* loaderLock) {
    // A new game (a new engine in the same process) registers its own shared parameters.
    ReleaseSharedParameters();
    mDatabase = database;
    // Must come before SetFontState and SetLoadState below, which lock through this pointer.
    // Without a lock from the caller, the object's own one serves.
    mpLoaderLock = loaderLock != nullptr ? loaderLock : &mOwnLock;
    mRenderList.SetDatabase(database);
    mFailure = PE_NO_ERROR;
    mpCameras[0] = mpCameras[1] = nullptr;
    SetFontState(FONTS_NOT_ASKED);
    SetLoadState(0);
}

void cGlobalResources::ReleaseSharedParameters() {
    for (PShaderSharedParameter* record : {&mTimeRecords[0], &mTimeRecords[1], &mFallOffRecord[0]}) {
        // A record with a name counts as registered; an empty one has nothing to take back.
        // Clearing it afterwards makes a second release harmless.
        if (record->name != nullptr) {
            PShaderGroup::unregisterSharedParameter(record);
        }
        *record = PShaderSharedParameter();
    }
    // mpTime may instead point at a value given through SetTimeParameter, and that one is kept.
    // The comparison needs mpTimeObject, so it comes before the pointer is cleared.
    if (mpTime == mpTimeObject) {
        mpTime = nullptr;
    }
    // Only the pointers are dropped here; null is what makes MakeSharedParameters create and
    // register the objects again.
    mpTimeObject = nullptr;
    mpFallOffObject = nullptr;
}

int32_t cGlobalResources::GetFontState() const {
    PSpinLockScope guard(*mpLoaderLock);
    return mFontState;
}

void cGlobalResources::SetFontState(int32_t state) {
    PSpinLockScope guard(*mpLoaderLock);
    mFontState = state;
}

// Reads and writes under one hold of the lock. A GetLoadState followed by SetLoadState would let
// another thread's change slip in between and be lost.
void cGlobalResources::AdvanceLoadState() {
    PSpinLockScope guard(*mpLoaderLock);
    ++mLoadState;
}

// Without a thread the job has finished by the time this returns, and with one it may finish just
// as early. Callers therefore store their waiting state first: Load sets 5, the job makes it 6.
// Queued first, the job's step would be overwritten by the 5 and the loader would wait for good.
void cGlobalResources::QueueJob(cTkIOJob job) {
    if (mBinding.ioThread == nullptr) {
        job((uintptr_t)this, 0);                // no thread to wait for: the job runs here
        return;
    }
    // A full queue keeps the job back; the state that waits for it asks again on its next call.
    mpPendingJob = mBinding.ioThread->AddJob(job, (uintptr_t)this, 0) >= 0 ? nullptr : job;
}

// Makes "/root" only if the database has none. A failure is printed and not passed on: the state
// goes from 5 to 6 either way.
void cGlobalResources::LoadSceneRootJob(uintptr_t resources, uintptr_t) {
    cGlobalResources* self = (cGlobalResources*)resources;
    {
        PDatabaseReadLock lock(self->mDatabase, false);
        PDatabase* database = lock.get();
        if (database != nullptr && database->findObject("/root") == nullptr) {
            PResult result = PE_NO_ERROR;
            if (cDatabase::CreateRootNode(database, "/root", &result) == nullptr) {
                VRDX::printf("cGlobalResources: the scene root was not made: %s\n", PError::getErrorString(result));
            }
        }
    }
    // Placed after the inner block so that the database lock is already released when the main
    // thread sees the new state.
    self->AdvanceLoadState();
}

// Calls the render list's own job function directly, with the table and the list passed as
// addresses, so the table's load call has returned before the state goes from 10 to 11.
void cGlobalResources::LoadAssetTableJob(uintptr_t resources, uintptr_t) {
    cGlobalResources* self = (cGlobalResources*)resources;
    cRenderList::LoadAssetTableJob((uintptr_t)&self->mAssetTable, (uintptr_t)&self->mRenderList);
    self->AdvanceLoadState();
}

// The last job of the chain: its step from 14 to 15 is what makes Load answer LOAD_DONE, also when
// no decals are bound.
void cGlobalResources::LoadDecalsJob(uintptr_t resources, uintptr_t) {
    cGlobalResources* self = (cGlobalResources*)resources;
    if (self->mBinding.decals != nullptr) {
        (void)self->mBinding.decals->LoadSystemAssets(cScriptNode{});
    }
    self->AdvanceLoadState();
}

// Reports through the font flag and leaves the load state at 6; DefineInGameTextStyles has to see
// the flag before Load moves on. The flag is set even with no text styles bound, or Load would
// stay at 6.
void cGlobalResources::LoadFontsJob(uintptr_t resources, uintptr_t) {
    cGlobalResources* self = (cGlobalResources*)resources;
    if (self->mBinding.textStyles != nullptr) {
        self->mBinding.textStyles->LoadUIFontsAndAtlases();
    }
    self->SetFontState(FONTS_LOADED);
}

// Polled until true. The first call asks for the fonts and answers false even if the job has
// already run inside QueueJob; the styles are defined on the first later call that finds
// FONTS_LOADED.
bool cGlobalResources::DefineInGameTextStyles() {
    const int32_t state = GetFontState();
    if (state == FONTS_NOT_ASKED) {
        // Set before queueing, since the job may write FONTS_LOADED before QueueJob returns.
        SetFontState(FONTS_LOADING);
        QueueJob(LoadFontsJob);
        return false;
    }
    if (state != FONTS_LOADED) {
        // Load stays in case 6 while the fonts are awaited and does not reach its default branch,
        // so a job refused by a full queue is asked for again here.
        if (mpPendingJob != nullptr) {
            QueueJob(mpPendingJob);
        }
        return false;
    }
    if (cTextStylesRole* ui = mBinding.textStyles) {
        cTextStyleState small;
        small.font = FONT_B;
        small.size = 16.0f;
        small.outlined = false;
        ui->DefineTextStyle(1, small);
        for (const cStyleRow& row : STYLES) {
            ui->DefineTextStyle(row.style, row.state);
            // Style 4 refers to 3 through copyOf, so it is defined straight after 3 and before the
            // loop goes on to 5.
            if (row.style == 3) {
                cTextStyleState extras;
                extras.copyOf = 3;
                extras.size = 20.0f;
                ui->DefineTextStyle(4, extras);
            }
        }
    }
    // Back to the start, so a later run asks for the fonts again; true is answered once for each
    // run.
    SetFontState(FONTS_NOT_ASKED);
    return true;
}

// Hangs both cameras below the first root under the writer lock. With no root none is made, and a
// camera that fails is printed and skipped; its pointer stays as it was, and Update passes over a
// null one.
void cGlobalResources::MakeCameras() {
    PDatabaseWriteLock lock(mDatabase, false);
    PNode* root = Extra::getFirstRootNode(lock.get());
    if (root == nullptr) {
        return;
    }
    for (int32_t view = 0; view < 2; ++view) {
        PResult result = PE_NO_ERROR;
        PCameraNode* camera = Extra::createSimpleCamera(root, 0.0f, 0.0f, 0.0f, &result);
        if (camera == nullptr) {
            VRDX::printf("cGlobalResources: scene camera %d was not made: %s\n", (int)view,
                         PError::getErrorString(result));
            continue;
        }
        camera->setAspect(CAMERA_ASPECT);
        camera->setFarPlane(CAMERA_FAR);
        if (view == 1) {
            camera->setFarPlane(SECOND_CAMERA_FAR);
        }
        camera->setFOV(CAMERA_FIELD_OF_VIEW);
        camera->setNearPlane(CAMERA_NEAR);
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
        (void)cNode::SetLookAt(camera, PVector3(0.0f, 25.0f, 25.0f), PVector3(0.0f), PVector3(0.0f, 1.0f, 0.0f));
        mpCameras[view] = camera;
    }
}

// Creates one object and registers it under count names, all or nothing. If the second of two
// names is refused, i is 1, record 0 is unregistered and cleared, and the owner destroys the
// object on return. The reason is left in mFailure. The records must stay in place as long as they
// are registered.
PShaderParameterObject* cGlobalResources::MakeSharedParameter(const char* name, PShaderSharedParameter* records,
                                                              const char* const* names, int count) {
    PDatabase* database = PLinkResolver::findDatabase(mDatabase);
    if (database == nullptr) {
        mFailure = PE_NULL_POINTER;
        return nullptr;
    }
    PResult result = PE_NO_ERROR;
    POwner<PShaderParameterObject> object(database->createObject<PShaderParameterObject>(name, &result));
    if (object == nullptr) {
        // A null object can come back without an error code; GetFailure must still tell a failure,
        // so out of memory is reported then.
        mFailure = result != PE_NO_ERROR ? result : PE_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        result = PShaderGroup::registerSharedParameter(&records[i], names[i], object.get());
        if (result != PE_NO_ERROR) {
            for (int j = 0; j < i; ++j) {
                PShaderGroup::unregisterSharedParameter(&records[j]);
                records[j] = PShaderSharedParameter();
            }
            mFailure = result;
            return nullptr;
        }
    }
    // Ends the owner's hold; without this the object would be destroyed on return while still
    // registered.
    return object.release();
}

// Can be called again after a failure: each object is guarded by its own pointer, so if
// "fallOffAmount" is refused, the next call keeps "time" and tries only the other.
bool cGlobalResources::MakeSharedParameters() {
    PDatabaseReadLock lock(mDatabase, false);
    if (mpTimeObject == nullptr) {
        mpTimeObject = MakeSharedParameter("time", mTimeRecords, TIME_NAMES, 2);
        if (mpTimeObject == nullptr) {
            return false;
        }
        // A value already set through SetTimeParameter stays the one that Update writes to.
        if (mpTime == nullptr) {
            mpTime = mpTimeObject;
        }
    }
    if (mpFallOffObject == nullptr) {
        mpFallOffObject = MakeSharedParameter("fallOffAmount", mFallOffRecord, FALL_OFF_NAMES, 1);
        if (mpFallOffObject == nullptr) {
            return false;
        }
    }
    return true;
}

// The animation system lets go of the old buffer before it is freed, so it is not left pointing at
// released memory when the state is repeated. The new size fits the entry count: 40960 entries of
// 32 bytes are 1310720 bytes.
bool cGlobalResources::MakeSlotBufferAndPostEffects() {
    PAnimationNetworkInstance::resetSlotBufferMemory();
    PMemory::free(mpSlotBuffer);
    mpSlotBuffer = PMemory::allocateAligned(SLOT_BUFFER_BYTES, 16);
    if (mpSlotBuffer == nullptr) {
        mFailure = PE_OUT_OF_MEMORY;
        return false;
    }
    PAnimationNetworkInstance::setSlotBufferMemory(mpSlotBuffer, SLOT_BUFFER_ENTRIES);
    if (mBinding.postChain != nullptr) {
        mBinding.postChain->ResetSystem();
        (void)mBinding.postChain->LoadSystemAssets(cScriptNode{});
    }
    return true;
}

// With each job done between calls, the state after each call runs 5, 6, 9, 10, 12, 13, 14, 15,
// and the eighth call answers LOAD_DONE. A failed state is not advanced, so calling again repeats
// its work.
int32_t cGlobalResources::Load() {
    int32_t state = GetLoadState();
    switch (state) {
    case 0:
        SetLoadState(5);
        QueueJob(LoadSceneRootJob);
        return LOAD_PENDING;
    case 6:
        if (!DefineInGameTextStyles()) {
            return LOAD_PENDING;
        }
        SetLoadState(7);
        [[fallthrough]];
    case 7:
        MakeCameras();
        if (mBinding.textStyles != nullptr) {
            mBinding.textStyles->EnsureTransformStack();
        }
        if (mBinding.screens != nullptr) {
            mBinding.screens->Init();
            mBinding.screens->AttachSession(mBinding.session);
        }
        SetLoadState(9);
        return LOAD_PENDING;
    case 9:
        if (!MakeSharedParameters()) {
            return LOAD_FAILED;
        }
        SetLoadState(10);
        QueueJob(LoadAssetTableJob);
        return LOAD_PENDING;
    case 11:
    case 12:
        AdvanceLoadState();
        return LOAD_PENDING;
    case 13:
        if (!MakeSlotBufferAndPostEffects()) {
            return LOAD_FAILED;
        }
        AdvanceLoadState();
        QueueJob(LoadDecalsJob);
        return LOAD_PENDING;
    case LOADED:
        return LOAD_DONE;
    default:                                    // 5, 10, 14: a job is running, or waits for room
        // QueueJob clears the pending job once the queue takes it, so each job is queued once;
        // after that these states just wait for the job to advance them.
        if (mpPendingJob != nullptr) {
            QueueJob(mpPendingJob);
        }
        return LOAD_PENDING;
    }
}

int32_t cGlobalResources::GetLoadState() const {
    PSpinLockScope guard(*mpLoaderLock);
    return mLoadState;
}

void cGlobalResources::SetLoadState(int32_t state) {
    PSpinLockScope guard(*mpLoaderLock);
    mLoadState = state;
}

// The mask keeps the index within the two entries: view 2 lands on camera 0, view 3 on camera 1.
void cGlobalResources::SetCamera(int32_t view, PCameraNode* camera) { mpCameras[view & 1] = camera; }

// With no world bound the answer is false, which holds back Update and Render alike.
bool cGlobalResources::IsWorldReady() const { return mBinding.world != nullptr && !mBinding.world->IsNotReady(); }

PMatrix4 cGlobalResources::ToMatrix(const cCameraTransform& transform) {
    return PMatrix4::fromAxesAndTranslation(transform.axis[0], transform.axis[1], transform.axis[2],
                                            transform.position);
}

void cGlobalResources::Update(float dt) {
    if (!IsWorldReady()) {
        return;
    }
    if (mBinding.postChain != nullptr) {
        mBinding.postChain->UpdateSystem(dt);
    }
    // Ahead of the animation update, so nodes queued since the last frame are already in the scene
    // when it runs.
    mRenderList.Flush();
    {
        PDatabaseWriteLock lock(mDatabase, false);
        (void)PTimeController::advanceGlobalTime(dt);
        if (lock.get() != nullptr) {
            lock.get()->updateAnimation();
        }
        const cCameraSystem* cameras = mBinding.cameras;
        if (cameras != nullptr) {
            if (mpCameras[0] != nullptr) {
                mpCameras[0]->setLocalMatrix(ToMatrix(cameras->GetView(0).transform));
            }
            // Missing settings count as one player, and camera 1 then keeps its last matrix.
            const bool twoPlayers =
                mBinding.settings != nullptr && mBinding.settings->playersMode != PLAYERS_MODE_ONE;
            if (twoPlayers && mpCameras[1] != nullptr) {
                mpCameras[1]->setLocalMatrix(ToMatrix(cameras->GetView(1).transform));
            }
        }
    }
    mShaderClock += dt;
    if (mBinding.decals != nullptr) {
        mBinding.decals->UpdateSystem(dt);
    }
    if (mpTime != nullptr) {
        mpTime->data[0] = mShaderClock;
        // Marks the value as changed; writing data alone would leave the change stamp as it was.
        mpTime->stamp();
    }
}

// Without a render interface nothing happens, not even the chain's begin call.
void cGlobalResources::BeginSceneRender() {
    const bool loaded = GetLoadState() == LOADED;
    if (mpRenderInterface == nullptr) {
        return;
    }
    // Loaded, the scene is drawn off screen into the post-processing chain's scene target.
    if (loaded && mBinding.postEffects != nullptr) {
        mBinding.postEffects->PostEffectsBeginScene();
    }
    mpRenderInterface->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    (void)mpRenderInterface->clear(CLEAR_COLOUR | CLEAR_DEPTH);
}

// Answers PE_NO_ERROR also when nothing is drawn, for want of a database, a render interface or a
// ready world, so the result does not tell whether a frame was drawn.
PResult cGlobalResources::Render() {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowSize = 0;
    if (mpRenderInterface != nullptr) {
        (void)mpRenderInterface->getViewportSize(&width, &height, &rowSize);
    }
    if (mDatabase == 0) {
        return PE_NO_ERROR;
    }
    if (mpRenderInterface == nullptr || !IsWorldReady()) {
        return PE_NO_ERROR;
    }
    // With no camera system bound, view 0 is drawn.
    const int32_t view = mBinding.cameras != nullptr ? mBinding.cameras->GetCurrentView() : 0;
    return Extra::renderDatabase(mDatabase, mpRenderInterface, width, height, 0xFFFFFFFFu, mpCameras[view & 1],
                                 nullptr);
}

// Tests the same load state and binding as the begin call in BeginSceneRender, so the effects are
// not run on a scene that was drawn before loading ended.
void cGlobalResources::RenderPostEffects() {
    if (GetLoadState() == LOADED && mBinding.postEffects != nullptr) {
        mBinding.postEffects->PostEffectsRender();
    }
}
