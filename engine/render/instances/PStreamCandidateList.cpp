/*
 * Keeps the candidates in one raw block and picks among them by a linear scan. resize makes the
 * slots, set fills them, and findBest marks its pick in place, so a pick steers the later ones.
 * The pointer it returns reaches into the block and dangles after the next resize or freeStorage.
 */
#include "engine/render/instances/PStreamCandidateList.h"

#include <new>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

PResult PStreamCandidateList::resize(uint32_t newCount) {
    freeStorage();
    if (newCount == 0) {
        return PE_NO_ERROR;
    }
    // The old block is already gone here, so a failed allocation leaves an empty list with a count
    // of 0.
    candidates = (PStreamCandidate*)PMemory::allocate((size_t)newCount * sizeof(PStreamCandidate));
    if (candidates == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < newCount; i++) {
        // The block is raw memory until constructed; this sets assignment to -1.
        new (&candidates[i]) PStreamCandidate();
    }
    count = newCount;
    return PE_NO_ERROR;
}

void PStreamCandidateList::set(uint32_t index, uint32_t sourceIndex, uint32_t streamIndex,
                               const PRenderDataType* renderType, uint32_t tag) {
    if (index < count) {
        candidates[index] = {sourceIndex, streamIndex, renderType, tag, -1};
    }
}

PStreamCandidate* PStreamCandidateList::findBest(int32_t assignment, const PRenderDataType* renderType,
                                                 uint32_t tag) {
    PStreamCandidate* best = nullptr;
    int32_t bound = ASSIGNMENT_BOUND;
    for (uint32_t i = 0; i < count; i++) {
        PStreamCandidate& candidate = candidates[i];
        if (candidate.renderType == renderType && candidate.tag == tag && candidate.assignment < bound) {
            best = &candidate;
            bound = candidate.assignment;
        }
    }
    if (best != nullptr) {
        best->assignment = assignment;
    }
    return best;
}

void PStreamCandidateList::freeStorage() {
    PMemory::free(candidates);
    candidates = nullptr;
    count = 0;
}

} // namespace VRDX
