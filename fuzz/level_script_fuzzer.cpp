// Reads the input as a level script. It either loads whole, and then every record the walks reach lies
// inside the input, no node is reached twice and none lies more than 64 deep; or it becomes the empty script
// with exactly one printed line. The level script's three walks (over the game core's tweakables) and a
// spawning manager's walk then run over it, and the spawn heads of the zombies and props walk it with their
// queues and formations (spawn points bound from the root's objects, as the loaders bind them).

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/scene/math/PRandom.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "game/core/level/script/cLevelScript.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptWalk.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/spawn/cSpawnManager.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"

using namespace VRDX;

namespace {

// A spawning manager's walk (records of every kind, branches keyed by depth) that checks where it reads.
struct CheckedWalk {
    const uint8_t* begin;
    const uint8_t* end;
    int32_t value;
    uint32_t mask = 0;
    int nodes = 0;

    void inside(const void* at, int32_t count, size_t size) {
        if (count <= 0) {
            return;
        }
        const uint8_t* from = (const uint8_t*)at;
        Fuzz::check(from >= begin && from <= end && (size_t)count * size <= (size_t)(end - from));
        Fuzz::check(((uintptr_t)from & 3) == 0);
    }
    void VisitNode(const cScriptNode& node, int32_t depth) {
        Fuzz::check(depth < cScriptImage::MAX_DEPTH);
        inside(&node, 1, sizeof(cScriptNode));
        inside(node.GetSpawns(), node.spawnCount, sizeof(cSpawnRecord));
        inside(node.GetObjects(), node.objectCount, sizeof(cLevelObject));
        inside(node.GetBranches(), node.branchCount, sizeof(cScriptBranch));
        inside(node.GetActions(), node.actionCount, sizeof(cScriptAction));
        ++nodes;
        Fuzz::check((size_t)nodes * sizeof(cScriptNode) <= (size_t)(end - begin));
    }
    bool TestBranch(const cScriptBranch& branch, int32_t, int32_t depth) {
        return TestScriptBranch(branch, ScriptBranchBit(depth), SCRIPT_WALK_NOTIFY, mask, value, random15);
    }
};

// A head that counts what it is handed; its points count their calls.
class CountingHead final : public cSpawnManager {
public:
    explicit CountingHead(int32_t kind) : cSpawnManager(kind) {}
    void Spawn(const PVector3&, const cSpawnParameters&) override { ++members; }
    long members = 0;
};

class CountingPoint final : public cSpawnPoint {
public:
    bool Spawn(const cSpawnRecord&) override {
        ++calls;
        return false;
    }
    long calls = 0;
};

void RunSpawnHead(int32_t kind, const cScriptNode& root) {
    CountingHead head(kind);
    CountingPoint points[cSpawnManager::SPAWN_POINTS];
    head.LoadScript(root);
    for (int32_t i = 0; i < root.objectCount; ++i) {
        const cLevelObject& object = root.GetObjects()[i];
        // An index outside the table is the head's to refuse; the harness only takes its own point inside.
        const bool inside = object.spawnPoint >= 0 && object.spawnPoint < cSpawnManager::SPAWN_POINTS;
        if (object.kind == LEVEL_OBJECT_ZOMBIE_SPAWN && !inside) {
            Fuzz::check(!head.SetSpawnPoint(object.spawnPoint, &points[0]));
        } else if (object.kind == LEVEL_OBJECT_ZOMBIE_SPAWN && head.GetSpawnPoint(object.spawnPoint) == nullptr &&
                   head.SetSpawnPoint(object.spawnPoint, &points[object.spawnPoint])) {
            points[object.spawnPoint].Assign(&object);
        }
    }
    for (int32_t counter = 0; counter < 3; ++counter) {
        tweak::iLevelCounter.SetInt(counter, false);
        head.SetLevelScript(&tweak::iLevelCounter);
        Fuzz::check(head.GetQueue().GetCount() >= 0 && head.GetQueue().GetCount() <= cSpawnQueue::SIZE);
        for (int update = 0; update < 3; ++update) {
            head.UpdateSpawnQueue(0.5f);
        }
    }
}

cTweakableRegistry& registry() {
    static cTweakableRegistry made;
    static const bool registered = RegisterCoreTweakables(made);
    Fuzz::check(registered);
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::LineCount lines;
    seedRandom(1);

    // A block of exactly the input's size, as aligned as the world's script buffer.
    const Fuzz::ExactCopy copy(data, size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    uint8_t* bytes = copy.get();
    cScriptImage image;
    const bool read = image.Read(bytes, size, "fuzz");
    Fuzz::check(lines.lines == (read ? 0 : 1));
    Fuzz::check(read != image.IsEmpty());
    const cScriptNode& root = image.GetRoot();
    if (read) {
        Fuzz::check((const void*)&root == bytes);
        for (int32_t value : {0, 1, 2, 6}) {
            CheckedWalk walk{bytes, bytes + size, value};
            WalkScriptTree(root, walk);
        }
    } else {
        Fuzz::check(&root == &cScriptImage::EmptyRoot());
        Fuzz::check(root.spawnCount == 0 && root.objectCount == 0 && root.branchCount == 0 && root.actionCount == 0);
    }

    RunSpawnHead(SCRIPT_RECORD_ZOMBIE, root);
    RunSpawnHead(SCRIPT_RECORD_PROP, root);

    cLevelScript script(&registry());
    script.SetRoot(root);
    script.RunLevelStart();
    script.RunMode1();
    for (int32_t counter = 0; counter < 4; ++counter) {
        tweak::iLevelCounter.SetInt(counter, false);
        script.Notify(&tweak::iLevelCounter);
    }
    for (int i = 0; i < CORE_TWEAKABLE_COUNT; ++i) {
        Fuzz::check(std::memchr(CORE_TWEAKABLES[i]->GetString(), 0, cTweakable::STRING_SIZE) != nullptr);
        CORE_TWEAKABLES[i]->SetLocked(false);
    }
    registry().ResetAll(true);

    return 0;
}
