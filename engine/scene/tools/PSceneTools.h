#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {

class PDatabase;
class PElementType;
class PLightNode;

/*
===============================================================================

    Scene traversal tools

    Small visitors over whole scenes, each a PTraversal (a fresh id per
    object, the depth-first walk of traverse):

        PTraversalTransform     world = parent world x local (affine), or
                                local at a node without parent, for every
                                node; frame stamps and in-view flags stay
        Extra::PTraversalGetSceneBounds
                                the world-space box of every render node's
                                local box (RENDERNODE and the kinds derived
                                from it, found by their registered type
                                record, so that this layer needs nothing of
                                the renderer); corner k takes the maximum x
                                for bit 0 of k, y for bit 1, z for bit 2
        PTraversalAddLight      the light into every light-influence node;
                                the first refusal stops the walk and is the
                                result
        Extra::PTraversalRemoveUnusedLeafTransforms
                                on leaving a node, deletes its childless
                                children of exactly NODE, and of exactly
                                JOINTNODE while link tracking is on; since
                                leave runs after the children were walked,
                                empty chains collapse bottom-up in one walk
                                and the start node always stays

    A leaf that a tracked link points at is never deleted: with tracking
    on, a NODE or JOINTNODE leaf goes only when the tracked links to it
    count 0 (a count that cannot be made keeps it). With tracking off NODE
    leaves go whatever links them, and joints stay.

        PVector3 minimum, maximum;
        result = Extra::getSceneBounds(root, &minimum, &maximum);
        result = Extra::addLightToScene(light, nullptr);   // from the light's topmost ancestor
        Extra::removeUnusedLeafTransforms(levelDatabase);

===============================================================================
*/
class PTraversalTransform : public PTraversal {
public:
    PVisitResult visit(PNode* node, uintptr_t argument) override;
};

class PTraversalAddLight : public PTraversal {
public:
    explicit PTraversalAddLight(PLightNode* light) : light(light) {}
    PVisitResult visit(PNode* node, uintptr_t argument) override;
    PResult getResult() const { return result; }

private:
    PLightNode* light;
    PResult result = PE_NO_ERROR;
};

namespace Extra {

class PTraversalGetSceneBounds : public PTraversal {
public:
    explicit PTraversalGetSceneBounds(uintptr_t argument);
    PVisitResult visit(PNode* node, uintptr_t argument) override;

    PVector3 minimum = PVector3(0.0f);
    PVector3 maximum = PVector3(0.0f);
    uint8_t hasBounds = 0;

private:
    const PElementType* renderNodeType; // null while render nodes are not registered
};

class PTraversalRemoveUnusedLeafTransforms : public PTraversal {
public:
    bool leave(PNode* node, uintptr_t argument) override;
    virtual void removeNode(PNode* node); // deletes it

private:
    bool isUnusedLeaf(const PNode* node) const;
};

// (0, 0, 0) twice for a scene without render nodes; PE_NULL_POINTER for a null node or output.
PResult getSceneBounds(PNode* node, PVector3* minimum, PVector3* maximum);
// PE_NULL_POINTER for a null light; else the first refusal, or 0.
PResult addLightToScene(PLightNode* light, PNode* startNode);
void removeUnusedLeafTransforms(PDatabase* database);
PNode* getFirstRootNode(const PDatabase* database); // the first listed scene root; null when none

} // namespace Extra

} // namespace VRDX
