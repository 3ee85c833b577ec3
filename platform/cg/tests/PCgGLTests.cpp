#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <memory>

#include "platform/cg/PCgGL.h"
#include "platform/cg/PCgRuntime.h"
#include "platform/gl/PSDLGLContext.h"

using namespace VRDX;

namespace {

const char TINT_VERTEX[] = R"CG(
struct VOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VOut main(float3 position : POSITION, float2 uv : TEXCOORD0, uniform float4x4 modelViewProj)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(position, 1.0));
    OUT.uv = uv;
    return OUT;
}
)CG";

const char TINT_FRAGMENT[] = R"CG(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D picture, uniform float3 tint, uniform float fade) : COLOR
{
    return tex2D(picture, uv) * float4(tint, 1.0) * fade;
}
)CG";

// Generic attributes: a colour through TANGENT (attribute 14), with an instance offset through ATTR3.
const char ATTRIBUTE_VERTEX[] = R"CG(
struct VOut { float4 position : POSITION; float4 colour : COLOR0; };
VOut main(float2 position : POSITION, float4 paint : TANGENT, float4 offset : ATTR3)
{
    VOut OUT;
    OUT.position = float4(position + offset.xy, 0.0, 1.0);
    OUT.colour = paint;
    return OUT;
}
)CG";

// Two textures on two units, each read through its own coordinate set.
const char TWO_UNIT_VERTEX[] = R"CG(
struct VOut { float4 position : POSITION; float2 uv : TEXCOORD0; float2 uv2 : TEXCOORD1; };
VOut main(float3 position : POSITION, float2 uv : TEXCOORD0, float2 uv2 : TEXCOORD1)
{
    VOut OUT;
    OUT.position = float4(position, 1.0);
    OUT.uv = uv;
    OUT.uv2 = uv2;
    return OUT;
}
)CG";

const char TWO_UNIT_FRAGMENT[] = R"CG(
float4 main(float2 uv : TEXCOORD0, float2 uv2 : TEXCOORD1, uniform sampler2D first, uniform sampler2D second) : COLOR
{
    return tex2D(first, uv) * tex2D(second, uv2);
}
)CG";

constexpr int SIZE = 32;

class CgGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        openWindow();
        ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
        context = cgCreateContext();
        glViewport(0, 0, SIZE, SIZE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        while (cgGetError() != CG_NO_ERROR) {
        }
    }
    void TearDown() override {
        cgDestroyContext(context);
        window.reset();
    }
    // A window of SIZE with its own GL context; the one before goes first.
    void openWindow() {
        window.reset();
        PSDLGLSettings settings;
        settings.width = SIZE;
        settings.height = SIZE;
        window.reset(PSDLGLContext::create(settings));
    }
    CGprogram load(const char* text, CGprofile profile) {
        CGprogram program = cgCreateProgram(context, CG_SOURCE, text, profile, "main", nullptr);
        EXPECT_NE(program, nullptr) << cgGetLastListing(context);
        cgGLLoadProgram(program);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << cgGLGetProgramLoadLog(program);
        EXPECT_TRUE(cgGLIsProgramLoaded(program));
        return program;
    }
    static std::array<uint8_t, 4> pixel(int x, int y) {
        std::array<uint8_t, 4> rgba = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    std::unique_ptr<PSDLGLContext> window;
    CGcontext context = nullptr;
};

TEST_F(CgGLTest, TwoProgramsDrawATexturedTintedQuadAndFixedFunctionReturnsAfterwards) {
    CGprogram vertex = load(TINT_VERTEX, CG_PROFILE_ARBVP1);
    CGprogram fragment = load(TINT_FRAGMENT, CG_PROFILE_ARBFP1);
    ASSERT_TRUE(cgGLIsProgramLoaded(vertex) && cgGLIsProgramLoaded(fragment));

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The left half of the window: x from -1 to 0.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float quad[4][5] = {{-1, -1, 0, 0, 0}, {0, -1, 0, 1, 0}, {0, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
    CGparameter position = cgGetNamedParameter(vertex, "position");
    CGparameter uv = cgGetNamedParameter(vertex, "uv");
    cgGLSetParameterPointer(position, 3, GL_FLOAT, sizeof(quad[0]), &quad[0][0]);
    cgGLSetParameterPointer(uv, 2, GL_FLOAT, sizeof(quad[0]), &quad[0][3]);
    cgGLEnableClientState(position);
    cgGLEnableClientState(uv);
    cgGLSetMatrixParameterfc(cgGetNamedParameter(vertex, "modelViewProj"), identity);
    const float tint[4] = {1.0f, 0.5f, 0.0f, 99.0f}; // a float3 takes the first three
    cgGLSetParameter4fv(cgGetNamedParameter(fragment, "tint"), tint);
    cgGLSetParameter1f(cgGetNamedParameter(fragment, "fade"), 1.0f);
    CGparameter picture = cgGetNamedParameter(fragment, "picture");
    cgGLSetTextureParameter(picture, texture);
    EXPECT_EQ(cgGLGetTextureParameter(picture), texture);

    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    glActiveTexture(GL_TEXTURE3);
    cgGLEnableTextureParameter(picture);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3) << "the active unit is restored";
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    cgGLApplyHeldStates();
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0) << "programs run through the pipeline only";
    EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), (GLint)cgGLGetPipeline());

    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    std::array<uint8_t, 4> inside = pixel(8, 16);
    EXPECT_EQ(inside[0], 255);
    EXPECT_NEAR(inside[1], 128, 1);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(pixel(24, 16)[0], 0) << "the right half stays clear";

    // A value changed while bound reaches the program at once.
    cgGLSetParameter1f(cgGetNamedParameter(fragment, "fade"), 0.5f);
    cgGLApplyHeldStates();
    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_NEAR(pixel(8, 16)[0], 128, 1);

    // Without the texture the sampler reads nothing.
    cgGLDisableTextureParameter(picture);
    glClear(GL_COLOR_BUFFER_BIT);
    cgGLApplyHeldStates();
    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_EQ(pixel(8, 16)[0], 0);

    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
    cgGLApplyHeldStates();
    EXPECT_NE(integer(GL_PROGRAM_PIPELINE_BINDING), 0) << "the fragment profile is still enabled";
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    cgGLDisableProfile(CG_PROFILE_ARBFP1);
    cgGLApplyHeldStates();
    EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), 0);
    cgGLDisableClientState(position);
    cgGLDisableClientState(uv);
    cgGLApplyHeldStates();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

    // Fixed function again: a plain coloured quad.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0, 0, 1, 1);
    cgGLApplyHeldStates();
    glBegin(GL_QUADS);
    glVertex2f(0, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    EXPECT_EQ(pixel(24, 16)[2], 255);
    glDeleteTextures(1, &texture);
}

TEST_F(CgGLTest, GenericAttributesArraysAndPerDrawValues) {
    CGprogram vertex = load(ATTRIBUTE_VERTEX, CG_PROFILE_ARBVP1);
    CGparameter position = cgGetNamedParameter(vertex, "position");
    CGparameter paint = cgGetNamedParameter(vertex, "paint");
    CGparameter offset = cgGetNamedParameter(vertex, "offset");
    ASSERT_EQ(cgGetParameterResource(paint), CG_ATTR0 + 14);

    // A small quad at the lower left corner, drawn twice with two offsets.
    const float corners[4][2] = {{-1, -1}, {-0.5f, -1}, {-0.5f, -0.5f}, {-1, -0.5f}};
    const uint8_t paints[4][4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    cgGLSetParameterPointer(position, 2, GL_FLOAT, 0, corners);
    cgGLSetParameterPointer(paint, 4, GL_UNSIGNED_BYTE, 0, paints); // normalised: 255 is 1.0
    cgGLEnableClientState(position);
    cgGLEnableClientState(paint);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    for (float x : {0.0f, 1.5f}) {
        const float shift[4] = {x, 0, 0, 0};
        cgGLSetParameter4fv(offset, shift);
        cgGLApplyHeldStates();
        glDrawArrays(GL_QUADS, 0, 4);
    }
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(pixel(4, 4)[1], 255);
    EXPECT_EQ(pixel(28, 4)[1], 255) << "the second copy, moved by its own value";
    EXPECT_EQ(pixel(16, 4)[1], 0);
    cgGLDisableClientState(paint);
    cgGLDisableClientState(position);
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
}

// An array switched off stays on in GL until the switches are applied (as before a draw), and one switched on
// again before that never goes off; applied, a draw takes the input's per-draw value instead of the array.
TEST_F(CgGLTest, ArraysSwitchedOffGoOffInGLWhenApplied) {
    CGprogram vertex = load(ATTRIBUTE_VERTEX, CG_PROFILE_ARBVP1);
    CGparameter position = cgGetNamedParameter(vertex, "position");
    CGparameter paint = cgGetNamedParameter(vertex, "paint");
    CGparameter offset = cgGetNamedParameter(vertex, "offset");
    const GLuint paintArray = (GLuint)(cgGetParameterResource(paint) - CG_ATTR0);
    const auto getVertexAttribiv = (PFNGLGETVERTEXATTRIBIVPROC)window->getProcAddress("glGetVertexAttribiv");
    ASSERT_NE(getVertexAttribiv, nullptr);
    const auto paintOn = [paintArray, getVertexAttribiv] {
        GLint on = 0;
        getVertexAttribiv(paintArray, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on != 0;
    };
    const float window[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const uint8_t green[4][4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    cgGLSetParameterPointer(position, 2, GL_FLOAT, 0, window);
    cgGLSetParameterPointer(paint, 4, GL_UNSIGNED_BYTE, 0, green);
    cgGLEnableClientState(position);
    cgGLEnableClientState(paint);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    const float still[4] = {0, 0, 0, 0};
    cgGLSetParameter4fv(offset, still);

    struct Case {
        const char* what;
        bool paintOnAgain, positionOnAgain;
    };
    for (const Case& c : {Case{"both off", false, false}, Case{"paint on again", true, false},
                          Case{"position on again", false, true}, Case{"both on again", true, true}}) {
        cgGLDisableClientState(paint);
        cgGLDisableClientState(position);
        EXPECT_TRUE(paintOn() && glIsEnabled(GL_VERTEX_ARRAY)) << c.what << ": held on until applied";
        if (c.paintOnAgain) {
            cgGLEnableClientState(paint);
        }
        if (c.positionOnAgain) {
            cgGLEnableClientState(position);
        }
        cgGLApplyHeldStates();
        EXPECT_EQ(paintOn(), c.paintOnAgain) << c.what;
        EXPECT_EQ((bool)glIsEnabled(GL_VERTEX_ARRAY), c.positionOnAgain) << c.what;
        cgGLEnableClientState(paint);
        cgGLEnableClientState(position);
        EXPECT_TRUE(paintOn() && glIsEnabled(GL_VERTEX_ARRAY)) << c.what << ": on again";
    }

    // The paint's array off, the draw takes its per-draw value: red.
    const float red[4] = {1, 0, 0, 1};
    cgGLDisableClientState(paint);
    cgGLSetParameter4fv(paint, red);
    cgGLApplyHeldStates();
    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(pixel(16, 16)[0], 255);
    EXPECT_EQ(pixel(16, 16)[1], 0);
    cgGLDisableClientState(position);
    cgGLApplyHeldStates();
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
}

// Programs bound, unbound and their profiles switched reach GL's pipeline only when applied: a pass that leaves
// its programs and the next that takes them again change nothing in GL, a stage's new program does, also
// after a program the pipeline held was deleted.
TEST_F(CgGLTest, ProgramSwitchesReachThePipelineWhenApplied) {
    CGprogram vertex = load(TINT_VERTEX, CG_PROFILE_ARBVP1);
    CGprogram fragment = load(TINT_FRAGMENT, CG_PROFILE_ARBFP1);
    CGprogram other = load(TWO_UNIT_FRAGMENT, CG_PROFILE_ARBFP1);
    auto pipelineStage = (PFNGLGETPROGRAMPIPELINEIVPROC)window->getProcAddress("glGetProgramPipelineiv");
    ASSERT_NE(pipelineStage, nullptr);
    auto stage = [&](GLenum which) {
        GLint name = 0;
        pipelineStage(cgGLGetPipeline(), which, &name);
        return (GLuint)name;
    };
    auto bindBoth = [&](CGprogram second) {
        cgGLEnableProfile(CG_PROFILE_ARBVP1);
        cgGLBindProgram(vertex);
        cgGLEnableProfile(CG_PROFILE_ARBFP1);
        cgGLBindProgram(second);
    };
    auto leaveBoth = [] {
        for (CGprofile profile : {CG_PROFILE_ARBVP1, CG_PROFILE_ARBFP1}) {
            cgGLUnbindProgram(profile);
            cgGLDisableProfile(profile);
        }
    };
    bindBoth(fragment);
    EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), 0) << "nothing in GL before it is applied";
    cgGLApplyHeldStates();
    EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), (GLint)cgGLGetPipeline());
    EXPECT_EQ(stage(GL_VERTEX_SHADER), cgGLGetProgramName(vertex));
    EXPECT_EQ(stage(GL_FRAGMENT_SHADER), cgGLGetProgramName(fragment));

    struct Case {
        const char* what;
        bool leave;           // the pass leaves its programs (fixed function in between when applied there)
        bool applyBetween;
        CGprogram next;       // the next pass's fragment program
    };
    for (const Case& c : {Case{"the same programs again", true, false, fragment},
                          Case{"the same after fixed function", true, true, fragment},
                          Case{"another fragment program", true, false, other},
                          Case{"back to the first", false, false, fragment}}) {
        if (c.leave) {
            leaveBoth();
        }
        if (c.applyBetween) {
            cgGLApplyHeldStates();
            EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), 0) << c.what << ": fixed function when applied";
        }
        bindBoth(c.next);
        cgGLApplyHeldStates();
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << c.what;
        EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), (GLint)cgGLGetPipeline()) << c.what;
        EXPECT_EQ(stage(GL_VERTEX_SHADER), cgGLGetProgramName(vertex)) << c.what;
        EXPECT_EQ(stage(GL_FRAGMENT_SHADER), cgGLGetProgramName(c.next)) << c.what;
    }

    // The fragment program deleted while the unbound pipeline still holds it, then one made in its place.
    leaveBoth();
    cgGLApplyHeldStates();
    cgDestroyProgram(fragment);
    CGprogram remade = load(TINT_FRAGMENT, CG_PROFILE_ARBFP1);
    bindBoth(remade);
    cgGLApplyHeldStates();
    EXPECT_EQ(stage(GL_FRAGMENT_SHADER), cgGLGetProgramName(remade));
    leaveBoth();
    cgGLApplyHeldStates();
    EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), 0);
}

// The second sampler and the second coordinate set reach unit 1, whichever unit is active.
TEST_F(CgGLTest, SamplersAndCoordinateSetsReachTheirOwnUnits) {
    CGprogram vertex = load(TWO_UNIT_VERTEX, CG_PROFILE_ARBVP1);
    CGprogram fragment = load(TWO_UNIT_FRAGMENT, CG_PROFILE_ARBFP1);
    CGparameter first = cgGetNamedParameter(fragment, "first");
    CGparameter second = cgGetNamedParameter(fragment, "second");
    ASSERT_EQ(cgGetParameterResource(second) - cgGetParameterResource(first), 1);

    // first: white; second: red on the left, green on the right.
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t redGreen[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    for (int i = 0; i < 2; i++) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, i == 0 ? 1 : 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     i == 0 ? white : redGreen);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // The whole window; the first set reads the left texel, the second the right one.
    const float quad[4][7] = {{-1, -1, 0, 0.25f, 0.5f, 0.75f, 0.5f},
                              {1, -1, 0, 0.25f, 0.5f, 0.75f, 0.5f},
                              {1, 1, 0, 0.25f, 0.5f, 0.75f, 0.5f},
                              {-1, 1, 0, 0.25f, 0.5f, 0.75f, 0.5f}};
    CGparameter position = cgGetNamedParameter(vertex, "position");
    CGparameter uv = cgGetNamedParameter(vertex, "uv");
    CGparameter uv2 = cgGetNamedParameter(vertex, "uv2");
    ASSERT_EQ(cgGetParameterResource(uv2), CG_TEXCOORD0 + 1);
    cgGLSetParameterPointer(position, 3, GL_FLOAT, sizeof(quad[0]), &quad[0][0]);
    cgGLSetParameterPointer(uv, 2, GL_FLOAT, sizeof(quad[0]), &quad[0][3]);
    cgGLSetParameterPointer(uv2, 2, GL_FLOAT, sizeof(quad[0]), &quad[0][5]);
    for (CGparameter input : {position, uv, uv2}) {
        cgGLEnableClientState(input);
    }
    cgGLSetTextureParameter(first, textures[0]);
    cgGLSetTextureParameter(second, textures[1]);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    glActiveTexture(GL_TEXTURE2);
    cgGLEnableTextureParameter(first);
    cgGLEnableTextureParameter(second);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE2) << "the active unit is left as it was";
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "nothing bound on the active unit";
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), (GLint)textures[1]);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), (GLint)textures[0]);

    cgGLApplyHeldStates();
    glDrawArrays(GL_QUADS, 0, 4);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    const std::array<uint8_t, 4> drawn = pixel(16, 16);
    EXPECT_EQ(drawn[0], 0) << "the second set read the right texel on unit 1";
    EXPECT_EQ(drawn[1], 255);

    // Disabled, the second sampler's unit holds nothing once applied before a draw of the program that reads
    // it; the first keeps its texture.
    cgGLDisableTextureParameter(second);
    cgGLDisableClientState(uv2);
    cgGLApplyHeldStates();
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), (GLint)textures[0]);
    glClientActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "the second set's array is off";
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "the first set's array stays on";

    cgGLDisableTextureParameter(first);
    cgGLDisableClientState(uv);
    cgGLDisableClientState(position);
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    cgGLDisableProfile(CG_PROFILE_ARBFP1);
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
    glDeleteTextures(2, textures);
}

// A program loaded in one context is not loaded in the next, even when that one is made where the first lived.
TEST_F(CgGLTest, ANewContextStartsWithoutTheOldContextsPrograms) {
    CGprogram vertex = load(TINT_VERTEX, CG_PROFILE_ARBVP1);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    const GLuint pipeline = cgGLGetPipeline();
    EXPECT_NE(pipeline, 0u);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
    openWindow();
    ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
    EXPECT_FALSE(cgGLIsProgramLoaded(vertex));
    EXPECT_EQ(cgGLGetProgramName(vertex), 0u);
    cgGLBindProgram(vertex);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
    CGprogram again = load(TINT_VERTEX, CG_PROFILE_ARBVP1);
    EXPECT_NE(cgGLGetProgramName(again), 0u);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(again);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    cgGLApplyHeldStates();
    EXPECT_EQ(integer(GL_PROGRAM_PIPELINE_BINDING), (GLint)cgGLGetPipeline());
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
}

// A value stored again with the same numbers reaches GL whenever the program may not hold it: a store made
// while no context was current was not sent, so the same numbers stored once the context is back are.
TEST_F(CgGLTest, TheSameValueStoredAgainReachesAProgramThatMissedIt) {
    CGprogram fragment = load(TINT_FRAGMENT, CG_PROFILE_ARBFP1);
    CGparameter fade = cgGetNamedParameter(fragment, "fade");
    ASSERT_NE(fade, nullptr);
    auto getUniformLocation = (PFNGLGETUNIFORMLOCATIONPROC)window->getProcAddress("glGetUniformLocation");
    auto getUniform = (PFNGLGETUNIFORMFVPROC)window->getProcAddress("glGetUniformfv");
    ASSERT_TRUE(getUniformLocation != nullptr && getUniform != nullptr);
    const GLuint name = cgGLGetProgramName(fragment);
    const GLint location = getUniformLocation(name, cgliteGetParameterSymbol(fade));
    ASSERT_GE(location, 0);
    auto held = [&] {
        GLfloat value = -1.0f;
        getUniform(name, location, &value);
        return value;
    };
    const struct {
        float value;
        bool contextCurrent; // while the value is stored
        float heldAfter;     // by the program, once the context is current again
    } steps[] = {
        {0.25f, true, 0.25f},
        {0.25f, true, 0.25f},  // the same numbers: nothing to send
        {0.5f, false, 0.25f},  // stored without a context: not sent
        {0.5f, true, 0.5f},    // the same numbers, but the program missed them
        {0.75f, true, 0.75f},
    };
    for (const auto& step : steps) {
        if (!step.contextCurrent) {
            window->release();
        }
        cgGLSetParameter1f(fade, step.value);
        if (!step.contextCurrent) {
            ASSERT_TRUE(window->makeCurrent());
        }
        EXPECT_EQ(held(), step.heldAfter) << "after storing " << step.value;
    }
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// A program loaded again in a new context is a new GL program: loading gives it every value stored before, and
// the values stored after reach it, not the program of the context that went.
TEST_F(CgGLTest, AProgramLoadedAgainInANewContextTakesItsValues) {
    CGprogram fragment = load(TINT_FRAGMENT, CG_PROFILE_ARBFP1);
    CGparameter fade = cgGetNamedParameter(fragment, "fade");
    CGparameter tint = cgGetNamedParameter(fragment, "tint");
    ASSERT_TRUE(fade != nullptr && tint != nullptr);
    cgGLSetParameter1f(fade, 0.25f);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    cgGLSetParameter4fv(tint, red);
    openWindow();
    ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
    cgGLLoadProgram(fragment);
    ASSERT_TRUE(cgGLIsProgramLoaded(fragment));
    auto getUniformLocation = (PFNGLGETUNIFORMLOCATIONPROC)window->getProcAddress("glGetUniformLocation");
    auto getUniform = (PFNGLGETUNIFORMFVPROC)window->getProcAddress("glGetUniformfv");
    ASSERT_TRUE(getUniformLocation != nullptr && getUniform != nullptr);
    const GLuint name = cgGLGetProgramName(fragment);
    auto held = [&](CGparameter parameter) {
        std::array<GLfloat, 4> value = {-1.0f, -1.0f, -1.0f, -1.0f};
        const GLint location = getUniformLocation(name, cgliteGetParameterSymbol(parameter));
        EXPECT_GE(location, 0);
        getUniform(name, location, value.data());
        return value;
    };
    EXPECT_EQ(held(fade)[0], 0.25f);
    EXPECT_EQ(held(tint)[0], 1.0f);
    EXPECT_EQ(held(tint)[1], 0.0f);
    cgGLSetParameter1f(fade, 0.5f);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    cgGLSetParameter4fv(tint, green);
    EXPECT_EQ(held(fade)[0], 0.5f);
    EXPECT_EQ(held(tint)[0], 0.0f);
    EXPECT_EQ(held(tint)[1], 1.0f);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(CgGLTest, ProfilesFailuresAndDestruction) {
    EXPECT_TRUE(cgGLIsProfileSupported(CG_PROFILE_ARBVP1));
    EXPECT_TRUE(cgGLIsProfileSupported(CG_PROFILE_ARBFP1));
    EXPECT_FALSE(cgGLIsProfileSupported(CG_PROFILE_VP40));
    EXPECT_FALSE(cgGLIsProfileSupported(CG_PROFILE_FP30));
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_VERTEX), CG_PROFILE_ARBVP1);
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_FRAGMENT), CG_PROFILE_ARBFP1);

    // GLSL that the driver refuses (a preprocessor line passes through to it) fails the load, logged.
    CGprogram broken = cgCreateProgram(context, CG_SOURCE, "#error refused\nfloat4 main() : COLOR { return 1.0; }",
                                       CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(broken, nullptr) << cgGetLastListing(context);
    const unsigned int alive = cgGLGetLoadedProgramCount();
    {
        cgGLLoadProgram(broken);
        EXPECT_EQ(cgGLGetLoadedProgramCount(), alive);
        EXPECT_EQ(cgGetError(), CG_PROGRAM_LOAD_ERROR);
        EXPECT_FALSE(cgGLIsProgramLoaded(broken));
        EXPECT_STRNE(cgGLGetProgramLoadLog(broken), "");
        cgGLBindProgram(broken);
        EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
    }

    // A program destroyed while its context is current leaves GL (and the count of those alive); one destroyed
    // later is only forgotten, and a new context starts with none alive.
    CGprogram vertex = load(TINT_VERTEX, CG_PROFILE_ARBVP1);
    const GLuint name = cgGLGetProgramName(vertex);
    ASSERT_NE(name, 0u);
    auto isProgram = (PFNGLISPROGRAMPROC)window->getProcAddress("glIsProgram");
    EXPECT_TRUE(isProgram(name));
    EXPECT_EQ(cgGLGetLoadedProgramCount(), alive + 1);
    cgGLLoadProgram(vertex); // loaded again: the old GL program goes
    EXPECT_EQ(cgGLGetLoadedProgramCount(), alive + 1);
    cgDestroyProgram(vertex);
    EXPECT_FALSE(isProgram(name));
    EXPECT_EQ(cgGLGetLoadedProgramCount(), alive);

    CGprogram survivor = load(TINT_VERTEX, CG_PROFILE_ARBVP1);
    window.reset();
    EXPECT_EQ(cgGLGetLoadedProgramCount(), 0u);
    cgDestroyProgram(survivor); // no context: nothing is called
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    openWindow();
    ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
    EXPECT_EQ(cgGLGetLoadedProgramCount(), 0u);
}

} // namespace
