/*
 * Builds render geometry in code: vertex streams with their data blocks, optional index sources,
 * and sets of one segment around them. A shape function settles its vertex and index totals and
 * hands makeShape a writer; makeShape goes through createSegmentSet and createRenderDataSource to
 * get the arrays, lets the writer fill them, then has the index range computed. The totals must
 * match what the writer stores, since the writers do no bounds checks. An object under
 * construction sits in an owner that deletes it on an early return and lets go only once the next
 * holder has it.
 */
#include "engine/builders/PGeneratedGeometry.h"

#include <cmath>
#include <memory>

#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/internal/PUniqueObject.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/interface/PPrimitive.h"

namespace VRDX::Extra {

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float PI = 3.14159265358979323846f;
constexpr uint64_t MAX_USHORT_VERTICES = 65536; // 16-bit indices reach vertices 0 .. 65535

// A source made here goes with the blocks made for its streams (the database keeps blocks otherwise).
void deleteSourceAndBlocks(PRenderDataSource* source) {
    // The blocks are collected before the source goes, because they are reached through its
    // streams. No two streams may share a block: the list is not checked for duplicates, and the
    // last loop deletes each entry.
    PArray<PDataBlock*> blocks;
    for (uint32_t i = 0; i < source->getStreamCount(); i++) {
        const PRenderStream* stream = source->getStream(i);
        if (stream != nullptr && stream->getDataBlock() != nullptr && !blocks.push(stream->getDataBlock())) {
            break; // without memory the rest stay in the database, unreferenced
        }
    }
    delete source; // its streams release their block links first
    for (PDataBlock* block : blocks) {
        delete block;
    }
}

// Deleter of SourceOwner. A plain delete of the source would leave its blocks behind in the
// database.
struct DeleteSourceAndBlocks {
    void operator()(PRenderDataSource* source) const { deleteSourceAndBlocks(source); }
};
struct DestroySet {
    void operator()(PSegmentSet* set) const {
        (void)destroySegmentSet(set); // fails only for null, which the owner never holds
    }
};
typedef std::unique_ptr<PRenderDataSource, DeleteSourceAndBlocks> SourceOwner;
typedef std::unique_ptr<PSegmentSet, DestroySet> SetOwner;

// The arrays of a generated set's one segment.
struct ShapeArrays {
    // One pointer per entry of the shape's stream table, in table order. makeShape fills the first
    // streamCount and leaves the rest null, so a table can have at most three entries.
    float* streams[3];
    // Stays null for a shape made without indices, whose writer must not touch it.
    uint16_t* indices;
};

// Float streams of the shapes.
const PStreamTypeId SOLID_STREAMS[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                       {DATA_TYPE_FLOAT3, &PRenderDataType::normal},
                                       {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
// The position in a table is the index in ShapeArrays::streams, so a table and its writer must
// agree: here texture coordinates are stream 1 and the colour stream 2, while SOLID_STREAMS has
// normals at 1 and texture coordinates at 2. The types must all be made of floats, because
// makeShape casts the data to float pointers.
const PStreamTypeId FLOOR_STREAMS[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                       {DATA_TYPE_FLOAT2, &PRenderDataType::st},
                                       {DATA_TYPE_FLOAT4, &PRenderDataType::color}};
const PStreamTypeId SCREEN_STREAMS[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::screenVertex},
                                        {DATA_TYPE_FLOAT2, &PRenderDataType::st}};

// A new set named from base with triangles of 16-bit indices; write fills its arrays, after which the index
// range is computed. Null, with the code, when the counts do not fit or any step fails.
template <typename Write>
PSegmentSet* makeShape(PDatabase* database, const char* base, uint64_t vertexCount, uint64_t indexCount,
                       const PStreamTypeId* streams, uint32_t streamCount, PResult* result, Write write) {
    // A caller may pass no result; the local then takes its place, so that the steps below can
    // store and test codes without null checks.
    PResult local = PE_NO_ERROR;
    result = result != nullptr ? result : &local;
    if (database == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    // These limits make the casts to 32 bits below lossless and keep each index within 16 bits. A
    // box of 103 subdivisions has 6 * 104 * 104 = 64896 vertices and passes; 104 subdivisions give
    // 6 * 105 * 105 = 66150 and are refused.
    if (vertexCount == 0 || vertexCount > MAX_USHORT_VERTICES || indexCount > UINT32_MAX) {
        *result = PE_INVALID_VALUE;
        return nullptr;
    }
    PUniqueName name(database, "%s", base);
    if (name.getName() == nullptr) {
        *result = name.getResult();
        return nullptr;
    }
    // From here each return but the last destroys the set again.
    SetOwner set(createSegmentSet(database, name.getName(), (uint32_t)vertexCount, (uint32_t)indexCount,
                                  DATA_TYPE_USHORT, PRIMITIVE_TRIANGLES, streamCount, streams, result));
    if (set == nullptr) {
        return nullptr;
    }
    // createSegmentSet succeeds only with segment 0 set and a block behind each stream, so this
    // chain is followed without null checks; the data pointer itself is still tested.
    PRenderDataSource* source = set->getSegment(0);
    ShapeArrays arrays = {};
    for (uint32_t i = 0; i < streamCount; i++) {
        arrays.streams[i] = (float*)source->getStream(i)->getDataBlock()->getData();
        if (arrays.streams[i] == nullptr) {
            *result = PE_NOT_INITIALIZED; // a block without local data
            return nullptr;
        }
    }
    PRenderIndexSource* indices = source->getIndexSource();
    // There is no index source when indexCount was 0, as for the full-screen triangle.
    if (indices != nullptr) {
        arrays.indices = (uint16_t*)indices->getIndices();
        if (arrays.indices == nullptr) {
            *result = PE_NOT_INITIALIZED;
            return nullptr;
        }
    }
    // The arrays must be filled before updateIndexRange, which works on the indices stored here.
    write(arrays);
    if (indices != nullptr) {
        *result = indices->updateIndexRange();
        if (*result != PE_NO_ERROR) {
            return nullptr;
        }
    }
    *result = PE_NO_ERROR;
    // The set leaves its owner only here, after the last step that can fail.
    return set.release();
}

void put3(float* at, float x, float y, float z) {
    at[0] = x;
    at[1] = y;
    at[2] = z;
}

void put2(float* at, float s, float t) {
    at[0] = s;
    at[1] = t;
}

// Which of the row r and the column c each other axis of a box face takes: for face f (axis f / 2, sign - for
// even f and + for odd f) ROW_AXIS[f] gets r and COLUMN_AXIS[f] gets c, so that the face turns outward.
const uint32_t ROW_AXIS[6] = {1, 2, 2, 0, 0, 1};
// The column axis crossed with the row axis gives the outward direction of the face. Face 1 has
// column y and row z, and y x z = +x; face 0 has them swapped and gives -x. Changing an entry in
// one table without the other breaks this.
const uint32_t COLUMN_AXIS[6] = {2, 1, 0, 2, 1, 0};

// The box: face f (axis f / 2, sign - for even f and + for odd f) has (n + 1)^2 vertices, row r and column
// c of the face at r step - size and c step - size on the axes ROW_AXIS[f] and COLUMN_AXIS[f], which turn
// the face outward; texture coordinates (r / n, c / n).
void writeBox(const ShapeArrays& out, uint32_t n, const float size[3]) {
    float step[3];
    for (uint32_t k = 0; k < 3; k++) {
        // The full extent over n steps: size 1 with n = 2 gives a step of 1 and coordinates -1, 0
        // and 1.
        step[k] = 2.0f * size[k] / (float)n;
    }
    // Faces share no vertices, because each needs its own normal along the box edges. With n = 1
    // that makes 4 vertices a face and 24 in all.
    const uint32_t side = n + 1;
    uint32_t vertex = 0;
    uint32_t index = 0;
    for (uint32_t f = 0; f < 6; f++) {
        const uint32_t axis = f / 2;
        const float sign = f % 2 == 0 ? -1.0f : 1.0f;
        for (uint32_t r = 0; r <= n; r++) {
            for (uint32_t c = 0; c <= n; c++, vertex++) {
                float position[3];
                float normal[3] = {0.0f, 0.0f, 0.0f};
                // The face axis, ROW_AXIS[f] and COLUMN_AXIS[f] are three different axes for each
                // f, so these three assignments fill the whole position, which starts
                // uninitialised.
                position[axis] = sign * size[axis];
                position[ROW_AXIS[f]] = (float)r * step[ROW_AXIS[f]] - size[ROW_AXIS[f]];
                position[COLUMN_AXIS[f]] = (float)c * step[COLUMN_AXIS[f]] - size[COLUMN_AXIS[f]];
                normal[axis] = sign;
                put3(out.streams[0] + 3 * vertex, position[0], position[1], position[2]);
                put3(out.streams[1] + 3 * vertex, normal[0], normal[1], normal[2]);
                put2(out.streams[2] + 2 * vertex, (float)r / (float)n, (float)c / (float)n);
            }
        }
        // Faces lie one after another in the streams: with n = 1, face 2 starts at vertex 8.
        const uint32_t first = f * side * side;
        for (uint32_t r = 0; r < n; r++) {
            for (uint32_t c = 0; c < n; c++) {
                const uint32_t v = first + r * side + c;
                // Two triangles a cell: v + 1 is one step along the column axis, v + side one step
                // along the row axis. For n = 1, face 0 gets 0, 1, 2 and 1, 3, 2. Both turn the
                // same way, and the axis tables are chosen for this order.
                for (uint32_t t : {v, v + 1, v + side, v + 1, v + side + 1, v + side}) {
                    out.indices[index++] = (uint16_t)t;
                }
            }
        }
    }
}

// Parameters already resolved by createCylinderSegmentSet: zero radii are replaced there, and
// separateCaps is set only together with capped. writeCylinder uses the fields as they are.
struct Cylinder {
    bool capped;
    bool separateCaps;
    float halfHeight;
    float radiusX;
    float radiusZ;
    uint32_t rings;
    uint32_t segments;
};

// The side rows from the top down, then the two cap centres and, with separate caps, a top and a bottom
// ring; the side quads, then the caps' fans.
void writeCylinder(const ShapeArrays& out, const Cylinder& shape) {
    float* positions = out.streams[0];
    float* normals = out.streams[1];
    float* st = out.streams[2];
    const uint32_t segments = shape.segments;
    const uint32_t rings = shape.rings;
    // A row has one point more than there are segments. The last repeats the position of the first
    // but has texture coordinate 1 instead of 0; sharing one vertex would run the texture
    // backwards across the last segment.
    const uint32_t row = segments + 1;
    const float step = TWO_PI / (float)segments;
    uint32_t vertex = 0;
    for (uint32_t r = 0; r <= rings; r++) {
        // A halfHeight of 1 with 2 rings gives rows at y = 1, 0 and -1.
        const float y = shape.halfHeight - 2.0f * shape.halfHeight * (float)r / (float)rings;
        for (uint32_t i = 0; i <= segments; i++, vertex++) {
            const float a = i == segments ? 0.0f : (float)i * step; // the last point closes the row exactly
            const float s = std::sin(a);
            const float c = std::cos(a);
            put3(positions + 3 * vertex, s * shape.radiusX, y, c * shape.radiusZ);
            // The normal of an ellipse follows (s / radiusX, c / radiusZ), not the position. With
            // radii 2 and 1 and s = c, the position points along (2, 1) but the normal along (1,
            // 2). Only for equal radii are the two the same direction.
            const float nx = s / shape.radiusX;
            const float nz = c / shape.radiusZ;
            const float length = std::sqrt(nx * nx + nz * nz);
            put3(normals + 3 * vertex, nx / length, 0.0f, nz / length);
            put2(st + 2 * vertex, (float)i / (float)segments, (float)r / (float)rings);
        }
    }
    uint32_t index = 0;
    for (uint32_t r = 0; r < rings; r++) {
        for (uint32_t i = 0; i < segments; i++) {
            // a is a point of the upper row and b the one below it. With 8 segments the first quad
            // has a = 0 and b = 9 and gives the triangles 1, 0, 10 and 0, 9, 10, counter-clockwise
            // from outside.
            const uint32_t a = r * row + i;
            const uint32_t b = a + row;
            for (uint32_t t : {a + 1, a, b + 1, a, b, b + 1}) {
                out.indices[index++] = (uint16_t)t;
            }
        }
    }
    // The counts for an open cylinder cover nothing beyond the side, so no more may be written.
    if (!shape.capped) {
        return;
    }
    // vertex now stands just past the side rows. With 8 segments and 1 ring these are 2 * 9 = 18
    // vertices, so the centres become 18 and 19.
    const uint32_t top = vertex++;
    const uint32_t bottom = vertex++;
    put3(positions + 3 * top, 0.0f, shape.halfHeight, 0.0f);
    put3(normals + 3 * top, 0.0f, 1.0f, 0.0f);
    put2(st + 2 * top, 0.5f, 0.0f);
    put3(positions + 3 * bottom, 0.0f, -shape.halfHeight, 0.0f);
    put3(normals + 3 * bottom, 0.0f, -1.0f, 0.0f);
    put2(st + 2 * bottom, 0.5f, 1.0f);
    // Without separate caps the fans reuse the first and last side rows, whose vertices keep the
    // normals of the side.
    uint32_t topRing = 0;
    uint32_t bottomRing = rings * row;
    if (shape.separateCaps) {
        // Rings of their own, so that the caps have their own normals and coordinates.
        topRing = vertex;
        // In the example of 8 segments and 1 ring, the top ring starts at 20 and the bottom one at
        // 29 and ends at 37. That is 38 vertices, the total createCylinderSegmentSet asked for.
        bottomRing = vertex + row;
        for (uint32_t k = 0; k < 2; k++) {
            const uint32_t from = k == 0 ? 0 : rings * row;
            const uint32_t to = k == 0 ? topRing : bottomRing;
            for (uint32_t i = 0; i <= segments; i++) {
                // Copying the side's positions instead of computing them again makes the cap edge
                // meet the side exactly.
                const float* p = positions + 3 * (from + i);
                put3(positions + 3 * (to + i), p[0], p[1], p[2]);
                put3(normals + 3 * (to + i), 0.0f, k == 0 ? 1.0f : -1.0f, 0.0f);
                put2(st + 2 * (to + i), (float)i / (float)segments, k == 0 ? 0.0f : 1.0f);
            }
        }
    }
    for (uint32_t i = 0; i < segments; i++) {
        // The bottom fan takes its ring points in reverse order, because the angle runs the other
        // way round when seen from below.
        for (uint32_t t : {top, topRing + i, topRing + i + 1, bottom, bottomRing + i + 1, bottomRing + i}) {
            out.indices[index++] = (uint16_t)t;
        }
    }
}

// Rings from the top pole (polar angle 0) to the bottom one, each of slices + 1 points closing on the exact
// first one; the pole rings repeat their pole. The first and last stacks have one triangle a slice.
void writeSphere(const ShapeArrays& out, const float radius[3], uint32_t stacks, uint32_t slices) {
    const float step = TWO_PI / (float)slices;
    const uint32_t row = slices + 1;
    uint32_t vertex = 0;
    for (uint32_t s = 0; s <= stacks; s++) {
        const float p = (float)s * PI / (float)stacks;
        // The poles get exact values, since the sine of a rounded PI is not exactly 0 and would
        // leave the bottom ring as a tiny circle instead of one point.
        const float ringRadius = s == 0 || s == stacks ? 0.0f : std::sin(p);
        const float height = s == 0 ? 1.0f : s == stacks ? -1.0f : std::cos(p);
        for (uint32_t i = 0; i <= slices; i++, vertex++) {
            const float a = i == slices ? 0.0f : (float)i * step;
            const float x = ringRadius * std::sin(a);
            const float z = ringRadius * std::cos(a);
            put3(out.streams[0] + 3 * vertex, x * radius[0], height * radius[1], z * radius[2]);
            put3(out.streams[1] + 3 * vertex, x, height, z);
            put2(out.streams[2] + 2 * vertex, (float)i / (float)slices, (float)s / (float)stacks);
        }
    }
    uint32_t index = 0;
    for (uint32_t s = 0; s < stacks; s++) {
        for (uint32_t i = 0; i < slices; i++) {
            const uint32_t a = s * row + i;
            const uint32_t b = a + row;
            // In the first stack a and a + 1 both lie on the top pole, so this triangle would have
            // no area.
            if (s != 0) {
                for (uint32_t t : {a + 1, a, b + 1}) {
                    out.indices[index++] = (uint16_t)t;
                }
            }
            // In the last stack b and b + 1 both lie on the bottom pole. With 12 stacks and 24
            // slices, 24 * (2 * 12 - 2) = 528 triangles remain, which are the 1584 indices
            // createSphereSegmentSet counts.
            if (s != stacks - 1) {
                for (uint32_t t : {a, b, b + 1}) {
                    out.indices[index++] = (uint16_t)t;
                }
            }
        }
    }
}

} // namespace

PRenderDataSource* createRenderDataSource(PDatabase* database, const char* name, uint32_t vertexCount,
                                          uint32_t indexCount, uint32_t indexFormat, uint32_t primitive,
                                          uint32_t streamCount, const PStreamTypeId* streamDescriptions,
                                          PResult* result) {
    PResult local = PE_NO_ERROR;
    result = result != nullptr ? result : &local;
    if (database == nullptr || name == nullptr || streamDescriptions == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    // The descriptions are all checked before anything is created, so a bad one leaves nothing to
    // undo.
    if (vertexCount != 0) {
        for (uint32_t i = 0; i < streamCount; i++) {
            if (getDataTypeInfo(streamDescriptions[i].dataTypeId) == nullptr ||
                streamDescriptions[i].renderType == nullptr) {
                *result = PE_INVALID_VALUE;
                return nullptr;
            }
        }
    }
    // Holds the index source until the data source takes it over, so that a failure in between
    // deletes it.
    POwner<PRenderIndexSource> indices;
    if (indexCount != 0) {
        indices.reset(createUniqueObject<PRenderIndexSource>(database, "indexSource", result));
        // Whatever code the creation stored is replaced by this one.
        if (indices == nullptr) {
            *result = PE_RESOURCE_UNAVAILABLE;
            return nullptr;
        }
        *result = indices->initialise(getDataTypeInfo(indexFormat), indexCount, primitive);
        if (*result != PE_NO_ERROR) {
            return nullptr;
        }
    }
    // A failure from here on deletes the source together with the blocks of its streams, including
    // those already set up.
    SourceOwner source(database->createObject<PRenderDataSource>(name, result));
    if (source == nullptr) {
        return nullptr;
    }
    if (indices != nullptr) {
        source->setIndexSource(indices.get());
        (void)indices.release(); // owned by the source
    } else {
        // The primitive is kept in one place: an index source received it in initialise, and only
        // a source without one holds it itself.
        source->setPrimitive(primitive);
    }
    *result = source->createStreams(streamCount, false);
    if (*result != PE_NO_ERROR) {
        return nullptr;
    }
    for (uint32_t i = 0; i < streamCount; i++) {
        PRenderStream* stream = source->getStream(i);
        PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
        if (block == nullptr) {
            *result = PE_NOT_INITIALIZED;
            return nullptr;
        }
        // Sub-stream 0 is the one bound below, so the block must have it.
        if (block->getStreamCount() == 0) {
            *result = PE_OUT_OF_RANGE;
            return nullptr;
        }
        *result = block->initialiseSingleStream(
            vertexCount, getDataTypeInfo(streamDescriptions[i].dataTypeId), streamDescriptions[i].renderType);
        // The stream is bound only after its block has been laid out; a failure of either step
        // reaches the check below.
        if (*result == PE_NO_ERROR) {
            *result = stream->setDataBlock(block, 0, PLinkHandler::getDefault());
        }
        if (*result != PE_NO_ERROR) {
            return nullptr;
        }
    }
    *result = PE_NO_ERROR;
    return source.release();
}

PSegmentSet* createSegmentSet(PDatabase* database, const char* name, uint32_t vertexCount,
                              uint32_t indexCount, uint32_t indexFormat, uint32_t primitive,
                              uint32_t streamCount, const PStreamTypeId* streamDescriptions,
                              PResult* result) {
    PResult local = PE_NO_ERROR;
    result = result != nullptr ? result : &local;
    if (database == nullptr || name == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    SetOwner set(database->createObject<PSegmentSet>(name, result));
    if (set == nullptr) {
        return nullptr;
    }
    *result = set->setSegmentCount(1);
    if (*result != PE_NO_ERROR) {
        return nullptr;
    }
    PUniqueName sourceName(database, "%s", "source");
    if (sourceName.getName() == nullptr) {
        *result = sourceName.getResult();
        return nullptr;
    }
    // Declared after the set's owner, so on a failure of setSegment the source is deleted first
    // and the set after it. Null descriptions are caught inside createRenderDataSource.
    SourceOwner source(createRenderDataSource(database, sourceName.getName(), vertexCount, indexCount,
                                              indexFormat, primitive, streamCount, streamDescriptions,
                                              result));
    if (source == nullptr) {
        return nullptr;
    }
    *result = set->setSegment(0, source.get());
    if (*result != PE_NO_ERROR) {
        return nullptr;
    }
    (void)source.release(); // owned by the set
    return set.release();
}

PSegmentSet* createCubeSegmentSet(PDatabase* database, float sizeX, float sizeY, float sizeZ,
                                  uint32_t subdivisions, PResult* result) {
    // The upper bound comes before the multiplication: for subdivisions near 2^32, (n + 1) * (n +
    // 1) would wrap even in 64 bits and could get past the vertex limit of makeShape.
    if (subdivisions == 0 || subdivisions >= MAX_USHORT_VERTICES) {
        setResult(result, PE_INVALID_VALUE);
        return nullptr;
    }
    const uint64_t n = subdivisions;
    const float size[3] = {sizeX, sizeY != 0.0f ? sizeY : sizeX, sizeZ != 0.0f ? sizeZ : sizeX};
    // Six faces of n * n cells with 6 indices each: n = 2 gives 54 vertices and 144 indices.
    // Capturing by reference is fine because makeShape calls the writer before it returns.
    return makeShape(database, "cubeSegmentSet", 6 * (n + 1) * (n + 1), 36 * n * n, SOLID_STREAMS, 3, result,
                     [&](const ShapeArrays& out) { writeBox(out, subdivisions, size); });
}

PSegmentSet* createCylinderSegmentSet(PDatabase* database, bool capped, bool separateCaps, float halfHeight,
                                      float radiusX, float radiusZ, uint32_t rings, uint32_t segments,
                                      PResult* result) {
    if (rings == 0 || segments == 0 || rings >= MAX_USHORT_VERTICES || segments >= MAX_USHORT_VERTICES) {
        setResult(result, PE_INVALID_VALUE);
        return nullptr;
    }
    Cylinder cylinder;
    cylinder.capped = capped;
    // Separate rings count only with caps, since writeCylinder stops before writing them for an
    // open cylinder and the vertex total must agree.
    cylinder.separateCaps = capped && separateCaps;
    cylinder.halfHeight = halfHeight;
    cylinder.radiusX = radiusX != 0.0f ? radiusX : halfHeight;
    cylinder.radiusZ = radiusZ != 0.0f ? radiusZ : cylinder.radiusX;
    cylinder.rings = rings;
    cylinder.segments = segments;
    const uint64_t row = (uint64_t)segments + 1;
    const uint64_t vertices =
        row * ((uint64_t)rings + 1) + (capped ? 2 : 0) + (cylinder.separateCaps ? 2 * row : 0);
    // Six indices a side quad, and three for each of the two fans a segment: 8 segments and 1 ring
    // with caps give 48 + 48 = 96.
    const uint64_t indices = 6 * (uint64_t)rings * segments + (capped ? 6 * (uint64_t)segments : 0);
    return makeShape(database, "cylinderSegmentSet", vertices, indices, SOLID_STREAMS, 3, result,
                     [&](const ShapeArrays& out) { writeCylinder(out, cylinder); });
}

PSegmentSet* createSphereSegmentSet(PDatabase* database, float radiusX, float radiusY, float radiusZ,
                                    uint32_t stacks, uint32_t slices, PResult* result) {
    // Fewer than two stacks would leave no ring between the poles, and the index count below would
    // be 0 or, for 0 stacks, wrap around.
    if (stacks < 2 || slices == 0 || stacks >= MAX_USHORT_VERTICES || slices >= MAX_USHORT_VERTICES) {
        setResult(result, PE_INVALID_VALUE);
        return nullptr;
    }
    const float radius[3] = {radiusX, radiusY != 0.0f ? radiusY : radiusX,
                             radiusZ != 0.0f ? radiusZ : radiusX};
    const uint64_t vertices = ((uint64_t)slices + 1) * ((uint64_t)stacks + 1);
    const uint64_t indices = 6 * (uint64_t)slices * (stacks - 1);
    return makeShape(database, "sphereSegmentSet", vertices, indices, SOLID_STREAMS, 3, result,
                     [&](const ShapeArrays& out) { writeSphere(out, radius, stacks, slices); });
}

PSegmentSet* createFloorSegmentSet(PDatabase* database, float halfX, float halfZ, float repeatU,
                                   float repeatV, PResult* result) {
    return makeShape(database, "floorSegmentSet", 4, 6, FLOOR_STREAMS, 3, result,
                     [&](const ShapeArrays& out) {
                         // The corners run counter-clockwise seen from above, starting at (-halfX,
                         // halfZ), which gets texture coordinate (0, 0); v grows towards -z.
                         const float positions[12] = {-halfX, 0.0f, halfZ,  halfX,  0.0f, halfZ,
                                                      halfX,  0.0f, -halfZ, -halfX, 0.0f, -halfZ};
                         const float st[8] = {0.0f, 0.0f, repeatU, 0.0f, repeatU, repeatV, 0.0f, repeatV};
                         // The two triangles share the diagonal between corners 1 and 3, and both
                         // face +y.
                         const uint16_t triangles[6] = {0, 1, 3, 1, 2, 3};
                         for (uint32_t i = 0; i < 12; i++) {
                             out.streams[0][i] = positions[i];
                         }
                         for (uint32_t i = 0; i < 8; i++) {
                             out.streams[1][i] = st[i];
                         }
                         for (uint32_t i = 0; i < 16; i++) {
                             out.streams[2][i] = 1.0f;
                         }
                         for (uint32_t i = 0; i < 6; i++) {
                             out.indices[i] = triangles[i];
                         }
                     });
}

PSegmentSet* createFullscreenSegmentSet(PDatabase* database, float maxU, float maxV, PResult* result,
                                        bool originAtTop) {
    return makeShape(database, "@@fullscreenSegmentSet", 3, 0, SCREEN_STREAMS, 2, result,
                     [&](const ShapeArrays& out) {
                         // Mirrors the triangle vertically, so that the corner with texture
                         // coordinate (0, 0) is at y = -1 or at y = 1.
                         const float s = originAtTop ? 1.0f : -1.0f;
                         put3(out.streams[0], -1.0f, s, 1.0f);
                         // The triangle is twice the screen square along each axis, so its long
                         // edge just touches the opposite corner. At x = 1, halfway from -1 to 3,
                         // u is half of 2 * maxU, which is maxU; v works out the same way.
                         put3(out.streams[0] + 3, 3.0f, s, 1.0f);
                         put3(out.streams[0] + 6, -1.0f, -3.0f * s, 1.0f);
                         put2(out.streams[1], 0.0f, 0.0f);
                         put2(out.streams[1] + 2, 2.0f * maxU, 0.0f);
                         put2(out.streams[1] + 4, 0.0f, 2.0f * maxV);
                     });
}

} // namespace VRDX::Extra
