#pragma once

#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PVector3.h"
#include "framework/src/FWProgramArguments.h"
#include "framework/src/PApplication.h"

/*
===============================================================================

    PSceneViewer

    The engine's sample viewer: a PApplication that loads one scene file,
    makes it the scene database that the framework renders, and lets the
    sample camera orbit (left mouse button), dolly (right) and pan
    (middle). Q quits.

    The first argument names the scene file (absolute, relative to the
    working folder, or a URL such as "file:..."); without one the viewer
    loads the default scene it was built with, the content tool's demo
    scene. A first argument "@script" runs a command script instead of
    the normal frame (see PApplicationScript.h); the scene file then comes
    second.

        vrdx_viewer                               the default scene, in a window
        vrdx_viewer scenes/mesh.vrdx.gz           that scene
        vrdx_viewer @shots.txt scenes/mesh.vrdx.gz
            with shots.txt holding: Animate(0.5) RenderFrame(shot.bmp) Quit()

    A scene that cannot be loaded is reported and ends the program, as
    does a script that cannot be read; --help prints the usage (Usage),
    and an option or a word more than these two ends it with code 2.

    A scene root without an enabled camera gets one (addFittedCameras):
    a perspective camera under the root, looking at the root's drawn
    bounds from above and to the side and brought in along its view
    until the bounds fill the view, with one printed line

        "PSceneViewer: <root> has no enabled camera; one fitted to its
         bounds (x y z) to (x y z)"

    A file that draws nothing of its own (loader fixtures: no scene root,
    or roots without a render instance) gets a preview (addPreview) of
    what it holds, the first of these that it has, and one printed line
    that says which:

        the nodes of its roots      a marker below each node (cameras
                                    aside), so that their poses show
        render instances that no    each on a node of the viewer's, the
        node holds                  untextured material given to those
                                    without one (a network's first output
                                    drawn as the positions: a morph's blend)
        animation sets              played on stand-in joints, one for each
                                    plain target name, by the file's own
                                    root over the set or by its first
                                    animation looped
        shader groups with programs each drawn on a cube
        indexed data sources with   drawn in the engine's untextured
        positions                   default group
        time controllers            a marker for each, moved along x by
                                    its time

        "PSceneViewer: <file> has no drawn scene; a marker shows each of
         its <n> nodes" (and the like for the others)

    The markers of nodes hang below the file's own roots; everything else
    sits side by side below a root of the viewer's, "PSceneViewer.preview",
    which then gets a fitted camera like any root. A file with none of
    these leaves the window empty, with the line

        "PSceneViewer: <file> has nothing to draw: it holds no nodes,
         geometry, shader programs, animations or clocks"

    Animate moves the engine-wide time on with the frames and updates the
    scene's animation network instances, so animations, morphs, skins and
    particles play. The game's own element (the
    characters' one-shot clock) is registered with the engine's, so
    scenes that hold it load.

===============================================================================
*/
namespace VRDX {
class PAnimationSet;
class PNode;
class PRenderInstance;
class PShaderInstance;
class PTimeController;
class PVisibleRenderNode;
} // namespace VRDX

class PSceneViewer : public PApplication {
public:
    static constexpr int32_t PATH_SIZE = 1024;

    explicit PSceneViewer(const char* defaultScene);

    // The viewer's command line and keys, for --help (FWProgramArguments.h).
    static const FWProgramUsage& Usage();

    bool InitApplication(char** argv, int argc) override;
    bool InitScene() override;
    bool Animate() override;
    bool ReleaseScene() override;

    // A GL shader for each shader group of the scene without one; those of groups without programs draw
    // through the fixed pipeline, their streams mapped by render type (positions, normals, colours, texture
    // coordinates).
    void mapFixedPipelineStreams();
    // For a file that draws nothing of its own (no scene root, or no render instance below one): the preview
    // of what it holds (see above) and one printed line; the number of things shown (0 for none).
    uint32_t addPreview();
    // A fitted camera for every scene root without an enabled one; the number added.
    uint32_t addFittedCameras();

    const char* getScenePath() const { return scenePath; }
    VRDX::PDatabaseKey getSceneId() const { return sceneId; }

private:
    static constexpr float FITTED_FOV = 50.0f;      // degrees
    static constexpr float FITTED_YAW = 0.6f;       // radians
    static constexpr float FITTED_PITCH = -0.45f;

    // The preview's parts: the untextured material (made on first use), a node placed beside those before it
    // on the preview root, a marker at each node of the file's roots, a cube drawn with a material, a render
    // instance that no node holds on a node of its own, and an animation set played on stand-in joints.
    VRDX::PShaderInstance* previewMaterial();
    bool placeSideBySide(VRDX::PNode* node, const VRDX::PVector3& low, const VRDX::PVector3& high, uint32_t index);
    uint32_t addNodeMarkers();
    bool placeCube(VRDX::PShaderInstance* material, uint32_t index);
    bool placeInstance(VRDX::PRenderInstance* instance, uint32_t index);
    bool playOnStandIns(VRDX::PAnimationSet* set, uint32_t index);
    uint32_t addClockMarkers();
    void moveClockMarkers();

    static constexpr float CLOCK_SPAN = 4.0f;       // seconds along x of a clock's marker
    static constexpr float STAND_IN_SIZE = 0.12f;   // half the side of a stand-in joint's marker

    const char* defaultScene;
    char scenePath[PATH_SIZE] = "";
    VRDX::PDatabaseKey sceneId = 0;
    VRDX::PNode* previewRoot = nullptr;         // the preview's root and the box of what it placed
    VRDX::PVector3 previewLow = VRDX::PVector3(0.0f);
    VRDX::PVector3 previewHigh = VRDX::PVector3(0.0f);
    float previewNextX = 0.0f;
    VRDX::PVector3 markedLow = VRDX::PVector3(1.0f);    // the box of the marked nodes; none while low > high
    VRDX::PVector3 markedHigh = VRDX::PVector3(-1.0f);
    VRDX::PShaderInstance* plainMaterial = nullptr;
    std::vector<VRDX::PTimeController*> clocks;       // a file of clocks alone: each with its marker
    std::vector<VRDX::PVisibleRenderNode*> clockMarkers;
};
