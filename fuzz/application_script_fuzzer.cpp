// Reads the input as a framework command script. Whatever it holds, the parser ends within one command per
// byte; every command it hands out lies inside the text in order, its name is not empty, starts with no
// blank and holds no parenthesis, and its arguments hold no closing one. The number readers of Animate and
// Mousepress take any arguments.

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/base/PPrint.h"
#include "framework/src/PApplicationScript.h"
#include "fuzz/FuzzCheck.h"

using namespace VRDX;

// Badly formed commands are printed; the fuzzer drops the texts.
class Silent : public PPrintfCallback {
public:
    void print(const char*) override {}
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Silent silent;
    PPrintfCallback::setCallback(&silent);
    PApplicationScriptProxy script(nullptr);
    if (!script.setText((const char*)data, size)) {
        return 0;
    }
    const char* text = script.getText();
    const char* textEnd = text + strlen(text);
    const char* previous = text;
    char* name = nullptr;
    char* arguments = nullptr;
    size_t commands = 0;
    while (script.parseCommand(&name, &arguments)) {
        Fuzz::check(++commands <= size);
        Fuzz::check(name >= previous && name < textEnd);
        Fuzz::check(arguments > name && arguments <= textEnd);
        Fuzz::check(name[0] != '\0' && strchr(" \t\n\v\f\r", name[0]) == nullptr);
        Fuzz::check(strpbrk(name, "()") == nullptr);
        Fuzz::check(strchr(arguments, ')') == nullptr);
        Fuzz::check(script.getCursor() >= arguments + strlen(arguments) && script.getCursor() <= textEnd);
        previous = script.getCursor();
        float seconds = 0.0f;
        int32_t x = 0;
        int32_t y = 0;
        (void)PApplicationScriptProxy::scanSeconds(arguments, &seconds);
        (void)PApplicationScriptProxy::scanPosition(arguments, &x, &y);
    }
    Fuzz::check(script.getCursor() >= previous && script.getCursor() <= textEnd);
    return 0;
}
