/*
 * Keeps a scene node's place in a tree of parent, first child and next sibling links, and holds
 * the plain field setters and the do-nothing hooks that derived nodes override. Linking goes
 * through addLoadedChild or insertChildAfter, which check the database, take the child from its
 * old parent, splice it in and then call its setParent. Unlinking through removeChild runs the
 * same steps backwards and notifies the ancestors last. Destruction leaves the parent first, then
 * empties the subtree without recursing through it here.
 */
#include "engine/scene/nodes/PNode.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/POwner.h"
#include "engine/scene/math/PBox.h"
#include "engine/scene/nodes/PTraversalDelete.h"

namespace VRDX {

int32_t PNode::attributeStopTraversal = 0;
int32_t PNode::attributeNodeMask = 0;
int32_t PNode::attributeNickname = 0;
int32_t PNode::attributeIsEnabled = 0;

static const PAttributeDescriptor nodeAttributes[] = {
    {"stopTraversal", &PNode::attributeStopTraversal, ATTRIBUTE_INT},
    {"nodeMask", &PNode::attributeNodeMask, ATTRIBUTE_INT},
    {"nickname", &PNode::attributeNickname, ATTRIBUTE_TEXT},
    {"isEnabled", &PNode::attributeIsEnabled, ATTRIBUTE_INT},
};

PElementType PNode::staticType("NODE", &PObject::createFunction<PNode>, &PObject::staticType, nodeAttributes);
// The two data element types have no create function and no base type, so they never count as
// child nodes under NODE; the loader recognises them by comparing addresses.
PElementType PNode::transformType("TRANSFORM", nullptr, nullptr, nullptr, 0);
PElementType PNode::boundingBoxType("BOUNDINGBOX", nullptr, nullptr, nullptr, 0);

PNode::PNode(PDatabase* database, const char* id) : PObject(database, id) {
}

PNode::~PNode() {
    // Leaving the parent comes first, so the ancestors hear childRemoved while the subtree below
    // is still linked. The setParent call made on this node resolves to PNode's own version here,
    // because the derived part is already destroyed.
    if (PNode* parent = getParent()) {
        parent->removeChild(this);
    }
    if (firstChild != nullptr) {
        // User data must go before the deletion starts: this pre-order walk finds its way by the
        // child, sibling and parent links, which need to be whole.
        removeAllUserDataBelow();
        PTraversalDelete().traverse(this);
        // Only a walk whose stack could not grow leaves children behind.
        deleteChildrenLeafByLeaf();
    }
    PStringPool::get().free((void*)nickname);
}

PNode* PNode::detachFirstChild() {
    PNode* child = firstChild;
    // Both links are cleared so that the detached child's destructor finds no parent and therefore
    // neither searches this list nor notifies anyone.
    if (child != nullptr) {
        firstChild = child->nextSibling;
        child->nextSibling = nullptr;
        child->setParentLink(nullptr);
    }
    return child;
}

// Needs no memory: always deletes the deepest first descendant, until no child is left.
void PNode::deleteChildrenLeafByLeaf() {
    // Each pass restarts from this node and deletes one leaf. With this > A > B, the first pass
    // stops at A and deletes B, the second deletes A. A leaf has no children, so its destructor
    // never nests another deletion.
    while (firstChild != nullptr) {
        PNode* parent = this;
        while (parent->firstChild->firstChild != nullptr) {
            parent = parent->firstChild;
        }
        POwner<PNode> leaf(parent->detachFirstChild());
    }
}

// The hooks' base behaviour.

PResult PNode::setParent(PNode* parent) {
    setParentLink(parent);
    return PE_NO_ERROR;
}

uintptr_t PNode::visitVisible(uintptr_t argument, PVisibleTraversal*) {
    return argument;
}

bool PNode::visitDeferred(PVisibleTraversal*) {
    return false;
}

uintptr_t PNode::renderVisible(uintptr_t argument, PVisibleTraversal*) {
    return argument;
}

bool PNode::isRenderable() const {
    return false;
}

uintptr_t PNode::childArgument(uintptr_t argument, uint32_t) {
    return argument;
}

uintptr_t PNode::afterVisit(PTraversal*, uintptr_t argument) {
    return argument;
}

uintptr_t PNode::enterView(PVisibleTraversal*, uintptr_t argument) {
    return argument;
}

void PNode::childAdded(PNode*, PNode*) {
}

void PNode::childRemoved(PNode*, PNode*) {
}

// Tree operations.

static void notifyAdded(PNode* parent, PNode* child) {
    for (PNode* node = parent; node != nullptr; node = node->getParent()) {
        node->childAdded(parent, child);
    }
}

static void notifyRemoved(PNode* parent, PNode* child) {
    for (PNode* node = parent; node != nullptr; node = node->getParent()) {
        node->childRemoved(parent, child);
    }
}

PResult PNode::addChild(PNode* child) {
    const PResult result = addLoadedChild(child);
    if (result == PE_NO_ERROR) {
        notifyAdded(this, child);
    }
    return result;
}

PResult PNode::addLoadedChild(PNode* child) {
    // Checked before anything is unlinked, so a refused child stays under its old parent.
    if (child->getDatabase() != getDatabase()) {
        return PE_INVALID_VALUE;
    }
    if (PNode* parent = child->getParent()) {
        parent->removeChild(child);
    }
    // The child enters the list before setParent runs, because an override may reorder it among
    // its siblings and the move methods have to find it there.
    child->nextSibling = firstChild;
    firstChild = child;
    (void)child->setParent(this);
    return PE_NO_ERROR;
}

// A child linked after itself would close the list into a ring: that is refused like a stranger.
PResult PNode::insertChildAfter(PNode* after, PNode* child) {
    if (after == nullptr || after->getParent() != this || after == child) {
        return PE_INVALID_VALUE;
    }
    if (child->getDatabase() != getDatabase()) {
        return PE_INVALID_VALUE;
    }
    // The removal has to precede the read of after's next link. In the list A, B, C, inserting B
    // after A first leaves A, C, and then B takes C as its next. Reading the link earlier would
    // make B point to itself.
    if (PNode* parent = child->getParent()) {
        parent->removeChild(child);
    }
    child->nextSibling = after->nextSibling;
    after->nextSibling = child;
    (void)child->setParent(this);
    notifyAdded(this, child);
    return PE_NO_ERROR;
}

PResult PNode::appendChild(PNode* child) {
    PNode* last = getLastChild();
    return last != nullptr ? insertChildAfter(last, child) : addChild(child);
}

bool PNode::removeChild(PNode* child) {
    // The child is out of the list before its setParent sees null, and the ancestors are told only
    // once both of its links are cleared. The hooks therefore get the old parent as an argument,
    // since the child no longer knows it.
    PNode** link = findChildLink(child);
    if (link == nullptr) {
        return false;
    }
    *link = child->nextSibling;
    (void)child->setParent(nullptr);
    child->nextSibling = nullptr;
    notifyRemoved(this, child);
    return true;
}

bool PNode::removeFromParent() {
    PNode* parent = getParent();
    return parent != nullptr && parent->removeChild(this);
}

PNode** PNode::findChildLink(const PNode* child) {
    // Walks the addresses of the links rather than the nodes, so a caller can unlink the head and
    // a later child with the same assignment. The result holds only until the list changes.
    PNode** link = &firstChild;
    while (*link != nullptr && *link != child) {
        link = &(*link)->nextSibling;
    }
    return *link != nullptr ? link : nullptr;
}

PResult PNode::moveToFirstChild() {
    PNode* parent = getParent();
    if (parent == nullptr) {
        return PE_NO_ERROR;
    }
    PNode** link = parent->findChildLink(this);
    if (link == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    *link = nextSibling;
    nextSibling = parent->firstChild;
    parent->firstChild = this;
    return PE_NO_ERROR;
}

PResult PNode::moveToLastChild() {
    PNode* parent = getParent();
    // A null next sibling means this node is already last; past this test the tail search below is
    // sure to start on a real node.
    if (parent == nullptr || nextSibling == nullptr) {
        return PE_NO_ERROR;
    }
    PNode** link = parent->findChildLink(this);
    if (link == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    *link = nextSibling;
    // Moving A in A, B, C: the list now starts at B, the search ends at C, and linking A there
    // gives B, C, A.
    PNode* last = nextSibling;
    while (last->nextSibling != nullptr) {
        last = last->nextSibling;
    }
    last->nextSibling = this;
    nextSibling = nullptr;
    return PE_NO_ERROR;
}

PNode* PNode::getLastChild() const {
    PNode* last = firstChild;
    while (last != nullptr && last->nextSibling != nullptr) {
        last = last->nextSibling;
    }
    return last;
}

// First child, else next sibling, else the next sibling of the nearest ancestor below root that has one.
PNode* PNode::getNextInPreOrder(const PNode* root) const {
    if (firstChild != nullptr) {
        return firstChild;
    }
    const PNode* node = this;
    // This node must lie in root's subtree, or the climb runs past the top onto a null parent.
    // Stopping at root keeps root's own siblings out of the walk.
    while (node != root && node->nextSibling == nullptr) {
        node = node->getParent();
    }
    return node != root ? node->nextSibling : nullptr;
}

void PNode::removeAllUserDataBelow() {
    for (PNode* node = this; node != nullptr; node = node->getNextInPreOrder(this)) {
        node->removeAllUserData();
    }
}

// Fields.

PResult PNode::setNickname(const char* text) {
    // Copied before the old text is freed, so a failed copy keeps the old nickname and text may
    // point to the current one.
    char* copy = PStringPool::get().copyText(text);
    if (text != nullptr && copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PStringPool::get().free((void*)nickname);
    nickname = copy;
    return PE_NO_ERROR;
}

PResult PNode::setEnabled(bool flag) {
    enabled = flag ? 1 : 0;
    return PE_NO_ERROR;
}

uint32_t PNode::setNodeMask(uint32_t mask) {
    nodeMask = mask;
    return mask;
}

uint8_t PNode::setStopTraversal(uint8_t flag) {
    stopTraversal = flag;
    return flag;
}

void PNode::setBounds(const PVector3& min, const PVector3& max) {
    boundsMin = min;
    boundsMax = max;
}

void PNode::getBoundsCorners(PVector3 corners[8]) const {
    getBoxCorners(boundsMin, boundsMax, corners);
}

void PNode::setFrameStamp(uint32_t stamp) {
    // A repeated stamp leaves the in-view flag alone, so reaching the node again in one traversal
    // does not forget that it was in view.
    if (stamp != frameStamp) {
        frameStamp = stamp;
        inView = 0;
    }
}

} // namespace VRDX
