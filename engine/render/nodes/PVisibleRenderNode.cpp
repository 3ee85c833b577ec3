/*
 * Draws scene nodes by passing a chain of render instances to the visible traversal, and keeps
 * that chain through edits, loading, saving and cloning. A direct walk computes the inverse world
 * matrix and hands the list in one visit; for a compiled subtree the deferred visit computes the
 * matrix and the later replay hands the list. Both routes meet in handList, where the node's frame
 * stamp stops a second handing. List edits keep three things in step: the next chain, the parent
 * link and the render node of an instance. The bounds-tested kind puts a view test in front of the
 * same steps.
 */
#include "engine/render/nodes/PVisibleRenderNode.h"

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"

namespace VRDX {

PElementType PVisibleRenderNode::staticType("VISIBLERENDERNODE", &PObject::createFunction<PVisibleRenderNode>,
                                            &PNode::staticType, nullptr, 0);
PElementType PRenderNode::staticType("RENDERNODE", &PObject::createFunction<PRenderNode>,
                                     &PVisibleRenderNode::staticType, nullptr, 0);

void PVisibleRenderNode::updateInverseWorldMatrix() {
    inverseWorld = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(getWorldMatrix()));
}

void PVisibleRenderNode::handList(uintptr_t argument, PVisibleTraversal* traversal) {
    // The comparison uses the node's own frame stamp, so the node must be stamped for the current
    // traversal before it is visited; with an old stamp its list would count as handed. A second
    // path also leaves the light argument of the first one in place.
    if (lastHandedStamp == getFrameStamp()) {
        return;
    }
    lastHandedStamp = getFrameStamp();
    // A zero argument leaves the stored pair untouched. The old stamp then makes getLightArgument
    // answer 0 for this traversal instead of an outdated pointer.
    if (argument != 0) {
        lightArgument = argument;
        lightArgumentStamp = traversal->getId();
    }
    traversal->renderInstanceList(renderInstances);
}

uintptr_t PVisibleRenderNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (!isEnabled()) {
        return argument;
    }
    updateInverseWorldMatrix();
    handList(argument, traversal);
    return argument;
}

// The list is not handed here, since this runs on a compile node's worker; a true answer leaves
// the handing to renderVisible in the replay.
bool PVisibleRenderNode::visitDeferred(PVisibleTraversal*) {
    if (!isEnabled()) {
        return false;
    }
    updateInverseWorldMatrix();
    return true;
}

uintptr_t PVisibleRenderNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    if (isEnabled()) {
        handList(argument, traversal);
    }
    return argument;
}

bool PVisibleRenderNode::isRenderable() const {
    return true;
}

// Called from a destructor, the virtual deleteRenderInstances resolves to this class's version, so
// an override in a derived class does not run here.
PVisibleRenderNode::~PVisibleRenderNode() {
    (void)deleteRenderInstances();
}

// The render instance list.

// An instance out of the list: no owner, no drawing node, no next.
static void release(PRenderInstance* instance) {
    // Clearing next loses the rest of the chain, so callers must first store the following
    // instance in the list head or in the link before this one.
    instance->next = nullptr;
    instance->setRenderNode(nullptr);
    instance->setParentLink(nullptr);
}

void PVisibleRenderNode::detachRenderInstance(PNode* node, PRenderInstance* instance) {
    if (PVisibleRenderNode* owner = castTo<PVisibleRenderNode>(node)) {
        (void)owner->removeRenderInstance(instance);
    }
}

uint32_t PVisibleRenderNode::getRenderInstanceCount() const {
    uint32_t count = 0;
    for (const PRenderInstance* instance = renderInstances; instance != nullptr; instance = instance->next) {
        count++;
    }
    return count;
}

PResult PVisibleRenderNode::addRenderInstance(PRenderInstance* instance) {
    if (instance == nullptr) {
        return PE_NULL_POINTER;
    }
    const PObject* parent = instance->getParentObject();
    // This node itself passes as parent, which is what lets a listed instance be added again and
    // move to the head.
    if (parent != nullptr && parent != this) {
        return PE_INVALID_VALUE;
    }
    // The walk starts at this node and climbs to the root, because owning itself or an ancestor
    // would close a loop of parent links. The comparison is made on PObject, the base that nodes
    // and instances share.
    for (const PNode* node = this; node != nullptr; node = node->getParent()) {
        if ((const PObject*)node == (const PObject*)instance) {
            return PE_INVALID_VALUE;
        }
    }
    if (instance->getDatabase() != getDatabase()) {
        return PE_INVALID_VALUE;
    }
    // Listed already: it moves to the head instead of being linked twice (which would close the chain).
    for (PRenderInstance** link = &renderInstances; *link != nullptr; link = &(*link)->next) {
        if (*link == instance) {
            *link = instance->next;
            break;
        }
    }
    // The checks that can refuse lie above, so a refused instance keeps its links. Adding i1 again
    // to the list i2,i1 first leaves i2 and then gives i1,i2.
    instance->setParentLink(this);
    instance->setRenderNode(this);
    instance->next = renderInstances;
    renderInstances = instance;
    return PE_NO_ERROR;
}

PResult PVisibleRenderNode::removeRenderInstance(PRenderInstance* instance) {
    // Walking the links rather than the instances lets the head be unlinked like an inner
    // instance, with no special case.
    for (PRenderInstance** link = &renderInstances; *link != nullptr; link = &(*link)->next) {
        if (*link == instance) {
            *link = instance->next;
            release(instance);
            return PE_NO_ERROR;
        }
    }
    return PE_NOT_FOUND;
}

PResult PVisibleRenderNode::clearRenderInstances() {
    while (PRenderInstance* instance = renderInstances) {
        renderInstances = instance->next;
        release(instance);
    }
    return PE_NO_ERROR;
}

// Each instance is unlinked before it goes, so its destructor finds no node to leave.
PResult PVisibleRenderNode::deleteRenderInstances() {
    while (PRenderInstance* instance = renderInstances) {
        renderInstances = instance->next;
        release(instance);
        instance->removeAllUserData();
        // The owner destroys the instance at the end of this loop pass, after the head has moved
        // on and its user data is gone.
        POwner<PRenderInstance> dropped(instance);
    }
    return PE_NO_ERROR;
}

// The instances become the other node's in every respect: a parent link left on this node would outlive it.
PRenderInstance* PVisibleRenderNode::moveRenderInstancesTo(PVisibleRenderNode* node) {
    if (node == nullptr || node->getDatabase() != getDatabase()) {
        return nullptr;
    }
    if (node == this) {
        return renderInstances;
    }
    PRenderInstance* first = renderInstances;
    // With nothing to move the answer is the other node's head, which may itself be null, so a
    // null answer does not by itself mean a refusal.
    if (first == nullptr) {
        return node->getRenderInstanceList();
    }
    PRenderInstance* last = first;
    for (PRenderInstance* instance = first; instance != nullptr; instance = instance->next) {
        instance->setRenderNode(node);
        instance->setParentLink(node);
        last = instance;
    }
    // The other node's list must be chained behind the last moved instance before its head is
    // replaced, or its own instances would be lost. Moving i1,i2 to a node holding i3 gives
    // i1,i2,i3.
    last->next = node->getRenderInstanceList();
    renderInstances = nullptr;
    return node->setRenderInstanceList(first);
}

// The previous chain is neither released nor deleted, and the parent links and render nodes of the
// new one are not set; the caller sees to both.
PRenderInstance* PVisibleRenderNode::setRenderInstanceList(PRenderInstance* first) {
    renderInstances = first;
    return first;
}

PResult PVisibleRenderNode::cloneRenderInstanceList(PVisibleRenderNode* clone, PLinkHandler* handler) const {
    for (PRenderInstance* instance = renderInstances; instance != nullptr; instance = instance->next) {
        PResult result = PE_NO_ERROR;
        // The owner holds the copy until the clone has listed it, so an early return destroys a
        // copy that was not added. Copies added before the failure stay with the clone.
        POwner<PObject> copy(PDatabase::cloneObject(instance, clone->getDatabase(), handler, &result));
        if (copy == nullptr) {
            return result != PE_NO_ERROR ? result : PE_OUT_OF_MEMORY;
        }
        PRenderInstance* copied = castTo<PRenderInstance>(copy.get());
        result = copied != nullptr ? clone->addRenderInstance(copied) : PE_WRONG_TYPE;
        if (result != PE_NO_ERROR) {
            return result;
        }
        (void)copy.release();
    }
    return PE_NO_ERROR;
}

void PVisibleRenderNode::removeAllUserData() {
    PNode::removeAllUserData();
    // The next link is read after the call, so an instance must stay listed while it drops its
    // user data.
    for (PRenderInstance* instance = renderInstances; instance != nullptr; instance = instance->next) {
        instance->removeAllUserData();
    }
}

// Scene files and copies.

// The instance elements follow the child nodes. An abstract kind (no create function) cannot be read: the
// file is damaged.
PResult PVisibleRenderNode::loadRenderInstanceList(PParser* parser) {
    for (;;) {
        PElementType* type = parser->getCurrentElement();
        // The first element of another kind ends the list without an error and is left unread for
        // the caller.
        if (type == nullptr || type == PElementType::getPseudoType() || !type->isA(&PRenderInstance::staticType)) {
            return PE_NO_ERROR;
        }
        PObject* object = nullptr;
        PResult result = getDatabase()->loadObject(parser, &object);
        if (result != PE_NO_ERROR) {
            return result;
        }
        if (object == nullptr) {
            return type->getCreateFunction() == nullptr ? PE_CORRUPT_DATA : PE_OUT_OF_MEMORY;
        }
        if (PRenderInstance* instance = castTo<PRenderInstance>(object)) {
            result = addRenderInstance(instance);
            if (result != PE_NO_ERROR) {
                return result;
            }
        } else {
            // The stray object is reported but not listed, and loading goes on with the next
            // element.
            VRDX::printf("PVisibleRenderNode::loadRenderInstanceList : Expected PRenderInstance, found %s whilst "
                         "loading render instances\n",
                         object->getType()->getName());
        }
        parser->nextElement(true);
    }
}

PResult PVisibleRenderNode::loadNodeEnd(PParser* parser) {
    const PResult result = PNode::loadNodeEnd(parser);
    return result == PE_NO_ERROR ? loadRenderInstanceList(parser) : result;
}

PResult PVisibleRenderNode::saveNodeEnd(PParser* writer) const {
    PResult result = PNode::saveNodeEnd(writer);
    // A failure, including one from the base class, ends the loop, and the first error is the one
    // returned.
    for (const PRenderInstance* instance = renderInstances; instance != nullptr && result == PE_NO_ERROR;
         instance = instance->next) {
        result = instance->saveElement(writer);
    }
    return result;
}

PResult PVisibleRenderNode::copyNodeEnd(PNode* clone, PLinkHandler* handler) const {
    const PResult result = PNode::copyNodeEnd(clone, handler);
    PVisibleRenderNode* target = castTo<PVisibleRenderNode>(clone);
    // A clone that is no visible render node gets no instances, and the base class's result
    // stands.
    return result == PE_NO_ERROR && target != nullptr ? cloneRenderInstanceList(target, handler) : result;
}

uintptr_t PVisibleRenderNode::getLightArgument(uint32_t traversalId) const {
    return lightArgumentStamp == traversalId ? lightArgument : 0;
}

PTraversalContext* PVisibleRenderNode::getLightContext(uint32_t traversalId) const {
    return PTraversalContext::fromArgument(getLightArgument(traversalId));
}

bool PRenderNode::testInView(PVisibleTraversal* traversal) {
    // A positive answer is kept in the flag; a negative one is not, so a node out of view is
    // tested again on each further visit.
    if (!isInView()) {
        setInView(!isBoundsOutsideTransformed(traversal->getViewProjectionMatrix(), getWorldMatrix()));
    }
    return isInView();
}

uintptr_t PRenderNode::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // The bounds come before the enabled check here, so a disabled node may still get its flag
    // set. Out of view, the inverse world matrix keeps its earlier value and the argument passes
    // on unchanged.
    if (!testInView(traversal)) {
        return argument;
    }
    return PVisibleRenderNode::visitVisible(argument, traversal);
}

// A disabled node is dropped before its bounds test: the answer is the same, and its in-view flag stays clear as
// the compile job left it (nothing reads it, as the node is not replayed).
bool PRenderNode::visitDeferred(PVisibleTraversal* traversal) {
    return isEnabled() && testInView(traversal) && PVisibleRenderNode::visitDeferred(traversal);
}

uintptr_t PRenderNode::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // The worker has already tested the bounds, so setting the flag spares a later path in the
    // same traversal another test.
    setInView(true);
    return PVisibleRenderNode::renderVisible(argument, traversal);
}

} // namespace VRDX
