#pragma once

// Vectors compared exactly, and printed, in a test's expectations:
//
//     #include "game/player/tests/cExactVectors.h"
//     EXPECT_EQ(player->GetPosition(), PVector3(9.0f, 0.0f, 9.0f));

#include <ostream>

#include "engine/scene/math/PVector3.h"

namespace VRDX {
inline bool operator==(const PVector3& a, const PVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline void PrintTo(const PVector3& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace VRDX
