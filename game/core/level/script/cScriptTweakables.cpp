// The registry's setters that take a level-script action: the script walker's road into the tweakables. They
// live with the level scripts, which own the action record, so the registry itself knows no script record.
#include <cstring>

#include "game/core/level/script/cScriptRecords.h"
#include "game/core/tweak/cTweakable.h"
#include "game/core/tweak/cTweakableRegistry.h"

namespace {

// The action's name read within its field, ended with a zero.
struct cActionName {
    explicit cActionName(const cScriptAction& action) {
        const size_t length = action.NameLength();
        std::memcpy(text, action.name, length);
        text[length] = 0;
    }
    char text[cScriptAction::NAME_SIZE + 1];
};

} // namespace

bool cTweakableRegistry::SetInt(const cScriptAction& action, bool lock) {
    return SetIntByName(cActionName(action).text, action.intValue, lock);
}

bool cTweakableRegistry::AddInt(const cScriptAction& action, bool lock) {
    return AddIntByName(cActionName(action).text, action.intValue, lock);
}

bool cTweakableRegistry::SetFloat(const cScriptAction& action, bool lock) {
    return SetFloatByName(cActionName(action).text, action.floatValue, lock);
}

bool cTweakableRegistry::AddFloat(const cScriptAction& action, bool lock) {
    return AddFloatByName(cActionName(action).text, action.floatValue, lock);
}

bool cTweakableRegistry::SetBool(const cScriptAction& action, bool lock) {
    return SetBoolByName(cActionName(action).text, action.boolValue != 0, lock);
}

// The text is read within its field too: a full field gives its 256 bytes, which the tweakable cuts to what it
// keeps.
bool cTweakableRegistry::SetString(const cScriptAction& action, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(cActionName(action).text, lock, &done);
    if (tweakable == nullptr) {
        return false;
    }
    if (!done) {
        tweakable->SetString(action.string, action.StringLength(), lock);
    }
    return true;
}
