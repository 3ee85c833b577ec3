#include "tools/viewer/PSceneViewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PMemory.h"
#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/animation/PTimeController.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/tools/PCameraControls.h"
#include "engine/scene/tools/PSceneTools.h"
#include "engine/scene/traversal/PVisitorFindCamera.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"

PSceneViewer::PSceneViewer(const char* defaultScene) : defaultScene(defaultScene) {
    applicationSettings.setTitle("Scene Viewer");
    setProgramTypes(cTimeIntervalControllerOneShot::RegisterType); // the game's element, so its scenes load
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
    mapFixedPipelineStreams();
    (void)addPreview();
    (void)addFittedCameras();
    return true;
}

namespace {

// True when a render node below the node (the node included) has a render instance; the tree is walked
// without recursion.
bool drawsSomething(VRDX::PNode* top) {
    VRDX::PNode* node = top;
    while (node != nullptr) {
        const auto* drawn = VRDX::castTo<VRDX::PVisibleRenderNode>(node);
        if (drawn != nullptr && drawn->getRenderInstanceList() != nullptr) {
            return true;
        }
        if (node->getFirstChild() != nullptr) {
            node = node->getFirstChild();
            continue;
        }
        while (node != top && node->getNextSibling() == nullptr) {
            node = node->getParent();
        }
        node = node == top ? nullptr : node->getNextSibling();
    }
    return false;
}

// The box of a source's vertex positions; false without positions of two or three components.
bool positionBounds(const VRDX::PRenderDataSource* source, VRDX::PVector3* low, VRDX::PVector3* high) {
    const uint32_t index = source->findStreamByRenderType(&VRDX::PRenderDataType::vertex, 0);
    const VRDX::PRenderStream* stream = index < source->getStreamCount() ? source->getStream(index) : nullptr;
    const uint32_t count = stream != nullptr ? stream->getElementCount() : 0;
    uint32_t components = 0;
    float* values = count != 0 ? VRDX::Extra::decompressStream(stream, &components) : nullptr;
    const bool usable = values != nullptr && (components == 2 || components == 3);
    for (uint32_t i = 0; usable && i < count; i++) {
        const float* v = values + (size_t)i * components;
        const VRDX::PVector3 point(v[0], v[1], components == 3 ? v[2] : 0.0f);
        *low = i == 0 ? point : VRDX::PVector3(std::min(low->x, point.x), std::min(low->y, point.y),
                                                std::min(low->z, point.z));
        *high = i == 0 ? point : VRDX::PVector3(std::max(high->x, point.x), std::max(high->y, point.y),
                                                 std::max(high->z, point.z));
    }
    VRDX::PMemory::free(values);
    return usable;
}

} // namespace

void PSceneViewer::mapFixedPipelineStreams() {
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PShaderGroup::staticType); it.get() != nullptr;
         it.next()) {
        auto* group = static_cast<VRDX::PShaderGroup*>(it.get());
        if (group->getFirstShader() != nullptr) {
            continue;                           // the file brought its own shader
        }
        VRDX::PCoreGLShader* shader = VRDX::PCoreGLShader::findOrCreate(group, nullptr);
        if (shader != nullptr && shader->getPassCount() > 0 && shader->getPass(0)->fixed != nullptr) {
            (void)shader->setDefaultStreamMappings(-1);
        }
    }
}

uint32_t PSceneViewer::addPreview() {
    for (VRDX::PSceneEntry* scene = sceneDatabase->getFirstScene(); scene != nullptr; scene = scene->next) {
        VRDX::PNode* root = VRDX::castTo<VRDX::PNode>(scene->root);
        if (root != nullptr && drawsSomething(root)) {
            return 0;
        }
    }
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PRootNode* root = sceneDatabase->createObject<VRDX::PRootNode>("PSceneViewer.preview", &result);
    previewRoot = root;
    VRDX::PShaderInstance* material =
        sceneDatabase->createObject<VRDX::PShaderInstance>("PSceneViewer.material", &result);
    // A group of positions alone, which the GL back end draws through the fixed pipeline.
    VRDX::PShaderGroup* group = sceneDatabase->createObject<VRDX::PShaderGroup>("PSceneViewer.plain", &result);
    if (root == nullptr || material == nullptr || group == nullptr || group->setPassCount(1) != VRDX::PE_NO_ERROR ||
        group->setStreamCount(1) != VRDX::PE_NO_ERROR ||
        group->setStreamDefinition(0, "position", &VRDX::PRenderDataType::vertex) != VRDX::PE_NO_ERROR ||
        sceneDatabase->addScene(root) != VRDX::PE_NO_ERROR || material->setShaderGroup(group) != VRDX::PE_NO_ERROR) {
        print("PSceneViewer: %s draws nothing, and no preview could be made\n", sceneDatabase->getName());
        return 0;
    }
    (void)material->updateSortKey();
    mapFixedPipelineStreams();

    // The file's indexed data sources with positions, side by side along x, each at its own size.
    std::vector<VRDX::PRenderDataSource*> sources;
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PRenderDataSource::staticType); it.get() != nullptr;
         it.next()) {
        sources.push_back(static_cast<VRDX::PRenderDataSource*>(it.get()));
    }
    uint32_t shown = 0;
    float x = 0.0f;
    for (VRDX::PRenderDataSource* source : sources) {
        VRDX::PVector3 low(0.0f), high(0.0f);
        if (source->getIndexSource() == nullptr || !positionBounds(source, &low, &high)) {
            continue;
        }
        char id[64];
        std::snprintf(id, sizeof(id), "PSceneViewer.source%u", shown);
        VRDX::PVisibleRenderNode* node = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, &result);
        if (node == nullptr || VRDX::Extra::createRenderStreamInstance(node, source, material) != VRDX::PE_NO_ERROR ||
            root->appendChild(node) != VRDX::PE_NO_ERROR) {
            continue;
        }
        const float width = std::max(high.x - low.x, 0.001f);
        VRDX::PMatrix4 place = VRDX::PMatrix4::identity();
        place.setCol(3, VRDX::PVector4(x - low.x, 0.0f, 0.0f, 1.0f));
        node->setLocalMatrix(place);
        node->setBounds(low, high);
        const VRDX::PVector3 placedLow(x, low.y, low.z);
        const VRDX::PVector3 placedHigh(x + width, high.y, high.z);
        previewLow = shown == 0 ? placedLow : VRDX::PVector3(x, std::min(previewLow.y, low.y), std::min(previewLow.z, low.z));
        previewHigh = shown == 0 ? placedHigh
                                 : VRDX::PVector3(x + width, std::max(previewHigh.y, high.y),
                                                  std::max(previewHigh.z, high.z));
        previewLow.x = 0.0f;
        x += width * 1.25f;
        shown++;
    }
    if (shown != 0) {
        print("PSceneViewer: %s has no drawn scene; its %u data sources with positions are shown\n",
              sceneDatabase->getName(), shown);
        return shown;
    }
    // Nothing of the file can be drawn on its own (animation data, shader programs, empty nodes): a cube stands
    // in, so that the window shows the file was read.
    VRDX::PSegmentSet* cube = VRDX::Extra::createCubeSegmentSet(sceneDatabase, 1.0f, 0.0f, 0.0f, 1, &result);
    VRDX::PVisibleRenderNode* node =
        sceneDatabase->createObject<VRDX::PVisibleRenderNode>("PSceneViewer.standIn", &result);
    if (cube == nullptr || node == nullptr ||
        VRDX::Extra::createRenderStreamInstances(node, cube, material) != VRDX::PE_NO_ERROR ||
        root->appendChild(node) != VRDX::PE_NO_ERROR) {
        print("PSceneViewer: %s draws nothing, and no preview could be made\n", sceneDatabase->getName());
        return 0;
    }
    node->setBounds(VRDX::PVector3(-1.0f), VRDX::PVector3(1.0f));
    previewLow = VRDX::PVector3(-1.0f);
    previewHigh = VRDX::PVector3(1.0f);
    print("PSceneViewer: %s has nothing to draw; a cube stands in for it\n", sceneDatabase->getName());
    return 1;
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
        if (root == previewRoot) {
            low = previewLow;                   // the preview's nodes as placed
            high = previewHigh;
        }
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
    previewRoot = nullptr;
    return true;
}
