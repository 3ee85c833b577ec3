/*
 * Checks that starting the engine updates the static float texture flag to match whether a GL
 * context exists. Each test presets the flag to the opposite of what it expects, then starts a
 * local engine and reads the flag back. The first also sets up a render interface on the context's
 * window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/platform/PMemory.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/registration/PEngineRuntime.h"
#include "platform/gl/PSDLGLContext.h"

using namespace VRDX;

namespace {

std::unique_ptr<PSDLGLContext> makeContext() {
    PSDLGLSettings settings;
    settings.width = 16;
    settings.height = 16;
    return std::unique_ptr<PSDLGLContext>(PSDLGLContext::create(settings));
}

} // namespace

TEST(UtilityCoreGL, EngineStartUpWithACurrentContextSetsTheFloatTextureFlag) {
    // Declared before the engine, so it is destroyed after it, even when an ASSERT returns early.
    std::unique_ptr<PSDLGLContext> context = makeContext();
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    PCoreGLExtensions::setFloatTextures(false);
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    EXPECT_TRUE(PCoreGLExtensions::hasFloatTextures()) << "Mesa advertises GL_ATI_texture_float";

    // The application's part: an interface from the engine heap, set up on its window.
    PCoreGLRenderInterface* gl = PMemory::create<PCoreGLRenderInterface>();
    ASSERT_NE(gl, nullptr);
    EXPECT_TRUE(gl->isA(&PCoreGLRenderInterface::staticType));
    EXPECT_TRUE(gl->isA(&PRenderInterface::staticType));
    PRenderWindowRecord record = context->getWindowRecord();
    gl->initialiseContext(&record);
    // In GL, 0 names the default framebuffer, not a framebuffer object.
    EXPECT_NE(gl->getFramebufferObject(), 0u);
    // Goes back to the engine heap before the engine stops.
    PMemory::destroy(gl);
    engine.stop();
}

TEST(UtilityCoreGL, WithoutAContextTheFlagIsClear) {
    PCoreGLExtensions::setFloatTextures(true);
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    EXPECT_FALSE(PCoreGLExtensions::hasFloatTextures());
    engine.stop();
}
