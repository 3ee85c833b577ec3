#include "engine/modifiers/PTransformKernels.h"

#include <immintrin.h>

#include <cstring>

#include "engine/modifiers/PModifierBlocks.h"

namespace VRDX {

namespace {

typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));

inline Lanes load4(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof(Lanes));
    return v;
}

inline void store4(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof(Lanes));
}

inline void store3(float* p, Lanes v) {
    std::memcpy(p, &v, 3 * sizeof(float));
}

// The four columns of a block matrix.
struct Columns {
    explicit Columns(const float* m) : c0(load4(m)), c1(load4(m + 4)), c2(load4(m + 8)), c3(load4(m + 12)) {}
    Lanes point(float x, float y, float z) const { return c0 * x + c1 * y + c2 * z + c3; }
    Lanes direction(float x, float y, float z) const { return c0 * x + c1 * y + c2 * z; }

    Lanes c0, c1, c2, c3;
};

inline Lanes paletteDirection(const float* palette, uint8_t joint, const float* v) {
    const float* m = palette + 16 * joint;
    return load4(m) * v[0] + load4(m + 4) * v[1] + load4(m + 8) * v[2];
}

// w0 T0 + w1 T1 + w2 T2 + w3 T3, Tk = P[jk] (p, 1).
inline Lanes skinnedPosition(const float* palette, const float* p, const float* w, const uint8_t* j) {
    Lanes sum = Columns(palette + 16 * j[0]).point(p[0], p[1], p[2]) * w[0];
    sum = sum + Columns(palette + 16 * j[1]).point(p[0], p[1], p[2]) * w[1];
    sum = sum + Columns(palette + 16 * j[2]).point(p[0], p[1], p[2]) * w[2];
    return sum + Columns(palette + 16 * j[3]).point(p[0], p[1], p[2]) * w[3];
}

#if defined(__x86_64__)
// Two vertices a step, one in each half of a 256-bit register: each half sees the operations of
// skinnedPosition and paletteDirection on its vertex, in the same order, so the results are the same to
// the bit; the wider registers only halve the instructions. Taken when the processor has AVX.
#define VRDX_SKIN_PAIRS 1

__attribute__((target("avx"))) inline __m256 pairOf(const float* low, const float* high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

__attribute__((target("avx"))) inline __m256 splatPair(const float* low, const float* high) {
    return _mm256_blend_ps(_mm256_broadcast_ss(low), _mm256_broadcast_ss(high), 0xF0);
}

__attribute__((target("avx"))) inline void storePair3(float* out, __m256 v) {
    const __m128 low = _mm256_castps256_ps128(v);
    const __m128 high = _mm256_extractf128_ps(v, 1);
    std::memcpy(out, &low, 3 * sizeof(float));
    std::memcpy(out + 3, &high, 3 * sizeof(float));
}

// ((c0 x + c1 y) + c2 z) + c3 of joint matrices a and b, or without c3 for a direction. Two columns of
// each matrix are read at once and paired across the matrices.
__attribute__((target("avx"))) inline __m256 pairTransform(const float* a, const float* b, __m256 x, __m256 y,
                                                          __m256 z, bool point) {
    const __m256 a01 = _mm256_loadu_ps(a);
    const __m256 b01 = _mm256_loadu_ps(b);
    const __m256 a23 = _mm256_loadu_ps(a + 8);
    const __m256 b23 = _mm256_loadu_ps(b + 8);
    __m256 t = _mm256_mul_ps(_mm256_permute2f128_ps(a01, b01, 0x20), x);
    t = _mm256_add_ps(t, _mm256_mul_ps(_mm256_permute2f128_ps(a01, b01, 0x31), y));
    t = _mm256_add_ps(t, _mm256_mul_ps(_mm256_permute2f128_ps(a23, b23, 0x20), z));
    return point ? _mm256_add_ps(t, _mm256_permute2f128_ps(a23, b23, 0x31)) : t;
}

__attribute__((target("avx"))) inline __m256 pairDirection(const float* palette, const uint8_t* j,
                                                          const float* v) {
    return pairTransform(palette + 16 * j[0], palette + 16 * j[4], splatPair(v, v + 3),
                         splatPair(v + 1, v + 4), splatPair(v + 2, v + 5), false);
}

// The vertices two at a time; the number done (count rounded down to even).
template <bool NORMALS, bool TANGENTS>
__attribute__((target("avx"))) uint32_t skinPairs(const float* palette, uint32_t count, const float* positions,
                                                  const float* normals, const float* tangents,
                                                  const float* weights, const uint8_t* joints,
                                                  float* outPositions, float* outNormals, float* outTangents) {
    const uint32_t even = count & ~1u;
    for (uint32_t i = 0; i < even; i += 2) {
        const uint8_t* j = joints + 4 * i;
        const float* p = positions + 3 * i;
        const float* w = weights + 4 * i;
        const __m256 x = splatPair(p, p + 3);
        const __m256 y = splatPair(p + 1, p + 4);
        const __m256 z = splatPair(p + 2, p + 5);
        __m256 sum = _mm256_mul_ps(pairTransform(palette + 16 * j[0], palette + 16 * j[4], x, y, z, true),
                                   splatPair(w, w + 4));
        for (uint32_t k = 1; k < 4; k++) {
            const __m256 t = pairTransform(palette + 16 * j[k], palette + 16 * j[4 + k], x, y, z, true);
            sum = _mm256_add_ps(sum, _mm256_mul_ps(t, splatPair(w + k, w + 4 + k)));
        }
        storePair3(outPositions + 3 * i, sum);
        if constexpr (NORMALS) {
            storePair3(outNormals + 3 * i, pairDirection(palette, j, normals + 3 * i));
        }
        if constexpr (TANGENTS) {
            storePair3(outTangents + 3 * i, pairDirection(palette, j, tangents + 3 * i));
        }
    }
    return even;
}
#endif

// Position, then normal and tangent from the first joint, for the streams a skin kernel has.
template <bool NORMALS, bool TANGENTS>
void skin(const float* palette, uint32_t count, const float* positions, const float* normals,
          const float* tangents, const float* weights, const uint8_t* joints, float* outPositions,
          float* outNormals, float* outTangents) {
    uint32_t i = 0;
#ifdef VRDX_SKIN_PAIRS
    if (__builtin_cpu_supports("avx")) {
        i = skinPairs<NORMALS, TANGENTS>(palette, count, positions, normals, tangents, weights, joints,
                                         outPositions, outNormals, outTangents);
    }
#endif
    for (; i < count; i++) {
        const uint8_t* j = joints + 4 * i;
        store3(outPositions + 3 * i, skinnedPosition(palette, positions + 3 * i, weights + 4 * i, j));
        if constexpr (NORMALS) {
            store3(outNormals + 3 * i, paletteDirection(palette, j[0], normals + 3 * i));
        }
        if constexpr (TANGENTS) {
            store3(outTangents + 3 * i, paletteDirection(palette, j[0], tangents + 3 * i));
        }
    }
}

} // namespace

void transformPoints(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                     const PModifierKernelContext*) {
    const Columns m((const float*)block);
    const float* in = (const float*)inputs[0];
    float* out = (float*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        store4(out + 4 * i, m.point(in[3 * i], in[3 * i + 1], in[3 * i + 2]));
    }
}

void transformPoints4(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                      const PModifierKernelContext*) {
    const Columns m((const float*)block);
    const float* in = (const float*)inputs[0];
    float* out = (float*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        store4(out + 4 * i, m.point(in[4 * i], in[4 * i + 1], in[4 * i + 2]));
    }
}

void transformDirections(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                         const PModifierKernelContext*) {
    const Columns m((const float*)block);
    const float* in = (const float*)inputs[0];
    float* out = (float*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        store3(out + 3 * i, m.direction(in[3 * i], in[3 * i + 1], in[3 * i + 2]));
    }
}

void skinPositions(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                   const PModifierKernelContext*) {
    skin<false, false>((const float*)block, count, (const float*)inputs[0], nullptr, nullptr,
                       (const float*)inputs[1], (const uint8_t*)inputs[2], (float*)outputs[0], nullptr,
                       nullptr);
}

void skinPositionsNormals(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                          const PModifierKernelContext*) {
    skin<true, false>((const float*)block, count, (const float*)inputs[0], (const float*)inputs[1], nullptr,
                      (const float*)inputs[2], (const uint8_t*)inputs[3], (float*)outputs[0],
                      (float*)outputs[1], nullptr);
}

void skinPositionsNormalsTangents(const void* block, uint32_t count, const void* const* inputs,
                                  void* const* outputs, const PModifierKernelContext*) {
    skin<true, true>((const float*)block, count, (const float*)inputs[0], (const float*)inputs[1],
                     (const float*)inputs[2], (const float*)inputs[3], (const uint8_t*)inputs[4],
                     (float*)outputs[0], (float*)outputs[1], (float*)outputs[2]);
}

void lightVertices(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                   const PModifierKernelContext*) {
    PLightBlock lights;
    std::memcpy(&lights, block, sizeof(PLightBlock));
    const Lanes x = load4(lights.x);
    const Lanes y = load4(lights.y);
    const Lanes z = load4(lights.z);
    const Lanes colours[MAX_BLOCK_LIGHTS] = {load4(lights.colours[0]), load4(lights.colours[1]),
                                             load4(lights.colours[2]), load4(lights.colours[3])};
    const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Lanes one = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* positions = (const float*)inputs[0];
    const float* normals = (const float*)inputs[1];
    float* out = (float*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        const float* p = positions + 3 * i;
        const float* n = normals + 3 * i;
        const Lanes dx = x - p[0];
        const Lanes dy = y - p[1];
        const Lanes dz = z - p[2];
        const Lanes facing = dx * n[0] + dy * n[1] + dz * n[2];
        const Lanes squared = dx * dx + dy * dy + dz * dz;
        const Lanes f = facing * (one / (Lanes)_mm_sqrt_ps((__m128)squared));
        const Lanes used = (Lanes)((Mask)f & ((f > zero) & (squared > zero)));
        Lanes colour =
            colours[0] * used[0] + colours[1] * used[1] + colours[2] * used[2] + colours[3] * used[3];
        const Mask over = colour > one;
        colour = (Lanes)(((Mask)colour & ~over) | ((Mask)one & over));
        store4(out + 4 * i, colour);
    }
}

} // namespace VRDX
