#pragma once

#include <cstddef>
#include <cstdint>

class cTweakable;
struct cScriptAction;

/*
===============================================================================

    cTweakableRegistry

    Finds tweakables by name: a table of 350 buckets of 20 slots, all in
    static storage, filled once at start-up by one explicit registration
    call per subsystem in a fixed order (the game core first). Nothing is
    ever removed or allocated.

    A name's bucket is chosen without regard to case (h = length, then
    h = (h << 4) ^ lower-case(c) ^ (h >> 28) over its bytes, unsigned,
    modulo 350), and the match within it is exact: "ilevelcounter" lands
    beside "iLevelCounter" and is another name. The first registration of
    a name wins; a later one is ignored. A 21st name in one bucket is
    refused with a printed line.

    The setters by name (and the same six taking a level-script action,
    whose name and text are read within their fields) answer false for a
    name that is not registered; true without a change when the
    tweakable is locked and lock is false; otherwise they write the value
    of their type (whatever the tweakable's own type), store lock as its
    lock flag and answer true. ResetAll puts the tweakables that are not
    locked (all of them with force) back to their defaults and never
    clears a lock.

        gTweakableRegistry.SetIntByName("iLevelCounter", 3, false);
        cTweakable* music = gTweakableRegistry.Find("acLevelMusic");

    Main thread only.

===============================================================================
*/
class cTweakableRegistry {
public:
    static constexpr int BUCKET_COUNT = 350;
    static constexpr int BUCKET_SIZE = 20;

    static uint32_t Hash(const char* name);
    static int Bucket(const char* name) { return (int)(Hash(name) % BUCKET_COUNT); }

    // True when the tweakable was added; false when its name is taken already or its bucket is full.
    bool Register(cTweakable* tweakable);
    cTweakable* Find(const char* name) const;
    void ResetAll(bool force);

    bool SetIntByName(const char* name, int32_t value, bool lock);
    bool AddIntByName(const char* name, int32_t value, bool lock);
    bool SetFloatByName(const char* name, float value, bool lock);
    bool AddFloatByName(const char* name, float value, bool lock);
    bool SetBoolByName(const char* name, bool value, bool lock);
    bool SetStringByName(const char* name, const char* text, bool lock);

    // The setters of the script walker, defined with the level scripts (game/core/level/script) that own the
    // action record.
    bool SetInt(const cScriptAction& action, bool lock);
    bool AddInt(const cScriptAction& action, bool lock);
    bool SetFloat(const cScriptAction& action, bool lock);
    bool AddFloat(const cScriptAction& action, bool lock);
    bool SetBool(const cScriptAction& action, bool lock);
    bool SetString(const cScriptAction& action, bool lock);

    int GetCount() const { return mCount; }
    int GetBucketUsage(int bucket) const;       // how many tweakables the bucket holds

private:
    struct cSlot {
        cTweakable* tweakable;
        cSlot* next;
        uint8_t used;
    };

    // The tweakable that a write with this lock may change: null for an unknown name, and *done true
    // (the write is over) for a locked one.
    cTweakable* Writable(const char* name, bool lock, bool* done) const;

    cSlot mSlots[BUCKET_COUNT][BUCKET_SIZE] = {};
    int32_t mCount = 0;
};

// The program's registry.
extern cTweakableRegistry gTweakableRegistry;

// One subsystem's registration call; the program runs them in a fixed order, subsystem by subsystem.
using cTweakableRegistration = bool (*)(cTweakableRegistry& registry);
// Runs the calls in order, skipping null ones; false when any of them refused a tweakable (all of them run).
bool RegisterTweakables(cTweakableRegistry& registry, const cTweakableRegistration* calls, int count);

// The registration calls of the subsystems above the game core, which the program runs after the core's
// (RegisterCoreTweakables), in this order. The composition fills one slot per subsystem; a null slot is a
// subsystem without tweakables of its own yet.
struct cSubsystemTweakables {
    cTweakableRegistration players = nullptr;   // players and weapons
    cTweakableRegistration zombies = nullptr;
    cTweakableRegistration world = nullptr;     // world objects and effects
    cTweakableRegistration ui = nullptr;        // user interface
};
// Runs the subsystems' calls in the order above; false when any of them refused a tweakable.
bool RegisterSubsystemTweakables(cTweakableRegistry& registry, const cSubsystemTweakables& calls);
