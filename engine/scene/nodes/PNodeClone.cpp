#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PSceneCloner.h"
#include "engine/core/platform/POwner.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PWalkStack.h"

namespace VRDX {

PResult PNode::copyNodeStart(PNode* clone, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(clone, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    clone->local = local;
    clone->boundsMin = boundsMin;
    clone->boundsMax = boundsMax;
    clone->frameStamp = frameStamp;
    clone->stopTraversal = stopTraversal;
    result = clone->setNickname(nickname);
    if (result != PE_NO_ERROR) {
        return result;
    }
    clone->enabled = enabled;
    clone->nodeMask = nodeMask;
    return PE_NO_ERROR;
}

PResult PNode::copyNodeEnd(PNode*, PLinkHandler*) const {
    return PE_NO_ERROR;
}

// A node of copyInto's walk whose clone is unfinished: the next of its children to clone, and what the
// handler held before it was asked for the clone.
struct PNodeCopyFrame {
    const PNode* source;
    PNode* clone;
    PNode* next;
    PLinkHandler::Checkpoint before;
};

// Clones every child in list order through the handler's cloneObject, however deep the tree: a new clone
// comes back unfinished, its children are cloned the same way, and then it is finished and linked to its
// parent's clone (as appendChild), which has no parent yet, so the notifications stay with that one clone.
// A child that cannot be cloned ends its parent's children with its code; the parent's clone then fails
// as well and is deleted with the children linked to it, and so on up to the clone this copy fills, whose
// caller sees the code. Asked for unfinished itself, this copy stops before the children.
PResult PNode::copyInto(PObject* target, PLinkHandler* handler) const {
    PNode* top = static_cast<PNode*>(target);
    const bool childrenLeft = handler->isLeftUnfinished(top);
    PResult result = copyNodeStart(top, handler);
    if (result != PE_NO_ERROR || childrenLeft) {
        return result;
    }
    PWalkStack<PNodeCopyFrame> open;
    if (!open.push({this, top, firstChild, {nullptr, nullptr}})) {
        return PE_OUT_OF_MEMORY;
    }
    for (;;) {
        PNodeCopyFrame& frame = open.top();
        if (result == PE_NO_ERROR && frame.next != nullptr) {
            PNode* child = frame.next;
            frame.next = child->nextSibling;
            const PLinkHandler::Checkpoint before = handler->checkpoint();
            bool unfinished = false;
            PNode* copy = static_cast<PNode*>(
                handler->cloneUnfinished(child, frame.clone->getDatabase(), &result, &unfinished));
            if (copy == nullptr) {
                frame.next = nullptr;
            } else if (!unfinished) {
                result = frame.clone->appendChild(copy);
            } else if (!open.push({child, copy, child->firstChild, before})) {
                POwner<PNode> dropped(copy);
                handler->discardSince(before);
                result = PE_OUT_OF_MEMORY;
            }
            continue;
        }
        if (result == PE_NO_ERROR) {
            result = frame.source->copyNodeEnd(frame.clone, handler);
        }
        if (open.size() == 1) {
            return result;
        }
        const PNodeCopyFrame done = frame;
        open.pop();
        if (result != PE_NO_ERROR) {
            POwner<PNode> dropped(done.clone);
            handler->discardSince(done.before);
            continue;
        }
        PDatabase::finishClone(const_cast<PNode*>(done.source), done.clone, handler);
        result = open.top().clone->appendChild(done.clone);
    }
}

// Links of the copied nodes to other nodes of this database are pointed at clones of those nodes (cloned
// as well when nothing cloned them yet); every other target is shared. A failing completion leaves the
// clone with the links set so far and reports its code.
PObject* PNode::clone(PDatabase* target, PResult* result) {
    PDatabase* destination = target != nullptr ? target : database;
    PSceneCloner cloner(database, destination);
    PObject* copy = PDatabase::cloneObject(this, destination, &cloner, result);
    if (copy != nullptr) {
        setResult(result, cloner.run());
    }
    return copy;
}

} // namespace VRDX
