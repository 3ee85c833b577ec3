#pragma once

#include <cstdint>

#include "engine/scene/nodes/PTraversal.h"

namespace VRDX {
class PElementType;
class PNode;
} // namespace VRDX

/*
===============================================================================

    Game traversals

    Three walks the game runs over its models, each a VRDX::PTraversal
    (a fresh traversal id per object; traverse brings the start node's
    world matrix up to date and walks depth first, the start node's own
    siblings never):

        cFindNodeOfTypeTraversal    the first node in walk order that is
                                    of the type (isA: the type or one
                                    derived from it); the walk stops there
        cSceneTraversal             collects the nodes of the type, in
                                    walk order, up to 256; the first node
                                    visited once 256 are held stops the
                                    walk, whatever its type
        cFindNodeByNameTraversal    the first node in walk order whose
                                    name (its id) contains the text; the
                                    walk stops there

        cSceneTraversal renderNodes(&VRDX::PRenderNode::staticType);
        renderNodes.traverse(model->GetNode());
        for (int32_t i = 0; i < renderNodes.count; ++i) { ...renderNodes.nodes[i]... }

        cFindNodeByNameTraversal find("collision");
        find.traverse(cellModel);
        if (find.result != nullptr) { ...find.result->setEnabled(false)... }

    Users: the character loader finds variant nodes by type, the model
    pools collect the materials of a cloned model, the character assembly
    collects animation targets, the cell streaming finds the collision
    part of a cell by name.

===============================================================================
*/
class cFindNodeOfTypeTraversal : public VRDX::PTraversal {
public:
    explicit cFindNodeOfTypeTraversal(const VRDX::PElementType* type) : type(type) {}

    VRDX::PVisitResult visit(VRDX::PNode* node, uintptr_t argument) override;

    const VRDX::PElementType* type;
    VRDX::PNode* result = nullptr;
};

class cSceneTraversal : public VRDX::PTraversal {
public:
    static constexpr int32_t CAPACITY = 256;

    explicit cSceneTraversal(const VRDX::PElementType* type) : type(type) {}

    VRDX::PVisitResult visit(VRDX::PNode* node, uintptr_t argument) override;

    const VRDX::PElementType* type;
    // The nodes found, in visit order: the first count are set and only those are read (a walk is made per
    // cloned model, so the rest is not cleared).
    VRDX::PNode* nodes[CAPACITY];
    int32_t count = 0;
};

class cFindNodeByNameTraversal : public VRDX::PTraversal {
public:
    explicit cFindNodeByNameTraversal(const char* text) : text(text) {}

    VRDX::PVisitResult visit(VRDX::PNode* node, uintptr_t argument) override;

    const char* text;
    VRDX::PNode* result = nullptr;
};
