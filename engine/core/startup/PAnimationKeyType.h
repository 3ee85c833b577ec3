#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

// The ids of the engine's own key types: their order in the registry's table, fixed for every run.
enum PAnimationKeyTypeId : uint32_t {
    KEY_TYPE_TIME = 0,
    KEY_TYPE_ROTATION,
    KEY_TYPE_TRANSLATION,
    KEY_TYPE_SCALE,
    KEY_TYPE_SHADER_INSTANCE_PARAMETER,
    KEY_TYPE_SHADER_INSTANCE_FLOAT_PARAMETER,
    KEY_TYPE_LIGHT_COLOR,
    KEY_TYPE_CAMERA_FOV,
    KEY_TYPE_CAMERA_ZNEAR,
    KEY_TYPE_CAMERA_ZFAR,
    KEY_TYPE_CAMERA_LEFT,
    KEY_TYPE_CAMERA_RIGHT,
    KEY_TYPE_CAMERA_TOP,
    KEY_TYPE_CAMERA_BOTTOM,
    KEY_TYPE_MORPH_TARGET_WEIGHT1,
    KEY_TYPE_MORPH_TARGET_WEIGHT2,
    KEY_TYPE_MORPH_TARGET_WEIGHT3,
    KEY_TYPE_MORPH_TARGET_WEIGHT4,
    BUILT_IN_KEY_TYPE_COUNT
};

// What a key type's value is; the three together mark the values that go into a node's local matrix.
enum PAnimationKeyFlags : uint32_t {
    KEY_FLAG_ROTATION = 1, // a quaternion (x, y, z, w), interpolated and blended as one
    KEY_FLAG_SCALE = 2,
    KEY_FLAG_TRANSLATION = 4,
    KEY_FLAGS_LOCAL_MATRIX = KEY_FLAG_ROTATION | KEY_FLAG_SCALE | KEY_FLAG_TRANSLATION
};

/*
===============================================================================

    PAnimationKeyType

    One kind of animatable value (a rotation, a light colour, the third
    morph weight ...): its public name, also used in scene files, how many
    of a value's four floats it uses (1 to 4), what the value is
    (PAnimationKeyFlags) and a dense id, the sort key of animation slots.

    The engine's eighteen key types are records of this file with the ids
    0 to 17 of PAnimationKeyTypeId, whatever order static data is built
    in; engine start-up registers them in id order (registerBuiltInKeyTypes),
    so the registry's chain runs from "MorphTargetWeight4" back to "Time".
    A record made later with the public constructor takes the next id of
    a running counter that starts at 18; getKeyTypeCount is that counter.
    Names are compared exactly (case matters).

        static PAnimationKeyType sway("Sway", 1, 0);    // id 18
        if (PAnimationKeyType::registerKeyType(&sway) != PE_NO_ERROR) { ...the name is taken... }
        const PAnimationKeyType* rotation = PAnimationKeyType::findKeyType("Rotation");

    The registry is changed on the main thread during start-up only, and
    read anywhere afterwards. A record stays registered for the life of
    the program unless unregisterKeyType takes it out.

===============================================================================
*/
class PAnimationKeyType {
public:
    PAnimationKeyType(const char* name, uint32_t componentCount, uint32_t flags); // the next id
    PAnimationKeyType(const PAnimationKeyType&) = delete;
    PAnimationKeyType& operator=(const PAnimationKeyType&) = delete;

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when a key type of the name is registered (the
    // record stays out and keeps its id); else pushed at the head of the chain.
    static PResult registerKeyType(PAnimationKeyType* type);
    static PResult unregisterKeyType(PAnimationKeyType* type); // out of the chain if there; PE_NO_ERROR
    static void registerBuiltInKeyTypes();                     // the eighteen, in id order; results ignored
    static PAnimationKeyType* findKeyType(const char* name);   // registered, exact name; null for null
    static PAnimationKeyType* getFirst();                      // the newest registered
    static uint32_t getKeyTypeCount();                         // one more than the highest id handed out
    // The record of an id: a built-in one always, a later one while it is registered; else null.
    static PAnimationKeyType* findKeyTypeById(uint32_t id);
    static PAnimationKeyType* getBuiltIn(PAnimationKeyTypeId id); // null for BUILT_IN_KEY_TYPE_COUNT and up

    const char* getName() const { return name; }
    PAnimationKeyType* getNext() const { return next; }
    uint32_t getComponentCount() const { return componentCount; }
    uint32_t getFlags() const { return flags; }
    uint32_t getId() const { return id; }
    bool isRotation() const { return (flags & KEY_FLAG_ROTATION) != 0; }

private:
    struct BuiltIn {};
    constexpr PAnimationKeyType(BuiltIn, const char* name, uint32_t componentCount, uint32_t flags,
                                uint32_t id)
        : name(name), componentCount(componentCount), flags(flags), id(id) {}

    const char* name;
    PAnimationKeyType* next = nullptr;
    uint32_t componentCount;
    uint32_t flags;
    uint32_t id;

    static PAnimationKeyType builtIns[BUILT_IN_KEY_TYPE_COUNT];
    static PRegistry<PAnimationKeyType, &PAnimationKeyType::next, &PAnimationKeyType::name> registry;
};

} // namespace VRDX
