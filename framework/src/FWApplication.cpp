/*
 * Holds the defaults behind the application object: size presets, settings texts cut to fit, hooks
 * that do nothing until overridden, and the one pointer through which the application is found.
 */
#include "framework/src/FWApplication.h"

#include <cstring>

static FWApplication* application = nullptr;

bool FWWindowSettings::getPresetSize(uint32_t mode, uint32_t* width, uint32_t* height) {
    static const uint32_t presets[][2] = {
        {720, 480},   {720, 480},   {720, 576},  {720, 576},  {1280, 720},
        {1920, 1080}, {1920, 1080}, {1280, 720}, {1280, 720}, {1920, 1080},
    };
    // Modes count from 1, so mode 5 reads presets[4], 1280x720. Any other mode leaves both outputs
    // untouched.
    if (mode == 0 || mode > sizeof(presets) / sizeof(presets[0])) {
        return false;
    }
    *width = presets[mode - 1][0];
    *height = presets[mode - 1][1];
    return true;
}

FWWindowSettings FWWindowSettings::resolved() const {
    FWWindowSettings settings = *this;
    // The result can be ignored: without a preset, the copied width and height simply stay.
    getPresetSize(mode, &settings.width, &settings.height);
    return settings;
}

static void copyText(char* field, const char* text) {
    if (text == nullptr) {
        text = "";
    }
    // At most 255 characters are taken, which leaves index 255 for the zero.
    const size_t length = strnlen(text, FWApplicationSettings::TEXT_SIZE - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

void FWApplicationSettings::setTitle(const char* text) {
    copyText(title, text);
}

void FWApplicationSettings::setArgsFile(const char* name) {
    copyText(argsFile, name);
}

FWApplication::FWApplication() {
    application = this;
}

FWApplication::~FWApplication() {
    // When a later object has taken over the pointer, destroying the earlier one must not clear
    // it.
    if (application == this) {
        application = nullptr;
    }
}

FWApplication* FWApplication::getApplication() {
    return application;
}

bool FWApplication::onInit(int argc, char** argv) {
    return true;
}

void FWApplication::onShutdown() {}

bool FWApplication::onIdle() {
    return true;
}

void FWApplication::onActivate() {}

void FWApplication::onDeactivate() {}

void FWApplication::onChar(char c) {}

bool FWApplication::getChar(char* out) {
    return false;
}
