// The demo scene drawn for real through the engine's database render on a hidden window (Mesa llvmpipe):
// pixel probes at the projected places of its objects, in both codecs, with and without worker threads.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <fstream>
#include <iterator>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "platform/cg/PCgGL.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/streams/TempFolder.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/DemoScene.h"
#include "tools/content/tests/SceneFileFrame.h"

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
    std::array<int, 2> floor;

    std::array<uint8_t, 3> at(const std::array<int, 2>& place) const {
        const size_t i = ((size_t)place[1] * WIDTH + (size_t)place[0]) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

std::array<int, 2> project(const PCameraNode* camera, const PVector3& point) {
    return windowPlace(camera->getViewProjectionMatrix(), point, WIDTH, HEIGHT);
}

// One run of the program's steps: engine with that many workers, a window, the scene loaded, its shaders and
// sources bound, one frame drawn.
Frame render(const std::string& file, int32_t workers) {
    Frame frame;
    frame.rgb = renderSceneFile(file, workers, WIDTH, HEIGHT, [&](PDatabase* database) {
        const PCameraNode* camera =
            database != nullptr ? castTo<PCameraNode>(database->findObject("camera")) : nullptr;
        EXPECT_NE(camera, nullptr);
        if (camera != nullptr) {
            frame.base = project(camera, PVector3(-2.5f, -1.0f, 0.6f)); // the base's front face
            frame.top = project(camera, PVector3(-2.5f, 0.4f, 0.4f));   // the top's front face
            const float turn = 0.5f;                                   // the crate's +z face centre
            frame.crate = project(camera, PVector3(1.5f + std::sin(turn), 0.0f, std::cos(turn)));
            frame.floor = project(camera, PVector3(0.2f, -2.0f, 3.0f));
        }
    });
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
    // The floor, drawn by the fixed pipeline from the GL shader saved with the scene: textured and lit.
    const std::array<uint8_t, 3> floor = reference.at(reference.floor);
    EXPECT_GT(floor[0] + floor[1] + floor[2], 30) << "lit";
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

namespace VRDX::Testing {

namespace {

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The demo scene's XML with one piece of text replaced, loaded: the load's result and the floor's GL shader.
struct Edited {
    PResult result;
    PDatabaseKey id;
};

Edited loadEdited(const TempFolder& folder, const std::string& from, const std::string& to) {
    std::string text = readText(std::string(VRDX_CONTENT_DIR) + "/scenes/xml/demo.vrdx");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    const std::string path = folder.write("demo.vrdx", text);
    Edited edited = {PE_NO_ERROR, 0};
    edited.result = loadDatabase(path.c_str(), &edited.id, false, true);
    return edited;
}

} // namespace

// The fixed-function GL shader the demo scene saves reads back as written; damaged records fail or are
// kept within the units and lights that exist.
TEST(DemoSceneGLShader, TheSavedFixedFunctionShaderLoadsBackAndDamageIsRefused) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    TempFolder folder;
    for (const char* file : {"/scenes/demo.vrdx", "/scenes/xml/demo.vrdx"}) {
        SCOPED_TRACE(file);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((std::string(VRDX_CONTENT_DIR) + file).c_str(), &id, false, true), PE_NO_ERROR);
        PDatabase* database = PLinkResolver::findDatabase(id);
        PCoreGLShader* shader = castTo<PCoreGLShader>(database->findObject("GLShader_FloorShader"));
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ((PObject*)shader->getShaderGroup(), database->findObject("FloorShader"));
        ASSERT_EQ(shader->getPassCount(), 1u);
        const PCoreGLFixedFunction* fixed = shader->getPass(0)->fixed.get();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->lightCount, 1u);
        EXPECT_EQ(fixed->textureUnitEnableMask, 1u);
        EXPECT_EQ(fixed->units[0].mode, (GLenum)GL_MODULATE);
        EXPECT_EQ(fixed->units[0].generationEnabled, 0);
        const uint32_t streams[3] = {PCoreGLFixedFunction::STREAM_VERTEX, PCoreGLFixedFunction::STREAM_NORMAL,
                                     PCoreGLFixedFunction::STREAM_ST0};
        const uint32_t parameters[3] = {PCoreGLFixedFunction::PARAMETER_TEX0, PCoreGLFixedFunction::PARAMETER_DIFFUSE,
                                        PCoreGLFixedFunction::PARAMETER_EMISSION};
        ASSERT_EQ(fixed->streams.size(), 3u);
        ASSERT_EQ(fixed->parameters.size(), 3u);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(fixed->streams[i], streams[i]) << i;
            EXPECT_EQ(fixed->parameters[i], parameters[i]) << i;
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    }

    const struct {
        const char* from;
        const char* to;
        PResult result;
        uint32_t lights;
        uint32_t mask;
    } cases[] = {
        {"<GLSTREAM mapping=\"st0\"", "<GLSTREAM mapping=\"st16\"", PE_CORRUPT_DATA, 0, 0},
        {"<GLPARAMETER mapping=\"diffuse\"", "<GLPARAMETER mapping=\"Diffuse\"", PE_CORRUPT_DATA, 0, 0},
        {"<GLPARAMETER mapping=\"tex0\"  />", "", PE_CORRUPT_DATA, 0, 0},
        {"<GLSTATE  />", "", PE_CORRUPT_DATA, 0, 0},
        // Claimed counts far beyond the elements that follow fail when the elements run out, without
        // tables of that size being made first.
        {"<GLSHADER passCount=\"1\" streamCount=\"3\"", "<GLSHADER passCount=\"1\" streamCount=\"2000000000\"",
         PE_CORRUPT_DATA, 0, 0},
        {"<GLSHADER passCount=\"1\"", "<GLSHADER passCount=\"2000000000\"", PE_CORRUPT_DATA, 0, 0},
        {"lightCount=\"1\"", "lightCount=\"12\"", PE_NO_ERROR, 8, 1},
        // Bits above the sixteen units name none: ignored, and no texture element is looked for them.
        {"textureUnitEnableMask=\"1\"", "textureUnitEnableMask=\"-65535\"", PE_NO_ERROR, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const Edited edited = loadEdited(folder, c.from, c.to);
        if (c.result != PE_NO_ERROR) {
            EXPECT_EQ(edited.result, c.result);
        } else {
            ASSERT_EQ(edited.result, PE_NO_ERROR);
            PDatabase* database = PLinkResolver::findDatabase(edited.id);
            PCoreGLShader* shader = castTo<PCoreGLShader>(database->findObject("GLShader_FloorShader"));
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader->getPass(0)->fixed->lightCount, c.lights);
            EXPECT_EQ(shader->getPass(0)->fixed->textureUnitEnableMask, c.mask);
        }
        if (edited.id != 0 && PLinkResolver::findDatabase(edited.id) != nullptr) {
            EXPECT_EQ(unloadDatabaseAndDependencies(edited.id), PE_NO_ERROR);
        }
    }
    engine.stop();
}

} // namespace VRDX::Testing
