#pragma once

#include "engine/core/database/PDatabase.h"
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

===============================================================================
*/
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

    const char* getScenePath() const { return scenePath; }
    VRDX::PDatabaseKey getSceneId() const { return sceneId; }

private:
    const char* defaultScene;
    char scenePath[PATH_SIZE] = "";
    VRDX::PDatabaseKey sceneId = 0;
};
