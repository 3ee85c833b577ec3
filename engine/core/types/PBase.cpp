/*
 * Root of the type tree; isA asks the virtual getType, so overrides decide.
 */
#include "engine/core/types/PBase.h"

namespace VRDX {

PElementType PBase::staticType;

PElementType* PBase::getType() const {
    return &staticType;
}

bool PBase::isA(const PElementType* type) const {
    return getType()->isA(type);
}

} // namespace VRDX
