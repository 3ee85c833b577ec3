#pragma once

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PModifier

    The registry of the built-in vertex-stream modifiers, as far as engine
    start-up uses it: a modifier record has a name, the link of the global
    modifier list and a second link that chains the members of one family
    list at start-up. The modifiers themselves and their registration come
    with the modifier networks, which fill the start-up hook
    HOOK_REGISTER_MODIFIERS; this class then grows into their base.

    The list is changed on the main thread during start-up only. A record
    stays registered for the life of the program.

===============================================================================
*/
class PModifier {
public:
    constexpr explicit PModifier(const char* name) : name(name) {}
    PModifier(const PModifier&) = delete;
    PModifier& operator=(const PModifier&) = delete;

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when a modifier of the name is registered; else
    // pushed at the list head.
    static PResult registerModifier(PModifier* modifier);
    // Links the modifier at the head of the family list unless it is there already, then registers it.
    static PResult registerInFamily(PModifier** family, PModifier* modifier);
    static PModifier* getFirst(); // the newest registered

    const char* getName() const { return name; }
    PModifier* getNext() const { return next; }
    PModifier* getFamilyNext() const { return familyNext; }

private:
    const char* name;
    PModifier* next = nullptr;
    PModifier* familyNext = nullptr;
};

} // namespace VRDX
