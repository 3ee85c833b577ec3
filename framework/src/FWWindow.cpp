/*
 * Ties the application to its window: takes over the arguments, starts the framework services,
 * then forwards idle, render and resize passes to the application. onCreate must come first,
 * because the passes do nothing until onInit has succeeded. update decides whether the run goes
 * on, and once running is false later passes return at once.
 */
#include "framework/src/FWWindow.h"

#include <cstdint>
#include <new>

#include "framework/src/FWCommandLine.h"
#include "framework/src/FWInput.h"
#include "framework/src/FWQuitSignals.h"
#include "framework/src/FWTimer.h"
#include "platform/files/PWholeFile.h"

static FWWindow* window = nullptr;

FWWindow::FWWindow(int argc, char** argv, const FWApplicationSettings& applicationSettings)
    : argc(argc), argv(argv) {
    window = this;
    readArgsFile(applicationSettings.argsFile);
}

FWWindow::~FWWindow() {
    // A window registered after this one stays registered when this one goes.
    if (window == this) {
        window = nullptr;
    }
}

FWWindow* FWWindow::getWindow() {
    return window;
}

bool FWWindow::readArgsFile(const char* fileName) {
    VRDX::PWholeFile file;
    if (fileName == nullptr || fileName[0] == '\0' ||
        file.open(fileName, VRDX::PFileKind::COMMAND_SCRIPT) != VRDX::PE_NO_ERROR) {
        return false;
    }
    const uint64_t size = file.getSize();
    // At SIZE_MAX, size + 1 would wrap to 0 and the allocation would be too small for the text.
    if (size >= SIZE_MAX) {
        return false;
    }
    // The trailing parentheses zero the buffer, so the extra byte ends the text for the splitter.
    // The members change only after the whole file is read, so a failure leaves the old arguments
    // in place.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size + 1]());
    if (text == nullptr || file.readAll(text.get(), size) != VRDX::PE_NO_ERROR) {
        return false;
    }
    argsWords = FWSplitCommandLine(text.get());
    argsBuffer = std::move(text);
    argsWords.push_back(nullptr);               // argv ends in a null pointer, like main's
    // The closing null is not counted: two words make a table of three entries and an argc of 2.
    argc = (int)argsWords.size() - 1;
    argv = argsWords.data();
    return true;
}

void FWWindow::onCreate(const FWApplicationSettings& applicationSettings) {
    // The timer starts before onInit, which may already read the time.
    FWTimer::init();
    if (FWDebugFontRenderer* renderer = FWDebugFontRenderer::get()) {
        renderer->init();
        debugTextStarted = true;
    }
    debugConsole = applicationSettings.debugConsole != 0;
    if (debugConsole) {
        console = std::make_unique<FWDebugConsole>();
        const FWWindowSettings* settings = getSettings();
        console->layout((int32_t)settings->width, (int32_t)settings->height);
    }
    FWApplication* application = FWApplication::getApplication();
    initialised = running = application != nullptr && application->onInit(argc, argv);
}

void FWWindow::releaseDebugText() {
    if (!debugTextStarted) {
        return;
    }
    // Cleared before the shutdown, so a second call returns early.
    debugTextStarted = false;
    if (FWDebugFontRenderer* renderer = FWDebugFontRenderer::get()) {
        renderer->shutdown();
    }
}

void FWWindow::update() {
    if (!initialised || !running) {
        return;
    }
    FWTimer::markFrameStart();
    FWInputDevice::updateAll();
    if (debugConsole) {
        console->expire();
    }
    FWApplication* application = FWApplication::getApplication();
    // SIGINT or SIGTERM end the run like a closed window: the next idle pass tears it down.
    running = application != nullptr && application->onIdle() && !FWQuitSignals::received();
}

void FWWindow::render() {
    FWApplication* application = FWApplication::getApplication();
    if (!initialised || !running || application == nullptr) {
        return;
    }
    makeCurrent();
    application->onRender();
    if (debugConsole) {
        console->draw();
    }
    swapBuffers();
}

void FWWindow::resize(uint32_t width, uint32_t height) {
    FWApplication* application = FWApplication::getApplication();
    if (!initialised || !running || application == nullptr) {
        return;
    }
    makeCurrent();
    FWWindowSettings* settings = getSettings();
    // The settings are updated first, since onResize receives this same object.
    settings->width = width;
    settings->height = height;
    if (debugConsole) {
        console->layout((int32_t)width, (int32_t)height);
    }
    application->onResize(*settings);
}
