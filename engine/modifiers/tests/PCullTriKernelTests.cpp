// Triangle culling: planes and outside codes, the kernels' facing and frustum tests, compaction and the
// index offset, for both index widths; the packet size callbacks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/startup/PModifier.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PCullTriModifiers.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/tests/ModifierTest.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/scene/math/PMatrix4.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

struct Float3 {
    float x, y, z;
};

// Vertices 0 .. 11; 5, 7, 9 and 11 are the corners of a square in z = 0 inside the unit cube, the rest far
// outside it (they must never be gathered).
std::vector<Float3> packetPositions() {
    std::vector<Float3> p(12, Float3{50.0f, 50.0f, 50.0f});
    p[5] = {0.0f, 0.0f, 0.0f};
    p[7] = {0.5f, 0.0f, 0.0f};
    p[9] = {0.0f, 0.5f, 0.0f};
    p[11] = {0.5f, 0.5f, 0.0f};
    return p;
}

// The identity view-projection (the frustum is the cube [-1, 1]) seen from (0, 0, 5).
PCullTriBlock cubeBlock(float boxLow, float boxHigh) {
    const PMatrix4 identity = PMatrix4::identity();
    const PMatrix4 camera = PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0), PVector3(0, 0, 1),
                                                             PVector3(0, 0, 5));
    PCullTriBlock block;
    buildCullTriBlock(&block, identity, camera, identity, identity, PVector3(boxLow, boxLow, -0.5f),
                      PVector3(boxHigh, boxHigh, 0.5f), true);
    return block;
}

struct Output {
    uint64_t result;
    std::vector<uint32_t> indices;
    std::vector<Float3> positions;
    std::vector<Float3> normals;
    std::vector<float> st;
};

// Runs the named culling kernel over a packet of the positions (normals (i, 0, 0), ST (i, -i)).
Output cull(const char* name, const PCullTriBlock& block, const std::vector<Float3>& positions,
            const std::vector<uint32_t>& triangles, uint32_t verticesBefore) {
    const PModifier* modifier = PModifier::findModifier(name);
    EXPECT_NE(modifier, nullptr) << name;
    const bool textured = modifier->getInputCount() == 4;
    const bool wide = modifier->getInputStream(modifier->getInputCount() - 1)->dataType == DATA_TYPE_UINT;
    const uint32_t n = (uint32_t)positions.size();
    std::vector<Float3> normals(n);
    std::vector<float> st(2 * n);
    for (uint32_t i = 0; i < n; i++) {
        normals[i] = {(float)i, 0.0f, 0.0f};
        st[2 * i] = (float)i;
        st[2 * i + 1] = -(float)i;
    }
    std::vector<uint16_t> shortIn(triangles.begin(), triangles.end());
    std::vector<uint32_t> wideIn(triangles.begin(), triangles.end());
    Output out;
    out.positions.assign(n, Float3{-1, -1, -1});
    out.normals.assign(n, Float3{-1, -1, -1});
    out.st.assign(2 * n, -1.0f);
    std::vector<uint16_t> shortOut(triangles.size() + 1, 0xEEEE);
    std::vector<uint32_t> wideOut(triangles.size() + 1, 0xEEEEEEEE);
    uint32_t sizes[3] = {};
    const uint32_t counts[4] = {n, n, textured ? n : (uint32_t)triangles.size(), (uint32_t)triangles.size()};
    modifier->getPacketSizeCallback()(nullptr, counts, sizes);
    std::vector<uint8_t> temporary(sizes[2]);
    const void* inputs[4] = {positions.data(), normals.data(), st.data(),
                             wide ? (const void*)wideIn.data() : (const void*)shortIn.data()};
    void* outputs[4] = {out.positions.data(), out.normals.data(), out.st.data(),
                        wide ? (void*)wideOut.data() : (void*)shortOut.data()};
    if (!textured) {
        inputs[2] = inputs[3];
        outputs[2] = outputs[3];
    }
    const PModifierPacketContext context = {nullptr, temporary.data(), nullptr, 0, verticesBefore};
    out.result = modifier->getPacketKernel()(&block, counts, inputs, outputs, &context);
    const uint32_t kept = (uint32_t)(out.result >> PACKET_INDEX_SHIFT);
    for (uint32_t i = 0; i < kept; i++) {
        out.indices.push_back(wide ? wideOut[i] : shortOut[i]);
    }
    return out;
}

const char* const ALL_VARIANTS[] = {"CullTriUShortWSTex",   "CullTriUIntWSTex",   "CullTriUShortLSTex",
                                    "CullTriUIntLSTex",     "CullTriUShortWSUntex", "CullTriUIntWSUntex",
                                    "CullTriUShortLSUntex", "CullTriUIntLSUntex"};

} // namespace

class CullTriTest : public ModifierTest {};

// Planes of the identity view-projection: the faces of the unit cube, normals out; bit 5 is plane 0 (x < -1).
TEST_F(CullTriTest, PlanesAndOutsideCodes) {
    float planes[6][4];
    extractFrustumPlanes(PMatrix4::identity().getData(), planes);
    const float expected[6][4] = {{-1, 0, 0, -1}, {1, 0, 0, -1}, {0, 1, 0, -1},
                                  {0, -1, 0, -1}, {0, 0, -1, -1}, {0, 0, 1, -1}};
    for (uint32_t p = 0; p < 6; p++) {
        for (uint32_t k = 0; k < 4; k++) {
            EXPECT_EQ(planes[p][k], expected[p][k]) << p << " " << k;
        }
    }
    EXPECT_EQ(classifyPoint(planes, 0, 0, 0), 0u);
    EXPECT_EQ(classifyPoint(planes, -2, 0, 0), 32u);
    EXPECT_EQ(classifyPoint(planes, 1, 0, 0), 0u) << "on the plane is inside";
    EXPECT_EQ(classifyPoint(planes, 2, 2, 2), 16u | 8u | 1u);
    // Moved by a translation of (-10, 0, 0): the right plane x = 1 becomes x = -9.
    const PMatrix4 shift = PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0), PVector3(0, 0, 1),
                                                            PVector3(-10, 0, 0));
    float moved[6][4];
    transformPlanes(planes, shift.getData(), moved);
    EXPECT_EQ(classifyPoint(moved, -8.5f, 0, 0), 16u);
    EXPECT_EQ(classifyPoint(moved, -9.5f, 0, 0), 0u);
}

// The two triangles (5, 7, 9) and (9, 7, 11) in every variant: indices 0, 1, 2, 2, 1, 3 plus the vertices
// written before, the vertices 5, 7, 9, 11 gathered with their normals and coordinates.
TEST_F(CullTriTest, KeptTrianglesAreCompacted) {
    const std::vector<Float3> positions = packetPositions();
    for (const char* name : ALL_VARIANTS) {
        const Output out = cull(name, cubeBlock(-0.5f, 0.5f), positions, {5, 7, 9, 9, 7, 11}, 100);
        EXPECT_EQ(out.result, (6ull << 32) | 4u) << name;
        EXPECT_EQ(out.indices, (std::vector<uint32_t>{100, 101, 102, 102, 101, 103})) << name;
        const uint32_t gathered[4] = {5, 7, 9, 11};
        for (uint32_t m = 0; m < 4; m++) {
            EXPECT_EQ(out.positions[m].x, positions[gathered[m]].x) << name;
            EXPECT_EQ(out.positions[m].y, positions[gathered[m]].y) << name;
            EXPECT_EQ(out.normals[m].x, (float)gathered[m]) << name;
            if (std::string(name).find("Untex") == std::string::npos) {
                EXPECT_EQ(out.st[2 * m + 1], -(float)gathered[m]) << name;
            }
        }
        EXPECT_EQ(out.positions[4].x, -1.0f) << "nothing past the gathered vertices";
    }
}

// Which triangles stay: facing away, degenerate, outside one plane with the box across it, the same with a box
// inside (facing only), indices past the packet, a count that is no multiple of 3, the 16-bit index offset.
TEST_F(CullTriTest, SelectionRules) {
    std::vector<Float3> positions = packetPositions();
    positions[0] = {1.5f, 0.0f, 0.0f}; // right of the plane x = 1
    positions[1] = {2.0f, 0.0f, 0.0f};
    positions[2] = {1.5f, 0.5f, 0.0f};
    struct Case {
        const char* what;
        const char* variant;
        float boxLow, boxHigh;
        std::vector<uint32_t> triangles;
        uint32_t verticesBefore;
        std::vector<uint32_t> indices;
        uint32_t vertices;
    };
    const Case cases[] = {
        {"facing away", "CullTriUShortWSTex", -0.5f, 0.5f, {5, 9, 7}, 0, {}, 0},
        {"degenerate kept", "CullTriUIntWSUntex", -0.5f, 0.5f, {5, 5, 7}, 0, {0, 0, 1}, 2},
        {"all outside the right plane, box across it", "CullTriUShortWSTex", 0.0f, 2.0f, {0, 1, 2}, 0, {}, 0},
        {"one vertex inside", "CullTriUShortWSTex", 0.0f, 2.0f, {5, 1, 2}, 0, {0, 1, 2}, 3},
        {"box inside: facing only", "CullTriUIntWSTex", -0.5f, 0.5f, {0, 1, 2}, 0, {0, 1, 2}, 3},
        {"index past the packet", "CullTriUShortWSTex", -0.5f, 0.5f, {5, 7, 12, 5, 7, 9}, 0, {0, 1, 2}, 3},
        {"last two indices ignored", "CullTriUIntWSTex", -0.5f, 0.5f, {5, 7, 9, 9, 7}, 0, {0, 1, 2}, 3},
        {"16-bit offset wraps", "CullTriUShortWSTex", -0.5f, 0.5f, {5, 7, 9}, 65535, {65535, 0, 1}, 3},
        {"32-bit offset does not", "CullTriUIntWSTex", -0.5f, 0.5f, {5, 7, 9}, 65535, {65535, 65536, 65537}, 3},
    };
    for (const Case& c : cases) {
        const Output out = cull(c.variant, cubeBlock(c.boxLow, c.boxHigh), positions, c.triangles, c.verticesBefore);
        EXPECT_EQ(out.indices, c.indices) << c.what;
        EXPECT_EQ((uint32_t)(out.result & PACKET_VERTEX_MASK), c.vertices) << c.what;
        EXPECT_EQ(out.result & PACKET_CALL_AGAIN, 0u) << c.what;
    }
}

// Node space: the same square seen through a node at x = 10 (its inverse world moves the camera and planes).
TEST_F(CullTriTest, NodeSpaceMovesCameraAndPlanes) {
    const PMatrix4 camera = PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0), PVector3(0, 0, 1),
                                                             PVector3(10, 0, 5));
    const PMatrix4 world = PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0), PVector3(0, 0, 1),
                                                            PVector3(10, 0, 0));
    const PMatrix4 inverse = PMatrix4::fromAxesAndTranslation(PVector3(1, 0, 0), PVector3(0, 1, 0),
                                                              PVector3(0, 0, 1), PVector3(-10, 0, 0));
    // A frustum around x = 10: the identity shifted by -10 in x.
    const PMatrix4 viewProjection = inverse;
    PCullTriBlock block;
    buildCullTriBlock(&block, viewProjection, camera, world, inverse, PVector3(-1, -1, -1), PVector3(1, 1, 1), false);
    EXPECT_EQ(block.boxMin[0], -1.0f) << "the local box";
    const Output out = cull("CullTriUShortLSTex", block, packetPositions(), {5, 7, 9, 5, 9, 7}, 0);
    EXPECT_EQ(out.indices, (std::vector<uint32_t>{0, 1, 2})) << "the facing one of the pair";

    // World space: the box around the moved corners.
    buildCullTriBlock(&block, viewProjection, camera, world, inverse, PVector3(-1, -2, -3), PVector3(1, 2, 3), true);
    EXPECT_EQ(block.boxMin[0], 9.0f);
    EXPECT_EQ(block.boxMax[0], 11.0f);
    EXPECT_EQ(block.boxMin[2], -3.0f);
    EXPECT_EQ(block.matrix[12], 0.0f) << "identity";
}

// Packet sizes: the largest stream count, the index count, 32 bytes per 8 vertices plus 16 of scratch.
TEST_F(CullTriTest, PacketSizes) {
    struct Case {
        const char* variant;
        uint32_t counts[4];
        uint32_t sizes[3];
    };
    const Case cases[] = {
        {"CullTriUShortWSTex", {10, 9, 8, 30}, {10, 30, 80}},
        {"CullTriUIntLSTex", {8, 8, 8, 12}, {8, 12, 48}},
        {"CullTriUShortWSUntex", {7, 8, 21, 0}, {8, 21, 48}},
        {"CullTriUIntLSUntex", {0, 0, 0, 0}, {0, 0, 16}},
    };
    for (const Case& c : cases) {
        uint32_t sizes[3] = {};
        PModifier::findModifier(c.variant)->getPacketSizeCallback()(nullptr, c.counts, sizes);
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(sizes[k], c.sizes[k]) << c.variant << " " << k;
        }
    }
    const PModifier* cull = PModifier::findModifier("CullTriUIntWSTex");
    EXPECT_TRUE(cull->isPacketModifier());
    EXPECT_EQ(cull->getPrimitiveType(), 4u);
    EXPECT_EQ(cull->getOutputCount(), 3u);
    EXPECT_EQ(cull->getOutputStream(0), cull->getInputStream(0));
    EXPECT_EQ(cull->getPacketIndexStream()->dataType, (uint32_t)DATA_TYPE_UINT);
}

} // namespace VRDX::Testing

namespace VRDX::Testing {

// Compile refuses index lists that leave their packet, packets too large for 16-bit vertex numbers, and
// normals whose packets are not the vertices' (the kernel reads a normal for each vertex of the packet).
TEST_F(CullTriTest, CompileRefusesIndicesPastTheirPacket) {
    struct Case {
        const char* what;
        uint32_t vertices[2]; // per packet
        uint32_t normals[2];  // per packet, a list of their own
        uint16_t badIndex;    // the last index of packet 1
        PResult expected;
    };
    const Case cases[] = {
        {"fits", {4, 3}, {4, 3}, 2, PE_NO_ERROR},
        {"index past its packet", {4, 3}, {4, 3}, 3, PE_CORRUPT_DATA},
        {"65,535 vertices in a packet", {4, 65535}, {4, 65535}, 2, PE_CORRUPT_DATA},
        {"normals out of step, as many in all", {4, 3}, {3, 4}, 2, PE_CORRUPT_DATA},
    };
    uint32_t n = 0;
    for (const Case& c : cases) {
        const std::string id = join("cull", n++);
        PRenderDataSource* source = database->createObject<PRenderDataSource>((id + "Source").c_str(), nullptr);
        ASSERT_NE(source, nullptr);
        const uint32_t total = c.vertices[0] + c.vertices[1];
        ASSERT_EQ(source->createStreams(3, false), PE_NO_ERROR);
        const struct {
            uint32_t count;
            uint32_t type;
            const PRenderDataType* meaning;
        } streams[3] = {{total, DATA_TYPE_FLOAT3, &PRenderDataType::worldVertex},
                        {total, DATA_TYPE_FLOAT3, &PRenderDataType::worldNormal},
                        {6, DATA_TYPE_USHORT, &PRenderDataType::triangleVertexIndex}};
        for (uint32_t s = 0; s < 3; s++) {
            ASSERT_EQ(source->getStream(s)->getDataBlock()->initialiseSingleStream(
                          streams[s].count, getDataTypeInfo(streams[s].type), streams[s].meaning),
                      PE_NO_ERROR);
        }
        uint16_t* indices = (uint16_t*)source->getStream(2)->getElementData();
        const uint16_t values[6] = {0, 1, 3, 0, 1, c.badIndex};
        std::memcpy(indices, values, sizeof(values));
        ASSERT_EQ(source->initialisePackets(2, 3), PE_NO_ERROR);
        const uint32_t indexCounts[2] = {3, 3};
        ASSERT_EQ(source->setPacket(0, c.vertices), PE_NO_ERROR);
        ASSERT_EQ(source->setPacket(1, indexCounts), PE_NO_ERROR);
        ASSERT_EQ(source->setPacket(2, c.normals), PE_NO_ERROR);
        ASSERT_EQ(source->setStreamPacketList(0, 0), PE_NO_ERROR);
        ASSERT_EQ(source->setStreamPacketList(1, 2), PE_NO_ERROR);
        ASSERT_EQ(source->setStreamPacketList(2, 1), PE_NO_ERROR);
        PModifierNetwork* network = makeNetwork((id + "Network").c_str(), {"CullTriUShortWSUntex"});
        ASSERT_EQ(network->build(), PE_NO_ERROR);
        PModifierNetworkInstance* instance =
            database->createObject<PModifierNetworkInstance>(id.c_str(), nullptr);
        ASSERT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        ASSERT_EQ(instance->setNetwork(network, true), PE_NO_ERROR);
        ASSERT_EQ(instance->setDynamicStreamCount(1, true), PE_NO_ERROR);
        ASSERT_EQ(instance->setDynamicStreamOutput(0, 0), PE_NO_ERROR);
        for (uint32_t i = 0; i < 3; i++) {
            ASSERT_EQ(instance->setModifierInput(i, 0, (int32_t)i), PE_NO_ERROR);
        }
        EXPECT_EQ(instance->rebuild(), c.expected) << c.what;
        delete instance;
    }
}

} // namespace VRDX::Testing
