#pragma once

#include "engine/core/containers/PPointerList.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

class PLightNode;

/*
===============================================================================

    PRootNode

    The top of a scene: its database lists it as a scene, and it keeps a
    list of every light node below it, in the order they came, each once.
    Lights enter the list when a subtree holding them is linked anywhere
    below the root (childAdded) or when the root's file is loaded, and
    leave it when they are unlinked (childRemoved) or destroyed; a light
    below nested roots is listed by each of them.

    As the start node of a visible traversal the root hands its children
    the light set: childArgument copies the incoming traversal context and
    gives the copy an array of the enabled lights, in list order, each
    with its world matrix brought up to date first. The array and the copy
    come from the frame page allocator; when the array cannot be had the
    copy holds no light. A root reached below another node (a character
    under a compile node) is walked like a plain node: its lights reach
    nothing.

    Scene files: ROOTNODE, under NODE, with no attributes of its own.

===============================================================================
*/
class PRootNode : public PNode {
public:
    PRootNode(PDatabase* database, const char* id) : PNode(database, id) {}
    ~PRootNode() override; // leaves its database's scenes when it has no parent

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeEnd(PParser* parser) override; // lists the lights of the loaded tree

    uintptr_t childArgument(uintptr_t argument, uint32_t flag) override;
    void childAdded(PNode* parent, PNode* child) override;
    void childRemoved(PNode* parent, PNode* child) override;

    PResult addLight(PLightNode* light);    // PE_INVALID_VALUE when listed, PE_OUT_OF_MEMORY
    PResult removeLight(PLightNode* light); // PE_INVALID_VALUE when not listed
    bool hasLight(const PLightNode* light) const;
    uint32_t getLightCount() const;
    const PPointerList& getLights() const { return lights; }

    static PElementType staticType; // "ROOTNODE"

private:
    PPointerList::Node* findLight(const PLightNode* light) const;

    PPointerList lights;
};

} // namespace VRDX
