#pragma once

// A broken promise in a fuzz target is a finding: check() aborts.

#include <cstdlib>

namespace VRDX::Fuzz {

inline void check(bool condition) {
    if (!condition) {
        abort();
    }
}

} // namespace VRDX::Fuzz
