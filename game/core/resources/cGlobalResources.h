#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/render/shading/PShaderGroup.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/camera/cCamera.h"
#include "game/core/assets/cRenderList.h"

namespace VRDX {
class PCameraNode;
class PRenderInterface;
class PShaderParameterObject;
class PShaderParameterValue;
}
class cCameraSystem;
class cGameSession;
class cScreenManagerLink;
class cTkIOThread;
class cWorldSystem;
class cPostEffectsRole;
class cTextStylesRole;
class cWorld;
struct cGameSettings;

// What the global resources read each frame, bound once by the program's composition.
struct cGlobalResourcesBinding {
    const cWorld* world = nullptr;              // its not-ready flag holds everything back until its first load
    cCameraSystem* cameras = nullptr;           // the game's camera system: the views' transforms and index
    const cGameSettings* settings = nullptr;
    cPostEffectsRole* postEffects = nullptr;
    cWorldSystem* decals = nullptr;             // the decals: loaded by the loader job, their fades each frame
    cWorldSystem* postChain = nullptr;          // the post-processing chain: loaded by the loader, a step each frame
    // What the loader needs beyond the frame: the thread its jobs run on, the user interface (fonts, text
    // styles, its transform stack) and the screen manager it starts and attaches to the session.
    cTkIOThread* ioThread = nullptr;
    cTextStylesRole* textStyles = nullptr;
    cScreenManagerLink* screens = nullptr;
    cGameSession* session = nullptr;
};

/*
===============================================================================

    cGlobalResources

    The global scene and what draws it: the id of the database "GlobalDB"
    in which every level, character, prop and effect model lives, the
    render interface, the game's render list, the two viewports' camera
    nodes, the loader's lock and load state (15: loaded) and the shader
    clock. The loading itself is the global resources loader's; this is
    the per-frame half.

        resources.Init(globalDb, ioThread.GetLock());
        resources.SetRenderInterface(renderInterface);
        ...
        resources.Update(dt);                   // not while the session is paused
        resources.BeginSceneRender();
        resources.Render();                     // once per viewport
        resources.RenderPostEffects();

    Update does nothing until the world has finished its first load; then
    it steps the post-processing chain, flushes the render list into the
    scene (the nodes queued since the last frame join it now, the last
    queued first), advances the engine's animation time and runs the
    database's animation update under its writer lock, places camera 0
    (and camera 1 in two-player play) from the camera system's views,
    advances the shader clock, steps the decals' fades, and hands the
    clock to the shared parameter "time". The clock starts at 0 and is
    never reset: paused, it stands still. BeginSceneRender, once loaded,
    has the chain bind its scene target first, so that the scene is drawn
    off screen; it clears what is bound in every state.

    Render draws the whole database from the camera of the view being
    drawn; the render holds the database's read lock, so input/output jobs
    that clone into it under its writer lock wait for the frame.

    Load, polled once a frame during start-up, builds all of it as a
    chain of states, the long parts as input/output jobs that advance the
    state themselves under the loader lock:

         0 -> 5   the scene root job ("/root", found or made)
         6        the UI font job, then the in-game text styles
         7        the two scene cameras; the screen manager started
         9        the shared shader parameters "time" (also "t") and
                  "fallOffAmount", made once and kept
        10        the asset table job
        11, 12    one call each
        13        the animation slot buffer, the post-processing chain
        14        the decal job
        15        loaded: Load answers LOAD_DONE from now on

    A completed state goes on at once only from 6 to 7; every other call
    ends after its state's work. Load answers LOAD_PENDING meanwhile and
    LOAD_FAILED when a shared parameter cannot be made or registered, or
    the slot buffer cannot be had (GetFailure tells the engine's code);
    the state then stays where it failed.

        while (resources.Load() == cGlobalResources::LOAD_PENDING) { ...next frame... }

    Main thread only, but for the jobs; the load state is read under the
    loader lock.

===============================================================================
*/
class cGlobalResources {
public:
    static constexpr int32_t LOADED = 15;
    static constexpr int32_t LOAD_PENDING = 0;
    static constexpr int32_t LOAD_DONE = 1;
    static constexpr int32_t LOAD_FAILED = -1;
    static constexpr size_t SLOT_BUFFER_BYTES = 1310720;
    static constexpr uint32_t SLOT_BUFFER_ENTRIES = 40960;  // of 32 bytes each
    // The scene cameras.
    static constexpr float CAMERA_ASPECT = 1.0704225f;
    static constexpr float CAMERA_FIELD_OF_VIEW = 38.2309f;
    static constexpr float CAMERA_NEAR = 1.0f;
    static constexpr float CAMERA_FAR = 1000.0f;
    static constexpr float SECOND_CAMERA_FAR = 100.0f;
    // The UI font job's flag: 0 not asked, 1 loading, 2 loaded.
    static constexpr int32_t FONTS_NOT_ASKED = 0;
    static constexpr int32_t FONTS_LOADING = 1;
    static constexpr int32_t FONTS_LOADED = 2;

    cGlobalResources() = default;
    ~cGlobalResources();
    cGlobalResources(const cGlobalResources&) = delete;
    cGlobalResources& operator=(const cGlobalResources&) = delete;

    void Bind(const cGlobalResourcesBinding& binding) { mBinding = binding; }
    // The database id, the loader's lock; load state 0.
    void Init(VRDX::PDatabaseKey database, VRDX::PSpinLock* loaderLock);
    void SetRenderInterface(VRDX::PRenderInterface* renderInterface) { mpRenderInterface = renderInterface; }

    void Update(float dt);
    void BeginSceneRender();
    VRDX::PResult Render();
    void RenderPostEffects();

    // One step of the loader.
    int32_t Load();
    VRDX::PResult GetFailure() const { return mFailure; }
    // One step of the in-game text styles: true once they are set (the font job has run).
    bool DefineInGameTextStyles();
    int32_t GetFontState() const;
    void SetFontState(int32_t state);

    // The input/output jobs; argument A is the resources.
    static void LoadSceneRootJob(uintptr_t resources, uintptr_t unused);
    static void LoadAssetTableJob(uintptr_t resources, uintptr_t unused);
    static void LoadDecalsJob(uintptr_t resources, uintptr_t unused);
    static void LoadFontsJob(uintptr_t resources, uintptr_t unused);
    void AdvanceLoadState();

    // The viewports' camera nodes and the shared "time" parameter (made by the loader).
    void SetCamera(int32_t view, VRDX::PCameraNode* camera);
    VRDX::PCameraNode* GetCamera(int32_t view) const { return mpCameras[view & 1]; }
    void SetTimeParameter(VRDX::PShaderParameterValue* time) { mpTime = time; }

    int32_t GetLoadState() const;
    void SetLoadState(int32_t state);
    float GetShaderClock() const { return mShaderClock; }
    VRDX::PDatabaseKey GetDatabase() const { return mDatabase; }
    cRenderList& GetRenderList() { return mRenderList; }
    cAssetTable& GetAssetTable() { return mAssetTable; }
    void* GetSlotBuffer() const { return mpSlotBuffer; }
    VRDX::PRenderInterface* GetRenderInterface() const { return mpRenderInterface; }

    // A camera transform as the engine's matrix: the axes and the position as columns, bottom row (0, 0, 0, 1).
    static VRDX::PMatrix4 ToMatrix(const cCameraTransform& transform);

private:
    bool IsWorldReady() const;
    void QueueJob(void (*job)(uintptr_t, uintptr_t));
    void MakeCameras();
    bool MakeSharedParameters();
    bool MakeSlotBufferAndPostEffects();
    VRDX::PShaderParameterObject* MakeSharedParameter(const char* name, VRDX::PShaderSharedParameter* records,
                                                      const char* const* names, int count);
    void ReleaseSharedParameters();

    VRDX::PDatabaseKey mDatabase = 0;
    VRDX::PRenderInterface* mpRenderInterface = nullptr;
    cRenderList mRenderList;
    VRDX::PCameraNode* mpCameras[2] = {};
    VRDX::PSpinLock mOwnLock;
    VRDX::PSpinLock* mpLoaderLock = &mOwnLock;
    int32_t mLoadState = 0;                     // under the loader lock
    float mShaderClock = 0.0f;
    VRDX::PShaderParameterValue* mpTime = nullptr;
    cGlobalResourcesBinding mBinding;
    cAssetTable mAssetTable;
    int32_t mFontState = FONTS_NOT_ASKED;       // under the loader lock
    VRDX::PResult mFailure = VRDX::PE_NO_ERROR;
    void* mpSlotBuffer = nullptr;               // engine memory, kept until shut-down
    void (*mpPendingJob)(uintptr_t, uintptr_t) = nullptr;  // refused by a full queue, asked again
    // The shared shader parameters and their registrations ("time" twice, as "time" and "t").
    VRDX::PShaderParameterObject* mpTimeObject = nullptr;
    VRDX::PShaderParameterObject* mpFallOffObject = nullptr;
    VRDX::PShaderSharedParameter mTimeRecords[2];
    VRDX::PShaderSharedParameter mFallOffRecord[1];
};
