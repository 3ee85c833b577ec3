// Generated geometry: vertex and index counts, normals against the triangles' own, outward winding, texture
// coordinates, the full-screen triangle's mapping, refused parameters and data source creation.

#include <cmath>
#include <functional>
#include <string>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/tests/BuilderTest.h"
#include "engine/core/types/PDataTypeRegistration.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/interface/PPrimitive.h"

namespace VRDX::Testing {

namespace {

using Extra::createCubeSegmentSet;
using Extra::createCylinderSegmentSet;
using Extra::createSphereSegmentSet;

// Three floats and nothing else, so the ring test can compare two points byte for byte with
// memcmp. A further member would become part of that comparison.
struct Vec {
    float x, y, z;
};
Vec sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). For a triangle a, b, c the product of b -
// a and c - a points to the side from which the corners run counter-clockwise, and its length is
// twice the triangle's area.
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(Vec a) {
    return std::sqrt(dot(a, a));
}

// The one segment of a generated set, read back through its streams.
struct Shape {
    // Borrowed, like the pointers below: a Shape can be read only as long as the set's segment and
    // its streams live.
    const PRenderDataSource* source = nullptr;
    // The slot follows the stream's place in the source, not its render type. The solids have
    // position, normal and texture coordinates here; the floor has position, texture coordinates
    // and colour, so normal(), s() and t() do not fit it and its test indexes this array directly.
    const float* streams[3] = {};
    const uint16_t* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;

    // The set must have a segment and that segment a first stream, as neither is checked. Without
    // an index source, indices stays null and indexCount zero; streams after the third are
    // ignored.
    explicit Shape(const PSegmentSet* set) {
        source = set->getSegment(0);
        for (uint32_t i = 0; i < source->getStreamCount() && i < 3; i++) {
            streams[i] = (const float*)source->getStream(i)->getElementData();
        }
        vertexCount = source->getStream(0)->getElementCount();
        if (source->getIndexSource() != nullptr) {
            // The cast fits 16-bit indices alone. A source with another index format would be read
            // with the wrong stride.
            indices = (const uint16_t*)source->getIndexSource()->getIndices();
            indexCount = source->getIndexSource()->getCount();
        }
    }
    // Elements are taken as tightly packed: vertex 2 has its position at floats 6 to 8 of stream 0
    // and its texture coordinates at floats 4 and 5 of stream 2.
    Vec position(uint32_t v) const {
        return {streams[0][3 * v], streams[0][3 * v + 1], streams[0][3 * v + 2]};
    }
    Vec normal(uint32_t v) const { return {streams[1][3 * v], streams[1][3 * v + 1], streams[1][3 * v + 2]}; }
    float s(uint32_t v) const { return streams[2][2 * v]; }
    float t(uint32_t v) const { return streams[2][2 * v + 1]; }
};

// A solid and what its parameters must lead to. The counts are worked out by hand in the table, so
// they check the builder instead of repeating its answer.
struct SolidCase {
    const char* name;
    std::function<PSegmentSet*(PDatabase*, PResult*)> make;
    // A corner where faces meet counts once for each face, because each needs its own normal. That
    // is why the plain cube has 24 vertices and not 8.
    uint32_t vertices;
    uint32_t indices;
    bool normalsFollowFaces; // every vertex normal agrees with the triangles it is in
};

// A box of n steps has 6 (n + 1)² vertices and 36 n² indices, so n = 3 gives 96 and 324. A sphere
// of 4 stacks and 8 slices has 5 rows of 9 vertices. Its two pole stacks have one triangle per
// slice where the others have two, which leaves 2 * (4 - 1) = 6 per slice and 6 * 8 * 3 = 144
// indices.
const SolidCase SOLIDS[] = {
    {"cube n=1", [](PDatabase* d, PResult* r) { return createCubeSegmentSet(d, 1.0f, 0.0f, 0.0f, 1, r); }, 24,
     36, true},
    {"box 1x2x3 n=3",
     [](PDatabase* d, PResult* r) { return createCubeSegmentSet(d, 1.0f, 2.0f, 3.0f, 3, r); }, 6 * 16, 36 * 9,
     true},
    {"sphere 4x8",
     [](PDatabase* d, PResult* r) { return createSphereSegmentSet(d, 1.0f, 0.0f, 0.0f, 4, 8, r); }, 5 * 9,
     6 * 8 * 3, true},
    {"ellipsoid 2x3",
     [](PDatabase* d, PResult* r) { return createSphereSegmentSet(d, 2.0f, 1.0f, 3.0f, 2, 3, r); }, 3 * 4,
     6 * 3, true},
    {"open cylinder",
     [](PDatabase* d, PResult* r) {
         // Two stacks of six slices make 3 rows of 7 vertices, the seventh closing the ring, and
         // 72 indices. No vertex is left over for caps.
         return createCylinderSegmentSet(d, false, false, 1.0f, 0.5f, 0.0f, 2, 6, r);
     },
     3 * 7, 6 * 2 * 6, true},
    {"cylinder with separate caps",
     [](PDatabase* d, PResult* r) {
         // The side takes 4 rows of 6, the caps two centres and two rings of 6: 24 + 2 + 12 = 38
         // vertices. The side's 90 indices grow by five triangles for each cap, to 120.
         return createCylinderSegmentSet(d, true, true, 2.0f, 1.0f, 0.5f, 3, 5, r);
     },
     4 * 6 + 2 + 2 * 6, 6 * 3 * 5 + 6 * 5, true},
    {"cylinder with shared caps",
     [](PDatabase* d, PResult* r) {
         // The caps add just their two centres, so their triangles run along the side's rows: 10 +
         // 2 = 12 vertices. A rim vertex then has one normal for both wall and cap, which is why
         // this row ends in false.
         return createCylinderSegmentSet(d, true, false, 1.0f, 0.0f, 0.0f, 1, 4, r);
     },
     2 * 5 + 2, 6 * 4 + 6 * 4, false},
};

// gtest makes a new fixture for each test, so each one starts with an empty database. The object
// counts and the exact names expected below depend on that.
class GeneratedGeometryTest : public BuilderTest {};

} // namespace

// Every solid has the counts of its parameters, three streams (float3 Vertex, float3 Normal, float2 ST) and
// 16-bit triangles that turn outward; the index range covers the vertices; the normals are unit vectors
// that agree with every triangle they belong to.
TEST_F(GeneratedGeometryTest, SolidsHaveTheirCountsAndTurnOutward) {
    for (const SolidCase& solid : SOLIDS) {
        SCOPED_TRACE(solid.name);
        // Starts as an error, so the check for PE_NO_ERROR passes only if the builder writes its
        // result on success too.
        PResult result = PE_UNKNOWN_ERROR;
        PSegmentSet* set = solid.make(database, &result);
        // An ASSERT leaves the whole test, not only this solid. It is needed here because the
        // lines below dereference the set.
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(result, PE_NO_ERROR);
        ASSERT_EQ(set->getSegmentCount(), 1u);
        const Shape shape(set);
        ASSERT_EQ(shape.source->getStreamCount(), 3u);
        const PRenderDataType* types[] = {&PRenderDataType::vertex, &PRenderDataType::normal,
                                          &PRenderDataType::st};
        const uint32_t dataTypes[] = {DATA_TYPE_FLOAT3, DATA_TYPE_FLOAT3, DATA_TYPE_FLOAT2};
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(shape.source->getStream(i)->getRenderType(), types[i]);
            EXPECT_EQ(shape.source->getStream(i)->getDataTypeName(), getDataTypeInfo(dataTypes[i]));
            EXPECT_EQ(shape.source->getStream(i)->getElementCount(), solid.vertices);
        }
        const PRenderIndexSource* indices = shape.source->getIndexSource();
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->getFormat(), getDataTypeInfo(DATA_TYPE_USHORT));
        EXPECT_EQ(indices->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLES);
        ASSERT_EQ(shape.indexCount, solid.indices);
        EXPECT_EQ(indices->getMinimumIndex(), 0u);
        EXPECT_EQ(indices->getMaximumIndex(), solid.vertices - 1);

        for (uint32_t v = 0; v < shape.vertexCount; v++) {
            EXPECT_NEAR(length(shape.normal(v)), 1.0f, 1e-5f) << "vertex " << v;
        }
        // Three indices make one triangle, so the reads at i + 1 and i + 2 stay in range only for
        // a count that divides by three, as those in the table do.
        for (uint32_t i = 0; i < shape.indexCount; i += 3) {
            const uint32_t a = shape.indices[i], b = shape.indices[i + 1], c = shape.indices[i + 2];
            const Vec face =
                cross(sub(shape.position(b), shape.position(a)), sub(shape.position(c), shape.position(a)));
            // A triangle without area has a zero normal, and no direction could be checked for it.
            // This would catch a pole triangle with two corners on the repeated pole point.
            ASSERT_GT(length(face), 0.0f) << "triangle " << i / 3 << " is not degenerate";
            const Vec centre = {(shape.position(a).x + shape.position(b).x + shape.position(c).x) / 3,
                                (shape.position(a).y + shape.position(b).y + shape.position(c).y) / 3,
                                (shape.position(a).z + shape.position(b).z + shape.position(c).z) / 3};
            // This works because the solids are convex and lie around the origin, so the way from
            // the origin to a triangle's centre leads outward. A hollow shape, or one moved off
            // the origin, could fail it with correct winding.
            EXPECT_GT(dot(face, centre), 0.0f) << "triangle " << i / 3 << " turns outward";
            if (solid.normalsFollowFaces) {
                // The comparison is strict: a normal at a right angle to the face gives 0 and
                // fails, as a purely sideways wall normal would on a cap.
                for (uint32_t v : {a, b, c}) {
                    EXPECT_GT(dot(face, shape.normal(v)), 0.0f) << "triangle " << i / 3 << ", vertex " << v;
                }
            }
        }
    }
}

// The box: face after face (-X, +X, -Y, +Y, -Z, +Z), each on its plane with the axis normal; rows and
// columns give the texture coordinates.
TEST_F(GeneratedGeometryTest, BoxFacesLieOnTheirPlanes) {
    PSegmentSet* set = createCubeSegmentSet(database, 1.0f, 2.0f, 3.0f, 2, nullptr);
    ASSERT_NE(set, nullptr);
    const Shape shape(set);
    const float size[3] = {1.0f, 2.0f, 3.0f};
    // Two steps give each face a grid of 3 by 3 vertices, so face f starts at vertex 9 f.
    for (uint32_t f = 0; f < 6; f++) {
        // Faces come in pairs for each axis, the negative side first: face 3 has axis 3 / 2 = 1
        // and sign +1, so it is +Y and lies at y = 2.
        const uint32_t axis = f / 2;
        const float sign = f % 2 == 0 ? -1.0f : 1.0f;
        for (uint32_t k = 0; k < 9; k++) {
            const uint32_t v = f * 9 + k;
            const float position[3] = {shape.position(v).x, shape.position(v).y, shape.position(v).z};
            const float normal[3] = {shape.normal(v).x, shape.normal(v).y, shape.normal(v).z};
            EXPECT_EQ(position[axis], sign * size[axis]) << "face " << f << ", vertex " << k;
            EXPECT_EQ(normal[axis], sign);
            EXPECT_EQ(normal[(axis + 1) % 3], 0.0f);
            // k / 3 is the row and k % 3 the column. For k = 5 these are row 1 and column 2, so s
            // is 0.5 and t is 1, both exact in a float.
            EXPECT_EQ(shape.s(v), (float)(k / 3) / 2.0f);
            EXPECT_EQ(shape.t(v), (float)(k % 3) / 2.0f);
        }
    }
    // Face 1 (+X), row 0, column 1: y = c step - size, z = r step - size.
    EXPECT_EQ(shape.position(9 + 1).y, 0.0f);
    // With two steps over twice the size, the step equals the size: 2 in y and 3 in z. Column 1
    // gives y = 2 - 2 = 0 and row 0 gives z = 0 - 3 = -3.
    EXPECT_EQ(shape.position(9 + 1).z, -3.0f);
}

// Rings close on the exact first point (angle 0 for the last one), the sphere's pole rings repeat the pole,
// and the caps' centres and rings have their own normals and coordinates.
TEST_F(GeneratedGeometryTest, RingsCloseExactlyAndCapsHaveTheirOwnNormals) {
    PSegmentSet* sphere = createSphereSegmentSet(database, 2.0f, 0.0f, 0.0f, 3, 7, nullptr);
    ASSERT_NE(sphere, nullptr);
    const Shape ball(sphere);
    // Three stacks of seven slices make 4 rings of 8 vertices, with ring s starting at vertex 8 s.
    for (uint32_t s = 0; s <= 3; s++) {
        const Vec first = ball.position(s * 8);
        const Vec last = ball.position(s * 8 + 7);
        // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal. A last point
        // worked out from the full turn could differ from the first by rounding and leave a fine
        // gap in the surface.
        EXPECT_EQ(std::memcmp(&first, &last, sizeof(Vec)), 0) << "ring " << s;
        EXPECT_EQ(ball.t(s * 8), (float)s / 3.0f);
        EXPECT_EQ(ball.s(s * 8 + 7), 1.0f);
    }
    for (uint32_t i = 0; i <= 7; i++) {
        EXPECT_EQ(ball.position(i).x, 0.0f);
        // The y size was passed as 0, yet the pole lies at 2: the first size stands in for it.
        EXPECT_EQ(ball.position(i).y, 2.0f) << "top pole";
        EXPECT_EQ(ball.position(3 * 8 + i).y, -2.0f) << "bottom pole";
        EXPECT_EQ(ball.normal(3 * 8 + i).y, -1.0f);
    }

    PSegmentSet* cylinder = createCylinderSegmentSet(database, true, true, 1.5f, 1.0f, 0.0f, 2, 6, nullptr);
    ASSERT_NE(cylinder, nullptr);
    const Shape can(cylinder);
    // The order in this cylinder is the 21 side vertices (0 to 20), the top and bottom centres (21
    // and 22), the top ring (23 to 29) and the bottom ring (30 to 36). The offsets below rest on
    // it.
    const uint32_t side = 3 * 7;
    for (uint32_t r = 0; r <= 2; r++) {
        const Vec first = can.position(r * 7);
        const Vec last = can.position(r * 7 + 6);
        EXPECT_EQ(std::memcmp(&first, &last, sizeof(Vec)), 0) << "row " << r;
        // The first size is half the height, so the rows of the two stacks lie at 1.5, 0 and -1.5.
        EXPECT_EQ(first.y, 1.5f - 1.5f * (float)r) << "rows from the top down";
    }
    struct Centre {
        uint32_t vertex;
        float y, normalY, s, t;
    };
    for (const Centre& c :
         {Centre{side, 1.5f, 1.0f, 0.5f, 0.0f}, Centre{side + 1, -1.5f, -1.0f, 0.5f, 1.0f}}) {
        EXPECT_EQ(can.position(c.vertex).y, c.y);
        EXPECT_EQ(can.normal(c.vertex).y, c.normalY);
        EXPECT_EQ(can.s(c.vertex), c.s);
        EXPECT_EQ(can.t(c.vertex), c.t);
    }
    for (uint32_t i = 0; i <= 6; i++) {
        EXPECT_EQ(can.normal(side + 2 + i).y, 1.0f) << "top ring";
        EXPECT_EQ(can.t(side + 2 + i), 0.0f);
        EXPECT_EQ(can.normal(side + 2 + 7 + i).y, -1.0f) << "bottom ring";
        EXPECT_EQ(can.t(side + 2 + 7 + i), 1.0f);
        EXPECT_EQ(can.s(side + 2 + i), (float)i / 6.0f);
    }
}

// The floor faces up over its half extents, white, with the repeats as its far texture coordinates.
TEST_F(GeneratedGeometryTest, FloorFacesUpWithRepeatedCoordinates) {
    PResult result = PE_UNKNOWN_ERROR;
    PSegmentSet* set = Extra::createFloorSegmentSet(database, 2.0f, 3.0f, 4.0f, 5.0f, &result);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    const Shape floor(set);
    ASSERT_EQ(floor.vertexCount, 4u);
    ASSERT_EQ(floor.indexCount, 6u);
    EXPECT_EQ(floor.source->getStream(2)->getRenderType(), &PRenderDataType::color);
    EXPECT_EQ(floor.source->getStream(2)->getDataTypeName(), getDataTypeInfo(DATA_TYPE_FLOAT4));
    // The columns are x, y, z, s and t. The texture origin is at the corner with negative x and
    // positive z, and t grows towards negative z.
    const float expected[4][5] = {{-2, 0, 3, 0, 0}, {2, 0, 3, 4, 0}, {2, 0, -3, 4, 5}, {-2, 0, -3, 0, 5}};
    for (uint32_t v = 0; v < 4; v++) {
        EXPECT_EQ(floor.position(v).x, expected[v][0]);
        EXPECT_EQ(floor.position(v).z, expected[v][2]);
        EXPECT_EQ(floor.streams[1][2 * v], expected[v][3]);
        EXPECT_EQ(floor.streams[1][2 * v + 1], expected[v][4]);
        for (uint32_t k = 0; k < 4; k++) {
            EXPECT_EQ(floor.streams[2][4 * v + k], 1.0f);
        }
    }
    const uint16_t triangles[6] = {0, 1, 3, 1, 2, 3};
    // The indices are compared as bytes, so the same two triangles listed from another corner
    // would fail.
    EXPECT_EQ(std::memcmp(floor.indices, triangles, sizeof triangles), 0);
    for (uint32_t i = 0; i < 6; i += 3) {
        const Vec a = floor.position(floor.indices[i]);
        // For the first triangle, 0, 1, 3, the edges are (4, 0, 0) and (0, 0, -6), which give y =
        // 0 * 0 - 4 * (-6) = 24, so it faces up.
        const Vec face =
            cross(sub(floor.position(floor.indices[i + 1]), a), sub(floor.position(floor.indices[i + 2]), a));
        EXPECT_GT(face.y, 0.0f);
    }
}

// The full-screen triangle maps the screen square onto [0, maxU] x [0, maxV]: interpolating its texture
// coordinates at the square's corners gives the corners of the texture rectangle.
TEST_F(GeneratedGeometryTest, FullscreenTriangleMapsTheScreenCorners) {
    struct Corner {
        float x, y, s, t;
    };
    // Each corner holds a screen position from -1 to 1 and the texture coordinates expected there.
    struct Case {
        bool originAtTop;
        float maxU, maxV;
        Corner corners[4];
    };
    // The origin flag turns t over: at the bottom, t is 0 at y = -1 and grows upward; at the top,
    // t is 0 at y = 1 and reaches maxV, here 0.25, at y = -1. s runs from left to right in both
    // cases.
    const Case cases[] = {
        {false, 1.0f, 1.0f, {{-1, -1, 0, 0}, {1, 1, 1, 1}, {1, -1, 1, 0}, {-1, 1, 0, 1}}},
        {true, 0.5f, 0.25f, {{-1, 1, 0, 0}, {1, -1, 0.5f, 0.25f}, {1, 1, 0.5f, 0}, {-1, -1, 0, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.originAtTop ? "origin at the top" : "origin at the bottom");
        PResult result = PE_UNKNOWN_ERROR;
        PSegmentSet* set =
            Extra::createFullscreenSegmentSet(database, c.maxU, c.maxV, &result, c.originAtTop);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(result, PE_NO_ERROR);
        const PRenderDataSource* source = set->getSegment(0);
        // Without an index source to hold it, the primitive is kept on the data source itself.
        EXPECT_EQ(source->getIndexSource(), nullptr);
        EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLES);
        EXPECT_EQ(source->getStream(0)->getRenderType(), &PRenderDataType::screenVertex);
        ASSERT_EQ(source->getStream(0)->getElementCount(), 3u);
        const float* p = (const float*)source->getStream(0)->getElementData();
        const float* st = (const float*)source->getStream(1)->getElementData();
        for (uint32_t v = 0; v < 3; v++) {
            EXPECT_EQ(p[3 * v + 2], 1.0f);
        }
        // Barycentric weights of the corner in the triangle, then the interpolated coordinates.
        const double x0 = p[0], y0 = p[1], x1 = p[3], y1 = p[4], x2 = p[6], y2 = p[7];
        // Twice the signed area. Both weights are divided by it, so its sign cancels and either
        // winding gives the same weights. Doubles keep the rounding well below the tolerance of
        // 1e-6.
        const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        for (const Corner& corner : c.corners) {
            const double w1 = ((corner.x - x0) * (y2 - y0) - (x2 - x0) * (corner.y - y0)) / area;
            const double w2 = ((x1 - x0) * (corner.y - y0) - (corner.x - x0) * (y1 - y0)) / area;
            // The three weights add up to 1. For a triangle (-1, -1), (3, -1), (-1, 3), the corner
            // (1, 1) would get w1 = w2 = 8 / 16 = 0.5 and w0 = 0.
            const double w0 = 1.0 - w1 - w2;
            EXPECT_NEAR(w0 * st[0] + w1 * st[2] + w2 * st[4], corner.s, 1e-6) << corner.x << "," << corner.y;
            EXPECT_NEAR(w0 * st[1] + w1 * st[3] + w2 * st[5], corner.t, 1e-6) << corner.x << "," << corner.y;
        }
    }
}

// Parameters without triangles, or with more vertices than 16-bit indices reach, make nothing.
TEST_F(GeneratedGeometryTest, ShapesWithoutTrianglesOrBeyond16BitIndicesAreRefused) {
    // Zero steps, stacks or slices leave no triangles, nor does a sphere of one stack: 2 * (1 - 1)
    // per slice. A cube of 200 steps needs 6 * 201 * 201 = 242406 vertices. The 255 by 256 sphere
    // needs 256 * 257 = 65792, just over the 65536 that 16-bit indices reach, while the 255 by 255
    // one made at the end needs exactly 65536. With 0xFFFFFFFF steps, steps + 1 wraps to 0 in 32
    // bits, so a vertex count worked out that way would look small.
    const std::function<PSegmentSet*(PResult*)> refused[] = {
        [&](PResult* r) { return createCubeSegmentSet(database, 1.0f, 0.0f, 0.0f, 0, r); },
        [&](PResult* r) { return createCubeSegmentSet(database, 1.0f, 0.0f, 0.0f, 200, r); },
        [&](PResult* r) { return createCubeSegmentSet(database, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, r); },
        [&](PResult* r) { return createCylinderSegmentSet(database, true, true, 1.0f, 0.0f, 0.0f, 0, 8, r); },
        [&](PResult* r) {
            return createCylinderSegmentSet(database, true, false, 1.0f, 0.0f, 0.0f, 4, 0, r);
        },
        [&](PResult* r) {
            // 301 rows of 301 vertices are 90601, too many even without caps.
            return createCylinderSegmentSet(database, false, false, 1.0f, 0.0f, 0.0f, 300, 300, r);
        },
        [&](PResult* r) { return createSphereSegmentSet(database, 1.0f, 0.0f, 0.0f, 1, 8, r); },
        [&](PResult* r) { return createSphereSegmentSet(database, 1.0f, 0.0f, 0.0f, 0, 8, r); },
        [&](PResult* r) { return createSphereSegmentSet(database, 1.0f, 0.0f, 0.0f, 8, 0, r); },
        [&](PResult* r) { return createSphereSegmentSet(database, 1.0f, 0.0f, 0.0f, 255, 256, r); },
    };
    int i = 0;
    for (const auto& make : refused) {
        // Starts as success, so a refusal that forgets to write its code is caught.
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(make(&result), nullptr) << "case " << i;
        EXPECT_EQ(result, PE_INVALID_VALUE) << "case " << i;
        i++;
    }
    // This has to come before the sphere below, which is meant to succeed and leaves its objects
    // in the database.
    EXPECT_EQ(count(&PObject::staticType), 0u) << "nothing was made";
    // The largest sphere that 16-bit indices reach: 255 x 256 vertices.
    EXPECT_NE(createSphereSegmentSet(database, 1.0f, 0.0f, 0.0f, 255, 255, nullptr), nullptr);
}

// Each call makes a further set under a name of its own.
TEST_F(GeneratedGeometryTest, RepeatedCallsMakeUniquelyNamedSets) {
    PSegmentSet* first = createCubeSegmentSet(database, 1.0f, 0.0f, 0.0f, 1, nullptr);
    PSegmentSet* second = createCubeSegmentSet(database, 1.0f, 0.0f, 0.0f, 1, nullptr);
    PSegmentSet* screen = Extra::createFullscreenSegmentSet(database, 1.0f, 1.0f, nullptr, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(screen, nullptr);
    // The database is empty at the first call, so the base name is free and used as it stands. The
    // second call finds it taken and gets a longer name.
    EXPECT_STREQ(first->getID(), "cubeSegmentSet");
    EXPECT_STRNE(second->getID(), "cubeSegmentSet");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the name
    // begins with the base.
    EXPECT_EQ(std::string(second->getID()).rfind("cubeSegmentSet", 0), 0u);
    EXPECT_STREQ(screen->getID(), "@@fullscreenSegmentSet");
    EXPECT_NE(first->getSegment(0), second->getSegment(0));
    EXPECT_EQ(first->getSegment(0)->getParentObject(), first) << "the set owns its segment";
}

// A data source from descriptions: built-in and registered data types, an index source of the format, or the
// primitive on the source; a bad description makes nothing.
TEST_F(GeneratedGeometryTest, DataSourcesFollowTheirDescriptions) {
    // The registered type is this very entry, as the address comparison below shows. It is
    // declared before the registration and so destroyed after it.
    PDataTypeInfo pairEntry = {"testPair", 4, 2, 8, DATA_TYPE_FLOAT, 0};
    PDataTypeRegistration registered(pairEntry);
    const PStreamTypeId good[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                  {registered.getId(), &PRenderDataType::st}};
    PResult result = PE_UNKNOWN_ERROR;
    PRenderDataSource* source = Extra::createRenderDataSource(database, "mesh", 10, 12, DATA_TYPE_UCHAR,
                                                              PRIMITIVE_TRIANGLE_STRIP, 2, good, &result);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_STREQ(source->getID(), "mesh");
    EXPECT_EQ(source->getStream(1)->getDataTypeName(), &pairEntry);
    EXPECT_EQ(source->getStream(1)->getElementCount(), 10u);
    EXPECT_EQ(source->getStream(1)->getSubStream(), 0);
    EXPECT_NE(source->getStream(0)->getDataBlock(), source->getStream(1)->getDataBlock());
    ASSERT_NE(source->getIndexSource(), nullptr);
    EXPECT_EQ(source->getIndexSource()->getFormat(), getDataTypeInfo(DATA_TYPE_UCHAR));
    EXPECT_EQ(source->getIndexSource()->getCount(), 12u);
    EXPECT_EQ(source->getIndexSource()->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_EQ(source->getIndexSource()->getParentObject(), source);

    // An index count of 0 means no index source, whatever index format is passed. With a stream
    // count of 1, only the first description in good is used.
    PRenderDataSource* unindexed = Extra::createRenderDataSource(database, "points", 3, 0, DATA_TYPE_USHORT,
                                                                 PRIMITIVE_POINTS, 1, good, &result);
    ASSERT_NE(unindexed, nullptr);
    EXPECT_EQ(unindexed->getIndexSource(), nullptr);
    EXPECT_EQ(unindexed->getPrimitive(), (uint32_t)PRIMITIVE_POINTS);

    // Counted after the two good sources, so the comparison further down shows only what the
    // refused calls left behind.
    const uint32_t before = count(&PObject::staticType);
    struct Refusal {
        const char* name;
        PStreamTypeId second;
        PResult expected;
    };
    for (const Refusal& refusal :
         {Refusal{"no render type", {DATA_TYPE_FLOAT2, nullptr}, PE_INVALID_VALUE},
          Refusal{"no such data type", {DATA_TYPE_NONE, &PRenderDataType::st}, PE_INVALID_VALUE},
          Refusal{"unregistered id", {registered.getId() + 100, &PRenderDataType::st}, PE_INVALID_VALUE}}) {
        // The bad description comes second, so the call has a usable stream ahead of the one it
        // must refuse.
        const PStreamTypeId bad[] = {good[0], refusal.second};
        EXPECT_EQ(Extra::createRenderDataSource(database, "bad", 4, 6, DATA_TYPE_USHORT, PRIMITIVE_TRIANGLES,
                                                2, bad, &result),
                  nullptr)
            << refusal.name;
        EXPECT_EQ(result, refusal.expected) << refusal.name;
    }
    EXPECT_EQ(Extra::createRenderDataSource(database, nullptr, 4, 0, 0, 0, 1, good, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    EXPECT_EQ(Extra::createSegmentSet(database, "set", 4, 6, DATA_TYPE_FLOAT, PRIMITIVE_TRIANGLES, 1, good,
                                      &result),
              nullptr)
        << "an index format that is no index format";
    EXPECT_EQ(result, PE_INVALID_VALUE);
    EXPECT_EQ(count(&PObject::staticType), before) << "nothing stays behind";
    // The registered type goes with this test: so do the blocks that use it.
    for (PRenderDataSource* made : {source, unindexed}) {
        // The blocks are noted first, because they can no longer be reached through the streams
        // once the source is deleted.
        std::vector<PDataBlock*> blocks;
        for (uint32_t i = 0; i < made->getStreamCount(); i++) {
            blocks.push_back(made->getStream(i)->getDataBlock());
        }
        // Deleting the source leaves its blocks alive, so they are deleted one by one after it.
        // This must happen inside the test: the registration ends with the test body, while the
        // fixture deletes its databases only afterwards, in TearDown.
        delete made;
        for (PDataBlock* block : blocks) {
            delete block;
        }
    }
}

} // namespace VRDX::Testing
