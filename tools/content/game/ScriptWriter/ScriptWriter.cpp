/*
 * Builds a level script as a list of nodes and turns it into the bytes of its file. Callers grow
 * the tree with addNode or branchTo and hang actions, spawn records, objects and branches on a
 * node by its number; the static makers fill in records for them, turning vocabulary names into
 * numbers. Nothing is laid out until bytes(), which first gives every node its position and then
 * writes records whose references are offsets between those positions. write() saves that result,
 * and neither changes the script, so it can be extended and written again.
 */
#include "tools/content/game/ScriptWriter/ScriptWriter.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "game/core/level/script/cScriptVocabulary.h"
#include "tools/content/game/GameFile.h"

namespace VRDX::Tools {

namespace {

// Record sizes of the file.
constexpr uint32_t NODE_SIZE = 32;
// Two offsets and three numbers (20 bytes), three one-byte flags padded to 4, then the modulo: 20
// + 4 + 4 = 28. A size here and the field offsets in bytes() must change together.
constexpr uint32_t BRANCH_SIZE = 28;
// 48 of name and 256 of text put the numbers at 304; int, float, padded bool and operation add 16,
// which makes 320.
constexpr uint32_t ACTION_SIZE = 320;
constexpr uint32_t SPAWN_SIZE = 60;
constexpr uint32_t OBJECT_SIZE = 32;
constexpr size_t NAME_SIZE = 48;
constexpr size_t TEXT_SIZE = 256;

// Ends the whole tool on an unknown name, so no negative index can reach a spawn record.
int32_t lookup(eScriptList list, const char* name) {
    const int32_t value = FindScriptName(list, name);
    if (value < 0) {
        std::fprintf(stderr, "vrdx_content: \"%s\" is not a name of the level script vocabulary\n", name);
        std::exit(1);
    }
    return value;
}

// The offset of `to` from `from`, as an unsigned 32-bit number (an earlier record wraps round).
uint32_t offset(size_t from, size_t to) {
    // A target at 40 seen from a record at 100 gives 0xFFFFFFC4, and adding that to 100 in 32 bits
    // comes back to 40.
    return (uint32_t)((uint64_t)to - (uint64_t)from);
}

} // namespace

// A max below min leaves the range open, so inRange(0, -1) has no upper end while inRange(0, 0)
// holds one value.
ScriptWriter::Branch ScriptWriter::Branch::inRange(int32_t min, int32_t max) {
    Branch branch;
    branch.rangeMin = min;
    branch.rangeMax = max;
    return branch;
}

// The range keeps its default of 0 to -1, which is open, so the modulo is the only limit set here.
ScriptWriter::Branch ScriptWriter::Branch::multipleOf(int32_t m) {
    Branch branch;
    branch.modulo = m;
    return branch;
}

ScriptWriter::Branch ScriptWriter::Branch::withChance(int32_t percent) {
    Branch branch;
    branch.chance = percent;
    return branch;
}

ScriptWriter::Branch ScriptWriter::Branch::edgeBranch() {
    Branch branch;
    branch.edge = true;
    return branch;
}

ScriptWriter::Branch ScriptWriter::Branch::atLevelStart() {
    // Both ends are INT32_MAX because the default range is open and would let ordinary counter
    // values through as well.
    Branch branch = inRange(INT32_MAX, INT32_MAX);
    branch.levelStart = true;
    return branch;
}

ScriptWriter::Branch ScriptWriter::Branch::atStartOfPlay() {
    Branch branch = inRange(INT32_MAX, INT32_MAX);
    branch.startOfPlay = true;
    return branch;
}

// The root exists from the start, so node 0 can be used before any addNode.
ScriptWriter::ScriptWriter() : mNodes(1) {}

// Answers a number, not a reference: growing mNodes may move the nodes in memory, while a number
// stays good because nodes are never removed.
int ScriptWriter::addNode() {
    mNodes.emplace_back();
    return (int)mNodes.size() - 1;
}

void ScriptWriter::addAction(int node, const Action& action) {
    // at() throws on a number that is not a node; a negative one becomes a huge size_t and throws
    // too.
    mNodes.at((size_t)node).actions.push_back(action);
}

void ScriptWriter::setInt(int node, const std::string& name, int32_t value) {
    Action action;
    action.name = name;
    action.intValue = value;
    action.operation = SCRIPT_OP_INT;
    addAction(node, action);
}

void ScriptWriter::setFloat(int node, const std::string& name, float value) {
    Action action;
    action.name = name;
    action.floatValue = value;
    action.operation = SCRIPT_OP_FLOAT;
    addAction(node, action);
}

void ScriptWriter::setBool(int node, const std::string& name, bool value) {
    Action action;
    action.name = name;
    action.boolValue = value;
    action.operation = SCRIPT_OP_BOOL;
    addAction(node, action);
}

// The text is kept whole here and only cut to its 256-byte field in bytes().
void ScriptWriter::setString(int node, const std::string& name, const std::string& text) {
    Action action;
    action.name = name;
    action.text = text;
    action.operation = SCRIPT_OP_STRING;
    addAction(node, action);
}

// Uses the same intValue field as setInt; only the operation tells the two records apart.
void ScriptWriter::incInt(int node, const std::string& name, int32_t value) {
    Action action;
    action.name = name;
    action.intValue = value;
    action.operation = SCRIPT_OP_INC_INT;
    addAction(node, action);
}

void ScriptWriter::incFloat(int node, const std::string& name, float value) {
    Action action;
    action.name = name;
    action.floatValue = value;
    action.operation = SCRIPT_OP_INC_FLOAT;
    addAction(node, action);
}

void ScriptWriter::addSpawn(int node, const Spawn& spawn) {
    mNodes.at((size_t)node).spawns.push_back(spawn);
}

void ScriptWriter::addObject(int node, const Object& object) {
    mNodes.at((size_t)node).objects.push_back(object);
}

void ScriptWriter::addBranch(int node, const Branch& branch) {
    mNodes.at((size_t)node).branches.push_back(branch);
}

// Takes the branch by copy and replaces its thenNode, but keeps an elseNode the caller has set. On
// a new script the first call answers 1.
int ScriptWriter::branchTo(int node, Branch branch) {
    branch.thenNode = addNode();
    // Must follow the assignment of thenNode, since addBranch stores a copy.
    addBranch(node, branch);
    return branch.thenNode;
}

ScriptWriter::Spawn ScriptWriter::zombies(const char* kind, int32_t count, const char* placement,
                                          const char* difficulty) {
    Spawn spawn;
    spawn.kind = SCRIPT_RECORD_ZOMBIE;
    spawn.zombieKind = lookup(SCRIPT_LIST_ZOMBIE_KIND, kind);
    spawn.difficulty = lookup(SCRIPT_LIST_DIFFICULTY, difficulty);
    spawn.placement = lookup(SCRIPT_LIST_PLACEMENT, placement);
    spawn.count = count;
    // Replaces the default of 0; a caller wanting another size changes the returned record before
    // adding it.
    spawn.formationSize = 6;
    return spawn;
}

ScriptWriter::Spawn ScriptWriter::weapon(const char* type, int32_t spawnPoint) {
    Spawn spawn;
    spawn.kind = SCRIPT_RECORD_WEAPON;
    spawn.weaponType = lookup(SCRIPT_LIST_WEAPON_TYPE, type);
    spawn.placement = SCRIPT_PLACE_SPAWN_POINT;
    // The number of a spawn point object, not an index into a list; it is not checked against the
    // script's objects.
    spawn.spawnPoint = spawnPoint;
    return spawn;
}

ScriptWriter::Spawn ScriptWriter::prop(const char* type, int32_t spawnPoint) {
    Spawn spawn;
    spawn.kind = SCRIPT_RECORD_PROP;
    spawn.propType = lookup(SCRIPT_LIST_PROP_TYPE, type);
    spawn.placement = SCRIPT_PLACE_SPAWN_POINT;
    spawn.spawnPoint = spawnPoint;
    return spawn;
}

// Unlike the other makers, takes the kind as a number and stores it without a lookup.
ScriptWriter::Spawn ScriptWriter::pickup(int32_t kind, int32_t spawnPoint) {
    Spawn spawn;
    spawn.kind = SCRIPT_RECORD_PICKUP;
    spawn.pickupKind = kind;
    spawn.placement = SCRIPT_PLACE_SPAWN_POINT;
    spawn.spawnPoint = spawnPoint;
    return spawn;
}

// Works in two passes, because a branch may name a node that comes later. For a root with one
// spawn and one branch to a node with one action, the root takes 32 + 60 + 28 = 120 bytes, so node
// 1 starts at 120 and the file is 120 + 32 + 320 = 472 bytes. The branch record sits at 92 and
// stores 120 - 92 = 28.
std::string ScriptWriter::bytes() const {
    // Layout: each node, then its spawn records, objects, branches and actions.
    std::vector<size_t> at(mNodes.size());
    size_t size = 0;
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const Node& node = mNodes[i];
        at[i] = size;
        size += NODE_SIZE + SPAWN_SIZE * node.spawns.size() + OBJECT_SIZE * node.objects.size() +
                BRANCH_SIZE * node.branches.size() + ACTION_SIZE * node.actions.size();
    }
    GameFile file(size);
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const Node& node = mNodes[i];
        const size_t spawns = at[i] + NODE_SIZE;
        const size_t objects = spawns + SPAWN_SIZE * node.spawns.size();
        const size_t branches = objects + OBJECT_SIZE * node.objects.size();
        const size_t actions = branches + BRANCH_SIZE * node.branches.size();
        // 0 can stand for an empty list because a real one starts at least 32 bytes after its
        // node.
        file.u32(at[i] + 0, node.spawns.empty() ? 0 : offset(at[i], spawns));
        file.u32(at[i] + 4, node.objects.empty() ? 0 : offset(at[i], objects));
        file.u32(at[i] + 8, node.branches.empty() ? 0 : offset(at[i], branches));
        file.u32(at[i] + 12, node.actions.empty() ? 0 : offset(at[i], actions));
        // The counts do not follow the order of the offsets above: objects come before spawns
        // here.
        file.i32(at[i] + 16, (int32_t)node.objects.size());
        file.i32(at[i] + 20, (int32_t)node.spawns.size());
        file.i32(at[i] + 24, (int32_t)node.branches.size());
        file.i32(at[i] + 28, (int32_t)node.actions.size());

        for (size_t s = 0; s < node.spawns.size(); ++s) {
            const Spawn& spawn = node.spawns[s];
            const size_t r = spawns + SPAWN_SIZE * s;
            file.i32(r + 0, spawn.kind);
            file.i32(r + 4, spawn.zombieKind);
            file.i32(r + 8, spawn.weaponType);
            file.i32(r + 12, spawn.propType);
            file.i32(r + 16, spawn.pickupKind);
            file.i32(r + 20, spawn.difficulty);
            file.i32(r + 24, spawn.placement);
            file.f32(r + 28, spawn.directionAngle);
            file.f32(r + 32, spawn.rotationAngle);
            file.i32(r + 36, spawn.count);
            file.i32(r + 40, spawn.formationSize);
            file.i32(r + 44, spawn.interval);
            file.i32(r + 48, spawn.offsetDistance);
            file.u8(r + 52, spawn.randomRotation ? 1 : 0);
            file.u8(r + 53, spawn.randomDirection ? 1 : 0);
            // Starts at 56, not 54, to stay 4-aligned after the two flag bytes.
            file.i32(r + 56, spawn.spawnPoint);
        }
        for (size_t o = 0; o < node.objects.size(); ++o) {
            const Object& object = node.objects[o];
            const size_t r = objects + OBJECT_SIZE * o;
            file.u8(r + 0, object.burning ? 1 : 0);
            file.f32(r + 8, object.value);
            file.i32(r + 12, object.column);
            file.i32(r + 16, object.row);
            file.i32(r + 20, object.kind);
            file.i32(r + 28, object.spawnPoint);
        }
        for (size_t b = 0; b < node.branches.size(); ++b) {
            const Branch& branch = node.branches[b];
            const size_t r = branches + BRANCH_SIZE * b;
            // Measured from this branch record, not from its node. Any node number other than NONE
            // must exist, or at() throws.
            file.u32(r + 0, branch.thenNode == NONE ? 0 : offset(r, at.at((size_t)branch.thenNode)));
            file.u32(r + 4, branch.elseNode == NONE ? 0 : offset(r, at.at((size_t)branch.elseNode)));
            file.i32(r + 8, branch.chance);
            file.i32(r + 12, branch.rangeMin);
            file.i32(r + 16, branch.rangeMax);
            // The start-of-play flag comes before the level-start one, the reverse of the order in
            // which their makers are declared.
            file.u8(r + 20, branch.startOfPlay ? 1 : 0);
            file.u8(r + 21, branch.levelStart ? 1 : 0);
            file.u8(r + 22, branch.edge ? 1 : 0);
            file.i32(r + 24, branch.modulo);
        }
        for (size_t a = 0; a < node.actions.size(); ++a) {
            const Action& action = node.actions[a];
            const size_t r = actions + ACTION_SIZE * a;
            file.text(r + 0, action.name, NAME_SIZE);
            file.text(r + 48, action.text, TEXT_SIZE);
            file.i32(r + 304, action.intValue);
            file.f32(r + 308, action.floatValue);
            file.u8(r + 312, action.boolValue ? 1 : 0);
            file.i32(r + 316, action.operation);
        }
    }
    return std::move(file.data());
}

// Lays the script out afresh on each call, so it includes whatever was added since the last one.
bool ScriptWriter::write(const std::string& path) const {
    return GameFile::save(path, bytes());
}

} // namespace VRDX::Tools
