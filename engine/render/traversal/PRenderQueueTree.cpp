#include "engine/render/traversal/PRenderQueueTree.h"

#include <algorithm>

#include "engine/render/instances/PRenderInstance.h"

namespace VRDX {

bool PRenderQueueTree::insert(PRenderInstance* instance, uint64_t key) {
    PRenderQueueNode* node = (PRenderQueueNode*)nodes.allocate();
    if (node == nullptr) {
        return false;
    }
    node->instance = instance;
    node->key = key;
    node->next = root;
    root = node;
    count++;
    return true;
}

static uint32_t addSaturated(uint32_t a, uint64_t b) {
    const uint64_t sum = (uint64_t)a + b;
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)sum;
}

static uint32_t clampToWord(uint64_t value) {
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)value;
}

void PRenderQueueTree::addNeeds(PProcessNeeds* needs, const PRenderInstance* instance) {
    const uint32_t vertexBytes = instance->getVertexBytesNeeded();
    const int64_t indices = instance->getIndexCountNeeded();
    needs->totalVertexBytes = addSaturated(needs->totalVertexBytes, vertexBytes);
    needs->largestVertexBytes = vertexBytes > needs->largestVertexBytes ? vertexBytes : needs->largestVertexBytes;
    if (indices > 0) {
        const uint32_t count32 = clampToWord((uint64_t)indices);
        needs->totalIndices32 = addSaturated(needs->totalIndices32, count32);
        needs->largestIndices32 = count32 > needs->largestIndices32 ? count32 : needs->largestIndices32;
    } else if (indices < 0) {
        const uint32_t count16 = clampToWord((uint64_t)-indices);
        needs->totalIndices16 = addSaturated(needs->totalIndices16, count16);
        needs->largestIndices16 = count16 > needs->largestIndices16 ? count16 : needs->largestIndices16;
    }
}

// Merges two sorted runs; on equal keys the node of a (the earlier run) comes first, which keeps the sort
// stable.
static PRenderQueueNode* merge(PRenderQueueNode* a, PRenderQueueNode* b) {
    PRenderQueueNode* head = nullptr;
    PRenderQueueNode** tail = &head;
    while (a != nullptr && b != nullptr) {
        PRenderQueueNode** from = b->key < a->key ? &b : &a;
        *tail = *from;
        tail = &(*from)->next;
        *from = (*from)->next;
    }
    *tail = a != nullptr ? a : b;
    return head;
}

// Bottom-up: bin i holds a sorted run of 2^i nodes, older runs in higher bins, so every merge puts the
// earlier run first. The fallback when the queue has no room for its sort array.
static PRenderQueueNode* mergeSort(PRenderQueueNode* node) {
    PRenderQueueNode* bins[64] = {};
    while (node != nullptr) {
        PRenderQueueNode* carry = node;
        node = node->next;
        carry->next = nullptr;
        uint32_t i = 0;
        for (; bins[i] != nullptr; i++) {
            carry = merge(bins[i], carry);
            bins[i] = nullptr;
        }
        bins[i] = carry;
    }
    PRenderQueueNode* list = nullptr;
    for (PRenderQueueNode* bin : bins) {
        list = bin != nullptr ? merge(bin, list) : list;
    }
    return list;
}

// The chain's keys are copied into one array and sorted there, with the place in the chain breaking ties
// (the order is then total, and the same as the stable merge's): the nodes lie scattered over the free
// list's chunks, and a merge of linked runs waits on memory at every step.
PRenderQueueNode* PRenderQueueTree::toList(PProcessNeeds* needs) {
    uint32_t length = 0;
    for (PRenderQueueNode* node = root; node != nullptr; node = node->next) {
        length++;
    }
    PRenderQueueNode* list = nullptr;
    if (length > 1 && order.reserve(length)) {
        order.truncate(0);
        Slot* slots = order.extend(length);
        uint32_t place = 0;
        for (PRenderQueueNode* node = root; node != nullptr; node = node->next, place++) {
            slots[place] = {node->key, place, node};
        }
        std::sort(slots, slots + length, [](const Slot& a, const Slot& b) {
            return a.key != b.key ? a.key < b.key : a.place < b.place;
        });
        for (uint32_t i = length - 1; i > 0; i--) {
            slots[i - 1].node->next = slots[i].node;
        }
        slots[length - 1].node->next = nullptr;
        list = slots[0].node;
    } else {
        list = mergeSort(root);
    }
    root = list;
    if (needs != nullptr) {
        for (PRenderQueueNode* taken = list; taken != nullptr; taken = taken->next) {
            addNeeds(needs, taken->instance);
        }
    }
    return list;
}

PRenderQueueNode* splitRenderListByFlags(PRenderQueueNode* list, PRenderQueueNode** matching,
                                         PRenderQueueNode** others, uint64_t value, PProcessNeeds* matchingNeeds,
                                         PProcessNeeds* otherNeeds) {
    PRenderQueueNode** matchingTail = matching;
    PRenderQueueNode** otherTail = others;
    PRenderQueueNode* lastMatching = nullptr;
    for (PRenderQueueNode* node = list; node != nullptr;) {
        PRenderQueueNode* following = node->next;
        if (node->instance->hasCombinedFlags(value)) {
            *matchingTail = node;
            matchingTail = &node->next;
            lastMatching = node;
            if (matchingNeeds != nullptr) {
                PRenderQueueTree::addNeeds(matchingNeeds, node->instance);
            }
        } else {
            *otherTail = node;
            otherTail = &node->next;
            if (otherNeeds != nullptr) {
                PRenderQueueTree::addNeeds(otherNeeds, node->instance);
            }
        }
        node = following;
    }
    *matchingTail = nullptr;
    *otherTail = nullptr;
    return lastMatching;
}

} // namespace VRDX
