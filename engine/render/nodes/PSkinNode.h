#pragma once

#include <cstdint>

#include "engine/core/platform/PArray.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

class PCompileNode;
class PJointNode;
class PLinkHandler;
class PSkeleton;

/*
===============================================================================

    PSkinNode

    A render node whose mesh follows a set of joints (PJointNode): the
    skinning of its vertices reads the joint count, the skeleton's inverse
    bind matrices (PSkeleton) and the matrix palette this node keeps.

    Palette entry i is joint i's world matrix in the skin's own space,
    inverse (skin world) x joint world. While updateBounds is set (the
    default), every visit of an enabled skin (visitVisible, and
    visitDeferred on a compile node's worker) runs updateBoundsAndPalette
    before the render node's own test against the view: it refreshes the
    inverse world matrix, brings the joints' world matrices up to date
    when the first joint's frame stamp differs from the skin's, writes the
    palette, and makes the skin's bounds the axis-aligned box (in skin
    space) of every non-null joint's box corners, so that culling follows
    the pose. Null joints keep their palette entries; with no non-null
    joint the bounds become min (FLT_MAX, ...) max (-FLT_MAX, ...). A new
    palette holds identity matrices until the first update. A disabled
    skin is not drawn, so its visits leave the palette, the bounds and the
    joints as they are: the first visit that finds it enabled again poses
    it before its test.

    On a compile node's worker only joints below the skin's nearest
    compile node (its node table) are brought up to date; the job has
    already stamped every node of the table, and joints outside it belong
    to the main thread's walk, which brings them up to date itself (debug
    builds assert that a skin below a compile node finds its joints there).

    Sibling order: whenever a skin is linked under a parent it moves to
    the tail of the parent's child list (joints go to the head), so a walk
    stamps the joints beside it first and the update above finds them
    current.

        PSkinNode* skin = database->createObject<PSkinNode>("body", &result);
        result = skin->setJointCount(3);
        result = skin->setJoint(0, hip);
        result = skin->setSkeleton(rig);

    Scene files: SKINNODE, under RENDERNODE: jointCount (required),
    skeleton (required, a link; empty for none), updateBounds (written
    only when 0), the render node's content (node part, child nodes,
    render instances), then jointCount SKINJOINT elements, each with the
    link `joint`. The joint links are requested once every SKINJOINT
    element has been read (their texts copied as they arrive), so a count
    that claims more than the file holds never makes the load allocate
    for it. Once the database is complete, fixup checks the skeleton:
    PE_LINK_INVALIDATED when it is missing while joints are listed, or
    when its matrix count differs from the joint count.

===============================================================================
*/
class PSkinNode : public PRenderNode {
public:
    PSkinNode(PDatabase* database, const char* id) : PRenderNode(database, id) {}
    ~PSkinNode() override;

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeStart(PParser* parser) override;
    PResult loadNodeEnd(PParser* parser) override;
    PResult saveNodeStart(PParser* writer) const override;
    PResult saveNodeEnd(PParser* writer) const override;
    PResult copyNodeEnd(PNode* clone, PLinkHandler* handler) const override;
    void removeAllUserData() override;
    PResult fixup() override; // the skeleton check

    PResult setParent(PNode* parent) override; // stores it, then moves to the tail of its child list
    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override;

    // New joint storage (every link null) and a new palette of identity matrices; PE_OUT_OF_MEMORY keeps
    // the node as it was. The old joint links are released.
    PResult setJointCount(uint32_t count);
    // PE_OUT_OF_RANGE at or beyond the count; else linked through the handler (the default one when null).
    PResult setJoint(uint32_t index, PJointNode* joint, PLinkHandler* handler = nullptr);
    PResult setSkeleton(PSkeleton* target, PLinkHandler* handler = nullptr); // null releases the link
    uint32_t getJointCount() const { return jointCount; }
    PJointNode* getJoint(uint32_t index) const { return index < jointCount ? joints[index] : nullptr; }
    // The joint links as stored: in the node itself for a count of 0 or 1, else in an array of their own.
    PJointNode* const* getJoints() const { return joints; }
    PSkeleton* getSkeleton() const { return skeleton; }
    const PMatrix4* getMatrixPalette() const { return palette; } // jointCount matrices; null for none
    bool getUpdateBounds() const { return updateBounds != 0; }
    void setUpdateBounds(bool flag) { updateBounds = flag ? 1 : 0; }

    // As a main-thread visit runs it (see above).
    void updateBoundsAndPalette() { updatePose(false); }

    static PElementType staticType; // "SKINNODE"
    static PElementType jointType;  // "SKINJOINT": a data element
    static int32_t attributeJointCount;
    static int32_t attributeSkeleton;
    static int32_t attributeUpdateBounds;
    static int32_t attributeJoint;

private:
    void updatePose(bool onWorker);
    bool ownsJointOnWorker(const PCompileNode* table, const PNode* joint) const;
    void releaseLinks();

    PJointNode* jointInPlace = nullptr; // the storage of a count of 0 or 1
    PJointNode** joints = &jointInPlace;
    PMatrix4* palette = nullptr;
    PSkeleton* skeleton = nullptr;
    uint32_t jointCount = 0;
    uint32_t loadCount = 0; // jointCount of the element being loaded
    uint8_t updateBounds = 1;
};

} // namespace VRDX
