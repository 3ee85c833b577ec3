// The demo scene drawn for real through the engine's database render on a hidden window (Mesa llvmpipe):
// pixel probes at the projected places of its objects, in both codecs, with and without worker threads.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "platform/cg/PCgGL.h"
#include "platform/gl/PSDLGLContext.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/DemoScene.h"

namespace VRDX::Testing {

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

struct Frame {
    std::vector<uint8_t> rgb;
    // Where the camera of the render saw these world points.
    std::array<int, 2> base;
    std::array<int, 2> top;
    std::array<int, 2> crate;

    std::array<uint8_t, 3> at(const std::array<int, 2>& place) const {
        const size_t i = ((size_t)place[1] * WIDTH + (size_t)place[0]) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

std::array<int, 2> project(const PCameraNode* camera, const PVector3& point) {
    const PVector4 clip = camera->getViewProjectionMatrix().transformPoint(point);
    return {(int)std::floor((clip.x / clip.w * 0.5f + 0.5f) * WIDTH),
            (int)std::floor((clip.y / clip.w * 0.5f + 0.5f) * HEIGHT)};
}

// One run of the program's steps: engine with that many workers, a window, the scene loaded, its shaders and
// sources bound, one frame drawn.
Frame render(const std::string& file, int32_t workers) {
    Frame frame;
    PSDLGLSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    std::unique_ptr<PSDLGLContext> window(PSDLGLContext::create(settings));
    EXPECT_NE(window, nullptr) << PSDLGLContext::getLastError();
    if (window == nullptr) {
        return frame;
    }
    PEngineRuntime engine;
    engine.setWorkerCount(workers);
    EXPECT_EQ(engine.start(), PE_NO_ERROR);
    PCoreGLRenderInterface* gl = PMemory::create<PCoreGLRenderInterface>();
    PRenderWindowRecord record = window->getWindowRecord();
    gl->initialiseContext(&record);
    gl->setViewport(0, 0, WIDTH, HEIGHT);
    gl->setClearColour(0, 0, 0, 1);

    PDatabaseKey id = 0;
    EXPECT_EQ(loadDatabase(file.c_str(), &id, false, true), PE_NO_ERROR) << file;
    EXPECT_EQ(Extra::bindAllShadersAndSources(gl), PE_NO_ERROR);
    EXPECT_TRUE(gl->beginScene(3));
    EXPECT_EQ(Extra::renderDatabase(id, gl, WIDTH, HEIGHT, 0xFFFFFFFFu, nullptr, nullptr), PE_NO_ERROR);
    frame.rgb.resize((size_t)WIDTH * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_TRUE(gl->endScene());

    PDatabase* database = PLinkResolver::findDatabase(id);
    const PCameraNode* camera = database != nullptr ? castTo<PCameraNode>(database->findObject("camera")) : nullptr;
    EXPECT_NE(camera, nullptr);
    if (camera != nullptr) {
        frame.base = project(camera, PVector3(-2.5f, -1.0f, 0.6f));  // the base's front face
        frame.top = project(camera, PVector3(-2.5f, 0.4f, 0.4f));    // the top's front face
        const float turn = 0.5f;                                    // the crate's +z face centre
        frame.crate = project(camera, PVector3(1.5f + std::sin(turn), 0.0f, std::cos(turn)));
    }
    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    PMemory::destroy(gl);
    engine.stop();
    return frame;
}

void expectColour(const std::array<uint8_t, 3>& seen, const float expected[4], const char* what) {
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(seen[c], expected[c] * 255.0f, 1.0f) << what << " channel " << c;
    }
}

} // namespace

TEST(DemoSceneRender, ProbesHitTheExpectedColoursInBothCodecsWithAndWithoutWorkers) {
    const std::string folder = VRDX_CONTENT_DIR;
    const Frame reference = render(folder + "/scenes/demo.vrdx", 0);
    ASSERT_EQ(reference.rgb.size(), (size_t)WIDTH * HEIGHT * 3);

    // The tower's two nodes under the compile node, unlit.
    expectColour(reference.at(reference.base), Tools::DemoScene::RED, "base");
    expectColour(reference.at(reference.top), Tools::DemoScene::YELLOW, "top");
    // The crate: the checker, lit by the lamp beside the camera, neither dark nor one of the flat colours.
    const std::array<uint8_t, 3> crate = reference.at(reference.crate);
    EXPECT_GT(crate[0] + crate[1] + crate[2], 120) << "lit";
    EXPECT_LT(std::abs(crate[0] - crate[1]), 60) << "the checker's own colour, not a flat one";
    // Corners keep the clear colour.
    for (const std::array<int, 2>& corner : {std::array<int, 2>{1, 1}, std::array<int, 2>{WIDTH - 2, HEIGHT - 2}}) {
        const std::array<uint8_t, 3> seen = reference.at(corner);
        EXPECT_EQ(seen[0] + seen[1] + seen[2], 0);
    }

    for (const auto& [file, workers] : {std::pair<std::string, int32_t>{"/scenes/demo.vrdx", 4},
                                        std::pair<std::string, int32_t>{"/scenes/xml/demo.vrdx", 0}}) {
        SCOPED_TRACE(file + " with " + std::to_string(workers) + " workers");
        const Frame other = render(folder + file, workers);
        EXPECT_TRUE(other.rgb == reference.rgb) << "the same frame";
    }
}

} // namespace VRDX::Testing

namespace VRDX::Testing {

// Every program the content tool ships compiles and links into a GL program on this driver.
TEST(ShippedShaders, EveryFileTranslatesAndLinksOnTheDriver) {
    PSDLGLSettings settings;
    settings.width = 16;
    settings.height = 16;
    std::unique_ptr<PSDLGLContext> window(PSDLGLContext::create(settings));
    ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
    CGcontext context = cgCreateContext();
    const char* arguments[] = {"-DtexDepth2D=tex2D", "-DtexDepth2Dproj=tex2Dproj", nullptr};
    for (uint32_t i = 0; i < Tools::ShaderSources::FILE_COUNT; i++) {
        const Tools::ShaderSources::File& file = Tools::ShaderSources::FILES[i];
        SCOPED_TRACE(file.name);
        CGprogram program = cgCreateProgram(context, CG_SOURCE, file.text,
                                            file.vertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1, "main", arguments);
        ASSERT_NE(program, nullptr) << cgGetLastListing(context);
        cgGLLoadProgram(program);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << cgGLGetProgramLoadLog(program);
        EXPECT_TRUE(cgGLIsProgramLoaded(program));
    }
    cgDestroyContext(context);
}

} // namespace VRDX::Testing
