// The particle render kernels against values worked out by hand: the packed quads of the living particles in
// corner order, the camera axes in the emitter's space, and the quaternion rows and their transpose.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleSinCos.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/render/interface/PPrimitive.h"

namespace VRDX::Testing {

namespace {

struct Particle {
    float position[3];
    float angle;
    float size;
    float lifetime;
    float color[4];
};

struct Quads {
    std::vector<float> positions, colors, st;
    uint64_t answer = 0;
    bool ran = true; // false where the processor lacks the instruction set asked for
};

// The kernel as the modifier calls it, or with a set named its work on that instruction set.
Quads explode(const std::vector<Particle>& particles, const PParticleQuadBlock& block,
              const KernelInstructions* set = nullptr) {
    const uint32_t count = (uint32_t)particles.size();
    std::vector<float> position, angle, size, lifetime, color;
    for (const Particle& p : particles) {
        position.insert(position.end(), p.position, p.position + 3);
        angle.push_back(p.angle);
        size.push_back(p.size);
        lifetime.push_back(p.lifetime);
        color.insert(color.end(), p.color, p.color + 4);
    }
    Quads out;
    uint32_t sizes[3] = {};
    PParticleKernels::quadPacketSizes(nullptr, &count, sizes);
    EXPECT_EQ(sizes[0], 4 * count) << "room for four vertices per particle";
    out.positions.assign(3 * sizes[0] + 3, -7.0f);
    out.colors.assign(4 * sizes[0] + 4, -7.0f);
    out.st.assign(2 * sizes[0] + 2, -7.0f);
    const void* inputs[5] = {position.data(), angle.data(), size.data(), lifetime.data(), color.data()};
    void* outputs[3] = {out.positions.data(), out.colors.data(), out.st.data()};
    if (set == nullptr) {
        out.answer = PParticleKernels::quadKernel(&block, &count, inputs, outputs, nullptr);
    } else {
        out.ran = PParticleKernels::quadKernelOn(*set, &block, count, inputs, outputs, &out.answer);
    }
    return out;
}

const PParticleQuadBlock AXES = {{1, 0, 0, 0}, {0, 1, 0, 0}};

const KernelInstructions SETS[] = {KernelInstructions::SCALAR, KernelInstructions::AVX2, KernelInstructions::AVX512};

// The kernel's sine and cosine rule: for 2^-12 <= |a| <= 256 the float nearest to the true value (the long
// double one rounded), elsewhere the C library's sincosf.
void nearestSinCos(float a, float* sine, float* cosine) {
    if (std::fabs(a) >= 0x1p-12f && std::fabs(a) <= 256.0f) {
        *sine = (float)sinl((long double)a);
        *cosine = (float)cosl((long double)a);
    } else {
        sincosf(a, sine, cosine);
    }
}

// Two angles whose sine or cosine in double lies near the halfway point between two floats.
const float NEAR_HALFWAY_1 = 0x1.01a84cp-1f;
const float NEAR_HALFWAY_2 = 0x1.1a676ep-1f;
// Two angles whose sine or cosine the C library's sincosf gives a last place off the nearest float.
const float LIBRARY_OFF_1 = 0x1.000032p-1f;
const float LIBRARY_OFF_2 = 0x1.c90ff4p+0f;

// Angles for each path of the sines and cosines: ordinary ones, the ends of the range and just outside,
// lanes whose double result lies near a halfway point between floats (taken again in long double), and
// large ones far out of range, where the vector path's reduction would be wrong and only the library's
// answer is right, and two the library rounds the wrong way.
const float SPECIAL_ANGLES[] = {1e10f,          LIBRARY_OFF_2,  -3.0e7f,         -2.75f, 1000.0f,  LIBRARY_OFF_1,
                                0x1p-12f,       0x1.fffffep-13f, 256.0f,         -256.0f, 0x1.000002p+8f,
                                0.0f,           -0.0f,           1e-20f,          NEAR_HALFWAY_1,
                                NEAR_HALFWAY_2, -NEAR_HALFWAY_1, -0x1.921fb6p+0f};

#if defined(__x86_64__)
// Eight sines and cosines by the eight-lane vector part on 512-bit registers, as the kernel takes them with
// AVX-512, the lanes it gives back taken again by the slow path.
__attribute__((target("avx512f,avx512vl,avx2"))) void sinCosEightLanes(const float* angles, float* sines,
                                                                        float* cosines) {
    ParticleFloats8 x;
    std::memcpy(&x, angles, sizeof x);
    ParticleInts32x8 again;
    particleSinCosVector<8>(x, sines, cosines, &again);
    for (uint32_t k = 0; k < 8; k++) {
        if (again[k] != 0) {
            particleSinCosSlow(angles[k], particleSinCosInRange(angles[k]), &sines[k], &cosines[k]);
        }
    }
}
#endif

// The quads by the particle-by-particle rule: sine and cosine taken apart, each corner written by itself.
Quads oneByOne(const std::vector<Particle>& particles, const PParticleQuadBlock& block) {
    const float corners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    Quads out;
    for (const Particle& p : particles) {
        if (!(p.lifetime > 0.0f)) {
            continue;
        }
        float sine = 0.0f;
        float cosine = 0.0f;
        nearestSinCos(p.angle + PParticleKernels::QUARTER_PI, &sine, &cosine);
        const float c = cosine * p.size * PParticleKernels::SQRT2;
        const float s = sine * p.size * PParticleKernels::SQRT2;
        for (uint32_t corner = 0; corner < 4; corner++) {
            for (int k = 0; k < 3; k++) {
                const float d1 = c * block.u[k] + s * block.v[k];
                const float d2 = c * block.v[k] - s * block.u[k];
                const float offsets[4] = {d1, d2, -d1, -d2}; // x + -y is x - y to the bit
                out.positions.push_back(p.position[k] + offsets[corner]);
            }
            out.colors.insert(out.colors.end(), p.color, p.color + 4);
            out.st.insert(out.st.end(), corners[corner], corners[corner] + 2);
        }
    }
    out.answer = out.positions.size() / 3;
    return out;
}

// The kernel's quads on every instruction set the processor has against the rule's, to the bit, and
// nothing written past them.
void expectTheRuleOnEverySet(const std::vector<Particle>& particles, const PParticleQuadBlock& block,
                             const std::string& what) {
    const Quads expected = oneByOne(particles, block);
    for (KernelInstructions set : SETS) {
        const Quads quads = explode(particles, block, &set);
        if (!quads.ran) {
            continue;
        }
        const std::string where = what + ", set " + std::to_string((int)set);
        ASSERT_EQ(quads.answer, expected.answer) << where;
        std::vector<float> p = expected.positions, c = expected.colors, t = expected.st;
        p.resize(quads.positions.size(), -7.0f);
        c.resize(quads.colors.size(), -7.0f);
        t.resize(quads.st.size(), -7.0f);
        EXPECT_EQ(std::memcmp(quads.positions.data(), p.data(), 4 * p.size()), 0) << where;
        EXPECT_EQ(std::memcmp(quads.colors.data(), c.data(), 4 * c.size()), 0) << where;
        EXPECT_EQ(std::memcmp(quads.st.data(), t.data(), 4 * t.size()), 0) << where;
    }
}

void expectNear3(const float* got, float x, float y, float z, const char* what) {
    EXPECT_NEAR(got[0], x, 1e-5f) << what;
    EXPECT_NEAR(got[1], y, 1e-5f) << what;
    EXPECT_NEAR(got[2], z, 1e-5f) << what;
}

} // namespace

// 16 particles of which 5 live give 20 vertices, packed in particle order, each quad in corner order with its
// texture corners and its particle's colour; lifetime exactly 0 and below give nothing.
TEST(ParticleQuadKernel, LivingParticlesBecomePackedQuads) {
    std::vector<Particle> particles(16);
    const uint32_t living[5] = {1, 4, 7, 8, 15};
    for (uint32_t i = 0; i < 16; i++) {
        particles[i] = {{(float)i, 2.0f * (float)i, -1.0f}, 0.1f * (float)i, 0.25f + 0.1f * (float)i,
                        i % 2 == 0 ? 0.0f : -1.0f, {(float)i, 0.5f, 0.25f, 1.0f}};
    }
    for (uint32_t i : living) {
        particles[i].lifetime = 0.5f;
    }
    const PParticleQuadBlock block = {{0.6f, 0.8f, 0.0f, 0.0f}, {-0.8f, 0.6f, 0.0f, 0.0f}};
    const Quads quads = explode(particles, block);
    EXPECT_EQ(quads.answer, 20u) << "vertices in bits 0-30, no call-again bit, no indices";
    const float st[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (uint32_t q = 0; q < 5; q++) {
        const Particle& p = particles[living[q]];
        // The oracle in double precision: a = angle + pi/4, c and s scaled by size * sqrt 2.
        const double a = (double)p.angle + M_PI / 4;
        const double c = std::cos(a) * p.size * std::sqrt(2.0);
        const double s = std::sin(a) * p.size * std::sqrt(2.0);
        double d1[3], d2[3];
        for (int k = 0; k < 3; k++) {
            d1[k] = c * block.u[k] + s * block.v[k];
            d2[k] = c * block.v[k] - s * block.u[k];
        }
        const double signs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (uint32_t corner = 0; corner < 4; corner++) {
            const uint32_t v = 4 * q + corner;
            for (int k = 0; k < 3; k++) {
                const double expected = p.position[k] + signs[corner][0] * d1[k] + signs[corner][1] * d2[k];
                EXPECT_NEAR(quads.positions[3 * v + k], expected, 1e-5) << "quad " << q << " corner " << corner;
            }
            EXPECT_EQ(quads.st[2 * v], st[corner][0]);
            EXPECT_EQ(quads.st[2 * v + 1], st[corner][1]);
            EXPECT_EQ(quads.colors[4 * v], p.color[0]);
            EXPECT_EQ(quads.colors[4 * v + 3], p.color[3]);
        }
    }
    EXPECT_EQ(quads.positions[3 * 20], -7.0f) << "nothing written past the living quads";

    std::vector<Particle> dead(3, Particle{{1, 1, 1}, 0, 1, 0.0f, {1, 1, 1, 1}});
    EXPECT_EQ(explode(dead, AXES).answer, 0u);
}

// Packets of any length, living and dead particles in any pattern, against the particle-by-particle rule to
// the bit (sine and cosine taken apart, each corner written by itself), on every instruction set the
// processor has: the wide paths take their sines in batches, so the lengths cross a batch's end and the
// living particles fill the lanes of a batch in every pattern; some particles take the special angles, in
// lanes that vary with the length. Nothing is written past the living quads.
TEST(ParticleQuadKernel, AnyPacketMatchesTheOneByOneRuleToTheBit) {
    const PParticleQuadBlock block = {{0.6f, 0.8f, 0.0f, 0.0f}, {-0.8f, 0.6f, 0.0f, 0.0f}};
    const uint32_t counts[] = {1, 15, 16, 17, 31, 33, 40};
    struct Pattern {
        const char* name;
        bool (*alive)(uint32_t i, uint32_t count);
    };
    const Pattern patterns[] = {
        {"all", [](uint32_t, uint32_t) { return true; }},
        {"none", [](uint32_t, uint32_t) { return false; }},
        {"every other", [](uint32_t i, uint32_t) { return i % 2 == 1; }},
        {"first and last", [](uint32_t i, uint32_t count) { return i == 0 || i == count - 1; }},
        {"runs of five", [](uint32_t i, uint32_t) { return i / 5 % 2 == 0; }},
        {"all but every fourth", [](uint32_t i, uint32_t) { return i % 4 != 3; }},
        {"one in three", [](uint32_t i, uint32_t) { return i % 3 == 0; }},
    };
    const uint32_t specials = sizeof SPECIAL_ANGLES / sizeof SPECIAL_ANGLES[0];
    for (uint32_t count : counts) {
        for (const Pattern& pattern : patterns) {
            std::vector<Particle> particles(count);
            for (uint32_t i = 0; i < count; i++) {
                const float f = (float)i;
                particles[i] = {{f, -2.0f * f, 0.5f + f},
                                i % 3 == 1 ? SPECIAL_ANGLES[(i / 3 + count) % specials] - PParticleKernels::QUARTER_PI
                                           : -3.0f + 0.37f * f,
                                0.1f + 0.05f * f,
                                pattern.alive(i, count) ? 1.0f : 0.0f,
                                {0.1f * f, 0.5f, 0.25f, 1.0f}};
            }
            expectTheRuleOnEverySet(particles, block, std::to_string(count) + " particles, " + pattern.name +
                                                          " living");
        }
    }
}

// Offsets that cancel exactly, at positions of zero of either sign: P + d and P - d keep the signs of zero
// the rule gives (-0 + +0 is +0 but -0 - +0 is -0), so a path may not fold the minus of the last two corners
// into its axes (-u c + -v s cancels to +0, not -0). The axes make c u + s v cancel on x for the particles'
// shared angle and size, and leave zeros of both signs on y; the particles lie in both batches of a packet.
TEST(ParticleQuadKernel, CornersThatCancelKeepTheSignsOfZero) {
    const float angle = 0.3f;
    const float size = 0.5f;
    float sine = 0.0f;
    float cosine = 0.0f;
    nearestSinCos(angle + PParticleKernels::QUARTER_PI, &sine, &cosine);
    const float c = cosine * size * PParticleKernels::SQRT2;
    const float s = sine * size * PParticleKernels::SQRT2;
    ASSERT_EQ(c * s + s * -c, 0.0f) << "c u + s v cancels on x";
    const PParticleQuadBlock block = {{s, 0.0f, 1.0f, 0.0f}, {-c, -0.0f, 0.5f, 0.0f}};
    std::vector<Particle> particles(19, Particle{{1, 1, 1}, angle, size, 0.0f, {1, 1, 1, 1}});
    const float zeros[4][3] = {{-0.0f, -0.0f, 2.0f}, {0.0f, 0.0f, -0.0f}, {-0.0f, 0.0f, 0.0f}, {0.0f, -0.0f, 1.0f}};
    const uint32_t lanes[4] = {0, 7, 15, 18};
    for (uint32_t k = 0; k < 4; k++) {
        Particle& p = particles[lanes[k]];
        std::memcpy(p.position, zeros[k], sizeof p.position);
        p.lifetime = 1.0f;
    }
    expectTheRuleOnEverySet(particles, block, "cancelling corners");
}

// Each special angle in each of the eight lanes, among ordinary neighbours, through every instruction set's
// path: the nearest float in range, the library's answer outside it, to the bit.
TEST(ParticleQuadKernel, SinesAndCosinesInEveryLane) {
    const uint32_t specials = sizeof SPECIAL_ANGLES / sizeof SPECIAL_ANGLES[0];
    for (uint32_t special = 0; special < specials; special++) {
        for (uint32_t lane = 0; lane < 8; lane++) {
            float angles[8];
            for (uint32_t k = 0; k < 8; k++) {
                angles[k] = k == lane ? SPECIAL_ANGLES[special] : 0.25f + 0.5f * (float)k;
            }
            float expectedSines[8];
            float expectedCosines[8];
            for (uint32_t k = 0; k < 8; k++) {
                nearestSinCos(angles[k], &expectedSines[k], &expectedCosines[k]);
            }
            float sines[8];
            float cosines[8];
            particleSinCos(angles, 8, sines, cosines);
            const std::string what = "angle " + std::to_string(SPECIAL_ANGLES[special]) + " in lane " +
                                     std::to_string(lane);
            EXPECT_EQ(std::memcmp(sines, expectedSines, sizeof sines), 0) << what;
            EXPECT_EQ(std::memcmp(cosines, expectedCosines, sizeof cosines), 0) << what;
#if defined(__x86_64__)
            if (__builtin_cpu_supports("avx2")) {
                particleSinCosWide(angles, 8, sines, cosines);
                EXPECT_EQ(std::memcmp(sines, expectedSines, sizeof sines), 0) << what << ", 256 bits";
                EXPECT_EQ(std::memcmp(cosines, expectedCosines, sizeof cosines), 0) << what << ", 256 bits";
            }
            if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
                sinCosEightLanes(angles, sines, cosines);
                EXPECT_EQ(std::memcmp(sines, expectedSines, sizeof sines), 0) << what << ", 512 bits";
                EXPECT_EQ(std::memcmp(cosines, expectedCosines, sizeof cosines), 0) << what << ", 512 bits";
            }
#endif
        }
    }
}

// With angle 0 the corners lie at P +- size (U + V) and P +- size (V - U).
TEST(ParticleQuadKernel, UnturnedQuadIsASquareOfHalfWidthSize) {
    const Quads quads = explode({{{1, 2, 3}, 0.0f, 2.0f, 1.0f, {1, 1, 1, 1}}}, AXES);
    ASSERT_EQ(quads.answer, 4u);
    expectNear3(&quads.positions[0], 3, 4, 3, "P + size (U + V)");
    expectNear3(&quads.positions[3], -1, 4, 3, "P + size (V - U)");
    expectNear3(&quads.positions[6], -1, 0, 3, "P - size (U + V)");
    expectNear3(&quads.positions[9], 3, 0, 3, "P - size (V - U)");
}

// U and V are the camera's first two world axes in the emitter's space: the emitter's matrix takes them back
// to the camera's axes.
TEST(ParticleQuadKernel, CameraAxesInTheEmittersSpace) {
    // Emitter turned 90 degrees about z and moved; camera turned 90 degrees about y.
    const float emitter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const float camera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    PParticleQuadBlock block;
    PParticleKernels::buildQuadBlock(&block, camera, emitter);
    expectNear3(block.u, 0, 0, -1, "camera x (0, 0, -1) in the emitter: unchanged by a turn about z");
    expectNear3(block.v, 1, 0, 0, "camera y (0, 1, 0) is the emitter's x");
    PParticleKernels::buildQuadBlock(&block, nullptr, nullptr);
    expectNear3(block.u, 1, 0, 0, "no camera, no node: world axes");
    expectNear3(block.v, 0, 1, 0, "no camera, no node: world axes");
}

// The quaternion, normalised, as rotation rows (MatPos always (position, 1)) or as columns with the position
// in the fourth components; a dead particle gets zeros, a living one with a zero quaternion the identity.
TEST(ParticleQuaternionKernels, RowsAndTransposedRows) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        float quaternion[4];
        float lifetime;
        float rows[3][3]; // all zero: the dead rows
    };
    const Case cases[] = {
        {"identity", {0, 0, 0, 1}, 1.0f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"any length", {0, 0, 0, 2}, 1.0f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"quarter turn about z", {0, 0, h, h}, 0.5f, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"half turn about x, unnormalised", {3, 0, 0, 0}, 2.0f, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {"zero quaternion alive", {0, 0, 0, 0}, 1.0f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"lifetime exactly 0", {0, 0, h, h}, 0.0f, {}},
        {"dead", {0, 0, 0, 1}, -1.0f, {}},
    };
    const uint32_t n = sizeof(cases) / sizeof(cases[0]);
    std::vector<float> quaternions, positions, lifetimes;
    for (uint32_t i = 0; i < n; i++) {
        quaternions.insert(quaternions.end(), cases[i].quaternion, cases[i].quaternion + 4);
        positions.insert(positions.end(), {(float)i, 10.0f + (float)i, -(float)i});
        lifetimes.push_back(cases[i].lifetime);
    }
    const void* inputs[3] = {quaternions.data(), positions.data(), lifetimes.data()};
    std::vector<float> rows[4], columns[3];
    void* rowOutputs[4];
    void* columnOutputs[3];
    for (uint32_t k = 0; k < 4; k++) {
        rows[k].assign(4 * n, -7.0f);
        rowOutputs[k] = rows[k].data();
    }
    for (uint32_t k = 0; k < 3; k++) {
        columns[k].assign(4 * n, -7.0f);
        columnOutputs[k] = columns[k].data();
    }
    PParticleKernels::quaternionKernel(nullptr, n, inputs, rowOutputs, nullptr);
    PParticleKernels::quaternionTransposeKernel(nullptr, n, inputs, columnOutputs, nullptr);
    for (uint32_t i = 0; i < n; i++) {
        const Case& c = cases[i];
        for (uint32_t r = 0; r < 3; r++) {
            for (uint32_t k = 0; k < 3; k++) {
                EXPECT_NEAR(rows[r][4 * i + k], c.rows[r][k], 1e-6f) << c.what << " row " << r;
                EXPECT_NEAR(columns[k][4 * i + r], c.rows[r][k], 1e-6f) << c.what << " column " << k;
            }
            EXPECT_EQ(rows[r][4 * i + 3], 0.0f) << c.what;
        }
        const bool alive = c.lifetime > 0.0f;
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(rows[3][4 * i + k], positions[3 * i + k]) << c.what << ": MatPos always";
            EXPECT_EQ(columns[k][4 * i + 3], alive ? positions[3 * i + k] : 0.0f) << c.what;
        }
        EXPECT_EQ(rows[3][4 * i + 3], 1.0f) << c.what;
    }
}

// The three records as the plug-in registers them.
TEST(ParticleKernelRecords, StreamsAndForms) {
    const PModifier& quad = PParticleKernels::rotatedQuadExplode;
    EXPECT_STREQ(quad.getName(), "particleRotatedQuadExplode");
    EXPECT_TRUE(quad.isPacketModifier());
    EXPECT_EQ(quad.getPrimitiveType(), (uint32_t)PRIMITIVE_QUADS);
    EXPECT_EQ(quad.getPacketIndexStream(), nullptr);
    EXPECT_EQ(quad.getInputCount(), 5u);
    EXPECT_EQ(quad.getOutputStream(2)->renderDataType, &PRenderDataType::st);
    EXPECT_FALSE(PParticleKernels::quaternionExpand.isPacketModifier());
    EXPECT_EQ(PParticleKernels::quaternionExpand.getOutputStream(3)->renderDataType, &PParticleStreamTypes::matPos);
    EXPECT_EQ(PParticleKernels::quaternionExpandTranspose.getOutputCount(), 3u);
    for (const PModifier* kernel : PParticleKernels::all) {
        for (uint32_t o = 0; o < kernel->getOutputCount(); o++) {
            EXPECT_EQ(kernel->getOutputStream(o)->writebackId, 0u) << kernel->getName();
        }
    }
}

} // namespace VRDX::Testing
