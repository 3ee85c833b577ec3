#pragma once

#include <cstdint>

#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptRecords.h"

/*
===============================================================================

    Script walks and the branch test

    Every walker of a level script (the level script itself and the four
    spawning managers) goes through the tree the same way: at a node it
    does its own work on the node's records, then tests each branch in
    order and walks the then-node when the test holds, else the
    else-node, before it tests the next branch. WalkScriptTree does that
    in that order on a stack of its own (the image guarantees at most 64
    levels), calling the walker's

        void VisitNode(const cScriptNode& node, int32_t depth);
        bool TestBranch(const cScriptBranch& branch, int32_t position, int32_t depth);

    position is the branch's index in its node, depth the node's level
    below the node the walk started from.

    TestScriptBranch is the one branch test, over the bit that stands
    for the branch in the walker's edge mask. The level script keys that
    bit by the branch's position in its node, the spawning managers by
    the tree depth; ScriptBranchBit gives the bit of either, and none for
    32 or more (such a branch never fires as an edge branch and its
    other tests leave the mask as it is).

      - Walk mode start of play or level start: the branch's flag for
        that walk; the mask is not touched. Any other mode but notify:
        false.
      - Notify, edge branch: true once when the bit is set, clearing it.
      - Notify, chance above 0: p = draw() / 32767 * 100 in single
        precision; true when chance > p.
      - Notify, else modulo above 0: true when value is not 0 and
        divides by it.
      - Notify, else range: false below the minimum; true when the
        maximum is below the minimum (open range), else up to it.
      - After the chance, modulo and range tests, true clears the bit and
        false sets it: an edge branch fires once after an ordinary branch
        with the same bit has failed.

===============================================================================
*/

using cRandomDraw = int32_t (*)();              // 0 to 32767

inline uint32_t ScriptBranchBit(int32_t index) {
    return index >= 0 && index < 32 ? 1u << index : 0u;
}

bool TestScriptBranch(const cScriptBranch& branch, uint32_t bit, int32_t mode, uint32_t& edgeMask, int32_t value,
                      cRandomDraw draw);

template <typename Walker>
void WalkScriptTree(const cScriptNode& start, Walker& walker) {
    struct Frame {
        const cScriptBranch* next;
        int32_t position;
        int32_t count;
    };
    Frame stack[cScriptImage::MAX_DEPTH];
    int depth = 0;
    walker.VisitNode(start, 0);
    stack[0] = {start.GetBranches(), 0, start.branchCount};
    depth = 1;
    while (depth > 0) {
        Frame& frame = stack[depth - 1];
        if (frame.position >= frame.count) {
            --depth;
            continue;
        }
        const cScriptBranch& branch = *frame.next;
        const int32_t position = frame.position;
        ++frame.next;
        ++frame.position;
        const cScriptNode* child =
            walker.TestBranch(branch, position, depth - 1) ? branch.GetThen() : branch.GetElse();
        if (child != nullptr && depth < cScriptImage::MAX_DEPTH) {
            walker.VisitNode(*child, depth);
            stack[depth] = {child->GetBranches(), 0, child->branchCount};
            ++depth;
        }
    }
}
