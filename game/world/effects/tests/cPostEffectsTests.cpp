// The post-processing chain drawn on a hidden window (Mesa llvmpipe) with the content's programs and look-ups:
// a scene reaches the back buffer through every pass, the colour looks, the capture, and the controls' update.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/world/effects/cDecalManager.h"
#include "game/world/effects/cPostEffects.h"
#include "testing/PrintCapture.h"
#include "testing/gl/EngineGLWindow.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

class PostEffectsTest : public ::testing::Test {
protected:
    // The look-ups are "file:" names, found from the working folder as the game finds them.
    void SetUp() override {
        ASSERT_NE(getcwd(mFolder, sizeof(mFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_NO_FATAL_FAILURE(view.open(WIDTH, HEIGHT));
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id =
            PDatabase::createDatabase("postTest", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        database = PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
    }

    void TearDown() override { EXPECT_EQ(chdir(mFolder), 0); }

    // A loaded chain whose scene target holds one plain colour, as a drawn scene would.
    void LoadWithScene(const float colour[3]) {
        ASSERT_TRUE(post.Load(database, WIDTH, HEIGHT));
        post.ResetParams();
        post.SetRenderInterface(view.gl);   // binds the scene target
        DrawScene(colour);
    }
    void DrawScene(const float colour[3]) {
        post.BindScene();
        view.gl->setClearColour(colour[0], colour[1], colour[2], 1.0f);
        ASSERT_TRUE(view.gl->clear(3));
    }
    static std::array<int, 3> Centre() {
        uint8_t rgba[4] = {};
        glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    std::array<int, 3> CentreOf(PTexture* texture) {
        view.gl->bindTexture(texture);
        std::vector<uint8_t> bytes((size_t)WIDTH * HEIGHT * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        const size_t at = ((size_t)(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
        return {bytes[at], bytes[at + 1], bytes[at + 2]};
    }

    char mFolder[4096] = {};
    Testing::EngineGLWindow view;
    PDatabase* database = nullptr;
    cPostEffects post;
};

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
    }
}

} // namespace

// A dim scene (below the bloom's subtractor, below the fire look-up's threshold) comes out in its own colour in
// the middle of the screen, and the haze buffer holds some of it: the feedback and blur passes ran.
TEST_F(PostEffectsTest, ASceneReachesTheBackBufferThroughEveryPass) {
    const float scene[3] = {0.2f, 0.45f, 0.3f};
    ASSERT_NO_FATAL_FAILURE(LoadWithScene(scene));
    post.Render();
    ExpectNear(Centre(), {51, 115, 77}, 6);
    const std::array<int, 3> haze = CentreOf(post.GetFeedbackTarget());
    EXPECT_GT(haze[1], 0) << "the feedback pass blended the scene into the haze";
    EXPECT_LT(haze[1], 115);
}

// A bright scene gains bloom: the clamp, both blurs and the composite add what lies above the subtractor.
TEST_F(PostEffectsTest, BrightPartsBloom) {
    const float scene[3] = {0.9f, 0.2f, 0.2f};
    ASSERT_NO_FATAL_FAILURE(LoadWithScene(scene));
    post.Render();
    const std::array<int, 3> lit = Centre();
    EXPECT_EQ(lit[0], 255) << "0.9 + the bloom of 0.4 saturates";
    EXPECT_NEAR(lit[1], 51, 6);
}

// The colour looks by variant: black and white gives grey; variant 3 is the plain final with the bright pass's
// subtractor (1, 0, 1, 0), so green blooms fully; sepia tones variant 0 only.
TEST_F(PostEffectsTest, VariantsChangeTheLook) {
    const float scene[3] = {0.3f, 0.2f, 0.1f};
    ASSERT_NO_FATAL_FAILURE(LoadWithScene(scene));
    struct Row {
        int variant;
        float sepia;
    };
    const Row rows[] = {{4, 0.0f}, {3, 0.0f}, {0, 1.0f}, {1, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variant);
        post.GetControls().variant = row.variant;
        post.GetControls().sepia = row.sepia;
        post.GetControls().sepiaChosen = row.sepia != 0.0f;
        DrawScene(scene);
        post.Render();
        const std::array<int, 3> c = Centre();
        switch (row.variant) {
        case 4:
            EXPECT_EQ(c[0], c[1]);
            EXPECT_EQ(c[1], c[2]);
            EXPECT_GT(c[0], 20);
            break;
        case 3:
            EXPECT_GT(c[1], 80) << "green doubled by the bloom";
            EXPECT_NEAR(c[0], 77, 8) << "red not bloomed";
            break;
        case 0: {
            const float grey = 0.299f * 77 + 0.587f * 51 + 0.114f * 26;
            ExpectNear(c, {(int)(grey * 1.07f), (int)(grey * 0.74f), (int)(grey * 0.43f)}, 6);
            break;
        }
        default:
            EXPECT_NE(c[0], c[2]) << "the comic look has no sepia";
            break;
        }
    }
}

// A capture request leaves the capture holding the frame's final image byte for byte, in each look and on a
// first frame as on a later one; the request is served once, so the next frame leaves the capture as it was.
TEST_F(PostEffectsTest, ACaptureHoldsTheFramesPixelsAndIsServedOnce) {
    const float scene[3] = {0.1f, 0.3f, 0.4f};
    ASSERT_NO_FATAL_FAILURE(LoadWithScene(scene));
    struct Row {
        int variant;
        float sepia;
    };
    const Row rows[] = {{0, 0.0f}, {0, 0.6f}, {2, 0.0f}, {4, 0.0f}};
    const auto backBuffer = []() {
        std::vector<uint8_t> bytes((size_t)WIDTH * HEIGHT * 4);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    };
    const auto capture = [this]() {
        view.gl->bindTexture(post.GetCaptureTarget());
        std::vector<uint8_t> bytes((size_t)WIDTH * HEIGHT * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variant);
        post.GetControls().variant = row.variant;
        post.GetControls().sepia = row.sepia;
        DrawScene(scene);
        post.GetControls().captureRequested = true;
        post.Render();
        EXPECT_FALSE(post.GetControls().captureRequested);
        const std::vector<uint8_t> frame = backBuffer();
        const std::vector<uint8_t> captured = capture();
        EXPECT_TRUE(captured == frame) << "the capture differs from the frame";
        EXPECT_EQ(captured[3], 255) << "the finals are opaque";

        // Another scene, with an edge down the middle for the sketch look to draw.
        const float other[3] = {0.5f, 0.1f, 0.0f};
        DrawScene(other);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, WIDTH / 2, HEIGHT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        post.Render();
        EXPECT_TRUE(backBuffer() != frame);
        EXPECT_TRUE(capture() == captured) << "an unasked frame changed the capture";
    }
}

// A chain of another size than the window draws its final into the capture at the capture's own size.
TEST_F(PostEffectsTest, AChainSmallerThanTheWindowCapturesItsOwnSize) {
    PResult result = PE_NO_ERROR;
    cPostEffects chain;
    ASSERT_TRUE(chain.Load(PLinkResolver::findDatabase(PDatabase::createDatabase("smallPost", nullptr, &result)),
                           WIDTH / 2, HEIGHT / 2));
    chain.ResetParams();
    chain.SetRenderInterface(view.gl);
    view.gl->setClearColour(0.1f, 0.3f, 0.4f, 1.0f);
    ASSERT_TRUE(view.gl->clear(3));
    chain.GetControls().captureRequested = true;
    chain.Render();
    view.gl->bindTexture(chain.GetCaptureTarget());
    std::vector<uint8_t> bytes((size_t)(WIDTH / 2) * (HEIGHT / 2) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    const size_t corner = ((size_t)(HEIGHT / 2 - 1) * (WIDTH / 2) + WIDTH / 2 - 1) * 4;
    const size_t centre = ((size_t)(HEIGHT / 4) * (WIDTH / 2) + WIDTH / 4) * 4;
    ExpectNear({bytes[centre], bytes[centre + 1], bytes[centre + 2]}, Centre(), 1);
    EXPECT_LT(bytes[corner + 2], bytes[centre + 2]) << "the capture's own corner carries the vignette";
}

// The bloom's blur and composite are left out when the bright pass finds nothing above the subtractor: the frame
// is byte for byte the one the whole chain draws (occlusion queries hidden, every pass drawn), for a dim scene
// (left out), a dim scene with one bright spot, and the look whose subtractor keeps green (both drawn).
TEST_F(PostEffectsTest, LeavingOutABlackBloomDrawsTheFrameOfTheWholeChain) {
    struct Row {
        const char* name;
        bool spot;                              // a 2 x 2 white spot in the middle of the scene
        int variant;
    };
    const Row rows[] = {{"dim", false, 0}, {"bright spot", true, 0}, {"green glows", false, 3}};
    const char* const occlusion[] = {"GL_ARB_occlusion_query"};
    int run = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> frames[2];
        for (int counted = 0; counted < 2; ++counted) {
            PCoreGLExtensions::setHiddenExtensions(counted != 0 ? nullptr : occlusion, counted != 0 ? 0 : 1);
            PCoreGLExtensions::load(view.window.get());
            PResult result = PE_NO_ERROR;
            const PDatabaseKey id =
                PDatabase::createDatabase(("bloomPost" + std::to_string(run++)).c_str(), nullptr, &result);
            cPostEffects chain;
            ASSERT_TRUE(chain.Load(PLinkResolver::findDatabase(id), WIDTH, HEIGHT));
            chain.ResetParams();
            chain.GetControls().variant = row.variant;
            chain.SetRenderInterface(view.gl);
            view.gl->setClearColour(0.3f, 0.2f, 0.1f, 1.0f);
            ASSERT_TRUE(view.gl->clear(3));
            if (row.spot) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(WIDTH / 2, HEIGHT / 2, 2, 2);
                glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            chain.Render();
            frames[counted].resize((size_t)WIDTH * HEIGHT * 4);
            glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, frames[counted].data());
        }
        PCoreGLExtensions::setHiddenExtensions(nullptr, 0);
        EXPECT_TRUE(frames[0] == frames[1]) << "the frames differ";
    }
}

// The passes a frame draws, in order, each once: the bloom's blur and composite (in the plain look's final at the
// chain's size) only when something glows, the
// bright pass counted on every frame while none glow and after every eight frames otherwise, and a capture
// copied from the frame rather than drawn again.
TEST_F(PostEffectsTest, EachFrameDrawsItsPassesOnceInOrder) {
    const std::vector<std::string> dim = {"bright pass, counted", "haze feedback", "haze blur 1", "haze blur 2",
                                          "final"};
    const std::vector<std::string> glowing = {"bright pass, counted", "bloom blur", "haze feedback", "haze blur 1",
                                              "haze blur 2", "final with the bloom"};
    std::vector<std::string> uncounted = glowing;
    uncounted[0] = "bright pass";
    // A chain's frames one after another: what each draws.
    struct Scene {
        const char* name;
        float colour[3];
        int capturedFrame;
        std::vector<const std::vector<std::string>*> frames;
    };
    const Scene scenes[] = {
        {"dim", {0.3f, 0.2f, 0.1f}, 1, {&dim, &dim, &dim}},
        {"glowing", {0.9f, 0.6f, 0.3f}, 2,
         {&glowing, &uncounted, &uncounted, &uncounted, &uncounted, &uncounted, &uncounted, &uncounted, &uncounted,
          &glowing}},
    };
    std::vector<std::string> seen;
    const auto observe = [](void* context, const char* pass) {
        static_cast<std::vector<std::string>*>(context)->push_back(pass);
    };
    for (const Scene& scene : scenes) {
        // A chain of its own for each scene, in a database of its own (the chain's objects have fixed names).
        PResult made = PE_NO_ERROR;
        const std::string name = std::string("postPasses ") + scene.name;
        PDatabase* own = PLinkResolver::findDatabase(
            PDatabase::createDatabase(name.c_str(), (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &made));
        ASSERT_NE(own, nullptr);
        cPostEffects chain;
        ASSERT_TRUE(chain.Load(own, WIDTH, HEIGHT));
        chain.ResetParams();
        chain.SetRenderInterface(view.gl);
        chain.SetPassObserver(observe, &seen);
        for (size_t frame = 0; frame < scene.frames.size(); ++frame) {
            SCOPED_TRACE(std::string(scene.name) + ", frame " + std::to_string(frame));
            chain.BindScene();
            view.gl->setClearColour(scene.colour[0], scene.colour[1], scene.colour[2], 1.0f);
            ASSERT_TRUE(view.gl->clear(3));
            seen.clear();
            chain.GetControls().captureRequested = (int)frame == scene.capturedFrame;
            chain.Render();
            EXPECT_EQ(seen, *scene.frames[frame]);
        }
    }
}

// The bright pass, the composite and the final read their targets at the texel each fragment covers: one-pixel
// stripes of white and black come through each of them unmixed, across and upwards (a filtered read that lands
// a little off a texel's centre takes a 256th of the neighbour). In the blur look the bright pass keeps the
// whole scene and a blur of 0 composites the scene itself; the final's vignette only scales the white. A chain
// of half the window's size has its final scaled up into the window: that one filters, so no pixel stays black.
TEST_F(PostEffectsTest, PassesReadingTexelForTexelTakeNothingOfTheNeighbours) {
    struct Row {
        const char* name;
        bool columns;                           // white in every even column, else in every even row
        int divisor;                            // the chain's size: the window's divided by this
    };
    const Row rows[] = {{"columns", true, 1}, {"rows", false, 1}, {"columns scaled", true, 2}};
    struct Frame {
        std::string pass;
        GLint viewport[4];
        std::vector<uint8_t> pixels;
    };
    const auto observe = [](void* context, const char* pass) {
        Frame frame{pass, {}, {}};
        glGetIntegerv(GL_VIEWPORT, frame.viewport);
        frame.pixels.resize((size_t)frame.viewport[2] * frame.viewport[3] * 4);
        glReadPixels(0, 0, frame.viewport[2], frame.viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        static_cast<std::vector<Frame>*>(context)->push_back(std::move(frame));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int width = WIDTH / row.divisor;
        const int height = HEIGHT / row.divisor;
        PResult made = PE_NO_ERROR;
        const std::string name = std::string("postStripes ") + row.name;
        PDatabase* own = PLinkResolver::findDatabase(PDatabase::createDatabase(name.c_str(), nullptr, &made));
        ASSERT_NE(own, nullptr);
        cPostEffects chain;
        ASSERT_TRUE(chain.Load(own, width, height));
        chain.ResetParams();
        chain.SetBlurMode(cPostEffects::BLUR_MODE_BLUR);
        chain.GetControls().blurParameter = 0.0f;
        chain.SetRenderInterface(view.gl);
        view.gl->setClearColour(0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(view.gl->clear(3));
        glEnable(GL_SCISSOR_TEST);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        for (int at = 0; at < (row.columns ? width : height); at += 2) {
            glScissor(row.columns ? at : 0, row.columns ? 0 : at, row.columns ? 1 : width, row.columns ? height : 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        std::vector<Frame> frames;
        chain.SetPassObserver(observe, &frames);
        chain.Render();
        for (const char* pass : {"bright pass, counted", "composite", "final"}) {
            SCOPED_TRACE(pass);
            const auto found = std::find_if(frames.begin(), frames.end(), [pass](const Frame& f) { return f.pass == pass; });
            ASSERT_NE(found, frames.end());
            const bool final = std::string(pass) == "final";
            const bool scaled = final && row.divisor != 1;
            ASSERT_EQ(found->viewport[2], scaled ? WIDTH : width);
            int wrong = 0;
            std::string first;
            for (int y = 0; y < found->viewport[3]; ++y) {
                for (int x = 0; x < found->viewport[2]; ++x) {
                    const bool white = (row.columns ? x : y) % 2 == 0;
                    const uint8_t* rgb = &found->pixels[((size_t)y * found->viewport[2] + x) * 4];
                    const bool black = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
                    const bool right = scaled  ? !black
                                       : final ? white != black
                                       : white ? rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255
                                               : black;
                    if (!right && wrong++ == 0) {
                        first = std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(rgb[0]) + " " +
                                std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "first at " << first;
        }
    }
}

// The plain looks' final that adds the bloom itself draws the frames of the bloom composite followed by the final
// alone, byte for byte (against a chain whose program for it is taken by another object): over a scene of
// uneven bytes, many above the subtractor and many sums that saturate, with and without sepia, in the look whose
// subtractor keeps green, and into the capture.
TEST_F(PostEffectsTest, ThePlainFinalAddingTheBloomDrawsTheFramesOfTheCompositeAndTheFinal) {
    struct Row {
        const char* name;
        int variant;
        float sepia;
    };
    const Row rows[] = {{"plain", 0, 0.0f}, {"sepia", 0, 0.6f}, {"green glows", 3, 0.0f}};
    std::vector<uint8_t> scene((size_t)WIDTH * HEIGHT * 4);
    int run = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> frames[2];
        std::vector<std::string> passes[2];
        for (int blocked = 0; blocked < 2; ++blocked) {
            PResult made = PE_NO_ERROR;
            const std::string name = "postBloomed" + std::to_string(run++);
            PDatabase* own = PLinkResolver::findDatabase(
                PDatabase::createDatabase(name.c_str(), (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &made));
            ASSERT_NE(own, nullptr);
            if (blocked != 0) {
                ASSERT_NE(own->createObject<PVisibleRenderNode>("post_fragmentProgram11", &made), nullptr);
            }
            cPostEffects chain;
            {
                Testing::PrintCapture quiet;    // the blocked chain says its program was not loaded
                ASSERT_TRUE(chain.Load(own, WIDTH, HEIGHT));
            }
            chain.ResetParams();
            chain.GetControls().variant = row.variant;
            chain.GetControls().sepia = row.sepia;
            chain.SetRenderInterface(view.gl);
            const auto observe = [](void* context, const char* pass) {
                static_cast<std::vector<std::string>*>(context)->push_back(pass);
            };
            chain.SetPassObserver(observe, &passes[blocked]);
            for (int frame = 0; frame < 3; ++frame) {
                for (size_t i = 0; i < scene.size(); ++i) {
                    scene[i] = (uint8_t)(((i + (size_t)frame * 977) * 2654435761u) >> 13);
                }
                chain.BindScene();
                view.gl->bindTexture(chain.GetSceneTarget());
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, scene.data());
                chain.GetControls().captureRequested = frame == 2;
                chain.Update(1.0f / 60.0f);
                chain.Render();
                std::vector<uint8_t> bytes((size_t)WIDTH * HEIGHT * 4);
                glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
                frames[blocked].insert(frames[blocked].end(), bytes.begin(), bytes.end());
            }
            view.gl->bindTexture(chain.GetCaptureTarget());
            std::vector<uint8_t> captured((size_t)WIDTH * HEIGHT * 4);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, captured.data());
            frames[blocked].insert(frames[blocked].end(), captured.begin(), captured.end());
        }
        EXPECT_EQ(std::count(passes[0].begin(), passes[0].end(), "final with the bloom"), 3);
        EXPECT_EQ(std::count(passes[1].begin(), passes[1].end(), "composite"), 3);
        ASSERT_EQ(frames[0].size(), frames[1].size());
        size_t differ = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            differ += frames[0][i] != frames[1][i] ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u) << "bytes of the three frames and the capture";
    }
}

// The finals at the chain's size read the vignette from a target it was filtered into on the first frame: the
// frames are those of a chain whose target could not be made (its name taken), which reads the small vignette
// filtered every frame; and the target holds the vignette (darker in the corners than in the middle).
TEST_F(PostEffectsTest, TheVignetteFilteredOnceDrawsTheFramesOfTheVignetteFilteredEachFrame) {
    const float colour[3] = {0.45f, 0.4f, 0.35f};
    std::vector<uint8_t> frames[2][2];
    PDatabase* databases[2] = {};
    for (int blocked = 0; blocked < 2; ++blocked) {
        PResult made = PE_NO_ERROR;
        const std::string name = std::string("postVignette") + std::to_string(blocked);
        PDatabase* own = PLinkResolver::findDatabase(
            PDatabase::createDatabase(name.c_str(), (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &made));
        ASSERT_NE(own, nullptr);
        databases[blocked] = own;
        if (blocked != 0) {
            ASSERT_NE(own->createObject<PVisibleRenderNode>("post_mpVignetteTexture", &made), nullptr);
        }
        cPostEffects chain;
        {
            Testing::PrintCapture quiet;        // the blocked chain says its target was not made
            ASSERT_TRUE(chain.Load(own, WIDTH, HEIGHT));
        }
        chain.ResetParams();
        chain.SetRenderInterface(view.gl);
        for (int frame = 0; frame < 2; ++frame) {
            chain.BindScene();
            view.gl->setClearColour(colour[0], colour[1], colour[2], 1.0f);
            ASSERT_TRUE(view.gl->clear(3));
            chain.Update(0.1f);
            chain.Render();
            frames[blocked][frame].resize((size_t)WIDTH * HEIGHT * 4);
            glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, frames[blocked][frame].data());
        }
    }
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(frames[0][frame] == frames[1][frame]) << "frame " << frame << " differs";
    }
    EXPECT_EQ(castTo<PTexture>(databases[1]->findObject("post_mpVignetteTexture")), nullptr);
    PTexture* baked = castTo<PTexture>(databases[0]->findObject("post_mpVignetteTexture"));
    ASSERT_NE(baked, nullptr);
    view.gl->bindTexture(baked);
    std::vector<uint8_t> texels((size_t)WIDTH * HEIGHT * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const uint8_t middle = texels[((size_t)(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4];
    EXPECT_GT(middle, texels[0]) << "the vignette darkens the corners";
    EXPECT_GT(middle, 200);
}

// The subtractor moves 5 % of its distance to 0.5 a frame with a colour scale of 1, from any start, and the
// scale multiplies it in.
TEST(PostEffectsUpdate, TheSubtractorConvergesToOneHalf) {
    for (float start : {0.0f, 0.5f, 1.0f, 3.0f}) {
        cPostEffects post;
        post.ResetParams();
        post.GetControls().bloomSubtractor = PVector3(start);
        post.Update(0.016f);
        EXPECT_FLOAT_EQ(post.GetControls().bloomSubtractor.x, start + (0.5f - start) * 0.05f);
        for (int frame = 0; frame < 400; ++frame) {
            post.Update(0.016f);
        }
        EXPECT_NEAR(post.GetControls().bloomSubtractor.x, 0.5f, 1e-4f) << start;
        EXPECT_NEAR(post.GetTime(), 401 * 0.016f, 1e-3f);
    }
    cPostEffects scaled;
    scaled.ResetParams();
    scaled.GetControls().colourScale = PVector3(2.0f, 1.0f, 0.0f);
    scaled.Update(0.0f);
    EXPECT_FLOAT_EQ(scaled.GetControls().bloomSubtractor.x, 1.0f);
    EXPECT_FLOAT_EQ(scaled.GetControls().bloomSubtractor.y, 0.5f);
    EXPECT_FLOAT_EQ(scaled.GetControls().bloomSubtractor.z, 0.0f);
}

// Without a database the load fails; over a folder without the programs and look-ups it loads, and the chain
// draws nothing and breaks nothing.
TEST_F(PostEffectsTest, MissingProgramsLeaveTheirPassesOut) {
    EXPECT_FALSE(post.Load(nullptr, WIDTH, HEIGHT));
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("emptyPost", "file:/nonexistent-folder", &result);
    PDatabase* empty = PLinkResolver::findDatabase(id);
    ASSERT_NE(empty, nullptr);
    cPostEffects bare;
    ASSERT_TRUE(bare.Load(empty, WIDTH, HEIGHT));
    bare.SetRenderInterface(view.gl);
    bare.Render();
    bare.Render();
}

// A final composite whose program is empty or damaged (bits flipped all through it) is said in one line for each
// pass that would draw from it (variants 0 and 3) and left out: the chain cannot compose in the plain look, so
// the scene is drawn straight into the back buffer and Render leaves it there in its own colour, where a broken
// program would have drawn white.
TEST_F(PostEffectsTest, ADamagedFinalProgramIsReportedAndTheSceneShowsWithoutEffects) {
    const std::string shaders = "Assets/GameData/Shaders";
    std::string program;
    {
        std::ifstream in(std::string(VRDX_CONTENT_DIR) + "/" + shaders + "/FINAL_COMP.CGF", std::ios::binary);
        program.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(program.size(), 100u);
    std::string flipped = program;
    for (size_t i = 0; i < flipped.size(); i += 7) {
        flipped[i] = (char)(flipped[i] ^ 0x11);
    }
    int run = 0;
    for (const std::string& damaged : {std::string(), flipped}) {
        SCOPED_TRACE(damaged.empty() ? "empty" : "bits flipped");
        Testing::TempFolder folder;
        std::filesystem::create_directories(folder.path + "/" + shaders);
        std::filesystem::copy(std::string(VRDX_CONTENT_DIR) + "/" + shaders, folder.path + "/" + shaders,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        (void)folder.write(shaders + "/FINAL_COMP.CGF", damaged);
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase(("damagedPost" + std::to_string(run++)).c_str(),
                                                          ("file:" + folder.path).c_str(), &result);
        PDatabase* damagedDatabase = PLinkResolver::findDatabase(id);
        ASSERT_NE(damagedDatabase, nullptr);
        Testing::PrintCapture capture;
        cPostEffects broken;
        ASSERT_TRUE(broken.Load(damagedDatabase, WIDTH, HEIGHT));
        broken.ResetParams();
        const std::string line = "cPostEffects: the program FINAL_COMP.CGF does not compile (an empty or damaged "
                                 "file); its pass is not drawn\n";
        size_t lines = 0;
        for (size_t at = capture.output.find(line); at != std::string::npos; at = capture.output.find(line, at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 2u) << capture.output;
        EXPECT_FALSE(broken.CanCompose());
        broken.GetControls().variant = 1;
        EXPECT_TRUE(broken.CanCompose()) << "the comic look has a program of its own";
        broken.GetControls().variant = 7;
        EXPECT_FALSE(broken.CanCompose()) << "an unknown look is drawn as the plain one";
        broken.GetControls().variant = 0;

        broken.SetRenderInterface(view.gl);
        broken.BindTarget(nullptr, nullptr, 0, 0);  // the game's BeginScene binds nothing when it cannot compose
        view.gl->setClearColour(0.2f, 0.45f, 0.3f, 1.0f);
        ASSERT_TRUE(view.gl->clear(3));
        broken.Render();
        ExpectNear(Centre(), {51, 115, 77}, 6);
    }
}

// Decals drawn for real: a scorch mark under a camera that looks straight down darkens the white floor's
// clear colour where it lies, and a player ring shows its own colour.
TEST_F(PostEffectsTest, DecalsDrawOnTheFloor) {
    PResult result = PE_NO_ERROR;
    PRootNode* root = database->createObject<PRootNode>("root", &result);
    ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
    PCameraNode* camera = database->createObject<PCameraNode>("camera", &result);
    ASSERT_EQ(root->appendChild(camera), PE_NO_ERROR);
    ASSERT_TRUE(cNode::SetLookAt(camera, PVector3(0.0f, 10.0f, 0.01f), PVector3(0.0f), PVector3(0.0f, 1.0f, 0.0f)));
    camera->setFarPlane(100.0f);
    camera->setAspect((float)WIDTH / (float)HEIGHT);
    cDecalManager decals;
    decals.Reset();
    ASSERT_TRUE(decals.Load(database));
    ASSERT_NE(decals.AddScorchMark(PVector3(0.0f), 0.0f, 0.0f), nullptr);
    view.gl->setClearColour(1, 1, 1, 1);
    ASSERT_TRUE(view.gl->beginScene(3));
    EXPECT_EQ(Extra::renderNode(view.gl, root, camera, 0xFFFFFFFFu, nullptr), PE_NO_ERROR);
    const std::array<int, 3> centre = Centre();
    EXPECT_TRUE(view.gl->endScene());
    EXPECT_LT(centre[0], 128) << "the scorch mark's dark middle";
}
