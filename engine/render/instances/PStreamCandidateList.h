#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PRenderDataType;

// A source stream that may feed a stream definition of a shader group.
struct PStreamCandidate {
    uint32_t sourceIndex = 0;
    uint32_t streamIndex = 0;   // within its source
    const PRenderDataType* renderType = nullptr;
    uint32_t tag = 0;
    int32_t assignment = -1;    // the definition it was last given to; -1 none
};

/*
===============================================================================

    PStreamCandidateList

    The candidates of one stream binding pass: built afresh for every
    pass (render stream instances; modifier network instances with tags
    of their own). findBest picks, among the candidates of a render type
    and tag, the one with the smallest assignment (signed, below 1000), so
    unassigned candidates (-1) are taken first and a definition left over
    shares the candidate of the lowest definition; ties go to the earlier
    candidate, whose assignment becomes the given one.

        PStreamCandidateList list;
        list.resize(2);
        list.set(0, 0, 0, &PRenderDataType::st, 0);
        const PStreamCandidate* best = list.findBest(0, &PRenderDataType::st, 0);

===============================================================================
*/
class PStreamCandidateList {
public:
    static constexpr int32_t ASSIGNMENT_BOUND = 1000;

    PStreamCandidateList() = default;
    ~PStreamCandidateList() { freeStorage(); }
    PStreamCandidateList(const PStreamCandidateList&) = delete;
    PStreamCandidateList& operator=(const PStreamCandidateList&) = delete;

    PResult resize(uint32_t count); // count fresh candidates, the old ones gone; 13
    void set(uint32_t index, uint32_t sourceIndex, uint32_t streamIndex, const PRenderDataType* renderType,
             uint32_t tag); // nothing beyond the count
    PStreamCandidate* findBest(int32_t assignment, const PRenderDataType* renderType, uint32_t tag);
    uint32_t getCount() const { return count; }
    const PStreamCandidate* get(uint32_t index) const { return index < count ? &candidates[index] : nullptr; }
    void freeStorage();

private:
    PStreamCandidate* candidates = nullptr;
    uint32_t count = 0;
};

} // namespace VRDX
