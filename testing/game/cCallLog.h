#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "heaps/cPoolHandle.h"

/*
===============================================================================

    cCallLog

    One ordered list of the calls that the recording forms of the game's
    roles receive (testing/game/cRecordingRoles.h), so that a test sees
    the order across subsystems ("Zombie Update 0.1", "Player Update 0.1", ...). Each
    line is the operation's name and its arguments separated by blanks:
    numbers as printed by %g, booleans as 0 or 1, vectors as (x,y,z),
    pointers by the label a test or a double gave them ("null" for none,
    "ptr" for one without a label).

    Polled steps (asset loading, image tasks...) answer true unless a test
    asked for "not yet" a number of times first:

        log.notYet["PlayerLoadAssets"] = 2;     // false, false, then true

===============================================================================
*/
class cCallLog {
public:
    void Label(const void* pointer, const std::string& label) { mLabels[pointer] = label; }
    std::string Name(const void* pointer) const;

    template <typename... Args>
    void Add(const char* operation, const Args&... args) {
        std::string line = operation;
        ((line += ' ', line += Text(args)), ...);
        calls.push_back(line);
    }

    // Records the call and answers whether the step is done.
    bool Step(const char* operation);

    // The calls whose line starts with prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) const;
    // Every call on one line each.
    std::string Joined() const;
    void Clear() { calls.clear(); }

    std::vector<std::string> calls;
    std::map<std::string, int> notYet;

private:
    static std::string Text(bool value) { return value ? "1" : "0"; }
    static std::string Text(int32_t value) { return std::to_string(value); }
    static std::string Text(uint32_t value) { return std::to_string(value); }
    static std::string Text(int64_t value) { return std::to_string(value); }
    static std::string Text(uint64_t value) { return std::to_string(value); }
    static std::string Text(float value);
    static std::string Text(const char* text) { return text != nullptr ? text : "null"; }
    static std::string Text(const std::string& text) { return text; }
    static std::string Text(const VRDX::PVector3& v);
    static std::string Text(const VRDX::PMatrix4&) { return "matrix"; }
    std::string Text(const void* pointer) const { return Name(pointer); }
    template <typename T>
    std::string Text(const cPoolHandle<T>& handle) const {
        return Name(handle.record) + "#" + std::to_string(handle.serial);
    }

    std::map<const void*, std::string> mLabels;
};
