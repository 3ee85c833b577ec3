#include "tools/viewer/PSceneViewer.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/animation/PTimeController.h"

PSceneViewer::PSceneViewer(const char* defaultScene) : defaultScene(defaultScene) {
    applicationSettings.setTitle("Scene Viewer");
}

bool PSceneViewer::InitApplication(char** argv, int argc) {
    const char* path = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : defaultScene;
    if (path == nullptr || std::strlen(path) >= sizeof(scenePath)) {
        (void)VRDX::reportError("PSceneViewer: the scene path is missing or longer than %d characters",
                                PATH_SIZE - 1);
        return false;
    }
    std::snprintf(scenePath, sizeof(scenePath), "%s", path);
    return true;
}

bool PSceneViewer::InitScene() {
    const VRDX::PResult loaded = VRDX::loadDatabase(scenePath, &sceneId, false, true);
    if (loaded != VRDX::PE_NO_ERROR) {
        (void)VRDX::reportError("PSceneViewer: the scene %s could not be loaded: %s", scenePath,
                                VRDX::PError::getErrorString(loaded));
        return false;
    }
    sceneDatabase = VRDX::PLinkResolver::findDatabase(sceneId);
    return sceneDatabase != nullptr;
}

bool PSceneViewer::Animate() {
    // The engine-wide time moves on with the frames, so particles and animations in the scene play.
    (void)VRDX::PTimeController::advanceGlobalTime((float)getDelta());
    updateSampleCamera(1.0f);
    return true;
}

bool PSceneViewer::ReleaseScene() {
    // The framework deletes the database with every other one that nothing references.
    sceneDatabase = nullptr;
    return true;
}
