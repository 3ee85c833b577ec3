/*
 * Keeps a skinned mesh's joint links, matrix palette and bounds in step, and loads, saves and
 * clones them. setJointCount is the one place that replaces the link array and the palette, so
 * both have jointCount entries whenever another method walks them. A visit goes through
 * updatePose, which fills the palette and sets the bounds, before the render node's visit uses
 * them. Loading runs in two halves, with loadCount carrying the announced number of joints from
 * the first to the second.
 */
#include "engine/render/nodes/PSkinNode.h"

#include <cfloat>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PSkeleton.h"

namespace VRDX {

// The descriptor tables below hold the addresses of these variables; loading and saving pass their
// values to the parser to name an attribute.
int32_t PSkinNode::attributeJointCount = 0;
int32_t PSkinNode::attributeSkeleton = 0;
int32_t PSkinNode::attributeUpdateBounds = 0;
int32_t PSkinNode::attributeJoint = 0;

static const PAttributeDescriptor skinAttributes[] = {
    {"jointCount", &PSkinNode::attributeJointCount, ATTRIBUTE_INT},
    {"skeleton", &PSkinNode::attributeSkeleton, ATTRIBUTE_TEXT},
    {"updateBounds", &PSkinNode::attributeUpdateBounds, ATTRIBUTE_INT},
};

static const PAttributeDescriptor skinJointAttributes[] = {
    {"joint", &PSkinNode::attributeJoint, ATTRIBUTE_TEXT},
};

PElementType PSkinNode::staticType("SKINNODE", &PObject::createFunction<PSkinNode>, &PRenderNode::staticType,
                                   skinAttributes);
// No create function: loadNodeEnd reads these elements itself, and they become links in the skin
// rather than objects.
PElementType PSkinNode::jointType("SKINJOINT", nullptr, nullptr, skinJointAttributes);

PSkinNode::~PSkinNode() {
    // Links go before the memory, since releasing them reads the joint array freed below.
    PSkinNode::removeAllUserData();
    PMemory::free(palette);
    // A count of 0 or 1 uses the member inside the node, which must not be passed to the
    // allocator.
    if (joints != &jointInPlace) {
        PMemory::free(joints);
    }
}

void PSkinNode::releaseLinks() {
    (void)PLinkResolver::releaseLink<PSkeleton>(this, &skeleton);
    for (uint32_t i = 0; i < jointCount; i++) {
        (void)PLinkResolver::releaseLink<PJointNode>(this, &joints[i]);
    }
}

void PSkinNode::removeAllUserData() {
    PRenderNode::removeAllUserData();
    releaseLinks();
}

// Makes both allocations before touching the node, which is why a failure leaves it unchanged. A
// count of 3 allocates three pointers and three matrices, a count of 1 only one matrix, and a
// count of 0 nothing. Passing the current count again still drops every joint link.
PResult PSkinNode::setJointCount(uint32_t count) {
    PJointNode** fresh = &jointInPlace;
    if (count > 1) {
        fresh = (PJointNode**)PMemory::allocate((size_t)count * sizeof(PJointNode*));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
    }
    PMatrix4* freshPalette = nullptr;
    if (count > 0) {
        freshPalette = (PMatrix4*)PMemory::allocateAligned((size_t)count * sizeof(PMatrix4), alignof(PMatrix4));
        if (freshPalette == nullptr) {
            if (fresh != &jointInPlace) {
                PMemory::free(fresh);
            }
            return PE_OUT_OF_MEMORY;
        }
        for (uint32_t i = 0; i < count; i++) {
            freshPalette[i] = PMatrix4::identity();
        }
    }
    // Must run while joints and jointCount still describe the old storage.
    for (uint32_t i = 0; i < jointCount; i++) {
        (void)PLinkResolver::releaseLink<PJointNode>(this, &joints[i]);
    }
    if (joints != &jointInPlace) {
        PMemory::free(joints);
    }
    PMemory::free(palette);
    // With a count of 0 the loop below does nothing, so the in-place link is cleared here.
    jointInPlace = nullptr;
    joints = fresh;
    for (uint32_t i = 0; i < count; i++) {
        joints[i] = nullptr;
    }
    palette = freshPalette;
    jointCount = count;
    return PE_NO_ERROR;
}

// The palette entry keeps its old matrix until the next pose update.
PResult PSkinNode::setJoint(uint32_t index, PJointNode* joint, PLinkHandler* handler) {
    if (index >= jointCount) {
        return PE_OUT_OF_RANGE;
    }
    return PLinkHandler::setLink<PJointNode>(handler != nullptr ? handler : PLinkHandler::getDefault(), this,
                                             joint, &joints[index]);
}

// The matrix count is not compared with the joint count here; that check waits for fixup, so
// joints and skeleton can be set in either order.
PResult PSkinNode::setSkeleton(PSkeleton* target, PLinkHandler* handler) {
    if (target == nullptr) {
        if (skeleton != nullptr) {
            (void)PLinkResolver::releaseLink<PSkeleton>(this, &skeleton);
        }
        return PE_NO_ERROR;
    }
    return PLinkHandler::setLink<PSkeleton>(handler != nullptr ? handler : PLinkHandler::getDefault(), this,
                                            target, &skeleton);
}

PResult PSkinNode::fixup() {
    const PResult result = PRenderNode::fixup();
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Three joints without a skeleton fail, as do three joints with a skeleton of four matrices. A
    // skin without joints passes with no skeleton or with one that has no matrices.
    if (skeleton == nullptr) {
        return jointCount != 0 ? PE_LINK_INVALIDATED : PE_NO_ERROR;
    }
    return skeleton->getMatrixCount() != jointCount ? PE_LINK_INVALIDATED : PE_NO_ERROR;
}

PResult PSkinNode::setParent(PNode* parent) {
    const PResult result = PRenderNode::setParent(parent);
    if (result != PE_NO_ERROR || parent == nullptr) {
        // After unlinking there is no child list to move in.
        return result;
    }
    return moveToLastChild();
}

// Pose.

// A disabled skin is not drawn, so nothing reads its pose: it is left as it was until a visit finds the skin
// enabled again, which poses it before its test against the view.
uintptr_t PSkinNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (updateBounds != 0 && isEnabled()) {
        updatePose(false);
    }
    return PRenderNode::visitVisible(argument, traversal);
}

bool PSkinNode::visitDeferred(PVisibleTraversal* traversal) {
    // True tells updatePose that it runs on a worker and may only refresh joints of that worker's
    // node table.
    if (updateBounds != 0 && isEnabled()) {
        updatePose(true);
    }
    return PRenderNode::visitDeferred(traversal);
}

// A joint below the skin's nearest compile node is in the node table the worker runs.
bool PSkinNode::ownsJointOnWorker(const PCompileNode* table, const PNode* joint) const {
    // The climb starts at the joint itself and ends at the root. A null table is never matched, so
    // the answer is then false.
    for (const PNode* above = joint; above != nullptr; above = above->getParent()) {
        if (above == table) {
            return true;
        }
    }
    return false;
}

void PSkinNode::updatePose(bool onWorker) {
    if (jointCount == 0) {
        return;
    }
    // Comes first because every palette entry is built from this inverse.
    updateInverseWorldMatrix();
    const uint32_t stamp = getFrameStamp();
    // Joint 0 answers for all of them: if its stamp is current, or its link is null, no joint is
    // refreshed and the palette uses the world matrices as they stand.
    if (joints[0] != nullptr && joints[0]->getFrameStamp() != stamp) {
        const PCompileNode* table = nullptr;
        if (onWorker) {
            // The first compile node met on the way up ends the search, so the nearest one counts
            // when they are nested.
            for (PNode* above = getParent(); above != nullptr && table == nullptr; above = above->getParent()) {
                table = castTo<PCompileNode>(above);
            }
        }
        for (uint32_t i = 0; i < jointCount; i++) {
            PJointNode* joint = joints[i];
            if (joint == nullptr) {
                continue;
            }
            // A skin below a compile node keeps its joints in that node's subtree; others are left to the
            // main thread's walk.
            const bool inTable = !onWorker || ownsJointOnWorker(table, joint);
            VRDX_ASSERT(inTable);
            // Where the assert is compiled out, a joint outside the table is skipped and its
            // present world matrix is used.
            if (!inTable) {
                continue;
            }
            (void)joint->updateWorldMatrixCached(stamp, 0, 0);
        }
    }

    const PTransform3 inverse = PTransform3::fromMatrix4(getInverseWorldMatrix());
    // Starts inside out, so the first corner becomes both minimum and maximum. FLT_MIN would not
    // do for the maximum: it is a tiny positive number.
    PVector3 minimum(FLT_MAX, FLT_MAX, FLT_MAX);
    PVector3 maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (uint32_t i = 0; i < jointCount; i++) {
        const PJointNode* joint = joints[i];
        if (joint == nullptr) {
            continue;
        }
        // With the skin at x = 10 and the joint at x = 12, both unrotated, the entry is a shift by
        // 2 along x.
        const PMatrix4 m = PTransform3::multiplyToMatrix4(inverse, PTransform3::fromMatrix4(joint->getWorldMatrix()));
        palette[i] = m;
        const PTransform3 t = PTransform3::fromMatrix4(m);
        const PVector3 extent = joint->getBoundsMax() - joint->getBoundsMin();
        // Only the minimum corner is transformed as a point; the others are reached by adding the
        // box's transformed edges. For a box from (0,0,0) to (2,1,1), a quarter turn about z and a
        // shift of 5 along x, o is (5,0,0), a is (0,2,0), b is (-1,0,0) and c is (0,0,1), which
        // gives bounds from (4,0,0) to (5,2,1).
        const PVector3 o = t.transformPoint(joint->getBoundsMin());
        const PVector3 a = t.getCol(0) * extent.x;
        const PVector3 b = t.getCol(1) * extent.y;
        const PVector3 c = t.getCol(2) * extent.z;
        const PVector3 corners[8] = {o, o + a, o + b, o + a + b, o + c, o + a + c, o + b + c, o + a + b + c};
        for (const PVector3& corner : corners) {
            minimum = minPerElem(minimum, corner);
            maximum = maxPerElem(maximum, corner);
        }
    }
    setBounds(minimum, maximum);
}

// Scene files.

PResult PSkinNode::loadNodeStart(PParser* parser) {
    int32_t count = 0;
    if (!parser->getAttribute(attributeJointCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    const char* skeletonText = nullptr;
    if (!parser->readStringAttribute(attributeSkeleton, &skeletonText)) {
        return PE_CORRUPT_DATA;
    }
    int32_t flag = 0;
    if (parser->getAttribute(attributeUpdateBounds, &flag)) {
        updateBounds = flag != 0 ? 1 : 0;
    }
    // Only remembered here. A negative count becomes huge, -1 turning into 4294967295, and
    // loadNodeEnd then fails at the first element that isn't a SKINJOINT.
    loadCount = (uint32_t)count;
    const PResult result = PLinkResolver::requestLink<PSkeleton>(this, skeletonText, &skeleton);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return PRenderNode::loadNodeStart(parser);
}

// The SKINJOINT elements follow the render node's content. Their link texts are copied as they arrive (each
// ended by a zero byte); the storage for the joints is made, and the links requested, once they are all in.
PResult PSkinNode::loadNodeEnd(PParser* parser) {
    PResult result = PRenderNode::loadNodeEnd(parser);
    const uint32_t claimed = loadCount;
    // Cleared before the error check, so a failed load leaves no count behind.
    loadCount = 0;
    if (result != PE_NO_ERROR) {
        return result;
    }
    PArray<char> texts;
    for (uint32_t i = 0; i < claimed; i++) {
        if (parser->getCurrentElement() != &jointType) {
            return PE_CORRUPT_DATA;
        }
        const char* text = nullptr;
        if (!parser->readStringAttribute(attributeJoint, &text)) {
            return PE_CORRUPT_DATA;
        }
        // The zero byte is counted too: "hip" and "knee" take 4 and 5 bytes, and the second text
        // starts at offset 4.
        const size_t length = std::strlen(text) + 1;
        char* at = texts.extend(length);
        if (at == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        std::memcpy(at, text, length);
        parser->skipChildElement();
    }
    // The slots have to exist before requestLink is given their addresses.
    result = setJointCount(claimed);
    // Fetched after the last extend, so growth of the array can't leave it pointing at old
    // storage.
    const char* text = texts.data();
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        result = PLinkResolver::requestLink<PJointNode>(this, text, &joints[i]);
        text += std::strlen(text) + 1;
    }
    return result;
}

// Writes the skin's own attributes before the render node's, and stops at the first failure.
PResult PSkinNode::saveNodeStart(PParser* writer) const {
    const int32_t count = (int32_t)jointCount;
    PResult result = writer->writeAttribute(attributeJointCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR) {
        result = writer->writeLink<PSkeleton>(attributeSkeleton, ATTRIBUTE_LINK, &skeleton);
    }
    if (result == PE_NO_ERROR && updateBounds == 0) {
        const int32_t zero = 0;
        result = writer->writeAttribute(attributeUpdateBounds, ATTRIBUTE_INT, &zero);
    }
    return result == PE_NO_ERROR ? PRenderNode::saveNodeStart(writer) : result;
}

PResult PSkinNode::saveNodeEnd(PParser* writer) const {
    PResult result = PRenderNode::saveNodeEnd(writer);
    // A null joint gets an element as well, because loading expects exactly jointCount of them.
    for (uint32_t i = 0; i < jointCount && result == PE_NO_ERROR; i++) {
        result = writer->beginElement(&jointType);
        if (result == PE_NO_ERROR) {
            result = writer->writeLink<PJointNode>(attributeJoint, ATTRIBUTE_LINK, &joints[i]);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    return result;
}

// After the render node's parts: the joints, then the skeleton when the clone can take it. updateBounds
// stays at the clone's 1.
PResult PSkinNode::copyNodeEnd(PNode* target, PLinkHandler* handler) const {
    PResult result = PRenderNode::copyNodeEnd(target, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Relies on the caller passing a clone of this same class.
    PSkinNode* clone = static_cast<PSkinNode*>(target);
    result = clone->setJointCount(jointCount);
    for (uint32_t i = 0; i < jointCount && result == PE_NO_ERROR; i++) {
        // Null joints need no work: setJointCount has already nulled the clone's slots.
        if (joints[i] != nullptr) {
            result = PLinkHandler::setLink<PJointNode>(handler, clone, joints[i], &clone->joints[i]);
        }
    }
    if (result != PE_NO_ERROR || skeleton == nullptr) {
        return result;
    }
    // On a mismatch, say 3 joints and 4 matrices, the clone stays without a skeleton and the copy
    // still succeeds.
    if (clone->jointCount == skeleton->getMatrixCount()) {
        result = PLinkHandler::setLink<PSkeleton>(handler, clone, skeleton, &clone->skeleton);
    }
    return result;
}

} // namespace VRDX
