#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "game/core/level/cCollisionShapeSet.h"
#include "game/world/collision/cCollisionSweeps.h"

using VRDX::PVector3;

namespace {

// A shape as AddShape takes it: a circle (a, b) of radius c; a box with the corners (a, c) and (b, d); a
// diagonal half-cell at the origin (its solid half is x + z > 2).
struct cShapeArgs {
    int32_t type;
    float a, b, c, d, top;
};

constexpr cShapeArgs Box(float x0, float x1, float z0, float z1, float top = 0.5f) {
    return {cCollisionShapeSet::AABB, x0, x1, z0, z1, top};
}
constexpr cShapeArgs Circle(float x, float z, float radius, float top = 0.5f) {
    return {cCollisionShapeSet::CIRCLE, x, z, radius, 0.0f, top};
}
constexpr cShapeArgs Diagonal(float top = 0.5f) {
    return {cCollisionShapeSet::DIAGONAL, 0.0f, 0.0f, 0.0f, 0.0f, top};
}

constexpr float H = 0.70710677f;
constexpr float NONE = FLT_MAX;                 // the record's start time, kept

struct cSweepRow {
    const char* what;
    std::vector<cShapeArgs> shapes;
    PVector3 start;
    PVector3 delta;
    float startTime;
    bool hit;
    float time;                                 // the record afterwards
    float slideX, slideZ;
    uint8_t fromAbove;
};

// Mover radius 0.5 throughout. The box x [2, 4], z [0, 4] grows to x [1.5, 4.5]; the circle at (3, 2) of
// radius 1 to 1.5; the diagonal's cut line x + z = 2 moves out to x + z = 1.
const cSweepRow SWEEP_ROWS[] = {
    {"x face slides (0, 1)", {Box(2, 4, 0, 4)}, {0, 0, 2}, {3, 0, 0}, NONE, true, 0.5f, 0, 1, 0},
    {"z face slides (1, 0)", {Box(0, 4, 2, 4)}, {2, 0, 0}, {0, 0, 3}, NONE, true, 0.5f, 1, 0, 0},
    {"box: an end on the grown boundary", {Box(2, 4, 0, 4)}, {0, 0, 2}, {1.5f, 0, 0}, NONE, false, NONE, 0, 0, 0},
    {"circle: an end on the grown boundary", {Circle(3, 2, 1)}, {0, 0, 2}, {1.5f, 0, 0}, NONE, false, NONE, 0, 0,
     0},
    {"circle: the slide is the tangent at the start", {Circle(3, 2, 1)}, {0, 0, 2}, {3, 0, 0}, NONE, true, 0.5f,
     0, -1, 0},
    {"equal times keep the first: box, circle", {Box(2, 4, 0, 4), Circle(3, 2, 1)}, {0, 0, 2}, {3, 0, 0}, NONE,
     true, 0.5f, 0, 1, 0},
    {"equal times keep the first: circle, box", {Circle(3, 2, 1), Box(2, 4, 0, 4)}, {0, 0, 2}, {3, 0, 0}, NONE,
     true, 0.5f, 0, -1, 0},
    {"a later contact leaves the record but answers true", {Box(2, 4, 0, 4)}, {0, 0, 2}, {3, 0, 0}, 0.25f, true,
     0.25f, 0, 0, 0},
    {"circle top below the start never blocks", {Circle(3, 2, 1, 0.4f)}, {0, 0.5f, 2}, {3, 0, 0}, NONE, false,
     NONE, 0, 0, 0},
    {"circle top at the start blocks", {Circle(3, 2, 1, 0.5f)}, {0, 0.5f, 2}, {3, 0, 0}, NONE, true, 0.5f, 0, -1,
     0},
    {"box top below the end never blocks", {Box(2, 4, 0, 4, 0.4f)}, {0, 0, 2}, {3, 0.5f, 0}, NONE, false, NONE, 0,
     0, 0},
    {"a gib onto a box top: fromAbove", {Box(2, 4, 0, 4, 1.0f)}, {0, 2, 2}, {3, -1.5f, 0}, NONE, true, 0.5f, 0, 1,
     1},
    {"a start inside a circle gives a negative time", {Circle(0, 0, 1)}, {0.5f, 0, 0}, {0.1f, 0, 0}, NONE, true,
     -20.0f, 0, 1, 0},
    {"a start on the circle's centre has no slide", {Circle(0, 0, 1)}, {0, 0, 0}, {0.1f, 0, 0}, NONE, true, -15.0f,
     0, 0, 0},
    {"standing still inside a circle: a contact without a time", {Circle(0, 0, 1)}, {0.5f, 0, 0}, {0, 0.2f, 0},
     NONE, true, NONE, 0, 0, 0},
    {"diagonal: the cut line slides along (Dx, -Dz)", {Diagonal()}, {0, 0, 0}, {1, 0, 1}, NONE, true, 0.5f, -H, H,
     0},
    {"diagonal: an end short of the moved cut line", {Diagonal()}, {0, 0, 0}, {0.45f, 0, 0.45f}, NONE, false, NONE,
     0, 0, 0},
    {"diagonal: a box face met before the cut line", {Diagonal()}, {4, 0, 1}, {-2, 0, 0}, NONE, true, 0.75f, 0, 1,
     0},
    {"diagonal: a move along the cut line takes the box time", {Diagonal()}, {2.3f, 0, 0.3f}, {-0.5f, 0, 0.5f},
     NONE, true, 0.0f, 1, 0, 0},
    {"diagonal top below the start never blocks", {Diagonal(0.4f)}, {0, 0.5f, 0}, {1, 0, 1}, NONE, false, NONE, 0,
     0, 0},
};

TEST(cCollisionSweepTest, SweepTable) {
    for (const cSweepRow& row : SWEEP_ROWS) {
        SCOPED_TRACE(row.what);
        cCollisionShapeSet shapes;
        for (const cShapeArgs& s : row.shapes) {
            ASSERT_TRUE(shapes.AddShape(s.type, s.a, s.b, s.c, s.d, s.top));
        }
        shapes.Translate(0.0f, 0.0f);
        cSweepContact contact;
        contact.time = row.startTime;
        EXPECT_EQ(SweepCircle(shapes, row.start, row.delta, 0.5f, contact), row.hit);
        EXPECT_FLOAT_EQ(contact.time, row.time);
        EXPECT_NEAR(contact.slideX, row.slideX, 1e-6f);
        EXPECT_NEAR(contact.slideZ, row.slideZ, 1e-6f);
        EXPECT_EQ(contact.fromAbove, row.fromAbove);
    }
}

// Two moving bodies (combined radius 1.0 around (0, 0)): any root in (-1, 1] counts, so overlapping bodies push
// apart; a root at or below -1 does not, and there is no top.
TEST(cCollisionSweepTest, BodiesCountRootsAboveMinusOne) {
    struct Row {
        PVector3 start, delta;
        bool hit;
        float time;
    } rows[] = {
        {{2, 5, 0}, {-1.5f, 0, 0}, true, 2.0f / 3.0f},     // from outside, far above: bodies have no top
        {{0.9f, 0, 0}, {-0.5f, 0, 0}, true, -0.2f},        // overlapping: a negative root
        {{0.5f, 0, 0}, {0.1f, 0, 0}, false, NONE},         // the root -15 is too far back
        {{2, 0, 0}, {-1, 0, 0}, false, NONE},              // ends on the boundary
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start.x << " by " << row.delta.x);
        cSweepContact contact;
        EXPECT_EQ(SweepBodies(PVector3(0.0f), 1.0f, row.start, row.delta, contact), row.hit);
        EXPECT_FLOAT_EQ(contact.time, row.time);
    }
}

} // namespace
