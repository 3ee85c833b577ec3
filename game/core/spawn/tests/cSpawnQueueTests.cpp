/*
 * Checks how cSpawnQueue dispatches records, counts its waves down, reuses their slots and chooses
 * parameters, centres and random angles. Most tests build a record with MakeRecord, pass it to
 * cSpawnQueue::Spawn and look at the calls logged by point 0, the members recorded by the head, or
 * the wave itself through GetEntry. cQueueFixture supplies the head with that one active point,
 * and its Run method turns a queue's countdown into a list of update numbers. Waves are filled
 * from entry 0 upwards, which the tests that read entries by index rely on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/core/spawn/tests/cSpawnTestHead.h"

namespace {

// The angles of -1 with zero random flags mean no turn, no push and no draw. The default spawn
// point of -1 puts formations round player 1.
cSpawnRecord MakeRecord(int32_t placement, int32_t count, int32_t interval, int32_t spawnPoint = -1) {
    cSpawnRecord record = {};
    record.kind = SCRIPT_RECORD_ZOMBIE;
    record.placement = placement;
    record.count = count;
    record.interval = interval;
    record.spawnPoint = spawnPoint;
    record.formationSize = 4;
    record.directionAngle = -1.0f;
    record.rotationAngle = -1.0f;
    return record;
}

// A zombie head whose point 0 is active and logs its calls.
struct cQueueFixture {
    cQueueFixture() : head(SCRIPT_RECORD_ZOMBIE), point(0, calls) {
        // Column 3 and row 4 put the middle of the cell at (2 * 3 + 1, 2 * 4 + 1) = (7, 9) from
        // the grid origin.
        object.column = 3;
        object.row = 4;
        point.Assign(&object);
        head.SetSpawnPoint(0, &point);
    }
    // Runs updates of dt until the queue is empty (at most limit); answers the updates at which point 0 or the
    // head got a member.
    std::vector<int> Run(float dt, int limit = 100) {
        // An update is listed once for each member it produced, so two members in one update would
        // show up as a repeated number. Both logs are summed, because a member reaches either the
        // point or the head.
        std::vector<int> at;
        for (int update = 0; update < limit && head.GetQueue().GetCount() > 0; ++update) {
            const size_t before = calls.size() + head.spawned.size();
            head.UpdateSpawnQueue(dt);
            for (size_t i = before; i < calls.size() + head.spawned.size(); ++i) {
                at.push_back(update);
            }
        }
        return at;
    }

    // The order of these members matters: point is given calls when it is constructed, so calls
    // must be declared before it.
    cLevelObject object = {};
    cRecordingHead head;
    std::vector<cRecordingPoint::cCall> calls;
    cRecordingPoint point;
};

TEST(cSpawnQueueTest, QueuedRecordsHandTheirMembersOverOneEachInterval) {
    // At 0.5 s and steps of 0.25 s the timer runs 0.5, 0.25, 0, so members come at updates 0, 2
    // and 4. Steps of 0.4 s run 0.5, 0.1, -0.3 and give the same list, because the timer restarts
    // at 0.5; carrying the overshoot over would give 0, 1 and 2. With 1/100 s many intervals pass
    // in one update, yet it still yields one member.
    const struct {
        const char* what;
        cSpawnRecord record;
        float dt;
        std::vector<int> at;            // updates that spawned a member
    } cases[] = {
        {"count 0, 0.5 s: one member", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 0, 50, 0), 0.25f, {0}},
        {"count 3, 0.5 s: at 0, 0.5 and 1.0 s", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 50, 0), 0.25f, {0, 2, 4}},
        {"overshoot is dropped", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 50, 0), 0.4f, {0, 2, 4}},
        {"1/100 s is an interval", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 2, 1, 0), 0.25f, {0, 1}},
        {"queued SQUARE of 2: 4", MakeRecord(SCRIPT_PLACE_SQUARE, 2, 10, -1), 0.1f, {0, 1, 2, 3}},
        {"queued TRIANGLE of 1: 3", MakeRecord(SCRIPT_PLACE_TRIANGLE, 1, 10, -1), 0.1f, {0, 1, 2}},
        {"queued LINE of -5: 1", MakeRecord(SCRIPT_PLACE_LINE, -5, 10, -1), 0.1f, {0}},
    };
    for (const auto& c : cases) {
        cQueueFixture fixture;
        cSpawnQueue::Spawn(fixture.head, c.record);
        // Stops the test if nothing was queued, since Run would then return an empty list without
        // a single update.
        ASSERT_EQ(fixture.head.GetQueue().GetCount(), 1) << c.what;
        EXPECT_TRUE(fixture.calls.empty() && fixture.head.spawned.empty()) << c.what << ": spawned when queued";
        EXPECT_EQ(fixture.Run(c.dt), c.at) << c.what;
    }
}

// The whole record is copied, so fields such as zombieKind survive, and just count and interval
// are changed. The original count of 3 lives on in total and remaining.
TEST(cSpawnQueueTest, AnEntryCopiesTheRecordAsOneMemberAtOnce) {
    cQueueFixture fixture;
    cSpawnRecord record = MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 50, 0);
    record.zombieKind = 4;
    cSpawnQueue::Spawn(fixture.head, record);
    const cSpawnWave& entry = fixture.head.GetQueue().GetEntry(0);
    EXPECT_EQ(entry.record.count, 1);
    EXPECT_EQ(entry.record.interval, 0);
    EXPECT_EQ(entry.record.zombieKind, 4);
    EXPECT_EQ(entry.total, 3);
    EXPECT_EQ(entry.remaining, 3);
    EXPECT_FLOAT_EQ(entry.interval, 0.5f);
    EXPECT_EQ(entry.timer, 0.0f);
    EXPECT_TRUE(entry.IsActive());
    EXPECT_FALSE(entry.IsFinished());
    EXPECT_EQ(entry.owner, &fixture.head);
    // The centre of point 0's cell (3, 4) from the grid origin.
    EXPECT_EQ(entry.centre.x, 7.0f);
    EXPECT_EQ(entry.centre.z, 9.0f);
}

TEST(cSpawnQueueTest, AFullQueueDropsTheThirtyFirstAndAFreedEntryIsReused) {
    cQueueFixture fixture;
    cSpawnQueue& queue = fixture.head.GetQueue();
    for (int32_t i = 0; i < cSpawnQueue::SIZE; ++i) {
        // CORNER records occupy waves without spawning anything. The formation size serves as a
        // tag that shows which record sits in which entry.
        cSpawnRecord record = MakeRecord(SCRIPT_PLACE_CORNER, 5, 100);
        record.formationSize = i;
        cSpawnQueue::Spawn(fixture.head, record);
    }
    cSpawnRecord lost = MakeRecord(SCRIPT_PLACE_CORNER, 5, 100);
    lost.formationSize = 99;
    cSpawnQueue::Spawn(fixture.head, lost);
    EXPECT_EQ(queue.GetCount(), cSpawnQueue::SIZE);
    for (int32_t i = 0; i < cSpawnQueue::SIZE; ++i) {
        // Entry i still holding tag i shows both that slots were filled in order and that the
        // record tagged 99 replaced none of them.
        EXPECT_EQ(queue.GetEntry(i).record.formationSize, i);
        EXPECT_EQ(queue.GetEntry(i).remaining, 5);
    }

    // Entries 0 to 2 only: 0 has one member, 1 and 2 three.
    fixture.head.ResetSpawnQueue();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_FALSE(queue.GetEntry(29).IsActive());
    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 100, 0));
    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 100, 0));
    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 100, 0));
    fixture.head.UpdateSpawnQueue(0.25f);
    // Entry 0 has handed over its single member and is finished, but it still counts as one of the
    // three until the next update.
    EXPECT_TRUE(queue.GetEntry(0).IsFinished());
    EXPECT_EQ(queue.GetCount(), 3);
    // Finished entries are freed by the next update, and nothing else happens to them in it.
    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 2, 100, 0));
    EXPECT_EQ(queue.GetEntry(3).total, 2);       // entry 0 was not free yet
    fixture.head.ResetSpawnQueue();

    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 100, 0));
    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 100, 0));
    cSpawnQueue::Spawn(fixture.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 3, 100, 0));
    fixture.head.UpdateSpawnQueue(0.25f);
    // The next update frees entry 0 and takes the timers of entries 1 and 2 from 1.0 to 0.75, so
    // the number of calls must not change.
    const size_t spawned = fixture.calls.size();
    fixture.head.UpdateSpawnQueue(0.25f);
    EXPECT_EQ(fixture.calls.size(), spawned);
    EXPECT_FALSE(queue.GetEntry(0).IsActive() || queue.GetEntry(0).IsFinished());
    EXPECT_EQ(queue.GetEntry(0).owner, nullptr);
    EXPECT_EQ(queue.GetCount(), 2);

    cSpawnRecord fresh = MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 4, 100, 0);
    fresh.formationSize = 77;
    cSpawnQueue::Spawn(fixture.head, fresh);
    EXPECT_EQ(queue.GetCount(), 3);
    // The freed entry 0 is the first free one again, so the new record goes there and not into
    // entry 3.
    EXPECT_EQ(queue.GetEntry(0).record.formationSize, 77);
    EXPECT_EQ(queue.GetEntry(0).remaining, 4);
    for (int32_t i : {1, 2}) {
        EXPECT_TRUE(queue.GetEntry(i).IsActive()) << i;
        // Each of these waves had 3 members and has handed over one. Refilling entry 0 must leave
        // their counts and timers alone.
        EXPECT_EQ(queue.GetEntry(i).remaining, 2) << i;
        EXPECT_FLOAT_EQ(queue.GetEntry(i).timer, 0.75f) << i;
    }
}

// Without an interval: a spawn-point record spawns one member whatever its count, at an active point of the
// table only; placements without a shape spawn nothing, queued or not.
TEST(cSpawnQueueTest, RecordsWithoutAShapeOrPointSpawnNothing) {
    // An interval of -20 is not above 0, so that record spawns at once like one with 0. Index 150
    // is the first past the table, and INT32_MIN checks that a negative index is not taken for a
    // small one. The CORNER case shows that naming a point has no effect unless the placement is
    // SPAWN_POINT.
    const struct {
        const char* what;
        cSpawnRecord record;
        size_t pointCalls;
    } cases[] = {
        {"point 0, count 5", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 5, 0, 0), 1},
        {"point 0, interval below 0", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 5, -20, 0), 1},
        {"point 1, none there", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 0, 1), 0},
        {"point -1", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 0, -1), 0},
        {"point 150", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 0, 150), 0},
        {"point INT_MIN", MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 0, INT32_MIN), 0},
        {"CORNER naming point 0", MakeRecord(SCRIPT_PLACE_CORNER, 3, 0, 0), 0},
        {"placement 12", MakeRecord(12, 3, 0, 0), 0},
    };
    for (const auto& c : cases) {
        cQueueFixture fixture;
        cSpawnQueue::Spawn(fixture.head, c.record);
        EXPECT_EQ(fixture.calls.size(), c.pointCalls) << c.what;
        EXPECT_TRUE(fixture.head.spawned.empty()) << c.what;
        EXPECT_EQ(fixture.head.GetQueue().GetCount(), 0) << c.what;
    }

    cQueueFixture inactive;
    // The point stays in the head's table and only loses its record and active flag, so this
    // reaches the IsActive check rather than the null check.
    inactive.point.Release();
    cSpawnQueue::Spawn(inactive.head, MakeRecord(SCRIPT_PLACE_SPAWN_POINT, 1, 0, 0));
    EXPECT_TRUE(inactive.calls.empty());

    for (int32_t placement = SCRIPT_PLACE_CORNER; placement <= SCRIPT_PLACE_OUT_SPIRAL; ++placement) {
        // CIRCLE lies inside this range of placements but has a shape, so it would spawn members.
        if (placement == SCRIPT_PLACE_CIRCLE) {
            continue;
        }
        cQueueFixture fixture;
        cSpawnQueue::Spawn(fixture.head, MakeRecord(placement, 3, 10, 0));
        // Run must come before the count check, since it is what drains the queue. The three
        // members are counted down in updates 0 to 2 and the wave is freed in the next, with no
        // call to point 0 although the record names it.
        EXPECT_EQ(fixture.Run(0.1f).size(), 0u) << "placement " << placement;
        EXPECT_EQ(fixture.head.GetQueue().GetCount(), 0) << "placement " << placement << " counted down";
    }
}

TEST(cSpawnQueueTest, MembersGoToTheOwnerWithTheParametersOfItsKind) {
    cSpawnRecord record = MakeRecord(SCRIPT_PLACE_LINE, 2, 0);
    // The record stays a PROP record throughout while the head's kind changes, so a zombie head
    // must still pass the zombie fields {4, 2}. That proves the parameters follow the owner and
    // not the record.
    record.kind = SCRIPT_RECORD_PROP;
    record.zombieKind = 4;
    record.difficulty = 2;
    record.propType = 7;
    const struct {
        int32_t kind;
        size_t members;
        cSpawnParameters parameters;
    } cases[] = {
        {SCRIPT_RECORD_ZOMBIE, 2, {4, 2}},
        {SCRIPT_RECORD_PROP, 2, {7, 0}},
        {SCRIPT_RECORD_WEAPON, 0, {}},
        {SCRIPT_RECORD_PICKUP, 0, {}},
    };
    for (const auto& c : cases) {
        cRecordingHead head(c.kind);
        cSpawnQueue::Spawn(head, record);
        ASSERT_EQ(head.spawned.size(), c.members) << c.kind;
        for (const cSpawnedMember& member : head.spawned) {
            EXPECT_EQ(member.parameters.kind, c.parameters.kind) << c.kind;
            EXPECT_EQ(member.parameters.grade, c.parameters.grade) << c.kind;
        }
    }
}

// Centres: a point's cell only for a ZOMBIE record naming a point of the table that has a level record; player 1
// otherwise. A queued CIRCLE follows player 1, a queued LINE stays where it was queued.
TEST(cSpawnQueueTest, FormationsStandRoundAPointCellOrPlayerOne) {
    cQueueFixture fixture;
    fixture.head.ground.origin = VRDX::PVector3(-10.0f, 5.0f, -20.0f);
    fixture.head.ground.playerOne = VRDX::PVector3(1.0f, 2.0f, 3.0f);
    cRecordingPoint bare(1, fixture.calls);
    // Assigning null sets the active flag but leaves the point without a level record, so a
    // formation naming it has no cell to stand in.
    bare.Assign(nullptr);
    fixture.head.SetSpawnPoint(1, &bare);
    // Point 0's cell from this origin is x = -10 + 2 * 3 + 1 = -3 and z = -20 + 2 * 4 + 1 = -11.
    // The y is 0, not the origin's 5.
    const VRDX::PVector3 cell(-3.0f, 0.0f, -11.0f);
    const VRDX::PVector3 player(1.0f, 2.0f, 3.0f);
    const struct {
        const char* what;
        int32_t kind;
        int32_t point;
        VRDX::PVector3 centre;
    } cases[] = {
        {"zombie, point 0", SCRIPT_RECORD_ZOMBIE, 0, cell},
        {"prop, point 0", SCRIPT_RECORD_PROP, 0, player},
        {"zombie, no point", SCRIPT_RECORD_ZOMBIE, -1, player},
        {"zombie, point 150", SCRIPT_RECORD_ZOMBIE, 150, player},
        {"zombie, point -7", SCRIPT_RECORD_ZOMBIE, -7, player},
        {"zombie, point without a level record", SCRIPT_RECORD_ZOMBIE, 1, player},
        {"zombie, empty slot", SCRIPT_RECORD_ZOMBIE, 2, player},
    };
    for (const auto& c : cases) {
        cSpawnRecord record = MakeRecord(SCRIPT_PLACE_LINE, 1, 0, c.point);
        record.kind = c.kind;
        record.formationSize = 0;
        const VRDX::PVector3 centre = cSpawnQueue::FormationCentre(fixture.head, record);
        EXPECT_EQ(centre.x, c.centre.x) << c.what;
        EXPECT_EQ(centre.y, c.centre.y) << c.what;
        EXPECT_EQ(centre.z, c.centre.z) << c.what;
    }

    // Two members each, size 0: every member stands on its centre.
    cSpawnRecord circle = MakeRecord(SCRIPT_PLACE_CIRCLE, 2, 100);
    circle.formationSize = 0;
    cSpawnRecord line = circle;
    line.placement = SCRIPT_PLACE_LINE;
    cSpawnQueue::Spawn(fixture.head, circle);
    cSpawnQueue::Spawn(fixture.head, line);
    fixture.head.UpdateSpawnQueue(0.5f);
    fixture.head.ground.playerOne = VRDX::PVector3(8.0f, 0.0f, 9.0f);
    fixture.head.UpdateSpawnQueue(1.0f);
    ASSERT_EQ(fixture.head.spawned.size(), 4u);
    const float x[] = {1.0f, 1.0f, 8.0f, 1.0f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fixture.head.spawned[i].position.x, x[i]) << i;
    }
}

// An all-at-once formation places at most 1,024 members.
TEST(cSpawnQueueTest, AnAllAtOnceFormationIsCapped) {
    cRecordingHead head(SCRIPT_RECORD_ZOMBIE);
    cSpawnQueue::Spawn(head, MakeRecord(SCRIPT_PLACE_CIRCLE, INT32_MAX, 0));
    EXPECT_EQ(head.spawned.size(), (size_t)cSpawnQueue::MAX_AT_ONCE);
    // Cleared so that the second count covers the second record alone. Its count equals the limit
    // exactly, so nothing may be cut off.
    head.spawned.clear();
    cSpawnQueue::Spawn(head, MakeRecord(SCRIPT_PLACE_CIRCLE, cSpawnQueue::MAX_AT_ONCE, 0));
    EXPECT_EQ(head.spawned.size(), (size_t)cSpawnQueue::MAX_AT_ONCE);
}

// The resolved angles: a random eighth of a turn below 2 pi u when the angle is -1 and its flag set, else the
// record's angle.
int32_t gSpawnQueueDraw = 0;
// Passed to SetDraw as a plain function, so each case hands its draw over through the global. It
// returns the same value however often it is called, which is why rotation and direction resolve
// alike below.
int32_t SpawnQueueDraw() { return gSpawnQueueDraw; }

TEST(cSpawnQueueTest, RandomAnglesAreEighthTurnsBelowTheDraw) {
    const float pi = 3.14159265f;
    // A draw of 32767 makes the bound a full 2 pi, and the largest step is 7 pi / 4. Without the
    // flag the -1 stays as it is, and an angle of 0.5 wins over a set flag.
    const struct {
        float angle;
        bool random;
        int32_t draw;
        float resolved;
    } cases[] = {
        {-1.0f, true, 0, 0.0f},
        {-1.0f, true, 16384, pi},                       // 2 pi u just above pi
        {-1.0f, true, 16383, 3.0f * pi / 4.0f},         // just below
        {-1.0f, true, 32767, 7.0f * pi / 4.0f},
        {-1.0f, false, 16384, -1.0f},
        {0.5f, true, 16384, 0.5f},
    };
    for (const auto& c : cases) {
        cRecordingHead head(SCRIPT_RECORD_ZOMBIE);
        head.SetDraw(SpawnQueueDraw);
        gSpawnQueueDraw = c.draw;
        // The interval matters here: angles are resolved when a wave is set up, so a record
        // without one would leave entry 0 untouched. No update is run, and the entry is read just
        // as it was queued.
        cSpawnRecord record = MakeRecord(SCRIPT_PLACE_CORNER, 1, 10);
        record.rotationAngle = c.angle;
        record.randomRotation = c.random ? 1 : 0;
        record.directionAngle = c.angle;
        record.randomDirection = c.random ? 1 : 0;
        cSpawnQueue::Spawn(head, record);
        EXPECT_FLOAT_EQ(head.GetQueue().GetEntry(0).rotation, c.resolved) << c.draw;
        EXPECT_FLOAT_EQ(head.GetQueue().GetEntry(0).direction, c.resolved) << c.draw;
    }
}

} // namespace
