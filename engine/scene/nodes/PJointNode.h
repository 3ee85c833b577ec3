#pragma once

#include "engine/scene/nodes/PNode.h"

namespace VRDX {

/*
===============================================================================

    PJointNode

    One bone of a skeleton: a plain node that skin nodes (PSkinNode) link
    to and read the world matrix and bounds of. Whenever a joint is linked
    under a parent it moves to the head of the parent's child list, and a
    skin moves to the tail, so a walk of a parent stamps (brings up to
    date) its joints before any skin beside them, whatever order they were
    linked or loaded in.

        PJointNode* hip = database->createObject<PJointNode>("hip", &result);
        result = pelvis->addChild(hip);      // hip is now pelvis's first child

    Scene files: JOINTNODE, under NODE, with no attributes of its own.

===============================================================================
*/
class PJointNode : public PNode {
public:
    PJointNode(PDatabase* database, const char* id) : PNode(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult setParent(PNode* parent) override; // stores it, then moves to the head of its child list

    static PElementType staticType; // "JOINTNODE"
};

/*
===============================================================================

    PBundleNode

    A node that only groups others (a character's parts under one
    transform); it has no behaviour of its own.

    Scene files: BUNDLENODE, under NODE, with no attributes of its own.

===============================================================================
*/
class PBundleNode : public PNode {
public:
    PBundleNode(PDatabase* database, const char* id) : PNode(database, id) {}

    PElementType* getType() const override { return &staticType; }

    static PElementType staticType; // "BUNDLENODE"
};

} // namespace VRDX
