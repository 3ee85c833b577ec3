/*
 * Checks how render states travel from a record to GL. Setters store their values in the record
 * and, stencil apart, hold them until applyHeldStates or a draw sends them; a pass can override
 * chosen states and later give them back to the record. The tests change states, send them, and
 * compare GL's own queries, pixels and stencil values with the expectation. Because unchanged
 * states are not sent twice, several tests disturb GL from outside, begin a scene or switch
 * contexts to see when sending must happen again.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderState.h"
#include "engine/render/interface/PPrimitive.h"
#include "testing/gl/GLTest.h"

namespace VRDX::Testing {

namespace {

// Gives the tests a viewport over the whole window and two helpers, one that draws with a chosen
// winding and one that reads the stencil buffer.
class RenderStateTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    }
    // A full-window quad at depth z, counter-clockwise (front-facing) or clockwise, in one colour.
    void drawQuad(float z, bool clockwise, const float colour[4], float left = -1, float right = 1) {
        // Both orders start at the lower left corner; ccw goes right first and cw goes up first,
        // which is what makes the face front or back. With left and right at -1 and 0 the quad
        // fills the left half of the window.
        const float ccw[16] = {left, -1, z, 1, right, -1, z, 1, right, 1, z, 1, left, 1, z, 1};
        const float cw[16] = {left, -1, z, 1, left, 1, z, 1, right, 1, z, 1, right, -1, z, 1};
        ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_QUADS, clockwise ? cw : ccw, colour, nullptr, 4, nullptr),
                  PE_NO_ERROR);
    }
    // The value stays 0 if the read fails, so the tests look for nonzero stencil numbers.
    static GLint stencilAt(int32_t x, int32_t y) {
        GLint value = 0;
        glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_INT, &value);
        return value;
    }
};

} // namespace

TEST_F(RenderStateTest, SettersReachGLWhenHeldStatesAreAppliedAndKeepTheRecord) {
    // A reference, so it shows each setter's effect as it happens; the copy taken near the end of
    // the test is what stays fixed.
    const PCoreGLRenderStates& record = getDefaultRenderStates();
    struct Case {
        const char* name;
        std::function<PResult()> set;
        std::function<void()> check;
    };
    // The cases run in order on one context and build on each other: "cull 0", for example,
    // expects the cull face that the earlier cull cases left in the record.
    const Case cases[] = {
        {"blend", [&] { return gl->setBlend(true, 6, 7); },
         [&] {
             EXPECT_TRUE(isEnabled(GL_BLEND));
             EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
             EXPECT_EQ(getInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
             // The record holds GL's own constants, not the codes the setters take; code 7 is
             // already translated here.
             EXPECT_EQ(record.blendDestination, (GLenum)GL_ONE_MINUS_SRC_ALPHA);
         }},
        {"alpha test", [&] { return gl->setAlphaTest(true, 4, 0.5f); },
         [&] {
             EXPECT_TRUE(isEnabled(GL_ALPHA_TEST));
             EXPECT_EQ(getInteger(GL_ALPHA_TEST_FUNC), GL_GREATER);
         }},
        {"alpha to coverage", [&] { return gl->setAlphaToCoverage(true, 3); },
         [&] { EXPECT_TRUE(isEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE)); }},
        {"blend equations", [&] { return gl->setBlendEquation(3, 4); },
         [&] {
             EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_MIN);
             EXPECT_EQ(getInteger(GL_BLEND_EQUATION_ALPHA), GL_MAX);
         }},
        {"depth test off keeps its function", [&] { return gl->setDepthTest(false, 7); },
         [&] {
             EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
             // Switching the test off must not lose the function that came with the call. It is
             // looked up in the record, as this says nothing about whether GL was told while the
             // test is off.
             EXPECT_EQ(record.depthFunction, (GLenum)GL_ALWAYS);
         }},
        {"depth mask", [&] { return gl->setDepthMask(false); },
         [&] { EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_FALSE); }},
        {"cull 1", [&] { return gl->setCullMode(1); },
         [&] {
             EXPECT_TRUE(isEnabled(GL_CULL_FACE));
             EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_BACK);
             EXPECT_EQ(getInteger(GL_FRONT_FACE), GL_CCW);
         }},
        {"cull 2: back faces of clockwise geometry", [&] { return gl->setCullMode(2); },
         [&] {
             // Mode 2 keeps culling GL_BACK and flips which winding counts as front, so
             // counter-clockwise faces are the ones removed.
             EXPECT_TRUE(isEnabled(GL_CULL_FACE));
             EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_BACK);
             EXPECT_EQ(getInteger(GL_FRONT_FACE), GL_CW);
         }},
        {"cull 0", [&] { return gl->setCullMode(0); },
         [&] {
             EXPECT_FALSE(isEnabled(GL_CULL_FACE));
             EXPECT_EQ(record.cullFace, (GLenum)GL_BACK);
         }},
        {"polygon mode", [&] { return gl->setPolygonMode(1); },
         [&] {
             // This query returns two values, for front and back, so a single GLint would be
             // overrun.
             GLint modes[2] = {};
             glGetIntegerv(GL_POLYGON_MODE, modes);
             EXPECT_EQ(modes[0], GL_LINE);
         }},
        {"polygon offset", [&] { return gl->setPolygonOffset(true, 2.0f, 3.0f); },
         [&] {
             EXPECT_TRUE(isEnabled(GL_POLYGON_OFFSET_FILL));
             GLfloat units = 0;
             glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
             EXPECT_EQ(units, 3.0f);
         }},
        {"colour mask", [&] { return gl->setColourMask(1, 0, 1, 0); },
         [&] {
             GLboolean mask[4] = {};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             // The length of 4 is needed because the expected bytes contain zeros; without it the
             // string would end after the first byte.
             EXPECT_EQ(std::string(mask, mask + 4), std::string("\1\0\1\0", 4));
         }},
        {"point size below the range", [&] { return gl->setPointSize(PCoreGLExtensions::pointSizeRange[0] / 2); },
         [&] {
             // Half the smallest supported size is raised to that minimum instead of being
             // refused.
             GLfloat size = 0;
             glGetFloatv(GL_POINT_SIZE, &size);
             EXPECT_EQ(size, PCoreGLExtensions::pointSizeRange[0]);
             EXPECT_FALSE(isEnabled(GL_VERTEX_PROGRAM_POINT_SIZE_ARB));
         }},
        {"point sprites on units 0 and 2", [&] { return gl->setPointSpriteCoordReplace(0x5); },
         [&] {
             // 0x5 has bits 0 and 2 set, so unit 1 in between must stay off. The query answers for
             // the active unit, hence the switch before each read and the return to unit 0
             // afterwards.
             for (GLint unit = 0; unit < 3; unit++) {
                 PCoreGLExtensions::entries.activeTexture(GL_TEXTURE0 + unit);
                 GLint replace = -1;
                 glGetTexEnviv(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, &replace);
                 EXPECT_EQ(replace, unit == 1 ? GL_FALSE : GL_TRUE) << unit;
             }
             PCoreGLExtensions::entries.activeTexture(GL_TEXTURE0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(), PE_NO_ERROR);
        // The setters just hold their values, so without this call the checks would see GL as it
        // was before.
        gl->applyHeldStates();
        c.check();
        // Reading the error also clears it, so an error shows up under the case that raised it.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    // Codes outside their tables change nothing.
    const PCoreGLRenderStates before = record;
    // Depth and cull are tried one past the highest code accepted above: 7 passes and 8 fails, 2
    // passes and 3 fails.
    EXPECT_EQ(gl->setBlend(true, 15, 0), PE_INVALID_VALUE);
    EXPECT_EQ(gl->setDepthTest(true, 8), PE_INVALID_VALUE);
    EXPECT_EQ(gl->setCullMode(3), PE_INVALID_VALUE);
    EXPECT_EQ(gl->setStencil(true, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), PE_INVALID_VALUE);
    // Comparing the whole record also catches a setter that stores its good arguments, such as the
    // enable flag, before it refuses the bad one.
    EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);
}

TEST_F(RenderStateTest, StencilIsTwoSidedAndModeOneUsesTheFrontForBoth) {
    gl->setClearStencil(0);
    gl->clear(2 | 8);
    const float white[4] = {1, 1, 1, 1};
    // Front faces write 1, back faces 2 (ALWAYS, REPLACE).
    ASSERT_EQ(gl->setStencil(true, 7, 1, 0xFF, 0, 0, 2, 0xFF, 7, 2, 0xFF, 0, 0, 2, 0xFF), PE_NO_ERROR);
    // The left half faces front and the right half faces back, so the probes at columns 10 and 50
    // each see one side's stencil operation.
    drawQuad(0, false, white, -1, 0);
    drawQuad(0, true, white, 0, 1);
    EXPECT_EQ(stencilAt(10, 10), 1);
    EXPECT_EQ(stencilAt(50, 10), 2);

    // A pass with stencil mode 1 gives both faces the front record.
    PCoreGLRenderStates pass;
    pass.stencilMode = 1;
    pass.front.function = GL_ALWAYS;
    pass.front.reference = 3;
    pass.front.pass = GL_REPLACE;
    pass.back.reference = 9; // not used in mode 1
    pass.back.pass = GL_REPLACE;
    // Keeps the mask of states overridden by the current pass; 0 means none are yet. Each switch
    // reads it to know what to give back and then stores the new mask.
    uintptr_t applied = 0;
    switchPassRenderStates(&applied, pass, STATE_STENCIL);
    // Nothing calls applyHeldStates after the switch, so it is this draw that sends the pass's
    // stencil.
    drawQuad(0, false, white, -1, 0);
    drawQuad(0, true, white, 0, 1);
    EXPECT_EQ(stencilAt(10, 10), 3);
    // The right half is back-facing, so a 9 here would mean the back record had been used after
    // all.
    EXPECT_EQ(stencilAt(50, 10), 3);

    ASSERT_EQ(gl->setStencil(false, 7, 0, 0xFF, 0, 0, 0, 0xFF, 7, 0, 0xFF, 0, 0, 0, 0xFF), PE_NO_ERROR);
    // Read straight after the setter, with no applyHeldStates in between: setStencil reaches GL at
    // once.
    EXPECT_FALSE(isEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(isEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT));
}

TEST_F(RenderStateTest, APassSwitchRestoresExactlyWhatTheNewPassDoesNotOverride) {
    // The default state, through the setters.
    ASSERT_EQ(gl->setBlend(false, 1, 0), PE_NO_ERROR);
    // These values are what a pass falls back to. Depth code 2 is the GL_LEQUAL that pass B is
    // expected to see again further down.
    ASSERT_EQ(gl->setDepthTest(true, 2), PE_NO_ERROR);
    ASSERT_EQ(gl->setCullMode(0), PE_NO_ERROR);
    gl->setClearColour(0, 0, 0, 1);
    gl->setClearDepth(1.0f);
    gl->clear(11);

    // Pass A: additive blending, culling of front faces, no depth test, stencil writing 5.
    PCoreGLRenderStates passA;
    passA.blend = 1;
    passA.blendSource = GL_ONE;
    passA.blendDestination = GL_ONE;
    passA.cull = 1;
    passA.cullFace = GL_FRONT;
    passA.depthTest = 0;
    passA.stencilMode = 1;
    passA.front.reference = 5;
    passA.front.pass = GL_REPLACE;
    // The mask decides which fields of the pass count. A field set without its bit has no effect,
    // and a bit without its field applies the field's default.
    const uint32_t maskA = STATE_BLEND | STATE_CULL | STATE_DEPTH_TEST | STATE_STENCIL;
    // Pass B: only depth writes off.
    PCoreGLRenderStates passB;
    passB.depthWrite = 0;
    const uint32_t maskB = STATE_DEPTH_WRITE;

    uintptr_t applied = 0;
    switchPassRenderStates(&applied, passA, maskA);
    EXPECT_EQ(applied, maskA);
    gl->applyHeldStates();
    EXPECT_TRUE(isEnabled(GL_BLEND));
    EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_FRONT);
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1};
    drawQuad(0.5f, false, grey); // front-facing: culled
    // The counter-clockwise quad is a front face, and front faces are culled, so the pixel is
    // still black.
    EXPECT_EQ(pixel(10, 10)[0], 0);
    drawQuad(0.5f, true, grey);
    drawQuad(0.9f, true, grey); // behind, but no depth test: adds up
    // Two additive layers of 0.25 give 0.5, or about 128. With the depth test on, the quad at 0.9
    // would have been rejected and the value would be 64.
    EXPECT_NEAR(pixel(10, 10)[0], 128, 1);
    // The quads drawn are clockwise, yet the front record's reference arrives, because stencil
    // mode 1 uses it for both faces.
    EXPECT_EQ(stencilAt(10, 10), 5);

    // Blend, cull, depth test and stencil are in the old mask but not in the new one, so they
    // return to the record's values, while depth writes are newly overridden.
    switchPassRenderStates(&applied, passB, maskB);
    EXPECT_EQ(applied, maskB);
    gl->applyHeldStates();
    EXPECT_FALSE(isEnabled(GL_BLEND));
    EXPECT_FALSE(isEnabled(GL_CULL_FACE));
    EXPECT_FALSE(isEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
    const float red[4] = {1, 0, 0, 1};
    drawQuad(0.2f, false, red); // drawn, not blended, depth left as it was
    // Green and blue prove that blending is off: added to the grey, they would show about 128
    // instead of 0.
    EXPECT_EQ(pixel(10, 10), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    const float green[4] = {0, 1, 0, 1};
    // Green lies behind red, so it passes only because red wrote no depth. Pass A's quads left
    // none either, since GL writes no depth while the depth test is off.
    drawQuad(0.6f, false, green); // the depth buffer still says 1.0: passes
    EXPECT_EQ(pixel(10, 10)[1], 255);

    // Ending the pass puts the record's depth writes back.
    restoreRenderStates((uint32_t)applied);
    gl->applyHeldStates();
    EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The states reach GL only when sent, and then only where they differ from what was last sent: whatever sets
// GL behind the record's back must leave the next send making them again.
TEST_F(RenderStateTest, StatesSetInGLBetweenFramesAreSentAgainAfterTheSceneBegins) {
    // Gives direct access to glActiveTexture, so the point-sprite case can change GL without going
    // through the interface.
    const PCoreGLEntries& entries = PCoreGLExtensions::entries;
    struct Case {
        const char* name;
        std::function<PResult()> set;     // through the record, then sent
        std::function<void()> behindBack; // the same state changed in GL directly
        std::function<bool()> asSet;      // GL holds what set sent
    };
    // Each behindBack changes something that its own asSet looks at, so asSet turns from true to
    // false and the later checks mean something.
    const Case cases[] = {
        {"blend", [&] { return gl->setBlend(true, 1, 1); }, [] { glDisable(GL_BLEND); },
         [] { return isEnabled(GL_BLEND) && getInteger(GL_BLEND_DST) == GL_ONE; }},
        {"alpha test", [&] { return gl->setAlphaTest(true, 4, 0.5f); }, [] { glAlphaFunc(GL_LESS, 0.5f); },
         [] { return isEnabled(GL_ALPHA_TEST) && getInteger(GL_ALPHA_TEST_FUNC) == GL_GREATER; }},
        {"depth test", [&] { return gl->setDepthTest(true, 1); }, [] { glDepthFunc(GL_ALWAYS); },
         [] { return isEnabled(GL_DEPTH_TEST) && getInteger(GL_DEPTH_FUNC) == GL_LESS; }},
        {"depth mask", [&] { return gl->setDepthMask(false); }, [] { glDepthMask(GL_TRUE); },
         [] { return getInteger(GL_DEPTH_WRITEMASK) == GL_FALSE; }},
        {"cull", [&] { return gl->setCullMode(2); }, [] { glFrontFace(GL_CCW); },
         [] { return isEnabled(GL_CULL_FACE) && getInteger(GL_FRONT_FACE) == GL_CW; }},
        {"colour mask", [&] { return gl->setColourMask(0, 1, 1, 1); }, [] { glColorMask(1, 1, 1, 1); },
         [] {
             // Red is the one channel the setter closes and the direct call opens again, so
             // mask[0] tells the two apart.
             GLboolean mask[4] = {};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             return mask[0] == GL_FALSE && mask[1] == GL_TRUE;
         }},
        {"polygon mode", [&] { return gl->setPolygonMode(1); }, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); },
         [] {
             GLint modes[2] = {};
             glGetIntegerv(GL_POLYGON_MODE, modes);
             return modes[0] == GL_LINE;
         }},
        {"point-sprite mask", [&] { return gl->setPointSpriteCoordReplace(0x2); },
         [&] {
             // Mask 0x2 stands for unit 1, and glTexEnvi changes the active unit, so unit 1 is
             // selected for the change and unit 0 afterwards.
             entries.activeTexture(GL_TEXTURE1);
             glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
             entries.activeTexture(GL_TEXTURE0);
         },
         [&] {
             entries.activeTexture(GL_TEXTURE1);
             GLint replace = -1;
             glGetTexEnviv(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, &replace);
             entries.activeTexture(GL_TEXTURE0);
             return replace == GL_TRUE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.set(), PE_NO_ERROR);
        gl->applyHeldStates();
        ASSERT_TRUE(c.asSet());
        c.behindBack();
        // Makes sure GL really was disturbed; otherwise the last check of the loop would pass
        // without anything being sent again.
        ASSERT_FALSE(c.asSet());
        // Sending the same values again changes nothing until a scene begins.
        ASSERT_EQ(c.set(), PE_NO_ERROR);
        gl->applyHeldStates();
        // The values equal those last sent, so nothing goes out and GL keeps the outside change.
        EXPECT_FALSE(c.asSet());
        // Beginning a scene drops the knowledge of what was sent, so the same values that were
        // skipped a moment ago now go out.
        ASSERT_TRUE(gl->beginScene(0));
        ASSERT_EQ(c.set(), PE_NO_ERROR);
        gl->applyHeldStates();
        EXPECT_TRUE(c.asSet());
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(RenderStateTest, APassStencilIsSentAgainAfterTheSetterSetItDirectly) {
    PCoreGLRenderStates pass;
    pass.stencilMode = 1;
    pass.front.reference = 3;
    pass.front.pass = GL_REPLACE;
    uintptr_t applied = 0;
    switchPassRenderStates(&applied, pass, STATE_STENCIL);
    gl->applyHeldStates();
    ASSERT_TRUE(isEnabled(GL_STENCIL_TEST));
    // The setter reaches GL at once and overrides what the pass had sent, which makes the memory
    // of the pass's last stencil out of date.
    ASSERT_EQ(gl->setStencil(false, 7, 0, 0xFF, 0, 0, 0, 0xFF, 7, 0, 0xFF, 0, 0, 0, 0xFF), PE_NO_ERROR);
    ASSERT_FALSE(isEnabled(GL_STENCIL_TEST));
    // The same pass once more: the values equal those sent before the setter, yet GL lost them.
    switchPassRenderStates(&applied, pass, STATE_STENCIL);
    gl->setClearStencil(0);
    gl->clear(2 | 8);
    const float white[4] = {1, 1, 1, 1};
    // This draw has to send the pass's stencil again; if it trusted the values remembered from
    // before the setter, the test would stay off and the buffer would stay at 0.
    drawQuad(0, false, white);
    EXPECT_TRUE(isEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(stencilAt(10, 10), 3);

    // And a pass's stencil held when the setter runs goes before the setter's, not over it.
    pass.front.reference = 4;
    // Reference 4 differs from the 3 last sent, so this switch leaves a stencil state waiting.
    switchPassRenderStates(&applied, pass, STATE_STENCIL);
    ASSERT_EQ(gl->setStencil(false, 7, 0, 0xFF, 0, 0, 0, 0xFF, 7, 0, 0xFF, 0, 0, 0, 0xFF), PE_NO_ERROR);
    // By now nothing of the pass may still be waiting, or this call would turn the stencil test on
    // again after the setter turned it off.
    gl->applyHeldStates();
    EXPECT_FALSE(isEnabled(GL_STENCIL_TEST));
}

TEST_F(RenderStateTest, AnotherContextGetsItsStatesAfreshAndNoneHeldForTheOther) {
    ASSERT_EQ(gl->setBlend(true, 1, 1), PE_NO_ERROR);
    gl->applyHeldStates();
    ASSERT_TRUE(isEnabled(GL_BLEND));
    ASSERT_EQ(gl->setCullMode(1), PE_NO_ERROR); // held for this context, not sent

    // The same interface object serves both contexts; what changes is the context that is current
    // when states are sent.
    PSDLGLSettings settings;
    settings.title = "second";
    settings.width = WINDOW_SIZE;
    settings.height = WINDOW_SIZE;
    std::unique_ptr<PSDLGLContext> second(PSDLGLContext::create(settings));
    ASSERT_NE(second, nullptr) << PSDLGLContext::getLastError();
    ASSERT_TRUE(second->makeCurrent());
    // The cull mode set above is still waiting at this point and has to be dropped, as it was
    // meant for the context that is no longer current.
    gl->applyHeldStates();
    EXPECT_FALSE(isEnabled(GL_CULL_FACE)) << "what was held for the first context stays out of the second";
    // The blend the first context was sent: the second has GL's default until it is sent there.
    ASSERT_EQ(gl->setBlend(true, 1, 1), PE_NO_ERROR);
    // These are the values the first context was last sent. Comparing with those would skip them
    // and leave blending off here, so what was sent has to be known per context.
    gl->applyHeldStates();
    EXPECT_TRUE(isEnabled(GL_BLEND));

    second.reset();
    ASSERT_TRUE(context->makeCurrent());
    // The first context still has blending on from the start of the test, so this change has to
    // reach it after the return.
    ASSERT_EQ(gl->setBlend(false, 1, 0), PE_NO_ERROR);
    gl->applyHeldStates();
    EXPECT_FALSE(isEnabled(GL_BLEND));
}

TEST_F(RenderStateTest, ThePointSpriteMaskWaitsForAPointSpriteDrawAndKeepsTheActiveUnit) {
    const PCoreGLEntries& entries = PCoreGLExtensions::entries;
    // Reads unit 1's flag and then selects the unit that was active before, so that looking does
    // not disturb the active unit the test checks.
    const auto replaceOnUnit1 = [&] {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        entries.activeTexture(GL_TEXTURE1);
        GLint replace = -1;
        glGetTexEnviv(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, &replace);
        entries.activeTexture((GLenum)active);
        return replace;
    };
    ASSERT_EQ(gl->setPointSpriteCoordReplace(0x2), PE_NO_ERROR);
    EXPECT_EQ(getInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "applying the mask selects unit 0 at once";
    // Unit 3 is neither the default nor the unit the mask touches, so the final check can tell
    // whether the unit was put back.
    entries.activeTexture(GL_TEXTURE3);
    const float white[4] = {1, 1, 1, 1};
    drawQuad(0, false, white);
    EXPECT_EQ(replaceOnUnit1(), GL_FALSE) << "a quad leaves the mask held";
    const float point[4] = {0, 0, 0, 1};
    // One point at the centre of the window. The primitive type is what matters: it makes the draw
    // send the mask that the quad left waiting.
    ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_POINT_SPRITE, point, white, nullptr, 1, nullptr),
              PE_NO_ERROR);
    EXPECT_EQ(replaceOnUnit1(), GL_TRUE) << "a point sprite meets it";
    // Sending the mask has to pass through unit 1, so the draw must save the active unit and
    // select it again.
    EXPECT_EQ(getInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderStateTest, DebugQuadPutsDepthAndCullingBack) {
    // The depth test is off and clockwise is not front in a fresh GL context, so finding both
    // afterwards shows that the record's values are in force.
    ASSERT_EQ(gl->setDepthTest(true, 1), PE_NO_ERROR);
    ASSERT_EQ(gl->setCullMode(2), PE_NO_ERROR);
    PTexture* texture = makeTexture("t", 2, 2, TEXEL_U8X4);
    ASSERT_EQ(gl->drawDebugQuad(texture, 0, 0, 1, 1), PE_NO_ERROR);
    // No applyHeldStates comes before these queries, so they show what the debug draw itself left
    // in GL, including texturing switched off and no texture bound.
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_TRUE(isEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInteger(GL_FRONT_FACE), GL_CW);
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), 0);
}

} // namespace VRDX::Testing
