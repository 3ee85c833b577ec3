#pragma once

#include <cstdint>

namespace VRDX {

class PNode;

// What a visitor's visit tells the walk.
enum PVisitResult : int32_t {
    VISIT_STOP = 0,                 // stop the whole walk
    VISIT_CONTINUE = 1,
    VISIT_SKIP_CHILDREN = 2,        // go on, but not below this node
    VISIT_LAST = 3,                 // walk this node's children and leave it, then stop (depth-first only)
};

// Supplies the argument a walk starts with.
typedef uintptr_t (*PTraversalArgumentFunction)();

/*
===============================================================================

    PTraversal

    The protocol of every walk over a scene graph. A visitor derives from
    PTraversal and overrides visit (what to do at a node, and whether the
    walk goes on, skips the children or stops) and leave (after the node's
    children; false stops the walk). Nodes take part through their hooks:
    afterVisit after each visit, childArgument for the argument word their
    children receive (an opaque machine word owned by the traversal; the
    visible traversals pass a context pointer).

    Each traversal object takes the next value of one global counter as
    its id at construction (the counter starts at 0 and never repeats
    before it wraps). Nodes compare their frame stamps with it, so running
    the same object again keeps their per-traversal caches, and a new
    object invalidates them all.

    The walks (no recursion: their stacks live on the heap, so a file of
    any depth or width walks on a small worker stack; a walk whose stack
    cannot grow stops with 0):

        traverse        entry point: brings the start node's world matrix
                        up to date (updateWorldMatrixCached with this id),
                        whose child argument starts the depth-first walk
        walkDepthFirst  visit, afterVisit, the children under
                        childArgument, then leave; the siblings of every
                        node below the start node follow, the start node's
                        own siblings never
        traverseLevels  one sibling chain at a time, starting with the
                        chain from the start node to its last sibling:
                        visit and afterVisit every member, then each
                        member's children chain and leave; VISIT_LAST
                        means nothing special here

    Each answers 0 when the walk was stopped; otherwise traverse and
    walkDepthFirst answer 1 and traverseLevels the last visit result of
    the start chain. depth counts the levels below the start node during
    a walk (the level walk leaves a chain's members one level down).

    Usage:
        class CountNodes : public PTraversal {
            PVisitResult visit(PNode*, uintptr_t) override { count++; return VISIT_CONTINUE; }
        };
        CountNodes counter;
        counter.traverse(root);

===============================================================================
*/
class PTraversal {
public:
    explicit PTraversal(uintptr_t argument = 0);
    virtual ~PTraversal() = default;

    virtual PVisitResult visit(PNode* node, uintptr_t argument);   // base: VISIT_CONTINUE
    virtual bool leave(PNode* node, uintptr_t argument);            // base: true

    int32_t traverse(PNode* node, PTraversalArgumentFunction argumentFunction = nullptr);
    int32_t walkDepthFirst(PNode* node, uintptr_t argument);
    int32_t traverseLevels(PNode* node, uintptr_t argument);

    uint32_t getId() const { return id; }
    uint32_t getDepth() const { return depth; }
    uintptr_t getArgument() const { return argument; }

    static uint32_t takeTraversalId();                  // the counter's value, then counts on (any thread)

protected:
    uint32_t id;
    uint32_t depth = 0;
    uintptr_t argument;
};

} // namespace VRDX
