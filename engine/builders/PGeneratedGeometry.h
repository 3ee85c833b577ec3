#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PDatabase;
class PRenderDataSource;
class PSegmentSet;
struct PStreamTypeId;

namespace Extra {

/*
===============================================================================

    Generated geometry

    Simple geometry built in code: a render data source or a one-segment
    segment set from a list of stream descriptions, and from that a box, a
    cylinder, a sphere, a floor quad and a full-screen triangle. Each
    stream gets a data block of its own; the shapes have 16-bit indices
    ("ushort") of triangles, and sizes are half extents (a box of size 1
    spans -1 .. 1). Triangles turn counter-clockwise seen from outside.

    Every shape is a new set named from its base name ("cubeSegmentSet",
    "cylinderSegmentSet", "sphereSegmentSet", "floorSegmentSet",
    "@@fullscreenSegmentSet") made unique in the database, so repeated
    calls make further sets; its one segment is a source named from
    "source". The set belongs to the database. A failure makes nothing and
    answers null with the code in result (PE_INVALID_VALUE for a shape
    that has no triangles, or more vertices than 16-bit indices reach).

        PSegmentSet* ball = Extra::createSphereSegmentSet(database, 1.0f, 0, 0, 12, 24, &result);
        PSegmentSet* screen = Extra::createFullscreenSegmentSet(database, 1.0f, 1.0f, &result, false);

    Vertex layouts ("Vertex", "Normal", "ST", "Color", "ScreenVertex"
    are the render types):

        box, cylinder, sphere   float3 Vertex, float3 Normal, float2 ST
        floor                   float3 Vertex, float2 ST, float4 Color
        full-screen triangle    float3 ScreenVertex, float2 ST, no indices

===============================================================================
*/

// A data source under the name with streamCount streams, each in a block of vertexCount elements of its
// description's data type (a built-in id, or one registered at run time) and render type, on sub-stream 0;
// with an index count an index source from "indexSource" of indexFormat (a data type id) and the primitive,
// else the primitive on the source itself. PE_NULL_POINTER for no database, name or descriptions;
// PE_INVALID_VALUE (with a vertex count) for a data type that does not exist or a null render type;
// PE_RESOURCE_UNAVAILABLE when the index source cannot be made; the failures of the steps. Nothing stays
// behind on failure.
PRenderDataSource* createRenderDataSource(PDatabase* database, const char* name, uint32_t vertexCount,
                                          uint32_t indexCount, uint32_t indexFormat, uint32_t primitive,
                                          uint32_t streamCount, const PStreamTypeId* streamDescriptions,
                                          PResult* result);

// A segment set under the name whose one segment is such a source, named from "source".
PSegmentSet* createSegmentSet(PDatabase* database, const char* name, uint32_t vertexCount,
                              uint32_t indexCount, uint32_t indexFormat, uint32_t primitive,
                              uint32_t streamCount, const PStreamTypeId* streamDescriptions, PResult* result);

// A box of six faces of (n + 1)^2 vertices each, 36 n^2 indices; sizeY and sizeZ of 0 take sizeX. n = 0
// answers PE_INVALID_VALUE.
PSegmentSet* createCubeSegmentSet(PDatabase* database, float sizeX, float sizeY, float sizeZ,
                                  uint32_t subdivisions, PResult* result);

// A cylinder along y from -halfHeight to halfHeight: rings + 1 rows of segments + 1 side vertices, top row
// first; capped adds a fan around a centre at each end, over the end rows or, with separateCaps, over rings
// of their own with the caps' normals. radiusX of 0 takes halfHeight, radiusZ of 0 takes radiusX. rings or
// segments 0 answer PE_INVALID_VALUE.
PSegmentSet* createCylinderSegmentSet(PDatabase* database, bool capped, bool separateCaps, float halfHeight,
                                      float radiusX, float radiusZ, uint32_t rings, uint32_t segments,
                                      PResult* result);

// A sphere of stacks + 1 rings of slices + 1 vertices from the top pole to the bottom one, 6 slices
// (stacks - 1) indices; radiusY and radiusZ of 0 take radiusX. Fewer than 2 stacks or 0 slices answer
// PE_INVALID_VALUE.
PSegmentSet* createSphereSegmentSet(PDatabase* database, float radiusX, float radiusY, float radiusZ,
                                    uint32_t stacks, uint32_t slices, PResult* result);

// A quad on y = 0 from (-halfX, -halfZ) to (halfX, halfZ) facing up, texture coordinates (0, 0) to
// (repeatU, repeatV), white.
PSegmentSet* createFloorSegmentSet(PDatabase* database, float halfX, float halfZ, float repeatU,
                                   float repeatV, PResult* result);

// One triangle covering the screen square [-1, 1]^2 at depth 1, which it maps onto [0, maxU] x [0, maxV]:
// (0, 0) at the bottom-left corner, or at the top-left one with originAtTop (v then grows downwards).
PSegmentSet* createFullscreenSegmentSet(PDatabase* database, float maxU, float maxV, PResult* result,
                                        bool originAtTop);

} // namespace Extra

} // namespace VRDX
