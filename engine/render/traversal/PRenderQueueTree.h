#pragma once

#include <cstdint>

#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PArray.h"

namespace VRDX {

class PRenderInstance;

// What the instances of a drawn list ask of the process buffer: vertex bytes, and indices by width (a
// render instance's signed index count: > 0 that many 32-bit indices, < 0 its magnitude of 16-bit ones).
// Totals stop at 0xFFFFFFFF.
struct PProcessNeeds {
    uint32_t largestVertexBytes = 0;
    uint32_t totalVertexBytes = 0;
    uint32_t largestIndices32 = 0;
    uint32_t totalIndices32 = 0;
    uint32_t largestIndices16 = 0;
    uint32_t totalIndices16 = 0;
};

// One queued instance. next chains the queue; after toList it is the drawing order.
struct PRenderQueueNode {
    PRenderQueueNode* next;
    PRenderInstance* instance;
    uint64_t key;
};

/*
===============================================================================

    PRenderQueueTree

    One of a visible traversal's two render queues: instances queued under
    64-bit keys (compared as unsigned values) and drawn in ascending key
    order; among equal keys the instance queued later is drawn first.

    The order is that of an unbalanced binary tree whose equal keys go
    left, read in order; the queue gets it without the tree, which
    degenerates to quadratic time on the equal and already sorted keys a
    frame is full of: insert pushes the instance at the head of a chain
    (newest first) and toList sorts the chain stably (the keys copied
    into arrays the queue keeps and radix sorted there; a merge sort of
    the chain when those arrays cannot grow), so equal keys
    keep newest-first order. toList also adds up each
    instance's process needs, and the queue then holds the list it
    answered.

    Nodes come from a free list named "BTreeNodes" that grows by 100 and
    keeps its chunks until the queue goes: a frame allocates nothing
    once the lists have grown. Instances are referenced, not owned.

    Usage:
        PRenderQueueTree queue;
        queue.insert(instance, key);
        PProcessNeeds needs;
        for (PRenderQueueNode* n = queue.toList(&needs); n != nullptr; n = n->next) draw(n->instance);

===============================================================================
*/
class PRenderQueueTree {
public:
    static constexpr uint32_t GROW_COUNT = 100;

    PRenderQueueTree() : nodes(sizeof(PRenderQueueNode), GROW_COUNT, "BTreeNodes") {}
    PRenderQueueTree(const PRenderQueueTree&) = delete;
    PRenderQueueTree& operator=(const PRenderQueueTree&) = delete;

    bool insert(PRenderInstance* instance, uint64_t key); // false when no node could be had
    PRenderQueueNode* toList(PProcessNeeds* needs);       // needs may be null; the sums are added to it
    PRenderQueueNode* getFirst() const { return root; }
    uint32_t getCount() const { return count; }

    static void addNeeds(PProcessNeeds* needs, const PRenderInstance* instance);

private:
    struct Slot {
        uint64_t key;
        PRenderQueueNode* node;
    };

    PFreelist nodes;
    PArray<Slot> order; // toList's sort arrays (each pass moves the slots from one to the other), kept for
    PArray<Slot> spare; // the queue's next toList
    PRenderQueueNode* root = nullptr;
    uint32_t count = 0;
};

// Splits a drawing list (the chain toList answers) into the nodes whose instance's combined render flags
// hold every bit of value, at *matching, and the others, at *others; both keep the list's order and end with
// null (an empty list gives two empty ones). Each half's instances add their needs to matchingNeeds and
// otherNeeds when given. Answers the last node of the matching half, null when it is empty.
//
//     PRenderQueueNode* opaque = nullptr;
//     PRenderQueueNode* rest = nullptr;
//     splitRenderListByFlags(queue.toList(nullptr), &opaque, &rest, opaqueFlag->getBit(), &needs, nullptr);
PRenderQueueNode* splitRenderListByFlags(PRenderQueueNode* list, PRenderQueueNode** matching,
                                         PRenderQueueNode** others, uint64_t value, PProcessNeeds* matchingNeeds,
                                         PProcessNeeds* otherNeeds);

} // namespace VRDX
