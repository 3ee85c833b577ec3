#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/math/PMatrix4.h"
#include "platform/gl/PSDLGLContext.h"

namespace VRDX::Testing {

/*
===============================================================================

    renderSceneFile, windowPlace

    renderSceneFile runs the program's steps once on a hidden window of
    width x height (SDL's offscreen driver, Mesa llvmpipe): the engine with
    that many workers, the scene file loaded, its shaders and sources
    bound, one frame drawn through the database render and read back as
    RGB rows, the bottom row first. inspect sees the loaded database (null
    when it is not found) before it is unloaded. Without a window the
    answer is empty (and the test fails).

    windowPlace: the pixel of a window of width x height where a
    view-projection puts a world point.

        const std::vector<uint8_t> rgb = renderSceneFile(file, 0, 160, 120, [&](PDatabase* database) {
            ... database->findObject("camera") ...
        });

===============================================================================
*/
inline std::vector<uint8_t> renderSceneFile(const std::string& file, int32_t workers, int width, int height,
                                            const std::function<void(PDatabase*)>& inspect) {
    std::vector<uint8_t> rgb;
    PSDLGLSettings settings;
    settings.width = width;
    settings.height = height;
    std::unique_ptr<PSDLGLContext> window(PSDLGLContext::create(settings));
    EXPECT_NE(window, nullptr) << PSDLGLContext::getLastError();
    if (window == nullptr) {
        return rgb;
    }
    PEngineRuntime engine;
    engine.setWorkerCount(workers);
    EXPECT_EQ(engine.start(), PE_NO_ERROR);
    PCoreGLRenderInterface* gl = PMemory::create<PCoreGLRenderInterface>();
    PRenderWindowRecord record = window->getWindowRecord();
    gl->initialiseContext(&record);
    gl->setViewport(0, 0, width, height);
    gl->setClearColour(0, 0, 0, 1);

    PDatabaseKey id = 0;
    EXPECT_EQ(loadDatabase(file.c_str(), &id, false, true), PE_NO_ERROR) << file;
    EXPECT_EQ(Extra::bindAllShadersAndSources(gl), PE_NO_ERROR);
    EXPECT_TRUE(gl->beginScene(3));
    EXPECT_EQ(Extra::renderDatabase(id, gl, width, height, 0xFFFFFFFFu, nullptr, nullptr), PE_NO_ERROR);
    rgb.resize((size_t)width * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_TRUE(gl->endScene());

    inspect(PLinkResolver::findDatabase(id));
    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    PMemory::destroy(gl);
    engine.stop();
    return rgb;
}

inline std::array<int, 2> windowPlace(const PMatrix4& viewProjection, const PVector3& point, int width,
                                      int height) {
    const PVector4 clip = viewProjection.transformPoint(point);
    return {(int)std::floor((clip.x / clip.w * 0.5f + 0.5f) * width),
            (int)std::floor((clip.y / clip.w * 0.5f + 0.5f) * height)};
}

} // namespace VRDX::Testing
