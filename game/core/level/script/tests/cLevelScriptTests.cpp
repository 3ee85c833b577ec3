#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/level/script/cLevelScript.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using VRDX::Tools::ScriptWriter;

namespace {

// The chance test's draws, injected.
int32_t gDraw = 0;
int gDraws = 0;
int32_t InjectedDraw() {
    ++gDraws;
    return gDraw;
}

cScriptBranch MakeBranch(int32_t chance, int32_t min, int32_t max, int32_t modulo, bool edge = false) {
    cScriptBranch branch = {};
    branch.chance = chance;
    branch.rangeMin = min;
    branch.rangeMax = max;
    branch.modulo = modulo;
    branch.edge = edge ? 1 : 0;
    return branch;
}

TEST(cScriptBranchTest, NotifyTestsAgainstTheValueAndTheDraw) {
    struct Case {
        const char* what;
        cScriptBranch branch;
        int32_t value;
        int32_t draw;
        bool taken;
    };
    const cScriptBranch open5 = MakeBranch(0, 5, 0, 0);
    const cScriptBranch range57 = MakeBranch(0, 5, 7, 0);
    const cScriptBranch modulo3 = MakeBranch(0, 0, -1, 3);
    const cScriptBranch chance100 = MakeBranch(100, 0, -1, 0);
    const cScriptBranch chance50 = MakeBranch(50, 0, -1, 0);
    const cScriptBranch chance0 = MakeBranch(0, 9, 9, 0);
    const Case cases[] = {
        {"range 5 open, 4", open5, 4, 0, false},
        {"range 5 open, 5", open5, 5, 0, true},
        {"range 5 open, 1000", open5, 1000, 0, true},
        {"range 5 open, INT_MIN", open5, INT32_MIN, 0, false},
        {"range 5-7, 4", range57, 4, 0, false},
        {"range 5-7, 5", range57, 5, 0, true},
        {"range 5-7, 7", range57, 7, 0, true},
        {"range 5-7, 8", range57, 8, 0, false},
        {"modulo 3, 0", modulo3, 0, 0, false},
        {"modulo 3, 3", modulo3, 3, 0, true},
        {"modulo 3, 6", modulo3, 6, 0, true},
        {"modulo 3, 9", modulo3, 9, 0, true},
        {"modulo 3, 4", modulo3, 4, 0, false},
        {"modulo 3, -3", modulo3, -3, 0, true},
        {"modulo 3, INT_MIN", modulo3, INT32_MIN, 0, false},
        {"chance 100, draw 0", chance100, 0, 0, true},
        {"chance 100, draw 32766", chance100, 0, 32766, true},
        {"chance 100, draw 32767", chance100, 0, 32767, false},
        {"chance 50, draw 16383", chance50, 0, 16383, true},
        {"chance 50, draw 16384", chance50, 0, 16384, false},
        {"chance 0 takes the range test", chance0, 9, 0, true},
        {"chance 0 takes the range test, 8", chance0, 8, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDraw = c.draw;
        gDraws = 0;
        uint32_t mask = 0x10u;
        EXPECT_EQ(TestScriptBranch(c.branch, 0x10u, SCRIPT_WALK_NOTIFY, mask, c.value, InjectedDraw), c.taken);
        EXPECT_EQ(mask, c.taken ? 0u : 0x10u);          // true clears the branch's bit, false sets it
        mask = 0x0Fu;
        EXPECT_EQ(TestScriptBranch(c.branch, 0x10u, SCRIPT_WALK_NOTIFY, mask, c.value, InjectedDraw), c.taken);
        EXPECT_EQ(mask, c.taken ? 0x0Fu : 0x1Fu);       // and no other bit
        EXPECT_EQ(gDraws, c.branch.chance > 0 ? 2 : 0);
    }
}

TEST(cScriptBranchTest, EdgeBranchesAndTheFullWalks) {
    const cScriptBranch edge = MakeBranch(100, 0, -1, 3, true);
    uint32_t mask = 0x5u;
    gDraws = 0;
    EXPECT_TRUE(TestScriptBranch(edge, 0x4u, SCRIPT_WALK_NOTIFY, mask, 3, InjectedDraw));
    EXPECT_EQ(mask, 0x1u);
    EXPECT_FALSE(TestScriptBranch(edge, 0x4u, SCRIPT_WALK_NOTIFY, mask, 3, InjectedDraw));
    EXPECT_EQ(mask, 0x1u);                              // a failed edge test leaves the mask
    EXPECT_EQ(gDraws, 0);

    // The full walks read the flags only and never touch the mask.
    cScriptBranch flagged = MakeBranch(0, 0, -1, 0, true);
    flagged.startOfPlay = 1;
    for (uint32_t start : {0u, 0xFFFFFFFFu}) {
        mask = start;
        EXPECT_TRUE(TestScriptBranch(flagged, 1, SCRIPT_WALK_START_OF_PLAY, mask, 0, InjectedDraw));
        EXPECT_FALSE(TestScriptBranch(flagged, 1, SCRIPT_WALK_LEVEL_START, mask, 0, InjectedDraw));
        EXPECT_FALSE(TestScriptBranch(flagged, 1, 3, mask, 0, InjectedDraw));
        EXPECT_FALSE(TestScriptBranch(flagged, 1, -1, mask, 0, InjectedDraw));
        EXPECT_EQ(mask, start);
    }

    // A branch without a bit (position 32 and on) never fires as an edge and leaves the mask otherwise.
    EXPECT_EQ(ScriptBranchBit(31), 0x80000000u);
    EXPECT_EQ(ScriptBranchBit(32), 0u);
    EXPECT_EQ(ScriptBranchBit(-1), 0u);
    mask = 0xFFFFFFFFu;
    EXPECT_FALSE(TestScriptBranch(edge, ScriptBranchBit(32), SCRIPT_WALK_NOTIFY, mask, 0, InjectedDraw));
    EXPECT_TRUE(TestScriptBranch(MakeBranch(0, 0, -1, 0), ScriptBranchBit(40), SCRIPT_WALK_NOTIFY, mask, 0,
                                 InjectedDraw));
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    mask = 0;
    EXPECT_FALSE(TestScriptBranch(MakeBranch(0, 5, 5, 0), ScriptBranchBit(32), SCRIPT_WALK_NOTIFY, mask, 0,
                                  InjectedDraw));
    EXPECT_EQ(mask, 0u);
}

// A script image over bytes kept in an aligned buffer.
struct Script {
    explicit Script(const ScriptWriter& writer) {
        const std::string bytes = writer.bytes();
        words.resize(bytes.size() / 4 + 1);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        EXPECT_TRUE(image.Read(words.data(), bytes.size(), "test"));
    }
    std::vector<uint32_t> words;
    cScriptImage image;
};

// The game core's tweakables in a registry of their own, at their defaults and unlocked.
struct Tweakables {
    Tweakables() : registry(std::make_unique<cTweakableRegistry>()) {
        EXPECT_TRUE(RegisterCoreTweakables(*registry));
        for (int i = 0; i < CORE_TWEAKABLE_COUNT; ++i) {
            CORE_TWEAKABLES[i]->Reset();
            CORE_TWEAKABLES[i]->SetLocked(false);
        }
    }
    std::unique_ptr<cTweakableRegistry> registry;
};

// Written by the writer, read back from a file through the file device, walked three ways.
TEST(cLevelScriptTest, TheWalksOfAScriptReadFromItsFile) {
    ScriptWriter writer;
    writer.setInt(0, "iNumOfPlayers", 2);
    writer.setString(0, "acLevelMusic", "Track4");
    writer.setInt(0, "kfDefensePosX", 9);                  // an integer write on a float tweakable
    writer.setBool(0, "bNoSuchTweakable", true);
    const int startOfPlay = writer.branchTo(0, ScriptWriter::Branch::atStartOfPlay());
    writer.setInt(startOfPlay, "iStartDynamite", 3);
    writer.setInt(startOfPlay, "iNumOfPlayers", 1);
    const int atZero = writer.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
    writer.setInt(atZero, "iStartDynamite", 5);
    writer.setInt(atZero, "iNumOfPlayers", 4);
    writer.incFloat(atZero, "fVersusCameraTime", 0.25f);
    ScriptWriter::Action odd;
    odd.name = "iGoldScore";
    odd.intValue = 1;
    odd.operation = 6;                                  // no such operation
    writer.addAction(atZero, odd);

    VRDX::Testing::TempFolder folder;
    ASSERT_TRUE(writer.write(folder.path + "/Assets/GameData/Levels/Scripts/Walks.bin"));
    cTkPCFileDevice device;
    ASSERT_TRUE(device.SetRootPath((folder.path + "/").c_str()));
    std::vector<uint32_t> buffer(cScriptImage::MAX_SIZE / 4);
    const int32_t size = device.ReadFile("Assets\\GameData\\Levels\\Scripts\\walks.bin", buffer.data(),
                                         cScriptImage::MAX_SIZE);
    ASSERT_EQ(size, (int32_t)writer.bytes().size());
    cScriptImage image;
    ASSERT_TRUE(image.Read(buffer.data(), (size_t)size, "walks.bin"));

    Tweakables t;
    cLevelScript script(t.registry.get());
    script.SetRoot(image.GetRoot());
    t.registry->SetIntByName("iGoldScore", 3, true);       // locked by an earlier level

    // Level start: everything back to its defaults, then the root's actions set and lock.
    script.RunLevelStart();
    EXPECT_EQ(script.GetMode(), SCRIPT_WALK_NOTIFY);
    EXPECT_EQ(tweak::iGoldScore.GetInt(), 20000);
    EXPECT_TRUE(tweak::iGoldScore.IsLocked());             // reset, still locked
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 2);
    EXPECT_TRUE(tweak::iNumOfPlayers.IsLocked());
    EXPECT_STREQ(tweak::acLevelMusic.GetString(), "Track4");
    EXPECT_TRUE(tweak::acLevelMusic.IsLocked());
    EXPECT_EQ(tweak::kfDefensePosX.GetInt(), 9);
    EXPECT_EQ(tweak::kfDefensePosX.GetFloat(), 33.0f);
    EXPECT_EQ(tweak::iStartDynamite.GetInt(), 0);          // neither branch is taken at level start
    EXPECT_EQ(script.GetEdgeMask(), 0u);

    // Start of play: unlocked tweakables back to their defaults, locked ones kept; the start-of-play branch
    // sets what is not locked.
    tweak::iStartDynamite.SetInt(8, false);
    tweak::iGoldScore.SetLocked(false);
    tweak::iGoldScore.SetInt(77, false);
    script.RunMode1();
    EXPECT_EQ(script.GetMode(), SCRIPT_WALK_NOTIFY);
    EXPECT_EQ(tweak::iGoldScore.GetInt(), 20000);
    EXPECT_EQ(tweak::iStartDynamite.GetInt(), 3);
    EXPECT_FALSE(tweak::iStartDynamite.IsLocked());
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 2);
    EXPECT_STREQ(tweak::acLevelMusic.GetString(), "Track4");
    EXPECT_EQ(script.GetEdgeMask(), 0u);

    // Notify with the counter at 0: the range branch is taken; locked values stay.
    tweak::iLevelCounter.SetInt(0, false);
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(script.GetNotifiedValue(), &tweak::iLevelCounter);
    EXPECT_EQ(tweak::iStartDynamite.GetInt(), 5);
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 2);
    EXPECT_EQ(tweak::fVersusCameraTime.GetFloat(), 1.25f);
    EXPECT_EQ(tweak::iGoldScore.GetInt(), 20000);          // the unknown operation did nothing
    EXPECT_EQ(script.GetEdgeMask(), 0x1u);                 // the start-of-play branch failed its notify test

    // At 1 the range branch fails and sets its bit.
    tweak::iLevelCounter.SetInt(1, false);
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::fVersusCameraTime.GetFloat(), 1.25f);
    EXPECT_EQ(script.GetEdgeMask(), 0x3u);
}

// Edge branches see the mask as the walk leaves it: depth first, a branch's subtree before its next sibling.
TEST(cLevelScriptTest, EdgeBranchesFireOnceAfterAFailureAtTheirPosition) {
    ScriptWriter writer;
    // Root: [0] true from 5 on; [1] always -> node B.
    writer.addBranch(0, ScriptWriter::Branch::inRange(5, 0));
    const int b = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    // B: [0] edge -> counts its firings; [1] always -> node C.
    const int fired = writer.branchTo(b, ScriptWriter::Branch::edgeBranch());
    writer.incInt(fired, "iKillCountTarget", 1);
    const int c = writer.branchTo(b, ScriptWriter::Branch::inRange(0, -1));
    // C: [0] a second edge at the same position, after the first has used the bit.
    const int second = writer.branchTo(c, ScriptWriter::Branch::edgeBranch());
    writer.incInt(second, "iComboCountTarget", 1);
    Script s(writer);

    Tweakables t;
    tweak::iKillCountTarget.SetInt(0, false);
    tweak::iComboCountTarget.SetInt(0, false);
    cLevelScript script(t.registry.get());
    script.SetRoot(s.image.GetRoot());
    const struct {
        int32_t counter;
        int32_t fired;
    } steps[] = {{5, 0}, {1, 1}, {2, 2}, {6, 2}, {7, 2}, {3, 3}};
    for (const auto& step : steps) {
        tweak::iUIWorldLevelCounter.SetInt(step.counter, false);
        script.Notify(&tweak::iUIWorldLevelCounter);
        EXPECT_EQ(tweak::iKillCountTarget.GetInt(), step.fired) << step.counter;
        EXPECT_EQ(tweak::iComboCountTarget.GetInt(), 0) << step.counter;
    }

    // Only ClearEdgeMask clears the mask.
    tweak::iUIWorldLevelCounter.SetInt(1, false);
    script.Notify(&tweak::iUIWorldLevelCounter);        // fires once more
    EXPECT_EQ(tweak::iKillCountTarget.GetInt(), 4);
    EXPECT_EQ(script.GetEdgeMask(), 0u);
}

// A bit set late in one notification is there for an edge branch early in the next one.
TEST(cLevelScriptTest, NotifyKeepsTheMaskFromOneWalkToTheNext) {
    ScriptWriter writer;
    const int fired = writer.branchTo(0, ScriptWriter::Branch::edgeBranch());     // root [0]
    writer.incInt(fired, "iKillCountTarget", 1);
    const int d = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));         // root [1] -> D
    writer.addBranch(d, ScriptWriter::Branch::inRange(5, 5));                       // D [0]: fails below 5
    Script s(writer);

    Tweakables t;
    tweak::iKillCountTarget.SetInt(0, false);
    cLevelScript script(t.registry.get());
    script.SetRoot(s.image.GetRoot());
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iKillCountTarget.GetInt(), 0);
    EXPECT_EQ(script.GetEdgeMask(), 0x1u);
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iKillCountTarget.GetInt(), 1);
    script.ClearEdgeMask();
    tweak::iLevelCounter.SetInt(5, false);
    script.Notify(&tweak::iLevelCounter);
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iKillCountTarget.GetInt(), 1);
}

TEST(cLevelScriptTest, FullWalksFollowTheirFlagsAndLeaveTheMask) {
    ScriptWriter writer;
    writer.addBranch(0, ScriptWriter::Branch::inRange(9, 9));            // fails at 0: sets bit 0
    ScriptWriter::Branch both = ScriptWriter::Branch::inRange(9, 9);
    both.levelStart = true;
    const int onStart = writer.addNode();
    const int notStart = writer.addNode();
    both.thenNode = onStart;
    both.elseNode = notStart;
    writer.addBranch(0, both);
    writer.incInt(onStart, "iDevScore", 1);
    writer.incInt(notStart, "iDevScore", 100);
    Script s(writer);

    Tweakables t;
    cLevelScript script(t.registry.get());
    script.SetRoot(s.image.GetRoot());
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(script.GetEdgeMask(), 0x3u);
    EXPECT_EQ(tweak::iDevScore.GetInt(), 25100);        // notify: the flagged branch fails its range
    script.RunLevelStart();                             // resets, then the then-node
    EXPECT_EQ(tweak::iDevScore.GetInt(), 25001);
    EXPECT_TRUE(tweak::iDevScore.IsLocked());
    EXPECT_EQ(script.GetEdgeMask(), 0x3u);
    tweak::iDevScore.SetLocked(false);
    script.RunMode1();                                  // not flagged for the start of play: the else-node
    EXPECT_EQ(tweak::iDevScore.GetInt(), 25100);
    EXPECT_EQ(script.GetEdgeMask(), 0x3u);
    EXPECT_EQ(script.GetMode(), SCRIPT_WALK_NOTIFY);
}

TEST(cLevelScriptTest, TheWalkIsDepthFirstInBranchOrder) {
    ScriptWriter writer;
    const int x = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    writer.setInt(x, "iBatKillTarget", 0);
    const int x1 = writer.branchTo(x, ScriptWriter::Branch::inRange(0, -1));
    writer.setInt(x1, "iBatKillTarget", 100);
    const int y = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    writer.incInt(y, "iBatKillTarget", 1);
    writer.incInt(y, "iBatKillTarget", 10);
    Script s(writer);

    Tweakables t;
    cLevelScript script(t.registry.get());
    script.SetRoot(s.image.GetRoot());
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iBatKillTarget.GetInt(), 111);     // x, then x1, then y
}

TEST(cLevelScriptTest, BranchesFromPosition32OnNeverFireAsEdges) {
    ScriptWriter writer;
    // Root: 33 ordinary branches that fail at 0 (bits 0 to 31 set; the 33rd has none), then one to node Q.
    for (int i = 0; i < 33; ++i) {
        writer.addBranch(0, ScriptWriter::Branch::inRange(1, 1));
    }
    const int q = writer.branchTo(0, ScriptWriter::Branch::inRange(0, -1));
    // Q: 33 edge branches; only the first 32 have a bit to fire on.
    for (int i = 0; i < 33; ++i) {
        const int fired = writer.branchTo(q, ScriptWriter::Branch::edgeBranch());
        writer.incInt(fired, i < 32 ? "iRemoteExpTarget" : "iComboCountTarget", 1);
    }
    Script s(writer);

    Tweakables t;
    cLevelScript script(t.registry.get());
    script.SetRoot(s.image.GetRoot());
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iRemoteExpTarget.GetInt(), 5 + 32);
    EXPECT_EQ(tweak::iComboCountTarget.GetInt(), 2);
    EXPECT_EQ(script.GetEdgeMask(), 0u);                // every bit fired and was cleared
}

TEST(cLevelScriptTest, TheEmptyScriptAndANullValueWalkQuietly) {
    Tweakables t;
    cLevelScript script(t.registry.get());
    EXPECT_EQ(&script.GetRoot(), &cScriptImage::EmptyRoot());
    script.RunLevelStart();
    script.RunMode1();
    script.Notify(nullptr);
    EXPECT_EQ(script.GetEdgeMask(), 0u);
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 1);

    // With no value, the range tests read 0.
    ScriptWriter writer;
    const int zero = writer.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
    writer.setInt(zero, "iNumOfPlayers", 2);
    Script s(writer);
    script.SetRoot(s.image.GetRoot());
    script.Notify(nullptr);
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 2);
}

TEST(cLevelScriptTest, ChanceBranchesDrawFromTheSourceTheyAreGiven) {
    ScriptWriter writer;
    const int lucky = writer.branchTo(0, ScriptWriter::Branch::withChance(100));
    writer.incInt(lucky, "iDevScore", 1);
    Script s(writer);
    Tweakables t;
    cLevelScript script(t.registry.get());
    script.SetRoot(s.image.GetRoot());
    script.SetRandomDraw(InjectedDraw);
    gDraw = 32767;
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iDevScore.GetInt(), 25000);
    EXPECT_EQ(script.GetEdgeMask(), 1u);
    gDraw = 100;
    script.Notify(&tweak::iLevelCounter);
    EXPECT_EQ(tweak::iDevScore.GetInt(), 25001);
    EXPECT_EQ(script.GetEdgeMask(), 0u);
}

TEST(cScriptVocabularyTest, SixtyOneNamesInSevenLists) {
    const struct {
        eScriptList list;
        int32_t count;
        const char* first;
        const char* last;
    } lists[] = {
        {SCRIPT_LIST_OPERATION, 6, "INT", "INC_FLOAT"},
        {SCRIPT_LIST_RECORD_KIND, 4, "ZOMBIE", "PICKUP"},
        {SCRIPT_LIST_ZOMBIE_KIND, 10, "NORMAL", "TREK"},
        {SCRIPT_LIST_DIFFICULTY, 3, "NORMAL", "HARDER"},
        {SCRIPT_LIST_WEAPON_TYPE, 13, "PISTOL", "CRICKETBAT"},
        {SCRIPT_LIST_PLACEMENT, 11, "CORNER", "LINE"},
        {SCRIPT_LIST_PROP_TYPE, 14, "PROPANERED", "SWITCH"},
    };
    int32_t next = 0;
    for (const auto& l : lists) {
        EXPECT_EQ(SCRIPT_LISTS[l.list].first, next);
        EXPECT_EQ(SCRIPT_LISTS[l.list].count, l.count);
        EXPECT_STREQ(GetScriptName(l.list, 0), l.first);
        EXPECT_STREQ(GetScriptName(l.list, l.count - 1), l.last);
        EXPECT_EQ(GetScriptName(l.list, l.count), nullptr);
        EXPECT_EQ(FindScriptName(l.list, l.last), l.count - 1);
        next += l.count;
    }
    EXPECT_EQ(next, SCRIPT_VOCABULARY_SIZE);
    EXPECT_EQ(FindScriptName(SCRIPT_LIST_WEAPON_TYPE, "DYNAMITE"), 7);
    EXPECT_EQ(FindScriptName(SCRIPT_LIST_PROP_TYPE, "DYNAMITE"), 2);
    EXPECT_EQ(FindScriptName(SCRIPT_LIST_PLACEMENT, "IN_SPIRAL"), SCRIPT_PLACE_IN_SPIRAL);
    EXPECT_EQ(FindScriptName(SCRIPT_LIST_ZOMBIE_KIND, "rusher"), -1);
    EXPECT_EQ(GetScriptName(SCRIPT_LIST_PLACEMENT, SCRIPT_PLACE_SPAWN_POINT), nullptr);
}

} // namespace
