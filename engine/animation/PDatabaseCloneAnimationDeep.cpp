/*
 * Decides by type alone which linked objects are cloned instead of shared: animation channels and
 * their key blocks.
 */
#include "engine/animation/PDatabaseCloneAnimationDeep.h"

#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"

namespace VRDX {

bool PDatabaseCloneAnimationDeep::shouldClone(const PElementType* type) const {
    return type->isA(&PAnimationChannel::staticType) || type->isA(&PAnimationChannelDataBlock::staticType);
}

} // namespace VRDX
