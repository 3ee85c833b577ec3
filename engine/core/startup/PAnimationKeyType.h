#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PAnimationKeyType

    The registry of the animatable channel (key) types, as far as engine
    start-up uses it: a key type record has a name and the link of the
    global key-type list. Start-up registers the engine's eighteen key
    types by name, in a fixed order ("Time", "Rotation", "Translation",
    ...); the animation system adds what a key type does to the record.

    The list is changed on the main thread during start-up only. A record
    stays registered for the life of the program.

===============================================================================
*/
class PAnimationKeyType {
public:
    constexpr explicit PAnimationKeyType(const char* name) : name(name) {}
    PAnimationKeyType(const PAnimationKeyType&) = delete;
    PAnimationKeyType& operator=(const PAnimationKeyType&) = delete;

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when a key type of the name is registered; else
    // pushed at the list head.
    static PResult registerKeyType(PAnimationKeyType* type);
    static PAnimationKeyType* getFirst(); // the newest registered

    const char* getName() const { return name; }
    PAnimationKeyType* getNext() const { return next; }

private:
    const char* name;
    PAnimationKeyType* next = nullptr;
};

} // namespace VRDX
