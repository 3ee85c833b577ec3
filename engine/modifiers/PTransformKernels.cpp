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

// A skin kernel's streams: the palette and the inputs, and the outputs (normals and tangents null when
// the kernel has none).
struct SkinStreams {
    const float* palette;
    const float* positions;
    const float* normals;
    const float* tangents;
    const float* weights;
    const uint8_t* joints;
    float* outPositions;
    float* outNormals;
    float* outTangents;
};

// The streams from vertex i on (the absent ones left null).
inline SkinStreams fromVertex(const SkinStreams& s, uint32_t i) {
    SkinStreams out = s;
    out.positions += 3 * i;
    out.weights += 4 * i;
    out.joints += 4 * i;
    out.outPositions += 3 * i;
    if (s.normals != nullptr) {
        out.normals += 3 * i;
        out.outNormals += 3 * i;
    }
    if (s.tangents != nullptr) {
        out.tangents += 3 * i;
        out.outTangents += 3 * i;
    }
    return out;
}

VRDX_WIDE_INTRINSICS_BEGIN

#if defined(__x86_64__)
#define VRDX_SKIN_WIDE 1

// Two vertices a step, one in each 128-bit half of a 256-bit register, as the scalar path holds one
// vertex's four components in a 128-bit register: each half sees the scalar path's operations in its
// order, so the same bits. A joint's columns are a 128-bit load and an insert from memory each, and a
// vertex's components and weights are spread over its half by permutes within the half, so that a step
// needs no transposes. Taken when the processor has AVX2 but not AVX-512.

// The float3 at v over the low half and the one at v + 3 over the high half, as one register per
// component (floats 0 to 3 and 2 to 5 loaded, then spread within each half).
struct HalfVertices {
    __m256 x, y, z;
};

__attribute__((target("avx2"))) inline HalfVertices loadHalves(const float* v) {
    const __m256 both = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(v)), _mm_loadu_ps(v + 2), 1);
    HalfVertices out;
    out.x = _mm256_permutevar_ps(both, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    out.y = _mm256_permutevar_ps(both, _mm256_setr_epi32(1, 1, 1, 1, 2, 2, 2, 2));
    out.z = _mm256_permutevar_ps(both, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
    return out;
}

// The four columns of the matrices at a (low half) and b (high half).
struct HalfColumns {
    __m256 c[4];
};

__attribute__((target("avx2"))) inline HalfColumns halfColumns(const float* a, const float* b) {
    HalfColumns out;
    for (int k = 0; k < 4; k++) {
        out.c[k] =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a + 4 * k)), _mm_loadu_ps(b + 4 * k), 1);
    }
    return out;
}

// ((c0 x + c1 y) + c2 z) of each half's columns.
__attribute__((target("avx2"))) inline __m256 halfDirection(const HalfColumns& m, const HalfVertices& v) {
    __m256 t = _mm256_mul_ps(m.c[0], v.x);
    t = _mm256_add_ps(t, _mm256_mul_ps(m.c[1], v.y));
    return _mm256_add_ps(t, _mm256_mul_ps(m.c[2], v.z));
}

// The xyz of each half, six floats, stored at out (a masked store: the floats after them are left alone).
__attribute__((target("avx2"))) inline void storeHalves3(float* out, __m256 v) {
    const __m256 packed = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_maskstore_ps(out, _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0), packed);
}

// The vertices two at a time; the number done (count rounded down to a multiple of 2). Each step reads
// its vertices before it writes them.
template <bool NORMALS, bool TANGENTS>
__attribute__((target("avx2"))) uint32_t skinHalves(const SkinStreams& s, uint32_t count) {
    const uint32_t whole = count & ~1u;
    for (uint32_t i = 0; i < whole; i += 2) {
        const uint8_t* j = s.joints + 4 * i;
        const float* p = s.positions + 3 * i;
        const float* w = s.weights + 4 * i;
        const HalfVertices v = loadHalves(p);
        const __m256 weights = _mm256_loadu_ps(w);
        HalfColumns first;
        __m256 sum = _mm256_setzero_ps();
        for (int k = 0; k < 4; k++) {
            const HalfColumns m = halfColumns(s.palette + 16 * j[k], s.palette + 16 * j[4 + k]);
            const __m256 t = _mm256_add_ps(halfDirection(m, v), m.c[3]);
            const __m256 weighted = _mm256_mul_ps(t, _mm256_permutevar_ps(weights, _mm256_set1_epi32(k)));
            sum = k == 0 ? weighted : _mm256_add_ps(sum, weighted);
            if (k == 0) {
                first = m;
            }
        }
        __m256 normal = _mm256_setzero_ps(), tangent = normal;
        if constexpr (NORMALS) {
            normal = halfDirection(first, loadHalves(s.normals + 3 * i));
        }
        if constexpr (TANGENTS) {
            tangent = halfDirection(first, loadHalves(s.tangents + 3 * i));
        }
        storeHalves3(s.outPositions + 3 * i, sum);
        if constexpr (NORMALS) {
            storeHalves3(s.outNormals + 3 * i, normal);
        }
        if constexpr (TANGENTS) {
            storeHalves3(s.outTangents + 3 * i, tangent);
        }
    }
    return whole;
}

// Four vertices to a 512-bit register, one in each 128-bit quarter, as the scalar path holds one vertex's
// four components in a 128-bit register: each quarter sees the scalar path's operations in its order, so
// the same bits. A joint's four matrices are loaded as 256-bit halves put in place and their columns
// gathered across the quarters by one shuffle each; a vertex's components are spread over its quarter by
// permutes. Two such registers (eight vertices) a step. Taken when the processor has AVX-512.

// Lane l of the result is float index[l] of v.
__attribute__((target("avx512f"))) inline __m512 spreadQuarters(__m512 v, int a, int b, int c, int d) {
    return _mm512_permutexvar_ps(_mm512_set_epi32(d, d, d, d, c, c, c, c, b, b, b, b, a, a, a, a), v);
}

// The same over the 32 floats of v and w (index 16 and up in w).
__attribute__((target("avx512f"))) inline __m512 spreadQuarters(__m512 v, __m512 w, int a, int b, int c,
                                                                int d) {
    return _mm512_permutex2var_ps(v, _mm512_set_epi32(d, d, d, d, c, c, c, c, b, b, b, b, a, a, a, a), w);
}

struct QuarterColumns {
    __m512 c0, c1, c2, c3;
};

// Eight floats at low, then eight at high.
__attribute__((target("avx512f"))) inline __m512 joinHalves(const float* low, const float* high) {
    const __m512d wide = _mm512_castps_pd(_mm512_zextps256_ps512(_mm256_loadu_ps(low)));
    return _mm512_castpd_ps(_mm512_insertf64x4(wide, _mm256_castps_pd(_mm256_loadu_ps(high)), 1));
}

// Column k of matrices a, b, c and d in quarters 0 to 3 of ck.
__attribute__((target("avx512f"))) inline QuarterColumns quarterColumns(const float* a, const float* b,
                                                                        const float* c, const float* d) {
    // Halves loaded into place (an insert from memory is no shuffle), then one shuffle per column.
    const __m512 ab01 = joinHalves(a, b);
    const __m512 ab23 = joinHalves(a + 8, b + 8);
    const __m512 cd01 = joinHalves(c, d);
    const __m512 cd23 = joinHalves(c + 8, d + 8);
    QuarterColumns out;
    out.c0 = _mm512_shuffle_f32x4(ab01, cd01, 0x88);
    out.c1 = _mm512_shuffle_f32x4(ab01, cd01, 0xDD);
    out.c2 = _mm512_shuffle_f32x4(ab23, cd23, 0x88);
    out.c3 = _mm512_shuffle_f32x4(ab23, cd23, 0xDD);
    return out;
}

// The xyz of each quarter, twelve floats, stored at out (a masked store: the floats after them are left
// alone, as an output may be read as an input further on).
__attribute__((target("avx512f"))) inline void storeQuarters3(float* out, __m512 v) {
    const __m512i packed = _mm512_set_epi32(0, 0, 0, 0, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    _mm512_mask_storeu_ps(out, 0x0FFF, _mm512_permutexvar_ps(packed, v));
}

// ((c0 x + c1 y) + c2 z) of each quarter's first-joint columns.
__attribute__((target("avx512f"))) inline __m512 quarterDirection(const QuarterColumns& m, __m512 x, __m512 y,
                                                                  __m512 z) {
    __m512 t = _mm512_mul_ps(m.c0, x);
    t = _mm512_add_ps(t, _mm512_mul_ps(m.c1, y));
    return _mm512_add_ps(t, _mm512_mul_ps(m.c2, z));
}

// The same for the four float3 at v (twelve floats, a masked load).
__attribute__((target("avx512f"))) inline __m512 quarterDirection(const QuarterColumns& m, const float* v) {
    const __m512 in = _mm512_maskz_loadu_ps(0x0FFF, v);
    return quarterDirection(m, spreadQuarters(in, 0, 3, 6, 9), spreadQuarters(in, 1, 4, 7, 10),
                            spreadQuarters(in, 2, 5, 8, 11));
}

// The vertices four at a time; the number done (count rounded down to a multiple of 4).
// The columns of joint k (of four) of the four vertices whose joint numbers are at j.
__attribute__((target("avx512f"))) inline QuarterColumns jointColumns(const float* palette, const uint8_t* j,
                                                                      int k) {
    return quarterColumns(palette + 16 * j[k], palette + 16 * j[4 + k], palette + 16 * j[8 + k],
                          palette + 16 * j[12 + k]);
}

// ((c0 x + c1 y) + c2 z) + c3 of each quarter's columns.
__attribute__((target("avx512f"))) inline __m512 quarterPoint(const QuarterColumns& m, __m512 x, __m512 y,
                                                              __m512 z) {
    return _mm512_add_ps(quarterDirection(m, x, y, z), m.c3);
}

// The skinned positions of the four vertices whose xyz are spread over x, y and z and whose weights are w;
// first gets the first joints' columns.
__attribute__((target("avx512f"))) inline __m512 skinQuarter(const float* palette, const uint8_t* j, __m512 x,
                                                             __m512 y, __m512 z, __m512 w,
                                                             QuarterColumns* first) {
    *first = jointColumns(palette, j, 0);
    __m512 sum = _mm512_mul_ps(quarterPoint(*first, x, y, z), spreadQuarters(w, 0, 4, 8, 12));
    for (int k = 1; k < 4; k++) {
        const __m512 t = quarterPoint(jointColumns(palette, j, k), x, y, z);
        sum = _mm512_add_ps(sum, _mm512_mul_ps(t, spreadQuarters(w, k, 4 + k, 8 + k, 12 + k)));
    }
    return sum;
}

// Eight float3 (24 floats) at v: the first four vertices' xyz in the quarters of a, the last four's in b.
struct EightVertices {
    __m512 ax, ay, az, bx, by, bz;
};

__attribute__((target("avx512f"))) inline EightVertices loadEight(const float* v) {
    const __m512 low = _mm512_loadu_ps(v);
    const __m512 high = _mm512_zextps256_ps512(_mm256_loadu_ps(v + 16));
    EightVertices out;
    out.ax = spreadQuarters(low, 0, 3, 6, 9);
    out.ay = spreadQuarters(low, 1, 4, 7, 10);
    out.az = spreadQuarters(low, 2, 5, 8, 11);
    // Floats 12 to 15 are low's last four, 16 to 23 high's first eight (permute index 16 and up).
    out.bx = spreadQuarters(low, high, 12, 15, 18, 21);
    out.by = spreadQuarters(low, high, 13, 16, 19, 22);
    out.bz = spreadQuarters(low, high, 14, 17, 20, 23);
    return out;
}

// The xyz of a's quarters then b's, 24 floats, stored at out with two whole stores.
__attribute__((target("avx512f"))) inline void storeEight(float* out, __m512 a, __m512 b) {
    const __m512i first = _mm512_set_epi32(20, 18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    const __m512i rest = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 14, 13, 12, 10, 9, 8, 6, 5);
    _mm512_storeu_ps(out, _mm512_permutex2var_ps(a, first, b));
    _mm256_storeu_ps(out + 16, _mm512_castps512_ps256(_mm512_permutexvar_ps(rest, b)));
}

// The vertices eight at a time, then four with masked loads and stores; the number done (count rounded
// down to a multiple of 4). Each step reads its vertices before it writes them.
template <bool NORMALS, bool TANGENTS>
__attribute__((target("avx512f"))) uint32_t skinQuarters(const SkinStreams& s, uint32_t count) {
    const uint32_t eights = count & ~7u;
    uint32_t i = 0;
    for (; i < eights; i += 8) {
        const EightVertices p = loadEight(s.positions + 3 * i);
        QuarterColumns firstA, firstB;
        const __m512 a = skinQuarter(s.palette, s.joints + 4 * i, p.ax, p.ay, p.az,
                                     _mm512_loadu_ps(s.weights + 4 * i), &firstA);
        const __m512 b = skinQuarter(s.palette, s.joints + 4 * i + 16, p.bx, p.by, p.bz,
                                     _mm512_loadu_ps(s.weights + 4 * i + 16), &firstB);
        storeEight(s.outPositions + 3 * i, a, b);
        if constexpr (NORMALS) {
            const EightVertices n = loadEight(s.normals + 3 * i);
            storeEight(s.outNormals + 3 * i, quarterDirection(firstA, n.ax, n.ay, n.az),
                       quarterDirection(firstB, n.bx, n.by, n.bz));
        }
        if constexpr (TANGENTS) {
            const EightVertices t = loadEight(s.tangents + 3 * i);
            storeEight(s.outTangents + 3 * i, quarterDirection(firstA, t.ax, t.ay, t.az),
                       quarterDirection(firstB, t.bx, t.by, t.bz));
        }
    }
    if (count - i >= 4) {
        const __m512 p = _mm512_maskz_loadu_ps(0x0FFF, s.positions + 3 * i);
        QuarterColumns first;
        const __m512 sum = skinQuarter(s.palette, s.joints + 4 * i, spreadQuarters(p, 0, 3, 6, 9),
                                       spreadQuarters(p, 1, 4, 7, 10), spreadQuarters(p, 2, 5, 8, 11),
                                       _mm512_loadu_ps(s.weights + 4 * i), &first);
        storeQuarters3(s.outPositions + 3 * i, sum);
        if constexpr (NORMALS) {
            storeQuarters3(s.outNormals + 3 * i, quarterDirection(first, s.normals + 3 * i));
        }
        if constexpr (TANGENTS) {
            storeQuarters3(s.outTangents + 3 * i, quarterDirection(first, s.tangents + 3 * i));
        }
        i += 4;
    }
    return i;
}

// Sixteen vertices a step, one in each lane of a 512-bit register, where every joint a step's vertices name
// is below 64 (characters have a handful of joints). The twelve elements of the joints' matrices are laid
// out, the first time a call needs them, as registers of sixteen joints each, element (column, row) of joint
// 16 t + n in lane n of register t, so that one element of sixteen vertices' joints is one permute by their
// joint numbers (below 32) or two masked ones (below 64), and the rest of a step is the scalar path's
// multiplies and adds in its order. A run of steps with a joint from 64 up goes by the quarters above.
struct JointElements {
    __m512 e[4][3][4]; // column, row, sixteen joints
    int tables = 0;    // how many sixteens are laid out

    // The first 16 x count joints laid out: each sixteen's matrices transposed, rows 0 to 2 kept.
    __attribute__((target("avx512f"))) void layOut(const float* palette, int count) {
        for (; tables < count; tables++) {
            const float* m = palette + 256 * tables;
            __m512 t[16];
            for (int n = 0; n < 16; n += 2) {
                const __m512 a = _mm512_loadu_ps(m + 16 * n);
                const __m512 b = _mm512_loadu_ps(m + 16 * n + 16);
                t[n] = _mm512_unpacklo_ps(a, b);
                t[n + 1] = _mm512_unpackhi_ps(a, b);
            }
            // Quarter c of rows[4 g + r]: row r of column c of joints 4 g to 4 g + 3.
            __m512 rows[16];
            for (int g = 0; g < 4; g++) {
                rows[4 * g] = _mm512_shuffle_ps(t[4 * g], t[4 * g + 2], 0x44);
                rows[4 * g + 1] = _mm512_shuffle_ps(t[4 * g], t[4 * g + 2], 0xEE);
                rows[4 * g + 2] = _mm512_shuffle_ps(t[4 * g + 1], t[4 * g + 3], 0x44);
            }
            for (int r = 0; r < 3; r++) {
                const __m512 lowA = _mm512_shuffle_f32x4(rows[r], rows[4 + r], 0x44);
                const __m512 highA = _mm512_shuffle_f32x4(rows[r], rows[4 + r], 0xEE);
                const __m512 lowB = _mm512_shuffle_f32x4(rows[8 + r], rows[12 + r], 0x44);
                const __m512 highB = _mm512_shuffle_f32x4(rows[8 + r], rows[12 + r], 0xEE);
                e[0][r][tables] = _mm512_shuffle_f32x4(lowA, lowB, 0x88);
                e[1][r][tables] = _mm512_shuffle_f32x4(lowA, lowB, 0xDD);
                e[2][r][tables] = _mm512_shuffle_f32x4(highA, highB, 0x88);
                e[3][r][tables] = _mm512_shuffle_f32x4(highA, highB, 0xDD);
            }
        }
    }
};

// An element of sixteen vertices' joints, from the first TABLES (1 or 2) sixteens laid out (the permutes
// read the joint numbers' low 4 or 5 bits alone). Joints below 64 go by skinRow64 below.
template <int TABLES>
__attribute__((target("avx512f"))) inline __m512 jointElement(const __m512 (&t)[TABLES], __m512i joint) {
    if constexpr (TABLES == 1) {
        return _mm512_permutexvar_ps(joint, t[0]);
    } else {
        return _mm512_permutex2var_ps(t[0], joint, t[1]);
    }
}

// The moves between sixteen vertices' float3 (48 floats, three registers) and a register per component,
// and the order of the vertices in the lanes: lane n holds vertex 4 (n % 4) + n / 4, the order in which
// the weights come out of a transpose within 128-bit quarters (the sixteen float4 weights, four
// registers, to a register per weight by in-quarter shuffles alone, which issue at twice the rate of
// permutes across the register). Float 16 r + l of the three registers is component (r + l) % 3 of its
// vertex, so a component's sixteen floats lie in lanes no two registers share: two blends gather them
// into one register and one permute puts them in the lanes' order (and back for the outputs), where two
// two-source permutes would do it. Blends issue on all four vector pipes, permutes on two.
struct LaneMoves {
    __m512i gather[3];  // lane n: the lane of float 3 v + c of its vertex v (low 4 bits)
    __m512i scatter[3]; // lane l: the lane of the vertex whose component c is float 16 r + l, r with
                        // (r + l) % 3 == c
    __mmask16 third[3]; // lanes l with l % 3 == k
    __m512i order;      // lane n: vertex 4 (n % 4) + n / 4 (its joint numbers' dword)
};

// The vertex in lane n.
constexpr int laneVertex(int n) {
    return 4 * (n % 4) + n / 4;
}

__attribute__((target("avx512f"))) inline LaneMoves laneMoves() {
    LaneMoves out;
    alignas(64) int32_t lanes[16];
    for (int k = 0; k < 3; k++) {
        out.third[k] = 0;
        for (int l = 0; l < 16; l++) {
            out.third[k] |= (__mmask16)((l % 3 == k ? 1u : 0u) << l);
        }
    }
    for (int c = 0; c < 3; c++) {
        for (int n = 0; n < 16; n++) {
            lanes[n] = (3 * laneVertex(n) + c) % 16;
        }
        out.gather[c] = _mm512_load_si512(lanes);
        for (int l = 0; l < 16; l++) {
            const int r = ((c - l) % 3 + 3) % 3;
            // The lane of vertex (16 r + l) / 3 (the order is its own inverse).
            lanes[l] = laneVertex((16 * r + l) / 3);
        }
        out.scatter[c] = _mm512_load_si512(lanes);
    }
    for (int n = 0; n < 16; n++) {
        lanes[n] = laneVertex(n);
    }
    out.order = _mm512_load_si512(lanes);
    return out;
}

// Keeps the compiler from folding a blend and a permute into two-source permutes.
__attribute__((target("avx512f"))) inline __m512 opaque(__m512 v) {
    asm("" : "+v"(v));
    return v;
}

struct SixteenVertices {
    __m512 x, y, z;
};

__attribute__((target("avx512f"))) inline SixteenVertices loadSixteen(const LaneMoves& moves,
                                                                      const float* v) {
    const __m512 a = _mm512_loadu_ps(v);
    const __m512 b = _mm512_loadu_ps(v + 16);
    const __m512 c = _mm512_loadu_ps(v + 32);
    __m512 xyz[3];
    for (int k = 0; k < 3; k++) {
        // Component k in b's lanes l with (1 + l) % 3 == k and c's with (2 + l) % 3 == k.
        __m512 gathered = _mm512_mask_mov_ps(a, moves.third[(k + 2) % 3], b);
        gathered = opaque(_mm512_mask_mov_ps(gathered, moves.third[(k + 1) % 3], c));
        xyz[k] = _mm512_permutexvar_ps(moves.gather[k], gathered);
    }
    return {xyz[0], xyz[1], xyz[2]};
}

__attribute__((target("avx512f"))) inline void storeSixteen(const LaneMoves& moves, float* out, __m512 x,
                                                            __m512 y, __m512 z) {
    const __m512 sx = opaque(_mm512_permutexvar_ps(moves.scatter[0], x));
    const __m512 sy = opaque(_mm512_permutexvar_ps(moves.scatter[1], y));
    const __m512 sz = opaque(_mm512_permutexvar_ps(moves.scatter[2], z));
    for (int r = 0; r < 3; r++) {
        // Register r's lanes l hold component (r + l) % 3.
        const __m512 xy = _mm512_mask_mov_ps(sx, moves.third[(4 - r) % 3], sy);
        _mm512_storeu_ps(out + 16 * r, _mm512_mask_mov_ps(xy, moves.third[(5 - r) % 3], sz));
    }
}

// ((c0 x + c1 y) + c2 z) for a row of the sixteen joints' elements m (by column).
__attribute__((target("avx512f"))) inline __m512 laneDirection(const __m512 (&m)[4],
                                                               const SixteenVertices& v) {
    __m512 t = _mm512_mul_ps(m[0], v.x);
    t = _mm512_add_ps(t, _mm512_mul_ps(m[1], v.y));
    return _mm512_add_ps(t, _mm512_mul_ps(m[2], v.z));
}

// A row of a step whose joints are below 64, written as instructions: given the same operations the
// compiler keeps the rows in a loop with their sums in memory, spills and reloads, and moves the masks
// through general registers (eight masks, seven mask registers). Here the row's sixteen tables (column
// c, sixteen q at tab + 768 c + 64 q) are loaded into zmm16 to zmm31, then for each joint its four
// elements are looked up into zmm8 to zmm11 by two masked permutes each: the first writes the lanes
// whose joints are below 32 (mask made in k7 from high) and keeps the others' joint numbers as the
// second's index, which writes those (mask high). Then the joint's point ((c0 x + c1 y) + c2 z) + c3
// in zmm12 (zmm13 a temporary), weighted into the row's sum, and from the first joint the normal's and
// tangent's rows (c0 x + c1 y) + c2 z: the scalar path's operations in its order. v holds the weights
// (offsets 0 to 192), the normals' x y z (256 to 384) and the tangents' (448 to 576).
#define VRDX_ROW_LOAD(c, q, reg) "vmovaps " #c "*768+" #q "*64(%[tab]), %%zmm" #reg "\n\t"
#define VRDX_ROW_COLUMN(c, r0, r1, r2, r3)                                                                   \
    VRDX_ROW_LOAD(c, 0, r0) VRDX_ROW_LOAD(c, 1, r1) VRDX_ROW_LOAD(c, 2, r2) VRDX_ROW_LOAD(c, 3, r3)
#define VRDX_ROW_LOADS                                                                                       \
    VRDX_ROW_COLUMN(0, 16, 17, 18, 19)                                                                       \
    VRDX_ROW_COLUMN(1, 20, 21, 22, 23) VRDX_ROW_COLUMN(2, 24, 25, 26, 27) VRDX_ROW_COLUMN(3, 28, 29, 30, 31)
#define VRDX_ROW_JOINT(J, H)                                                                                 \
    "vmovaps %[" #J "], %%zmm8\n\t"                                                                          \
    "vmovaps %[" #J "], %%zmm9\n\t"                                                                          \
    "vmovaps %[" #J "], %%zmm10\n\t"                                                                         \
    "vmovaps %[" #J "], %%zmm11\n\t"                                                                         \
    "knotw %[" #H "], %%k7\n\t"                                                                              \
    "vpermi2ps %%zmm17, %%zmm16, %%zmm8%{%%k7%}\n\t"                                                         \
    "vpermi2ps %%zmm21, %%zmm20, %%zmm9%{%%k7%}\n\t"                                                         \
    "vpermi2ps %%zmm25, %%zmm24, %%zmm10%{%%k7%}\n\t"                                                        \
    "vpermi2ps %%zmm29, %%zmm28, %%zmm11%{%%k7%}\n\t"                                                        \
    "vpermi2ps %%zmm19, %%zmm18, %%zmm8%{%[" #H "]%}\n\t"                                                    \
    "vpermi2ps %%zmm23, %%zmm22, %%zmm9%{%[" #H "]%}\n\t"                                                    \
    "vpermi2ps %%zmm27, %%zmm26, %%zmm10%{%[" #H "]%}\n\t"                                                   \
    "vpermi2ps %%zmm31, %%zmm30, %%zmm11%{%[" #H "]%}\n\t"                                                   \
    "vmulps %[x], %%zmm8, %%zmm12\n\t"                                                                       \
    "vmulps %[y], %%zmm9, %%zmm13\n\t"                                                                       \
    "vaddps %%zmm13, %%zmm12, %%zmm12\n\t"                                                                   \
    "vmulps %[z], %%zmm10, %%zmm13\n\t"                                                                      \
    "vaddps %%zmm13, %%zmm12, %%zmm12\n\t"                                                                   \
    "vaddps %%zmm11, %%zmm12, %%zmm12\n\t"
#define VRDX_ROW_DIRECTION(OUT, X, Y, Z)                                                                     \
    "vmulps " #X "(%[v]), %%zmm8, %[" #OUT "]\n\t"                                                           \
    "vmulps " #Y "(%[v]), %%zmm9, %%zmm13\n\t"                                                               \
    "vaddps %%zmm13, %[" #OUT "], %[" #OUT "]\n\t"                                                           \
    "vmulps " #Z "(%[v]), %%zmm10, %%zmm13\n\t"                                                              \
    "vaddps %%zmm13, %[" #OUT "], %[" #OUT "]\n\t"
#define VRDX_ROW_WEIGHTED(J, H, W)                                                                           \
    VRDX_ROW_JOINT(J, H)                                                                                     \
    "vmulps " #W "(%[v]), %%zmm12, %%zmm12\n\t"                                                              \
    "vaddps %%zmm12, %[sum], %[sum]\n\t"
#define VRDX_ROW_REST                                                                                        \
    "vmulps 0(%[v]), %%zmm12, %[sum]\n\t" VRDX_ROW_WEIGHTED(j1, h1, 64) VRDX_ROW_WEIGHTED(j2, h2, 128)       \
        VRDX_ROW_WEIGHTED(j3, h3, 192)
#define VRDX_ROW_INPUTS                                                                                      \
    [tab] "r"(&table.e[0][r][0]), [v] "r"(v), "m"(table.e), "m"(v), [j0] "v"(joint[0]), [j1] "v"(joint[1]),  \
        [j2] "v"(joint[2]), [j3] "v"(joint[3]), [h0] "Yk"(high[0]), [h1] "Yk"(high[1]), [h2] "Yk"(high[2]),  \
        [h3] "Yk"(high[3]), [x] "v"(p.x), [y] "v"(p.y), [z] "v"(p.z)
#define VRDX_ROW_CLOBBERS                                                                                    \
    "zmm8", "zmm9", "zmm10", "zmm11", "zmm12", "zmm13", "zmm16", "zmm17", "zmm18", "zmm19", "zmm20",         \
        "zmm21", "zmm22", "zmm23", "zmm24", "zmm25", "zmm26", "zmm27", "zmm28", "zmm29", "zmm30", "zmm31",   \
        "k7"

// Row r's position sum (and the normal's and tangent's rows where the kernel has them) for sixteen
// vertices whose joints, below 64, are joint (lane order) and whose joints from 32 up are the lanes set
// in high.
template <bool NORMALS, bool TANGENTS>
__attribute__((target("avx512f"))) inline void
skinRow64(const JointElements& table, int r, const __m512i (&joint)[4], const __mmask16 (&high)[4],
          const SixteenVertices& p, const __m512 (&v)[10], __m512& sum, __m512& normal, __m512& tangent) {
    if constexpr (TANGENTS) {
        asm(VRDX_ROW_LOADS VRDX_ROW_JOINT(j0, h0) VRDX_ROW_DIRECTION(normal, 256, 320, 384)
                VRDX_ROW_DIRECTION(tangent, 448, 512, 576) VRDX_ROW_REST
            : [sum] "=&v"(sum), [normal] "=&v"(normal), [tangent] "=&v"(tangent)
            : VRDX_ROW_INPUTS
            : VRDX_ROW_CLOBBERS);
    } else if constexpr (NORMALS) {
        asm(VRDX_ROW_LOADS VRDX_ROW_JOINT(j0, h0) VRDX_ROW_DIRECTION(normal, 256, 320, 384) VRDX_ROW_REST
            : [sum] "=&v"(sum), [normal] "=&v"(normal)
            : VRDX_ROW_INPUTS
            : VRDX_ROW_CLOBBERS);
        (void)tangent;
    } else {
        asm(VRDX_ROW_LOADS VRDX_ROW_JOINT(j0, h0) VRDX_ROW_REST
            : [sum] "=&v"(sum)
            : VRDX_ROW_INPUTS
            : VRDX_ROW_CLOBBERS);
        (void)normal;
        (void)tangent;
    }
}

#undef VRDX_ROW_LOAD
#undef VRDX_ROW_COLUMN
#undef VRDX_ROW_LOADS
#undef VRDX_ROW_JOINT
#undef VRDX_ROW_DIRECTION
#undef VRDX_ROW_WEIGHTED
#undef VRDX_ROW_REST
#undef VRDX_ROW_INPUTS
#undef VRDX_ROW_CLOBBERS

// Vertices i to i + 15, all of whose joints are below 16 x TABLES.
template <bool NORMALS, bool TANGENTS, int TABLES>
__attribute__((target("avx512f"))) void skinSixteen(const SkinStreams& s, uint32_t i,
                                                    const JointElements& table, const LaneMoves& moves,
                                                    __m512i joints) {
    const SixteenVertices p = loadSixteen(moves, s.positions + 3 * i);
    SixteenVertices n = {}, t = {};
    if constexpr (NORMALS) {
        n = loadSixteen(moves, s.normals + 3 * i);
    }
    if constexpr (TANGENTS) {
        t = loadSixteen(moves, s.tangents + 3 * i);
    }
    // The weights: register g holds vertices 4 g to 4 g + 3, one a quarter; a 4 x 4 transpose within
    // each quarter leaves weight k of vertex 4 g + q in lane 4 q + g of register k, the lanes' order.
    const float* w = s.weights + 4 * i;
    const __m512 w0 = _mm512_loadu_ps(w), w1 = _mm512_loadu_ps(w + 16);
    const __m512 w2 = _mm512_loadu_ps(w + 32), w3 = _mm512_loadu_ps(w + 48);
    const __m512 low01 = _mm512_unpacklo_ps(w0, w1), high01 = _mm512_unpackhi_ps(w0, w1);
    const __m512 low23 = _mm512_unpacklo_ps(w2, w3), high23 = _mm512_unpackhi_ps(w2, w3);
    const __m512 wk[4] = {_mm512_shuffle_ps(low01, low23, 0x44), _mm512_shuffle_ps(low01, low23, 0xEE),
                          _mm512_shuffle_ps(high01, high23, 0x44), _mm512_shuffle_ps(high01, high23, 0xEE)};
    joints = _mm512_permutexvar_epi32(moves.order, joints);
    __m512 sum[3], normal[3] = {}, tangent[3] = {};
    __m512i joint[4];
    for (int k = 0; k < 4; k++) {
        joint[k] = _mm512_srli_epi32(joints, 8 * k);
    }
    if constexpr (TABLES == 4) {
        __mmask16 high[4];
        for (int k = 0; k < 4; k++) {
            high[k] = _mm512_test_epi32_mask(joint[k], _mm512_set1_epi32(32));
        }
        alignas(64) const __m512 v[10] = {wk[0], wk[1], wk[2], wk[3], n.x, n.y, n.z, t.x, t.y, t.z};
        for (int r = 0; r < 3; r++) {
            skinRow64<NORMALS, TANGENTS>(table, r, joint, high, p, v, sum[r], normal[r], tangent[r]);
        }
    } else {
        // Row by row: the row's tables taken into registers once, then each joint's four elements of the
        // row looked up from them just before they are used (and the first joint's normal and tangent
        // rows from the same elements). The permutes then read no memory: one that does issues at half
        // the rate of one on registers alone.
        for (int r = 0; r < 3; r++) {
            __m512 rowTables[4][TABLES];
            for (int c = 0; c < 4; c++) {
                for (int q = 0; q < TABLES; q++) {
                    rowTables[c][q] = table.e[c][r][q];
                }
            }
            for (int k = 0; k < 4; k++) {
                __m512 m[4];
                for (int c = 0; c < 4; c++) {
                    m[c] = jointElement<TABLES>(rowTables[c], joint[k]);
                }
                const __m512 point = _mm512_add_ps(laneDirection(m, p), m[3]);
                sum[r] =
                    k == 0 ? _mm512_mul_ps(point, wk[0]) : _mm512_add_ps(sum[r], _mm512_mul_ps(point, wk[k]));
                if (k == 0) {
                    if constexpr (NORMALS) {
                        normal[r] = laneDirection(m, n);
                    }
                    if constexpr (TANGENTS) {
                        tangent[r] = laneDirection(m, t);
                    }
                }
            }
        }
    }
    storeSixteen(moves, s.outPositions + 3 * i, sum[0], sum[1], sum[2]);
    if constexpr (NORMALS) {
        storeSixteen(moves, s.outNormals + 3 * i, normal[0], normal[1], normal[2]);
    }
    if constexpr (TANGENTS) {
        storeSixteen(moves, s.outTangents + 3 * i, tangent[0], tangent[1], tangent[2]);
    }
}

// The vertices sixteen at a time where their joints allow, the runs of steps where they do not and the
// rest by the quarters; the number done.
template <bool NORMALS, bool TANGENTS>
__attribute__((target("avx512f"))) uint32_t skinSixteens(const SkinStreams& s, uint32_t count) {
    const uint32_t sixteens = count & ~15u;
    JointElements table;
    const LaneMoves moves = sixteens != 0 ? laneMoves() : LaneMoves{};
    uint32_t i = 0;
    while (i < sixteens) {
        const __m512i joints = _mm512_loadu_si512(s.joints + 4 * i);
        if (_mm512_test_epi32_mask(joints, _mm512_set1_epi32((int32_t)0xF0F0F0F0u)) == 0) {
            if (table.tables < 1) {
                table.layOut(s.palette, 1);
            }
            skinSixteen<NORMALS, TANGENTS, 1>(s, i, table, moves, joints);
            i += 16;
            continue;
        }
        if (_mm512_test_epi32_mask(joints, _mm512_set1_epi32((int32_t)0xE0E0E0E0u)) == 0) {
            if (table.tables < 2) {
                table.layOut(s.palette, 2);
            }
            skinSixteen<NORMALS, TANGENTS, 2>(s, i, table, moves, joints);
            i += 16;
            continue;
        }
        if (_mm512_test_epi32_mask(joints, _mm512_set1_epi32((int32_t)0xC0C0C0C0u)) == 0) {
            if (table.tables < 4) {
                table.layOut(s.palette, 4);
            }
            skinSixteen<NORMALS, TANGENTS, 4>(s, i, table, moves, joints);
            i += 16;
            continue;
        }
        uint32_t end = i + 16;
        while (end < sixteens && _mm512_test_epi32_mask(_mm512_loadu_si512(s.joints + 4 * end),
                                                        _mm512_set1_epi32((int32_t)0xC0C0C0C0u)) != 0) {
            end += 16;
        }
        (void)skinQuarters<NORMALS, TANGENTS>(fromVertex(s, i), end - i);
        i = end;
    }
    return sixteens + skinQuarters<NORMALS, TANGENTS>(fromVertex(s, sixteens), count - sixteens);
}
#endif

// Vertices from to to - 1 one at a time.
template <bool NORMALS, bool TANGENTS> void skinOneByOne(const SkinStreams& s, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; i++) {
        const uint8_t* j = s.joints + 4 * i;
        store3(s.outPositions + 3 * i, skinnedPosition(s.palette, s.positions + 3 * i, s.weights + 4 * i, j));
        if constexpr (NORMALS) {
            store3(s.outNormals + 3 * i, paletteDirection(s.palette, j[0], s.normals + 3 * i));
        }
        if constexpr (TANGENTS) {
            store3(s.outTangents + 3 * i, paletteDirection(s.palette, j[0], s.tangents + 3 * i));
        }
    }
}

#ifdef VRDX_SKIN_WIDE
// How many vertices to take before the sixteens so that their position outputs start on a 64-byte line
// (the steps' three stores then each fill a line rather than straddle two): below 16, none for a short
// run or positions not at a float's alignment.
inline uint32_t leadToLine(const float* outPositions, uint32_t count) {
    const uintptr_t address = (uintptr_t)outPositions;
    if (count < 256 || address % 4 != 0) {
        return 0;
    }
    const uint32_t floats = (uint32_t)((64 - address % 64) % 64) / 4;
    return floats * 11 % 16; // 3 x 11 = 1 (mod 16): 3 lead floats = floats (mod 16)
}
#endif

// Position, then normal and tangent from the first joint, for the streams a skin kernel has; where the
// processor has 512-bit registers, a lead up to the first 64-byte line of the position outputs by the
// quarters and one at a time, then the sixteens; the vertices past the last whole step of the wide paths
// one at a time.
template <bool NORMALS, bool TANGENTS> void skin(KernelInstructions set, const SkinStreams& s, uint32_t count) {
    uint32_t i = 0;
#ifdef VRDX_SKIN_WIDE
    if (set == KernelInstructions::AVX512) {
        const uint32_t lead = leadToLine(s.outPositions, count);
        const uint32_t quarters = skinQuarters<NORMALS, TANGENTS>(s, lead);
        skinOneByOne<NORMALS, TANGENTS>(s, quarters, lead);
        i = lead + skinSixteens<NORMALS, TANGENTS>(fromVertex(s, lead), count - lead);
    } else if (set == KernelInstructions::AVX2) {
        i = skinHalves<NORMALS, TANGENTS>(s, count);
    }
#else
    (void)set;
#endif
    skinOneByOne<NORMALS, TANGENTS>(s, i, count);
}

VRDX_WIDE_INTRINSICS_END

} // namespace

bool skinVertices(KernelInstructions set, const float* palette, uint32_t count, const float* positions,
                  const float* normals, const float* tangents, const float* weights, const uint8_t* joints,
                  float* outPositions, float* outNormals, float* outTangents) {
    if (set > widestKernelInstructions()) {
        return false;
    }
    const SkinStreams streams = {palette, positions,    normals,    tangents,   weights,
                                 joints,  outPositions, outNormals, outTangents};
    if (tangents != nullptr) {
        skin<true, true>(set, streams, count);
    } else if (normals != nullptr) {
        skin<true, false>(set, streams, count);
    } else {
        skin<false, false>(set, streams, count);
    }
    return true;
}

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
    const SkinStreams streams = {
        (const float*)block,       (const float*)inputs[0], nullptr, nullptr, (const float*)inputs[1],
        (const uint8_t*)inputs[2], (float*)outputs[0],      nullptr, nullptr};
    skin<false, false>(widestKernelInstructions(), streams, count);
}

void skinPositionsNormals(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                          const PModifierKernelContext*) {
    const SkinStreams streams = {(const float*)block,
                                 (const float*)inputs[0],
                                 (const float*)inputs[1],
                                 nullptr,
                                 (const float*)inputs[2],
                                 (const uint8_t*)inputs[3],
                                 (float*)outputs[0],
                                 (float*)outputs[1],
                                 nullptr};
    skin<true, false>(widestKernelInstructions(), streams, count);
}

void skinPositionsNormalsTangents(const void* block, uint32_t count, const void* const* inputs,
                                  void* const* outputs, const PModifierKernelContext*) {
    const SkinStreams streams = {(const float*)block,     (const float*)inputs[0], (const float*)inputs[1],
                                 (const float*)inputs[2], (const float*)inputs[3], (const uint8_t*)inputs[4],
                                 (float*)outputs[0],      (float*)outputs[1],      (float*)outputs[2]};
    skin<true, true>(widestKernelInstructions(), streams, count);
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
