/*
 * Gives bounds-checked reads of joint pointers that stay in the skin node.
 */
#include "game/core/engine/cNodeArray.h"

#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/nodes/PJointNode.h"

// Null entries force the count to 0, so Get cannot dereference them.
cNodeArray::cNodeArray(VRDX::PJointNode* const* entries, uint32_t count)
    : mpEntries(entries), mCount(entries != nullptr ? count : 0) {}

cNodeArray cNodeArray::OfSkinJoints(const VRDX::PSkinNode& skin) {
    return cNodeArray(skin.getJoints(), skin.getJointCount());
}

VRDX::PNode* cNodeArray::Get(uint32_t index) const {
    return index < mCount ? mpEntries[index] : nullptr;
}
