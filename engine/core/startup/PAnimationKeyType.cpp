/*
 * Keeps the built-in key types in an array indexed by id, and the registered ones, built-in or
 * later, in a chain. Lookup by name sees the chain only; lookup by id takes built-ins straight
 * from the array and searches the chain for the rest.
 */
#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

// constinit has the registry ready before any static constructor runs, so a record can be
// registered from one in another file.
constinit PRegistry<PAnimationKeyType, &PAnimationKeyType::next, &PAnimationKeyType::name>
    PAnimationKeyType::registry;

// Constant-initialised: records made by static constructors anywhere count on from here.
static uint32_t nextId = BUILT_IN_KEY_TYPE_COUNT;

// A row's position must equal its id, because lookups index the array: "Scale" is the fourth row
// and has id 3. The BuiltIn constructor takes the id as given and leaves nextId alone.
PAnimationKeyType PAnimationKeyType::builtIns[BUILT_IN_KEY_TYPE_COUNT] = {
    PAnimationKeyType(BuiltIn{}, "Time", 1, 0, KEY_TYPE_TIME),
    PAnimationKeyType(BuiltIn{}, "Rotation", 4, KEY_FLAG_ROTATION, KEY_TYPE_ROTATION),
    PAnimationKeyType(BuiltIn{}, "Translation", 3, KEY_FLAG_TRANSLATION, KEY_TYPE_TRANSLATION),
    PAnimationKeyType(BuiltIn{}, "Scale", 3, KEY_FLAG_SCALE, KEY_TYPE_SCALE),
    PAnimationKeyType(BuiltIn{}, "ShaderInstanceParameter", 4, 0, KEY_TYPE_SHADER_INSTANCE_PARAMETER),
    PAnimationKeyType(BuiltIn{}, "ShaderInstanceFloatParameter", 1, 0,
                      KEY_TYPE_SHADER_INSTANCE_FLOAT_PARAMETER),
    PAnimationKeyType(BuiltIn{}, "LightColor", 4, 0, KEY_TYPE_LIGHT_COLOR),
    PAnimationKeyType(BuiltIn{}, "CameraFov", 1, 0, KEY_TYPE_CAMERA_FOV),
    PAnimationKeyType(BuiltIn{}, "CameraZNear", 1, 0, KEY_TYPE_CAMERA_ZNEAR),
    PAnimationKeyType(BuiltIn{}, "CameraZFar", 1, 0, KEY_TYPE_CAMERA_ZFAR),
    PAnimationKeyType(BuiltIn{}, "CameraLeft", 1, 0, KEY_TYPE_CAMERA_LEFT),
    PAnimationKeyType(BuiltIn{}, "CameraRight", 1, 0, KEY_TYPE_CAMERA_RIGHT),
    PAnimationKeyType(BuiltIn{}, "CameraTop", 1, 0, KEY_TYPE_CAMERA_TOP),
    PAnimationKeyType(BuiltIn{}, "CameraBottom", 1, 0, KEY_TYPE_CAMERA_BOTTOM),
    PAnimationKeyType(BuiltIn{}, "MorphTargetWeight1", 1, 0, KEY_TYPE_MORPH_TARGET_WEIGHT1),
    PAnimationKeyType(BuiltIn{}, "MorphTargetWeight2", 2, 0, KEY_TYPE_MORPH_TARGET_WEIGHT2),
    PAnimationKeyType(BuiltIn{}, "MorphTargetWeight3", 3, 0, KEY_TYPE_MORPH_TARGET_WEIGHT3),
    PAnimationKeyType(BuiltIn{}, "MorphTargetWeight4", 4, 0, KEY_TYPE_MORPH_TARGET_WEIGHT4),
};

// The id is used up here, not at registration: the first record gets 18 and the counter moves to
// 19, even if the record is never registered. Only the name's pointer is kept, so the string must
// outlive the record.
PAnimationKeyType::PAnimationKeyType(const char* name, uint32_t componentCount, uint32_t flags)
    : name(name), componentCount(componentCount), flags(flags), id(nextId++) {
}

PResult PAnimationKeyType::registerKeyType(PAnimationKeyType* type) {
    return registry.add(type);
}

PResult PAnimationKeyType::unregisterKeyType(PAnimationKeyType* type) {
    (void)registry.remove(type);
    // A record that was not in the chain gives the same answer, as the result of remove is
    // dropped.
    return PE_NO_ERROR;
}

void PAnimationKeyType::registerBuiltInKeyTypes() {
    for (PAnimationKeyType& type : builtIns) {
        (void)registerKeyType(&type); // PE_DUPLICATE_NAME on a second start: registered for the process
    }
}

PAnimationKeyType* PAnimationKeyType::findKeyType(const char* name) {
    return registry.find(name);
}

PAnimationKeyType* PAnimationKeyType::getFirst() {
    return registry.getFirst();
}

// A bound for ids, not the length of the chain: it also counts records that are unregistered or
// were refused.
uint32_t PAnimationKeyType::getKeyTypeCount() {
    return nextId;
}

PAnimationKeyType* PAnimationKeyType::findKeyTypeById(uint32_t id) {
    // Built-ins are found even before they are registered.
    if (id < BUILT_IN_KEY_TYPE_COUNT) {
        return &builtIns[id];
    }
    return registry.findIf([id](const PAnimationKeyType* type) { return type->id == id; });
}

PAnimationKeyType* PAnimationKeyType::getBuiltIn(PAnimationKeyTypeId id) {
    // BUILT_IN_KEY_TYPE_COUNT is itself a value of the enum, one past the array's end.
    return id < BUILT_IN_KEY_TYPE_COUNT ? &builtIns[id] : nullptr;
}

} // namespace VRDX
