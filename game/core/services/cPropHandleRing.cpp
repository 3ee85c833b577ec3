/*
 * Queues handles in a circular array where first and count alone mark the live span.
 */
#include "game/core/services/cPropHandleRing.h"

void cPropHandleRing::Push(const cPoolHandle<cProp>& handle) {
    if (count == CAPACITY) {
        first = (first + 1) % CAPACITY;         // the oldest gives way
        --count;
    }
    // Full with first 0: first becomes 1, count 29, so (1 + 29) % 30 reuses slot 0.
    handles[(first + count) % CAPACITY] = handle;
    ++count;
}

cPoolHandle<cProp> cPropHandleRing::PopOldest() {
    if (count == 0) {
        return cPoolHandle<cProp>();
    }
    cPoolHandle<cProp> oldest = handles[first];
    handles[first] = cPoolHandle<cProp>();
    first = (first + 1) % CAPACITY;
    --count;
    return oldest;
}
