// The particle quad expansion against the bound of what it writes, measured in the same run.
//   particleRotatedQuadExplode over 100,000 living particles in packets of 16, as the packet runner calls it:
//   living particles per millisecond on one core, and "vs_bound" its speed as a ratio of the write bound,
//   the particles per millisecond a plain fill of the same 144 output bytes per particle (four vertices of
//   position, colour and texture corner, 36 bytes each) reaches. A second run has every other particle dead.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/scene/math/PRandom.h"

using namespace VRDX;

namespace {

const uint32_t PARTICLES = 100000;
const uint32_t PACKET = 16;
const uint32_t OUTPUT_BYTES = 4 * (12 + 16 + 8); // per living particle

double boundSeconds = 0;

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

void BM_WriteBound(benchmark::State& state) {
    std::vector<uint8_t> out((size_t)PARTICLES * OUTPUT_BYTES);
    boundSeconds = Bench::timedPerIteration(state, [&] {
        std::memset(out.data(), state.iterations() & 0xFF, out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    state.counters["particles_per_ms"] = (double)PARTICLES / (boundSeconds * 1000.0);
}

void runQuads(benchmark::State& state, bool halfDead) {
    Particles p(halfDead);
    const PParticleQuadBlock block = {{0.6f, 0.8f, 0.0f, 0.0f}, {-0.8f, 0.6f, 0.0f, 0.0f}};
    uint64_t vertices = 0;
    const double seconds = Bench::timedPerIteration(state, [&] {
        vertices = 0;
        for (uint32_t first = 0; first < PARTICLES; first += PACKET) {
            const uint32_t count = PARTICLES - first < PACKET ? PARTICLES - first : PACKET;
            const void* inputs[5] = {&p.position[3 * first], &p.angle[first], &p.size[first], &p.lifetime[first],
                                     &p.color[4 * first]};
            void* outputs[3] = {&p.quadPosition[3 * vertices], &p.quadColor[4 * vertices], &p.st[2 * vertices]};
            vertices += PParticleKernels::quadKernel(&block, &count, inputs, outputs, nullptr);
        }
        benchmark::DoNotOptimize(p.quadPosition.data());
        benchmark::ClobberMemory();
    });
    if (vertices != 4ull * p.living) {
        state.SkipWithError("the kernel did not expand every living particle");
        return;
    }
    const double perMs = (double)p.living / (seconds * 1000.0);
    state.counters["particles_per_ms"] = perMs;
    if (boundSeconds > 0) {
        state.counters["vs_bound"] = perMs / ((double)PARTICLES / (boundSeconds * 1000.0));
    }
}

void BM_QuadExpansionAllAlive(benchmark::State& state) {
    runQuads(state, false);
}

void BM_QuadExpansionHalfDead(benchmark::State& state) {
    runQuads(state, true);
}

} // namespace

BENCHMARK(BM_WriteBound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadExpansionAllAlive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadExpansionHalfDead)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
