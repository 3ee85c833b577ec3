#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/database/DatabaseRuntime.h"

namespace VRDX::Testing {

// The render records and the GL render interface's type join the registry before the runtime builds the
// type tables.
struct GLRecords {
    GLRecords();
};

/*
===============================================================================

    GLTest

    A fixture that draws with the real OpenGL render interface, headless:
    a hidden 64x64 SDL window with its context (SDL's offscreen driver,
    Mesa llvmpipe), the object-model runtime with the render records, a
    database "gl", and a PCoreGLRenderInterface set up on the window. The
    process-wide render-state record starts from its defaults.

    A subclass that sets hidden (a list of extension names) before SetUp
    runs the fallback paths of a driver without them; the list is shown
    again at TearDown.

===============================================================================
*/
class GLTest : public ::testing::Test {
protected:
    static constexpr int32_t WINDOW_SIZE = 64;

    void SetUp() override;
    void TearDown() override;

    template <typename T> T* make(const char* id) {
        PResult result = PE_NO_ERROR;
        T* object = database->createObject<T>(id, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }
    // A 2D texture with nearest filtering, no mip levels and no automipmap.
    PTexture* makeTexture(const char* id, uint32_t width, uint32_t height, uint32_t texelFormat);
    // A u8x4 render-target texture of that size.
    PTexture* makeTarget(const char* id, uint32_t width, uint32_t height, uint32_t texelFormat = TEXEL_U8X4);

    // The RGBA bytes of a rectangle of what is bound for reading (the target or the back buffer).
    static std::vector<uint8_t> readRGBA(int32_t x, int32_t y, int32_t width, int32_t height);
    static std::array<uint8_t, 4> pixel(int32_t x, int32_t y);
    static GLint getInteger(GLenum name);
    static bool isEnabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

    const char* const* hidden = nullptr;
    uint32_t hiddenCount = 0;

    GLRecords records;
    DatabaseRuntime runtime;
    std::unique_ptr<PSDLGLContext> context;
    PCoreGLRenderInterface* gl = nullptr;
    PDatabase* database = nullptr;
};

// A fixture whose driver hides the named extensions, as a driver without them would answer:
//     constexpr const char* NO_BUFFER_OBJECTS[] = {"GL_ARB_vertex_buffer_object"};
//     class ClientMemoryDrawTest : public WithoutExtensions<DrawTest, NO_BUFFER_OBJECTS> {};
template <class Fixture, const auto& NAMES> class WithoutExtensions : public Fixture {
protected:
    void SetUp() override {
        this->hidden = NAMES;
        this->hiddenCount = static_cast<uint32_t>(std::size(NAMES));
        Fixture::SetUp();
    }
};

} // namespace VRDX::Testing
