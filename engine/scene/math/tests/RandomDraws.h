#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/math/PRandom.h"

namespace VRDX::Testing {

// The next count values of this thread's sequence.
inline std::vector<int32_t> draw(int count) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; i++) {
        values.push_back(random15());
    }
    return values;
}

} // namespace VRDX::Testing
