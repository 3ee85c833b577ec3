#include "engine/scene/nodes/PVisibleTraversal.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PWalkStack.h"

namespace VRDX {

namespace {

// A sibling whose turn comes once the subtree before it is walked, and the argument it gets.
struct PendingSibling {
    PNode* node;
    uintptr_t argument;
};

// A member of a sibling chain that was visited and whose children are still to be walked.
struct VisitedMember {
    PNode* node;
    uintptr_t result;
};

// The walk below a start node in pre-order: step (node, argument) visits a node and answers what its
// children get; siblings get their parent's result. A stopTraversal node's children are left out while the
// traversal honours the flag. Pending siblings sit on the stack (15 entries in place, then the heap); when
// the heap is exhausted the walk gives up. The result of the last step.
template <typename Step>
uintptr_t walkBelow(PNode* start, uintptr_t startResult, bool honour, Step step) {
    PWalkStack<PendingSibling, 15> pending;
    uintptr_t result = startResult;
    uintptr_t argument = startResult;
    PNode* current = start->getFirstChild();
    while (current != nullptr) {
        PNode* next = current->getNextSibling();
        PNode* child = honour && current->getStopTraversal() != 0 ? nullptr : current->getFirstChild();
        // The scene's nodes lie scattered in memory: the next ones load while this one is visited.
        if (child != nullptr) {
            child->prefetchForVisit();
        }
        if (next != nullptr) {
            next->prefetchForVisit();
        }
        result = step(current, argument);
        child = honour && current->getStopTraversal() != 0 ? nullptr : current->getFirstChild();
        if (child != nullptr) {
            if (next != nullptr && !pending.push({next, argument})) {
                break;
            }
            argument = result;
            current = child;
            continue;
        }
        if (next != nullptr) {
            current = next;
            continue;
        }
        if (pending.empty()) {
            break;
        }
        current = pending.top().node;
        argument = pending.top().argument;
        pending.pop();
    }
    return result;
}

} // namespace

PVisibleTraversal::PVisibleTraversal(PCameraNode* camera, uintptr_t userWord)
    : id(PTraversal::takeTraversalId()), camera(camera), userWord(userWord) {
}

// The arrays of listed records live in this traversal's pages: the records must not keep them. Jobs still
// writing them are finished first.
PVisibleTraversal::~PVisibleTraversal() {
    if (deferredFirst != nullptr) {
        (void)PCompileNode::finishJobs();
    }
    while (deferredFirst != nullptr) {
        PDeferredVisit* record = deferredFirst;
        deferredFirst = record->next;
        releaseDeferred(record);
    }
}

void PVisibleTraversal::nodeInView(PNode*, uintptr_t) {
}

void PVisibleTraversal::renderInstanceList(PRenderInstance*) {
}

void PVisibleTraversal::copyCameraMatrices() {
    if (camera != nullptr) {
        projection = camera->getProjectionMatrix();
        viewProjection = camera->getViewProjectionMatrix();
    }
}

void PVisibleTraversal::resetClipRectangle() {
    clipRectangle[0] = -1.0f;
    clipRectangle[1] = -1.0f;
    clipRectangle[2] = 1.0f;
    clipRectangle[3] = 1.0f;
}

// Walks.

uintptr_t PVisibleTraversal::cullAndVisit(PNode* node, uintptr_t argument) {
    node->setFrameStamp(id);
    if (!node->isInView() && !node->isBoundsOutsideTransformed(viewProjection, node->getWorldMatrix())) {
        node->setInView(true);
        (void)node->enterView(this, argument);
        nodeInView(node, argument);
    }
    return node->visitVisible(argument, this);
}

uintptr_t PVisibleTraversal::visitNode(PNode* node, uintptr_t argument) {
    const uintptr_t result = cullAndVisit(node, argument);
    return walkBelow(node, result, honoursStopTraversal(),
                     [this](PNode* member, uintptr_t a) { return cullAndVisit(member, a); });
}

// Each chain is visited member by member first; then the members' children, the last member's first, each
// child chain the same way.
uintptr_t PVisibleTraversal::visitSiblings(PNode* node, uintptr_t argument) {
    PWalkStack<VisitedMember, 15> visited;
    uintptr_t result = argument;
    PNode* chain = node;
    uintptr_t chainArgument = argument;
    for (;;) {
        for (PNode* member = chain; member != nullptr; member = member->getNextSibling()) {
            result = cullAndVisit(member, chainArgument);
            const bool hidden = honoursStopTraversal() && member->getStopTraversal() != 0;
            if (!hidden && member->getFirstChild() != nullptr && !visited.push({member, result})) {
                return result;
            }
        }
        if (visited.empty()) {
            return result;
        }
        chain = visited.top().node->getFirstChild();
        chainArgument = visited.top().result;
        visited.pop();
    }
}

uintptr_t PVisibleTraversal::visitNodeTransformed(PNode* node, uintptr_t argument) {
    const uint32_t stamp = id;
    auto step = [this, stamp](PNode* member, uintptr_t a) {
        if (member->getFrameStamp() != stamp) {
            member->setFrameStamp(stamp);
            member->refreshWorldMatrix();
        }
        return member->visitVisible(a, this);
    };
    const uintptr_t result = step(node, argument);
    return walkBelow(node, result, honoursStopTraversal(), step);
}

uintptr_t PVisibleTraversal::startWalk(PNode* node, PTraversalArgumentFunction function, uint8_t single) {
    singleNode = single;
    argumentFunction = function;
    copyCameraMatrices();
    const uintptr_t argument = function != nullptr ? function() : 0;
    node->setFrameStamp(id);
    return node->updateWorldMatrixCached(id, argument, 0);
}

void PVisibleTraversal::traverse(PNode* node, PTraversalArgumentFunction function) {
    if (node == nullptr) {
        return;
    }
    (void)visitNode(node, startWalk(node, function, 1));
    flushDeferred();
}

void PVisibleTraversal::traverseWithSiblings(PNode* node, PTraversalArgumentFunction function) {
    if (node == nullptr) {
        return;
    }
    (void)visitSiblings(node, startWalk(node, function, 0));
    flushDeferred();
}

// Portals.

bool PVisibleTraversal::enterPortal() {
    if (portalDepth >= MAX_PORTAL_DEPTH) {
        if (portalDepthReported == 0) {
            portalDepthReported = 1;
            VRDX::printf("PVisibleTraversal : portals nest deeper than %u, the walk behind them is skipped\n",
                         MAX_PORTAL_DEPTH);
        }
        return false;
    }
    // Portals whose other sides hold several of them multiply the walks at every level: the depth alone does
    // not bound the work.
    if (portalWalks >= MAX_PORTAL_WALKS) {
        if (portalWalksReported == 0) {
            portalWalksReported = 1;
            VRDX::printf("PVisibleTraversal : more than %u portal walks in one traversal, the rest are skipped\n",
                         MAX_PORTAL_WALKS);
        }
        return false;
    }
    portalWalks++;
    portalDepth++;
    return true;
}

// Compile jobs are finished before the walk (a portal's target may lie in a subtree a job is working on) and
// after it: the jobs it started read the traversal's matrices, which the caller may be about to restore, and
// the walk may have reached nodes that a replay in progress still visits.
void PVisibleTraversal::traverseFrom(PNode* node, uintptr_t argument) {
    if (node == nullptr || !enterPortal()) {
        return;
    }
    (void)PCompileNode::finishJobs();
    float saved[4];
    std::memcpy(saved, clipRectangle, sizeof saved);
    node->setFrameStamp(id);
    const uintptr_t start = node->updateWorldMatrixCached(id, argument, 0);
    if (singleNode != 0) {
        (void)visitNode(node, start);
    } else {
        (void)visitSiblings(node, start);
    }
    (void)PCompileNode::finishJobs();
    if (std::memcmp(saved, clipRectangle, sizeof saved) != 0) {
        std::memcpy(clipRectangle, saved, sizeof saved);
    }
    leavePortal();
}

void PVisibleTraversal::traverseThroughRectangle(PNode* node, uintptr_t argument, const float rectangle[4]) {
    // An empty (or unordered) rectangle sees nothing of what lies behind the portal.
    if (node == nullptr || !(rectangle[0] < rectangle[2] && rectangle[1] < rectangle[3])) {
        return;
    }
    (void)PCompileNode::finishJobs();
    float savedRectangle[4];
    std::memcpy(savedRectangle, clipRectangle, sizeof savedRectangle);
    const PMatrix4 savedViewProjection = viewProjection;
    const PMatrix4 savedProjection = projection;
    std::memcpy(clipRectangle, rectangle, sizeof clipRectangle);
    if (camera != nullptr) {
        camera->getSubRectProjection(&projection, rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
        viewProjection =
            PMatrix4::multiplyTransform(projection, PTransform3::fromMatrix4(camera->getViewMatrix()));
    }
    traverseFrom(node, argument);
    std::memcpy(clipRectangle, savedRectangle, sizeof clipRectangle);
    viewProjection = savedViewProjection;
    projection = savedProjection;
}

// Deferred replay.

void PVisibleTraversal::addDeferred(PDeferredVisit* record) {
    record->next = nullptr;
    (deferredLast != nullptr ? deferredLast->next : deferredFirst) = record;
    deferredLast = record;
    deferredCount++;
}

void PVisibleTraversal::releaseDeferred(PDeferredVisit* record) {
    if (record->heap != 0) {
        PMemory::free(record);
    } else {
        record->output = nullptr;
        record->next = nullptr;
    }
}

// A replayed node can walk more (a portal's target): what that walk defers is replayed in a further round.
void PVisibleTraversal::flushDeferred() {
    do {
        (void)PCompileNode::finishJobs();
        PDeferredVisit* record = deferredFirst;
        deferredFirst = nullptr;
        deferredLast = nullptr;
        deferredCount = 0;
        while (record != nullptr) {
            PDeferredVisit* next = record->next;
            uintptr_t* pairs = record->output;
            for (uint32_t j = 1; pairs[2 * j] != 0; j++) {
                PNode* node = (PNode*)pairs[2 * j];
                const uintptr_t argument = pairs[2 * pairs[2 * j + 1] + 1];
                node->setInView(false);
                node->setFrameStamp(id);
                pairs[2 * j + 1] = node->renderVisible(argument, this);
            }
            releaseDeferred(record);
            record = next;
        }
    } while (deferredFirst != nullptr);
}

} // namespace VRDX
