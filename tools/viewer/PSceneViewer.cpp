#include "tools/viewer/PSceneViewer.h"

#include <cstdio>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/animation/PTimeController.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/tools/PCameraControls.h"
#include "engine/scene/tools/PSceneTools.h"
#include "engine/scene/traversal/PVisitorFindCamera.h"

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
    if (sceneDatabase == nullptr) {
        return false;
    }
    (void)addFittedCameras();
    return true;
}

uint32_t PSceneViewer::addFittedCameras() {
    uint32_t added = 0;
    for (VRDX::PSceneEntry* scene = sceneDatabase->getFirstScene(); scene != nullptr; scene = scene->next) {
        VRDX::PNode* root = VRDX::castTo<VRDX::PNode>(scene->root);
        VRDX::PVisitorFindCamera enabled(true);
        if (root == nullptr || enabled.search(root) != nullptr) {
            continue;
        }
        VRDX::PVector3 low(0.0f), high(0.0f);
        (void)VRDX::Extra::getSceneBounds(root, &low, &high);
        // A scene without drawn bounds (or only a point of them) still gets a box to look at.
        const VRDX::PVector3 size = high - low;
        const float pad = size.x > 0.0f || size.y > 0.0f || size.z > 0.0f ? 0.0f : 1.0f;
        low = low - VRDX::PVector3(pad);
        high = high + VRDX::PVector3(pad);
        const VRDX::PVector3 centre = (low + high) * 0.5f;
        const float radius = (high - low).length() * 0.5f;

        char id[64];
        std::snprintf(id, sizeof(id), "PSceneViewer.camera%u", added);
        VRDX::PCameraNode* camera = sceneDatabase->createObject<VRDX::PCameraNode>(id, nullptr);
        if (camera == nullptr || root->appendChild(camera) != VRDX::PE_NO_ERROR) {
            continue;
        }
        camera->setPerspective(true);
        camera->setFOV(FITTED_FOV);
        camera->setNearPlane(radius * 0.01f);
        camera->setFarPlane(radius * 20.0f);
        camera->setAspect(height > 0 ? (float)width / (float)height : 1.0f);
        // A three-quarter view from above and to the right: yaw about up, then pitch down about the right axis,
        // backed off along the view axis and then brought in until the box fills the view.
        VRDX::PMatrix4 world =
            VRDX::PMatrix4::multiply(VRDX::Extra::rotationMatrix(FITTED_YAW, VRDX::PVector3(0.0f, 1.0f, 0.0f)),
                                     VRDX::Extra::rotationMatrix(FITTED_PITCH, VRDX::PVector3(1.0f, 0.0f, 0.0f)));
        world.setCol(3, VRDX::PVector4(centre + world.getCol(2).getXYZ() * (radius * 4.0f), 1.0f));
        (void)VRDX::Extra::setCameraWorldMatrix(camera, world);
        (void)VRDX::Extra::fitCameraToBox(camera, low, high);
        camera->updateProjection();
        camera->updateViewMatrices();
        print("PSceneViewer: %s has no enabled camera; one fitted to its bounds (%g %g %g) to (%g %g %g)\n",
              root->getID() != nullptr ? root->getID() : "a scene root", (double)low.x, (double)low.y,
              (double)low.z, (double)high.x, (double)high.y, (double)high.z);
        added++;
    }
    return added;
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
