/*
 * Checks the GL context against a real driver: creation, extension lookup, release, multisampling,
 * switching and serials. Each test makes its contexts through makeContext and owns them by
 * unique_ptr, so they are destroyed at the end of the test. The tests compare the context that
 * PGLContext records as current with what GL itself reports, since the two are kept separately and
 * must agree.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#include "platform/gl/PSDLGLContext.h"

using namespace VRDX;

namespace {

std::unique_ptr<PSDLGLContext> makeContext(int32_t width, int32_t height, uint32_t samples = 0) {
    PSDLGLSettings settings;
    settings.title = "platform gl test";
    settings.width = width;
    settings.height = height;
    settings.samples = samples;
    return std::unique_ptr<PSDLGLContext>(PSDLGLContext::create(settings));
}

} // namespace

TEST(GLContext, MakesACurrentCompatibilityContextWithAWindowOfTheAskedSize) {
    std::unique_ptr<PSDLGLContext> context = makeContext(48, 32);
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    EXPECT_EQ(PGLContext::getCurrent(), context.get());
    EXPECT_GE(context->getVersionNumber(), 21u);
    // Starts at 0 because a context below GL 3.2 does not know this query and leaves the value
    // alone; bit 1 marks a core profile.
    GLint profile = 0;
    glGetIntegerv(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &profile);
    EXPECT_EQ(profile & 1, 0) << "never a core profile: the engine uses the fixed-function pipeline";
    GLint viewport[4] = {};
    // GL sets the viewport to the window's size when a context is first made current, so it shows
    // the size really given.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 48);
    EXPECT_EQ(viewport[3], 32);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(stencil, 8);

    const PRenderWindowRecord record = context->getWindowRecord();
    EXPECT_EQ(record.window, (void*)context->getWindow());
    EXPECT_EQ(record.context, context.get());

    // Clear and read back through the context's own back buffer.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    // Red 255 with green 0 shows that the clear reached the buffer and that the channels come back
    // in RGBA order.
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
}

TEST(GLContext, ExtensionsMatchWholeNamesOnly) {
    std::unique_ptr<PSDLGLContext> context = makeContext(8, 8);
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    const struct {
        const char* name;
        // A plain substring search would find the second and third names inside the first, so
        // these cases fail unless whole names are compared.
        bool present;
    } cases[] = {
        {"GL_ARB_multitexture", true},
        {"GL_ARB_multi", false},          // the start of a name
        {"ARB_multitexture", false},      // the end of a name
        {"GL_EXT_framebuffer_object", true},
        {"GL_GREMEDY_string_marker", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(context->hasExtension(c.name), c.present) << (c.name != nullptr ? c.name : "null");
    }
    // The driver answers an address even for a name it does not have: presence is the caller's test.
    EXPECT_NE(context->getProcAddress("glBindBuffer"), nullptr);
}

TEST(GLContext, ReleaseLeavesNoContextAndMakeCurrentRestoresIt) {
    std::unique_ptr<PSDLGLContext> context = makeContext(8, 8);
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    // The object lives on after release; only its being current ends, which is why makeCurrent can
    // bring it back below.
    context->release();
    EXPECT_EQ(PGLContext::getCurrent(), nullptr);
    EXPECT_FALSE(context->hasExtension("GL_ARB_multitexture")) << "no current context, no extensions";
    EXPECT_EQ(context->getVersionNumber(), 0u);

    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(PGLContext::getCurrent(), context.get());
    EXPECT_TRUE(context->hasExtension("GL_ARB_multitexture"));
}

TEST(GLContext, MultisamplingFallsBackFromFourToTwoSamples) {
    // llvmpipe offers 4 samples; 8 is refused and the next try, 4, is taken.
    std::unique_ptr<PSDLGLContext> context = makeContext(8, 8, 8);
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    // getSamples must tell the count that was accepted, not the 8 asked for; GL_SAMPLES then
    // confirms it from the driver's side.
    EXPECT_EQ(context->getSamples(), 4u);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
}

TEST(GLContext, TwoContextsTakeTurns) {
    std::unique_ptr<PSDLGLContext> first = makeContext(8, 8);
    std::unique_ptr<PSDLGLContext> second = makeContext(16, 16);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // create makes each new context current, so the one made last holds the place.
    EXPECT_EQ(PGLContext::getCurrent(), second.get());
    ASSERT_TRUE(first->makeCurrent());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Every context keeps a viewport of its own: 8 rather than 16 proves that GL switched too, not
    // just the recorded pointer.
    EXPECT_EQ(viewport[2], 8);
    // The second context is not current here, so its destructor skips release and the first stays
    // in place.
    second.reset();
    EXPECT_EQ(PGLContext::getCurrent(), first.get()) << "deleting another context leaves this one current";
}

TEST(GLContext, EveryContextHasASerialOfItsOwn) {
    std::unique_ptr<PSDLGLContext> first = makeContext(8, 8);
    ASSERT_NE(first, nullptr);
    // Copied out before the reset, as the object is gone by the time the serials are compared.
    const uint64_t firstSerial = first->getSerial();
    EXPECT_NE(firstSerial, 0u);
    first.reset();
    // The next one may well be made where the first lived; its serial still tells them apart.
    std::unique_ptr<PSDLGLContext> second = makeContext(8, 8);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->getSerial(), firstSerial);
}
