#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/modifiers/particles/effects/PEffectKernels.h"
#include "engine/scene/math/PRandom.h"

namespace VRDX::Testing {

namespace {

// Sorts n particles along the direction: positions, colours (particle i's colour is (i, i, i, i)) and
// lifetimes in, the three outputs back; the colour output holds the keys while the kernel runs.
struct Sorted {
    std::vector<float> position, colour, lifetime;
};

Sorted sortAlong(const float direction[3], const std::vector<float>& position, const std::vector<float>& lifetime) {
    const uint32_t n = (uint32_t)lifetime.size();
    std::vector<float> colour(4 * n);
    for (uint32_t i = 0; i < n; i++) {
        std::fill(colour.begin() + 4 * i, colour.begin() + 4 * i + 4, (float)i);
    }
    Sorted out = {std::vector<float>(3 * n, -1.0f), std::vector<float>(4 * n, -1.0f), std::vector<float>(n, -1.0f)};
    float block[4] = {direction[0], direction[1], direction[2], 0.0f};
    const void* inputs[3] = {position.data(), colour.data(), lifetime.data()};
    void* outputs[3] = {out.position.data(), out.colour.data(), out.lifetime.data()};
    const PModifierKernelContext context = {nullptr, 0};
    sortParticlesByDepth(block, n, inputs, outputs, &context);
    return out;
}

} // namespace

// Depths 3, 1, 2, 0 come out as particles 3, 1, 2, 0; the dead particle (1) is sorted like the others.
TEST(EffectSort, OrdersByAscendingDepthDeadParticlesIncluded) {
    const float along[3] = {0.0f, 0.0f, 2.0f};
    const std::vector<float> position = {9, 9, 1.5f, 0, 0, 0.5f, 0, 0, 1, 5, 5, 0};
    const std::vector<float> lifetime = {0.3f, 0.0f, 0.2f, 0.1f};
    const Sorted sorted = sortAlong(along, position, lifetime);
    const uint32_t order[4] = {3, 1, 2, 0};
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(sorted.colour[4 * k], (float)order[k]) << k;
        EXPECT_EQ(sorted.colour[4 * k + 3], (float)order[k]) << k;
        EXPECT_EQ(sorted.lifetime[k], lifetime[order[k]]);
        EXPECT_EQ(0, std::memcmp(&sorted.position[3 * k], &position[3 * order[k]], 3 * sizeof(float)));
    }
}

// Larger runs, with repeated depths and already sorted or reversed input: the output is a permutation of
// the input whose depths never fall, and each particle's three values stay together.
TEST(EffectSort, LargerRunsStayWholeAndOrdered) {
    const float along[3] = {0.6f, -0.8f, 0.0f};
    seedRandom(3);
    for (uint32_t kind = 0; kind < 4; kind++) {
        const uint32_t n = kind == 3 ? 1 : 257;
        std::vector<float> position(3 * n), lifetime(n);
        for (uint32_t i = 0; i < n; i++) {
            const float t = kind == 0 ? (float)(random15() % 50) : kind == 1 ? (float)i : (float)(n - i);
            position[3 * i] = t * 0.6f;
            position[3 * i + 1] = -t * 0.8f;
            position[3 * i + 2] = (float)i;
            lifetime[i] = (float)i * 0.5f;
        }
        const Sorted sorted = sortAlong(along, position, lifetime);
        std::vector<bool> seen(n, false);
        float last = -1e30f;
        for (uint32_t k = 0; k < n; k++) {
            const uint32_t i = (uint32_t)sorted.colour[4 * k];
            ASSERT_LT(i, n);
            EXPECT_FALSE(seen[i]);
            seen[i] = true;
            EXPECT_EQ(sorted.lifetime[k], lifetime[i]);
            EXPECT_EQ(sorted.position[3 * k + 2], (float)i);
            const float depth = sorted.position[3 * k] * along[0] + sorted.position[3 * k + 1] * along[1];
            EXPECT_GE(depth, last) << "kind " << kind << " at " << k;
            last = depth;
        }
    }
}

} // namespace VRDX::Testing
