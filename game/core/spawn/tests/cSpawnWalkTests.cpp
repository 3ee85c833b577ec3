#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/core/spawn/tests/cSpawnTestHead.h"
#include "game/core/tweak/cTweakable.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using VRDX::Tools::ScriptWriter;

namespace {

// A script written by the script writer, read into a checked image (kept 4-aligned).
struct cWrittenScript {
    explicit cWrittenScript(const ScriptWriter& writer) {
        const std::string bytes = writer.bytes();
        words.resize((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        read = image.Read(words.data(), bytes.size(), "test script");
    }
    std::vector<uint32_t> words;
    cScriptImage image;
    bool read = false;
};

// A record for point `point` at once, labelled by tag (its formation size).
ScriptWriter::Spawn AtPoint(int32_t kind, int32_t point, int32_t tag) {
    ScriptWriter::Spawn spawn;
    spawn.kind = kind;
    spawn.placement = SCRIPT_PLACE_SPAWN_POINT;
    spawn.spawnPoint = point;
    spawn.formationSize = tag;
    return spawn;
}

// A head with four active points that log their calls.
struct cWalkFixture {
    explicit cWalkFixture(int32_t kind) : head(kind) {
        for (int32_t i = 0; i < 4; ++i) {
            points.push_back(std::make_unique<cRecordingPoint>(i, calls));
            points.back()->Assign(&object);
            head.SetSpawnPoint(i, points.back().get());
        }
    }
    std::vector<int32_t> Tags() const {
        std::vector<int32_t> tags;
        for (const cRecordingPoint::cCall& call : calls) {
            tags.push_back(call.tag);
        }
        return tags;
    }
    void Notify(int32_t value) {
        counter.SetInt(value, false);
        head.SetLevelScript(&counter);
    }

    cLevelObject object = {};
    std::vector<cRecordingPoint::cCall> calls;
    std::vector<std::unique_ptr<cRecordingPoint>> points;
    cRecordingHead head;
    cTweakable counter{"iUIWorldLevelCounter", 0};
};

TEST(cSpawnWalkTest, EachManagerTakesItsOwnKindRecordsBeforeBranches) {
    ScriptWriter writer;
    const int child = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));      // always taken
    writer.addSpawn(child, AtPoint(SCRIPT_RECORD_ZOMBIE, 1, 30));
    writer.addSpawn(child, AtPoint(SCRIPT_RECORD_PROP, 2, 31));
    const int skipped = writer.branchTo(0, ScriptWriter::Branch::inRange(5, 5));       // not at counter 1
    writer.addSpawn(skipped, AtPoint(SCRIPT_RECORD_ZOMBIE, 0, 40));
    // Added to the root after its branches: the root's records still come first.
    writer.addSpawn(0, AtPoint(SCRIPT_RECORD_WEAPON, 3, 10));
    writer.addSpawn(0, AtPoint(SCRIPT_RECORD_ZOMBIE, 0, 11));
    writer.addSpawn(0, AtPoint(SCRIPT_RECORD_ZOMBIE, 2, 12));
    cWrittenScript script(writer);
    ASSERT_TRUE(script.read);

    const struct {
        int32_t kind;
        std::vector<int32_t> tags;
    } cases[] = {
        {SCRIPT_RECORD_ZOMBIE, {11, 12, 30}},
        {SCRIPT_RECORD_WEAPON, {10}},
        {SCRIPT_RECORD_PROP, {31}},
        {SCRIPT_RECORD_PICKUP, {}},
    };
    for (const auto& c : cases) {
        cWalkFixture fixture(c.kind);
        fixture.head.LoadScript(script.image.GetRoot());
        fixture.Notify(1);
        EXPECT_EQ(fixture.Tags(), c.tags) << "kind " << c.kind;
        EXPECT_EQ(fixture.head.GetNotified(), &fixture.counter);
    }
}

// Depth 1 holds an edge branch before an ordinary branch that holds only at counter 5.
TEST(cSpawnWalkTest, AnEdgeBranchFiresOnceForEachFailureAtItsDepthUntilCounterZeroClearsTheMask) {
    ScriptWriter writer;
    const int depth1 = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    const int edge = writer.branchTo(depth1, ScriptWriter::Branch::edgeBranch());
    writer.addSpawn(edge, AtPoint(SCRIPT_RECORD_ZOMBIE, 0, 1));
    writer.branchTo(depth1, ScriptWriter::Branch::inRange(5, 5));
    cWrittenScript script(writer);
    ASSERT_TRUE(script.read);

    cWalkFixture fixture(SCRIPT_RECORD_ZOMBIE);
    fixture.head.LoadScript(script.image.GetRoot());
    const struct {
        int32_t counter;
        size_t fired;                   // edge spawns so far
        uint32_t mask;                  // after the walk
    } steps[] = {
        {1, 0, 0x2},                    // the sibling fails after the edge branch was tested
        {1, 1, 0x2},                    // fires on that failure; the sibling fails again
        {5, 2, 0x0},                    // fires on it; the sibling holds and clears the bit
        {5, 2, 0x0},                    // nothing failed: no fire
        {1, 2, 0x2},
        {0, 2, 0x2},                    // counter 0 cleared the mask before the walk: no fire
    };
    for (const auto& step : steps) {
        fixture.Notify(step.counter);
        EXPECT_EQ(fixture.calls.size(), step.fired) << "counter " << step.counter;
        EXPECT_EQ(fixture.head.GetEdgeMask(), step.mask) << "counter " << step.counter;
    }
}

// The walk modes: 1 and 2 take the branch's own flags and leave the mask alone; other modes take nothing.
TEST(cSpawnWalkTest, WalkModesTakeTheirFlags) {
    ScriptWriter writer;
    ScriptWriter::Branch start = ScriptWriter::Branch::atStartOfPlay();
    writer.addSpawn(writer.branchTo(0, start), AtPoint(SCRIPT_RECORD_PROP, 0, 1));
    ScriptWriter::Branch level = ScriptWriter::Branch::atLevelStart();
    writer.addSpawn(writer.branchTo(0, level), AtPoint(SCRIPT_RECORD_PROP, 0, 2));
    cWrittenScript script(writer);
    ASSERT_TRUE(script.read);

    const struct {
        int32_t mode;
        std::vector<int32_t> tags;
    } cases[] = {{SCRIPT_WALK_NOTIFY, {}}, {SCRIPT_WALK_START_OF_PLAY, {1}}, {SCRIPT_WALK_LEVEL_START, {2}}, {3, {}}};
    for (const auto& c : cases) {
        cWalkFixture fixture(SCRIPT_RECORD_PROP);
        fixture.head.LoadScript(script.image.GetRoot());
        fixture.head.SetWalkMode(c.mode);
        fixture.Notify(1);
        EXPECT_EQ(fixture.Tags(), c.tags) << "mode " << c.mode;
        EXPECT_EQ(fixture.head.GetEdgeMask(), c.mode == SCRIPT_WALK_NOTIFY ? 0x1u : 0x0u) << "mode " << c.mode;
    }
}

// A load drops the queue and the mask and starts walking the new root; before any load the head walks the
// empty script.
TEST(cSpawnWalkTest, LoadScriptClearsTheQueueAndTheMask) {
    cWalkFixture fixture(SCRIPT_RECORD_ZOMBIE);
    fixture.Notify(3);
    EXPECT_TRUE(fixture.calls.empty());

    ScriptWriter writer;
    writer.branchTo(0, ScriptWriter::Branch::inRange(5, 5));
    ScriptWriter::Spawn queued = AtPoint(SCRIPT_RECORD_ZOMBIE, 0, 7);
    queued.interval = 100;
    writer.addSpawn(0, queued);
    cWrittenScript script(writer);
    ASSERT_TRUE(script.read);
    fixture.head.LoadScript(script.image.GetRoot());
    fixture.Notify(3);
    EXPECT_EQ(fixture.head.GetQueue().GetCount(), 1);
    EXPECT_EQ(fixture.head.GetEdgeMask(), 0x1u);
    fixture.head.LoadScript(script.image.GetRoot());
    EXPECT_EQ(fixture.head.GetQueue().GetCount(), 0);
    EXPECT_EQ(fixture.head.GetEdgeMask(), 0x0u);
    fixture.head.UpdateSpawnQueue(1.0f);
    EXPECT_TRUE(fixture.calls.empty());
}

TEST(cSpawnWalkTest, SpawnPointReferencesTakeOnlyIndicesOfTheTable) {
    cRecordingHead head(SCRIPT_RECORD_ZOMBIE);
    std::vector<cRecordingPoint::cCall> calls;
    cRecordingPoint point(0, calls);
    for (int32_t index : {-1, 150, INT32_MIN}) {
        EXPECT_FALSE(head.SetSpawnPoint(index, &point)) << index;
        EXPECT_EQ(head.GetSpawnPoint(index), nullptr) << index;
    }
    EXPECT_TRUE(head.SetSpawnPoint(149, &point));
    EXPECT_EQ(head.GetSpawnPoint(149), &point);
}

} // namespace
