/*
 * Keeps a root's light list in step with its tree and turns it into the light set that a traversal
 * hands to the root's children. Linking, unlinking and loading walk the affected subtree and add
 * or remove the lights found there. childArgument then reads the list, brings the enabled lights'
 * world matrices up to date and stores the lights in a copy of the context, leaving the incoming
 * one as it was.
 */
#include "engine/scene/nodes/PRootNode.h"

#include "engine/core/database/PDatabase.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PTraversalContext.h"

namespace VRDX {

PElementType PRootNode::staticType("ROOTNODE", &PObject::createFunction<PRootNode>, &PNode::staticType,
                                   nullptr, 0);

PRootNode::~PRootNode() {
    if (getParent() == nullptr) {
        (void)getDatabase()->removeScene(this);
    }
    lights.clear();
}

PResult PRootNode::loadNodeEnd(PParser* parser) {
    const PResult result = PNode::loadNodeEnd(parser);
    if (result == PE_NO_ERROR) {
        // Passing the root as the child makes the walk cover the whole tree.
        childAdded(this, this);
    }
    return result;
}

PPointerList::Node* PRootNode::findLight(const PLightNode* light) const {
    // The list ends in a node without a value whose next is null, so the loops here test
    // node->next; an empty list has that node first.
    for (PPointerList::Node* node = lights.getFirst(); node->next != nullptr; node = node->next) {
        if (node->value == light) {
            return node;
        }
    }
    return nullptr;
}

bool PRootNode::hasLight(const PLightNode* light) const {
    return findLight(light) != nullptr;
}

uint32_t PRootNode::getLightCount() const {
    uint32_t count = 0;
    for (PPointerList::Node* node = lights.getFirst(); node->next != nullptr; node = node->next) {
        count++;
    }
    return count;
}

PResult PRootNode::addLight(PLightNode* light) {
    if (findLight(light) != nullptr) {
        return PE_INVALID_VALUE;
    }
    return lights.pushBack(light) != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

PResult PRootNode::removeLight(PLightNode* light) {
    PPointerList::Node* node = findLight(light);
    if (node == nullptr) {
        return PE_INVALID_VALUE;
    }
    lights.remove(node);
    return PE_NO_ERROR;
}

// Registration walks: the subtree of child, child included, in pre-order; duplicates and failures to list
// are passed over. A walk meets every node once, so into an empty list (a loaded root lists its whole tree
// at once) the lights go without the search for duplicates, which would make the walk quadratic.
void PRootNode::childAdded(PNode*, PNode* child) {
    // Read once before the walk, since the first light pushed makes the list non-empty.
    const bool empty = lights.getFirst()->next == nullptr;
    for (PNode* node = child; node != nullptr; node = node->getNextInPreOrder(child)) {
        if (PLightNode* light = castTo<PLightNode>(node)) {
            if (empty) {
                (void)lights.pushBack(light);
            } else {
                (void)addLight(light);
            }
        }
    }
}

void PRootNode::childRemoved(PNode*, PNode* child) {
    for (PNode* node = child; node != nullptr; node = node->getNextInPreOrder(child)) {
        if (PLightNode* light = castTo<PLightNode>(node)) {
            (void)removeLight(light);
        }
    }
}

uintptr_t PRootNode::childArgument(uintptr_t argument, uint32_t) {
    // An argument of 0 means there is no context to extend, as when a world matrix update passes
    // through this root.
    if (argument == 0) {
        return 0;
    }
    PTraversalContext* context = PTraversalContext::fromArgument(argument)->clone(nullptr);
    if (context == nullptr) {
        return argument;
    }
    // Sized for all listed lights, enabled or not, so the loop cannot overrun it: with five listed
    // and two disabled, three of five places are used.
    if (!context->allocateLights(getLightCount())) {
        return PTraversalContext::toArgument(context);
    }
    for (PPointerList::Node* node = lights.getFirst(); node->next != nullptr; node = node->next) {
        PLightNode* light = (PLightNode*)node->value;
        // The climb from the light stops below the first ancestor with this stamp, at the latest
        // below this root, whose own matrix must therefore be current. The argument 0 keeps nested
        // roots on the way from copying contexts.
        if (light->isEnabled()) {
            (void)light->updateWorldMatrixCached(getFrameStamp(), 0, 0);
            context->lights[context->lightCount++] = light;
        }
    }
    return PTraversalContext::toArgument(context);
}

} // namespace VRDX
