#include "engine/scene/math/PClipCode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

// Calls step (n) for the count nodes from node upward, the topmost first. A parent chain can be as long
// as a scene file makes it, so the chain is taken in segments of at most CHUNK members, each found by
// climbing from node again: no machine stack per level and no memory to run out of, at the price of
// count^2 / (2 CHUNK) extra climbing steps for chains longer than one segment.
template <typename Step> static void forChainTopDown(PNode* node, uint32_t count, Step step) {
    constexpr uint32_t CHUNK = 1024;
    PNode* segment[CHUNK];
    for (uint32_t end = count; end > 0;) {
        const uint32_t start = end > CHUNK ? end - CHUNK : 0;
        PNode* member = node;
        for (uint32_t i = 0; i < start; i++) {
            member = member->getParent();
        }
        for (uint32_t i = start; i < end; i++) {
            segment[i - start] = member;
            member = member->getParent();
        }
        for (uint32_t i = end; i > start; i--) {
            step(segment[i - 1 - start]);
        }
        end = start;
    }
}

void PNode::computeWorld() {
    const PNode* parent = getParent();
    world = parent != nullptr ? PTransform3::multiplyToMatrix4(parent->world, local) : local;
}

void PNode::updateWorldMatrix() {
    uint32_t count = 1;
    for (const PNode* above = getParent(); above != nullptr; above = above->getParent()) {
        count++;
    }
    forChainTopDown(this, count, [](PNode* member) { member->computeWorld(); });
}

uintptr_t PNode::updateWorldMatrixCached(uint32_t stamp, uintptr_t argument, uint32_t flag) {
    uint32_t count = 1;
    for (const PNode* member = this;
         member->getParent() != nullptr && member->getParent()->frameStamp != stamp;
         member = member->getParent()) {
        count++;
    }
    uintptr_t current = argument;
    forChainTopDown(this, count, [&](PNode* member) {
        member->computeWorld();
        current = member->childArgument(current, member == this ? flag : 0);
    });
    return current;
}

void PNode::setLocalFromWorld(const PMatrix4& newWorld, const PMatrix4& parentWorld) {
    local = PTransform3::multiplyToMatrix4(PTransform3::fromMatrix4(parentWorld).inverse(),
                                           PTransform3::fromMatrix4(newWorld));
}

bool PNode::isBoundsOutside(const PMatrix4& matrix) const {
    return isBoxOutside(boundsMin, boundsMax, matrix);
}

bool PNode::isBoundsOutsideTransformed(const PMatrix4& matrix, const PMatrix4& transform) const {
    return isBoxOutside(boundsMin, boundsMax,
                        PMatrix4::multiplyTransform(matrix, PTransform3::fromMatrix4(transform)));
}

bool PNode::containsWorldPoint(const PVector3& point) const {
    const PVector3 p = PTransform3::fromMatrix4(world).inverse().transformPoint(point);
    return boundsMin.x <= p.x && p.x <= boundsMax.x && boundsMin.y <= p.y && p.y <= boundsMax.y &&
           boundsMin.z <= p.z && p.z <= boundsMax.z;
}

} // namespace VRDX
