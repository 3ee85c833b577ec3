/*
 * Shows one scene file in a window, and makes something to look at when the file draws nothing by
 * itself. InitApplication settles the path, and InitScene loads the database, maps shader streams,
 * adds a preview where no scene draws, and then adds cameras where none is enabled. The preview
 * steps record the box of what they placed, and the camera step reads that box, so their order
 * matters. Animate moves time on for each frame and then poses what depends on it. The objects
 * made here live in the scene's database, and the viewer keeps plain pointers to some of them
 * until ReleaseScene drops them.
 */
#include "tools/viewer/PSceneViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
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
#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/tools/PCameraControls.h"
#include "engine/scene/tools/PSceneTools.h"
#include "engine/scene/traversal/PVisitorFindCamera.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"

PSceneViewer::PSceneViewer(const char* defaultScene) : defaultScene(defaultScene) {
    applicationSettings.setTitle("Scene Viewer");
    setProgramTypes(cTimeIntervalControllerOneShot::RegisterType); // the game's element, so its scenes load
}

// The description is a function-local static, so it is built on the first call and the returned
// reference stays valid afterwards.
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
    // The first argument is taken as the scene, so argv must not start with the program's name
    // here. A missing argument falls back to the built-in scene, which may itself be null and is
    // then refused below.
    const char* path = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : defaultScene;
    // The length is checked before the copy, so snprintf cannot cut a path short and open some
    // other file. The longest path accepted is one character less than the buffer, which leaves
    // room for the terminator.
    if (path == nullptr || std::strlen(path) >= sizeof(scenePath)) {
        (void)VRDX::reportError("PSceneViewer: the scene path is missing or longer than %d characters",
                                PATH_SIZE - 1);
        return false;
    }
    std::snprintf(scenePath, sizeof(scenePath), "%s", path);
    return true;
}

// A failed load or lookup ends the start-up, but a preview or camera that could not be made does
// not: their counts are ignored and the viewer opens anyway. The cameras come last because the
// preview may add a scene root that needs one.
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
        // Climbs until a node has a sibling still to visit. Stopping at top keeps the walk inside
        // the subtree, since top may have siblings of its own.
        while (node != top && node->getNextSibling() == nullptr) {
            node = node->getParent();
        }
        node = node == top ? nullptr : node->getNextSibling();
    }
    return false;
}

// The box of a source's vertex positions; false without positions of two or three components.
bool positionBounds(const VRDX::PRenderDataSource* source, VRDX::PVector3* low, VRDX::PVector3* high) {
    // An index at or past the stream count means that the source has no such stream, so it is
    // checked before the stream is fetched.
    const uint32_t index = source->findStreamByRenderType(&VRDX::PRenderDataType::vertex, 0);
    const VRDX::PRenderStream* stream = index < source->getStreamCount() ? source->getStream(index) : nullptr;
    const uint32_t count = stream != nullptr ? stream->getElementCount() : 0;
    uint32_t components = 0;
    float* values = count != 0 ? VRDX::Extra::decompressStream(stream, &components) : nullptr;
    const bool usable = values != nullptr && (components == 2 || components == 3);
    // An unusable array makes the loop run zero times rather than return early, so control still
    // reaches the free below.
    for (uint32_t i = 0; usable && i < count; i++) {
        // The values are packed without gaps: with 3 components, point 2 starts at float 6. The
        // cast widens the product so that it is not computed in 32 bits on a 64-bit build.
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

// Gives groups without a shader of their own a GL shader, and default stream mappings when its
// first pass uses the fixed pipeline. It runs once after loading and again from previewMaterial,
// whose new group did not exist during the first run.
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

// Returns how many things were placed, or 0 when one of the scenes already draws something or
// nothing could be shown. The choices are tried in turn: markers on the file's own nodes first,
// then the steps in the table below, ending with the first that places something.
uint32_t PSceneViewer::addPreview() {
    for (VRDX::PSceneEntry* scene = sceneDatabase->getFirstScene(); scene != nullptr; scene = scene->next) {
        VRDX::PNode* root = VRDX::castTo<VRDX::PNode>(scene->root);
        if (root != nullptr && drawsSomething(root)) {
            return 0;
        }
    }
    // What the file holds, before the preview adds its own objects.
    std::vector<VRDX::PRenderInstance*> loose;
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PRenderInstance::staticType); it.get() != nullptr;
         it.next()) {
        auto* instance = static_cast<VRDX::PRenderInstance*>(it.get());
        // An instance with a parent already belongs to a node, so it is left alone. Particle
        // networks are left out too, and the stream type is required here because placeInstance
        // uses its cast without checking it.
        if (instance->getParentObject() == nullptr && VRDX::castTo<VRDX::PRenderStreamInstance>(instance) != nullptr &&
            VRDX::castTo<VRDX::PParticleModifierNetworkInstance>(instance) == nullptr) {
            loose.push_back(instance);
        }
    }
    std::vector<VRDX::PShaderGroup*> programGroups;
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PShaderGroup::staticType); it.get() != nullptr;
         it.next()) {
        auto* group = static_cast<VRDX::PShaderGroup*>(it.get());
        const VRDX::PShaderGroupPass* pass = group->getPass(0);
        // The first pass alone decides, and it needs both a vertex and a fragment program.
        if (pass != nullptr && pass->getVertexProgram() != nullptr && pass->getFragmentProgram() != nullptr) {
            programGroups.push_back(group);
        }
    }
    std::vector<VRDX::PRenderDataSource*> sources;
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PRenderDataSource::staticType); it.get() != nullptr;
         it.next()) {
        sources.push_back(static_cast<VRDX::PRenderDataSource*>(it.get()));
    }
    std::vector<VRDX::PAnimationSet*> sets;
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PAnimationSet::staticType); it.get() != nullptr;
         it.next()) {
        sets.push_back(static_cast<VRDX::PAnimationSet*>(it.get()));
    }

    // The scene roots' nodes, each with a marker, when they are there: their poses are what the file shows.
    const uint32_t marked = addNodeMarkers();
    // Markers hang below the file's own nodes, which are already in its scenes, so no preview root
    // is needed in this case.
    if (marked != 0) {
        print("PSceneViewer: %s has no drawn scene; a marker shows each of its %u nodes\n", sceneDatabase->getName(),
              marked);
        return marked;
    }

    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PRootNode* root = sceneDatabase->createObject<VRDX::PRootNode>("PSceneViewer.preview", &result);
    previewRoot = root;
    // The root has to be stored in previewRoot before a step runs, since placeSideBySide and
    // addClockMarkers append to it. Making the material here as well means the steps can count on
    // the cached one.
    if (root == nullptr || previewMaterial() == nullptr) {
        print("PSceneViewer: %s draws nothing, and no preview could be made\n", sceneDatabase->getName());
        return 0;
    }

    // The first of these that the file holds is shown, side by side below the preview root; each step answers how
    // many things it placed.
    auto heldInstances = [&]() {
        // Render instances that no node holds (a modifier network's morph, say), each on a node of its own.
        uint32_t shown = 0;
        // The running count is also the next place in the row. An instance that is refused does
        // not raise it, so the next one takes the same place and no gap is left.
        for (VRDX::PRenderInstance* instance : loose) {
            shown += placeInstance(instance, shown) ? 1 : 0;
        }
        return shown;
    };
    auto standIns = [&]() {
        uint32_t shown = 0;
        for (VRDX::PAnimationSet* set : sets) {
            shown += playOnStandIns(set, shown) ? 1 : 0;
        }
        return shown;
    };
    auto shadedCubes = [&]() {
        uint32_t shown = 0;
        for (VRDX::PShaderGroup* group : programGroups) {
            char id[64];
            std::snprintf(id, sizeof(id), "PSceneViewer.shaded%u", shown);
            // A material of its own for each group, so that the cube is drawn with that group's
            // programs.
            VRDX::PShaderInstance* material = sceneDatabase->createObject<VRDX::PShaderInstance>(id, &result);
            if (material != nullptr && material->setShaderGroup(group) == VRDX::PE_NO_ERROR) {
                (void)material->updateSortKey();
                shown += placeCube(material, shown) ? 1 : 0;
            }
        }
        return shown;
    };
    auto dataSources = [&]() {
        // Indexed data sources with positions, each at its own size.
        uint32_t shown = 0;
        for (VRDX::PRenderDataSource* source : sources) {
            VRDX::PVector3 low(0.0f), high(0.0f);
            // Sources without indices or usable positions are passed over before a node is created
            // for them.
            if (source->getIndexSource() == nullptr || !positionBounds(source, &low, &high)) {
                continue;
            }
            char id[64];
            std::snprintf(id, sizeof(id), "PSceneViewer.source%u", shown);
            VRDX::PVisibleRenderNode* node = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, &result);
            if (node != nullptr &&
                VRDX::Extra::createRenderStreamInstance(node, source, previewMaterial()) == VRDX::PE_NO_ERROR) {
                shown += placeSideBySide(node, low, high, shown) ? 1 : 0;
            }
        }
        return shown;
    };
    auto clockMarks = [&]() { return addClockMarkers(); };
    // The order is the priority: a file with both loose instances and animation sets shows just
    // the instances. The text completes the message printed below, after the count.
    const struct {
        const char* what;
        std::function<uint32_t()> place;
    } steps[] = {
        {"render instances that no node holds are shown", heldInstances},
        {"animation sets play on stand-in joints", standIns},
        {"shader groups with programs are shown on cubes", shadedCubes},
        {"data sources with positions are shown", dataSources},
        {"time controllers move markers along x with their times", clockMarks},
    };
    for (const auto& step : steps) {
        const uint32_t shown = step.place();
        if (shown != 0) {
            print("PSceneViewer: %s has no drawn scene; its %u %s\n", sceneDatabase->getName(), shown, step.what);
            // The root joins the database's scenes only once something hangs below it.
            // addFittedCameras walks those scenes, so this is also what gets the preview its
            // camera.
            return sceneDatabase->addScene(root) == VRDX::PE_NO_ERROR ? shown : 0;
        }
    }
    // Nothing of the file can be drawn or played: the window stays empty, and one line says why.
    previewRoot = nullptr;
    print("PSceneViewer: %s has nothing to draw: it holds no nodes, geometry, shader programs, animations or "
          "clocks\n",
          sceneDatabase->getName());
    return 0;
}

// Creates the plain material on first use and hands out the same one afterwards. A failure returns
// null and is not remembered, so a later call tries again.
VRDX::PShaderInstance* PSceneViewer::previewMaterial() {
    if (plainMaterial != nullptr) {
        return plainMaterial;
    }
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PShaderInstance* material =
        sceneDatabase->createObject<VRDX::PShaderInstance>("PSceneViewer.material", &result);
    // A group of positions alone, which the GL back end draws through the fixed pipeline.
    VRDX::PShaderGroup* group = sceneDatabase->createObject<VRDX::PShaderGroup>("PSceneViewer.plain", &result);
    // The counts are set before the stream at index 0 is defined, and the group is complete before
    // the material takes it. The first failure ends the chain.
    if (material == nullptr || group == nullptr || group->setPassCount(1) != VRDX::PE_NO_ERROR ||
        group->setStreamCount(1) != VRDX::PE_NO_ERROR ||
        group->setStreamDefinition(0, "position", &VRDX::PRenderDataType::vertex) != VRDX::PE_NO_ERROR ||
        material->setShaderGroup(group) != VRDX::PE_NO_ERROR) {
        return nullptr;
    }
    (void)material->updateSortKey();
    plainMaterial = material;
    // The group was made after the mapping run in InitScene, so its position stream is mapped now.
    mapFixedPipelineStreams();
    return plainMaterial;
}

// Appends the node to the preview root and sets its left edge at the next free x. Index 0 starts a
// new row and a new overall box; later indices extend them. Take two boxes from -1 to 1 in x: the
// first is moved by 1 and covers 0 to 2, the next free x becomes 2.5, and the second is moved by
// 3.5 and covers 2.5 to 4.5.
bool PSceneViewer::placeSideBySide(VRDX::PNode* node, const VRDX::PVector3& low, const VRDX::PVector3& high,
                                   uint32_t index) {
    // A failed append leaves the row and its box untouched, so the caller can use the same index
    // again.
    if (previewRoot->appendChild(node) != VRDX::PE_NO_ERROR) {
        return false;
    }
    const float x = index == 0 ? 0.0f : previewNextX;
    // Something with no extent in x still gets a small width, so that the next free x moves on.
    const float width = std::max(high.x - low.x, 0.001f);
    VRDX::PMatrix4 place = VRDX::PMatrix4::identity();
    // Only x is shifted. The node keeps its own heights and depths, which is why the overall box
    // can take y and z straight from low and high. This replaces whatever local matrix the node
    // had.
    place.setCol(3, VRDX::PVector4(x - low.x, 0.0f, 0.0f, 1.0f));
    node->setLocalMatrix(place);
    node->setBounds(low, high);
    previewLow = index == 0 ? VRDX::PVector3(0.0f, low.y, low.z)
                            : VRDX::PVector3(0.0f, std::min(previewLow.y, low.y), std::min(previewLow.z, low.z));
    previewHigh = index == 0 ? VRDX::PVector3(width, high.y, high.z)
                             : VRDX::PVector3(x + width, std::max(previewHigh.y, high.y),
                                              std::max(previewHigh.z, high.z));
    // The gap to the next thing is a quarter of this one's width, so it grows with large objects.
    previewNextX = x + width * 1.25f;
    return true;
}

// Works in two passes: first the nodes and their world positions are collected, then the markers
// are attached. Attaching them during the walk would change the tree being walked and could put
// markers on markers. Returns the number of markers attached.
uint32_t PSceneViewer::addNodeMarkers() {
    // The nodes below the file's roots (cameras aside), with their places in the world as loaded.
    struct Placed {
        VRDX::PNode* node;
        VRDX::PVector3 at;
    };
    std::vector<Placed> nodes;
    VRDX::PVector3 low(0.0f), high(0.0f);
    for (VRDX::PSceneEntry* scene = sceneDatabase->getFirstScene(); scene != nullptr; scene = scene->next) {
        VRDX::PNode* top = VRDX::castTo<VRDX::PNode>(scene->root);
        std::vector<std::pair<VRDX::PNode*, VRDX::PMatrix4>> stack;
        if (top != nullptr) {
            // The stack holds a node together with its world matrix, so a child's matrix comes
            // from one multiplication. The root's local matrix starts the chain.
            stack.emplace_back(top, top->getLocalMatrix());
        }
        while (!stack.empty()) {
            // Taken by value, because the pop and the pushes that follow would leave a reference
            // into the vector dangling.
            const auto [node, world] = stack.back();
            stack.pop_back();
            for (VRDX::PNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
                stack.emplace_back(child, VRDX::PMatrix4::multiply(world, child->getLocalMatrix()));
            }
            // The children were pushed before this test, so nodes below a camera or the root are
            // still marked even though those two are not.
            if (node == top || VRDX::castTo<VRDX::PCameraNode>(node) != nullptr) {
                continue;
            }
            // The last column holds the translation. With no rotation, a parent at (1, 0, 0) and a
            // child offset of (0, 2, 0) give (1, 2, 0).
            const VRDX::PVector3 at = world.getCol(3).getXYZ();
            low = nodes.empty() ? at : VRDX::PVector3(std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z));
            high = nodes.empty() ? at
                                 : VRDX::PVector3(std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z));
            nodes.push_back({node, at});
        }
    }
    if (nodes.empty() || previewMaterial() == nullptr) {
        return 0;
    }
    // Markers scale with the spread of the nodes: a diagonal of 10 gives 0.3. A single node has a
    // diagonal of 0 and gets the lower limit of 0.02, so its marker can still be seen.
    const float size = std::max((high - low).length() * 0.03f, 0.02f);
    // A margin of four marker sizes around the node positions, 1.2 for a size of 0.3, keeps the
    // markers at the edge inside the box that the camera is fitted to.
    markedLow = low - VRDX::PVector3(size * 4.0f);
    markedHigh = high + VRDX::PVector3(size * 4.0f);
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    // One cube is shared by the markers. If it could not be made, the loop below skips each node
    // and the result is 0.
    VRDX::PSegmentSet* cube = VRDX::Extra::createCubeSegmentSet(sceneDatabase, size, 0.0f, 0.0f, 1, &result);
    uint32_t marked = 0;
    for (const Placed& placed : nodes) {
        char id[64];
        std::snprintf(id, sizeof(id), "PSceneViewer.marker%u", marked);
        VRDX::PVisibleRenderNode* marker = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, &result);
        if (cube == nullptr || marker == nullptr ||
            VRDX::Extra::createRenderStreamInstances(marker, cube, previewMaterial()) != VRDX::PE_NO_ERROR ||
            placed.node->appendChild(marker) != VRDX::PE_NO_ERROR) {
            continue;
        }
        marker->setBounds(VRDX::PVector3(-size), VRDX::PVector3(size));
        marked++;
    }
    return marked;
}

// Plays an animation set on a chain of marked joints built for it, since the set has no skeleton
// here to move. The parts are a blender as the network's root, the figure with its joints, and an
// instance that ties the two together and is updated from Animate. Returns false when a part
// cannot be made, or when the set has no animation or no usable target name.
bool PSceneViewer::playOnStandIns(VRDX::PAnimationSet* set, uint32_t index) {
    std::vector<const char*> names;
    for (uint32_t i = 0; i < set->getTargetNameCount(); i++) {
        const char* name = set->getTargetName(i);
        // Names that are empty or start with '#' get no joint.
        if (name != nullptr && name[0] != '\0' && name[0] != '#') {
            names.push_back(name);
        }
    }
    if (names.empty() || set->getAnimationCount() == 0 || previewMaterial() == nullptr) {
        return false;
    }
    // The file's own root over the set when it has one, else the set's first animation looped on the clock.
    VRDX::PAnimationTargetBlenderController* blender = nullptr;
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PAnimationTargetBlenderController::staticType);
         it.get() != nullptr && blender == nullptr; it.next()) {
        auto* candidate = static_cast<VRDX::PAnimationTargetBlenderController*>(it.get());
        // A morph target blender over the same set is passed over. The loop ends at the first
        // match.
        if (candidate->getAnimationSet() == set &&
            VRDX::castTo<VRDX::PAnimationTargetBlenderMorphTarget>(candidate) == nullptr) {
            blender = candidate;
        }
    }
    VRDX::PLinkHandler* links = VRDX::PLinkHandler::getDefault();
    char id[64];
    // Writes into the shared buffer and returns it, so the text holds only until the next call or
    // the next snprintf into id. With index 2, "clock" becomes "PSceneViewer.clock2".
    auto named = [&id, index](const char* what) {
        std::snprintf(id, sizeof(id), "PSceneViewer.%s%u", what, index);
        return id;
    };
    if (blender == nullptr) {
        VRDX::PAnimation* animation = set->getAnimation(0);
        float start = 0.0f, end = 0.0f;
        (void)animation->getTimeRange(&start, &end);
        auto* clock = sceneDatabase->createObject<VRDX::PTimeController>(named("clock"), nullptr);
        auto* loop = sceneDatabase->createObject<VRDX::PTimeIntervalController>(named("loop"), nullptr);
        auto* player = sceneDatabase->createObject<VRDX::PAnimationController>(named("player"), nullptr);
        blender = sceneDatabase->createObject<VRDX::PAnimationTargetBlenderController>(named("root"), nullptr);
        // The pointers are tested before the calls that use them, and the chain is linked from the
        // source up: the clock drives the loop, the loop times the player, and the player feeds
        // the blender.
        if (clock == nullptr || loop == nullptr || player == nullptr || blender == nullptr ||
            loop->setParent(clock, links) != VRDX::PE_NO_ERROR || player->setAnimationSet(set, links) != VRDX::PE_NO_ERROR ||
            player->setAnimation(animation, links) != VRDX::PE_NO_ERROR ||
            player->setTimeController(loop, links) != VRDX::PE_NO_ERROR ||
            blender->setAnimationSet(set, links) != VRDX::PE_NO_ERROR ||
            blender->setDataSource(player, links) != VRDX::PE_NO_ERROR) {
            return false;
        }
        loop->setLocalBase(start);
        // An animation from 2 to 5 gets base 2 and range 3. One with no length gets a range of 1,
        // so the loop interval is not empty.
        loop->setLocalRange(end > start ? end - start : 1.0f);
    }
    // A chain of joints, one for each plain target name, each with a marker.
    VRDX::PNode* figure = sceneDatabase->createObject<VRDX::PNode>(named("figure"), nullptr);
    if (figure == nullptr) {
        return false;
    }
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PSegmentSet* cube = VRDX::Extra::createCubeSegmentSet(sceneDatabase, STAND_IN_SIZE, 0.0f, 0.0f, 1, &result);
    VRDX::PNode* parent = figure;
    for (uint32_t j = 0; j < names.size(); j++) {
        std::snprintf(id, sizeof(id), "PSceneViewer.joint%u.%u", index, j);
        VRDX::PNode* joint = sceneDatabase->createObject<VRDX::PNode>(id, nullptr);
        std::snprintf(id, sizeof(id), "PSceneViewer.marker%u.%u", index, j);
        VRDX::PVisibleRenderNode* marker = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, nullptr);
        // The nickname carries the animation's target name, while the id is built from the set's
        // index and the joint's number so that joints of different sets do not share one.
        if (cube == nullptr || joint == nullptr || marker == nullptr || joint->setNickname(names[j]) != VRDX::PE_NO_ERROR ||
            parent->appendChild(joint) != VRDX::PE_NO_ERROR || joint->appendChild(marker) != VRDX::PE_NO_ERROR ||
            VRDX::Extra::createRenderStreamInstances(marker, cube, previewMaterial()) != VRDX::PE_NO_ERROR) {
            return false;
        }
        VRDX::PMatrix4 local = VRDX::PMatrix4::identity();
        // Offsets are relative to the parent joint and alternate in x: joint 0 sits at the origin,
        // joint 1 at -0.15, joint 2 back at 0, each 0.4 higher than the one before. The chain is
        // therefore a zigzag rather than a straight line, and its bends show before it is
        // animated.
        local.setCol(3, VRDX::PVector4(j == 0 ? 0.0f : 0.15f * (float)(j % 2 == 0 ? 1 : -1), j == 0 ? 0.0f : 0.4f,
                                       0.0f, 1.0f));
        joint->setLocalMatrix(local);
        marker->setBounds(VRDX::PVector3(-STAND_IN_SIZE), VRDX::PVector3(STAND_IN_SIZE));
        // The next joint hangs below this one, so turning a joint carries the rest of the chain
        // with it.
        parent = joint;
    }
    auto* instance =
        sceneDatabase->createObject<VRDX::PAnimationNetworkInstanceSimpleHierarchy>(named("instance"), nullptr);
    // 0.4 for each joint plus 1.5 of headroom: three joints give 2.7. This box is an estimate for
    // the layout and is not measured from the animation.
    const float height = 0.4f * (float)names.size() + 1.5f;
    // The figure is placed only after the network is set, so a set that fails here takes no room
    // in the row.
    return instance != nullptr && instance->setNetwork(blender, figure) == VRDX::PE_NO_ERROR &&
           placeSideBySide(figure, VRDX::PVector3(-1.0f, -0.5f, -1.0f), VRDX::PVector3(1.0f, height, 1.0f), index);
}

// Shows the given material on a cube. The size of 1 goes with bounds from -1 to 1, so a cube takes
// 2 units of the row.
bool PSceneViewer::placeCube(VRDX::PShaderInstance* material, uint32_t index) {
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    char id[64];
    std::snprintf(id, sizeof(id), "PSceneViewer.cube%u", index);
    VRDX::PSegmentSet* cube = VRDX::Extra::createCubeSegmentSet(sceneDatabase, 1.0f, 0.0f, 0.0f, 1, &result);
    VRDX::PVisibleRenderNode* node = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, &result);
    return cube != nullptr && node != nullptr &&
           VRDX::Extra::createRenderStreamInstances(node, cube, material) == VRDX::PE_NO_ERROR &&
           placeSideBySide(node, VRDX::PVector3(-1.0f), VRDX::PVector3(1.0f), index);
}

// Puts an instance that no node holds on a new node in the row. The instance must be a stream
// instance, which addPreview makes sure of. One that already has a shader keeps it and its
// bindings; the others get the plain material with a single position stream.
bool PSceneViewer::placeInstance(VRDX::PRenderInstance* instance, uint32_t index) {
    auto* streams = VRDX::castTo<VRDX::PRenderStreamInstance>(instance);
    VRDX::PRenderDataSource* first = streams->getSourceCount() != 0 ? streams->getSource(0) : nullptr;
    VRDX::PVector3 low(0.0f), high(0.0f);
    // The box comes from the first source, so a missing source, index source or position stream
    // means that it cannot be laid out.
    if (first == nullptr || streams->getIndexSource() == nullptr || !positionBounds(first, &low, &high)) {
        return false;
    }
    if (instance->getShaderInstance() == nullptr) {
        auto* modified = VRDX::castTo<VRDX::PModifierNetworkInstance>(instance);
        if (previewMaterial() == nullptr || instance->setShaderInstance(previewMaterial(), false) != VRDX::PE_NO_ERROR) {
            return false;
        }
        // A network's first output is what it makes of the positions (a morph's blend): drawn as them.
        const bool bound = modified != nullptr && modified->getDynamicStreams().getCount() != 0
                               ? streams->setStreamBinding(0, -1, 0) == VRDX::PE_NO_ERROR
                               : streams->setStreamBinding(0, 0, (int32_t)first->findStreamByRenderType(
                                                                         &VRDX::PRenderDataType::vertex, 0)) ==
                                     VRDX::PE_NO_ERROR;
        if (!bound) {
            return false;
        }
        if (modified != nullptr) {
            // The network was built before its shader and binding changed, so it is taken down and
            // built again with the new ones. If that fails the instance is not shown.
            modified->unbuild();
            if (modified->rebuild() != VRDX::PE_NO_ERROR) {
                return false;
            }
        }
    }
    char id[64];
    std::snprintf(id, sizeof(id), "PSceneViewer.held%u", index);
    VRDX::PVisibleRenderNode* node = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, nullptr);
    // The box is that of the stored positions, while a network may draw moved ones, so a margin of
    // 1 is added on each side.
    return node != nullptr && node->addRenderInstance(instance) == VRDX::PE_NO_ERROR &&
           placeSideBySide(node, low - VRDX::PVector3(1.0f), high + VRDX::PVector3(1.0f), index);
}

// Adds a camera to each scene root that has no enabled one and returns how many were added. It
// needs the boxes left by the preview steps, and so has to run after addPreview.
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
        // The bounds just read are replaced where the preview knows better. The marker box counts
        // only when its low x does not exceed its high x, and it spans the nodes of the whole
        // file, so several roots share the same box.
        if (root == previewRoot) {
            low = previewLow;                   // the preview's nodes as placed
            high = previewHigh;
        } else if (markedLow.x <= markedHigh.x) {
            low = markedLow;                    // the file's nodes as loaded, with their markers
            high = markedHigh;
        }
        // A scene without drawn bounds (or only a point of them) still gets a box to look at.
        const VRDX::PVector3 size = high - low;
        // Padding is added only when the box has no extent on any axis. A point at (2, 0, 0)
        // becomes a box from (1, -1, -1) to (3, 1, 1); a flat box stays as it is, since its
        // diagonal is already above zero.
        const float pad = size.x > 0.0f || size.y > 0.0f || size.z > 0.0f ? 0.0f : 1.0f;
        low = low - VRDX::PVector3(pad);
        high = high + VRDX::PVector3(pad);
        const VRDX::PVector3 centre = (low + high) * 0.5f;
        // Half the diagonal, about 1.73 for a box of 2 by 2 by 2. The distance and both clip
        // planes scale with it, so tiny and huge scenes are treated alike.
        const float radius = (high - low).length() * 0.5f;

        char id[64];
        std::snprintf(id, sizeof(id), "PSceneViewer.camera%u", added);
        VRDX::PCameraNode* camera = sceneDatabase->createObject<VRDX::PCameraNode>(id, nullptr);
        if (camera == nullptr || root->appendChild(camera) != VRDX::PE_NO_ERROR) {
            continue;
        }
        camera->setPerspective(true);
        camera->setFOV(FITTED_FOV);
        // The camera starts 4 radii from the centre, which puts the box between 3 and 5 radii
        // away, well within planes at 0.01 and 20.
        camera->setNearPlane(radius * 0.01f);
        camera->setFarPlane(radius * 20.0f);
        // A window height of zero would divide by zero, so the aspect falls back to 1.
        camera->setAspect(height > 0 ? (float)width / (float)height : 1.0f);
        // A three-quarter view from above and to the right: yaw about up, then pitch down about the right axis,
        // backed off along the view axis and then brought in until the box fills the view.
        VRDX::PMatrix4 world =
            VRDX::PMatrix4::multiply(VRDX::Extra::rotationMatrix(FITTED_YAW, VRDX::PVector3(0.0f, 1.0f, 0.0f)),
                                     VRDX::Extra::rotationMatrix(FITTED_PITCH, VRDX::PVector3(1.0f, 0.0f, 0.0f)));
        // Column 2 is the camera's own z axis. The camera looks down its negative z, so moving it
        // along positive z from the centre backs it off with the box still in front.
        world.setCol(3, VRDX::PVector4(centre + world.getCol(2).getXYZ() * (radius * 4.0f), 1.0f));
        (void)VRDX::Extra::setCameraWorldMatrix(camera, world);
        (void)VRDX::Extra::fitCameraToBox(camera, low, high);
        // Done last, once the lens and the position are final, so that the matrices match the
        // fitted camera.
        camera->updateProjection();
        camera->updateViewMatrices();
        print("PSceneViewer: %s has no enabled camera; one fitted to its bounds (%g %g %g) to (%g %g %g)\n",
              root->getID() != nullptr ? root->getID() : "a scene root", (double)low.x, (double)low.y,
              (double)low.z, (double)high.x, (double)high.y, (double)high.z);
        added++;
    }
    return added;
}

// Entry i of clocks belongs to entry i of clockMarkers, and moveClockMarkers relies on that
// pairing. Both lists are appended to, so they must be empty on entry, as ReleaseScene leaves
// them.
uint32_t PSceneViewer::addClockMarkers() {
    // A marker for each time controller, moved along x by its time as the frames go by.
    for (VRDX::PDatabase::TypeIterator it(sceneDatabase, &VRDX::PTimeController::staticType); it.get() != nullptr;
         it.next()) {
        clocks.push_back(static_cast<VRDX::PTimeController*>(it.get()));
    }
    VRDX::PResult result = VRDX::PE_NO_ERROR;
    VRDX::PSegmentSet* cube = clocks.empty() ? nullptr
                                             : VRDX::Extra::createCubeSegmentSet(sceneDatabase, STAND_IN_SIZE * 2.0f,
                                                                                 0.0f, 0.0f, 1, &result);
    for (size_t i = 0; i < clocks.size(); i++) {
        char id[64];
        std::snprintf(id, sizeof(id), "PSceneViewer.clock%zu", i);
        VRDX::PVisibleRenderNode* node = sceneDatabase->createObject<VRDX::PVisibleRenderNode>(id, &result);
        if (cube == nullptr || node == nullptr ||
            VRDX::Extra::createRenderStreamInstances(node, cube, previewMaterial()) != VRDX::PE_NO_ERROR ||
            previewRoot->appendChild(node) != VRDX::PE_NO_ERROR) {
            // Clocks without a marker are dropped, which keeps the two lists the same length and
            // makes the returned count the number of markers shown.
            clocks.resize(i);
            break;
        }
        node->setBounds(VRDX::PVector3(-STAND_IN_SIZE * 2.0f), VRDX::PVector3(STAND_IN_SIZE * 2.0f));
        clockMarkers.push_back(node);
    }
    // Puts the markers in their places now, so they do not wait at the origin for the first frame.
    moveClockMarkers();
    // The markers do not go through placeSideBySide, so the preview's box is set here. Rows are 1
    // apart in y: three clocks stand at 0, 1 and 2 and give a box from -0.5 to 2.5. In x it covers
    // the whole span a marker can travel.
    previewLow = VRDX::PVector3(-0.5f, -0.5f, -0.5f);
    previewHigh = VRDX::PVector3(CLOCK_SPAN + 0.5f, (float)clocks.size() - 0.5f, 0.5f);
    return (uint32_t)clocks.size();
}

// Does nothing while the lists are empty, so Animate can call it whatever the file holds.
void PSceneViewer::moveClockMarkers() {
    for (size_t i = 0; i < clockMarkers.size() && i < clocks.size(); i++) {
        // The time within a span of CLOCK_SPAN seconds, so that a clock that runs on stays in view.
        const float time = clocks[i]->getTime();
        // Rounding down keeps negative times in the span as well: were the span 10, a time of 23
        // would give 3 and -2 would give 8. A time that is infinite or not a number goes to 0, so
        // it cannot spoil the matrix.
        const float x = std::isfinite(time) ? time - CLOCK_SPAN * std::floor(time / CLOCK_SPAN) : 0.0f;
        VRDX::PMatrix4 place = VRDX::PMatrix4::identity();
        place.setCol(3, VRDX::PVector4(x, (float)i, 0.0f, 1.0f));
        clockMarkers[i]->setLocalMatrix(place);
    }
}

// The time has to move first: the network instances and the clock markers read it afterwards, and
// would otherwise show the previous frame's.
bool PSceneViewer::Animate() {
    // The engine-wide time moves on with the frames, so particles and animations in the scene play; the scene's
    // animation network instances then pose their targets (joints, lights, morph weights) for that time.
    (void)VRDX::PTimeController::advanceGlobalTime((float)getDelta());
    if (sceneDatabase != nullptr) {
        sceneDatabase->updateAnimation();
    }
    moveClockMarkers();
    updateSampleCamera(1.0f);
    return true;
}

// Frees nothing itself. The pointers kept here lead into the scene's database, so they are dropped
// together before it goes; one left behind would dangle. Clearing plainMaterial also makes
// previewMaterial build a new one for the next scene.
bool PSceneViewer::ReleaseScene() {
    // The framework deletes the database with every other one that nothing references.
    sceneDatabase = nullptr;
    previewRoot = nullptr;
    plainMaterial = nullptr;
    clocks.clear();
    clockMarkers.clear();
    return true;
}
