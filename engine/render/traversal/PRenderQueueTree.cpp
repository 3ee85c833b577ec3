#include "engine/render/traversal/PRenderQueueTree.h"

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

// The chain's keys are copied into one array and sorted there by a stable radix sort, a byte at a time from
// the lowest, skipping the bytes every key shares: the nodes lie scattered over the free list's chunks, and
// a merge of linked runs waits on memory at every step. Stable on the chain (newest first), as the merge.
PRenderQueueNode* PRenderQueueTree::toList(PProcessNeeds* needs) {
    uint32_t length = 0;
    for (PRenderQueueNode* node = root; node != nullptr; node = node->next) {
        length++;
    }
    PRenderQueueNode* list = nullptr;
    if (length > 1 && order.reserve(length) && spare.reserve(length)) {
        Slot* from = order.data();
        Slot* to = spare.data();
        uint64_t anyBits = 0;
        uint64_t allBits = ~(uint64_t)0;
        uint32_t place = 0;
        for (PRenderQueueNode* node = root; node != nullptr; node = node->next, place++) {
            from[place] = {node->key, node};
            anyBits |= node->key;
            allBits &= node->key;
        }
        const uint64_t varying = anyBits ^ allBits;
        for (uint32_t shift = 0; shift < 64; shift += 8) {
            if ((varying >> shift & 0xFF) == 0) {
                continue;
            }
            uint32_t starts[256] = {};
            for (uint32_t i = 0; i < length; i++) {
                starts[from[i].key >> shift & 0xFF]++;
            }
            uint32_t sum = 0;
            for (uint32_t& start : starts) {
                const uint32_t count = start;
                start = sum;
                sum += count;
            }
            for (uint32_t i = 0; i < length; i++) {
                to[starts[from[i].key >> shift & 0xFF]++] = from[i];
            }
            Slot* sorted = to;
            to = from;
            from = sorted;
        }
        for (uint32_t i = length - 1; i > 0; i--) {
            from[i - 1].node->next = from[i].node;
        }
        from[length - 1].node->next = nullptr;
        list = from[0].node;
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
