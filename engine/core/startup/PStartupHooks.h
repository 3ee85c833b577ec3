#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    Start-up and shut-down hooks

    Engine start-up and shut-down call into subsystems that sit above the
    engine foundation (animation, scene nodes, rendering, modifiers). The
    foundation cannot link against them, so each such call is a slot in this
    table, in the order the steps run. A subsystem fills its slots from its
    registration function, called explicitly before the engine starts; an
    empty slot does nothing and succeeds. The order of the steps lives here
    and in the engine's start-up (PEngine.cpp), nowhere else; the comments
    say which results start-up does not check.

===============================================================================
*/
enum PStartupHook {
    // Start-up, in order.
    HOOK_SET_ANIMATION_INSTANCE_SIZES, // instance sizes of the animation types
    HOOK_SET_NODE_INSTANCE_SIZES,      // of the scene nodes
    HOOK_SET_RENDER_INSTANCE_SIZES,    // of the render data and shading types
    HOOK_SET_MODIFIER_INSTANCE_SIZES,  // of the modifier types; these four: result not checked
    HOOK_REGISTER_RENDER_DATA_TYPES,   // the engine's render data types; result not checked
    HOOK_REGISTER_MODIFIERS,           // the built-in modifiers and their families; not checked
    HOOK_INITIALIZE_ANIMATION_CHANNELS,
    HOOK_INITIALIZE_SHADER_VALUE_FREELIST,
    HOOK_INITIALIZE_MODIFIER_STATICS,
    HOOK_INITIALIZE_SHADER_GROUP_DEFAULTS, // result not checked
    HOOK_CREATE_BUILT_IN_NETWORKS,         // result not checked
    HOOK_INITIALIZE_MODIFIER_JOBS,
    HOOK_INITIALIZE_ANIMATION_JOBS,
    HOOK_INITIALIZE_COMPILE_JOBS,

    // Shut-down, in order.
    HOOK_TERMINATE_MODIFIER_JOBS,
    HOOK_TERMINATE_ANIMATION_JOBS,
    HOOK_TERMINATE_COMPILE_JOBS,
    HOOK_CLEAR_BUILT_IN_NETWORKS,
    HOOK_RELEASE_RENDER_FLAGS,
    HOOK_TERMINATE_IMAGE_BLOCK_TYPES,
    HOOK_TERMINATE_SHADER_VALUE_FREELIST,
    HOOK_TERMINATE_MODIFIER_STATICS,
    HOOK_TERMINATE_ANIMATION_CHANNELS,

    HOOK_COUNT
};

typedef PResult (*PStartupFunction)();

void setStartupHook(PStartupHook slot, PStartupFunction function); // null empties the slot
PStartupFunction getStartupHook(PStartupHook slot);
PResult runStartupHook(PStartupHook slot); // the function's result; 0 for an empty slot

} // namespace VRDX
