#pragma once

#include <cstdint>

#include "heaps/cPoolHandle.h"

class cProp;

/*
===============================================================================

    cPropHandleRing

    A player's ring of the remote explosives it has thrown: up to
    CAPACITY prop handles, oldest first. Push adds the newest; on a full
    ring the oldest gives way. PopOldest takes the oldest out, valid or
    not: the props role's DetonateOldest pops until it meets a prop that
    is still alive and sets that one off.

        ring.Push(thrown);                      // the throw
        props->DetonateOldest(ring);            // the detonator

    Plain data, embedded in the player record. Main thread only.

===============================================================================
*/
struct cPropHandleRing {
    static constexpr int32_t CAPACITY = 30;

    // Adds the newest handle; a full ring drops its oldest first.
    void Push(const cPoolHandle<cProp>& handle);
    // Takes the oldest handle out; the null handle when the ring is empty.
    cPoolHandle<cProp> PopOldest();
    void Clear() { first = count = 0; }
    int32_t Count() const { return count; }

    cPoolHandle<cProp> handles[CAPACITY];
    int32_t first = 0;                          // index of the oldest
    int32_t count = 0;
};
