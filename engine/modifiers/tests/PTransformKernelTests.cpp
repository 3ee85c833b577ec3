/*
 * Checks the vertex kernels and the code that builds their parameter blocks: matrices, joint
 * palettes, light blocks and the cache that shares blocks. Plain scalar functions restate the
 * kernels' arithmetic, and seeded random data goes through both; results are mostly compared by
 * bits, so the order of the operations is part of what is tested. The skinning paths for wider
 * registers are measured against the one-at-a-time path in the same way. Smaller tests with
 * hand-made numbers pin the edge cases, and the last one compares the transform modifier records
 * with a written-out table.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierModule.h"
#include "engine/modifiers/PTransformKernels.h"
#include "engine/modifiers/PTransformModifiers.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/scene/math/PRandom.h"

namespace VRDX::Testing {

namespace {

// The scalar rules, one component at a time, in the order the kernels' comments give.
namespace Scalar {

// The matrix is stored by columns, so row r is m[r], m[4 + r], m[8 + r] and m[12 + r]. The point's
// w counts as 1 and is not read, which lets the same rule serve 4-float input. The sum runs from
// left to right; grouping it otherwise can change the last bit.
void point(const float* m, const float* p, float* out) {
    for (int r = 0; r < 4; r++) {
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
}

// Leaves out the fourth column, so a translation does not move a direction. The result is not
// normalised.
void direction(const float* m, const float* v, float* out) {
    for (int r = 0; r < 3; r++) {
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
    }
}

// Transforms the point by each of the four joints first and weighs the results afterwards.
// Blending the matrices first would be the same in exact arithmetic but round differently. Joint
// 5's matrix starts at float 80 of the palette.
void skinPosition(const float* palette, const float* p, const float* w, const uint8_t* j, float* out) {
    float t[4][4];
    for (int k = 0; k < 4; k++) {
        point(palette + 16 * j[k], p, t[k]);
    }
    for (int r = 0; r < 3; r++) {
        out[r] = t[0][r] * w[0] + t[1][r] * w[1] + t[2][r] * w[2] + t[3][r] * w[3];
    }
}

// Adds up four light slots, each scaled by the cosine between the normal and the direction to the
// light. Distance cancels out, so there is no falloff. An unused slot needs no flag: its zero
// colours add nothing.
void light(const PLightBlock& block, const float* p, const float* n, float* out) {
    float used[4];
    for (int k = 0; k < 4; k++) {
        const float dx = block.x[k] - p[0];
        const float dy = block.y[k] - p[1];
        const float dz = block.z[k] - p[2];
        const float facing = dx * n[0] + dy * n[1] + dz * n[2];
        const float squared = dx * dx + dy * dy + dz * dz;
        const float f = facing * (1.0f / std::sqrt(squared));
        // At the light itself squared is 0, the reciprocal root is infinite and 0 times infinity
        // is a NaN. A comparison with a NaN is false, so the factor becomes 0 and the NaN does not
        // reach the colour.
        used[k] = f > 0.0f && squared > 0.0f ? f : 0.0f;
    }
    for (int c = 0; c < 4; c++) {
        const float sum = block.colours[0][c] * used[0] + block.colours[1][c] * used[1] +
                          block.colours[2][c] * used[2] + block.colours[3][c] * used[3];
        // Clamped from above alone, alpha like the other components; a negative sum passes
        // through.
        out[c] = sum > 1.0f ? 1.0f : sum;
    }
}

} // namespace Scalar

float randomIn(float range) {
    return randomBetween(-range, range);
}

std::vector<float> randomFloats(size_t count, float range) {
    std::vector<float> values(count);
    for (float& value : values) {
        value = randomIn(range);
    }
    return values;
}

// All sixteen values are random, the bottom row included, so a kernel that took the matrix for an
// affine one would give a different fourth component.
PMatrix4 randomMatrix() {
    PMatrix4 m;
    for (int i = 0; i < 16; i++) {
        m.getData()[i] = randomIn(2.0f);
    }
    return m;
}

// Runs a stream kernel over count elements.
void run(PModifierKernel kernel, const void* block, uint32_t count, std::vector<const void*> inputs,
         std::vector<void*> outputs) {
    PModifierKernelContext context = {nullptr, 0};
    kernel(block, count, inputs.data(), outputs.data(), &context);
}

// Comparing bits is stricter than ==, which takes 0 and -0 for equal. It stops at the first
// difference, but an ASSERT in a helper leaves just the helper: the calling test goes on, marked
// as failed.
void expectSameBits(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); i++) {
        ASSERT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
            << what << " component " << i << ": " << actual[i] << " instead of " << expected[i];
    }
}

// A light block with lights at the positions (x, y, z) and the colours.
PLightBlock lightBlock(const std::vector<PVector3>& positions, const std::vector<PVector4>& colours) {
    // Slots without a light stay zero. The block has four slots, so at most four positions may be
    // passed, with a colour for each.
    PLightBlock block = {};
    for (size_t k = 0; k < positions.size(); k++) {
        block.x[k] = positions[k].x;
        block.y[k] = positions[k].y;
        block.z[k] = positions[k].z;
        block.colours[k][0] = colours[k].x;
        block.colours[k][1] = colours[k].y;
        block.colours[k][2] = colours[k].z;
        block.colours[k][3] = colours[k].w;
    }
    return block;
}

std::vector<float> lit(const PLightBlock& block, const std::vector<float>& positions,
                       const std::vector<float>& normals) {
    // Three floats in for each vertex, four out: 6 position floats are 2 vertices and 8 colour
    // floats.
    std::vector<float> out(positions.size() / 3 * 4);
    run(lightVertices, &block, (uint32_t)(positions.size() / 3), {positions.data(), normals.data()},
        {out.data()});
    return out;
}

} // namespace

TEST(TransformKernels, MatchTheScalarRulesOnRandomData) {
    seedRandom(77);
    // 1001 is no multiple of 4, 8 or 16, so a kernel that takes several vertices a step has a
    // remainder to finish.
    const uint32_t count = 1001;
    const PMatrix4 m = randomMatrix();
    // The 4-float points get a random w, yet their expected values come from the same rule that
    // skips it.
    const std::vector<float> p3 = randomFloats(3 * count, 50.0f);
    const std::vector<float> p4 = randomFloats(4 * count, 50.0f);
    std::vector<float> expected3(3 * count), expected4(4 * count), fromP4(4 * count);
    for (uint32_t i = 0; i < count; i++) {
        Scalar::point(m.getData(), &p3[3 * i], &expected4[4 * i]);
        Scalar::direction(m.getData(), &p3[3 * i], &expected3[3 * i]);
        Scalar::point(m.getData(), &p4[4 * i], &fromP4[4 * i]);
    }
    std::vector<float> out4(4 * count), out3(3 * count);
    run(transformPoints, &m, count, {p3.data()}, {out4.data()});
    expectSameBits(out4, expected4, "transformPoints");
    run(transformDirections, &m, count, {p3.data()}, {out3.data()});
    expectSameBits(out3, expected3, "transformDirections");
    run(transformPoints4, &m, count, {p4.data()}, {out4.data()});
    expectSameBits(out4, fromP4, "transformPoints4");

    // The palette: every one of the 256 entries reachable, random weights that need not sum to 1.
    std::vector<PMatrix4> palette(JOINT_PALETTE_ENTRIES);
    for (PMatrix4& entry : palette) {
        entry = randomMatrix();
    }
    const std::vector<float> normals = randomFloats(3 * count, 1.0f);
    const std::vector<float> tangents = randomFloats(3 * count, 1.0f);
    const std::vector<float> weights = randomFloats(4 * count, 1.0f);
    std::vector<uint8_t> joints(4 * count);
    for (uint8_t& joint : joints) {
        // The cast keeps the low eight bits, so joint numbers run over the whole range from 0 to
        // 255.
        joint = (uint8_t)random15();
    }
    std::vector<float> positionsExpected(3 * count), normalsExpected(3 * count), tangentsExpected(3 * count);
    for (uint32_t i = 0; i < count; i++) {
        // Normals and tangents follow the vertex's first joint unweighted, while the position
        // blends all four.
        const float* first = palette[joints[4 * i]].getData();
        Scalar::skinPosition(palette[0].getData(), &p3[3 * i], &weights[4 * i], &joints[4 * i],
                             &positionsExpected[3 * i]);
        Scalar::direction(first, &normals[3 * i], &normalsExpected[3 * i]);
        Scalar::direction(first, &tangents[3 * i], &tangentsExpected[3 * i]);
    }
    std::vector<float> positions(3 * count), outNormals(3 * count), outTangents(3 * count);
    run(skinPositions, palette.data(), count, {p3.data(), weights.data(), joints.data()}, {positions.data()});
    expectSameBits(positions, positionsExpected, "skinPositions");
    // Cleared so that results left by the previous kernel cannot pass for this one's.
    positions.assign(3 * count, 0.0f);
    run(skinPositionsNormals, palette.data(), count,
        {p3.data(), normals.data(), weights.data(), joints.data()}, {positions.data(), outNormals.data()});
    expectSameBits(positions, positionsExpected, "skinPositionsNormals");
    expectSameBits(outNormals, normalsExpected, "skinPositionsNormals");
    outNormals.assign(3 * count, 0.0f);
    run(skinPositionsNormalsTangents, palette.data(), count,
        {p3.data(), normals.data(), tangents.data(), weights.data(), joints.data()},
        {positions.data(), outNormals.data(), outTangents.data()});
    expectSameBits(outNormals, normalsExpected, "skinPositionsNormalsTangents");
    expectSameBits(outTangents, tangentsExpected, "skinPositionsNormalsTangents");

    PLightBlock lights;
    // 28 floats fill the block: four each of x, y and z, then four colours of four.
    std::vector<float> raw = randomFloats(28, 20.0f);
    std::memcpy(&lights, raw.data(), sizeof lights);
    for (auto& colour : lights.colours) {
        for (float& c : colour) {
            // Brings the colours from -20 to 20 into 0 to 0.5. Several lights together can then
            // pass 1, so clamped and unclamped sums can both occur.
            c = std::fabs(c) / 40.0f;
        }
    }
    std::vector<float> colours(4 * count);
    for (uint32_t i = 0; i < count; i++) {
        Scalar::light(lights, &p3[3 * i], &normals[3 * i], &colours[4 * i]);
    }
    expectSameBits(lit(lights, p3, normals), colours, "lightVertices");
}

TEST(TransformKernels, ScreenTransform4fIgnoresW) {
    seedRandom(5);
    const PMatrix4 m = randomMatrix();
    const float p3[3] = {1, 2, 3};
    // The w of 0 would cancel the translation column if it were read, and the two results would
    // differ.
    const float p4[4] = {1, 2, 3, 0};
    float a[4], b[4];
    run(transformPoints, &m, 1, {p3}, {a});
    run(transformPoints4, &m, 1, {p4}, {b});
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST(TransformKernels, PositionsTakeAllFourJointsNormalsTheFirstAlone) {
    seedRandom(9);
    std::vector<PMatrix4> palette(JOINT_PALETTE_ENTRIES, PMatrix4::identity());
    for (uint32_t k = 0; k < 10; k++) {
        palette[k] = randomMatrix();
    }
    struct Case {
        float weights[4];
        uint8_t joints[4];
        uint32_t positionJoint;
        uint32_t normalJoint;
    };
    // In the first case the joints 9 have weight 0 and must leave no trace. In the second all the
    // weight lies on the second slot, so the position follows joint 3 while the normal still
    // follows joint 2, whose weight is 0.
    const Case cases[] = {
        {{1, 0, 0, 0}, {5, 9, 9, 9}, 5, 5},
        {{0, 1, 0, 0}, {2, 3, 0, 0}, 3, 2},
    };
    const float p[3] = {0.5f, -2.0f, 3.0f};
    const float n[3] = {0.0f, 0.6f, 0.8f};
    for (const Case& c : cases) {
        float position[3], normal[3], expectedPoint[4], expectedNormal[3];
        run(skinPositionsNormals, palette.data(), 1, {p, n, c.weights, c.joints}, {position, normal});
        Scalar::point(palette[c.positionJoint].getData(), p, expectedPoint);
        Scalar::direction(palette[c.normalJoint].getData(), n, expectedNormal);
        for (int r = 0; r < 3; r++) {
            // Plain equality holds because the weights are 0 and 1: one product is the value
            // itself and the others add zero.
            EXPECT_EQ(position[r], expectedPoint[r]) << r;
            EXPECT_EQ(normal[r], expectedNormal[r]) << r;
        }
    }
}

// The wide skinning paths against the one-at-a-time path, bit for bit, over run lengths that leave every
// tail (the wide paths take four, eight or sixteen vertices a step), few and many joints (up to 16, 32
// and 64 the 512-bit path permutes laid-out joints; a mix has steps of each kind and steps past them in
// one run), spread and one-hot weights, and each set of streams. The floats after each output must stay as
// they were.
TEST(TransformKernels, EveryInstructionSetSkinsToTheSameBits) {
    seedRandom(21);
    std::vector<PMatrix4> palette(JOINT_PALETTE_ENTRIES);
    for (PMatrix4& entry : palette) {
        entry = randomMatrix();
    }
    const float* block = palette[0].getData();
    // Sixteen floats are one full 512-bit register, so a last store that runs past the end lands
    // in the guard.
    const uint32_t GUARD = 16;
    const float UNTOUCHED = -12345.0f;
    struct Streams {
        bool normals, tangents;
    };
    const Streams streamSets[] = {{false, false}, {true, false}, {true, true}};
    const uint32_t MIXED = 0; // vertex i's joints below 16, 32, 64 or 256 by (i / 16) % 4
    const uint32_t jointCounts[] = {1, 3, 16, 32, 64, 256, MIXED};
    const uint32_t mixedBelow[] = {16, 32, 64, 256};
    // 40 vertices leave half a step of sixteen and 83 leave three. In the mixed case the limit
    // changes every 16 vertices, so it takes the 83 to reach all four limits in one run.
    const uint32_t longer[] = {40, 83};
    std::vector<uint32_t> counts;
    // Lengths 1 to 17 cover every remainder of steps of four, eight and sixteen, and end with one
    // full step of sixteen plus a single vertex.
    for (uint32_t count = 1; count <= 17; count++) {
        counts.push_back(count);
    }
    counts.insert(counts.end(), std::begin(longer), std::end(longer));
    for (uint32_t count : counts) {
        for (uint32_t jointCount : jointCounts) {
            for (bool oneHot : {false, true}) {
                const std::vector<float> positions = randomFloats(3 * count, 50.0f);
                const std::vector<float> normals = randomFloats(3 * count, 1.0f);
                const std::vector<float> tangents = randomFloats(3 * count, 1.0f);
                std::vector<float> weights = randomFloats(4 * count, 1.0f);
                std::vector<uint8_t> joints(4 * count);
                for (uint32_t i = 0; i < 4 * count; i++) {
                    // i counts influences, four to a vertex, so i / 64 is the vertex number over
                    // 16. Vertex 20 has influences 80 to 83, which gives 1 and joints below 32.
                    const uint32_t below = jointCount != MIXED ? jointCount : mixedBelow[(i / 64) % 4];
                    joints[i] = (uint8_t)(random15() % below);
                    if (oneHot) {
                        // Puts vertex v's weight on slot v % 4: for vertex 2, influences 8 to 11,
                        // number 10 gets the 1.
                        weights[i] = i % 4 == (i / 4) % 4 ? 1.0f : 0.0f;
                    }
                }
                for (const Streams& streams : streamSets) {
                    std::vector<float> expected[3], actual[3];
                    // Refills the outputs before each run and passes all three output pointers
                    // even when normals or tangents are absent, so that a write to a stream that
                    // was not asked for is seen. Absent inputs are null.
                    auto skinOn = [&](KernelInstructions set, std::vector<float>* out) {
                        for (int s = 0; s < 3; s++) {
                            out[s].assign(3 * count + GUARD, UNTOUCHED);
                        }
                        return skinVertices(set, block, count, positions.data(),
                                            streams.normals ? normals.data() : nullptr,
                                            streams.tangents ? tangents.data() : nullptr, weights.data(),
                                            joints.data(), out[0].data(), out[1].data(), out[2].data());
                    };
                    ASSERT_TRUE(skinOn(KernelInstructions::SCALAR, expected));
                    for (KernelInstructions set : {KernelInstructions::AVX2, KernelInstructions::AVX512}) {
                        // A false return means this instruction set was not run, and it is passed
                        // over; the one-at-a-time path must be there, as it gives the reference.
                        if (!skinOn(set, actual)) {
                            continue;
                        }
                        const std::string what =
                            "set " + std::to_string((int)set) + ", " + std::to_string(count) + " vertices, " +
                            std::to_string(jointCount) + " joints" + (oneHot ? ", one-hot" : "");
                        for (int s = 0; s < 3; s++) {
                            // The vectors include the guard floats, so this also compares what
                            // lies behind the outputs.
                            expectSameBits(actual[s], expected[s], what.c_str());
                        }
                    }
                    for (int s = 0; s < 3; s++) {
                        const bool written =
                            s == 0 || (s == 1 && streams.normals) || (s == 2 && streams.tangents);
                        // In a written stream the untouched part begins after 3 * count floats; an
                        // absent one must be untouched from the start. Looking at the reference is
                        // enough, since the other sets were compared with it bit by bit.
                        const size_t first = written ? 3 * count : 0;
                        for (size_t k = first; k < expected[s].size(); k++) {
                            ASSERT_EQ(expected[s][k], UNTOUCHED)
                                << count << " vertices, stream " << s << " at " << k;
                        }
                    }
                }
            }
        }
    }
}

// A run long enough for the 512-bit path to take a lead of vertices up to a 64-byte line of its position
// outputs: the same bits as the one-at-a-time path wherever in a line the outputs start (every lead from
// 0 to 15 vertices), with the floats around them untouched, and the same when the positions are skinned
// in place.
TEST(TransformKernels, LongRunsSkinToTheSameBitsWhereverTheirOutputsStart) {
    seedRandom(23);
    std::vector<PMatrix4> palette(JOINT_PALETTE_ENTRIES);
    for (PMatrix4& entry : palette) {
        entry = randomMatrix();
    }
    const float* block = palette[0].getData();
    // 300 vertices are 18 steps of sixteen and 12 more, before any lead is taken off.
    const uint32_t count = 300;
    const size_t LINE = 16; // floats in a 64-byte line
    const float UNTOUCHED = -12345.0f;
    const std::vector<float> positions = randomFloats(3 * count, 50.0f);
    const std::vector<float> normals = randomFloats(3 * count, 1.0f);
    const std::vector<float> tangents = randomFloats(3 * count, 1.0f);
    const std::vector<float> weights = randomFloats(4 * count, 1.0f);
    std::vector<uint8_t> joints(4 * count);
    for (uint32_t i = 0; i < 4 * count; i++) {
        // The first 2 * count influences belong to the first 150 vertices, so the run changes from
        // few joints to many halfway through.
        joints[i] = (uint8_t)(random15() % (i < 2 * count ? 64 : 256)); // steps below 64, then any
    }
    for (size_t offset = 0; offset < LINE; offset++) {
        // Each stream at offset floats past a 64-byte line (its storage a line longer, then trimmed).
        std::vector<float> storage[2][3];
        float* out[2][3];
        for (int run = 0; run < 2; run++) {
            for (int s = 0; s < 3; s++) {
                // Up to 15 floats go to reaching a line and up to 15 to the offset, so of the 48
                // spare ones at least 18 remain behind the output to catch an overrun.
                storage[run][s].assign(3 * count + 3 * LINE, UNTOUCHED);
                float* line = storage[run][s].data();
                // Moves up to the next 64-byte boundary. A buffer starting 4 floats past a line
                // moves by 12; one already on a line moves by (16 - 0) % 16 = 0, which is what the
                // outer remainder is for.
                line += (LINE - ((uintptr_t)line / sizeof(float)) % LINE) % LINE;
                out[run][s] = line + offset;
            }
        }
        const KernelInstructions sets[2] = {KernelInstructions::SCALAR, KernelInstructions::AVX512};
        bool skinned[2];
        for (int run = 0; run < 2; run++) {
            skinned[run] =
                skinVertices(sets[run], block, count, positions.data(), normals.data(), tangents.data(),
                             weights.data(), joints.data(), out[run][0], out[run][1], out[run][2]);
        }
        ASSERT_TRUE(skinned[0]);
        // The skip ends the whole test at the first offset, since the answer does not depend on
        // the offset.
        if (!skinned[1]) {
            GTEST_SKIP() << "no 512-bit registers";
        }
        auto written = [&](int run, int s) {
            return std::vector<float>(out[run][s], out[run][s] + 3 * count);
        };
        for (int s = 0; s < 3; s++) {
            const std::string what = "offset " + std::to_string(offset) + ", stream " + std::to_string(s);
            expectSameBits(written(1, s), written(0, s), what.c_str());
            for (int run = 0; run < 2; run++) {
                // Turns the output pointer back into an index, so that the floats before the
                // output are checked as well as those after it.
                const size_t first = (size_t)(out[run][s] - storage[run][s].data());
                for (size_t k = 0; k < storage[run][s].size(); k++) {
                    if (k < first || k >= first + 3 * count) {
                        ASSERT_EQ(storage[run][s][k], UNTOUCHED) << what << ", run " << run << " at " << k;
                    }
                }
            }
        }
        // In place: the positions' storage as input and output.
        for (int run = 0; run < 2; run++) {
            // The runs above overwrote these buffers with results, so the source positions are put
            // back first. With one pointer for input and output, a path must load a vertex's
            // position before it stores over it, also where a lead or a remainder meets the full
            // steps.
            std::memcpy(out[run][0], positions.data(), 3 * count * sizeof(float));
            ASSERT_TRUE(skinVertices(sets[run], block, count, out[run][0], nullptr, nullptr, weights.data(),
                                     joints.data(), out[run][0], nullptr, nullptr));
        }
        expectSameBits(written(1, 0), written(0, 0), ("in place, offset " + std::to_string(offset)).c_str());
    }
}

// Joint numbers come from the file as bytes: past the skin's joints they reach identity entries.
TEST(TransformKernels, JointNumbersPastTheSkinReadIdentity) {
    seedRandom(11);
    const PMatrix4 joints[3] = {randomMatrix(), randomMatrix(), randomMatrix()};
    const PMatrix4 inverseBinds[3] = {randomMatrix(), randomMatrix(), randomMatrix()};
    // Exactly the palette's bytes, so that a read past it is an address error.
    std::vector<uint8_t> block(JOINT_PALETTE_SIZE);
    // The joint matrices come through a callback, asked here for the skin's three joints. The
    // entries from 3 up to the palette's end must be filled in as well, because a joint byte can
    // address any of them.
    buildJointPalette(
        block.data(), 3, [&](uint32_t k) -> const PMatrix4& { return joints[k]; }, inverseBinds);
    const PMatrix4* palette = (const PMatrix4*)block.data();
    for (uint32_t k = 0; k < 3; k++) {
        // Each entry is the joint's matrix times its inverse bind matrix. Both go through the
        // 3-row form, so the random bottom rows of the inputs must not reach the palette.
        const PMatrix4 expected = PMatrix4::fromTransform3(PTransform3::multiply(
            PTransform3::fromMatrix4(joints[k]), PTransform3::fromMatrix4(inverseBinds[k])));
        EXPECT_EQ(std::memcmp(&palette[k], &expected, sizeof(PMatrix4)), 0) << k;
    }
    const PMatrix4 identity = PMatrix4::identity();
    for (uint32_t k = 3; k < JOINT_PALETTE_ENTRIES; k++) {
        ASSERT_EQ(std::memcmp(&palette[k], &identity, sizeof(PMatrix4)), 0) << k;
    }

    const float p[3] = {1.5f, -2.5f, 4.0f};
    const float n[3] = {0.0f, 1.0f, 0.0f};
    const float w[4] = {1, 0, 0, 0};
    // All four numbers lie past the three joints: 3 is the first identity entry and 255 the last
    // of the palette. With the whole weight on the first, position and normal must come back bit
    // for bit.
    const uint8_t j[4] = {200, 255, 3, 128};
    float position[3], normal[3];
    run(skinPositionsNormals, block.data(), 1, {p, n, w, j}, {position, normal});
    EXPECT_EQ(std::memcmp(position, p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(normal, n, sizeof n), 0);

    // A skin without skeleton gets identity everywhere.
    buildJointPalette(
        block.data(), 3, [&](uint32_t k) -> const PMatrix4& { return joints[k]; }, nullptr);
    // Without inverse bind matrices even the first three entries must be identity, although joint
    // matrices are offered. The block still holds the earlier palette, so an entry left unwritten
    // would show.
    for (uint32_t k = 0; k < JOINT_PALETTE_ENTRIES; k++) {
        ASSERT_EQ(std::memcmp(&palette[k], &identity, sizeof(PMatrix4)), 0) << k;
    }
}

TEST(TransformKernels, LightingClampsAtOneOnlyAndAddsNothingFromBehindOrAtTheLight) {
    const PVector4 white(0.7f, 0.7f, 0.7f, 0.7f);
    const std::vector<float> origin = {0, 0, 0};
    const std::vector<float> up = {0, 1, 0};

    // Two lights straight above give 0.7 each: (1, 1, 1, 1) after the clamp.
    const PLightBlock above = lightBlock({{0, 2, 0}, {0, 5, 0}}, {white, white});
    // The sum is 0.7 + 0.7 = 1.4 before the clamp. The distances, 2 and 5, play no part.
    EXPECT_EQ(lit(above, origin, up), (std::vector<float>{1, 1, 1, 1}));

    // Facing away from every light: nothing, alpha included.
    EXPECT_EQ(lit(above, origin, {0, -1, 0}), (std::vector<float>{0, 0, 0, 0}));

    // No lower clamp: a negative colour stays negative.
    const PLightBlock dark = lightBlock({{0, 1, 0}}, {PVector4(-0.5f, 0.25f, 2.0f, 1.0f)});
    // The light stands straight overhead, so its factor is 1 and the colour arrives as given, but
    // for the 2.0 cut to 1.
    EXPECT_EQ(lit(dark, origin, up), (std::vector<float>{-0.5f, 0.25f, 1.0f, 1.0f}));

    // At 45 degrees the factor is cos 45; no attenuation with distance.
    const PLightBlock slanted = lightBlock({{100, 100, 0}}, {PVector4(1, 1, 1, 1)});
    // The vector to the light is (100, 100, 0), so the factor is 100 / 141.42 = 0.7071. The
    // tolerance allows for the rounding of the reciprocal root.
    const std::vector<float> slantedColour = lit(slanted, origin, up);
    EXPECT_NEAR(slantedColour[0], std::sqrt(0.5f), 1e-6f);

    // A vertex exactly at a light (or at an empty slot's zero position) gets nothing from it, not a NaN.
    const PLightBlock atVertex = lightBlock({{0, 0, 0}, {0, 1, 0}}, {PVector4(1, 1, 1, 1), white});
    // The light at the vertex adds 0, which leaves the 0.7 of the one overhead.
    EXPECT_EQ(lit(atVertex, origin, up), (std::vector<float>{0.7f, 0.7f, 0.7f, 0.7f}));
    const PLightBlock empty = {};
    EXPECT_EQ(lit(empty, origin, up), (std::vector<float>{0, 0, 0, 0}));
}

TEST(ModifierBlocks, TheScreenMatrixIsViewProjectionTimesTheAffineWorld) {
    seedRandom(21);
    const PMatrix4 viewProjection = randomMatrix();
    PMatrix4 world = randomMatrix();
    // Taken before the world matrix's bottom row is changed, so the expected product cannot
    // contain the 5 written next.
    const PMatrix4 affine = PMatrix4::fromTransform3(PTransform3::fromMatrix4(world));
    world.col[0].w = 5.0f; // the bottom row of a world matrix is not read
    PMatrix4 screen;
    buildScreenMatrix(&screen, viewProjection, world);
    const PMatrix4 expected = PMatrix4::multiply(viewProjection, affine);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(screen.getData()[i], expected.getData()[i]) << i;
    }
}

TEST(ModifierBlocks, TheFourNearestLightsOrTheFirstFourInListOrder) {
    // The node's box centre is (1, 0, 0): its world moves the box's middle (0, 0, 0) there.
    PMatrix4 world = PMatrix4::identity();
    world.col[3] = PVector4(1, 0, 0, 1);
    const PVector3 min(-1, -1, -1), max(1, 1, 1);
    const float distances[6] = {9, 3, 7, 3, 1, 5}; // along y from the centre
    const auto colourOf = [](int i) { return PVector4((float)i, 0, 0, 1); };

    // The box is given in node space and moved by the world matrix. Measuring from its
    // untransformed middle would make every light here farther away by its x of 1.
    PLightSelection six(world, min, max);
    for (int i = 0; i < 6; i++) {
        // Light i carries its own number as red, so the block shows which lights were chosen and
        // in what order.
        six.add(PVector4(1, distances[i], 0, 1), colourOf(i));
    }
    PLightBlock block;
    six.write(&block, nullptr);
    // Nearest first, the earlier of two at 3 first.
    const float chosen[4] = {4, 1, 3, 5};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(block.colours[k][0], chosen[k]) << k;
        EXPECT_EQ(block.y[k], distances[(int)chosen[k]]) << k;
        EXPECT_EQ(block.x[k], 1.0f);
    }

    // With no more lights than slots there is nothing to choose, so the order stays 0, 1, 2
    // although the distances are 9, 3 and 7.
    PLightSelection three(world, min, max);
    for (int i = 0; i < 3; i++) {
        three.add(PVector4(1, distances[i], 0, 1), colourOf(i));
    }
    three.write(&block, nullptr);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(block.colours[k][0], (float)k) << "list order";
    }
    // The fourth slot still held light 5 from the write before, so this shows that write clears
    // the slots it does not fill.
    EXPECT_EQ(block.x[3], 0.0f);
    EXPECT_EQ(block.colours[3][3], 0.0f) << "an empty slot";

    // Node space: the positions through the inverse world matrix.
    PMatrix4 inverse = PMatrix4::identity();
    inverse.col[3] = PVector4(-1, 0, 0, 1);
    three.write(&block, &inverse);
    // The inverse moves x from 1 to 0 and leaves the height of 3 as it was. Passing null, as
    // above, keeps world space.
    EXPECT_EQ(block.x[0], 0.0f);
    EXPECT_EQ(block.y[1], 3.0f);

    PLightSelection none(world, min, max);
    none.write(&block, nullptr);
    const PLightBlock zero = {};
    EXPECT_EQ(std::memcmp(&block, &zero, sizeof block), 0);

    // Material colours scale every light's colour component by component; positions stay.
    three.write(&block, nullptr);
    const float color[4] = {0.5f, 2.0f, 0.0f, 1.0f};
    PLightBlock material;
    buildMaterialLightBlock(&material, block, color);
    // Compares x, y and z in one go, as the three arrays lie one after the other at the start of
    // the block.
    EXPECT_EQ(std::memcmp(material.x, block.x, 3 * sizeof block.x), 0);
    // Light 2's colour is (2, 0, 0, 1): red becomes 2 * 0.5 = 1 and alpha 1 * 1 = 1.
    EXPECT_EQ(material.colours[2][0], 1.0f);
    EXPECT_EQ(material.colours[2][3], 1.0f);
}

namespace {

// Blocks for the cache from a fixed pool, so that a test can run the pool dry.
alignas(16) uint8_t pool[5][64];
// The number of blocks handed out and the limit. They are globals because the cache takes a plain
// function, so the test sets both before it begins. The limit must not pass the pool's 5 blocks.
uint32_t taken = 0;
uint32_t available = 4;

// Ignores the size asked for: a block is 64 bytes, so a request may not be larger. Past the limit
// it answers null, as an allocator without memory would.
void* takeFromPool(size_t) {
    return taken < available ? pool[taken++] : nullptr;
}

} // namespace

// The cache keeps a block for as long as the stamp and both key pointers stay the same; a change
// in one of them builds a new block.
TEST(ModifierBlocks, OneBlockPerStampAndKeys) {
    taken = 0;
    available = 4;
    PModifierBlockCache cache(takeFromPool);
    // Just the addresses matter, as keys. The values are equal, so a comparison by value would
    // confuse node and other.
    const int node = 0, other = 0, camera = 0;
    uint32_t builds = 0;
    // Counts the builds and fills the block, so a hit shows as an unchanged count.
    const auto build = [&](void* block) { std::memset(block, (int)++builds, 64); };
    uint32_t size = 7; // holds the entry index on the way in

    const void* first = cache.prepare(1, &node, &camera, 64, &size, build);
    EXPECT_EQ(size, 64u);
    // size now holds 64 instead of 7 and the block is still found, so the entry index is not part
    // of the key.
    EXPECT_EQ(cache.prepare(1, &node, &camera, 64, &size, build), first) << "a second instance of the node";
    EXPECT_EQ(builds, 1u);
    const void* second = cache.prepare(2, &node, &camera, 64, &size, build);
    EXPECT_NE(second, first) << "a new traversal";
    EXPECT_NE(cache.prepare(2, &other, &camera, 64, &size, build), second) << "another node";
    EXPECT_NE(cache.prepare(2, &other, nullptr, 64, &size, build), nullptr) << "another camera";
    // One build each for the first call, the new stamp, the other node and the null camera. A null
    // key is allowed and differs from a real one.
    EXPECT_EQ(builds, 4u);

    // Without scratch memory: no block, size 0, and nothing remembered.
    size = 3;
    // The four builds used up the limit of 4. The build function must not be called without memory
    // to write to.
    EXPECT_EQ(cache.prepare(3, &node, &camera, 64, &size, build), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(builds, 4u);
    available = 5;
    // The same stamp and keys as in the failed call: had the failure been stored under them, null
    // would come back here too.
    EXPECT_NE(cache.prepare(3, &node, &camera, 64, &size, build), nullptr) << "tried again";
    EXPECT_EQ(size, 64u);

    // The first stamp of all is a real one: 0xFFFFFFFF is only where the cache starts.
    PModifierBlockCache fresh(PModifierBlockCache::allocateScratch);
    // A cache that took its starting stamp for a match would return an empty entry as if it were a
    // block.
    const void* scratch = fresh.prepare(0xFFFFFFFF, &node, &camera, 64, &size, build);
    EXPECT_NE(scratch, nullptr);
    EXPECT_EQ((uintptr_t)scratch % 16, 0u);
    // The allocator is shared by the whole program, so it is ended here instead of being left set
    // up for later tests.
    PScratchAllocator::get().terminate();
}

// Until the network instances and the node kinds they are drawn for exist, every prepare answers no block.
TEST(TransformModifiers, FourteenRecordsWithTheirStreamsAndPrepares) {
    struct Row {
        const char* name;
        std::vector<std::pair<const PRenderDataType*, uint32_t>> inputs;
        std::vector<std::pair<const PRenderDataType*, uint32_t>> outputs;
        uint32_t parameters;
    };
    // Pairs a stream's type by address with its format number. The records point to the same
    // static type objects, so comparing pointers is enough.
    const auto T = [](const PRenderDataType& type, uint32_t format) { return std::make_pair(&type, format); };
    // The rows stand in the order of getTransformModifiers, and other code relies on the
    // positions, such as the lookup of Skin at index 4. Normals come before weights and indices,
    // the order in which the skinning kernels take their inputs.
    const Row rows[TRANSFORM_MODIFIER_COUNT] = {
        {"ScreenTransform", {T(PRenderDataType::vertex, 2)}, {T(PRenderDataType::screenVertex, 3)}, 0},
        {"ScreenTransform4f", {T(PRenderDataType::vertex, 3)}, {T(PRenderDataType::screenVertex, 3)}, 0},
        {"objectToWorldNormals", {T(PRenderDataType::normal, 2)}, {T(PRenderDataType::worldNormal, 2)}, 0},
        {"WorldScreenTransform",
         {T(PRenderDataType::worldVertex, 2)},
         {T(PRenderDataType::screenVertex, 3)},
         0},
        {"Skin",
         {T(PRenderDataType::skinnableVertex, 2), T(PRenderDataType::skinnableNormal, 2),
          T(PRenderDataType::skinWeights, 3), T(PRenderDataType::skinIndices, 19)},
         {T(PRenderDataType::worldVertex, 2), T(PRenderDataType::worldNormal, 2)},
         0},
        {"SkinLocal",
         {T(PRenderDataType::skinnableVertex, 2), T(PRenderDataType::skinnableNormal, 2),
          T(PRenderDataType::skinWeights, 3), T(PRenderDataType::skinIndices, 19)},
         {T(PRenderDataType::vertex, 2), T(PRenderDataType::normal, 2)},
         0},
        {"SkinLocalTangent",
         {T(PRenderDataType::skinnableVertex, 2), T(PRenderDataType::skinnableNormal, 2),
          T(PRenderDataType::skinnableTangent, 2), T(PRenderDataType::skinWeights, 3),
          T(PRenderDataType::skinIndices, 19)},
         {T(PRenderDataType::vertex, 2), T(PRenderDataType::normal, 2), T(PRenderDataType::tangent, 2)},
         0},
        {"SkinVertex",
         {T(PRenderDataType::skinnableVertex, 2), T(PRenderDataType::skinWeights, 3),
          T(PRenderDataType::skinIndices, 19)},
         {T(PRenderDataType::worldVertex, 2)},
         0},
        {"SkinVertexLocal",
         {T(PRenderDataType::skinnableVertex, 2), T(PRenderDataType::skinWeights, 3),
          T(PRenderDataType::skinIndices, 19)},
         {T(PRenderDataType::vertex, 2)},
         0},
        {"BasicLight",
         {T(PRenderDataType::vertex, 2), T(PRenderDataType::normal, 2)},
         {T(PRenderDataType::color, 3)},
         0},
        {"BasicWorldLight",
         {T(PRenderDataType::worldVertex, 2), T(PRenderDataType::worldNormal, 2)},
         {T(PRenderDataType::color, 3)},
         0},
        {"BasicMaterialLight",
         {T(PRenderDataType::vertex, 2), T(PRenderDataType::normal, 2)},
         {T(PRenderDataType::color, 3)},
         1},
        {"BasicWorldMaterialLight",
         {T(PRenderDataType::worldVertex, 2), T(PRenderDataType::worldNormal, 2)},
         {T(PRenderDataType::color, 3)},
         1},
        {"SkinToScreenTransform",
         {T(PRenderDataType::skinnableVertex, 2)},
         {T(PRenderDataType::screenVertex, 3)},
         0},
    };
    PModifier* const* records = getTransformModifiers();
    for (uint32_t i = 0; i < TRANSFORM_MODIFIER_COUNT; i++) {
        const PModifier* record = records[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(record->getName(), row.name);
        // The counts must agree before the loops below index the streams by the row's sizes, so a
        // mismatch ends the test here.
        ASSERT_EQ(record->getInputCount(), row.inputs.size());
        ASSERT_EQ(record->getOutputCount(), row.outputs.size());
        for (uint32_t s = 0; s < row.inputs.size(); s++) {
            EXPECT_EQ(record->getInputStream(s)->renderDataType, row.inputs[s].first) << s;
            EXPECT_EQ(record->getInputStream(s)->dataType, row.inputs[s].second) << s;
            EXPECT_EQ(record->getInputStream(s)->writebackId, 0u);
        }
        for (uint32_t s = 0; s < row.outputs.size(); s++) {
            EXPECT_EQ(record->getOutputStream(s)->renderDataType, row.outputs[s].first) << s;
            EXPECT_EQ(record->getOutputStream(s)->dataType, row.outputs[s].second) << s;
        }
        ASSERT_EQ(record->getParameterCount(), row.parameters);
        // Just the two material lights take a parameter, the "color" that scales the lights'
        // colours.
        if (row.parameters != 0) {
            EXPECT_STREQ(record->getParameter(0)->name, "color");
            EXPECT_EQ(record->getParameter(0)->type, 1u);
            EXPECT_EQ(record->getParameter(0)->size, 2u);
        }
        EXPECT_FALSE(record->isPacketModifier());
        EXPECT_EQ(record->getStateSize(), 0u);
        ASSERT_NE(record->getPrepare(), nullptr);
        ASSERT_NE(record->getKernel(), nullptr);
        uint32_t size = 0;
        EXPECT_EQ(record->getPrepare()(1, nullptr, nullptr, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
}

} // namespace VRDX::Testing
