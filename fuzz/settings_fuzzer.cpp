// Reads the input as the text of a settings file. Whatever it holds, the size stays the default or lies
// within 1..16384 on both sides, the pad mode is one of three, the GUID text ends inside its field, and the
// four stick codes are written (nothing stops the reading). The reader runs on a thread with the stack of the
// program's main thread, where the game reads its settings; its reports of what it could not take are
// expected output.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzStack.h"
#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceReports();
    const std::string text((const char*)data, size);
    cTkSettings settings;
    Fuzz::onStack<Fuzz::MAIN_THREAD_STACK>([&] { cTkSettingsReader::ReadSettingsText(text.c_str(), &settings); });
    const bool defaultSize = settings.width == 1280 && settings.height == 720;
    Fuzz::check(defaultSize || (settings.width >= 1 && settings.width <= 16384 && settings.height >= 1 &&
                                settings.height <= 16384));
    Fuzz::check(settings.padMode <= cTkSettings::PAD_DINPUT);
    Fuzz::check(memchr(settings.dinputGuid, 0, sizeof(settings.dinputGuid)) != nullptr);
    for (int i = 0; i < 4; i++) {
        Fuzz::check(settings.bindings[13 + i] == 0x8000u + (uint32_t)i);
    }
    return 0;
}
