#include "engine/core/startup/PModifier.h"

#include <cstring>

namespace VRDX {

static PModifier* first = nullptr;

PResult PModifier::registerModifier(PModifier* modifier) {
    if (modifier->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    for (const PModifier* listed = first; listed != nullptr; listed = listed->next) {
        if (std::strcmp(listed->name, modifier->name) == 0) {
            return PE_DUPLICATE_NAME;
        }
    }
    modifier->next = first;
    first = modifier;
    return PE_NO_ERROR;
}

PResult PModifier::registerInFamily(PModifier** family, PModifier* modifier) {
    bool listed = false;
    for (const PModifier* member = *family; member != nullptr && !listed; member = member->familyNext) {
        listed = member == modifier;
    }
    if (!listed) {
        modifier->familyNext = *family;
        *family = modifier;
    }
    return registerModifier(modifier);
}

PModifier* PModifier::getFirst() {
    return first;
}

} // namespace VRDX
