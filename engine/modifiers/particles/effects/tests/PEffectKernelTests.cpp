#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/modifiers/particles/effects/PEffectKernels.h"
#include "engine/scene/math/PRandom.h"

namespace VRDX::Testing {

namespace {

const float FORCE[3] = {0.0f, -9.81f, 0.0f};
const float FLOOR_PLANE[4] = {0.0f, 1.0f, 0.0f, 0.0f};

PEffectSettings settingsOf(const PEffect& effect) {
    PEffectSettings settings = {};
    std::memcpy(settings.plane, FLOOR_PLANE, sizeof(settings.plane));
    std::memcpy(settings.force, FORCE, sizeof(settings.force));
    settings.restitution = 0.9f;
    std::memcpy(settings.values, effect.defaults, sizeof(settings.values));
    return settings;
}

// The seven streams of n particles, all zero (every particle dead), and the effect's state slice.
struct Particles {
    explicit Particles(uint32_t n)
        : count(n), position(3 * n), lifetime(n), velocity(3 * n), size(n), colour(4 * n), angle(n), spin(n) {}

    uint32_t count;
    std::vector<float> position, lifetime, velocity, size, colour, angle, spin;
    alignas(16) float state[8] = {};
    uint32_t block[EFFECT_MAX_BLOCK_SIZE / 4] = {};

    void set(uint32_t i, const float p[3], float life, const float v[3], float s = 0.5f) {
        std::memcpy(&position[3 * i], p, 3 * sizeof(float));
        lifetime[i] = life;
        std::memcpy(&velocity[3 * i], v, 3 * sizeof(float));
        size[i] = s;
    }

    // One frame in chunks of at most chunk particles, updating in place as a network with writeback does.
    void step(const PEffect& effect, const PEffectSettings* settings, float dt, uint32_t budget,
              uint32_t chunk = 16, uint32_t seed = 0) {
        writeEffectBlock(effect.layout, settings, dt, budget, block, seed);
        for (uint32_t first = 0; first < count; first += chunk) {
            const uint32_t n = count - first < chunk ? count - first : chunk;
            void* streams[EFFECT_STREAM_COUNT] = {&position[3 * first], &lifetime[first], &velocity[3 * first],
                                                  &size[first], &colour[4 * first], &angle[first], &spin[first]};
            const PModifierKernelContext context = {state, first};
            effect.kernel(block, n, streams, streams, &context);
        }
    }

    uint32_t budgetLeft() const { return block[9]; }
    uint32_t alive() const {
        uint32_t n = 0;
        for (float l : lifetime) {
            n += l > 0.0f ? 1 : 0;
        }
        return n;
    }
};

bool isSpreadValue(float value, float base, float spread) {
    if (spread == 0.0f) {
        return value == base;
    }
    const float r = (value - base) / spread * 128.0f;
    return std::fabs(r - std::nearbyint(r)) < 1e-2f && r >= -128.5f && r <= 127.5f;
}

} // namespace

TEST(EffectTable, NamesLayoutsAndBlockSizes) {
    struct Case {
        const char* name;
        PEffectLayout layout;
        uint32_t blockSize;
    };
    const Case cases[] = {
        {"ashes", EFFECT_LAYOUT_A, 116},           {"bat_charged", EFFECT_LAYOUT_B, 104},
        {"vorur_spawn_ring", EFFECT_LAYOUT_C, 96}, {"explosion_smoke", EFFECT_LAYOUT_D, 108},
        {"explosion_tendril", EFFECT_LAYOUT_E, 112}, {"pickup_sparkle", EFFECT_LAYOUT_F, 128},
        {"zombie_gas_cloud", EFFECT_LAYOUT_A, 116},
    };
    for (const Case& c : cases) {
        const PEffect* effect = findEffect(c.name);
        ASSERT_NE(effect, nullptr) << c.name;
        EXPECT_EQ(effect->layout, c.layout) << c.name;
        EXPECT_EQ(getEffectBlockSize(effect->layout), c.blockSize) << c.name;
        EXPECT_EQ(std::string(effect->modifierName), std::string(c.name) + "Modifier");
    }
    EXPECT_STREQ(EFFECTS[0].name, "ashes");
    EXPECT_STREQ(EFFECTS[EFFECT_COUNT - 1].name, "zombie_gas_cloud");
    EXPECT_EQ(findEffect("explosion"), nullptr);
    std::set<std::string> names;
    for (const PEffect& e : EFFECTS) {
        names.insert(e.name);
    }
    EXPECT_EQ(names.size(), EFFECT_COUNT);
}

// The block's words in layout order: F carries a position spread, E a lifetime and an angle spread, C only
// the speed of the velocity.
TEST(EffectBlock, WordsFollowTheLayout) {
    PEffectSettings settings = {};
    for (uint32_t s = 0; s < EFFECT_STREAM_COUNT; s++) {
        for (uint32_t v = 0; v < 2; v++) {
            for (uint32_t c = 0; c < 4; c++) {
                settings.values[s][v][c] = (float)(100 * s + 10 * v + c);
            }
        }
    }
    settings.plane[3] = 7.0f;
    settings.force[1] = -2.0f;
    settings.restitution = 0.5f;
    struct Case {
        PEffectLayout layout;
        std::vector<float> words; // from word 11
    };
    const Case cases[] = {
        {EFFECT_LAYOUT_A, {0, 1, 2, 100, 200, 201, 202, 210, 211, 212, 300, 400, 401, 402, 403, 500, 600, 610}},
        {EFFECT_LAYOUT_B, {0, 1, 2, 100, 200, 201, 202, 300, 400, 401, 402, 403, 500, 600, 610}},
        {EFFECT_LAYOUT_C, {0, 1, 2, 100, 200, 300, 400, 401, 402, 403, 500, 600, 610}},
        {EFFECT_LAYOUT_D, {0, 1, 2, 100, 110, 200, 201, 202, 300, 400, 401, 402, 403, 500, 600, 610}},
        {EFFECT_LAYOUT_E, {0, 1, 2, 100, 110, 200, 201, 202, 300, 400, 401, 402, 403, 500, 510, 600, 610}},
        {EFFECT_LAYOUT_F,
         {0, 1, 2, 10, 11, 12, 100, 200, 201, 202, 210, 211, 212, 300, 400, 401, 402, 403, 500, 600, 610}},
    };
    for (const Case& c : cases) {
        uint32_t block[EFFECT_MAX_BLOCK_SIZE / 4 + 1];
        std::memset(block, 0xEE, sizeof(block));
        writeEffectBlock(c.layout, &settings, 0.25f, 3, block, 0x2ABCDEF);
        ASSERT_EQ(getEffectBlockSize(c.layout), (11 + c.words.size()) * 4);
        const float* words = (const float*)block;
        EXPECT_EQ(words[3], 7.0f);
        EXPECT_EQ(words[5], -2.0f);
        EXPECT_EQ(block[7], 0x2ABCDEFu);
        EXPECT_EQ(words[8], 0.25f);
        EXPECT_EQ(block[9], 3u);
        EXPECT_EQ(words[10], 0.5f);
        for (size_t w = 0; w < c.words.size(); w++) {
            EXPECT_EQ(words[11 + w], c.words[w]) << "layout " << c.layout << " word " << 11 + w;
        }
        EXPECT_EQ(block[11 + c.words.size()], 0xEEEEEEEEu) << "written past the block";
    }
    // Without a behaviour only dt and the budget are set.
    uint32_t block[EFFECT_MAX_BLOCK_SIZE / 4];
    std::memset(block, 0xEE, sizeof(block));
    writeEffectBlock(EFFECT_LAYOUT_F, nullptr, 0.5f, 2, block);
    for (uint32_t w = 0; w < 32; w++) {
        if (w == 8) {
            EXPECT_EQ(((const float*)block)[w], 0.5f);
        } else {
            EXPECT_EQ(block[w], w == 9 ? 2u : 0u) << w;
        }
    }
}

// Every effect over two seconds of 1/30 s frames on 64 particles in chunks of 16, emitting up to 5 a frame:
// lifetimes never go below 0, the bounds hold every living particle, particles emitted this frame carry
// the emission values (spread ones among the 256 steps), and a particle's rules never run in the frame
// that emits it.
TEST(EffectKernels, EveryEffectKeepsItsInvariantsForTwoSeconds) {
    const float dt = 1.0f / 30.0f;
    for (const PEffect& effect : EFFECTS) {
        SCOPED_TRACE(effect.name);
        const PEffectSettings settings = settingsOf(effect);
        Particles particles(64);
        uint32_t emitted = 0;
        for (int frame = 0; frame < 60; frame++) {
            const std::vector<float> before = particles.lifetime;
            particles.step(effect, &settings, dt, 5);
            const uint32_t used = 5 - particles.budgetLeft();
            emitted += used;
            uint32_t fresh = 0;
            for (uint32_t i = 0; i < particles.count; i++) {
                const float life = particles.lifetime[i];
                ASSERT_GE(life, 0.0f);
                const bool emittedNow = before[i] - dt < 0.0f && life > 0.0f;
                if (life > 0.0f) {
                    for (uint32_t c = 0; c < 3; c++) {
                        EXPECT_GE(particles.position[3 * i + c], particles.state[c]);
                        EXPECT_LE(particles.position[3 * i + c], particles.state[4 + c]);
                    }
                }
                if (!emittedNow) {
                    continue;
                }
                fresh++;
                const float(*d)[2][4] = effect.defaults;
                if (effect.layout == EFFECT_LAYOUT_D || effect.layout == EFFECT_LAYOUT_E) {
                    EXPECT_TRUE(isSpreadValue(life, d[EFFECT_LIFETIME][0][0], d[EFFECT_LIFETIME][1][0]));
                } else {
                    EXPECT_EQ(life, d[EFFECT_LIFETIME][0][0]);
                }
                for (uint32_t c = 0; c < 3; c++) {
                    const float spread = effect.layout == EFFECT_LAYOUT_F ? d[EFFECT_POSITION][1][c] : 0.0f;
                    EXPECT_TRUE(isSpreadValue(particles.position[3 * i + c], d[EFFECT_POSITION][0][c], spread));
                }
                if (effect.layout == EFFECT_LAYOUT_C) {
                    const float* v = &particles.velocity[3 * i];
                    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), d[EFFECT_VELOCITY][0][0],
                                1e-4f);
                } else {
                    for (uint32_t c = 0; c < 3; c++) {
                        const bool spread = effect.layout == EFFECT_LAYOUT_A || effect.layout == EFFECT_LAYOUT_F;
                        EXPECT_TRUE(isSpreadValue(particles.velocity[3 * i + c], d[EFFECT_VELOCITY][0][c],
                                                  spread ? d[EFFECT_VELOCITY][1][c] : 0.0f));
                    }
                }
                EXPECT_EQ(particles.size[i], d[EFFECT_SIZE][0][0]);
                EXPECT_EQ(0, std::memcmp(&particles.colour[4 * i], d[EFFECT_COLOR][0], 4 * sizeof(float)));
                EXPECT_TRUE(isSpreadValue(particles.angle[i], d[EFFECT_ANGLE][0][0],
                                          effect.layout == EFFECT_LAYOUT_E ? d[EFFECT_ANGLE][1][0] : 0.0f));
                EXPECT_TRUE(isSpreadValue(particles.spin[i], d[EFFECT_ANGULAR_VELOCITY][0][0],
                                          d[EFFECT_ANGULAR_VELOCITY][1][0]));
            }
            EXPECT_EQ(fresh, used);
        }
        EXPECT_GT(emitted, 0u);
        EXPECT_GT(particles.alive(), 0u);
    }
}

// The rules of one frame on one living particle, each against its own small fixture.
TEST(EffectKernels, RulesOfOneFrame) {
    const float dt = 0.1f;
    struct Case {
        const char* effect;
        float position[3];
        float velocity[3];
        float size;
        float lifetime; // before the frame
        float angle, spin;
        float wantPosition[3];
        float wantVelocity[3];
        float wantSize;
        float wantColour[4]; // NaN: not checked
        float wantAngle;
    };
    const float N = NAN;
    const float g = -9.81f * dt;
    const Case cases[] = {
        // Moves by the old velocity, fades, shrinks but never below 0.
        {"ashes", {1, 2, 3}, {1, 0, -1}, 0.005f, 1, 0.5f, 2, {1.1f, 2, 2.9f}, {1, 0, -1}, 0, {N, N, N, N}, 0.5f},
        // Falls: the position step takes the old velocity, the velocity gains F dt afterwards.
        {"blood_particles", {0, 1, 0}, {2, 0, 0}, 1, 1, 0, 0, {0.2f, 1, 0}, {2, g, 0}, 0.98f, {N, N, N, N}, 0},
        // Flies move twice per frame.
        {"flies", {0, 0, 0}, {1, 2, 3}, 1, 1, 0, 0, {0.2f, 0.4f, 0.6f}, {1, 2, 3}, 1, {N, N, N, N}, 0.8f},
        // The fountain steps again with the new velocity.
        {"superzombie_blood_fountain", {0, 1, 0}, {0, 5, 0}, 1, 1, 0, 0,
         {0, 1 + 0.5f + (5 + g) * dt, 0}, {0, 5 + g, 0}, 1.08f, {N, N, N, N}, 0.3f},
        // The ring clamps its y velocity to 0 after moving.
        {"vorur_spawn_ring", {0, 0, 0}, {3, 4, -20000}, 1, 1, 0, 0, {0.3f, 0.4f, -2000}, {3, 0, -10000}, 1.2f,
         {N, N, N, N}, 0},
        // The flaming trail floors its size before the rate, so it ends below 0.
        {"explosion_flaming_trail", {0, 0, 0}, {0, 0, 0}, -3, 1, 1, 2, {0, 0, 0}, {0, 0, 0}, -0.05f,
         {N, N, N, N}, 1.2f},
        // Static effects keep their position whatever the velocity.
        {"blood_splat", {4, 5, 6}, {1, 1, 1}, 1, 1, 0, 0, {4, 5, 6}, {1, 1, 1}, 1.75f, {N, N, N, N}, 0},
        // Velocity bounce: below the floor and falling, the velocity turns away from the plane.
        {"spawn_dirt_clouds", {0, 0.05f, 0}, {1, -2, 0}, 1, 1, 0, 0, {0.1f, -0.15f, 0},
         {1, 1.9f * -(-2 + g) - (-(-2 + g)), 0}, 0.98f, {N, N, N, N}, 0},
        // Position bounce: pushed back above the plane; the velocity stays.
        {"rampage_steam", {0, 0.05f, 0}, {0, -1, 0}, 1, 1, 0, 0, {0, 0.045f, 0}, {0, -1, 0}, 0.98f,
         {N, N, N, N}, 0.1f},
        // The ramp at lifetime 0 shows C0 (the particle dies this very frame yet still runs its rules).
        {"bat_charge_up", {0, 0, 0}, {0, 0, 0}, 1, 0.1f, 0, 0, {0, 0, 0}, {0, 0, 0}, 1.01f, {1, 1, 1, 0}, 0.4f},
        {"speed_trail", {0, 0, 0}, {0, 0, 0}, 1, 0.1f, 0, 0, {0, 0, 0}, {0, 0, 0}, 1, {0, 0, 0, 0}, 0.8f},
        // The ramp at half: frac(k lifetime) = 0.5 gives the mean of C0 + 3 C1 + 3 C2 + C3 over 8.
        {"explosion_smoke", {0, 0, 0}, {0, 0, 0}, 1, 0.6f, 0, 0, {0, 0, 0}, {0, 0, 0}, 1.2f,
         {0.5625f, 0.5625f, 0.5625f, 0.375f}, 0},
        // bullet_impact fades every channel.
        {"bullet_impact", {0, 1, 0}, {0, 0, 0}, 0.5f, 1, 0, 0, {0, 1, 0}, {0, g, 0}, 0.49f, {0.9f, 0.9f, 0.9f, 0.9f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        const PEffect* effect = findEffect(c.effect);
        ASSERT_NE(effect, nullptr);
        PEffectSettings settings = settingsOf(*effect);
        Particles particles(1);
        particles.set(0, c.position, c.lifetime, c.velocity, c.size);
        for (uint32_t k = 0; k < 4; k++) {
            particles.colour[k] = 1.0f;
        }
        particles.angle[0] = c.angle;
        particles.spin[0] = c.spin;
        particles.step(*effect, &settings, dt, 0);
        EXPECT_NEAR(particles.lifetime[0], std::fmax(c.lifetime - dt, 0.0f), 1e-6f);
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_NEAR(particles.position[k], c.wantPosition[k], 1e-4f) << "position " << k;
            EXPECT_NEAR(particles.velocity[k], c.wantVelocity[k], 1e-4f) << "velocity " << k;
        }
        EXPECT_NEAR(particles.size[0], c.wantSize, 1e-5f);
        for (uint32_t k = 0; k < 4; k++) {
            if (!std::isnan(c.wantColour[k])) {
                EXPECT_NEAR(particles.colour[k], c.wantColour[k], 1e-5f) << "colour " << k;
            }
        }
        EXPECT_NEAR(particles.angle[0], c.wantAngle, 1e-5f);
        EXPECT_EQ(particles.spin[0], c.spin);
    }
}

// 16 dead particles and a budget of 3: the first chunk emits particles 0, 1 and 2 and writes the rest of
// the budget back, so a second chunk of the same frame emits none.
TEST(EffectKernels, BudgetPassesFromChunkToChunk) {
    const PEffect& ashes = *findEffect("ashes");
    const PEffectSettings settings = settingsOf(ashes);
    Particles particles(32);
    particles.step(ashes, &settings, 0.02f, 3, 16);
    for (uint32_t i = 0; i < 32; i++) {
        EXPECT_EQ(particles.lifetime[i], i < 3 ? 2.0f : 0.0f) << i;
    }
    EXPECT_EQ(particles.budgetLeft(), 0u);
    // Dead particles left unemitted keep every other stream as it was.
    EXPECT_EQ(particles.size[5], 0.0f);
    EXPECT_EQ(particles.colour[4 * 20 + 3], 0.0f);
}

TEST(EffectKernels, DeathAndEmissionInOnePass) {
    const PEffect& ashes = *findEffect("ashes");
    PEffectSettings settings = settingsOf(ashes);
    const float zero[3] = {0, 0, 0};
    const float far[3] = {50, 50, 50};

    // Lifetime 0.01 under dt 0.02 dies (-0.01 becomes 0); with budget it is emitted at once, without the rules.
    Particles dying(2);
    dying.set(0, far, 0.01f, zero);
    dying.set(1, far, 0.01f, zero);
    dying.step(ashes, &settings, 0.02f, 1);
    EXPECT_EQ(dying.lifetime[0], 2.0f);
    EXPECT_EQ(dying.position[0], 0.0f);
    EXPECT_EQ(dying.size[0], 0.1f);
    EXPECT_EQ(dying.lifetime[1], 0.0f);
    EXPECT_EQ(dying.position[3], 50.0f);
    EXPECT_EQ(dying.budgetLeft(), 0u);

    // Emitted with lifetime base 0: dead at once and outside the bounds, which stay at their reset values.
    settings.values[EFFECT_LIFETIME][0][0] = 0.0f;
    settings.values[EFFECT_POSITION][0][1] = 3.0f;
    Particles empty(4);
    empty.step(ashes, &settings, 0.02f, 4);
    EXPECT_EQ(empty.budgetLeft(), 0u);
    EXPECT_EQ(empty.position[1], 3.0f);
    EXPECT_EQ(empty.alive(), 0u);
    for (uint32_t c = 0; c < 3; c++) {
        EXPECT_EQ(empty.state[c], 1000000.0f);
        EXPECT_EQ(empty.state[4 + c], -1000000.0f);
    }
}

// The bounds start again only at the frame's first element; later chunks widen what earlier ones found.
TEST(EffectKernels, BoundsResetOnlyAtTheFirstElement) {
    const PEffect& blood = *findEffect("blood_splat");
    const PEffectSettings settings = settingsOf(blood);
    const float still[3] = {0, 0, 0};
    Particles particles(4);
    const float a[3] = {-1, 2, 3};
    const float b[3] = {4, -5, 6};
    particles.set(0, a, 1, still);
    particles.set(3, b, 1, still);
    particles.step(blood, &settings, 0.1f, 0, 2);
    EXPECT_EQ(particles.state[0], -1.0f);
    EXPECT_EQ(particles.state[1], -5.0f);
    EXPECT_EQ(particles.state[2], 3.0f);
    EXPECT_EQ(particles.state[4], 4.0f);
    EXPECT_EQ(particles.state[5], 2.0f);
    EXPECT_EQ(particles.state[6], 6.0f);

    // A chunk that does not start at 0 reads what is in the slice.
    particles.state[0] = -100.0f;
    writeEffectBlock(blood.layout, &settings, 0.1f, 0, particles.block);
    void* streams[EFFECT_STREAM_COUNT] = {&particles.position[6], &particles.lifetime[2], &particles.velocity[6],
                                          &particles.size[2],     &particles.colour[8],  &particles.angle[2],
                                          &particles.spin[2]};
    const PModifierKernelContext context = {particles.state, 2};
    blood.kernel(particles.block, 2, streams, streams, &context);
    EXPECT_EQ(particles.state[0], -100.0f);
    EXPECT_EQ(particles.state[4], 4.0f);
}

// Spreads take one of 256 evenly spaced values between -1 and 127/128 of the spread.
TEST(EffectKernels, SpreadsTakeTheTwoHundredFiftySixSteps) {
    const PEffect& ashes = *findEffect("ashes");
    PEffectSettings settings = settingsOf(ashes);
    for (uint32_t c = 0; c < 3; c++) {
        settings.values[EFFECT_VELOCITY][0][c] = 0.0f;
        settings.values[EFFECT_VELOCITY][1][c] = 1.0f;
    }
    std::set<int> steps;
    for (uint32_t round = 0; round < 40; round++) {
        Particles particles(64);
        particles.step(ashes, &settings, 0.1f, 64, 16, round);
        for (float v : particles.velocity) {
            const float r = v * 128.0f;
            ASSERT_EQ(r, std::nearbyint(r));
            ASSERT_GE(r, -128.0f);
            ASSERT_LE(r, 127.0f);
            steps.insert((int)r);
        }
    }
    EXPECT_GT(steps.size(), 250u);
    EXPECT_TRUE(steps.count(-128) == 1 && steps.count(127) == 1);
}

TEST(EffectKernels, RingDirectionIsUnitAndNeverNaN) {
    struct Case {
        float x, y, z, speed;
        float want[3];
    };
    const Case cases[] = {
        {0, 0, 0, 10, {10, 0, 0}}, // all three draws 0
        {-1, 0, 0, 10, {-10, 0, 0}},
        {0.5f, 0.5f, 0.5f, 3, {1.7320508f, 1.7320508f, 1.7320508f}},
        {0, -0.25f, 0, 2, {0, -2, 0}},
    };
    for (const Case& c : cases) {
        float out[3];
        ringVelocity(c.x, c.y, c.z, c.speed, out);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(out[k], c.want[k], 1e-5f) << c.x << " " << c.y << " " << c.z;
        }
    }
    // Emitted through the kernel the ring's particles move at the speed and keep y velocity 0 once alive.
    const PEffect& ring = *findEffect("vorur_spawn_ring");
    const PEffectSettings settings = settingsOf(ring);
    Particles particles(16);
    particles.step(ring, &settings, 0.05f, 16);
    particles.step(ring, &settings, 0.05f, 0);
    for (uint32_t i = 0; i < 16; i++) {
        EXPECT_EQ(particles.velocity[3 * i + 1], 0.0f);
        EXPECT_FALSE(std::isnan(particles.position[3 * i]));
    }
}

} // namespace VRDX::Testing
