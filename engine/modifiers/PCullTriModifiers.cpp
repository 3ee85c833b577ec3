/*
 * Culls packets of indexed triangles on the CPU and compacts the vertices that survive. A prepare
 * function fills one PCullTriBlock per node and camera through buildCullTriBlock; cullTriangles
 * then reads that block for each packet, moves the camera and the planes into the space of the
 * vertices, filters the triangles and renumbers what is left with compactIndices. The size
 * callbacks bound the output and reserve the scratch tables the kernel needs, so the two must
 * change together. The stream tables and modifier records at the end bind the kernel's variants to
 * their data types.
 */
#include "engine/modifiers/PCullTriModifiers.h"

#include <cmath>
#include <cstring>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierBlocks.h"
#include "engine/modifiers/PModifierSceneAccess.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

// Each plane is the fourth matrix row plus or minus one of the first three, which is positive
// inside the clip volume. With the identity matrix, plane 0 starts as (1, 0, 0, 1) and leaves as
// (-1, 0, 0, -1), so x = -2 has distance +1 and is outside.
void extractFrustumPlanes(const float v[16], float planes[6][4]) {
    // Row r of the column-major matrix is v[r], v[4 + r], v[8 + r], v[12 + r].
    auto row = [&](uint32_t r, uint32_t k) { return v[4 * k + r]; };
    // sign and rows are read in parallel and fix the plane order, and through it the bit order of
    // classifyPoint. The second row has minus before plus, unlike the first and third.
    const int sign[6] = {+1, -1, -1, +1, +1, -1};
    const uint32_t rows[6] = {0, 0, 1, 1, 2, 2};
    for (uint32_t p = 0; p < 6; p++) {
        for (uint32_t k = 0; k < 4; k++) {
            planes[p][k] = sign[p] > 0 ? row(3, k) + row(rows[p], k) : row(3, k) - row(rows[p], k);
        }
        const float length = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] +
                                       planes[p][2] * planes[p][2]);
        // The negative scale does two jobs: it makes the normal unit length, which transformPlanes
        // relies on, and turns it from pointing in to pointing out.
        const float scale = -1.0f / length;
        for (uint32_t k = 0; k < 4; k++) {
            planes[p][k] *= scale;
        }
    }
}

uint32_t classifyPoint(const float planes[6][4], float x, float y, float z) {
    uint32_t code = 0;
    for (uint32_t p = 0; p < 6; p++) {
        const float distance = planes[p][0] * x + planes[p][1] * y + planes[p][2] * z + planes[p][3];
        // A point exactly on the plane counts as inside. With the identity matrix's planes, (-2,
        // 0, 0) is outside plane 0 alone and gives 1 << 5 = 32.
        if (distance > 0.0f) {
            code |= 1u << (5 - p);
        }
    }
    return code;
}

// Moves each plane as a point on it plus its normal. Plane (1, 0, 0, -5) under a translation of 2
// along x gives the point (5, 0, 0), then (7, 0, 0), and the result (1, 0, 0, -7).
void transformPlanes(const float planes[6][4], const float m[16], float out[6][4]) {
    for (uint32_t p = 0; p < 6; p++) {
        const float a = planes[p][0];
        const float b = planes[p][1];
        const float c = planes[p][2];
        const float d = planes[p][3];
        // -d times the normal lies on the plane only while the normal has unit length, so the
        // input must come normalised as extractFrustumPlanes leaves it.
        const float q[3] = {-d * a, -d * b, -d * c};
        float moved[3];
        float normal[3];
        for (uint32_t r = 0; r < 3; r++) {
            moved[r] = m[r] * q[0] + m[4 + r] * q[1] + m[8 + r] * q[2] + m[12 + r];
            // The normal is a direction and takes no translation. It is not normalised again: a
            // uniform scale s multiplies the distances by s x s, which leaves the signs that
            // classifyPoint tests as they were.
            normal[r] = m[r] * a + m[4 + r] * b + m[8 + r] * c;
        }
        out[p][0] = normal[0];
        out[p][1] = normal[1];
        out[p][2] = normal[2];
        out[p][3] = -(normal[0] * moved[0] + normal[1] * moved[1] + normal[2] * moved[2]);
    }
}

// Rewrites the indices in place. For 7, 3, 7, 5 the indices become 0, 1, 0, 2, list becomes 7, 3,
// 5 and the result is 3. list needs room for as many entries as there are distinct vertices, at
// most vertexCount.
template <typename Index>
uint32_t compactIndices(Index* indices, uint32_t count, uint32_t vertexCount, uint16_t* list, uint16_t* remap) {
    for (uint32_t i = 0; i < vertexCount; i++) {
        // 0xFFFF marks a vertex not met yet, so no new number may take that value.
        remap[i] = 0xFFFF;
    }
    uint32_t next = 0;
    for (uint32_t i = 0; i < count; i++) {
        // Only the low 16 bits of an index count, the same mask cullTriangles applies before its
        // range check; the two must agree or remap could be read out of bounds.
        const uint16_t vertex = (uint16_t)(indices[i] & 0xFFFF);
        if (remap[vertex] == 0xFFFF) {
            remap[vertex] = (uint16_t)next;
            list[next++] = vertex;
        }
        indices[i] = (Index)remap[vertex];
    }
    return next;
}

// The template body lives in this source file, so other files can link only against the two index
// types instantiated here.
template uint32_t compactIndices<uint16_t>(uint16_t*, uint32_t, uint32_t, uint16_t*, uint16_t*);
template uint32_t compactIndices<uint32_t>(uint32_t*, uint32_t, uint32_t, uint16_t*, uint16_t*);

void buildCullTriBlock(PCullTriBlock* block, const PMatrix4& viewProjection, const PMatrix4& cameraWorld,
                       const PMatrix4& nodeWorld, const PMatrix4& inverseWorld, const PVector3& boundsMin,
                       const PVector3& boundsMax, bool worldSpace) {
    // The fourth column of the camera's world matrix is its translation. The w is kept because
    // cullTriangles multiplies the matrix's translation column by it.
    const PVector4& position = cameraWorld.getCol(3);
    block->camera[0] = position.x;
    block->camera[1] = position.y;
    block->camera[2] = position.z;
    block->camera[3] = position.w;
    extractFrustumPlanes(viewProjection.getData(), block->planes);
    if (worldSpace) {
        std::memcpy(block->matrix, PMatrix4::identity().getData(), sizeof(block->matrix));
        // The empty box starts inverted, so the first corner replaces both ends.
        PVector3 low(INFINITY, INFINITY, INFINITY);
        PVector3 high(-INFINITY, -INFINITY, -INFINITY);
        // Bits 0, 1 and 2 of k choose min or max for x, y and z: k = 0 is the max corner, k = 7
        // the min corner, k = 1 has min x with max y and z. All eight are needed because a
        // rotation can make any of them the extreme.
        for (uint32_t k = 0; k < 8; k++) {
            const PVector3 corner((k & 1) ? boundsMin.x : boundsMax.x, (k & 2) ? boundsMin.y : boundsMax.y,
                                  (k & 4) ? boundsMin.z : boundsMax.z);
            const PVector4 p = nodeWorld.transformPoint(corner);
            low = PVector3(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
            high = PVector3(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
        }
        const float box[2][4] = {{low.x, low.y, low.z, 1.0f}, {high.x, high.y, high.z, 1.0f}};
        std::memcpy(block->boxMin, box[0], sizeof(block->boxMin));
        std::memcpy(block->boxMax, box[1], sizeof(block->boxMax));
    } else {
        // Here the vertices stay in node space, so the kernel needs the world-to-node matrix to
        // bring the camera and planes to them, and the local box can be used untransformed.
        std::memcpy(block->matrix, inverseWorld.getData(), sizeof(block->matrix));
        const float box[2][4] = {{boundsMin.x, boundsMin.y, boundsMin.z, 1.0f},
                                 {boundsMax.x, boundsMax.y, boundsMax.z, 1.0f}};
        std::memcpy(block->boxMin, box[0], sizeof(block->boxMin));
        std::memcpy(block->boxMax, box[1], sizeof(block->boxMax));
    }
    block->winding = 0;
}

namespace {

// Shared body of both prepare functions. A missing node, a missing view-projection or a failed
// scratch allocation gives a null block with size 0.
const void* prepareCullTri(const PModifierNetworkInstance* instance, const PNode* camera, uint32_t* size,
                           bool worldSpace) {
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    const PMatrix4* viewProjection = PModifierSceneAccess::getViewProjection(camera);
    PCullTriBlock* block = node != nullptr && viewProjection != nullptr
                               ? (PCullTriBlock*)PModifierBlockCache::allocateScratch(sizeof(PCullTriBlock))
                               : nullptr;
    if (block == nullptr) {
        *size = 0;
        return nullptr;
    }
    const PMatrix4* inverseWorld = PModifierSceneAccess::getInverseWorldMatrix(node);
    PMatrix4 inverse;
    // When no inverse is stored with the node, it is derived from the world matrix. The local
    // variable may hold it because buildCullTriBlock copies the matrix into the block before this
    // function returns.
    if (inverseWorld == nullptr) {
        inverse = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(node->getWorldMatrix()));
        inverseWorld = &inverse;
    }
    buildCullTriBlock(block, *viewProjection, camera->getWorldMatrix(), node->getWorldMatrix(), *inverseWorld,
                      node->getBoundsMin(), node->getBoundsMax(), worldSpace);
    *size = sizeof(PCullTriBlock);
    return block;
}

const void* prepareWorldSpace(uint32_t, PModifierNetworkInstance* instance, const PNode* camera, uint32_t* size) {
    return prepareCullTri(instance, camera, size, true);
}

const void* prepareLocalSpace(uint32_t, PModifierNetworkInstance* instance, const PNode* camera, uint32_t* size) {
    return prepareCullTri(instance, camera, size, false);
}

// Reserves the two uint16_t tables of the kernel, list and remap: 4 bytes per vertex, so 32 per
// started group of eight, plus 16. For 10 vertices that is 2 x 32 + 16 = 80 bytes, of which the
// tables use 40.
void scratchFor(uint32_t sizes[3]) {
    sizes[2] = ((sizes[0] + 7) / 8) * 32 + 16;
}

// Culling only removes, so the input counts are upper bounds for the output: sizes[0] is the
// largest of the three vertex stream counts and sizes[1] the index count. scratchFor reads
// sizes[0] and must come last.
void texturedSizes(const void* const*, const uint32_t* c, uint32_t sizes[3]) {
    const uint32_t most = c[0] > c[1] ? c[0] : c[1];
    sizes[0] = most > c[2] ? most : c[2];
    sizes[1] = c[3];
    scratchFor(sizes);
}

// The same bounds without the texture coordinates, which moves the index count from c[3] to c[2].
void untexturedSizes(const void* const*, const uint32_t* c, uint32_t sizes[3]) {
    sizes[0] = c[0] > c[1] ? c[0] : c[1];
    sizes[1] = c[2];
    scratchFor(sizes);
}

// Laid directly over the float3 streams, so it has to stay three packed floats of 12 bytes.
struct Float3 {
    float x, y, z;
};

// Makes two passes: the first writes the original indices of surviving triangles to the index
// output, the second compacts them and gathers the vertices they use. Textured adds the coordinate
// stream and shifts the index stream from slot 2 to slot 3.
template <typename Index, bool Textured>
uint64_t cullTriangles(const void* constants, const uint32_t* counts, const void* const* inputs, void* const* outputs,
                       const PModifierPacketContext* context) {
    const PCullTriBlock& block = *(const PCullTriBlock*)constants;
    constexpr uint32_t INDEX_INPUT = Textured ? 3 : 2;
    constexpr uint32_t INDEX_OUTPUT = Textured ? 3 : 2;
    const uint32_t vertexCount = counts[0];
    const Float3* positions = (const Float3*)inputs[0];
    const Index* triangles = (const Index*)inputs[INDEX_INPUT];
    Index* out = (Index*)outputs[INDEX_OUTPUT];
    // One or two leftover indices are ignored: 7 indices make 2 triangles.
    const uint32_t triangleCount = counts[INDEX_INPUT] / 3;

    const float* m = block.matrix;
    const float* c = block.camera;
    // Moving the camera and six planes once per packet spares transforming every vertex.
    float eye[3];
    for (uint32_t r = 0; r < 3; r++) {
        eye[r] = m[r] * c[0] + m[4 + r] * c[1] + m[8 + r] * c[2] + m[12 + r] * c[3];
    }
    float planes[6][4];
    transformPlanes(block.planes, m, planes);
    // The OR of all eight corner codes is zero only when the whole box is inside every plane. The
    // frustum is convex, so triangles within that box need no plane test of their own.
    uint32_t boxCode = 0;
    for (uint32_t k = 0; k < 8; k++) {
        boxCode |= classifyPoint(planes, (k & 1) ? block.boxMin[0] : block.boxMax[0],
                                 (k & 2) ? block.boxMin[1] : block.boxMax[1], (k & 4) ? block.boxMin[2] : block.boxMax[2]);
    }
    const float sign = block.winding == 0 ? 1.0f : -1.0f;

    uint32_t kept = 0;
    for (uint32_t t = 0; t < triangleCount; t++) {
        const uint32_t i0 = (uint32_t)(triangles[3 * t] & 0xFFFF);
        const uint32_t i1 = (uint32_t)(triangles[3 * t + 1] & 0xFFFF);
        const uint32_t i2 = (uint32_t)(triangles[3 * t + 2] & 0xFFFF);
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
            continue;
        }
        const Float3 a = positions[i0];
        const Float3 b = positions[i1];
        const Float3 cc = positions[i2];
        const float u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        const float v[3] = {cc.x - b.x, cc.y - b.y, cc.z - b.z};
        // This is (a - b) x (c - b), which points away from the side where a, b, c run
        // counter-clockwise. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and the eye at (0, 0,
        // 5), n is (0, 0, -1) and facing is 5, so the triangle stays.
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float facing = ((a.x - eye[0]) * n[0] + (a.y - eye[1]) * n[1] + (a.z - eye[2]) * n[2]) * sign;
        // Written as a negated >= so that a NaN result drops the triangle too, while zero keeps
        // it.
        if (!(facing >= 0.0f)) {
            continue;
        }
        // The AND leaves a bit only if all three vertices are outside the same plane. Codes 32,
        // 33, 32 give 32 and drop the triangle; codes 32, 16, 32 give 0 and keep it, since it may
        // still cross the frustum.
        if (boxCode != 0 && (classifyPoint(planes, a.x, a.y, a.z) & classifyPoint(planes, b.x, b.y, b.z) &
                             classifyPoint(planes, cc.x, cc.y, cc.z)) != 0) {
            continue;
        }
        out[kept++] = triangles[3 * t];
        out[kept++] = triangles[3 * t + 1];
        out[kept++] = triangles[3 * t + 2];
    }
    if (kept == 0) {
        return 0;
    }
    // list and remap share the scratch memory, each vertexCount entries long; this split is what
    // scratchFor sizes.
    uint16_t* list = (uint16_t*)context->temporary;
    uint16_t* remap = list + vertexCount;
    const uint32_t vertices = compactIndices(out, kept, vertexCount, list, remap);
    const Float3* normals = (const Float3*)inputs[1];
    Float3* outPositions = (Float3*)outputs[0];
    Float3* outNormals = (Float3*)outputs[1];
    for (uint32_t i = 0; i < vertices; i++) {
        outPositions[i] = positions[list[i]];
        outNormals[i] = normals[list[i]];
    }
    if constexpr (Textured) {
        const float* st = (const float*)inputs[2];
        float* outST = (float*)outputs[2];
        for (uint32_t i = 0; i < vertices; i++) {
            outST[2 * i] = st[2 * list[i]];
            outST[2 * i + 1] = st[2 * list[i] + 1];
        }
    }
    // The offset is added only after compaction, which needs packet-local numbers. With 100
    // vertices already written, local index 2 becomes 102.
    for (uint32_t i = 0; i < kept; i++) {
        out[i] = (Index)(out[i] + (Index)context->verticesBefore);
    }
    // Index count above PACKET_INDEX_SHIFT, vertex count below it; kept is widened first so the
    // shift happens in 64 bits.
    return ((uint64_t)kept << PACKET_INDEX_SHIFT) | vertices;
}

// Each table serves as inputs and outputs: the outputs are its first entries.
constexpr PModifierStream worldShortTex[] = {{&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0},
                                             {&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0},
                                             {&PRenderDataType::st, DATA_TYPE_FLOAT2, 0},
                                             {&PRenderDataType::triangleVertexIndex, DATA_TYPE_USHORT, 0}};
// The entry order is the slot order the kernel indexes by: positions, normals, coordinates, then
// triangle indices.
constexpr PModifierStream worldIntTex[] = {{&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0},
                                           {&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0},
                                           {&PRenderDataType::st, DATA_TYPE_FLOAT2, 0},
                                           {&PRenderDataType::triangleVertexIndex, DATA_TYPE_UINT, 0}};
constexpr PModifierStream localShortTex[] = {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0},
                                             {&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0},
                                             {&PRenderDataType::st, DATA_TYPE_FLOAT2, 0},
                                             {&PRenderDataType::triangleVertexIndex, DATA_TYPE_USHORT, 0}};
constexpr PModifierStream localIntTex[] = {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0},
                                           {&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0},
                                           {&PRenderDataType::st, DATA_TYPE_FLOAT2, 0},
                                           {&PRenderDataType::triangleVertexIndex, DATA_TYPE_UINT, 0}};
constexpr PModifierStream worldShort[] = {{&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0},
                                          {&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0},
                                          {&PRenderDataType::triangleVertexIndex, DATA_TYPE_USHORT, 0}};
constexpr PModifierStream worldInt[] = {{&PRenderDataType::worldVertex, DATA_TYPE_FLOAT3, 0},
                                        {&PRenderDataType::worldNormal, DATA_TYPE_FLOAT3, 0},
                                        {&PRenderDataType::triangleVertexIndex, DATA_TYPE_UINT, 0}};
constexpr PModifierStream localShort[] = {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0},
                                          {&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0},
                                          {&PRenderDataType::triangleVertexIndex, DATA_TYPE_USHORT, 0}};
constexpr PModifierStream localInt[] = {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0},
                                        {&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0},
                                        {&PRenderDataType::triangleVertexIndex, DATA_TYPE_UINT, 0}};
// The index output is described apart from the vertex outputs; the kernel finds it in the slot
// right after them.
constexpr PModifierStream shortIndex[] = {{&PRenderDataType::vertexIndex, DATA_TYPE_USHORT, 0}};
constexpr PModifierStream intIndex[] = {{&PRenderDataType::vertexIndex, DATA_TYPE_UINT, 0}};

constexpr uint32_t TRIANGLES = 4;

// In each record the prepare function must match the space of the stream table, and the template
// arguments must match its index type and its texture entry, because the kernel casts the raw
// pointers without checking.
constinit PModifier cullShortWSTex("CullTriUShortWSTex", prepareWorldSpace, cullTriangles<uint16_t, true>, 4, 3,
                                   worldShortTex, worldShortTex, shortIndex, 0, nullptr, texturedSizes, TRIANGLES,
                                   0, 0);
constinit PModifier cullIntWSTex("CullTriUIntWSTex", prepareWorldSpace, cullTriangles<uint32_t, true>, 4, 3,
                                 worldIntTex, worldIntTex, intIndex, 0, nullptr, texturedSizes, TRIANGLES, 0, 0);
constinit PModifier cullShortLSTex("CullTriUShortLSTex", prepareLocalSpace, cullTriangles<uint16_t, true>, 4, 3,
                                   localShortTex, localShortTex, shortIndex, 0, nullptr, texturedSizes, TRIANGLES,
                                   0, 0);
constinit PModifier cullIntLSTex("CullTriUIntLSTex", prepareLocalSpace, cullTriangles<uint32_t, true>, 4, 3,
                                 localIntTex, localIntTex, intIndex, 0, nullptr, texturedSizes, TRIANGLES, 0, 0);
// The untextured records go with 3 inputs, 2 outputs and untexturedSizes; the textured size
// callback would read a fourth count.
constinit PModifier cullShortWS("CullTriUShortWSUntex", prepareWorldSpace, cullTriangles<uint16_t, false>, 3, 2,
                                worldShort, worldShort, shortIndex, 0, nullptr, untexturedSizes, TRIANGLES, 0, 0);
constinit PModifier cullIntWS("CullTriUIntWSUntex", prepareWorldSpace, cullTriangles<uint32_t, false>, 3, 2,
                              worldInt, worldInt, intIndex, 0, nullptr, untexturedSizes, TRIANGLES, 0, 0);
constinit PModifier cullShortLS("CullTriUShortLSUntex", prepareLocalSpace, cullTriangles<uint16_t, false>, 3, 2,
                                localShort, localShort, shortIndex, 0, nullptr, untexturedSizes, TRIANGLES, 0, 0);
constinit PModifier cullIntLS("CullTriUIntLSUntex", prepareLocalSpace, cullTriangles<uint32_t, false>, 3, 2,
                              localInt, localInt, intIndex, 0, nullptr, untexturedSizes, TRIANGLES, 0, 0);

PModifier* const cullTriModifiers[CULLTRI_MODIFIER_COUNT] = {
    &cullShortWSTex, &cullIntWSTex, &cullShortLSTex, &cullIntLSTex,
    &cullShortWS,    &cullIntWS,    &cullShortLS,    &cullIntLS,
};

} // namespace

PModifier* const* getCullTriModifiers() {
    return cullTriModifiers;
}

} // namespace VRDX
