// The modifier kernels against plain peers measured in the same run.
//   Skinning (the Skin kernel: position from four weighted joints, normal from the first) over 100,000
//   vertices: vertices per second on one core, "vs_naive" its time as a ratio of a naive scalar loop of the
//   same rule, and "vs_bandwidth" its speed as a ratio of the memory bound, the vertices per second a copy
//   of the same 68 bytes per vertex (44 read, 24 written) reaches.
//   Conversions over 4 MiB of float4 (or their compact forms): GB/s of input, "vs_memcpy" the time as a
//   ratio of memcpy of the same input bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/modifiers/PConversionModifiers.h"
#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierModule.h"
#include "engine/modifiers/PTransformKernels.h"
#include "engine/scene/math/PRandom.h"

using namespace VRDX;

namespace {

const uint32_t VERTICES = 100000;
const uint32_t SKIN_BYTES = 12 + 12 + 16 + 4 + 12 + 12; // per vertex, read and written
const size_t CONVERTED = 1u << 20;                      // float4 components: 4 MiB of floats

double naiveSeconds = 0;
double copySeconds = 0;
double memcpySeconds = 0;

struct SkinData {
    SkinData()
        : positions(3 * VERTICES), normals(3 * VERTICES), weights(4 * VERTICES), joints(4 * VERTICES),
          outPositions(3 * VERTICES), outNormals(3 * VERTICES), palette(JOINT_PALETTE_ENTRIES) {
        seedRandom(3);
        for (float& v : positions) {
            v = randomBetween(-2.0f, 2.0f);
        }
        for (float& v : normals) {
            v = randomBetween(-1.0f, 1.0f);
        }
        for (uint32_t i = 0; i < VERTICES; i++) {
            const float a = randomFloat(1.0f), b = randomFloat(1.0f - a), c = randomFloat(1.0f - a - b);
            const float w[4] = {a, b, c, 1.0f - a - b - c};
            std::memcpy(&weights[4 * i], w, sizeof w);
            for (int k = 0; k < 4; k++) {
                joints[4 * i + k] = (uint8_t)randomInt(60, 0);
            }
        }
        for (PMatrix4& m : palette) {
            m = PMatrix4::fromTransform3(PTransform3::rotationY(randomBetween(-3.0f, 3.0f)));
            m.col[3] = PVector4(randomBetween(-1.0f, 1.0f), randomBetween(-1.0f, 1.0f), 0.0f, 1.0f);
        }
    }
    std::vector<float> positions, normals, weights;
    std::vector<uint8_t> joints;
    std::vector<float> outPositions, outNormals;
    std::vector<PMatrix4> palette;
};

SkinData& skinData() {
    static SkinData data;
    return data;
}

// The rule one component at a time.
void naiveSkin(SkinData& d) {
    const float* palette = d.palette[0].getData();
    for (uint32_t i = 0; i < VERTICES; i++) {
        const float* p = &d.positions[3 * i];
        const float* n = &d.normals[3 * i];
        const float* w = &d.weights[4 * i];
        const uint8_t* j = &d.joints[4 * i];
        for (int r = 0; r < 3; r++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) {
                const float* m = palette + 16 * j[k];
                const float t = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
                sum = k == 0 ? t * w[0] : sum + t * w[k];
            }
            d.outPositions[3 * i + r] = sum;
            const float* m = palette + 16 * j[0];
            d.outNormals[3 * i + r] = m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2];
        }
    }
}

void BM_SkinNaiveScalarLoop(benchmark::State& state) {
    SkinData& d = skinData();
    naiveSeconds = Bench::timedPerIteration(state, [&] {
        naiveSkin(d);
        benchmark::DoNotOptimize(d.outPositions.data());
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed((int64_t)state.iterations() * VERTICES);
}

// The bandwidth peer: every byte the kernel reads copied to where it writes, as many as it moves.
void BM_SkinBandwidthCopy(benchmark::State& state) {
    std::vector<uint8_t> from((size_t)VERTICES * SKIN_BYTES / 2 + 64), to(from.size());
    copySeconds = Bench::timedPerIteration(state, [&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed((int64_t)state.iterations() * VERTICES);
}

void BM_SkinKernel(benchmark::State& state) {
    SkinData& d = skinData();
    const void* inputs[4] = {d.positions.data(), d.normals.data(), d.weights.data(), d.joints.data()};
    void* outputs[2] = {d.outPositions.data(), d.outNormals.data()};
    PModifierKernelContext context = {nullptr, 0};
    const double seconds = Bench::timedPerIteration(state, [&] {
        skinPositionsNormals(d.palette.data(), VERTICES, inputs, outputs, &context);
        benchmark::DoNotOptimize(d.outPositions.data());
        benchmark::ClobberMemory();
    });
    state.SetItemsProcessed((int64_t)state.iterations() * VERTICES);
    if (naiveSeconds > 0) {
        state.counters["vs_naive"] = seconds / naiveSeconds;
    }
    if (copySeconds > 0) {
        state.counters["vs_bandwidth"] = copySeconds / seconds;
    }
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<float> from(CONVERTED, 0.5f), to(CONVERTED);
    memcpySeconds = Bench::timedPerIteration(state, [&] {
        std::memcpy(to.data(), from.data(), CONVERTED * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(CONVERTED * sizeof(float)));
}

// A conversion over CONVERTED components of an input whose component is inBytes wide; timed against memcpy
// of the same input bytes (the float ones for a from-float conversion).
void runConversion(benchmark::State& state, const char* name, size_t inBytes) {
    (void)registerBuiltInModifiers();
    const PModifier* modifier = PModifier::findModifier(name);
    if (modifier == nullptr) {
        state.SkipWithError("no such modifier");
        return;
    }
    seedRandom(4);
    std::vector<uint8_t> in(CONVERTED * inBytes);
    if (inBytes == 4) {
        for (size_t i = 0; i < CONVERTED; i++) {
            const float v = randomBetween(-1.2f, 1.2f);
            std::memcpy(&in[4 * i], &v, 4);
        }
    } else {
        for (uint8_t& b : in) {
            b = (uint8_t)random15();
        }
    }
    std::vector<uint8_t> out(CONVERTED * 4);
    const void* inputs[1] = {in.data()};
    void* outputs[1] = {out.data()};
    PModifierKernelContext context = {nullptr, 0};
    const double seconds = Bench::timedPerIteration(state, [&] {
        modifier->getKernel()(nullptr, (uint32_t)(CONVERTED / 4), inputs, outputs, &context);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
    if (memcpySeconds > 0) {
        state.counters["vs_memcpy"] = seconds / (memcpySeconds * (double)inBytes / 4.0);
    }
}

void BM_Float4ToHalf4(benchmark::State& state) {
    runConversion(state, "Float4ToHalf4", 4);
}
void BM_Float4ToUByte4(benchmark::State& state) {
    runConversion(state, "Float4ToUByte4", 4);
}
void BM_Float4ToShort4(benchmark::State& state) {
    runConversion(state, "Float4ToShort4", 4);
}
void BM_Half4ToFloat4(benchmark::State& state) {
    runConversion(state, "Half4ToFloat4", 2);
}
void BM_UByte4ToFloat4(benchmark::State& state) {
    runConversion(state, "UByte4ToFloat4", 1);
}
void BM_Short4ToFloat4(benchmark::State& state) {
    runConversion(state, "Short4ToFloat4", 2);
}

} // namespace

BENCHMARK(BM_SkinNaiveScalarLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinBandwidthCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Float4ToHalf4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Float4ToUByte4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Float4ToShort4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Half4ToFloat4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UByte4ToFloat4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Short4ToFloat4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
