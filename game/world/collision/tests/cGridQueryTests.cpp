#include <gtest/gtest.h>

#include <vector>

#include "game/core/entity/cEntity.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "game/core/level/cLevel.h"
#include "game/world/collision/cCollisionSweeps.h"
#include "game/world/collision/cGridQueries.h"
#include "testing/PrintCapture.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

constexpr float H = 0.70710677f;

void ExpectAt(const PVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// An entity that answers a prop type.
class cTypedEntity : public cEntity {
public:
    int32_t GetTypeValue() override { return type; }
    int32_t type = 0;
};

/*
    A 4 x 4 grid (x and z from 0 to 8) with three shaped cells, top 1.0:
      cell 6  (column 2, row 1)  a wall x 4 to 4.5, z 2 to 4
      cell 9  (column 1, row 2)  a wall x 2 to 4, z 4 to 4.5      (the two meet in a corner at (4, 4))
      cell 15 (column 3, row 3)  a diagonal half-cell turned a quarter: solid where x - 6 > z - 6
    and entities listed in the cells through the entity binding.
*/
class cGridQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GridWriter grid(4, 4);
        grid.cell(2, 1).scene = "ASSETS/WALLX.VRDX";
        grid.cell(1, 2).scene = "ASSETS/WALLZ.VRDX";
        grid.cell(3, 3).scene = "ASSETS/DIAG.VRDX";
        grid.cell(3, 3).rotation = 1.5707964f;
        test.files.files["grid"] = grid.bytes();
        test.files.files["ASSETS/WALLX_COLLISION.TXT"] = "AABB 0 0.5 0 2 1\n";
        test.files.files["ASSETS/WALLZ_COLLISION.TXT"] = "AABB 0 2 0 0.5 1\n";
        test.files.files["ASSETS/DIAG_COLLISION.TXT"] = "DIAGONAL 1\n";
        VRDX::Testing::PrintCapture quiet;         // the cell scenes themselves are missing
        ASSERT_TRUE(test.LoadAll("grid"));
        binding.level = &test.level;
        cEntity::Bind(&binding);
    }
    void TearDown() override { cEntity::Bind(nullptr); }

    // Entity i made afresh at the position, of the kind, listed in its cell (or its shapes' cells).
    cTypedEntity& Make(int i, const PVector3& position, uint32_t kind, int32_t type = 0,
                       cCollisionShapeSet* shapes = nullptr) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        EXPECT_TRUE(entities[i].Init(entities, serial, (uint16_t)i, position));
        entities[i].SetKindFlags(kind);
        entities[i].type = type;
        if (shapes != nullptr) {
            entities[i].SetShapes(shapes);
            entities[i].SetPosition(position);
        }
        return entities[i];
    }

    cTestLevel test;
    cEntityBinding binding;
    cTypedEntity entities[8];
};

// A slide along one wall goes on (false); into the corner the slide is blocked too (true). The delta moves
// on all three axes, the slide only on the plane.
TEST_F(cGridQueryTest, SlideMoveAnswersWhetherTheSlideWasBlocked) {
    PVector3 position(3.0f, 0.0f, 3.0f);
    EXPECT_FALSE(SlideMove(test.level, position, PVector3(4.0f, 0.8f, 3.2f), 0.5f));
    ExpectAt(position, 3.5f, 0.4f, 3.2f);                  // x wall met half way, then slid along z

    position = PVector3(3.0f, 0.0f, 3.0f);
    EXPECT_TRUE(SlideMove(test.level, position, PVector3(4.0f, 0.0f, 4.0f), 0.5f));
    ExpectAt(position, 3.5f, 0.0f, 3.5f);                  // both walls at once: the slide goes nowhere

    position = PVector3(1.0f, 0.0f, 1.0f);                 // nothing near: the whole move
    EXPECT_FALSE(SlideMove(test.level, position, PVector3(2.0f, 0.3f, 1.5f), 0.5f));
    ExpectAt(position, 2.0f, 0.3f, 1.5f);
}

// The level places a diagonal by its cell's turn; the contact with its cut line slides along (Dx, -Dz).
TEST_F(cGridQueryTest, ATurnedDiagonalSlidesAlongItsCutLine) {
    const cCollisionShapeSet& shapes = *test.level.GetCellShapes(15);
    ASSERT_EQ(shapes.count, 1);
    const float* p = shapes.world[0].values;
    EXPECT_NEAR(p[0], 8.0f, 1e-5f);                         // P0
    EXPECT_NEAR(p[1], 6.0f, 1e-5f);
    EXPECT_NEAR(p[2], 6.0f, 1e-5f);                         // P1
    EXPECT_NEAR(p[3], 8.0f, 1e-5f);

    cSweepContact contact;
    EXPECT_TRUE(SweepCircle(shapes, PVector3(6.0f, 0.0f, 8.0f), PVector3(1.0f, 0.0f, -0.5f), 0.5f, contact));
    EXPECT_NEAR(contact.time, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(contact.slideX, -H, 1e-5f);                 // (Dx, -Dz) = (-2, -2), unit length
    EXPECT_NEAR(contact.slideZ, -H, 1e-5f);

    // The mover stops on the moved cut line (z - x = 1 from the cell's corner) and slides up along it.
    PVector3 position(6.0f, 0.0f, 8.0f);
    EXPECT_FALSE(SlideMove(test.level, position, PVector3(7.0f, 0.0f, 7.5f), 0.5f));
    ExpectAt(position, 6.75f, 0.0f, 7.75f);
}

// A target off the grid (cell -1) sweeps nothing: every query moves the whole way or finds nothing, where the
// same move ending on the grid is blocked.
TEST_F(cGridQueryTest, OffTheGridIsFree) {
    PVector3 position(7.0f, 0.0f, 6.5f);                    // inside the diagonal's solid half
    EXPECT_TRUE(SlideMove(test.level, position, PVector3(7.9f, 0.0f, 6.5f), 0.5f));
    ExpectAt(position, 7.0f, 0.0f, 6.5f);

    const PVector3 off(9.0f, 0.5f, 6.5f);
    position = PVector3(7.0f, 0.0f, 6.5f);
    EXPECT_FALSE(SlideMove(test.level, position, off, 0.5f));
    ExpectAt(position, 9.0f, 0.5f, 6.5f);
    position = PVector3(7.0f, 0.0f, 6.5f);
    EXPECT_FALSE(SweepMovePlayer(test.level, position, off));
    ExpectAt(position, 9.0f, 0.5f, 6.5f);
    position = PVector3(7.0f, 0.0f, 6.5f);
    EXPECT_FALSE(SegmentHitsShapes(test.level, position, off, 0.5f));
    ExpectAt(position, 9.0f, 0.5f, 6.5f);
    position = PVector3(7.0f, 2.0f, 6.5f);
    EXPECT_FALSE(SweepMoveGib(test.level, position, off, 0.3f));
    ExpectAt(position, 9.0f, 0.5f, 6.5f);
    Make(0, PVector3(7.5f, 0.0f, 7.5f), cEntity::KIND_PROP);
    EXPECT_EQ(FindKickable(test.level, PVector3(8.5f, 0.0f, 7.5f), 2.0f).Get(), nullptr);
    EXPECT_EQ(FindKickable(test.level, PVector3(7.9f, 0.0f, 7.5f), 2.0f).Get(), &entities[0]);

    // A zombie whose reach lies wholly off the grid sweeps nothing either.
    position = PVector3(-3.0f, 0.0f, 3.0f);
    EXPECT_FALSE(SweepMoveZombie(test.level, nullptr, nullptr, position, PVector3(4.0f, 0.0f, 3.0f)));
    ExpectAt(position, 4.0f, 0.0f, 3.0f);
}

// Contact moves stop at the contact (only moves that end inside a grown shape meet it); the height becomes the
// target's. A gib that comes down onto the wall's
// top says so; one that hits its side does not.
TEST_F(cGridQueryTest, ContactMovesStopAtTheContact) {
    struct Row {
        const char* what;
        PVector3 start, target;
        bool result;
        PVector3 end;
    } gibs[] = {
        {"onto the top", {3, 2, 3}, {4.5f, 0.5f, 3}, true, {3.7f, 0.5f, 3}},
        {"into the side", {3, 0, 3}, {4.5f, 0.5f, 3}, false, {3.7f, 0.5f, 3}},
        {"over the top", {3, 2, 3}, {4.5f, 1.5f, 3}, false, {4.5f, 1.5f, 3}},
    };
    for (const Row& row : gibs) {
        SCOPED_TRACE(row.what);
        PVector3 position = row.start;
        EXPECT_EQ(SweepMoveGib(test.level, position, row.target, 0.3f), row.result);
        ExpectAt(position, row.end.x, row.end.y, row.end.z);
    }

    // A flat move tested at the start's height: over the wall's top nothing is met.
    PVector3 position(3.0f, 0.5f, 3.0f);
    EXPECT_TRUE(SegmentHitsShapes(test.level, position, PVector3(4.5f, 2.0f, 3.0f), 0.5f));
    ExpectAt(position, 3.5f, 2.0f, 3.0f);
    position = PVector3(3.0f, 1.5f, 3.0f);
    EXPECT_FALSE(SegmentHitsShapes(test.level, position, PVector3(4.5f, 0.0f, 3.0f), 0.5f));
    ExpectAt(position, 4.5f, 0.0f, 3.0f);
}

// A prop with a 0.3 circle at (5, 1) in the mover's way. Players stop only at the propane tanks (types 0 and
// 1) and the defended object (4); zombies at every prop.
TEST_F(cGridQueryTest, PlayersStopOnlyAtBlockingProps) {
    for (int32_t type = 0; type < 8; ++type) {
        SCOPED_TRACE(testing::Message() << "prop type " << type);
        cCollisionShapeSet shapes;
        ASSERT_TRUE(shapes.AddShape(cCollisionShapeSet::CIRCLE, 0.0f, 0.0f, 0.3f, 0.0f, 0.5f));
        cEntity& prop = Make(0, PVector3(5.0f, 0.0f, 1.0f), cEntity::KIND_PROP, type, &shapes);
        const bool blocks = type == 0 || type == 1 || type == 4;

        PVector3 player(3.0f, 0.0f, 1.0f);
        (void)SweepMovePlayer(test.level, player, PVector3(5.0f, 0.0f, 1.0f));
        ExpectAt(player, blocks ? 4.2f : 5.0f, 0.0f, 1.0f);

        PVector3 zombie(3.0f, 0.0f, 1.0f);
        EXPECT_TRUE(SweepMoveZombie(test.level, nullptr, nullptr, zombie, PVector3(5.0f, 0.0f, 1.0f)));
        ExpectAt(zombie, 4.2f, 0.0f, 1.0f);

        prop.SetShapes(nullptr);
        prop.ResetPooled();
    }
    // A released prop stops nobody.
    PVector3 player(3.0f, 0.0f, 1.0f);
    (void)SweepMovePlayer(test.level, player, PVector3(5.0f, 0.0f, 1.0f));
    ExpectAt(player, 5.0f, 0.0f, 1.0f);
}

// Zombies meet the other zombies' bodies where the zombie role puts them; the mover itself, bodies the sweeps
// pass through and other kinds of entities are passed through, and without a zombie role no zombie blocks.
TEST_F(cGridQueryTest, ZombiesSkipThemselvesAndBodiesOutOfTheCrowd) {
    cCallLog log;
    cRecordingRoles roles(log);
    cZombie* mover = roles.zombies.GetZombie(0);
    const PVector3 start(1.0f, 0.0f, 5.5f);
    const PVector3 target(3.0f, 0.0f, 5.5f);

    roles.zombies.MakeZombie(0, &Make(0, PVector3(2.0f, 0.0f, 5.5f), cEntity::KIND_ZOMBIE));
    roles.zombies.zombies[0].position = PVector3(2.0f, 0.0f, 5.5f);     // the mover's own entry
    roles.zombies.MakeZombie(1, &Make(1, PVector3(2.2f, 0.0f, 5.5f), cEntity::KIND_ZOMBIE));
    roles.zombies.zombies[1].position = PVector3(2.2f, 0.0f, 5.5f);
    roles.zombies.zombies[1].sweptThrough = true;           // removed, spawning or creeping up
    Make(2, PVector3(2.0f, 0.0f, 5.5f), cEntity::KIND_PLAYER);

    PVector3 position = start;
    EXPECT_FALSE(SweepMoveZombie(test.level, &roles.zombies, mover, position, target));
    ExpectAt(position, 3.0f, 0.0f, 5.5f);

    // Listed in a cell of the reach; its body is where its model is, in the way.
    roles.zombies.MakeZombie(3, &Make(3, PVector3(3.0f, 0.0f, 7.5f), cEntity::KIND_ZOMBIE));
    roles.zombies.zombies[3].position = PVector3(2.5f, 0.0f, 5.5f);
    position = start;
    EXPECT_TRUE(SweepMoveZombie(test.level, &roles.zombies, mover, position, target));
    ExpectAt(position, 1.5f, 0.0f, 5.5f);                   // bodies of 0.5 each touch at 1.0 apart

    position = start;
    EXPECT_FALSE(SweepMoveZombie(test.level, nullptr, mover, position, target));
    ExpectAt(position, 3.0f, 0.0f, 5.5f);
    EXPECT_TRUE(log.calls.empty());                         // the reads record nothing
}

// The kick search visits the position's cell, then its neighbours 0 to 7, each list in order, and answers the
// first prop within the radius (on the ground, the radius itself included), not the nearest.
TEST_F(cGridQueryTest, KickFindsTheFirstPropInVisitingOrder) {
    const PVector3 at(3.0f, 0.0f, 3.0f);                    // cell 5
    Make(0, PVector3(3.0f, 0.0f, 3.1f), cEntity::KIND_ZOMBIE);
    Make(1, PVector3(2.2f, 5.0f, 2.2f), cEntity::KIND_PROP);                // own cell, high up
    Make(2, PVector3(3.0f, 0.0f, 0.5f), cEntity::KIND_PROP);                // cell 1 (neighbour 0): too far
    Make(3, PVector3(3.0f, 0.0f, 1.0f), cEntity::KIND_PROP);                // cell 1: exactly 2.0 away
    Make(4, PVector3(3.0f, 0.0f, 1.6f), cEntity::KIND_PROP);                // cell 1: nearer, listed later
    Make(5, PVector3(3.0f, 0.0f, 4.5f), cEntity::KIND_PROP);                // cell 9 (neighbour 2)

    for (int expected : {1, 3, 4, 5}) {
        SCOPED_TRACE(expected);
        const cPoolHandle<cEntity> found = FindKickable(test.level, at, 2.0f);
        ASSERT_EQ(found.Get(), &entities[expected]);
        EXPECT_EQ(found, entities[expected].GetHandle());
        entities[expected].ResetPooled();                   // released: its entry goes stale
    }
    EXPECT_FALSE(FindKickable(test.level, at, 2.0f).IsValid());
}

} // namespace
