/*
 * Checks where the formations of cSpawnQueue put their members, in order, and how OffsetPosition
 * turns and pushes a position. Place runs a record through a recording head, either at once or
 * queued and stepped by updates, and returns the members the head was given; ExpectMembers
 * compares them with a table of x and z pairs and one common height. Most shapes must come out
 * alike in both runs, while the sine waves have a separate table for each.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/core/spawn/tests/cSpawnTestHead.h"

namespace {

constexpr float kTestPi = 3.14159265f;

struct cPlanar {
    float x;
    float z;
};

// Builds a record that is placed without turn, push or random draw: both angles are -1 and the
// random flags stay 0. Spawn point -1 makes player 1's position the centre, which is what Place
// sets.
cSpawnRecord FormationRecord(int32_t placement, int32_t count, int32_t size) {
    cSpawnRecord record = {};
    record.kind = SCRIPT_RECORD_ZOMBIE;
    record.placement = placement;
    record.count = count;
    record.formationSize = size;
    record.directionAngle = -1.0f;
    record.rotationAngle = -1.0f;
    record.spawnPoint = -1;
    return record;
}

// The members of a record round player 1 at centre: all at once, or queued and stepped.
enum eFormationRun { ALL_AT_ONCE, STEPPED };

std::vector<cSpawnedMember> Place(const cSpawnRecord& record, const VRDX::PVector3& centre, eFormationRun run) {
    cRecordingHead head(SCRIPT_RECORD_ZOMBIE);
    head.ground.playerOne = centre;
    cSpawnRecord placed = record;
    // An interval of 10 is 0.1 s, the same as the update step below, so a stepped run gets one
    // member per update.
    placed.interval = run == STEPPED ? 10 : 0;
    cSpawnQueue::Spawn(head, placed);
    // A stepped run needs one update more than it has members, since a finished wave is freed by
    // the update after its last member. At once, the count is 0 and the loop does not run. The
    // limit of 2000 ends the loop if the queue fails to drain.
    for (int update = 0; update < 2000 && head.GetQueue().GetCount() > 0; ++update) {
        head.UpdateSpawnQueue(0.1f);
    }
    return head.spawned;
}

void ExpectMembers(const std::vector<cSpawnedMember>& members, const std::vector<cPlanar>& expected, float y,
                   const char* what) {
    // Ends this helper on a wrong count, so the loop below cannot index past the members. The
    // caller's own loop still goes on to its next case.
    ASSERT_EQ(members.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(members[i].position.x, expected[i].x, 1e-3f) << what << ", member " << i;
        EXPECT_NEAR(members[i].position.z, expected[i].z, 1e-3f) << what << ", member " << i;
        // The height is compared exactly, unlike x and z, because placing a member in the plane
        // must leave the centre's y untouched.
        EXPECT_EQ(members[i].position.y, y) << what << ", member " << i;
    }
}

TEST(cSpawnFormationTest, ShapesPlaceTheirMembersInOrder) {
    const VRDX::PVector3 origin(0.0f);
    const struct {
        const char* what;
        cSpawnRecord record;
        VRDX::PVector3 centre;
        std::vector<cPlanar> members;
    } cases[] = {
        {"CIRCLE 4, size 5", FormationRecord(SCRIPT_PLACE_CIRCLE, 4, 5), VRDX::PVector3(10.0f, 2.0f, 10.0f),
         {{15, 10}, {10, 15}, {5, 10}, {10, 5}}},
        {"LINE 4, size 8: not symmetric", FormationRecord(SCRIPT_PLACE_LINE, 4, 8), origin,
         {{-4, 0}, {-2, 0}, {0, 0}, {2, 0}}},
        {"SQUARE 8, size 10", FormationRecord(SCRIPT_PLACE_SQUARE, 8, 10), origin,
         {{-5, -5}, {-5, 0}, {-5, 5}, {0, 5}, {5, 5}, {5, 10}, {5, -5}, {10, -5}}},
        {"SQUARE 10: sides of 2, 3, 1 and 4", FormationRecord(SCRIPT_PLACE_SQUARE, 10, 10), origin,
         {{-5, -5}, {-5, 0}, {-5, 5}, {0, 5}, {5, 5}, {5, 10}, {5, -5}, {10, -5}, {15, -5}, {20, -5}}},
        {"SQUARE 2: raised to 4", FormationRecord(SCRIPT_PLACE_SQUARE, 2, 10), origin,
         {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}},
        {"TRIANGLE 8, size 10", FormationRecord(SCRIPT_PLACE_TRIANGLE, 8, 10), origin,
         {{0, -5}, {2.5f, 0}, {5, 5}, {10, 5}, {-5, 5}, {-3.75f, 7.5f}, {-2.5f, 10}, {-1.25f, 12.5f}}},
        {"TRIANGLE 0: raised to 3", FormationRecord(SCRIPT_PLACE_TRIANGLE, 0, 6), origin,
         {{0, -3}, {3, 3}, {-3, 3}}},
    };
    for (const auto& c : cases) {
        for (eFormationRun run : {ALL_AT_ONCE, STEPPED}) {
            const std::vector<cSpawnedMember> members = Place(c.record, c.centre, run);
            ExpectMembers(members, c.members, c.centre.y, c.what);
        }
    }
}

// The waves: sin t all at once, sin^2 t in steps, amplitude 50 across the line.
TEST(cSpawnFormationTest, SineWavesSwingAllAtOnceAndSquareInSteps) {
    // The centre's x and z differ, so a wave laid along the wrong axis cannot match its table.
    const VRDX::PVector3 centre(100.0f, 0.0f, 200.0f);
    const float a = 35.3553391f;        // 50 sin(pi / 4)
    // Both runs advance along the line by 10 / 8 = 1.25 a member, starting 5 before the centre. At
    // member 1, t is pi / 4: at once the swing is 50 sin t = 35.36, stepped it is 50 sin^2 t = 25.
    // At member 5 the sine is negative, so the first swings to the other side, while the square
    // stays at +25.
    const struct {
        const char* what;
        int32_t placement;
        eFormationRun run;
        std::vector<cPlanar> members;
    } cases[] = {
        {"VERT_SINE at once", SCRIPT_PLACE_VERT_SINE, ALL_AT_ONCE,
         {{100, 195}, {100 + a, 196.25f}, {150, 197.5f}, {100 + a, 198.75f}, {100, 200}, {100 - a, 201.25f},
          {50, 202.5f}, {100 - a, 203.75f}}},
        {"VERT_SINE stepped", SCRIPT_PLACE_VERT_SINE, STEPPED,
         {{100, 195}, {125, 196.25f}, {150, 197.5f}, {125, 198.75f}, {100, 200}, {125, 201.25f}, {150, 202.5f},
          {125, 203.75f}}},
        {"HORIZ_SINE at once", SCRIPT_PLACE_HORIZ_SINE, ALL_AT_ONCE,
         {{95, 200}, {96.25f, 200 + a}, {97.5f, 250}, {98.75f, 200 + a}, {100, 200}, {101.25f, 200 - a},
          {102.5f, 150}, {103.75f, 200 - a}}},
        {"HORIZ_SINE stepped", SCRIPT_PLACE_HORIZ_SINE, STEPPED,
         {{95, 200}, {96.25f, 225}, {97.5f, 250}, {98.75f, 225}, {100, 200}, {101.25f, 225}, {102.5f, 250},
          {103.75f, 225}}},
    };
    for (const auto& c : cases) {
        ExpectMembers(Place(FormationRecord(c.placement, 8, 10), centre, c.run), c.members, 0.0f, c.what);
    }
}

TEST(cSpawnFormationTest, OffsetTurnsAboutTheCentreThenPushes) {
    const VRDX::PVector3 centre(10.0f, 0.0f, 20.0f);
    const float d = 7.0710678f;
    // Direction 0 points towards -z and pi / 2 towards +x, so a push of 10 at pi / 4 gives (d,
    // -d). In the last case (5, 20) lies 5 to the -x side of the centre; the turn takes it to (10,
    // 15) and the push of 2 to (12, 15). Pushing first would end at (10, 17) instead.
    const struct {
        const char* what;
        cPlanar from;
        float direction;
        float distance;
        float rotation;
        cPlanar to;
    } cases[] = {
        {"push east", {3, 4}, kTestPi / 2.0f, 3, -1, {6, 4}},
        {"push north", {3, 4}, 0.0f, 3, -1, {3, 1}},
        {"push south", {3, 4}, kTestPi, 3, -1, {3, 7}},
        {"push west", {3, 4}, 4.71238898f, 3, -1, {0, 4}},
        {"push pi / 4", {0, 0}, kTestPi / 4.0f, 10, -1, {d, -d}},
        {"push 3 pi / 4", {0, 0}, 3.0f * kTestPi / 4.0f, 10, -1, {d, d}},
        {"no direction", {3, 4}, -1.0f, 10, -1, {3, 4}},
        {"no distance", {3, 4}, 1.0f, 0, -1, {3, 4}},
        {"negative distance", {3, 4}, 1.0f, -5, -1, {3, 4}},
        {"2 pi is no direction", {3, 4}, 6.28318531f, 10, -1, {3, 4}},
        {"turn pi / 2", {5, 20}, -1.0f, 0, kTestPi / 2.0f, {10, 15}},
        {"turn 0", {5, 20}, -1.0f, 0, 0.0f, {5, 20}},
        {"turn -1", {5, 20}, -1.0f, 0, -1.0f, {5, 20}},
        {"turn then push", {5, 20}, kTestPi / 2.0f, 2, kTestPi / 2.0f, {12, 15}},
    };
    for (const auto& c : cases) {
        VRDX::PVector3 p(c.from.x, 1.5f, c.from.z);
        cSpawnQueue::OffsetPosition(centre, p, c.direction, c.distance, c.rotation);
        EXPECT_NEAR(p.x, c.to.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.z, c.to.z, 1e-4f) << c.what;
        EXPECT_EQ(p.y, 1.5f) << c.what;
    }
    // The four cardinal directions move along one axis exactly.
    for (float direction : {0.0f, kTestPi / 2.0f, kTestPi, 4.71238898f}) {
        VRDX::PVector3 p(0.0f, 0.0f, 0.0f);
        cSpawnQueue::OffsetPosition(centre, p, direction, 3.0f, -1.0f);
        // Compares with exactly 0 on purpose. The cosine of pi / 2 in single precision is not
        // quite 0, and 3 times it would leave about 1.3e-7 on the other axis, which the tolerance
        // of 1e-4 above would let through.
        EXPECT_TRUE(p.x == 0.0f || p.z == 0.0f) << direction << ": " << p.x << ", " << p.z;
    }
}

// Formations read the record's own angles (not the queue's resolved ones) and push each member.
TEST(cSpawnFormationTest, FormationsTurnAndPushByTheRecordsOwnAngles) {
    cSpawnRecord record = FormationRecord(SCRIPT_PLACE_LINE, 2, 4);
    record.rotationAngle = kTestPi / 2.0f;
    record.directionAngle = kTestPi;
    record.offsetDistance = 3;
    for (eFormationRun run : {ALL_AT_ONCE, STEPPED}) {
        // Line members (-2, 0) and (0, 0), turned by pi / 2 to (0, -2) and (0, 0), pushed 3 towards +z.
        ExpectMembers(Place(record, VRDX::PVector3(0.0f), run), {{0, 1}, {0, 3}}, 0.0f, "line");
    }
    // One member of size 0 stands on the centre itself. Queueing resolves random angles into the
    // wave, but the record's copy keeps its -1 angles, so the push of 5 must not happen; a member
    // placed by the resolved direction would land 5 away.
    cSpawnRecord random = FormationRecord(SCRIPT_PLACE_LINE, 1, 0);
    random.randomRotation = 1;
    random.randomDirection = 1;
    random.offsetDistance = 5;
    ExpectMembers(Place(random, VRDX::PVector3(0.0f), STEPPED), {{0, 0}}, 0.0f, "random flags, angles -1");
}

} // namespace
