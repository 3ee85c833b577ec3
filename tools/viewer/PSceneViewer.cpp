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

const FWProgramUsage& PSceneViewer::Usage() {
    static const FWProgramUsage usage = {
        "vrdx_viewer",
        "[@script] [scene]",
        1,
        "The engine's sample viewer: shows one scene file in a window (headless through SDL's offscreen\n"
        "driver, SDL_VIDEODRIVER=offscreen) with the sample camera.\n"
        "  @script  runs the command script in that file instead of the normal frame\n"
        "  scene    the scene file (a path or a file: URL); without one, the demo scene it was built with\n",
        "  Q                  quits\n"
        "  left mouse button  orbits the camera about the world's origin\n"
        "  right button       dollies it, middle button pans it\n"
        "SIGINT (Ctrl+C) and SIGTERM end the viewer through its normal shut-down.\n"
        "In a script, Keypress(Q) quits; Mousepress(x,y) starts an orbit at x,y without moving the camera.\n",
    };
    return usage;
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
