/*
 * Checks the terms that steer a zombie in a crowd: separation, cohesion, alignment, the combined
 * flock walk and fire avoidance. The fixture builds entities by hand, lists their handles and
 * passes that list to the static steering calls, so no level is needed for the crowd terms. Each
 * term adds to a starting value that the caller passes in, so most tests start from non-zero
 * values to tell adding from overwriting. The fire test stands apart: it loads a small grid, binds
 * recorded fires and compares a table of cells.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/core/entity/cEntity.h"
#include "game/core/entity/cZombieSteering.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "testing/game/cRecordingRoles.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, so expected values may be written as sums,
// such as 1 - 1.89, without matching the exact rounding.
void ExpectVector(const PVector3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// A zombie at the origin and a cell list of neighbours built by hand (no level: positions are free).
class cZombieSteeringTest : public ::testing::Test {
protected:
    void SetUp() override {
        cEntity::Bind(nullptr);
        self = &Make(0, PVector3(0.0f, 0.0f, 0.0f), cEntity::KIND_ZOMBIE);
        list.Add(self->GetHandle());                    // the zombie itself is never its own neighbour
    }

    // Takes a fresh serial for every call. Calling it again for a slot already in use therefore
    // changes that slot's identity, and a handle listed earlier stops matching. The check is
    // EXPECT rather than ASSERT because ASSERT needs a function that returns void.
    cEntity& Make(int i, const PVector3& position, uint32_t kind) {
        const uint16_t serial = cPoolSerial::Peek();
        cPoolSerial::Advance();
        EXPECT_TRUE(entities[i].Init(entities, serial, (uint16_t)i, position));
        entities[i].SetKindFlags(kind);
        return entities[i];
    }
    // Entity i made and listed.
    cEntity& List(int i, const PVector3& position, uint32_t kind = cEntity::KIND_ZOMBIE) {
        cEntity& entity = Make(i, position, kind);
        EXPECT_TRUE(list.Add(entity.GetHandle()));
        return entity;
    }

    // The binding is static and outlives the fixture, so it is cleared again for the next test.
    void TearDown() override { cEntity::Bind(nullptr); }

    // Slot 0 belongs to the zombie under test, which leaves 1 to 7 for neighbours.
    cEntity entities[8];
    cEntity* self = nullptr;
    cCellList list{};
};

TEST_F(cZombieSteeringTest, SeparationIsStrictlyCloserThan1Point9) {
    List(1, PVector3(1.9f, 0.0f, 0.0f));                // |d|^2 rounds to 3.61: not closer
    List(2, PVector3(0.0f, 0.0f, 1.0f));
    List(3, PVector3(-1.0f, 0.5f, 0.0f));
    List(4, PVector3(5.0f, 0.0f, 0.0f));                // far
    // Each near neighbour's offset is subtracted whole, not normalised. From (10, 0, 0), entity 2
    // takes away (0, 0, 1) and entity 3 takes away (-1, 0.5, 0), giving (11, -0.5, -1). Entities 1
    // and 4 change nothing.
    ExpectVector(cZombieSteering::Separation(*self, &list, PVector3(10.0f, 0.0f, 0.0f)), 11.0f, -0.5f, -1.0f);
    ExpectVector(cZombieSteering::Separation(*self, nullptr, PVector3(1.0f, 2.0f, 3.0f)), 1.0f, 2.0f, 3.0f);
    // Just inside the limit, the same x offset now counts in full: 0 + 1 from entity 3, less 1.89
    // from this one.
    List(5, PVector3(1.89f, 0.0f, 0.0f));
    ExpectVector(cZombieSteering::Separation(*self, &list, PVector3(0.0f)), 1.0f - 1.89f, -0.5f, -1.0f);
}

// Players, props, released and re-used entries count for none of the terms.
TEST_F(cZombieSteeringTest, OnlyLiveZombiesOtherThanItselfAreNeighbours) {
    // All five entries lie closer than 1.9, so distance excludes none of them. Only kind and
    // handle decide who counts, and entity 1 alone should remain.
    List(1, PVector3(1.0f, 0.0f, 0.0f));
    cEntity& released = List(2, PVector3(0.0f, 0.0f, 1.0f));
    cEntity& reused = List(3, PVector3(0.5f, 0.0f, 0.5f));
    List(4, PVector3(-1.0f, 0.0f, 0.0f), cEntity::KIND_PLAYER);
    List(5, PVector3(0.0f, 0.0f, -1.0f), cEntity::KIND_PROP);
    // The handle stays in the list after the release, so the walk itself has to notice that it no
    // longer leads to a live entity.
    released.ResetPooled();
    // Position and kind stay the same, so the serial is the only thing that can make the old
    // handle stale.
    Make(3, reused.GetPosition(), cEntity::KIND_ZOMBIE);    // the slot again, with a new serial
    entities[1].SetMotion(PVector3(0.0f, 0.0f, 2.0f));
    // Large motions on the player and on the zombie itself would show up plainly in the alignment
    // sum if either were counted.
    entities[4].SetMotion(PVector3(7.0f, 7.0f, 7.0f));
    self->SetMotion(PVector3(9.0f, 9.0f, 9.0f));

    ExpectVector(cZombieSteering::Separation(*self, &list, PVector3(0.0f)), -1.0f, 0.0f, 0.0f);
    int32_t neighbours = 0;
    PVector3 sum(0.0f);
    cZombieSteering::Cohesion(*self, &list, neighbours, sum);
    EXPECT_EQ(neighbours, 1);
    ExpectVector(sum, 1.0f, 0.0f, 0.0f);
    // With a null list the count and the sum keep the values of the previous call instead of being
    // cleared.
    cZombieSteering::Cohesion(*self, nullptr, neighbours, sum);
    EXPECT_EQ(neighbours, 1);
    ExpectVector(cZombieSteering::Alignment(*self, &list, PVector3(1.0f, 0.0f, 0.0f)), 1.0f, 0.0f, 2.0f);
    ExpectVector(cZombieSteering::Alignment(*self, nullptr, PVector3(1.0f, 0.0f, 0.0f)), 1.0f, 0.0f, 0.0f);
}

// Starts from a count of 2 and a sum of (1, 1, 1): three neighbours give 5, and x becomes 1 + 1 +
// 3 - 8 = -3. Entity 3 is 8 units away and still counts, so the separation distance does not limit
// these two terms.
TEST_F(cZombieSteeringTest, CohesionAndAlignmentAddEveryNeighbour) {
    List(1, PVector3(1.0f, 0.0f, 2.0f)).SetMotion(PVector3(1.0f, 0.0f, 0.0f));
    List(2, PVector3(3.0f, 1.0f, -2.0f)).SetMotion(PVector3(0.0f, 0.0f, -1.0f));
    List(3, PVector3(-8.0f, 0.0f, 0.0f)).SetMotion(PVector3(0.5f, 0.0f, 0.5f));
    int32_t neighbours = 2;
    PVector3 sum(1.0f, 1.0f, 1.0f);
    cZombieSteering::Cohesion(*self, &list, neighbours, sum);
    EXPECT_EQ(neighbours, 5);
    ExpectVector(sum, -3.0f, 2.0f, 1.0f);
    ExpectVector(cZombieSteering::Alignment(*self, &list, PVector3(0.0f)), 1.5f, 0.0f, -0.5f);
}

// One walk gives exactly the sums of the three terms called in turn, over a list of every kind of entry.
TEST_F(cZombieSteeringTest, FlockSumsWhatTheThreeTermsSum) {
    List(1, PVector3(1.0f, 0.0f, 0.5f)).SetMotion(PVector3(0.25f, 0.0f, 1.0f));
    List(2, PVector3(-0.3f, 0.2f, 1.1f)).SetMotion(PVector3(-1.0f, 0.5f, 0.0f));
    List(3, PVector3(4.0f, 0.0f, -3.0f)).SetMotion(PVector3(0.0f, 0.0f, 0.75f));   // beyond separation
    List(4, PVector3(0.5f, 0.0f, 0.5f), cEntity::KIND_PLAYER).SetMotion(PVector3(9.0f));
    List(5, PVector3(0.7f, 0.0f, -0.2f)).ResetPooled();                              // released
    self->SetMotion(PVector3(5.0f, 5.0f, 5.0f));

    // Non-zero starting sums show that Flock adds to what it is given.
    cFlockSums sums;
    sums.apart = PVector3(0.5f, 0.0f, 0.0f);
    sums.centre = PVector3(1.0f, 2.0f, 3.0f);
    sums.heading = PVector3(0.0f, 1.0f, 0.0f);
    sums.neighbours = 3;
    // Copied before the walk, because Flock changes the sums in place and the separate terms must
    // start from the same values.
    const cFlockSums before = sums;
    cZombieSteering::Flock(*self, &list, sums);
    cZombieSteering::Flock(*self, nullptr, sums);   // a null list adds nothing

    int32_t neighbours = before.neighbours;
    PVector3 centre = before.centre;
    cZombieSteering::Cohesion(*self, &list, neighbours, centre);
    const PVector3 apart = cZombieSteering::Separation(*self, &list, before.apart);
    const PVector3 heading = cZombieSteering::Alignment(*self, &list, before.heading);
    // 3 to start with plus entities 1, 2 and 3; the player and the released entry add nothing.
    EXPECT_EQ(sums.neighbours, 6);
    EXPECT_EQ(sums.neighbours, neighbours);
    for (const auto& [got, want] : {std::pair{sums.apart, apart}, std::pair{sums.centre, centre},
                                    std::pair{sums.heading, heading}}) {
        // Exact equality is intended here. Float addition depends on order, so Flock must add the
        // neighbours in the same order as the separate terms.
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
    }
    // Worked by hand so that a mistake shared by both ways of summing is still caught: x is 0 +
    // 0.25 - 1 + 0 = -0.75 and z is 0 + 1 + 0 + 0.75 = 1.75.
    ExpectVector(sums.heading, -0.75f, 1.5f, 1.75f);
}

// AvoidFire on a 4 x 4 grid whose cells (1, 1), (2, 1) and (1, 2) are flammable; the recording world objects
// give each cell's fire age (negative: no fire).
TEST(cZombieAvoidFireTest, OnlyAFireOlderThan1Point75OnAFlammableCellRepels) {
    GridWriter writer(4, 4);
    writer.cell(1, 1).flammable = true;
    writer.cell(2, 1).flammable = true;
    writer.cell(1, 2).flammable = true;
    cTestLevel test;
    test.files.files["grid"] = writer.bytes();
    ASSERT_TRUE(test.LoadAll("grid"));
    cCallLog log;
    cRecordingRoles roles(log);
    cEntityBinding binding;                             // no level: the zombie's cell is not kept
    binding.fires = &roles.fires;
    cEntity::Bind(&binding);
    cEntity zombie;
    ASSERT_TRUE(zombie.Init(nullptr, 1, 0, PVector3(1.0f, 0.0f, 2.0f)));
    // Fires are indexed by cell, row by row: cell (1, 1) is 1 * 4 + 1 = 5, (2, 1) is 6 and (1, 2)
    // is 9. The age 1.75 is exact in binary, so cell 6 tests the strict comparison itself.
    roles.fires.fires[5].age = 1.76f;
    roles.fires.fires[6].age = 1.75f;
    roles.fires.fires[0].age = 9.0f;                    // burning, but the cell is not flammable
    const cLevel& level = test.level;
    struct Case {
        const char* name;
        int32_t cell;
        bool repels;
    };
    const Case cases[] = {
        {"older than 1.75 s", 5, true},
        {"1.75 s old", 6, false},
        {"not flammable", 0, false},
        {"no fire", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PVector3 out =
            cZombieSteering::AvoidFire(zombie, level.GetCell(c.cell), c.cell, level, PVector3(1.0f));
        if (c.repels) {
            // The cell's centre is (3, 0, 3): accumulator - (centre - own position).
            ExpectVector(out, 1.0f - 2.0f, 1.0f, 1.0f - 1.0f);
        } else {
            ExpectVector(out, 1.0f, 1.0f, 1.0f);
        }
    }
    // Without a cell the accumulator comes back unchanged, even though index 5 has a fire old
    // enough to repel.
    ExpectVector(cZombieSteering::AvoidFire(zombie, nullptr, 5, level, PVector3(2.0f)), 2.0f, 2.0f, 2.0f);
    // The binding is a local of this test, so the static pointer to it must not outlive the
    // function.
    cEntity::Bind(nullptr);
}

} // namespace
