#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "bench/BenchRounds.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"

using namespace VRDX;

// The engine's matrix products against GLM built with the same flags (baseline x86-64, no fused
// multiply-add), and against the arithmetic bound: the float multiplies and adds one core retires per
// second when nothing else limits it (ArithmeticPeak), divided by the operations one product needs:
//   affine product (world = parent x local): 36 multiplies + 27 adds = 63
//   transform inverse: 3 crosses (27), determinant (5), 3 reciprocals and 9 scalings, -(R^-1 t) (18) = 59 + 3
//   divides 4x4 times a vector: 16 multiplies + 12 adds = 28
// Each contender runs over COUNT different inputs so that nothing folds into a constant, REPEATS times a
// round; the engine's products and GLM's run in interleaved rounds and the last lines are the engine's times
// as ratios of GLM's, then the products' times as ratios of the arithmetic bound's time for the same number of
// operations.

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

// Runs product(i) for every input i, REPEATS times, each result kept so that none is optimised away.
const int REPEATS = 200;

template <typename Result, typename Product> std::function<void()> overInputs(Product product) {
    return [product] {
        static std::vector<Result> out(COUNT);
        for (int r = 0; r < REPEATS; r++) {
            for (size_t i = 0; i < COUNT; i++) {
                out[i] = product(i);
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    };
}

// Float multiplies and adds on one core at its peak: 12 independent chains of four-float multiply-then-add,
// operations / 8 steps (two operations per lane per step). The time of that many operations when nothing but
// the arithmetic limits it.
void arithmeticPeak(int64_t operations) {
    typedef float Float4 __attribute__((vector_size(16)));
    constexpr int CHAINS = 12;
    Float4 chains[CHAINS];
    for (int c = 0; c < CHAINS; c++) {
        chains[c] = Float4{1.0f + c, 2.0f, 3.0f, 4.0f};
    }
    Float4 scale = {0.999f, 0.999f, 0.999f, 0.999f};
    Float4 offset = {0.001f, 0.001f, 0.001f, 0.001f};
    benchmark::DoNotOptimize(scale);
    benchmark::DoNotOptimize(offset);
    const int64_t steps = operations / (8 * CHAINS);
    for (int64_t s = 0; s < steps; s++) {
        for (int c = 0; c < CHAINS; c++) {
            chains[c] = chains[c] * scale + offset;
        }
    }
    benchmark::DoNotOptimize(chains);
}

} // namespace

int main() {
    const Inputs& in = inputs();
    const int64_t products = (int64_t)COUNT * REPEATS;
    VRDX::Bench::Rounds rounds;
    // World update: world = parent world x local, both affine PMatrix4, bottom rows ignored.
    rounds.add("affine product", overInputs<PMatrix4>([&in](size_t i) {
                   return PTransform3::multiplyToMatrix4(in.matrices[i], in.matrices[(i + 1) % COUNT]);
               }));
    // GLM has no affine-only product: the full 4x4 one.
    rounds.add("glm mat4 product", overInputs<glm::mat4>([&in](size_t i) {
                   return in.glmMatrices[i] * in.glmMatrices[(i + 1) % COUNT];
               }));
    rounds.add("transform inverse",
               overInputs<PTransform3>([&in](size_t i) { return in.transforms[i].inverse(); }));
    // The camera's view matrix: the inverse of an affine PMatrix4 back as a PMatrix4.
    rounds.add("view from world", overInputs<PMatrix4>([&in](size_t i) {
                   return PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(in.matrices[i]));
               }));
    rounds.add("glm affineInverse",
               overInputs<glm::mat4>([&in](size_t i) { return glm::affineInverse(in.glmMatrices[i]); }));
    rounds.add("glm inverse", overInputs<glm::mat4>([&in](size_t i) { return glm::inverse(in.glmMatrices[i]); }));
    rounds.add("matrix4 x vector4", overInputs<PVector4>([&in](size_t i) {
                   return in.matrices[i].multiplyVector4(in.vectors[(i + 7) % COUNT]);
               }));
    rounds.add("glm mat4 x vec4", overInputs<glm::vec4>([&in](size_t i) {
                   return in.glmMatrices[i] * in.glmVectors[(i + 7) % COUNT];
               }));
    rounds.add("peak: 63 operations each", [&] { arithmeticPeak(products * 63); });
    rounds.add("peak: 62 operations each", [&] { arithmeticPeak(products * 62); });
    rounds.add("peak: 28 operations each", [&] { arithmeticPeak(products * 28); });
    rounds.run(21);
    std::printf("%lld products or inverses a round:\n", (long long)products);
    rounds.printRatio("affine product", "peak: 63 operations each");
    rounds.printRatio("transform inverse", "peak: 62 operations each");
    rounds.printRatio("view from world", "peak: 62 operations each");
    rounds.printRatio("matrix4 x vector4", "peak: 28 operations each");
    rounds.printRatio("affine product", "glm mat4 product");
    rounds.printRatio("transform inverse", "glm affineInverse");
    rounds.printRatio("view from world", "glm affineInverse");
    rounds.printRatio("view from world", "glm inverse");
    rounds.printRatio("matrix4 x vector4", "glm mat4 x vec4");
    return 0;
}
