/*
 * Decides whether a walk takes a branch; the first test that applies settles it: mode, edge,
 * chance, modulo, then range.
 */
#include "game/core/level/script/cScriptWalk.h"

bool TestScriptBranch(const cScriptBranch& branch, uint32_t bit, int32_t mode, uint32_t& edgeMask, int32_t value,
                      cRandomDraw draw) {
    if (mode == SCRIPT_WALK_START_OF_PLAY) {
        return branch.startOfPlay != 0;
    }
    if (mode == SCRIPT_WALK_LEVEL_START) {
        return branch.levelStart != 0;
    }
    if (mode != SCRIPT_WALK_NOTIFY) {
        return false;
    }
    // Returning here keeps an edge branch from drawing a random number or setting its own bit.
    if (branch.edge != 0) {
        if ((edgeMask & bit) == 0) {
            return false;
        }
        edgeMask &= ~bit;
        return true;
    }
    bool taken;
    if (branch.chance > 0) {
        // For chance 50, a draw of 16383 gives about 49.998 and passes; 16384 gives about 50.002
        // and fails.
        const float p = ((float)draw() / 32767.0f) * 100.0f;
        taken = (float)branch.chance > p;
    } else if (branch.modulo > 0) {
        // Zero is shut out first, since 0 % modulo is 0 for every modulo.
        taken = value != 0 && value % branch.modulo == 0;
    } else if (value < branch.rangeMin) {
        taken = false;
    } else {
        taken = branch.rangeMax < branch.rangeMin || value <= branch.rangeMax;
    }
    if (taken) {
        edgeMask &= ~bit;
    } else {
        edgeMask |= bit;
    }
    return taken;
}
