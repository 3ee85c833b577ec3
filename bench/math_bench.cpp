#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"

using namespace VRDX;

// The engine's matrix products against GLM built with the same flags (baseline x86-64, no fused
// multiply-add), and against the arithmetic bound: the float multiplies and adds one core retires per
// second when nothing else limits it (ArithmeticPeak), divided by the operations one product needs:
//   affine product (world = parent x local): 36 multiplies + 27 adds = 63
//   transform inverse: 3 crosses (27), determinant (5), 3 reciprocals and 9 scalings, -(R^-1 t) (18) = 59 + 3
//   divides 4x4 times a vector: 16 multiplies + 12 adds = 28
// Each benchmark runs over COUNT different inputs so that nothing folds into a constant.

namespace {

constexpr size_t COUNT = 1024;

PTransform3 randomTransform() {
    const PVector3 axis = normalize(
        PVector3(randomBetween(-1.0f, 1.0f), randomBetween(-1.0f, 1.0f), randomBetween(-1.0f, 1.0f)));
    PTransform3 t = PTransform3::multiply(PTransform3::rotation(randomBetween(-3.0f, 3.0f), axis),
                                          PTransform3::uniformScale(randomBetween(0.5f, 2.0f)));
    t.setTranslation(randomBetween(-10.0f, 10.0f), randomBetween(-10.0f, 10.0f),
                     randomBetween(-10.0f, 10.0f));
    return t;
}

glm::mat4 toGlm(const PMatrix4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; c++) {
        g[c] = glm::vec4(m.col[c].x, m.col[c].y, m.col[c].z, m.col[c].w);
    }
    return g;
}

struct Inputs {
    Inputs() {
        seedRandom(1);
        for (size_t i = 0; i < COUNT; i++) {
            transforms.push_back(randomTransform());
            matrices.push_back(PMatrix4::fromTransform3(transforms.back()));
            glmMatrices.push_back(toGlm(matrices.back()));
            vectors.push_back(PVector4(randomBetween(-5.0f, 5.0f), randomBetween(-5.0f, 5.0f),
                                       randomBetween(-5.0f, 5.0f), 1.0f));
            glmVectors.emplace_back(vectors.back().x, vectors.back().y, vectors.back().z, 1.0f);
        }
    }
    std::vector<PTransform3> transforms;
    std::vector<PMatrix4> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<PVector4> vectors;
    std::vector<glm::vec4> glmVectors;
};

const Inputs& inputs() {
    static const Inputs instance;
    return instance;
}

// Times product(i) for every input i, each result kept so that none is optimised away.
template <typename Result, typename Product> void timeOverInputs(benchmark::State& state, Product product) {
    std::vector<Result> out(COUNT);
    for (auto _ : state) {
        for (size_t i = 0; i < COUNT; i++) {
            out[i] = product(i);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * COUNT);
}

// World update: world = parent world x local, both affine PMatrix4, bottom rows ignored.
void BM_AffineProduct(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<PMatrix4>(state, [&in](size_t i) {
        return PTransform3::multiplyToMatrix4(in.matrices[i], in.matrices[(i + 1) % COUNT]);
    });
}
BENCHMARK(BM_AffineProduct);

// GLM has no affine-only product: the full 4x4 one.
void BM_GlmMat4Product(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<glm::mat4>(
        state, [&in](size_t i) { return in.glmMatrices[i] * in.glmMatrices[(i + 1) % COUNT]; });
}
BENCHMARK(BM_GlmMat4Product);

void BM_TransformInverse(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<PTransform3>(state, [&in](size_t i) { return in.transforms[i].inverse(); });
}
BENCHMARK(BM_TransformInverse);

// The camera's view matrix: the inverse of an affine PMatrix4 back as a PMatrix4.
void BM_ViewFromWorld(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<PMatrix4>(state, [&in](size_t i) {
        return PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(in.matrices[i]));
    });
}
BENCHMARK(BM_ViewFromWorld);

void BM_GlmAffineInverse(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<glm::mat4>(state, [&in](size_t i) { return glm::affineInverse(in.glmMatrices[i]); });
}
BENCHMARK(BM_GlmAffineInverse);

void BM_GlmGeneralInverse(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<glm::mat4>(state, [&in](size_t i) { return glm::inverse(in.glmMatrices[i]); });
}
BENCHMARK(BM_GlmGeneralInverse);

void BM_Matrix4TimesVector(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<PVector4>(
        state, [&in](size_t i) { return in.matrices[i].multiplyVector4(in.vectors[(i + 7) % COUNT]); });
}
BENCHMARK(BM_Matrix4TimesVector);

void BM_GlmMat4TimesVector(benchmark::State& state) {
    const Inputs& in = inputs();
    timeOverInputs<glm::vec4>(state,
                              [&in](size_t i) { return in.glmMatrices[i] * in.glmVectors[(i + 7) % COUNT]; });
}
BENCHMARK(BM_GlmMat4TimesVector);

// Float multiplies and adds per second on one core: 12 independent chains of four-float multiply-then-add.
void BM_ArithmeticPeak(benchmark::State& state) {
    typedef float Float4 __attribute__((vector_size(16)));
    constexpr int CHAINS = 12;
    constexpr int STEPS = 1024;
    Float4 chains[CHAINS];
    for (int c = 0; c < CHAINS; c++) {
        chains[c] = Float4{1.0f + c, 2.0f, 3.0f, 4.0f};
    }
    Float4 scale = {0.999f, 0.999f, 0.999f, 0.999f};
    Float4 offset = {0.001f, 0.001f, 0.001f, 0.001f};
    benchmark::DoNotOptimize(scale);
    benchmark::DoNotOptimize(offset);
    for (auto _ : state) {
        for (int s = 0; s < STEPS; s++) {
            for (int c = 0; c < CHAINS; c++) {
                chains[c] = chains[c] * scale + offset;
            }
        }
        benchmark::DoNotOptimize(chains);
    }
    // Two operations per lane per step.
    state.counters["flops"] =
        benchmark::Counter((double)state.iterations() * STEPS * CHAINS * 4 * 2, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArithmeticPeak);

} // namespace

BENCHMARK_MAIN();
