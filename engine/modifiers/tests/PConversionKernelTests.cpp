/*
 * Runs the conversion modifiers' kernels directly on vectors, without a network, and checks what
 * they write. Helpers look a modifier up by name, size the output and call its kernel; the tests
 * then check the declared streams, fixed results at the edges of each rule, and bulk agreement
 * with the engine's scalar routines. The bulk input mixes random bit patterns with runs over all
 * values of the small types. Results there are compared as bits, so that NaNs can match and the
 * two zeros stay distinct.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PConversionModifiers.h"
#include "engine/modifiers/PModifierModule.h"
#include "engine/core/types/PPackedFloat.h"
#include "engine/scene/math/PRandom.h"

namespace VRDX::Testing {

namespace {

// Registers the modifiers at each lookup, so that a test can run alone or in any order. A missing
// name is reported but does not stop the test, so the caller can receive null.
const PModifier* conversion(const std::string& name) {
    (void)registerBuiltInModifiers();
    const PModifier* found = PModifier::findModifier(name.c_str());
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs the named conversion's kernel over count elements of in into outComponents components.
template <typename Out, typename In>
std::vector<Out> runKernel(const std::string& name, const std::vector<In>& in, uint32_t count,
                           size_t outComponents) {
    // count is in elements, while outComponents is the size of the whole output: five Float3
    // elements packed to 11_11_10 need a count of 5 and 5 words. If the modifier is missing or
    // count is 0, the output comes back zero-filled.
    const PModifier* modifier = conversion(name);
    std::vector<Out> out(outComponents);
    if (modifier != nullptr && count != 0) {
        const void* inputs[1] = {in.data()};
        void* outputs[1] = {out.data()};
        // No state and a first element of 0. Together with the null block this is enough for these
        // kernels, whose records declare no prepare and a state size of 0.
        PModifierKernelContext context = {nullptr, 0};
        modifier->getKernel()(nullptr, count, inputs, outputs, &context);
    }
    return out;
}

// Component for component: in holds elements of n components.
template <typename Out, typename In>
std::vector<Out> convert(const std::string& name, const std::vector<In>& in, uint32_t n) {
    // Ten floats with n = 2 run as five elements and give ten results. The size of in has to be a
    // multiple of n, or the components left over are not converted.
    return runKernel<Out>(name, in, (uint32_t)(in.size() / n), in.size());
}

// Three floats go into each word, so the output is a third of the input's size.
std::vector<uint32_t> pack(const std::vector<float>& in) {
    return runKernel<uint32_t>("Float3To11_11_10", in, (uint32_t)(in.size() / 3), in.size() / 3);
}

// The reverse of pack: each word is one element and yields three floats.
std::vector<float> unpack(const std::vector<uint32_t>& in) {
    return runKernel<float>("11_11_10ToFloat3", in, (uint32_t)in.size(), in.size() * 3);
}

// Every value of T from 0 up (wrapping), at least range of them, then on until they make an odd number of
// elements of n components: the four-wide path and the one-by-one tail both run.
template <typename T> std::vector<T> everyValue(uint32_t n, size_t range) {
    // For bytes with n = 3, 256 and 257 do not divide by 3 and 258 makes 86 elements, an even
    // number, so the loop stops at 261 values, or 87 elements. The last five values are 0 to 4
    // again.
    std::vector<T> values;
    for (size_t i = 0; values.size() < range || values.size() % n != 0 || (values.size() / n) % 2 == 0; i++) {
        values.push_back((T)i);
    }
    return values;
}

// Narrow types go through the unsigned type of their own width, so that a short of -1 gives 0xFFFF
// and not a sign-extended 0xFFFFFFFF. The four-byte case copies the bits instead, since a float
// has no unsigned counterpart for make_unsigned_t.
template <typename T> uint32_t bitsOf(T value) {
    if constexpr (sizeof(T) == 4) {
        return std::bit_cast<uint32_t>(value);
    } else {
        return (uint32_t)(std::make_unsigned_t<T>)value;
    }
}

// 32 random bits from the engine's 15-bit generator.
uint32_t randomBits() {
    // The three draws cover bits 17 to 31, 2 to 16 and 0 to 14. The last is there for bits 0 and
    // 1, which the other two leave empty; where draws overlap, the exclusive or mixes them.
    return ((uint32_t)random15() << 17) ^ ((uint32_t)random15() << 2) ^ (uint32_t)random15();
}

// Floats of every class: half of them any bit pattern (NaNs, infinities, denormals, huge and tiny values),
// half of them in [-1.5, 1.5] where the normalised conversions do not just clamp, and some exact ones.
std::vector<float> randomFloats(size_t count) {
    // A fixed seed gives the same floats on each run, so a failure can be repeated.
    seedRandom(1234);
    std::vector<float> values;
    values.reserve(count);
    // Values that random draws would rarely hit: both zeros, infinities, NaNs of either sign, the
    // smallest denormals, the largest finite half (65504), and 65520, midway between it and the
    // next step, 65536.
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             std::bit_cast<float>(0xFFC00001u),
                             std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::denorm_min(),
                             65504.0f,
                             65520.0f,
                             255.0f / 255.0f,
                             32767.0f / 32768.0f};
    for (float value : special) {
        values.push_back(value);
    }
    // Even positions take random bits and odd ones the narrow range. The special values are
    // already in, so a count below 14 still returns all 14.
    while (values.size() < count) {
        values.push_back(values.size() % 2 == 0 ? std::bit_cast<float>(randomBits())
                                                : randomBetween(-1.5f, 1.5f));
    }
    return values;
}

// Every element of out equals rule applied to the same component of in, bit for bit.
template <typename Out, typename In, typename Rule>
void expectSameBits(const std::string& name, const std::vector<In>& in, const std::vector<Out>& out,
                    Rule rule) {
    // A fatal assertion leaves only this helper, not the calling test, but it keeps the loop from
    // reading past a shorter output.
    ASSERT_EQ(in.size(), out.size()) << name;
    size_t wrong = 0;
    for (size_t i = 0; i < in.size(); i++) {
        const Out expected = rule(in[i]);
        // The counter goes up only on a mismatch, because && skips it otherwise. The first five
        // are printed in full and the rest are only counted, which keeps a broken kernel from
        // flooding the log.
        if (bitsOf(expected) != bitsOf(out[i]) && wrong++ < 5) {
            ADD_FAILURE() << name << " component " << i << ": 0x" << std::hex << bitsOf(out[i])
                          << " instead of 0x" << bitsOf(expected) << " from 0x" << bitsOf(in[i]);
        }
    }
    EXPECT_EQ(wrong, 0u) << name;
}

} // namespace

// Checks the records' declarations only; no kernel runs here.
TEST(ConversionModifiers, ThirtyFourRecordsOfOneUntypedStreamEach) {
    PModifier* const* records = getConversionModifiers();
    for (uint32_t i = 0; i < CONVERSION_MODIFIER_COUNT; i++) {
        const PModifier* record = records[i];
        SCOPED_TRACE(record->getName());
        EXPECT_EQ(record->getInputCount(), 1u);
        EXPECT_EQ(record->getOutputCount(), 1u);
        EXPECT_EQ(record->getInputStream(0)->renderDataType, nullptr);
        EXPECT_EQ(record->getOutputStream(0)->renderDataType, nullptr);
        EXPECT_EQ(record->getPrepare(), nullptr);
        EXPECT_EQ(record->getParameterCount(), 0u);
        EXPECT_EQ(record->getStateSize(), 0u);
        // rfind with position 0 matches only at the start, so Half1ToFloat1 does not count as a
        // conversion from float although its name contains Float.
        const bool fromFloat = std::string(record->getName()).rfind("Float", 0) == 0;
        EXPECT_EQ(isFromFloatConversion(i), fromFloat);
        // Picks whichever side holds the plain floats. Its type number may not be above
        // DATA_TYPE_FLOAT4.
        const uint32_t floatSide =
            fromFloat ? record->getInputStream(0)->dataType : record->getOutputStream(0)->dataType;
        EXPECT_LE(floatSide, (uint32_t)DATA_TYPE_FLOAT4);
    }
    // Fixes two positions in the table, since isFromFloatConversion works from the index and
    // depends on the order of the records.
    EXPECT_STREQ(records[0]->getName(), "Float1ToHalf1");
    EXPECT_STREQ(records[16]->getName(), "UByte1ToFloat1");
    EXPECT_EQ(conversion("Float3ToUShort3")->getOutputStream(0)->dataType, (uint32_t)DATA_TYPE_USHORT3);
    EXPECT_EQ(conversion("Half2ToFloat2")->getInputStream(0)->dataType, (uint32_t)DATA_TYPE_HALF2);
    EXPECT_EQ(conversion("Float3To11_11_10")->getOutputStream(0)->dataType, (uint32_t)DATA_TYPE_11_11_10);
    EXPECT_EQ(conversion("11_11_10ToFloat3")->getOutputStream(0)->dataType, (uint32_t)DATA_TYPE_FLOAT3);
}

TEST(ConversionModifiers, EdgeCasesOfEachRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FromFloat {
        const char* name;
        float in;
        uint32_t out; // the result's bits
    };
    // Unsigned results scale by the type's maximum and drop the fraction: 0.999 * 255 = 254.7
    // gives 254, and 0.5 * 65535 gives 32767. Shorts scale by 32768, so -0.25 gives -8192
    // (0xE000), while 1.0 would be 32768 and is clamped to 32767. NaN goes to the lower end of the
    // range, 0 or 0x8000. For halves, 70000 becomes infinity (0x7C00), NaN becomes 0x7C01, and
    // 2^-25, half of the smallest denormal, becomes 0.
    const FromFloat fromFloat[] = {
        {"Float1ToUByte1", -0.2f, 0},        {"Float1ToUByte1", 0.999f, 254},
        {"Float1ToUByte1", 1.7f, 255},       {"Float1ToUByte1", nan, 0},
        {"Float1ToUByte1", 0.5f, 127},       {"Float1ToUByte1", 1.0f, 255},
        {"Float1ToUShort1", 0.5f, 32767},    {"Float1ToUShort1", 1.0f, 65535},
        {"Float1ToUShort1", nan, 0},         {"Float1ToShort1", -1.0f, 0x8000},
        {"Float1ToShort1", -1.5f, 0x8000},   {"Float1ToShort1", 0.99999f, 32767},
        {"Float1ToShort1", 0.25f, 8192},     {"Float1ToShort1", 1.0f, 32767},
        {"Float1ToShort1", 0.5f, 16384},     {"Float1ToShort1", nan, 0x8000},
        {"Float1ToShort1", -0.25f, 0xE000},  {"Float1ToHalf1", 1.0f, 0x3C00},
        {"Float1ToHalf1", 65504.0f, 0x7BFF}, {"Float1ToHalf1", 70000.0f, 0x7C00},
        {"Float1ToHalf1", 1.0004f, 0x3C00},  {"Float1ToHalf1", 6.1e-5f, 0x03FF},
        {"Float1ToHalf1", 0x1p-24f, 0x0001}, {"Float1ToHalf1", 0x1p-25f, 0},
        {"Float1ToHalf1", -0.0f, 0x8000},    {"Float1ToHalf1", nan, 0x7C01},
    };
    for (const FromFloat& c : fromFloat) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.in));
        // Four copies and one more: the four-wide path and the one-by-one tail give the same.
        const std::vector<float> in(5, c.in);
        const std::string name(c.name);
        std::vector<uint32_t> out;
        // The output type follows from the name. "Short1" is also found inside "UShort1", hence
        // the extra exclusion; UShort and Half results both fall through to the 16-bit unsigned
        // case.
        if (name.find("UByte") != std::string::npos) {
            for (uint8_t v : convert<uint8_t>(name, in, 1)) {
                out.push_back(v);
            }
        } else if (name.find("Short1") != std::string::npos && name.find("UShort") == std::string::npos) {
            // Through uint16_t first, so that -32768 compares as 0x8000 and not as 0xFFFF8000.
            for (int16_t v : convert<int16_t>(name, in, 1)) {
                out.push_back((uint16_t)v);
            }
        } else {
            for (uint16_t v : convert<uint16_t>(name, in, 1)) {
                out.push_back(v);
            }
        }
        EXPECT_EQ(out, std::vector<uint32_t>(5, c.out));
    }

    // Shorts divide by 32768 in both directions, so -1 is reached exactly but the largest value is
    // 32767 / 32768, just under 1.
    EXPECT_EQ(convert<float>("Short1ToFloat1", std::vector<int16_t>{-32768, 32767}, 1),
              (std::vector<float>{-1.0f, 0.999969482421875f}));
    // Bytes divide by 255, which makes both ends exact: 51 / 255 = 0.2.
    EXPECT_EQ(convert<float>("UByte1ToFloat1", std::vector<uint8_t>{0, 255, 51}, 1),
              (std::vector<float>{0.0f, 1.0f, 0.2f}));
    // In order: the smallest denormal (2^-24), infinity, a negative NaN, negative zero and one.
    const std::vector<float> halves =
        convert<float>("Half1ToFloat1", std::vector<uint16_t>{0x0001, 0x7C00, 0xFC01, 0x8000, 0x3C00}, 1);
    EXPECT_EQ(halves[0], 5.9604645e-8f);
    EXPECT_EQ(halves[1], std::numeric_limits<float>::infinity());
    // A NaN is unequal even to itself, so its class and sign are tested instead of its value.
    EXPECT_TRUE(std::isnan(halves[2]) && std::signbit(halves[2]));
    // Compared as bits because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(halves[3]), 0x80000000u);
    EXPECT_EQ(halves[4], 1.0f);

    // x sits in the low 11 bits, y in the next 11 and z in the top 10, each as a signed number. 1
    // gives 1023, -1 gives -1023 (2048 - 1023 = 0x401), and 0.5 * 511 = 255.5 drops its fraction
    // to 255.
    const std::vector<uint32_t> packed = pack({1, -1, 0.5f});
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0] & 0x7FF, 1023u);
    EXPECT_EQ((packed[0] >> 11) & 0x7FF, 0x401u);
    EXPECT_EQ(packed[0] >> 22, 255u);
    // z does not come back as 0.5, because the fraction dropped in packing is lost: 255 / 511 is
    // about 0.499.
    EXPECT_EQ(unpack(packed), (std::vector<float>{1.0f, -1.0f, 255.0f / 511.0f}));
    // 0x400 is -1024, one step beyond the code for -1. Unpacking does not clamp it, so the result
    // lies slightly below -1.
    const std::vector<float> lowest = unpack({0x400});
    EXPECT_EQ(lowest[0], -1024.0f / 1023.0f);
    EXPECT_FLOAT_EQ(lowest[0], -1.0009775f);
}

// A million floats of every class through each from-float kernel, n = 1 to 4, and every 16-bit value back,
// against the scalar routines.
TEST(ConversionModifiers, KernelsGiveTheScalarRoutinesBits) {
    const std::vector<float> floats = randomFloats(1000003);
    for (uint32_t n = 1; n <= 4; n++) {
        // A whole number of elements, odd so that the one-by-one tail runs too.
        const size_t elements = floats.size() / n % 2 == 1 ? floats.size() / n : floats.size() / n - 1;
        // Of the 1000003 floats, n = 3 allows 333334 elements, which is even, so 333333 are used;
        // n = 2 allows 500001, already odd, and keeps them all.
        const std::vector<float> in(floats.begin(), floats.begin() + (ptrdiff_t)(elements * n));
        const std::string suffix = std::to_string(n);
        // The expected value comes from the scalar routine applied to one component at a time, so
        // n changes only how the kernel walks the data, not what each component should become.
        expectSameBits("Float" + suffix + "ToHalf" + suffix, in,
                       convert<uint16_t>("Float" + suffix + "ToHalf" + suffix, in, n), floatToHalf);
        expectSameBits("Float" + suffix + "ToUByte" + suffix, in,
                       convert<uint8_t>("Float" + suffix + "ToUByte" + suffix, in, n), floatToUByte);
        expectSameBits("Float" + suffix + "ToUShort" + suffix, in,
                       convert<uint16_t>("Float" + suffix + "ToUShort" + suffix, in, n), floatToUShort);
        expectSameBits("Float" + suffix + "ToShort" + suffix, in,
                       convert<int16_t>("Float" + suffix + "ToShort" + suffix, in, n), floatToShort);

        // Halves and unsigned shorts share one set of inputs, as both are read as 16 unsigned
        // bits. Shorts need their own signed vector, where the values past 32767 wrap to the
        // negative ones.
        const std::vector<uint16_t> every = everyValue<uint16_t>(n, 65536);
        const std::vector<int16_t> everyShort = everyValue<int16_t>(n, 65536);
        const std::vector<uint8_t> everyByte = everyValue<uint8_t>(n, 256);
        expectSameBits("Half" + suffix + "ToFloat" + suffix, every,
                       convert<float>("Half" + suffix + "ToFloat" + suffix, every, n), halfToFloat);
        expectSameBits("UShort" + suffix + "ToFloat" + suffix, every,
                       convert<float>("UShort" + suffix + "ToFloat" + suffix, every, n), ushortToFloat);
        expectSameBits("Short" + suffix + "ToFloat" + suffix, everyShort,
                       convert<float>("Short" + suffix + "ToFloat" + suffix, everyShort, n), shortToFloat);
        expectSameBits("UByte" + suffix + "ToFloat" + suffix, everyByte,
                       convert<float>("UByte" + suffix + "ToFloat" + suffix, everyByte, n), ubyteToFloat);
    }

    // 1000003 / 3 gives 333334 whole triples, and the one float left over is dropped.
    const size_t words = floats.size() / 3;
    const std::vector<float> triples(floats.begin(), floats.begin() + (ptrdiff_t)(words * 3));
    const std::vector<uint32_t> packed = pack(triples);
    ASSERT_EQ(packed.size(), words);
    for (size_t i = 0; i < words; i++) {
        uint32_t expected = 0;
        packFloat3To11_11_10(&expected, triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]);
        // Stops at the first difference, unlike expectSameBits, and prints the index of the word.
        ASSERT_EQ(packed[i], expected) << i;
    }
    // Unpacks the words just checked, so it covers the codes that packing produced and not every
    // 32-bit pattern; the lowest code, 0x400, is tried by itself in the edge cases.
    const std::vector<float> unpacked = unpack(packed);
    for (size_t i = 0; i < words; i++) {
        float x, y, z;
        unpack11_11_10(packed[i], &x, &y, &z);
        ASSERT_EQ(std::bit_cast<uint32_t>(unpacked[3 * i]), std::bit_cast<uint32_t>(x));
        ASSERT_EQ(std::bit_cast<uint32_t>(unpacked[3 * i + 1]), std::bit_cast<uint32_t>(y));
        ASSERT_EQ(std::bit_cast<uint32_t>(unpacked[3 * i + 2]), std::bit_cast<uint32_t>(z));
    }
}

} // namespace VRDX::Testing
