// Every effect's frames on four threads at once, each thread's own generator seeded differently and drawn from
// between frames, give the same particles as inline: the draws follow the seed in the block, not the thread.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/modifiers/particles/effects/PEffectKernels.h"
#include "engine/scene/math/PRandom.h"

namespace VRDX::Testing {

namespace {

const uint32_t PARTICLES = 64;
const uint32_t CHUNK = 16;
const uint32_t FRAMES = 12;

// Effect n's seven streams after FRAMES frames of 1/30 s emitting up to 5 a frame, the frames seeded from a
// stream started at seedBase + n; the thread's own generator is drawn from between frames.
std::vector<float> runEffect(uint32_t n, uint32_t seedBase) {
    const PEffect& effect = EFFECTS[n];
    PEffectSettings settings = {};
    settings.plane[1] = 1.0f;
    settings.force[1] = -9.81f;
    settings.restitution = 0.5f;
    std::memcpy(settings.values, effect.defaults, sizeof(settings.values));
    // Every emission value spreads, so a draw that went astray shows in some stream.
    for (uint32_t s = 0; s < EFFECT_STREAM_COUNT; s++) {
        for (uint32_t c = 0; c < 4; c++) {
            settings.values[s][1][c] += 0.5f;
        }
    }
    std::vector<float> position(3 * PARTICLES), lifetime(PARTICLES), velocity(3 * PARTICLES), size(PARTICLES),
        colour(4 * PARTICLES), angle(PARTICLES), spin(PARTICLES);
    alignas(16) float state[8] = {};
    uint32_t block[EFFECT_MAX_BLOCK_SIZE / 4] = {};
    PRandomStream seeds(seedBase + n);
    for (uint32_t f = 0; f < FRAMES; f++) {
        writeEffectBlock(effect.layout, &settings, 1.0f / 30.0f, 5, block, seeds.nextSeed());
        for (uint32_t first = 0; first < PARTICLES; first += CHUNK) {
            void* streams[EFFECT_STREAM_COUNT] = {&position[3 * first], &lifetime[first], &velocity[3 * first],
                                                  &size[first],         &colour[4 * first], &angle[first],
                                                  &spin[first]};
            const PModifierKernelContext context = {state, first};
            effect.kernel(block, CHUNK, streams, streams, &context);
        }
        (void)random15();
    }
    std::vector<float> out;
    for (const std::vector<float>* s : {&position, &lifetime, &velocity, &size, &colour, &angle, &spin}) {
        out.insert(out.end(), s->begin(), s->end());
    }
    out.insert(out.end(), state, state + 8);
    return out;
}

} // namespace

TEST(EffectWorkers, SameParticlesInlineAndOnFourThreads) {
    std::vector<std::vector<float>> alone(EFFECT_COUNT);
    for (uint32_t n = 0; n < EFFECT_COUNT; n++) {
        alone[n] = runEffect(n, 100);
    }
    std::vector<std::vector<float>> pooled(EFFECT_COUNT);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; t++) {
        threads.emplace_back([t, &pooled] {
            seedRandom(1000 + 77 * t);
            for (uint32_t n = t; n < EFFECT_COUNT; n += 4) {
                pooled[n] = runEffect(n, 100);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    uint32_t differentFromOtherSeeds = 0;
    for (uint32_t n = 0; n < EFFECT_COUNT; n++) {
        EXPECT_EQ(std::memcmp(pooled[n].data(), alone[n].data(), alone[n].size() * sizeof(float)), 0)
            << EFFECTS[n].name;
        differentFromOtherSeeds += runEffect(n, 200) != alone[n] ? 1 : 0;
    }
    EXPECT_EQ(differentFromOtherSeeds, EFFECT_COUNT) << "every effect draws: other seeds give other particles";
}

} // namespace VRDX::Testing
