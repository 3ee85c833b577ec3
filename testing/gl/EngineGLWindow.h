#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "platform/gl/PSDLGLContext.h"

namespace VRDX::Testing {

/*
===============================================================================

    EngineGLWindow

    What a test needs to draw as the program does, headless: a hidden
    window of width x height with its GL context (SDL's offscreen driver,
    Mesa llvmpipe), the engine started as an application starts it, and a
    PCoreGLRenderInterface set up on the window with the viewport over
    all of it. open fails the test (fatally) when the window or the engine
    does not come up; close, also run at destruction, destroys the
    interface with the context current, stops the engine and closes the
    window, in that order.

        EngineGLWindow view;
        ASSERT_NO_FATAL_FAILURE(view.open(160, 120));
        view.gl->setClearColour(0, 0, 0, 1);
        ... draw through view.gl ...

===============================================================================
*/
struct EngineGLWindow {
    EngineGLWindow() = default;
    EngineGLWindow(const EngineGLWindow&) = delete;
    EngineGLWindow& operator=(const EngineGLWindow&) = delete;
    ~EngineGLWindow() { close(); }

    void open(int32_t width, int32_t height) {
        PSDLGLSettings settings;
        settings.width = width;
        settings.height = height;
        window.reset(PSDLGLContext::create(settings));
        ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        gl = PMemory::create<PCoreGLRenderInterface>();
        ASSERT_NE(gl, nullptr);
        PRenderWindowRecord record = window->getWindowRecord();
        gl->initialiseContext(&record);
        gl->setViewport(0, 0, width, height);
    }

    void close() {
        if (window != nullptr) {
            window->makeCurrent();
        }
        PMemory::destroy(gl);
        gl = nullptr;
        engine.stop();
        window.reset();
    }

    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    PCoreGLRenderInterface* gl = nullptr;
};

} // namespace VRDX::Testing
