// The modifier kernels against plain peers, in interleaved rounds of the same run on one core.
//   Skinning (the Skin kernel: position from four weighted joints, normal from the first) over 100,000
//   vertices, against a naive scalar loop of the same rule and against the memory bound, a copy of the same
//   68 bytes per vertex (44 read, 24 written).
//   Conversions over 1 Mi components of float4 (or their compact forms), each against memcpy of its input
//   bytes.
// The last lines are the kernels' times as ratios of their peers'.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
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

// A conversion's input of CONVERTED components of inBytes each, and its output.
struct Conversion {
    Conversion(const char* name, size_t inBytes) : name(name), in(CONVERTED * inBytes), out(CONVERTED * 4) {
        modifier = PModifier::findModifier(name);
        Bench::mustSucceed(modifier != nullptr);
        seedRandom(4);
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
        copy.resize(in.size());
    }
    void convert() {
        const void* inputs[1] = {in.data()};
        void* outputs[1] = {out.data()};
        PModifierKernelContext context = {nullptr, 0};
        modifier->getKernel()(nullptr, (uint32_t)(CONVERTED / 4), inputs, outputs, &context);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    void memcpyInput() {
        std::memcpy(copy.data(), in.data(), in.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    std::string name;
    const PModifier* modifier = nullptr;
    std::vector<uint8_t> in, out, copy;
};

const int REPEATS = 10;                         // kernel calls a round

} // namespace

int main() {
    (void)registerBuiltInModifiers();
    SkinData& d = skinData();
    const void* inputs[4] = {d.positions.data(), d.normals.data(), d.weights.data(), d.joints.data()};
    void* outputs[2] = {d.outPositions.data(), d.outNormals.data()};
    PModifierKernelContext context = {nullptr, 0};
    // The bandwidth peer: every byte the kernel reads copied to where it writes, as many as it moves.
    std::vector<uint8_t> from((size_t)VERTICES * SKIN_BYTES / 2 + 64), to(from.size());
    Bench::Rounds rounds;
    rounds.add("Skin kernel", [&] {
        for (int r = 0; r < REPEATS; r++) {
            skinPositionsNormals(d.palette.data(), VERTICES, inputs, outputs, &context);
            benchmark::DoNotOptimize(d.outPositions.data());
            benchmark::ClobberMemory();
        }
    });
    rounds.add("naive scalar skinning", [&] {
        for (int r = 0; r < REPEATS; r++) {
            naiveSkin(d);
            benchmark::DoNotOptimize(d.outPositions.data());
            benchmark::ClobberMemory();
        }
    });
    rounds.add("copy of its bytes", [&] {
        for (int r = 0; r < REPEATS; r++) {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    });
    std::vector<std::unique_ptr<Conversion>> conversions;
    const std::pair<const char*, size_t> kinds[] = {{"Float4ToHalf4", 4}, {"Float4ToUByte4", 4},
                                                    {"Float4ToShort4", 4}, {"Half4ToFloat4", 2},
                                                    {"UByte4ToFloat4", 1}, {"Short4ToFloat4", 2}};
    for (const auto& [name, bytes] : kinds) {
        Conversion* conversion = conversions.emplace_back(std::make_unique<Conversion>(name, bytes)).get();
        rounds.add(conversion->name, [conversion] {
            for (int r = 0; r < REPEATS; r++) {
                conversion->convert();
            }
        });
        rounds.add(conversion->name + " input memcpy", [conversion] {
            for (int r = 0; r < REPEATS; r++) {
                conversion->memcpyInput();
            }
        });
    }
    rounds.run(21);
    std::printf("skinning %u vertices (%d calls a round):\n", VERTICES, REPEATS);
    rounds.printRatio("Skin kernel", "naive scalar skinning");
    rounds.printRatio("Skin kernel", "copy of its bytes");
    std::printf("conversions of %zu components (%d calls a round):\n", CONVERTED, REPEATS);
    for (const auto& conversion : conversions) {
        rounds.printRatio(conversion->name, conversion->name + " input memcpy");
    }
    return 0;
}
