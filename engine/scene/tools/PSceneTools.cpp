/*
 * Implements scene-wide operations as visitors whose visit or leave handles one node, and wraps
 * them in free functions that choose the start node, run the walk and hand back what the visitor
 * gathered. Bounds need two walks in order, since the second reads the world matrices the first
 * refreshed. Leaf removal works in leave, where the children of a node have already been walked
 * and can be deleted.
 */
#include "engine/scene/tools/PSceneTools.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PElementType.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PLightInfluenceNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

// Relies on the walk reaching a parent before its children, because a child's world matrix builds
// on its parent's.
PVisitResult PTraversalTransform::visit(PNode* node, uintptr_t) {
    node->refreshWorldMatrix();
    return VISIT_CONTINUE;
}

PVisitResult PTraversalAddLight::visit(PNode* node, uintptr_t) {
    PLightInfluenceNode* influence = castTo<PLightInfluenceNode>(node);
    if (influence == nullptr) {
        return VISIT_CONTINUE;
    }
    // Since the walk stops at the first failure, the last value stored is that refusal. Influence
    // nodes reached earlier keep the light; nothing here takes it back.
    result = influence->addInfluence(light);
    return result == PE_NO_ERROR ? VISIT_CONTINUE : VISIT_STOP;
}

namespace Extra {

PTraversalGetSceneBounds::PTraversalGetSceneBounds(uintptr_t argument)
    : PTraversal(argument), renderNodeType(PElementType::findByName("RENDERNODE")) {
}

PVisitResult PTraversalGetSceneBounds::visit(PNode* node, uintptr_t) {
    if (renderNodeType == nullptr || !node->getType()->isA(renderNodeType)) {
        return VISIT_CONTINUE;
    }
    const PTransform3 world = PTransform3::fromMatrix4(node->getWorldMatrix());
    const PVector3& low = node->getBoundsMin();
    const PVector3& high = node->getBoundsMax();
    // All eight corners are needed once the node is turned. A square from (-1, -1) to (1, 1)
    // turned 45 degrees about z sends those two corners to x = 0, while the other two reach x =
    // -1.414 and 1.414.
    for (uint32_t k = 0; k < 8; k++) {
        const PVector3 corner((k & 1) != 0 ? high.x : low.x, (k & 2) != 0 ? high.y : low.y,
                              (k & 4) != 0 ? high.z : low.z);
        const PVector3 point = world.transformPoint(corner);
        // The first point replaces the initial zeros; otherwise the origin would count as part of
        // the box, and x from 5 to 6 would come out as 0 to 6.
        if (hasBounds == 0) {
            minimum = point;
            maximum = point;
            hasBounds = 1;
        } else {
            minimum = minPerElem(minimum, point);
            maximum = maxPerElem(maximum, point);
        }
    }
    return VISIT_CONTINUE;
}

bool PTraversalRemoveUnusedLeafTransforms::isUnusedLeaf(const PNode* node) const {
    if (node->getFirstChild() != nullptr) {
        return false;
    }
    const PElementType* type = node->getType();
    const bool tracking = PLinkResolver::isLinkTracking();
    // Compares type records for identity, so a kind derived from PNode, such as a light, does not
    // match and stays.
    if (type != &PNode::staticType && !(type == &PJointNode::staticType && tracking)) {
        return false;
    }
    if (!tracking) {
        return true;
    }
    uint32_t links = 0;
    return PLinkResolver::countLinksToObject(&links, node) == PE_NO_ERROR && links == 0;
}

// In a chain A > B > C of plain unlinked nodes walked from A, leaving B deletes C, and leaving A
// then finds B childless and deletes it.
bool PTraversalRemoveUnusedLeafTransforms::leave(PNode* node, uintptr_t) {
    PNode* child = node->getFirstChild();
    while (child != nullptr) {
        // Read before the removal, which destroys the child and its sibling pointer.
        PNode* next = child->getNextSibling();
        if (isUnusedLeaf(child)) {
            removeNode(child);
        }
        child = next;
    }
    return true;
}

void PTraversalRemoveUnusedLeafTransforms::removeNode(PNode* node) {
    // The owner leaves scope at once and deletes the node with it.
    POwner<PNode> deleted(node);
}

PResult getSceneBounds(PNode* node, PVector3* minimum, PVector3* maximum) {
    if (node == nullptr || minimum == nullptr || maximum == nullptr) {
        return PE_NULL_POINTER;
    }
    PTraversalTransform transform;
    (void)transform.traverse(node);
    PTraversalGetSceneBounds bounds(0);
    (void)bounds.traverse(node);
    *minimum = bounds.minimum;
    *maximum = bounds.maximum;
    return PE_NO_ERROR;
}

PResult addLightToScene(PLightNode* light, PNode* startNode) {
    if (light == nullptr) {
        return PE_NULL_POINTER;
    }
    PNode* start = startNode;
    if (start == nullptr) {
        // Climbs to the topmost ancestor so that the whole tree is searched; a light without a
        // parent is its own start.
        start = light;
        while (start->getParent() != nullptr) {
            start = start->getParent();
        }
    }
    PTraversalAddLight adder(light);
    (void)adder.traverse(start);
    return adder.getResult();
}

void removeUnusedLeafTransforms(PDatabase* database) {
    if (database == nullptr) {
        return;
    }
    for (PSceneEntry* entry = database->getFirstScene(); entry != nullptr; entry = entry->next) {
        if (PNode* root = castTo<PNode>(entry->root)) {
            PTraversalRemoveUnusedLeafTransforms remover;
            (void)remover.traverse(root);
        }
    }
}

PNode* getFirstRootNode(const PDatabase* database) {
    if (database == nullptr) {
        return nullptr;
    }
    for (const PSceneEntry* entry = database->getFirstScene(); entry != nullptr; entry = entry->next) {
        if (PNode* root = castTo<PNode>(entry->root)) {
            return root;
        }
    }
    return nullptr;
}

} // namespace Extra

} // namespace VRDX
