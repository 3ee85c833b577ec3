// The particle quad expansion against the bound of what it writes, in interleaved rounds of the same run.
//   particleRotatedQuadExplode over 100,000 particles in packets of 16, as the packet runner calls it, on one
//   core, against the write bound: a plain fill of the same 144 output bytes per living particle (four
//   vertices of position, colour and texture corner, 36 bytes each). A second pair has every other particle
//   dead. Before the rounds the kernel's quads are checked bit for bit against a plain per-particle
//   expansion (the sine and cosine of the angle taken apart, each vertex written by itself): the
//   kernel's speed-ups may not move a single bit of what the game draws. The plain expansion takes the
//   kernel's rule for the sine and cosine, the float nearest to the true value for 2^-12 <= |a| <= 256
//   (here the long double one, rounded) and the C library's outside: the kernel works them out itself,
//   correctly rounded, where the library's sinf and cosf are a last place off for some angles. The last
//   lines are the kernel's times as ratios of the bound's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/scene/math/PRandom.h"

using namespace VRDX;

namespace {

const uint32_t PARTICLES = 100000;
const uint32_t PACKET = 16;
const uint32_t OUTPUT_BYTES = 4 * (12 + 16 + 8); // per living particle

struct Particles {
    explicit Particles(bool halfDead)
        : position(3 * PARTICLES), angle(PARTICLES), size(PARTICLES), lifetime(PARTICLES), color(4 * PARTICLES),
          quadPosition(3 * 4 * PARTICLES), quadColor(4 * 4 * PARTICLES), st(2 * 4 * PARTICLES) {
        seedRandom(7);
        for (float& v : position) {
            v = randomBetween(-10.0f, 10.0f);
        }
        for (uint32_t i = 0; i < PARTICLES; i++) {
            angle[i] = randomBetween(-3.0f, 3.0f);
            size[i] = randomBetween(0.1f, 1.0f);
            lifetime[i] = halfDead && i % 2 == 1 ? 0.0f : randomBetween(0.1f, 2.0f);
            living += lifetime[i] > 0.0f ? 1 : 0;
        }
        for (float& v : color) {
            v = randomFloat(1.0f);
        }
    }
    std::vector<float> position, angle, size, lifetime, color;
    // The quads of every packet one after the other, as the packet runner lays them out.
    std::vector<float> quadPosition, quadColor, st;
    uint32_t living = 0;
};

// Expands every packet; the vertices written.
uint64_t expand(Particles& p) {
    const PParticleQuadBlock block = {{0.6f, 0.8f, 0.0f, 0.0f}, {-0.8f, 0.6f, 0.0f, 0.0f}};
    uint64_t vertices = 0;
    for (uint32_t first = 0; first < PARTICLES; first += PACKET) {
        const uint32_t count = PARTICLES - first < PACKET ? PARTICLES - first : PACKET;
        const void* inputs[5] = {&p.position[3 * first], &p.angle[first], &p.size[first], &p.lifetime[first],
                                 &p.color[4 * first]};
        void* outputs[3] = {&p.quadPosition[3 * vertices], &p.quadColor[4 * vertices], &p.st[2 * vertices]};
        vertices += PParticleKernels::quadKernel(&block, &count, inputs, outputs, nullptr);
    }
    benchmark::DoNotOptimize(p.quadPosition.data());
    benchmark::ClobberMemory();
    return vertices;
}

// The sine and cosine the kernel takes: for 2^-12 <= |a| <= 256 the float nearest to the true value (the
// long double one rounded), elsewhere the C library's.
bool inNearestRange(float a) {
    return std::fabs(a) >= 0x1p-12f && std::fabs(a) <= 256.0f;
}

float nearestSin(float a) {
    return inNearestRange(a) ? (float)sinl((long double)a) : std::sin(a);
}

float nearestCos(float a) {
    return inNearestRange(a) ? (float)cosl((long double)a) : std::cos(a);
}

// The plain expansion, particle by particle and vertex by vertex: the reference the kernel must match bit
// for bit.
void plainExpand(const Particles& p, std::vector<float>& position, std::vector<float>& color,
                 std::vector<float>& st) {
    const float u[3] = {0.6f, 0.8f, 0.0f};
    const float v[3] = {-0.8f, 0.6f, 0.0f};
    const float corners[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    position.clear();
    color.clear();
    st.clear();
    for (uint32_t i = 0; i < PARTICLES; i++) {
        if (!(p.lifetime[i] > 0.0f)) {
            continue;
        }
        const float a = p.angle[i] + PParticleKernels::QUARTER_PI;
        const float c = nearestCos(a) * p.size[i] * PParticleKernels::SQRT2;
        const float s = nearestSin(a) * p.size[i] * PParticleKernels::SQRT2;
        for (uint32_t corner = 0; corner < 4; corner++) {
            for (uint32_t k = 0; k < 3; k++) {
                const float d1 = c * u[k] + s * v[k];
                const float d2 = c * v[k] - s * u[k];
                const float offsets[4] = {d1, d2, -d1, -d2}; // x + -y is x - y to the bit
                position.push_back(p.position[3 * i + k] + offsets[corner]);
            }
            color.insert(color.end(), &p.color[4 * i], &p.color[4 * i] + 4);
            st.insert(st.end(), corners[corner], corners[corner] + 2);
        }
    }
}

// The kernel's quads against the plain expansion's, bit for bit.
void checkQuads(Particles& p) {
    Bench::mustSucceed(expand(p) == 4ull * p.living);
    std::vector<float> position, color, st;
    plainExpand(p, position, color, st);
    const size_t vertices = 4ull * p.living;
    const bool same = std::memcmp(position.data(), p.quadPosition.data(), 12 * vertices) == 0 &&
                      std::memcmp(color.data(), p.quadColor.data(), 16 * vertices) == 0 &&
                      std::memcmp(st.data(), p.st.data(), 8 * vertices) == 0;
    if (!same) {
        std::fprintf(stderr, "the kernel's quads differ from the plain expansion's\n");
        std::exit(1);
    }
}

const int REPEATS = 4;                          // expansions or fills a round

} // namespace

int main() {
    Particles alive(false);
    Particles halfDead(true);
    std::vector<uint8_t> out((size_t)PARTICLES * OUTPUT_BYTES);
    uint8_t fill = 0;
    checkQuads(alive);
    checkQuads(halfDead);
    Bench::Rounds rounds;
    for (Particles* p : {&alive, &halfDead}) {
        const std::string name = p == &alive ? "all alive" : "half dead";
        rounds.add("quads, " + name, [p] {
            for (int r = 0; r < REPEATS; r++) {
                Bench::mustSucceed(expand(*p) == 4ull * p->living);
            }
        });
        rounds.add("write bound, " + name, [p, &out, &fill] {
            for (int r = 0; r < REPEATS; r++) {
                std::memset(out.data(), fill++, (size_t)p->living * OUTPUT_BYTES);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
        });
    }
    rounds.run(21);
    std::printf("%u particles in packets of %u (%d expansions a round):\n", PARTICLES, PACKET, REPEATS);
    rounds.printRatio("quads, all alive", "write bound, all alive");
    rounds.printRatio("quads, half dead", "write bound, half dead");
    return 0;
}
