#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/scene/math/PMatrix4.h"
#include "game/core/camera/cCamera.h"
#include "game/core/entity/cRenderList.h"

namespace VRDX {
class PCameraNode;
class PRenderInterface;
class PShaderParameterValue;
}
class cCameraSystem;
class cWorld;
class cWorldObjectServices;
struct cGameSettings;

// What the global resources read each frame, bound once by the program's composition.
struct cGlobalResourcesBinding {
    const cWorld* world = nullptr;              // its not-ready flag holds everything back until its first load
    cCameraSystem* cameras = nullptr;           // the game's camera system: the views' transforms and index
    const cGameSettings* settings = nullptr;
    cWorldObjectServices* worldObjects = nullptr;   // the post-processing chain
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
    it flushes the render list into the scene (the nodes queued since the
    last frame join it now, the last queued first), advances the engine's
    animation time and runs the database's animation update under its
    writer lock, places camera 0 (and camera 1 in two-player play) from
    the camera system's views, and advances the shader clock, which the
    shared parameter "time" takes. The clock starts at 0 and is never
    reset: paused, it stands still.

    Render draws the whole database from the camera of the view being
    drawn; the render holds the database's read lock, so input/output jobs
    that clone into it under its writer lock wait for the frame.

    Main thread only; the load state is read under the loader lock.

===============================================================================
*/
class cGlobalResources {
public:
    static constexpr int32_t LOADED = 15;

    cGlobalResources() = default;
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

    // The viewports' camera nodes and the shared "time" parameter (made by the loader).
    void SetCamera(int32_t view, VRDX::PCameraNode* camera);
    VRDX::PCameraNode* GetCamera(int32_t view) const { return mpCameras[view & 1]; }
    void SetTimeParameter(VRDX::PShaderParameterValue* time) { mpTime = time; }

    int32_t GetLoadState() const;
    void SetLoadState(int32_t state);
    float GetShaderClock() const { return mShaderClock; }
    VRDX::PDatabaseKey GetDatabase() const { return mDatabase; }
    cRenderList& GetRenderList() { return mRenderList; }
    VRDX::PRenderInterface* GetRenderInterface() const { return mpRenderInterface; }

    // A camera transform as the engine's matrix: the axes and the position as columns, bottom row (0, 0, 0, 1).
    static VRDX::PMatrix4 ToMatrix(const cCameraTransform& transform);

private:
    bool IsWorldReady() const;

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
};
