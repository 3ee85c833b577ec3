// The modifier kernels against plain peers, in interleaved rounds of the same run on one core.
//   Skinning (the Skin kernel: position from four weighted joints, normal from the first) over 100,000
//   vertices, against a loop written to be vectorised and against the memory bound, a copy of the same 68
//   bytes per vertex (44 read, 24 written). The loop's peer takes the same vertices in structure-of-arrays
//   form (a stream per component, every pointer restrict, the four joint matrices blended first and the
//   blend applied once) so that the compiler can vectorise what it can for the same instruction set as
//   the kernel, the best a plain C++ loop of the rule does without intrinsics; its output must match the
//   kernel's (to rounding: the two sum in other orders) or the program fails. Where the processor has
//   512-bit registers the 256-bit path (eight vertices across the lanes) is timed too against the same
//   copy; its output must match the kernel's bit for bit. The same vertices with their joints below 16
//   (a skin the size of the game's characters) are timed against the same copy, their output checked
//   bit for bit against the one-at-a-time path.
//   Conversions over 1 Mi components of float4 (or their compact forms), each against memcpy of its input
//   bytes.
// The last lines are the kernels' times as ratios of their peers'.

#include <benchmark/benchmark.h>

#include <cmath>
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

// The same vertices as a stream per component, the palette as the 12 elements of each joint's 3 x 4.
struct SoaSkin {
    explicit SoaSkin(const SkinData& d) {
        for (int c = 0; c < 3; c++) {
            position[c].resize(VERTICES);
            normal[c].resize(VERTICES);
            outPosition[c].resize(VERTICES);
            outNormal[c].resize(VERTICES);
        }
        for (int k = 0; k < 4; k++) {
            weight[k].resize(VERTICES);
            joint[k].resize(VERTICES);
        }
        for (uint32_t i = 0; i < VERTICES; i++) {
            for (int c = 0; c < 3; c++) {
                position[c][i] = d.positions[3 * i + c];
                normal[c][i] = d.normals[3 * i + c];
            }
            for (int k = 0; k < 4; k++) {
                weight[k][i] = d.weights[4 * i + k];
                joint[k][i] = d.joints[4 * i + k];
            }
        }
        for (size_t j = 0; j < d.palette.size(); j++) {
            const float* m = d.palette[j].getData();
            for (int e = 0; e < 12; e++) {
                palette[j][e] = m[4 * (e / 3) + e % 3]; // column e / 3, row e % 3
            }
        }
    }

    void run() {
        const float* __restrict px = position[0].data();
        const float* __restrict py = position[1].data();
        const float* __restrict pz = position[2].data();
        const float* __restrict nx = normal[0].data();
        const float* __restrict ny = normal[1].data();
        const float* __restrict nz = normal[2].data();
        const float* __restrict w0 = weight[0].data();
        const float* __restrict w1 = weight[1].data();
        const float* __restrict w2 = weight[2].data();
        const float* __restrict w3 = weight[3].data();
        const uint8_t* __restrict j0 = joint[0].data();
        const uint8_t* __restrict j1 = joint[1].data();
        const uint8_t* __restrict j2 = joint[2].data();
        const uint8_t* __restrict j3 = joint[3].data();
        float* __restrict ox = outPosition[0].data();
        float* __restrict oy = outPosition[1].data();
        float* __restrict oz = outPosition[2].data();
        float* __restrict mx = outNormal[0].data();
        float* __restrict my = outNormal[1].data();
        float* __restrict mz = outNormal[2].data();
        const float(*__restrict m)[12] = palette;
        for (uint32_t i = 0; i < VERTICES; i++) {
            // The weighted sum of the four matrices, then one transform (the same sum, other rounding).
            const float* a = m[j0[i]];
            const float* b = m[j1[i]];
            const float* c = m[j2[i]];
            const float* d = m[j3[i]];
            float blend[12];
            for (int e = 0; e < 12; e++) {
                blend[e] = a[e] * w0[i] + b[e] * w1[i] + c[e] * w2[i] + d[e] * w3[i];
            }
            const float x = px[i], y = py[i], z = pz[i];
            ox[i] = blend[0] * x + blend[3] * y + blend[6] * z + blend[9];
            oy[i] = blend[1] * x + blend[4] * y + blend[7] * z + blend[10];
            oz[i] = blend[2] * x + blend[5] * y + blend[8] * z + blend[11];
            mx[i] = a[0] * nx[i] + a[3] * ny[i] + a[6] * nz[i];
            my[i] = a[1] * nx[i] + a[4] * ny[i] + a[7] * nz[i];
            mz[i] = a[2] * nx[i] + a[5] * ny[i] + a[8] * nz[i];
        }
    }

    // Whether the kernel's interleaved output holds the same values, to rounding.
    bool matches(const SkinData& d) const {
        for (uint32_t i = 0; i < VERTICES; i++) {
            for (int c = 0; c < 3; c++) {
                if (std::fabs(d.outPositions[3 * i + c] - outPosition[c][i]) > 1e-4f ||
                    std::fabs(d.outNormals[3 * i + c] - outNormal[c][i]) > 1e-4f) {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<float> position[3], normal[3], weight[4], outPosition[3], outNormal[3];
    std::vector<uint8_t> joint[4];
    float palette[JOINT_PALETTE_ENTRIES][12];
};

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
    // The same work on the 256-bit path, which processors without 512-bit registers take.
    std::vector<float> narrowPositions(3 * VERTICES), narrowNormals(3 * VERTICES);
    const bool narrow = skinVertices(KernelInstructions::AVX2, d.palette[0].getData(), VERTICES,
                                     d.positions.data(), d.normals.data(), nullptr, d.weights.data(),
                                     d.joints.data(), narrowPositions.data(), narrowNormals.data(), nullptr);
    if (narrow) {
        rounds.add("Skin kernel, 256-bit path", [&] {
            for (int r = 0; r < REPEATS; r++) {
                (void)skinVertices(KernelInstructions::AVX2, d.palette[0].getData(), VERTICES,
                                   d.positions.data(), d.normals.data(), nullptr, d.weights.data(),
                                   d.joints.data(), narrowPositions.data(), narrowNormals.data(), nullptr);
                benchmark::DoNotOptimize(narrowPositions.data());
                benchmark::ClobberMemory();
            }
        });
    }
    // A skin the size of the game's characters (a handful of joints, all below 16), which the kernel
    // takes sixteen vertices a step: the same vertices with their joints folded below 16, checked bit for
    // bit against the one-at-a-time path.
    std::vector<uint8_t> fewJoints(d.joints);
    for (uint8_t& j : fewJoints) {
        j &= 15;
    }
    const void* fewInputs[4] = {d.positions.data(), d.normals.data(), d.weights.data(), fewJoints.data()};
    std::vector<float> fewPositions(3 * VERTICES), fewNormals(3 * VERTICES);
    void* fewOutputs[2] = {fewPositions.data(), fewNormals.data()};
    rounds.add("Skin kernel, 16 joints", [&] {
        for (int r = 0; r < REPEATS; r++) {
            skinPositionsNormals(d.palette.data(), VERTICES, fewInputs, fewOutputs, &context);
            benchmark::DoNotOptimize(fewPositions.data());
            benchmark::ClobberMemory();
        }
    });
    static SoaSkin soa(d);
    rounds.add("vectorised SoA skinning", [&] {
        for (int r = 0; r < REPEATS; r++) {
            soa.run();
            benchmark::DoNotOptimize(soa.outPosition[0].data());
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
    if (!soa.matches(d)) {
        std::printf("  the kernel and the SoA loop skinned differently\n");
        return 1;
    }
    if (narrow && (std::memcmp(narrowPositions.data(), d.outPositions.data(), 12 * VERTICES) != 0 ||
                   std::memcmp(narrowNormals.data(), d.outNormals.data(), 12 * VERTICES) != 0)) {
        std::printf("  the 256-bit path skinned differently from the kernel\n");
        return 1;
    }
    std::vector<float> scalarPositions(3 * VERTICES), scalarNormals(3 * VERTICES);
    (void)skinVertices(KernelInstructions::SCALAR, d.palette[0].getData(), VERTICES, d.positions.data(),
                       d.normals.data(), nullptr, d.weights.data(), fewJoints.data(), scalarPositions.data(),
                       scalarNormals.data(), nullptr);
    if (std::memcmp(scalarPositions.data(), fewPositions.data(), 12 * VERTICES) != 0 ||
        std::memcmp(scalarNormals.data(), fewNormals.data(), 12 * VERTICES) != 0) {
        std::printf("  the kernel skinned a 16-joint skin differently from the scalar path\n");
        return 1;
    }
    rounds.printRatio("Skin kernel", "vectorised SoA skinning");
    if (narrow) {
        rounds.printRatio("Skin kernel, 256-bit path", "copy of its bytes");
    }
    rounds.printRatio("Skin kernel, 16 joints", "copy of its bytes");
    rounds.printRatio("Skin kernel", "copy of its bytes");
    std::printf("conversions of %zu components (%d calls a round):\n", CONVERTED, REPEATS);
    for (const auto& conversion : conversions) {
        rounds.printRatio(conversion->name, conversion->name + " input memcpy");
    }
    return 0;
}
