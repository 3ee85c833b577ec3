#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "framework/src/FWSDLGLWindow.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"
#include "tools/viewer/PSceneViewer.h"

using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

const std::string meshScene = std::string(VRDX_CONTENT_DIR) + "/scenes/mesh.vrdx.gz";
const std::string demoScene = std::string(VRDX_CONTENT_DIR) + "/scenes/demo.vrdx";
const std::string particleScene = std::string(VRDX_CONTENT_DIR) + "/scenes/emitters.vrdx";

// The viewer in a small window (its default scene the demo scene, as the program is built), keeping what each
// frame left in the back buffer and which scene it drew.
class ObservedViewer : public PSceneViewer {
public:
    ObservedViewer(int32_t windowWidth, int32_t windowHeight) : PSceneViewer(demoScene.c_str()) {
        windowSettings.mode = 0;
        windowSettings.width = (uint32_t)windowWidth;
        windowSettings.height = (uint32_t)windowHeight;
        applicationSettings.debugConsole = 0;
        applicationSettings.setArgsFile("");
    }

    bool Render() override {
        const bool rendered = PSceneViewer::Render();
        lastFrame.assign((size_t)width * height * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, lastFrame.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (sceneDatabase != nullptr) {
            renderedScene = sceneDatabase->getName();
        }
        return rendered;
    }

    std::vector<uint8_t> lastFrame;
    std::string renderedScene;
};

// The viewer at 160 x 120, keeping every frame.
class RecordingViewer : public ObservedViewer {
public:
    RecordingViewer() : ObservedViewer(160, 120) {}
    bool Render() override {
        const bool rendered = ObservedViewer::Render();
        frames.push_back(lastFrame);
        return rendered;
    }
    std::vector<std::vector<uint8_t>> frames;
};

void runMain(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "vrdx_viewer");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    EXPECT_EQ(FWMain((int)arguments.size(), argv.data()), 1);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t u32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
}

} // namespace

TEST(SceneViewer, AScriptRendersTheSceneHeadlessAndWritesItsScreenshot) {
    TempFolder folder;
    const std::string shot = folder.path + "/shot.bmp";
    const std::string script = folder.write("s.txt", "Animate(0.5)\nRenderFrame(" + shot + ")\nQuit()\n");
    PrintCapture capture;
    ObservedViewer viewer(321, 181);
    runMain({"@" + script, meshScene});

    EXPECT_TRUE(viewer.hasSucceeded()) << capture.output;
    EXPECT_TRUE(viewer.isScripted());
    EXPECT_STREQ(viewer.getScenePath(), meshScene.c_str());
    EXPECT_NE(viewer.getSceneId(), 0u);
    EXPECT_EQ(viewer.renderedScene, "mesh.vrdx.gz") << "the scene database was set for the render";
    EXPECT_EQ(viewer.getFrameCount(), 3u);
    EXPECT_EQ(viewer.getElapsed(), 0.5);
    EXPECT_EQ(viewer.getSceneDatabase(), nullptr) << "released with the scene";

    const std::vector<uint8_t> bytes = readFile(shot);
    const size_t row = (321 * 3 + 3) & ~3;
    ASSERT_EQ(bytes.size(), 54 + row * 181);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 10), 54u);
    EXPECT_EQ(u32(bytes, 18), 321u);
    EXPECT_EQ(u32(bytes, 22), 181u);
    ASSERT_EQ(viewer.lastFrame.size(), 321u * 181 * 3);
    size_t wrong = 0;
    for (size_t y = 0; y < 181; y++) {
        for (size_t x = 0; x < 321; x++) {
            const uint8_t* stored = &bytes[54 + y * row + x * 3];
            const uint8_t* rendered = &viewer.lastFrame[(y * 321 + x) * 3];
            wrong += stored[0] != rendered[2] || stored[1] != rendered[1] || stored[2] != rendered[0];
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(SceneViewer, WithoutASceneArgumentItLoadsAndDrawsTheDemoScene) {
    TempFolder folder;
    const std::string script = folder.write("s.txt", "RenderFrame() Quit()");
    ObservedViewer viewer(64, 48);
    runMain({"@" + script});
    EXPECT_TRUE(viewer.hasSucceeded());
    EXPECT_STREQ(viewer.getScenePath(), demoScene.c_str());
    EXPECT_EQ(viewer.renderedScene, "demo.vrdx");
    // The scene covers part of the frame: not every pixel holds the clear colour of the corner.
    ASSERT_EQ(viewer.lastFrame.size(), 64u * 48 * 3);
    size_t drawn = 0;
    for (size_t i = 0; i < 64 * 48; i++) {
        drawn += viewer.lastFrame[i * 3] != viewer.lastFrame[0] || viewer.lastFrame[i * 3 + 1] != viewer.lastFrame[1] ||
                 viewer.lastFrame[i * 3 + 2] != viewer.lastFrame[2];
    }
    EXPECT_GT(drawn, 64u * 48 / 20);
    EXPECT_LT(drawn, 64u * 48 / 2);
}

TEST(SceneViewer, ASceneThatCannotBeLoadedEndsTheProgramWithItsReason) {
    TempFolder folder;
    const std::string missing = folder.path + "/missing.vrdx";
    PrintCapture capture;
    ObservedViewer viewer(64, 48);
    runMain({missing});
    EXPECT_FALSE(viewer.hasSucceeded());
    EXPECT_EQ(viewer.getFrameCount(), 0u);
    const std::string report = "PSceneViewer: the scene " + missing + " could not be loaded: ";
    EXPECT_NE(capture.output.find(report), std::string::npos) << capture.output;
    EXPECT_NE(capture.output.find("PApplication::Init: App failed during InitScene with error: \"" + report),
              std::string::npos)
        << capture.output;
}

// The particle showcase plays: each Animate moves the engine-wide time on, so the first frame (a new emitter's
// first step has no time behind it) shows only the clear colour and later frames show particles.
TEST(SceneViewer, TheParticleShowcasePlaysAsTimeMovesOn) {
    TempFolder folder;
    std::string text = "RenderFrame()\n";
    for (int i = 0; i < 20; i++) {
        text += "Animate(0.05)\nRenderFrame()\n";
    }
    const std::string script = folder.write("s.txt", text + "Quit()\n");
    PrintCapture capture;
    VRDX::PTimeController::setGlobalTime(0.0f);

    RecordingViewer viewer;
    runMain({"@" + script, particleScene});

    EXPECT_TRUE(viewer.hasSucceeded()) << capture.output;
    EXPECT_EQ(viewer.renderedScene, "emitters.vrdx");
    ASSERT_EQ(viewer.frames.size(), 21u);
    EXPECT_NEAR(VRDX::PTimeController::getGlobalTime(), 1.0f, 1e-4f);
    auto distinct = [](const std::vector<uint8_t>& frame) {
        size_t differing = 0;
        for (size_t i = 3; i < frame.size(); i += 3) {
            differing += frame[i] != frame[0] || frame[i + 1] != frame[1] || frame[i + 2] != frame[2] ? 1 : 0;
        }
        return differing;
    };
    EXPECT_EQ(distinct(viewer.frames.front()), 0u) << "nothing emitted yet";
    EXPECT_GT(distinct(viewer.frames.back()), 100u) << "particles on screen";
}

// Every scene the content tool writes shows what it holds, headless: after a second of play the frame holds more
// than the clear colour, the scenes that play (particles, animations, morphs, clocks) have moved on between half
// a second and a second, and no two scenes leave the same frame. Roots without an enabled camera (and the
// viewer's own preview root) get a fitted one and say so; files that draw nothing of their own get the viewer's
// preview and a line that says which: a marker at each node of their roots, the render instances that no node
// holds, their animation sets played on stand-in joints, their shader groups on cubes, their data sources, or
// markers moved by their clocks. Each last frame is kept in the build folder (viewer-shots/<scene>.bmp) for the
// README's list.
TEST(SceneViewer, EveryGeneratedSceneShowsWhatItHolds) {
    enum Preview { NONE, MARKERS, HELD, STAND_INS, SHADED, SOURCES, CLOCKS, PREVIEWS };
    const char* const lines[PREVIEWS] = {
        nullptr,
        "has no drawn scene; a marker shows each of its",
        "render instances that no node holds are shown",
        "animation sets play on stand-in joints",
        "shader groups with programs are shown on cubes",
        "data sources with positions are shown",
        "time controllers move markers along x with their times",
    };
    struct Case {
        const char* name;
        bool fitted;
        Preview preview;
        bool plays;
    };
    const Case scenes[] = {
        {"demo.vrdx", false, NONE, false},
        {"cullsphere.vrdx", false, NONE, false},
        {"geometry.vrdx.gz", false, NONE, false},
        {"skin.vrdx", true, NONE, false},
        {"instances.vrdx", true, NONE, false},
        {"emitters.vrdx", false, NONE, true},
        {"zones.vrdx", false, NONE, false},
        {"mesh.vrdx.gz", true, SOURCES, false},
        {"nodes.vrdx", false, MARKERS, false},
        {"morph.vrdx.gz", true, NONE, true},
        {"character.vrdx.gz", true, MARKERS, true},
        {"shaders.vrdx", true, SHADED, false},
        {"particles.vrdx", true, NONE, true},
        {"animation.vrdx.gz", true, STAND_INS, true},
        {"modifiers.vrdx.gz", true, HELD, true},
        {"characterclips.vrdx.gz", true, STAND_INS, true},
        {"oneshot.vrdx.gz", true, CLOCKS, true},
    };
    TempFolder folder;
    const std::string shots = std::string(VRDX_BUILD_DIR) + "/viewer-shots";
    std::filesystem::create_directories(shots);
    std::string summary;
    std::vector<std::vector<uint8_t>> last;
    for (const Case& scene : scenes) {
        const char* name = scene.name;
        SCOPED_TRACE(name);
        std::string text = "RenderFrame()\n";
        for (int i = 0; i < 4; i++) {
            text += "Animate(0.25)\nRenderFrame()\n";
        }
        const std::string shot = shots + "/" + std::string(name).substr(0, std::string(name).find('.')) + ".bmp";
        const std::string script = folder.write("s.txt", text + "RenderFrame(" + shot + ")\nQuit()\n");
        PrintCapture capture;
        VRDX::PTimeController::setGlobalTime(0.0f);
        RecordingViewer viewer;
        runMain({"@" + script, std::string(VRDX_CONTENT_DIR) + "/scenes/" + name});
        EXPECT_TRUE(viewer.hasSucceeded()) << capture.output;
        ASSERT_EQ(viewer.frames.size(), 6u);
        ASSERT_EQ(viewer.lastFrame.size(), 160u * 120 * 3);
        size_t drawn = 0;
        for (size_t i = 0; i < 160 * 120; i++) {
            drawn += viewer.lastFrame[i * 3] != viewer.lastFrame[0] ||
                     viewer.lastFrame[i * 3 + 1] != viewer.lastFrame[1] ||
                     viewer.lastFrame[i * 3 + 2] != viewer.lastFrame[2];
        }
        EXPECT_GT(drawn, 160u * 120 / 400) << capture.output;
        if (scene.plays) {
            EXPECT_NE(viewer.frames[2], viewer.frames[4]) << "the frames at 0.5 s and 1 s are the same";
        }
        const bool fitted = capture.output.find("has no enabled camera; one fitted to its bounds") != std::string::npos;
        EXPECT_EQ(fitted, scene.fitted) << capture.output;
        for (int kind = MARKERS; kind < PREVIEWS; kind++) {
            const bool said = capture.output.find(lines[kind]) != std::string::npos;
            EXPECT_EQ(said, scene.preview == kind) << lines[kind] << "\n" << capture.output;
        }
        EXPECT_EQ(capture.output.find("nothing to draw"), std::string::npos) << capture.output;
        EXPECT_EQ(capture.output.find("a cube stands in"), std::string::npos) << capture.output;
        summary += std::string(name) + ": " + std::to_string(drawn) + " pixels drawn" + (fitted ? ", fitted camera" : "") +
                   (scene.preview != NONE ? std::string(", ") + lines[scene.preview] : "") + "\n";
        last.push_back(viewer.lastFrame);
    }
    // No two scenes look alike: every pair of last frames differs in more than a few pixels.
    for (size_t a = 0; a < last.size(); a++) {
        for (size_t b = a + 1; b < last.size(); b++) {
            size_t differing = 0;
            for (size_t i = 0; i + 2 < last[a].size() && i + 2 < last[b].size(); i += 3) {
                differing += last[a][i] != last[b][i] || last[a][i + 1] != last[b][i + 1] ||
                             last[a][i + 2] != last[b][i + 2];
            }
            EXPECT_GT(differing, 20u) << scenes[a].name << " and " << scenes[b].name << " look alike";
        }
    }
    std::printf("%s", summary.c_str());
}

// A file with nothing to draw or play (a database of no objects) leaves the window empty and says why in one
// line; the viewer still runs its script to the end.
TEST(SceneViewer, AFileWithNothingToShowSaysWhyInOneLine) {
    TempFolder folder;
    const std::string empty = folder.write("empty.vrdx",
                                           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                                           "<VRDXFILE version=\"2.2.0.0\" >\n<VRDXDATABASE >\n</VRDXDATABASE>\n"
                                           "</VRDXFILE>\n");
    const std::string script = folder.write("s.txt", "Animate(0.25)\nRenderFrame()\nQuit()\n");
    PrintCapture capture;
    ObservedViewer viewer(64, 48);
    runMain({"@" + script, empty});
    EXPECT_TRUE(viewer.hasSucceeded()) << capture.output;
    EXPECT_EQ(capture.output,
              "PSceneViewer: empty.vrdx has nothing to draw: it holds no nodes, geometry, shader programs, animations "
              "or clocks\n");
    ASSERT_EQ(viewer.lastFrame.size(), 64u * 48 * 3);
    for (size_t i = 3; i < viewer.lastFrame.size(); i++) {
        ASSERT_EQ(viewer.lastFrame[i], viewer.lastFrame[i % 3]) << "only the clear colour";
    }
}
