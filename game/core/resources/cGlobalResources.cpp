#include "game/core/resources/cGlobalResources.h"

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/game/cGame.h"
#include "game/core/services/cWorldObjectServices.h"
#include "game/core/world/cWorld.h"

using namespace VRDX;

namespace {

constexpr uint32_t CLEAR_COLOUR = 0x1;
constexpr uint32_t CLEAR_DEPTH = 0x2;

} // namespace

void cGlobalResources::Init(PDatabaseKey database, PSpinLock* loaderLock) {
    mDatabase = database;
    mpLoaderLock = loaderLock != nullptr ? loaderLock : &mOwnLock;
    mRenderList.SetDatabase(database);
    SetLoadState(0);
}

int32_t cGlobalResources::GetLoadState() const {
    PSpinLockScope guard(*mpLoaderLock);
    return mLoadState;
}

void cGlobalResources::SetLoadState(int32_t state) {
    PSpinLockScope guard(*mpLoaderLock);
    mLoadState = state;
}

void cGlobalResources::SetCamera(int32_t view, PCameraNode* camera) { mpCameras[view & 1] = camera; }

bool cGlobalResources::IsWorldReady() const { return mBinding.world != nullptr && !mBinding.world->IsNotReady(); }

PMatrix4 cGlobalResources::ToMatrix(const cCameraTransform& transform) {
    return PMatrix4::fromAxesAndTranslation(transform.axis[0], transform.axis[1], transform.axis[2],
                                            transform.position);
}

void cGlobalResources::Update(float dt) {
    if (!IsWorldReady()) {
        return;
    }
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
            const bool twoPlayers = mBinding.settings != nullptr && mBinding.settings->playersMode != 0;
            if (twoPlayers && mpCameras[1] != nullptr) {
                mpCameras[1]->setLocalMatrix(ToMatrix(cameras->GetView(1).transform));
            }
        }
    }
    mShaderClock += dt;
    if (mpTime != nullptr) {
        mpTime->data[0] = mShaderClock;
        mpTime->stamp();
    }
}

void cGlobalResources::BeginSceneRender() {
    (void)GetLoadState();
    if (mpRenderInterface == nullptr) {
        return;
    }
    mpRenderInterface->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    (void)mpRenderInterface->clear(CLEAR_COLOUR | CLEAR_DEPTH);
}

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
    const int32_t view = mBinding.cameras != nullptr ? mBinding.cameras->GetCurrentView() : 0;
    return Extra::renderDatabase(mDatabase, mpRenderInterface, width, height, 0xFFFFFFFFu, mpCameras[view & 1],
                                 nullptr);
}

void cGlobalResources::RenderPostEffects() {
    if (GetLoadState() == LOADED && mBinding.worldObjects != nullptr) {
        mBinding.worldObjects->PostEffectsRender();
    }
}
