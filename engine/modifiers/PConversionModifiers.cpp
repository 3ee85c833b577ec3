/*
 * Converts arrays of float components to and from halves, normalised bytes and shorts, and
 * 11-11-10 words, and lists each conversion as a modifier in one table of fixed order. Each rule
 * struct pairs a scalar conversion with a four-lane one; convertComponents runs the second on
 * whole groups of four and the first on the remainder. The two must therefore agree bit for bit,
 * or a value's result would depend on its position in the run. The 11-11-10 format has kernels of
 * its own, because its three components share one word.
 */
#include "engine/modifiers/PConversionModifiers.h"

#include <cstddef>
#include <cstring>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PPackedFloat.h"

namespace VRDX {

namespace {

// With these vector types a comparison gives lanes of all ones or all zeros, usable directly as
// masks, and a cast between them reinterprets the bits. Converting values takes
// __builtin_convertvector.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
// Used for shifts that must not treat the top bit as a sign, such as moving 0x8000 up to bit 31.
typedef uint32_t U4 __attribute__((vector_size(16)));

inline F4 splat(float v) {
    return F4{v, v, v, v};
}

inline I4 splat(int32_t v) {
    return I4{v, v, v, v};
}

// Copying through memcpy lets p have any alignment. Sixteen bytes are read, so four floats must be
// present.
inline F4 loadFloats(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof(F4));
    return v;
}

inline void storeFloats(float* p, F4 v) {
    std::memcpy(p, &v, sizeof(F4));
}

// a where the mask is set, else b.
inline I4 select(I4 mask, I4 a, I4 b) {
    // Works bit by bit, so a mask lane must be all ones or all zeros; anything else would mix a
    // and b.
    return (a & mask) | (b & ~mask);
}

// Four narrow integers of T widened to lanes, and back (truncated to T).
template <typename T> inline I4 loadIntegers(const T* p) {
    typedef T Narrow __attribute__((vector_size(4 * sizeof(T))));
    Narrow v;
    std::memcpy(&v, p, sizeof(Narrow));
    // Widening follows the sign of T: the bits 0xFFFF become 65535 from uint16_t but -1 from
    // int16_t.
    return __builtin_convertvector(v, I4);
}

// Nothing is clamped here, so callers bring the lanes into range first. For uint16_t only the low
// sixteen bits are kept.
template <typename T> inline void storeIntegers(T* p, I4 v) {
    typedef T Narrow __attribute__((vector_size(4 * sizeof(T))));
    const Narrow narrow = __builtin_convertvector(v, Narrow);
    std::memcpy(p, &narrow, sizeof(Narrow));
}

// Truncation toward zero of the lanes inside the mask; the others give 0 and never reach the conversion.
inline I4 truncateWithin(F4 v, I4 inside) {
    // Clearing a lane's bits makes it +0.0, which converts to 0. Converting a NaN or a value too
    // large for int32_t has no defined result, hence masking before the conversion and not after.
    return __builtin_convertvector((F4)((I4)v & inside), I4);
}

// The unsigned normalised rule with scale S: NaN and v <= 0 give 0, v >= S gives S, else truncated.
template <int32_t S> inline I4 toUnsigned(F4 x) {
    const F4 v = x * splat((float)S);
    // A comparison with NaN is false, so NaN lanes drop out here and the final mask turns them
    // into 0.
    const I4 positive = v > splat(0.0f);
    const I4 top = v >= splat((float)S);
    // With S = 255, an input of 0.5 scales to 127.5 and truncates to 127, while 2.0 scales to 510,
    // lands in top and gives 255.
    return select(top, splat(S), truncateWithin(v, positive & ~top)) & positive;
}

struct FloatToUByte {
    typedef float In;
    typedef uint8_t Out;
    static Out one(In x) { return floatToUByte(x); }
    static void four(const In* in, Out* out) { storeIntegers(out, toUnsigned<255>(loadFloats(in))); }
};

struct FloatToUShort {
    typedef float In;
    typedef uint16_t Out;
    static Out one(In x) { return floatToUShort(x); }
    static void four(const In* in, Out* out) { storeIntegers(out, toUnsigned<65535>(loadFloats(in))); }
};

// NaN and v <= -32768 give -32768, v >= 32767 gives 32767, else truncated.
struct FloatToShort {
    typedef float In;
    typedef int16_t Out;
    static Out one(In x) { return floatToShort(x); }
    static void four(const In* in, Out* out) {
        const F4 v = loadFloats(in) * splat(32768.0f);
        // Written as "not greater" instead of "less or equal" so that NaN, which fails any
        // ordering test, falls into the low group and gives -32768.
        const I4 low = ~(v > splat(-32768.0f));
        // The limit is 32767 although the scale is 32768: 0.99999 scales to about 32767.67 and
        // already counts as high. An input of 1.0 would otherwise give 32768, which wraps to
        // -32768 when narrowed.
        const I4 high = v >= splat(32767.0f);
        const I4 middle = ~low & ~high;
        storeIntegers(out,
                      select(middle, truncateWithin(v, middle), select(high, splat(32767), splat(-32768))));
    }
};

// Works out the answer for each range in all four lanes, then chooses by exponent. Lanes outside a
// range may hold meaningless bits in that range's result until a later select replaces them.
struct FloatToHalf {
    typedef float In;
    typedef uint16_t Out;
    static Out one(In x) { return floatToHalf(x); }
    static void four(const In* in, Out* out) {
        const I4 bits = (I4)loadFloats(in);
        // The right shift copies the sign bit downward, so the mask is needed to leave only bit
        // 15.
        const I4 sign = (bits >> 16) & splat(0x8000);
        const I4 exponent = (bits >> 23) & splat(0xFF);
        const I4 mantissa = bits & splat(0x7FFFFF);
        const I4 unbiased = exponent - splat(127);
        // Changes the exponent bias from 127 to 15 and drops the low 13 mantissa bits, which
        // truncates. For 1.0 the unbiased exponent is 0, giving 15 << 10 = 0x3C00.
        const I4 normal = (I4)((U4)(unbiased + splat(15)) << 10) | (I4)((U4)mantissa >> 13);
        // A half denormal is floor(|x| 2^24): the mantissa with its hidden bit shifted into place, which
        // the exact product by 2^24 and truncation give without a shift per lane.
        const I4 denormalRange = (unbiased >= splat(-24)) & (unbiased < splat(-14));
        // The sign is removed first and added again at the end, so that truncation works on the
        // magnitude. Large lanes may overflow to infinity here, but denormalRange masks them out
        // before the conversion.
        const F4 magnitudeScaled = (F4)(bits & splat(0x7FFFFFFF)) * splat(0x1p24f);
        const I4 denormal = truncateWithin(magnitudeScaled, denormalRange);
        const I4 special = select(mantissa == splat(0), splat(0x7C00), splat(0x7C01));
        // The selects run from small to large magnitudes and later ones override earlier ones, so
        // their order matters. Below 2^-24 the result stays zero.
        I4 magnitude = select(unbiased >= splat(-24), denormal, splat(0));
        magnitude = select(unbiased >= splat(-14), normal, magnitude);
        // From 65536 upward the magnitude becomes infinity; 65535 has an unbiased exponent of 15
        // and keeps its truncated 0x7BFF.
        magnitude = select(unbiased > splat(15), splat(0x7C00), magnitude);
        magnitude = select(exponent == splat(0), splat(0), magnitude);
        // Must follow the overflow select: an exponent of 255 is also above 15 once unbiased, and
        // NaN would otherwise end up as infinity.
        magnitude = select(exponent == splat(255), special, magnitude);
        // The sign is kept for zeros, infinities and NaNs alike, so -0.0 gives 0x8000.
        storeIntegers(out, sign | magnitude);
    }
};

struct UByteToFloat {
    typedef uint8_t In;
    typedef float Out;
    static Out one(In u) { return ubyteToFloat(u); }
    static void four(const In* in, Out* out) {
        // Divides instead of multiplying by a reciprocal: 1/255 has no exact float, and the extra
        // rounding could change the last bit of some results. The same holds for 65535 in
        // UShortToFloat.
        storeFloats(out, __builtin_convertvector(loadIntegers(in), F4) / splat(255.0f));
    }
};

struct UShortToFloat {
    typedef uint16_t In;
    typedef float Out;
    static Out one(In u) { return ushortToFloat(u); }
    static void four(const In* in, Out* out) {
        storeFloats(out, __builtin_convertvector(loadIntegers(in), F4) / splat(65535.0f));
    }
};

struct ShortToFloat {
    typedef int16_t In;
    typedef float Out;
    static Out one(In s) { return shortToFloat(s); }
    static void four(const In* in, Out* out) {
        // The factor is exactly 2^-15, so multiplying gives the same bits as dividing by 32768.
        storeFloats(out, __builtin_convertvector(loadIntegers(in), F4) * splat(3.0517578125e-5f));
    }
};

struct HalfToFloat {
    typedef uint16_t In;
    typedef float Out;
    static Out one(In h) { return halfToFloat(h); }
    static void four(const In* in, Out* out) {
        const I4 half = loadIntegers(in);
        const I4 sign = (I4)((U4)(half & splat(0x8000)) << 16);
        const I4 exponent = (half >> 10) & splat(0x1F);
        const I4 mantissa = half & splat(0x3FF);
        // The mask lane is all ones when the mantissa is non-zero, so the AND yields 1: infinity
        // gives 0x7F800000 and any NaN gives 0x7F800001.
        const I4 special = splat(0x7F800000) | (splat(1) & (mantissa != splat(0)));
        // A half denormal is its mantissa times 2^-24, which is exact and a normal float unless
        // zero: 0x0001 gives 0x33800000. A mantissa of 0 gives zero bits, so zeros need no case of
        // their own.
        const I4 denormal = (I4)(__builtin_convertvector(mantissa, F4) * splat(0x1p-24f));
        // 112 is the difference between the biases 127 and 15. For 0x3C00, 15 + 112 = 127 lands in
        // the float exponent and gives 0x3F800000.
        const I4 normal = (I4)((U4)(exponent + splat(112)) << 23) | (mantissa << 13);
        I4 magnitude = select(exponent == splat(0), denormal, normal);
        magnitude = select(exponent == splat(31), special, magnitude);
        storeFloats(out, (F4)(sign | magnitude));
    }
};

// One flat loop over every component of the run, four at a time, the rest one by one.
template <typename Rule>
void convertComponents(const typename Rule::In* in, typename Rule::Out* out, size_t total) {
    size_t i = 0;
    // Comparing i + 4 with total avoids total - 4, which would wrap for runs shorter than four.
    // Nine components take two groups and one scalar step.
    for (; i + 4 <= total; i += 4) {
        Rule::four(in + i, out + i);
    }
    for (; i < total; i++) {
        out[i] = Rule::one(in[i]);
    }
}

// Treats count elements of N components as one tightly packed run, so groups of four may cross
// element boundaries: five float3 elements are 15 components. The count is widened before the
// multiplication so that the product is not formed in 32 bits.
template <typename Rule, uint32_t N>
void convertKernel(const void*, uint32_t count, const void* const* inputs, void* const* outputs,
                   const PModifierKernelContext*) {
    convertComponents<Rule>((const typename Rule::In*)inputs[0], (typename Rule::Out*)outputs[0],
                            (size_t)count * N);
}

// Reads three consecutive floats for each word written, so the input advances three times as fast
// as the output.
void packKernel(const void*, uint32_t count, const void* const* inputs, void* const* outputs,
                const PModifierKernelContext*) {
    const float* in = (const float*)inputs[0];
    uint32_t* out = (uint32_t*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        packFloat3To11_11_10(&out[i], in[3 * i], in[3 * i + 1], in[3 * i + 2]);
    }
}

// The reverse of packKernel: one word in, three consecutive floats out, with no clamping of the
// lowest field values.
void unpackKernel(const void*, uint32_t count, const void* const* inputs, void* const* outputs,
                  const PModifierKernelContext*) {
    const uint32_t* in = (const uint32_t*)inputs[0];
    float* out = (float*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        unpack11_11_10(in[i], &out[3 * i], &out[3 * i + 1], &out[3 * i + 2]);
    }
}

// One untyped stream of each data type.
constexpr PModifierStream floats[4] = {{nullptr, DATA_TYPE_FLOAT, 0},
                                       {nullptr, DATA_TYPE_FLOAT2, 0},
                                       {nullptr, DATA_TYPE_FLOAT3, 0},
                                       {nullptr, DATA_TYPE_FLOAT4, 0}};
// In each of these arrays entry n - 1 is the n-component type, which VRDX_CONVERSION relies on
// when it indexes with n - 1.
constexpr PModifierStream halves[4] = {{nullptr, DATA_TYPE_HALF, 0},
                                       {nullptr, DATA_TYPE_HALF2, 0},
                                       {nullptr, DATA_TYPE_HALF3, 0},
                                       {nullptr, DATA_TYPE_HALF4, 0}};
constexpr PModifierStream ubytes[4] = {{nullptr, DATA_TYPE_UCHAR, 0},
                                       {nullptr, DATA_TYPE_UCHAR2, 0},
                                       {nullptr, DATA_TYPE_UCHAR3, 0},
                                       {nullptr, DATA_TYPE_UCHAR4, 0}};
constexpr PModifierStream ushorts[4] = {{nullptr, DATA_TYPE_USHORT, 0},
                                        {nullptr, DATA_TYPE_USHORT2, 0},
                                        {nullptr, DATA_TYPE_USHORT3, 0},
                                        {nullptr, DATA_TYPE_USHORT4, 0}};
constexpr PModifierStream shorts[4] = {{nullptr, DATA_TYPE_SHORT, 0},
                                       {nullptr, DATA_TYPE_SHORT2, 0},
                                       {nullptr, DATA_TYPE_SHORT3, 0},
                                       {nullptr, DATA_TYPE_SHORT4, 0}};
// A single entry, since all three components travel in one word; it is an array so that its name
// can be passed as a pointer.
constexpr PModifierStream packed[1] = {{nullptr, DATA_TYPE_11_11_10, 0}};

// Ties a rule and a width to matching stream descriptors. The n used for the kernel also picks
// both streams, so the component count cannot differ between them. constinit requires constant
// initialisation, so the records are ready before any dynamic initialiser runs.
#define VRDX_CONVERSION(record, name, rule, n, from, to)                                                     \
    constinit PModifier record(name, nullptr, convertKernel<rule, n>, 1, 1, &from[n - 1], &to[n - 1], 0,     \
                               nullptr, 0)

VRDX_CONVERSION(float1ToHalf1, "Float1ToHalf1", FloatToHalf, 1, floats, halves);
VRDX_CONVERSION(float2ToHalf2, "Float2ToHalf2", FloatToHalf, 2, floats, halves);
VRDX_CONVERSION(float3ToHalf3, "Float3ToHalf3", FloatToHalf, 3, floats, halves);
VRDX_CONVERSION(float4ToHalf4, "Float4ToHalf4", FloatToHalf, 4, floats, halves);
VRDX_CONVERSION(float1ToUByte1, "Float1ToUByte1", FloatToUByte, 1, floats, ubytes);
VRDX_CONVERSION(float2ToUByte2, "Float2ToUByte2", FloatToUByte, 2, floats, ubytes);
VRDX_CONVERSION(float3ToUByte3, "Float3ToUByte3", FloatToUByte, 3, floats, ubytes);
VRDX_CONVERSION(float4ToUByte4, "Float4ToUByte4", FloatToUByte, 4, floats, ubytes);
VRDX_CONVERSION(float1ToUShort1, "Float1ToUShort1", FloatToUShort, 1, floats, ushorts);
VRDX_CONVERSION(float2ToUShort2, "Float2ToUShort2", FloatToUShort, 2, floats, ushorts);
VRDX_CONVERSION(float3ToUShort3, "Float3ToUShort3", FloatToUShort, 3, floats, ushorts);
VRDX_CONVERSION(float4ToUShort4, "Float4ToUShort4", FloatToUShort, 4, floats, ushorts);
VRDX_CONVERSION(float1ToShort1, "Float1ToShort1", FloatToShort, 1, floats, shorts);
VRDX_CONVERSION(float2ToShort2, "Float2ToShort2", FloatToShort, 2, floats, shorts);
VRDX_CONVERSION(float3ToShort3, "Float3ToShort3", FloatToShort, 3, floats, shorts);
VRDX_CONVERSION(float4ToShort4, "Float4ToShort4", FloatToShort, 4, floats, shorts);
VRDX_CONVERSION(ubyte1ToFloat1, "UByte1ToFloat1", UByteToFloat, 1, ubytes, floats);
VRDX_CONVERSION(ubyte2ToFloat2, "UByte2ToFloat2", UByteToFloat, 2, ubytes, floats);
VRDX_CONVERSION(ubyte3ToFloat3, "UByte3ToFloat3", UByteToFloat, 3, ubytes, floats);
VRDX_CONVERSION(ubyte4ToFloat4, "UByte4ToFloat4", UByteToFloat, 4, ubytes, floats);
VRDX_CONVERSION(ushort1ToFloat1, "UShort1ToFloat1", UShortToFloat, 1, ushorts, floats);
VRDX_CONVERSION(ushort2ToFloat2, "UShort2ToFloat2", UShortToFloat, 2, ushorts, floats);
VRDX_CONVERSION(ushort3ToFloat3, "UShort3ToFloat3", UShortToFloat, 3, ushorts, floats);
VRDX_CONVERSION(ushort4ToFloat4, "UShort4ToFloat4", UShortToFloat, 4, ushorts, floats);
VRDX_CONVERSION(short1ToFloat1, "Short1ToFloat1", ShortToFloat, 1, shorts, floats);
VRDX_CONVERSION(short2ToFloat2, "Short2ToFloat2", ShortToFloat, 2, shorts, floats);
VRDX_CONVERSION(short3ToFloat3, "Short3ToFloat3", ShortToFloat, 3, shorts, floats);
VRDX_CONVERSION(short4ToFloat4, "Short4ToFloat4", ShortToFloat, 4, shorts, floats);
VRDX_CONVERSION(half1ToFloat1, "Half1ToFloat1", HalfToFloat, 1, halves, floats);
VRDX_CONVERSION(half2ToFloat2, "Half2ToFloat2", HalfToFloat, 2, halves, floats);
VRDX_CONVERSION(half3ToFloat3, "Half3ToFloat3", HalfToFloat, 3, halves, floats);
VRDX_CONVERSION(half4ToFloat4, "Half4ToFloat4", HalfToFloat, 4, halves, floats);

#undef VRDX_CONVERSION

// Index 2 selects the three-component float stream, matching the three floats that packKernel
// reads per element.
constinit PModifier float3To11_11_10("Float3To11_11_10", nullptr, packKernel, 1, 1, &floats[2], packed, 0,
                                     nullptr, 0);
constinit PModifier unpack11_11_10ToFloat3("11_11_10ToFloat3", nullptr, unpackKernel, 1, 1, packed,
                                           &floats[2], 0, nullptr, 0);

// The order is relied on by isFromFloatConversion: 0 to 15 convert from float, 16 to 31 convert
// back to float, 32 packs and 33 unpacks. Moving or inserting an entry means changing that test
// too.
PModifier* const conversionModifiers[CONVERSION_MODIFIER_COUNT] = {
    &float1ToHalf1,   &float2ToHalf2,   &float3ToHalf3,    &float4ToHalf4,          &float1ToUByte1,
    &float2ToUByte2,  &float3ToUByte3,  &float4ToUByte4,   &float1ToUShort1,        &float2ToUShort2,
    &float3ToUShort3, &float4ToUShort4, &float1ToShort1,   &float2ToShort2,         &float3ToShort3,
    &float4ToShort4,  &ubyte1ToFloat1,  &ubyte2ToFloat2,   &ubyte3ToFloat3,         &ubyte4ToFloat4,
    &ushort1ToFloat1, &ushort2ToFloat2, &ushort3ToFloat3,  &ushort4ToFloat4,        &short1ToFloat1,
    &short2ToFloat2,  &short3ToFloat3,  &short4ToFloat4,   &half1ToFloat1,          &half2ToFloat2,
    &half3ToFloat3,   &half4ToFloat4,   &float3To11_11_10, &unpack11_11_10ToFloat3,
};

} // namespace

// Hands out the static table itself, with CONVERSION_MODIFIER_COUNT entries; the caller must not
// free it.
PModifier* const* getConversionModifiers() {
    return conversionModifiers;
}

// Takes a position in the table above. Index 32 is named separately because the packing conversion
// sits after the sixteen to-float entries; 33 and anything beyond the table give false.
bool isFromFloatConversion(uint32_t index) {
    return index < 16 || index == 32;
}

} // namespace VRDX
