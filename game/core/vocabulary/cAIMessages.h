#pragma once

#include <cstdint>

// The zombie brain's messages, delivered to its current state. Senders marked "target" write the sender's
// (or the named entity's) handle into the zombie's target handle first. 2 and 3 are never sent.
struct cAIMessages {
    enum eId : uint32_t {
        MSG_KILLED = 0,                         // param: the death animation id chosen by the hit
        MSG_HIT = 1,                            // param: the hitting weapon's type, or null
        MSG_DANCE = 4,                          // the dance time is set first
        MSG_TARGET_FOUND = 5,                   // target
        MSG_BRAIN_GUN = 6,                      // param: the brain gun
        MSG_RELEASED = 7,                       // a brain gun holding the zombie was switched off
        MSG_LAWNMOWER = 8,                      // param: the lawnmower
        MSG_FEAR = 9,                           // target
        MSG_PROVOKED = 10,                      // target
        MSG_DANCE_OVER = 11,
    };
};
