#pragma once

#include <cstdint>

#include "engine/core/startup/PModifier.h"
#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

class PNode;

/*
===============================================================================

    The triangle culling modifiers

    Eight packet modifiers that keep, of each packet of indexed triangles,
    those that face the camera and do not lie wholly outside one frustum
    plane, and emit only the vertices those triangles use, renumbered in
    order of first use, with the kept indices (plus the vertices already
    written by the process call) for a triangle list:

    CullTriUShortWSTex     WorldVertex, WorldNormal float3, ST float2,
    CullTriUIntWSTex       TriangleVertexIndex ushort (uint) -> the first
                           three, VertexIndex ushort (uint); world space
    CullTriUShortLSTex     Vertex, Normal, ST, TriangleVertexIndex ...;
    CullTriUIntLSTex       node space
    CullTriUShortWSUntex   as above without ST
    CullTriUIntWSUntex
    CullTriUShortLSUntex
    CullTriUIntLSUntex

    Their block (PCullTriBlock, 212 bytes) holds the camera position, the
    six frustum planes of the camera's view-projection (normals of unit
    length pointing out), the matrix from world space into the vertices'
    space and the node's box in that space. A point is outside a plane at
    a strictly positive distance; facing keeps a zero (degenerate) normal.
    The per-vertex plane test runs only for a node whose box reaches
    outside some plane. An index past its packet's vertices drops its
    triangle (compile refuses such data before it gets here).

        const PModifier* cull = PModifier::findModifier("CullTriUShortWSTex");

===============================================================================
*/

struct PCullTriBlock {
    float camera[4];
    float planes[6][4];
    float matrix[16]; // column-major, world space to the vertices' space
    float boxMin[4];
    float boxMax[4];
    uint32_t winding; // 0 keeps triangles facing the camera; else the facing test is reversed
};
static_assert(sizeof(PCullTriBlock) == 212);

const uint32_t CULLTRI_MODIFIER_COUNT = 8;
PModifier* const* getCullTriModifiers();

// The six planes (a, b, c, d) of a column-major view-projection, normalised, normals pointing out.
void extractFrustumPlanes(const float viewProjection[16], float planes[6][4]);
// Bit 5 for plane 0 down to bit 0 for plane 5: set when the point lies outside that plane.
uint32_t classifyPoint(const float planes[6][4], float x, float y, float z);
// The planes moved by a column-major matrix into another space.
void transformPlanes(const float planes[6][4], const float matrix[16], float out[6][4]);
// Renumbers count indices densely in order of first use; list gets the packet vertex of each new number,
// remap (vertexCount entries) is the work table. Indices must be below vertexCount. Returns the vertices.
template <typename Index>
uint32_t compactIndices(Index* indices, uint32_t count, uint32_t vertexCount, uint16_t* list, uint16_t* remap);
// The block for a node and camera: world space (box around the transformed local box, identity matrix) or
// node space (the node's inverse world matrix, its local box).
void buildCullTriBlock(PCullTriBlock* block, const PMatrix4& viewProjection, const PMatrix4& cameraWorld,
                       const PMatrix4& nodeWorld, const PMatrix4& inverseWorld, const PVector3& boundsMin,
                       const PVector3& boundsMax, bool worldSpace);

} // namespace VRDX
