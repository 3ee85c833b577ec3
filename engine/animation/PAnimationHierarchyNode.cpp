/*
 * Walks animation networks depth first and supplies the visitors that count nodes, list them in
 * dependency order and detect cycles. The walk calls enter on the way down and leave on the way
 * up, handing each node its parent as the argument. Counting has to come before listing, because
 * the lists are written into arrays sized from the counts. Loop detection keeps its state in the
 * nodes' own visit marks, so two such walks must not run over the same nodes at once.
 */
#include "engine/animation/PAnimationHierarchyNode.h"

#include <cstring>

#include "engine/animation/PAnimationDataSource.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/scene/nodes/PWalkStack.h"

namespace VRDX {

PElementType PAnimationHierarchyNode::staticType("ANIMATIONHIERARCHYNODE", nullptr, &PObject::staticType,
                                                 nullptr, 0);

static const char OUTPUT_NAME[] = "Output";

// On failure the buffer is left untouched. The terminator counts: "Output" has 6 characters, so a
// size of 6 is refused and 7 is enough.
PResult PAnimationHierarchyNode::copyName(const char* name, char* buffer, uint32_t size) {
    if (buffer == nullptr) {
        return PE_NULL_POINTER;
    }
    const size_t length = std::strlen(name);
    if (length + 1 > size) {
        return PE_INSUFFICIENT_DATA;
    }
    std::memcpy(buffer, name, length + 1);
    return PE_NO_ERROR;
}

PObject* PAnimationHierarchyNode::getOutput(uint32_t) const {
    return const_cast<PAnimationHierarchyNode*>(this);
}

PResult PAnimationHierarchyNode::getOutputName(uint32_t, char* buffer, uint32_t size) const {
    return copyName(OUTPUT_NAME, buffer, size);
}

namespace {

// One node of the walk's path and the next of its inputs to look at.
struct VisitFrame {
    PAnimationHierarchyNode* node;
    uint32_t nextInput;
};

// The next linked input of the frame's node that is a hierarchy node; null when none is left.
PAnimationHierarchyNode* nextInputNode(VisitFrame& frame) {
    const uint32_t count = frame.node->getInputCount();
    while (frame.nextInput < count) {
        // The index advances before the input is tested, so the next call on this frame resumes
        // behind it. Unlinked inputs and objects of other kinds are passed over.
        PAnimationHierarchyNode* input =
            castTo<PAnimationHierarchyNode>(frame.node->getInput(frame.nextInput++));
        if (input != nullptr) {
            return input;
        }
    }
    return nullptr;
}

} // namespace

// The recursion of the walk's definition, on a heap stack; the set of the nodes on the path finds a cycle
// in constant time, however long the path.
bool PAnimationHierarchyNode::visit(PAnimationHierarchyVisitContext* visitor, void* argument) {
    if (!visitor->enter(this, argument)) {
        return false;
    }
    PWalkStack<VisitFrame> path;
    PAnimationNodeSet onPath;
    if (!path.push({this, 0}) || !onPath.insert(this)) {
        return false;
    }
    while (!path.empty()) {
        // The frame is used by reference so that its input position persists between rounds. The
        // node is copied out because the pop below ends the frame's life.
        VisitFrame& frame = path.top();
        PAnimationHierarchyNode* node = frame.node;
        PAnimationHierarchyNode* input = nextInputNode(frame);
        if (input == nullptr) {
            // Taking the node off the set lets another branch enter it again: a shared node is
            // legal, only one on the current path is a cycle.
            onPath.erase(node);
            path.pop();
            visitor->leave(node, path.empty() ? argument : path.top().node);
            continue;
        }
        if (onPath.contains(input) || !visitor->enter(input, node)) {
            return false;
        }
        if (!path.push({input, 0}) || !onPath.insert(input)) {
            return false;
        }
    }
    return true;
}

bool PAnimationHierarchyVisitContext::enter(PAnimationHierarchyNode*, void*) {
    return true;
}

void PAnimationHierarchyVisitContext::leave(PAnimationHierarchyNode*, void*) {
}

bool PAnimationHierarchyCountNodes::enter(PAnimationHierarchyNode* node, void*) {
    if (node->isA(&PTimeController::staticType)) {
        timeControllerCount++;
    } else if (node->isA(&PAnimationDataSource::staticType)) {
        dataSourceCount++;
    }
    return true;
}

PAnimationHierarchyPopulateArrays::PAnimationHierarchyPopulateArrays(
    PAnimationHierarchyNode** timeControllers, uint32_t timeCapacity, PAnimationHierarchyNode** dataSources,
    uint32_t sourceCapacity)
    : timeList{timeControllers, timeCapacity, &timeControllerCount}, sourceList{dataSources, sourceCapacity,
                                                                                &dataSourceCount} {
}

bool PAnimationHierarchyPopulateArrays::enter(PAnimationHierarchyNode* node, void*) {
    if (node->isA(&PTimeController::staticType)) {
        append(timeList, node);
    } else if (node->isA(&PAnimationDataSource::staticType)) {
        append(sourceList, node);
    }
    return true;
}

void PAnimationHierarchyPopulateArrays::append(List& list, PAnimationHierarchyNode* node) {
    uint32_t& count = *list.count;
    if (listed.contains(node)) {
        for (uint32_t i = 0; i < count; i++) {
            if (list.entries[i] == node) {
                // With A, B, C listed and B reached again, count is 3 and i is 1, so one entry
                // slides down and the list becomes A, C, B.
                std::memmove((void*)&list.entries[i], (const void*)&list.entries[i + 1],
                             (size_t)(count - 1 - i) * sizeof(list.entries[0]));
                list.entries[count - 1] = node;
                return;
            }
        }
    }
    // The move above comes before this test, so a listed node can still change place in a full
    // array.
    if (count == list.capacity) {
        return;
    }
    list.entries[count++] = node;
    if (!listed.insert(node)) {
        outOfMemory = true;
    }
}

static volatile uint32_t loopPassCounter = 0;

PAnimationHierarchyDetectLoops::PAnimationHierarchyDetectLoops() {
    pass = atomicAdd(&loopPassCounter, 1);
    if (pass == 0) {
        pass = atomicAdd(&loopPassCounter, 1); // a fresh node's mark is 0
    }
}

bool PAnimationHierarchyDetectLoops::enter(PAnimationHierarchyNode* node, void*) {
    const uint32_t before = node->getVisitMark();
    node->setVisitMark(pass);
    return before != pass;
}

void PAnimationHierarchyDetectLoops::leave(PAnimationHierarchyNode* node, void*) {
    // The mark equals pass only while the node is on the path, so a node shared by two branches
    // passes enter both times.
    node->setVisitMark(pass - 1);
}

} // namespace VRDX
