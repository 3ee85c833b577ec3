// One level-counter tick over a 400 KB level script: the level script's notify walk (its actions run by name
// against the game core's tweakables) and the walks of the four spawning managers (the records of their kind,
// branches keyed by depth), against a raw pass over the same bytes (a sum of their 32-bit words). The tree
// is wide and shallow, and all its branches but the edge branches (one in five, with their subtrees) hold
// nearly always, so a walk reaches about half of the nodes. Both run in interleaved rounds; the last line is
// the tick's time as a ratio of the raw pass's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cLevelScript.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptWalk.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

using VRDX::Tools::ScriptWriter;

namespace {

const size_t TARGET_SIZE = 400 * 1024;

// Nodes of two actions, four spawn records (one per manager) and up to six branches, breadth first until the
// file would pass 400 KB.
std::string BigScript() {
    const char* names[] = {"iDevScore", "fVersusCameraTime", "iStartDynamite", "kfDefensePosX", "iNotATweakable"};
    ScriptWriter script;
    std::vector<int> open = {0};
    const size_t perNode = 32 + 2 * 320 + 4 * 60;      // a node and its records
    size_t size = perNode;
    for (size_t next = 0; next < open.size(); ++next) {
        const int node = open[next];
        script.incInt(node, names[node % 5], 1);
        script.incFloat(node, names[(node + 1) % 5], 0.5f);
        script.addSpawn(node, ScriptWriter::zombies("NORMAL", 2, "CIRCLE"));
        script.addSpawn(node, ScriptWriter::weapon("PISTOL", node % 150));
        script.addSpawn(node, ScriptWriter::prop("PROPANERED", node % 150));
        script.addSpawn(node, ScriptWriter::pickup(node % 4, node % 150));
        for (int b = 0; b < 6 && size + 28 + perNode <= TARGET_SIZE; ++b) {
            ScriptWriter::Branch branch;
            switch ((node + b) % 5) {
            case 0: branch = ScriptWriter::Branch::inRange(0, -1); break;
            case 1: branch = ScriptWriter::Branch::multipleOf(1); break;
            case 2: branch = ScriptWriter::Branch::withChance(95); break;
            case 3: branch = ScriptWriter::Branch::edgeBranch(); break;
            default: branch = ScriptWriter::Branch::inRange(1, 0); break;
            }
            open.push_back(script.branchTo(node, branch));
            size += 28 + perNode;
        }
    }
    return script.bytes();
}

struct ManagerWalk {
    int32_t kind;
    int32_t value = 0;
    uint32_t mask = 0;
    int64_t started = 0;
    int64_t nodes = 0;

    void VisitNode(const cScriptNode& node, int32_t) {
        ++nodes;
        const cSpawnRecord* spawns = node.GetSpawns();
        for (int32_t i = 0; i < node.spawnCount; ++i) {
            started += spawns[i].kind == kind ? spawns[i].count : 0;
        }
    }
    bool TestBranch(const cScriptBranch& branch, int32_t, int32_t depth) {
        return TestScriptBranch(branch, ScriptBranchBit(depth), SCRIPT_WALK_NOTIFY, mask, value, VRDX::random15);
    }
};

struct Fixture {
    Fixture() {
        const std::string bytes = BigScript();
        words.resize(cScriptImage::MAX_SIZE / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        size = bytes.size();
        image.Read(words.data(), size, "bench");
        struct Counter {
            int64_t nodes = 0;
            void VisitNode(const cScriptNode&, int32_t) { ++nodes; }
            bool TestBranch(const cScriptBranch&, int32_t, int32_t) { return true; }
        } counter;
        WalkScriptTree(image.GetRoot(), counter);
        nodeCount = counter.nodes;
        RegisterCoreTweakables(*registry);
        script.SetRoot(image.GetRoot());
    }
    std::vector<uint32_t> words;
    size_t size = 0;
    int64_t nodeCount = 0;
    cScriptImage image;
    std::unique_ptr<cTweakableRegistry> registry = std::make_unique<cTweakableRegistry>();
    cLevelScript script{registry.get()};
    ManagerWalk managers[4] = {{0}, {1}, {2}, {3}};
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

const int TICKS = 20;                           // ticks or raw passes a round

} // namespace

int main() {
    Fixture& f = fixture();
    int32_t counter = 0;
    int64_t ticks = 0;
    VRDX::Bench::Rounds rounds;
    rounds.add("level-counter tick", [&] {
        for (int t = 0; t < TICKS; ++t, ++ticks) {
            ++counter;
            tweak::iLevelCounter.SetInt(counter, false);
            for (ManagerWalk& manager : f.managers) {
                manager.value = counter;
                WalkScriptTree(f.image.GetRoot(), manager);
                if (manager.kind == 2) {
                    f.script.Notify(&tweak::iLevelCounter); // zombies, weapons, props, the script, pick-ups
                }
            }
            benchmark::DoNotOptimize(f.managers);
        }
    });
    rounds.add("raw pass", [&] {
        for (int t = 0; t < TICKS; ++t) {
            uint32_t sum = 0;
            for (size_t i = 0; i < f.size / 4; ++i) {
                sum += f.words[i];
            }
            benchmark::DoNotOptimize(sum);
        }
    });
    rounds.run(21);
    std::printf("a %zu-byte script of %lld nodes, %.0f reached a walk (%d ticks a round):\n", f.size,
                (long long)f.nodeCount, (double)f.managers[0].nodes / (double)ticks, TICKS);
    rounds.printRatio("level-counter tick", "raw pass");
    return 0;
}
