#include "engine/core/startup/PAnimationKeyType.h"

#include <cstring>

namespace VRDX {

static PAnimationKeyType* first = nullptr;

PResult PAnimationKeyType::registerKeyType(PAnimationKeyType* type) {
    if (type->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    for (const PAnimationKeyType* listed = first; listed != nullptr; listed = listed->next) {
        if (std::strcmp(listed->name, type->name) == 0) {
            return PE_DUPLICATE_NAME;
        }
    }
    type->next = first;
    first = type;
    return PE_NO_ERROR;
}

PAnimationKeyType* PAnimationKeyType::getFirst() {
    return first;
}

} // namespace VRDX
