/*
 * Brings up a GL context and render interface for each test, and offers helpers that create
 * textures and read pixels back. SetUp stops at its first failed ASSERT, so TearDown may meet a
 * fixture that is only partly built. Order matters in SetUp: the context is created first, and the
 * extension list is hidden before the float texture flag is updated and the interface initialised.
 * TearDown destroys the interface before the context it draws with.
 */
#include "testing/gl/GLTest.h"

#include "engine/core/platform/PMemory.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderState.h"
#include "engine/render/gl/PUtilityCoreGL.h"
#include "testing/render/RenderRecords.h"

namespace VRDX::Testing {

// GLTest declares records ahead of runtime, so this constructor runs before the runtime's.
GLRecords::GLRecords() {
    registerRenderRecords();
    PUtilityCoreGL::registerModule();
}

void GLTest::SetUp() {
    ASSERT_EQ(runtime.result, PE_NO_ERROR);
    PSDLGLSettings settings;
    settings.title = "gl test";
    settings.width = WINDOW_SIZE;
    settings.height = WINDOW_SIZE;
    context.reset(PSDLGLContext::create(settings));
    ASSERT_NE(context, nullptr) << PSDLGLContext::getLastError();
    PCoreGLExtensions::setHiddenExtensions(hidden, hiddenCount);
    PUtilityCoreGL::updateFloatTextureFlag();
    getDefaultRenderStates() = PCoreGLRenderStates();
    gl = PMemory::create<PCoreGLRenderInterface>();
    ASSERT_NE(gl, nullptr);
    PRenderWindowRecord record = context->getWindowRecord();
    gl->initialiseContext(&record);
    database = createTestDatabase("gl");
    ASSERT_NE(database, nullptr);
}

void GLTest::TearDown() {
    // GL calls act on the current context, so it is made current before the interface goes; either
    // pointer can be null after a failed SetUp.
    if (gl != nullptr && context != nullptr) {
        context->makeCurrent();
    }
    PMemory::destroy(gl);
    gl = nullptr;
    context.reset();
    PCoreGLExtensions::setHiddenExtensions(nullptr, 0);
}

PTexture* GLTest::makeTexture(const char* id, uint32_t width, uint32_t height, uint32_t texelFormat) {
    PTexture* texture = make<PTexture>(id);
    if (texture == nullptr) {
        return nullptr;
    }
    texture->setAutomipmap(false);
    // A failure here marks the test failed but does not stop it: the texture is still returned.
    EXPECT_EQ(texture->setFormat2D(width, height, texelFormat, 0), PE_NO_ERROR) << id;
    texture->setMinFilter(0);
    texture->setMagFilter(0);
    return texture;
}

PTexture* GLTest::makeTarget(const char* id, uint32_t width, uint32_t height, uint32_t texelFormat) {
    PTexture* target = makeTexture(id, width, height, texelFormat);
    if (target != nullptr) {
        target->setRenderTarget(true);
    }
    return target;
}

std::vector<uint8_t> GLTest::readRGBA(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Four bytes a pixel, so 3 x 2 pixels take 24; GL delivers the bottom row first.
    std::vector<uint8_t> bytes((size_t)width * height * 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

std::array<uint8_t, 4> GLTest::pixel(int32_t x, int32_t y) {
    std::array<uint8_t, 4> rgba = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLint GLTest::getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace VRDX::Testing
