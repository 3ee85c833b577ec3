#include "engine/modifiers/particles/PParticleKernels.h"

#include <math.h>

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierSceneAccess.h"
#include "engine/modifiers/particles/PParticleSinCos.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

namespace {

constexpr PModifierStream quadInputs[] = {
    {&PParticleStreamTypes::position, DATA_TYPE_FLOAT3, 0},
    {&PParticleStreamTypes::screenSpaceAngle, DATA_TYPE_FLOAT, 0},
    {&PParticleStreamTypes::size, DATA_TYPE_FLOAT, 0},
    {&PParticleStreamTypes::lifetime, DATA_TYPE_FLOAT, 0},
    {&PParticleStreamTypes::color, DATA_TYPE_FLOAT4, 0},
};
constexpr PModifierStream quadOutputs[] = {
    {&PParticleStreamTypes::quadPosition, DATA_TYPE_FLOAT3, 0},
    {&PParticleStreamTypes::quadColor, DATA_TYPE_FLOAT4, 0},
    {&PRenderDataType::st, DATA_TYPE_FLOAT2, 0},
};
constexpr PModifierStream quaternionInputs[] = {
    {&PParticleStreamTypes::localSpaceQuat, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::position, DATA_TYPE_FLOAT3, 0},
    {&PParticleStreamTypes::lifetime, DATA_TYPE_FLOAT, 0},
};
constexpr PModifierStream matrixOutputs[] = {
    {&PParticleStreamTypes::matRight, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::matUp, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::matAt, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::matPos, DATA_TYPE_FLOAT4, 0},
};
constexpr PModifierStream transposedOutputs[] = {
    {&PParticleStreamTypes::transposedMat1, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::transposedMat2, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::transposedMat3, DATA_TYPE_FLOAT4, 0},
};

const void* prepareQuad(uint32_t, PModifierNetworkInstance* instance, const PNode* camera, uint32_t* size) {
    PParticleQuadBlock* block = (PParticleQuadBlock*)PScratchAllocator::get().allocate(sizeof(PParticleQuadBlock));
    if (block == nullptr) {
        *size = 0;
        return nullptr;
    }
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    PParticleKernels::buildQuadBlock(block, camera != nullptr ? camera->getWorldMatrix().getData() : nullptr,
                                     node != nullptr ? node->getWorldMatrix().getData() : nullptr);
    *size = sizeof(PParticleQuadBlock);
    return block;
}

// The rows of the rotation of q (x, y, z, w), divided by its length first.
struct Rotation {
    float r[3][3];
};

Rotation rotationOf(const float* quaternion) {
    const float length = std::sqrt(quaternion[0] * quaternion[0] + quaternion[1] * quaternion[1] +
                                   quaternion[2] * quaternion[2] + quaternion[3] * quaternion[3]);
    Rotation out;
    if (length == 0.0f) {
        // A zero quaternion has no rotation: identity, not the NaN rows the division would give.
        out = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
        return out;
    }
    const float x = quaternion[0] / length;
    const float y = quaternion[1] / length;
    const float z = quaternion[2] / length;
    const float w = quaternion[3] / length;
    out.r[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    out.r[0][1] = 2.0f * x * y + 2.0f * z * w;
    out.r[0][2] = 2.0f * x * z - 2.0f * y * w;
    out.r[1][0] = 2.0f * x * y - 2.0f * z * w;
    out.r[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    out.r[1][2] = 2.0f * y * z + 2.0f * x * w;
    out.r[2][0] = 2.0f * x * z + 2.0f * y * w;
    out.r[2][1] = 2.0f * y * z - 2.0f * x * w;
    out.r[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    return out;
}

typedef float Lanes4 __attribute__((vector_size(16)));

// Particles a quad expansion takes its sines and cosines for at once.
constexpr uint32_t QUAD_BATCH = 16;

Lanes4 load4(const float* in) {
    Lanes4 v;
    std::memcpy(&v, in, sizeof v);
    return v;
}

void store4(float* out, Lanes4 v) {
    std::memcpy(out, &v, sizeof v);
}

void store3(float* out, Lanes4 v) {
    std::memcpy(out, &v, 3 * sizeof(float));
}

void store4(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The streams of a quad expansion.
struct QuadStreams {
    const PParticleQuadBlock* axes;
    const float* positions;
    const float* angles;
    const float* sizes;
    const float* lifetimes;
    const float* colors;
    float* quadPositions;
    float* quadColors;
    float* texture;
};

// The streams of the kernel's arguments, each pointer by a load of its own. Each path takes them itself, into a
// copy the stores cannot alias (so that they stay in registers). A record built by the caller and handed on
// is copied from the argument arrays 16 bytes at a time, and a 16-byte load of two pointers the caller has
// just stored one by one cannot take them from the stores on their way: it waits until they reach the cache,
// after everything before them is done, the packet before included, and packets run one after the other
// instead of side by side.
QuadStreams quadStreams(const void* block, const void* const* inputs, void* const* outputs) {
    return {(const PParticleQuadBlock*)block, (const float*)inputs[0], (const float*)inputs[1],
            (const float*)inputs[2],          (const float*)inputs[3], (const float*)inputs[4],
            (float*)outputs[0],               (float*)outputs[1],      (float*)outputs[2]};
}

// The texture corners of a quad's four vertices, in the order its positions go.
alignas(32) const float QUAD_CORNERS[8] = {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};

// The living particles of one batch (first to end, at most QUAD_BATCH), and the sines and cosines of
// their angles plus a quarter turn, taken four at a time; the lanes past the last living particle take a
// harmless angle and are not read. Returns how many live.
__attribute__((always_inline)) inline uint32_t takeBatch(const QuadStreams& q, uint32_t first, uint32_t end,
                                                         uint32_t* living, float* sines, float* cosines) {
    float turned[QUAD_BATCH];
    uint32_t alive = 0;
    for (uint32_t i = first; i < end; i++) {
        living[alive] = i;
        turned[alive] = q.angles[i] + PParticleKernels::QUARTER_PI;
        alive += q.lifetimes[i] > 0.0f ? 1 : 0;
    }
    for (uint32_t k = alive; k % 4 != 0; k++) {
        turned[k] = 1.0f;
    }
    particleSinCosBody(turned, (alive + 3) & ~3u, sines, cosines);
    return alive;
}

// A quad's four corner positions (P + d1, P + d2, P - d1, P - d2), each with a fourth lane to drop.
struct QuadCorners {
    Lanes4 corner[4];
};

// The corners around p of a quad whose c and s are the cosine and sine of its turned angle times its size
// times sqrt2.
__attribute__((always_inline)) inline QuadCorners cornersAround(Lanes4 p, Lanes4 u, Lanes4 v, float c, float s) {
    // Each lane does one component's scalar operations.
    const Lanes4 d1 = c * u + s * v;
    const Lanes4 d2 = c * v - s * u;
    return {{p + d1, p + d2, p - d1, p - d2}};
}

__attribute__((always_inline)) inline QuadCorners cornersOf(const QuadStreams& q, Lanes4 u, Lanes4 v, uint32_t i,
                                                            float sine, float cosine) {
    const float c = cosine * q.sizes[i] * PParticleKernels::SQRT2;
    const float s = sine * q.sizes[i] * PParticleKernels::SQRT2;
    const float* at = q.positions + 3 * i;
    return cornersAround(Lanes4{at[0], at[1], at[2], 0.0f}, u, v, c, s);
}

// Asks for the line at byte offset ahead of out, to be written (with PREFETCHW where the function it lands
// in may use it): the quads are larger than the caches near the processor, and a store that has to wait for
// its line holds up the ones behind it; asked for a batch ahead, the lines are there when the stores come.
// (Integer arithmetic: the address may lie past the buffer, which a prefetch does not touch.)
__attribute__((always_inline)) inline void prefetchForWrite(const float* out, uintptr_t ahead) {
    __builtin_prefetch((const void*)((uintptr_t)out + ahead), 1);
}

// The axes with a zero fourth lane.
Lanes4 axisOf(const float* axis) {
    return Lanes4{axis[0], axis[1], axis[2], 0.0f};
}

uint64_t expandQuads(const void* block, const void* const* inputs, void* const* outputs, uint32_t count) {
    const QuadStreams q = quadStreams(block, inputs, outputs);
    const Lanes4 u = axisOf(q.axes->u);
    const Lanes4 v = axisOf(q.axes->v);
    const Lanes4 cornersLow = load4(QUAD_CORNERS);
    const Lanes4 cornersHigh = load4(QUAD_CORNERS + 4);
    uint32_t vertices = 0;
    for (uint32_t first = 0; first < count; first += QUAD_BATCH) {
        const uint32_t end = count - first < QUAD_BATCH ? count : first + QUAD_BATCH;
        uint32_t living[QUAD_BATCH];
        float sines[QUAD_BATCH];
        float cosines[QUAD_BATCH];
        const uint32_t alive = takeBatch(q, first, end, living, sines, cosines);
        for (uint32_t k = 0; k < alive; k++) {
            const uint32_t i = living[k];
            const QuadCorners quad = cornersOf(q, u, v, i, sines[k], cosines[k]);
            // Corners 0 to 2 as whole 4-float stores, each fourth float overwritten by the next corner's x.
            float* out = q.quadPositions + 3 * vertices;
            prefetchForWrite(out, QUAD_BATCH * 48);
            prefetchForWrite(q.quadColors + 4 * vertices, QUAD_BATCH * 64);
            prefetchForWrite(q.texture + 2 * vertices, QUAD_BATCH * 32);
            store4(out, quad.corner[0]);
            store4(out + 3, quad.corner[1]);
            store4(out + 6, quad.corner[2]);
            store3(out + 9, quad.corner[3]);
            const Lanes4 color = load4(q.colors + 4 * i);
            float* outColor = q.quadColors + 4 * vertices;
            for (uint32_t corner = 0; corner < 4; corner++) {
                store4(outColor + 4 * corner, color);
            }
            store4(q.texture + 2 * vertices, cornersLow);
            store4(q.texture + 2 * vertices + 4, cornersHigh);
            vertices += 4;
        }
    }
    return vertices;
}

#if defined(__x86_64__)
// Particle i's quad written at vertex `vertices` in five stores: the four corners' twelve floats packed into
// three 4-float vectors (a, b, e, f the corners), its colour twice, the texture corners; the lines a batch
// ahead fetched for writing on the way.
__attribute__((target("avx2,prfchw"), always_inline)) inline void
storeQuad(const QuadStreams& q, const QuadCorners& quad, uint32_t i, uint32_t vertices, __m256 corners) {
    const __m128 a = (__m128)quad.corner[0];
    const __m128 b = (__m128)quad.corner[1];
    const __m128 e = (__m128)quad.corner[2];
    const __m128 f = (__m128)quad.corner[3];
    const __m128 b0a2 = _mm_shuffle_ps(b, a, _MM_SHUFFLE(2, 2, 0, 0));    // b0 b0 a2 a2
    const __m128 low = _mm_shuffle_ps(a, b0a2, _MM_SHUFFLE(0, 2, 1, 0));  // a0 a1 a2 b0
    const __m128 middle = _mm_shuffle_ps(b, e, _MM_SHUFFLE(1, 0, 2, 1));  // b1 b2 e0 e1
    const __m128 e2f0 = _mm_shuffle_ps(e, f, _MM_SHUFFLE(0, 0, 2, 2));    // e2 e2 f0 f0
    const __m128 high = _mm_shuffle_ps(e2f0, f, _MM_SHUFFLE(2, 1, 2, 0)); // e2 f0 f1 f2
    float* out = q.quadPositions + 3 * vertices;
    prefetchForWrite(out, QUAD_BATCH * 48);
    prefetchForWrite(q.quadColors + 4 * vertices, QUAD_BATCH * 64);
    prefetchForWrite(q.texture + 2 * vertices, QUAD_BATCH * 32);
    _mm256_storeu_ps(out, _mm256_set_m128(middle, low));
    _mm_storeu_ps(out + 8, high);
    const __m256 color = _mm256_broadcast_ps((const __m128*)(q.colors + 4 * i));
    _mm256_storeu_ps(q.quadColors + 4 * vertices, color);
    _mm256_storeu_ps(q.quadColors + 4 * vertices + 8, color);
    _mm256_storeu_ps(q.texture + 2 * vertices, corners);
}

// The same bits with the sines and cosines in 256-bit registers and each particle's 144 bytes written in
// five stores instead of eleven.
__attribute__((target("avx2,prfchw"))) uint64_t expandQuadsWide(const void* block, const void* const* inputs,
                                                                 void* const* outputs, uint32_t count) {
    const QuadStreams q = quadStreams(block, inputs, outputs);
    const Lanes4 u = axisOf(q.axes->u);
    const Lanes4 v = axisOf(q.axes->v);
    const __m256 corners = _mm256_load_ps(QUAD_CORNERS);
    uint32_t vertices = 0;
    for (uint32_t first = 0; first < count; first += QUAD_BATCH) {
        const uint32_t end = count - first < QUAD_BATCH ? count : first + QUAD_BATCH;
        uint32_t living[QUAD_BATCH];
        float sines[QUAD_BATCH];
        float cosines[QUAD_BATCH];
        const uint32_t alive = takeBatch(q, first, end, living, sines, cosines);
        for (uint32_t k = 0; k < alive; k++) {
            const uint32_t i = living[k];
            const QuadCorners quad = cornersOf(q, u, v, i, sines[k], cosines[k]);
            storeQuad(q, quad, i, vertices, corners);
            vertices += 4;
        }
    }
    return vertices;
}

VRDX_WIDE_INTRINSICS_BEGIN

// A batch's living particles: their lanes in the batch (bit k for lane k), and c and s of their quads packed
// to the low lanes in lane order (the cosine and sine of the angle plus a quarter turn, times size times
// sqrt2).
struct PackedBatch {
    __m512 c;
    __m512 s;
    uint32_t living;
};

// Sixteen floats from two eight-float halves, the first in the low lanes.
__attribute__((target("avx512f,avx512vl,avx2"), always_inline)) inline __m512
joinHalves(const ParticleFloats8* halves) {
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd((__m256)halves[0])),
                                               _mm256_castps_pd((__m256)halves[1]), 1));
}

// With AVX-512 a batch's living particles are taken by compresses in registers (their turned angles and
// sizes, no branch or store per particle) and their sines and cosines worked out eight at a time in 512-bit
// registers; c and s stay in registers for the quads.
__attribute__((target("avx512f,avx512vl,avx2"), always_inline)) inline void
takePacked(const QuadStreams& q, uint32_t first, uint32_t count, PackedBatch* batch) {
    __m512 lifetimes;
    __m512 angles;
    __m512 sizes;
    if (count - first >= QUAD_BATCH) {
        lifetimes = _mm512_loadu_ps(q.lifetimes + first);
        angles = _mm512_loadu_ps(q.angles + first);
        sizes = _mm512_loadu_ps(q.sizes + first);
    } else {
        // A packet's last, short batch: the lanes past its end dead.
        const __mmask16 inBatch = (__mmask16)((1u << (count - first)) - 1);
        lifetimes = _mm512_maskz_loadu_ps(inBatch, q.lifetimes + first);
        angles = _mm512_maskz_loadu_ps(inBatch, q.angles + first);
        sizes = _mm512_maskz_loadu_ps(inBatch, q.sizes + first);
    }
    const __mmask16 livingLanes = _mm512_cmp_ps_mask(lifetimes, _mm512_setzero_ps(), _CMP_GT_OQ);
    batch->living = livingLanes;
    if (livingLanes == 0) {
        return;
    }
    const uint32_t alive = (uint32_t)__builtin_popcount(livingLanes);
    // The living particles' angles plus a quarter turn packed to the low lanes; the rest harmless.
    const __m512 turned = _mm512_mask_compress_ps(_mm512_set1_ps(1.0f), livingLanes,
                                                  _mm512_add_ps(angles, _mm512_set1_ps(PParticleKernels::QUARTER_PI)));
    ParticleFloats8 sines[2] = {};
    ParticleFloats8 cosines[2] = {};
    ParticleInts32x8 lanesAgain;
    particleSinCosVector<8>((ParticleFloats8)_mm512_castps512_ps256(turned), &sines[0], &cosines[0],
                            &lanesAgain);
    uint32_t again = (uint32_t)_mm256_movemask_ps((__m256)lanesAgain);
    if (alive > 8) {
        const __m256 high = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(turned), 1));
        particleSinCosVector<8>((ParticleFloats8)high, &sines[1], &cosines[1], &lanesAgain);
        again |= (uint32_t)_mm256_movemask_ps((__m256)lanesAgain) << 8;
    }
    __m512 sine = joinHalves(sines);
    __m512 cosine = joinHalves(cosines);
    again &= (1u << alive) - 1;
    if (again != 0) {
        alignas(64) float turnedAngles[QUAD_BATCH];
        alignas(64) float sineLanes[QUAD_BATCH];
        alignas(64) float cosineLanes[QUAD_BATCH];
        _mm512_store_ps(turnedAngles, turned);
        _mm512_store_ps(sineLanes, sine);
        _mm512_store_ps(cosineLanes, cosine);
        particleSinCosAgain(again, turnedAngles, sineLanes, cosineLanes);
        sine = _mm512_load_ps(sineLanes);
        cosine = _mm512_load_ps(cosineLanes);
    }
    // c = cos size sqrt2 and s = sin size sqrt2, in that order of operations.
    const __m512 scales = _mm512_maskz_compress_ps(livingLanes, sizes);
    const __m512 sqrt2 = _mm512_set1_ps(PParticleKernels::SQRT2);
    batch->c = _mm512_mul_ps(_mm512_mul_ps(cosine, scales), sqrt2);
    batch->s = _mm512_mul_ps(_mm512_mul_ps(sine, scales), sqrt2);
}

// The quads of a packed batch whose first particle is particle first, written from vertex `vertices` on;
// returns the vertices after them. A quad's twelve position floats are worked out in one 512-bit register,
// lanes 0 to 11 the corners P + d1, P + d2, P - d1, P - d2 (d = c (u, v, u, v) + s (v, -u, v, -u), x + -y
// being x - y to the bit), and written by one 64-byte store whose last 16 bytes the next quad's store
// overwrites; the batch's last quad writes its 48 bytes alone.
__attribute__((target("avx512f,avx512vl,avx2"), always_inline)) inline uint32_t
writePacked(const QuadStreams& q, const PackedBatch& batch, uint32_t first, uint32_t vertices) {
    // U in lanes 0 to 3 and V in lanes 4 to 7, as the block holds them; the factors of c, (u, v, u, v), and of
    // s, (v, -u, v, -u), in lanes 0 to 11 (the sign bit of -u flipped, which is its negation to the bit).
    __m256 axes;
    std::memcpy(&axes, q.axes, sizeof axes);
    const __m512 uv = _mm512_castps256_ps512(axes);
    const __mmask16 twelve = 0x0FFF;
    const __m512i alongCLanes = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 0, 1, 2, 4, 5, 6, 0, 0, 0, 0);
    const __m512i alongSLanes = _mm512_setr_epi32(4, 5, 6, 0, 1, 2, 4, 5, 6, 0, 1, 2, 0, 0, 0, 0);
    const __m512i minusU = _mm512_maskz_set1_epi32(0x0E38, INT32_MIN);
    const __m512 alongC = _mm512_maskz_permutexvar_ps(twelve, alongCLanes, uv);
    const __m512 alongS = _mm512_castsi512_ps(
        _mm512_xor_si512(_mm512_castps_si512(_mm512_maskz_permutexvar_ps(twelve, alongSLanes, uv)), minusU));
    const __m512i repeat = _mm512_setr_epi32(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0);
    const __mmask16 behind = 0x0FC0; // the corners P - d1 and P - d2
    const __m256 corners = _mm256_load_ps(QUAD_CORNERS);
    uint32_t living = batch.living;
    float* outPosition = q.quadPositions + 3 * vertices;
    float* outColor = q.quadColors + 4 * vertices;
    float* outTexture = q.texture + 2 * vertices;
    __m512i lane = _mm512_setzero_si512();
    while (living != 0) {
        const uint32_t i = first + (uint32_t)__builtin_ctz(living);
        living &= living - 1;
        const __m512 c = _mm512_permutexvar_ps(lane, batch.c);
        const __m512 s = _mm512_permutexvar_ps(lane, batch.s);
        lane = _mm512_add_epi32(lane, _mm512_set1_epi32(1));
        const __m512 d = _mm512_add_ps(_mm512_mul_ps(c, alongC), _mm512_mul_ps(s, alongS));
        const __m128 position = _mm_maskz_loadu_ps(0x7, q.positions + 3 * i);
        const __m512 p = _mm512_permutexvar_ps(repeat, _mm512_castps128_ps512(position));
        const __m512 quad = _mm512_mask_sub_ps(_mm512_add_ps(p, d), behind, p, d);
        if (living != 0) {
            _mm512_storeu_ps(outPosition, quad);
        } else {
            _mm256_storeu_ps(outPosition, _mm512_castps512_ps256(quad));
            _mm_storeu_ps(outPosition + 8, _mm512_extractf32x4_ps(quad, 2));
        }
        _mm512_storeu_ps(outColor, _mm512_broadcast_f32x4(_mm_loadu_ps(q.colors + 4 * i)));
        _mm256_storeu_ps(outTexture, corners);
        outPosition += 12;
        outColor += 16;
        outTexture += 8;
    }
    return vertices + 4 * (uint32_t)__builtin_popcount(batch.living);
}

// The quads of the batch whose first particle is particle first; returns the vertices after them.
__attribute__((target("avx512f,avx512vl,avx2"), always_inline)) inline uint32_t
expandBatch(const QuadStreams& q, uint32_t first, uint32_t count, uint32_t vertices) {
    PackedBatch batch;
    takePacked(q, first, count, &batch);
    return writePacked(q, batch, first, vertices);
}

// The quads as expandQuadsWide writes them, batch by batch. The 512-bit path does without the 256-bit
// path's prefetches: with the stores this few, the processor's own prefetch keeps up, and the quads came
// out faster without them.
__attribute__((target("avx512f,avx512vl,avx2"))) uint64_t expandQuadsPacked(const void* block,
                                                                            const void* const* inputs,
                                                                            void* const* outputs, uint32_t count) {
    const QuadStreams q = quadStreams(block, inputs, outputs);
    if (count <= QUAD_BATCH) {
        // The packets of the game and the bench are one batch: kept apart from the loop, whose constants
        // the compiler would otherwise hoist out and keep on the stack, for every packet.
        return expandBatch(q, 0, count, 0);
    }
    uint32_t vertices = 0;
    for (uint32_t first = 0; first < count; first += QUAD_BATCH) {
        vertices = expandBatch(q, first, count, vertices);
    }
    return vertices;
}

VRDX_WIDE_INTRINSICS_END
#endif

} // namespace

constinit PModifier PParticleKernels::rotatedQuadExplode("particleRotatedQuadExplode", prepareQuad, quadKernel, 5, 3,
                                                         quadInputs, quadOutputs, nullptr, 0, nullptr,
                                                         quadPacketSizes, PRIMITIVE_QUADS, 0, 0);
constinit PModifier PParticleKernels::quaternionExpand("particleQuaternionExpand", nullptr, quaternionKernel, 3, 4,
                                                       quaternionInputs, matrixOutputs, 0, nullptr, 0);
constinit PModifier PParticleKernels::quaternionExpandTranspose("particleQuaternionExpandTranspose", nullptr,
                                                                quaternionTransposeKernel, 3, 3, quaternionInputs,
                                                                transposedOutputs, 0, nullptr, 0);

PModifier* const PParticleKernels::all[COUNT] = {&rotatedQuadExplode, &quaternionExpand, &quaternionExpandTranspose};

void PParticleKernels::buildQuadBlock(PParticleQuadBlock* block, const float* cameraWorld, const float* emitterWorld) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* camera = cameraWorld != nullptr ? cameraWorld : identity;
    const float* emitter = emitterWorld != nullptr ? emitterWorld : identity;
    // Column c of the emitter's matrix dotted with the camera axis: row c of the transpose times it.
    for (uint32_t axis = 0; axis < 2; axis++) {
        const float* direction = camera + 4 * axis;
        float* out = axis == 0 ? block->u : block->v;
        for (uint32_t c = 0; c < 3; c++) {
            const float* column = emitter + 4 * c;
            out[c] = column[0] * direction[0] + column[1] * direction[1] + column[2] * direction[2];
        }
        out[3] = 0.0f;
    }
}

void PParticleKernels::quadPacketSizes(const void* const*, const uint32_t* inputCounts, uint32_t sizes[3]) {
    sizes[0] = 4 * inputCounts[0];
}

namespace {

uint64_t expandQuadsOn(KernelInstructions set, const void* block, const void* const* inputs, void* const* outputs,
                       uint32_t count) {
#if defined(__x86_64__)
    if (set == KernelInstructions::AVX512) {
        return expandQuadsPacked(block, inputs, outputs, count);
    }
    if (set == KernelInstructions::AVX2) {
        return expandQuadsWide(block, inputs, outputs, count);
    }
#else
    (void)set;
#endif
    return expandQuads(block, inputs, outputs, count);
}

} // namespace

uint64_t PParticleKernels::quadKernel(const void* block, const uint32_t* inputCounts, const void* const* inputs,
                                      void* const* outputs, const PModifierPacketContext*) {
    return expandQuadsOn(widestKernelInstructions(), block, inputs, outputs, inputCounts[0]);
}

bool PParticleKernels::quadKernelOn(KernelInstructions set, const void* block, uint32_t count,
                                    const void* const* inputs, void* const* outputs, uint64_t* vertices) {
    if (set > widestKernelInstructions()) {
        return false;
    }
    *vertices = expandQuadsOn(set, block, inputs, outputs, count);
    return true;
}

void PParticleKernels::quaternionKernel(const void*, uint32_t count, const void* const* inputs, void* const* outputs,
                                        const PModifierKernelContext*) {
    const float* quaternions = (const float*)inputs[0];
    const float* positions = (const float*)inputs[1];
    const float* lifetimes = (const float*)inputs[2];
    float* right = (float*)outputs[0];
    float* up = (float*)outputs[1];
    float* at = (float*)outputs[2];
    float* place = (float*)outputs[3];
    for (uint32_t i = 0; i < count; i++) {
        if (lifetimes[i] > 0.0f) {
            const Rotation m = rotationOf(quaternions + 4 * i);
            store4(right + 4 * i, m.r[0][0], m.r[0][1], m.r[0][2], 0.0f);
            store4(up + 4 * i, m.r[1][0], m.r[1][1], m.r[1][2], 0.0f);
            store4(at + 4 * i, m.r[2][0], m.r[2][1], m.r[2][2], 0.0f);
        } else {
            store4(right + 4 * i, 0.0f, 0.0f, 0.0f, 0.0f);
            store4(up + 4 * i, 0.0f, 0.0f, 0.0f, 0.0f);
            store4(at + 4 * i, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        const float* p = positions + 3 * i;
        store4(place + 4 * i, p[0], p[1], p[2], 1.0f);
    }
}

void PParticleKernels::quaternionTransposeKernel(const void*, uint32_t count, const void* const* inputs,
                                                 void* const* outputs, const PModifierKernelContext*) {
    const float* quaternions = (const float*)inputs[0];
    const float* positions = (const float*)inputs[1];
    const float* lifetimes = (const float*)inputs[2];
    for (uint32_t i = 0; i < count; i++) {
        const bool alive = lifetimes[i] > 0.0f;
        const Rotation m = alive ? rotationOf(quaternions + 4 * i) : Rotation{};
        const float* p = positions + 3 * i;
        for (uint32_t c = 0; c < 3; c++) {
            float* out = (float*)outputs[c] + 4 * i;
            if (alive) {
                store4(out, m.r[0][c], m.r[1][c], m.r[2][c], p[c]);
            } else {
                store4(out, 0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
    }
}

PResult PParticleKernels::registerAll() {
    for (PModifier* modifier : all) {
        if (PModifier::findModifier(modifier->getName()) == modifier) {
            continue;
        }
        const PResult result = PModifier::registerModifier(modifier);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

void PParticleKernels::unregisterAll() {
    for (PModifier* modifier : all) {
        (void)PModifier::unregisterModifier(modifier);
    }
}

} // namespace VRDX
