/*
 * Walks a node graph with explicit stacks, calling the visitor's visit and leave with the nodes'
 * own hooks in between. One walk goes branch by branch and keeps a single frame per level. The
 * other visits a whole sibling chain before it goes below any member, and keeps the members of
 * every open chain on one shared stack.
 */
#include "engine/scene/nodes/PTraversal.h"

#include "engine/core/platform/PAtomic.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PWalkStack.h"

namespace VRDX {

static volatile uint32_t traversalCounter = 0;

namespace {

// One level of the depth-first walk: the node reached at that level and the argument of its level.
struct DepthFrame {
    PNode* node;
    uintptr_t argument;
    PVisitResult result;
};

// One member of a sibling chain in the level walk.
struct LevelMember {
    PNode* node;
    uintptr_t childArgument;
    PVisitResult result;
    bool descended;
};

// One sibling chain of the level walk: its members in the member stack, the next one to finish.
struct Level {
    uint32_t begin;
    uint32_t end;
    uint32_t next;
    uintptr_t argument;
};

} // namespace

uint32_t PTraversal::takeTraversalId() {
    // atomicAdd answers the sum, so taking 1 off gives the value before it: the first caller gets
    // 0, the next 1.
    return atomicAdd(&traversalCounter, 1) - 1;
}

PTraversal::PTraversal(uintptr_t argument) : id(takeTraversalId()), argument(argument) {
}

PVisitResult PTraversal::visit(PNode*, uintptr_t) {
    return VISIT_CONTINUE;
}

bool PTraversal::leave(PNode*, uintptr_t) {
    return true;
}

int32_t PTraversal::traverse(PNode* node, PTraversalArgumentFunction argumentFunction) {
    const uintptr_t start = argumentFunction != nullptr ? argumentFunction() : 0;
    const uintptr_t childArgument = node->updateWorldMatrixCached(id, start, 0);
    // The two walkers count on from the depth they find and put it back at the end; the count
    // starts over only here.
    depth = 0;
    return walkDepthFirst(node, childArgument);
}

int32_t PTraversal::walkDepthFirst(PNode* start, uintptr_t startArgument) {
    const uint32_t startDepth = depth;
    PWalkStack<DepthFrame> frames;
    // visiting is true when the top frame's node has just been reached, false when its children
    // are done and only leave remains. If this push fails the loop is skipped and the answer is 0.
    bool visiting = frames.push({start, startArgument, VISIT_CONTINUE});
    while (!frames.empty()) {
        DepthFrame& frame = frames.top();
        if (visiting) {
            frame.result = visit(frame.node, frame.argument);
            if (frame.result == VISIT_STOP) {
                // Stopping here skips afterVisit and leave for this node, and leave for its
                // ancestors too.
                break;
            }
            frame.node->afterVisit(this, frame.argument);
            if (frame.result != VISIT_SKIP_CHILDREN && frame.node->getFirstChild() != nullptr) {
                const uintptr_t childArgument = frame.node->childArgument(frame.argument, 0);
                PNode* child = frame.node->getFirstChild();
                if (child != nullptr) {
                    if (!frames.push({child, childArgument, VISIT_CONTINUE})) {
                        break;
                    }
                    depth++;
                    continue;
                }
            }
        }
        // The node's children are done: leave it, then its next sibling, or back to its parent.
        if (!leave(frame.node, frame.argument) || frame.result == VISIT_LAST) {
            break;
        }
        // VISIT_LAST was tested before this, so a start node that answers it ends the walk with 0,
        // not 1.
        if (frames.size() == 1) {
            return 1;
        }
        // The link is read after leave, so leave may delete the node's children but not the node
        // itself.
        PNode* next = frame.node->getNextSibling();
        visiting = next != nullptr;
        if (visiting) {
            // The sibling takes over the frame with its argument, so childArgument runs once per
            // parent, not once per child.
            frame.node = next;
        } else {
            frames.pop();
            depth--;
        }
    }
    depth = startDepth;
    return 0;
}

int32_t PTraversal::traverseLevels(PNode* start, uintptr_t startArgument) {
    const uint32_t startDepth = depth;
    PWalkStack<LevelMember> members;
    PWalkStack<Level> levels;

    // Visits a whole sibling chain under one argument and opens it as a level; false when a visit stopped
    // the walk or the stacks cannot grow.
    auto openLevel = [&](PNode* first, uintptr_t argument) {
        // With a start chain A, B the level is {0, 2}; A's only child C then opens {2, 3}. Closing
        // that level cuts the stack back to 2, and A and B are still in place.
        const uint32_t begin = members.size();
        for (PNode* member = first; member != nullptr; member = member->getNextSibling()) {
            const PVisitResult result = visit(member, argument);
            member->afterVisit(this, argument);
            uintptr_t childArgument = 0;
            if (result != VISIT_SKIP_CHILDREN && member->getFirstChild() != nullptr) {
                childArgument = member->childArgument(argument, 0);
            }
            // Unlike in the depth-first walk, a stopping member has already had its afterVisit.
            if (result == VISIT_STOP || !members.push({member, childArgument, result, false})) {
                return false;
            }
        }
        if (!levels.push({begin, members.size(), begin, argument})) {
            return false;
        }
        depth++;
        return true;
    };

    if (openLevel(start, startArgument)) {
        for (;;) {
            Level& level = levels.top();
            if (level.next == level.end) {
                // Read before the members are cut off. It is never 0, because a chain with a
                // stopped visit is not opened.
                const PVisitResult last = members[level.end - 1].result;
                members.truncate(level.begin);
                levels.pop();
                depth--;
                if (levels.empty()) {
                    return last;
                }
                continue;
            }
            LevelMember& member = members[level.next];
            PNode* child = member.node->getFirstChild();
            if (!member.descended && member.result != VISIT_SKIP_CHILDREN && child != nullptr) {
                // Marked before the children open, so that the next arrival at this member goes on
                // to leave.
                member.descended = true;
                if (!openLevel(child, member.childArgument)) {
                    break;
                }
                continue;
            }
            if (!leave(member.node, level.argument)) {
                break;
            }
            level.next++;
        }
    }
    depth = startDepth;
    return 0;
}

} // namespace VRDX
