/*
 * Checks the GL render interface against a live context, comparing what it answers and records
 * with what GL itself reports through glGet calls and pixel reads. The first tests cover set-up,
 * clearing, the saved viewport, debug drawing and destruction. The last ones run on a fixture that
 * withholds two extensions, to reach the fallback paths. A test that destroys gl also clears the
 * pointer, and makes the context current again before it issues further GL calls.
 */
#include <cmath>
#include <cstring>

#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/gl/PCoreGLRenderState.h"
#include "testing/gl/GLTest.h"

namespace VRDX::Testing {

using ContextTest = GLTest;

TEST_F(ContextTest, SetUpReportsWhatMesaOffers) {
    EXPECT_TRUE(gl->isA(&PRenderInterface::staticType));
    EXPECT_EQ(gl->getContext(), context.get());
    EXPECT_EQ(gl->getWindow(), (void*)context->getWindow());
    EXPECT_TRUE(PCoreGLExtensions::areFramebufferObjectsUsable());
    EXPECT_TRUE(PCoreGLExtensions::areBufferObjectsUsable());
    EXPECT_TRUE(PCoreGLExtensions::hasFloatTextures());
    EXPECT_NE(gl->getFramebufferObject(), 0u);
    EXPECT_FALSE(gl->arePbufferTexturesAvailable());

    const PCoreGLEntries& entries = PCoreGLExtensions::entries;
    EXPECT_NE(entries.drawRangeElements, nullptr);
    EXPECT_NE(entries.activeStencilFaceEXT, nullptr);
    EXPECT_NE(entries.primitiveRestartIndexNV, nullptr);
    EXPECT_EQ(entries.getRenderbufferParameterivEXT, nullptr) << "fetched by a name no driver has";
    EXPECT_EQ(entries.createPbufferARB, nullptr);
    EXPECT_EQ(entries.stringMarkerGREMEDY, nullptr);
    EXPECT_EQ(entries.depthBoundsEXT, nullptr);

    // Absent features answer 24 at use; depth bounds still records its values.
    EXPECT_EQ(gl->setDepthBounds(true, 0.25f, 0.75f), PE_UNSUPPORTED);
    // The call above answered PE_UNSUPPORTED, yet its values must be in the record, so the return
    // value alone does not tell whether the record changed.
    EXPECT_EQ(getDefaultRenderStates().depthBoundsMinimum, 0.25f);
    EXPECT_EQ(getDefaultRenderStates().depthBoundsTest, 1);
    EXPECT_EQ(gl->insertMarker("frame"), PE_UNSUPPORTED);
    EXPECT_EQ(gl->beginMarker("frame"), PE_UNSUPPORTED);
    EXPECT_EQ(gl->endMarker(), PE_UNSUPPORTED);
    // The null check comes before the support check, otherwise this would answer PE_UNSUPPORTED
    // like the call with a name.
    EXPECT_EQ(gl->insertMarker(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(gl->reservedOperation22(0, 0), PE_UNSUPPORTED);

    // Set-up state: depth test on with LEQUAL, tightly packed uploads, read-back rows aligned to 4.
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(getDefaultRenderStates().depthFunction, (GLenum)GL_LEQUAL);
    EXPECT_EQ(getInteger(GL_UNPACK_ALIGNMENT), 1);
    EXPECT_EQ(getInteger(GL_PACK_ALIGNMENT), 4);
    EXPECT_EQ(gl->getClearColour()[2], 0.8f);
    // Also catches a GL error left behind by set-up, since GL keeps an error until it is read.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ContextTest, ClearTakesColourDepthAndStencilBitsOnly) {
    gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    // The mask 11 is 1, 2 and 8 together: colour, depth and stencil.
    EXPECT_TRUE(gl->beginScene(11));
    std::vector<uint8_t> rgb(WINDOW_SIZE * WINDOW_SIZE * 3);
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    ASSERT_EQ(gl->getViewportSize(&width, &height, &pitch), PE_NO_ERROR);
    // Asserted before the read because readFramebuffer gets no buffer size. Rows are expected
    // without padding at three bytes a pixel.
    ASSERT_EQ((size_t)pitch * height, rgb.size());
    ASSERT_EQ(gl->readFramebuffer(rgb.data()), PE_NO_ERROR);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // 0.1 of 255 is 25.5, stored as 26; 0.8 of 255 is exactly 204.
        ASSERT_EQ(rgb[i], 26);     // 0.1
        ASSERT_EQ(rgb[i + 1], 26); // 0.1
        ASSERT_EQ(rgb[i + 2], 204) << i; // 0.8
    }

    // Bit 2 clears nothing.
    gl->setClearColour(1, 0, 0, 1);
    EXPECT_TRUE(gl->clear(4));
    // The clear colour is red by now, so 255 here would mean the mask 4 had cleared colour after
    // all.
    EXPECT_EQ(pixel(5, 5)[0], 26);

    gl->setClearDepth(0.5f);
    gl->setClearStencil(7);
    // Without bit 1 the new red must not appear, while depth and stencil take the values just set.
    EXPECT_TRUE(gl->clear(2 | 8));
    EXPECT_EQ(pixel(5, 5)[0], 26) << "colour untouched";
    float depth = 0;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.5f, 1e-6);
    GLint stencil = 0;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(stencil, 7);
}

TEST_F(ContextTest, ViewportUnderATargetKeepsTheSavedOneUntilTheLastTargetGoes) {
    // One call sets the GL viewport, the scissor box and the saved copy that comes back when the
    // last target goes.
    gl->setViewport(1, 2, 30, 40);
    EXPECT_EQ(std::vector<int32_t>(gl->getSavedViewport(), gl->getSavedViewport() + 4),
              (std::vector<int32_t>{1, 2, 30, 40}));
    EXPECT_TRUE(isEnabled(GL_SCISSOR_TEST));

    PTexture* colour = makeTarget("colour", 16, 8);
    PTexture* depth = makeTarget("depth", 16, 8, TEXEL_DEPTH24);
    ASSERT_EQ(gl->setRenderTarget(0, colour, 0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(gl->setDepthTarget(depth, 0, 0, 0), PE_NO_ERROR);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16) << "a target brings its own size";
    // This reaches only the bound targets: the saved width stays 30 and the 5 by 5 rectangle is
    // gone once they are released.
    gl->setViewport(3, 3, 5, 5);
    EXPECT_EQ(gl->getSavedViewport()[2], 30) << "not saved while a target is bound";

    // Dropping the colour target alone leaves depth attached, so the framebuffer object has to
    // stay bound. Draw and read buffers become GL_NONE because no colour image is left.
    ASSERT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(gl->getAttachmentMask(), PCoreGLRenderInterface::DEPTH_TARGET_BIT);
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), (GLint)gl->getFramebufferObject());
    EXPECT_EQ(getInteger(GL_DRAW_BUFFER), GL_NONE) << "depth only: no colour buffer";
    EXPECT_EQ(getInteger(GL_READ_BUFFER), GL_NONE);

    // The last target going brings back framebuffer 0 and, in both viewport and scissor, the
    // rectangle saved before the first target.
    ASSERT_EQ(gl->setDepthTarget(nullptr, 0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{1, 2, 30, 40}));
    glGetIntegerv(GL_SCISSOR_BOX, viewport);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{1, 2, 30, 40}));
}

TEST_F(ContextTest, DebugPrimitivesBlendOnlyTranslucentColoursAndRestoreTheRecord) {
    gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    gl->setClearColour(0, 0, 1, 1);
    gl->clear(3);
    // Four corners of four floats each, from -1 to 1 with w 1, so the shape covers the whole
    // viewport and any pixel can be sampled.
    const float quad[16] = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
    const float opaque[4] = {1, 0, 0, 1};
    ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_QUADS, quad, opaque, nullptr, 4, nullptr), PE_NO_ERROR);
    EXPECT_EQ(pixel(10, 10), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_FALSE(isEnabled(GL_BLEND));

    gl->clear(3);
    const float translucent[4] = {1, 0, 0, 0.5f};
    // The same four corners as two triangles sharing the diagonal from 0 to 2, which takes the
    // indexed path.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_TRIANGLES, quad, translucent, indices, 6, nullptr),
              PE_NO_ERROR);
    const std::array<uint8_t, 4> mixed = pixel(10, 10);
    // Red at alpha 0.5 over the blue clear gives 0.5 * 255 = 127.5 in both channels; the tolerance
    // of 1 allows for either rounding.
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[2], 128, 1);
    EXPECT_FALSE(isEnabled(GL_BLEND)) << "blend comes back from the record";
    EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_TRUE);

    // The record's own blend survives a translucent draw.
    ASSERT_EQ(gl->setBlend(true, 1, 1), PE_NO_ERROR);
    ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_QUADS, quad, translucent, nullptr, 4, nullptr), PE_NO_ERROR);
    EXPECT_TRUE(isEnabled(GL_BLEND));
    // The source factor must be the record's GL_ONE again, not the one the translucent draw used.
    EXPECT_EQ(getInteger(GL_BLEND_SRC), GL_ONE);

    const float colours[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    // Blending is switched off first, since adding to the picture would keep the red of the
    // previous draw and the pixel would not be pure green.
    ASSERT_EQ(gl->setBlend(false, 1, 0), PE_NO_ERROR);
    ASSERT_EQ(gl->drawDebugPrimitives(PRIMITIVE_QUADS, quad, colours, nullptr, 4, nullptr), PE_NO_ERROR);
    EXPECT_EQ(pixel(10, 10), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(gl->drawDebugPrimitives(PRIMITIVE_QUADS, nullptr, colours, nullptr, 4, nullptr), PE_NULL_POINTER);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY)) << "client states off afterwards";
}

TEST_F(ContextTest, TheLastInterfaceTakesTheBindingPoolWithIt) {
    ASSERT_NE(PCoreGLRenderInterface::getBufferBindingPool(), nullptr);
    // The pool is shared by the live interfaces, so destroying this second one must leave it in
    // place for gl.
    PCoreGLRenderInterface* second = PMemory::create<PCoreGLRenderInterface>();
    EXPECT_EQ(PCoreGLRenderInterface::getLiveCount(), 2u);
    PMemory::destroy(second);
    EXPECT_NE(PCoreGLRenderInterface::getBufferBindingPool(), nullptr);
    // Destroying the second interface left no context current, and gl needs one to release its GL
    // objects.
    context->makeCurrent();
    PMemory::destroy(gl);
    gl = nullptr;
    EXPECT_EQ(PCoreGLRenderInterface::getBufferBindingPool(), nullptr);
    EXPECT_EQ(PGLContext::getCurrent(), nullptr) << "the destructor leaves no context current";

    context->makeCurrent();
    // A fresh interface replaces the destroyed one and must build the pool anew, with a grow count
    // of 10.
    gl = PMemory::create<PCoreGLRenderInterface>();
    ASSERT_NE(PCoreGLRenderInterface::getBufferBindingPool(), nullptr);
    EXPECT_EQ(PCoreGLRenderInterface::getBufferBindingPool()->getGrowCount(), 10u);
}

TEST_F(ContextTest, TheDestructorReleasesEveryBindingThroughItsOwner) {
    PTexture* texture = makeTexture("t", 4, 4, TEXEL_U8X4);
    gl->bindTexture(texture);
    // The name is copied out now, because the binding record goes away with the interface.
    const GLuint name = gl->findTextureBinding(texture)->name;
    ASSERT_TRUE(glIsTexture(name));
    PMemory::destroy(gl);
    gl = nullptr;
    // glIsTexture needs a current context and the destructor leaves none; without this line its
    // answer would mean nothing.
    context->makeCurrent();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(texture->findBoundRecord(1), nullptr);
    EXPECT_EQ(texture->getFirstBoundRecord()->data, nullptr) << "the texture keeps no record of the interface";
}

namespace {

// A driver without framebuffer objects and without separate blend equations.
constexpr const char* OLD_DRIVER_EXTENSIONS[] = {"GL_EXT_framebuffer_object", "GL_EXT_blend_equation_separate"};
// The list is passed as a template argument, which is why it is a constant with static storage and
// not a local array.
class OldDriverContextTest : public WithoutExtensions<GLTest, OLD_DRIVER_EXTENSIONS> {};

} // namespace

TEST_F(OldDriverContextTest, RenderTargetsAnswerUnsupportedAndCopiesUseTheWholeImage) {
    EXPECT_FALSE(PCoreGLExtensions::areFramebufferObjectsUsable());
    EXPECT_EQ(gl->getFramebufferObject(), 0u);
    PTexture* target = makeTarget("target", 8, 8);
    EXPECT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_UNSUPPORTED);
    // Even taking a target away is refused here, so a caller cannot count on a null target
    // succeeding.
    EXPECT_EQ(gl->setDepthTarget(nullptr, 0, 0, 0), PE_UNSUPPORTED);

    gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    gl->setClearColour(0, 1, 0, 1);
    gl->clear(1);
    PTexture* copy = makeTexture("copy", 8, 8, TEXEL_U8X4);
    // bindTexture is what creates the GL texture for copy, so a copy made before it has nothing to
    // write to.
    EXPECT_EQ(gl->copyFramebufferToTexture(copy, 0), PE_UNKNOWN_ERROR) << "no binding yet";
    gl->bindTexture(copy);
    ASSERT_EQ(gl->copyFramebufferToTexture(copy, 0), PE_NO_ERROR);
    // Bound again because glGetTexImage reads whichever texture is bound to the target at that
    // moment.
    gl->bindTexture(copy);
    std::vector<uint8_t> texels(8 * 8 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Byte 1 is the green and byte 0 the red of the first texel, matching the green clear above.
    EXPECT_EQ(texels[1], 255);
    EXPECT_EQ(texels[0], 0);
}

TEST_F(OldDriverContextTest, EqualBlendEquationsStillReachGL) {
    // setBlendEquation only records the codes; applyHeldStates passes them on to GL, so it has to
    // run before GL is asked. Code 1 is GL_FUNC_SUBTRACT.
    ASSERT_EQ(gl->setBlendEquation(1, 1), PE_NO_ERROR);
    gl->applyHeldStates();
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    // A single blend equation cannot express two different ones, so GL keeps the earlier subtract
    // while the call still succeeds. Code 2 shows up in the record as GL_FUNC_REVERSE_SUBTRACT.
    ASSERT_EQ(gl->setBlendEquation(0, 2), PE_NO_ERROR);
    gl->applyHeldStates();
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT) << "unequal equations change nothing";
    EXPECT_EQ(getDefaultRenderStates().alphaEquation, (GLenum)GL_FUNC_REVERSE_SUBTRACT) << "but are recorded";
}

} // namespace VRDX::Testing
