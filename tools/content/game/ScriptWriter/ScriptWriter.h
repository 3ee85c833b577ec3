#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    ScriptWriter

    Builds a level script in memory and writes its ".bin" file: a tree of
    nodes, each with its actions (tweakable writes), spawn records, level
    objects (player starts and spawn points, on the root) and branches to
    further nodes. Node 0 is the root.

    The file is little-endian and 4-aligned, every reference a 32-bit
    offset from the start of the record that holds it (a node's lists
    from the node, a branch's nodes from the branch), 0 for none. Each
    node is laid out once, in node order, followed by its spawn records,
    objects, branches and actions; a branch may name any node, so a test
    can also build the damaged shapes (a node reached twice, a cycle)
    that the game refuses. Offsets to earlier records wrap round as
    unsigned 32-bit numbers.

        ScriptWriter script;
        script.setString(0, "sGridDataPath", "Assets/GameData/Levels/ARENA1/ARENA1.grd");
        int wave = script.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
        script.addSpawn(wave, ScriptWriter::zombies("NORMAL", 4, "CIRCLE"));
        std::string bytes = script.bytes();

===============================================================================
*/
class ScriptWriter {
public:
    static constexpr int NONE = -1;

    struct Action {
        std::string name;
        std::string text;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        bool boolValue = false;
        int32_t operation = 0;          // 0 INT, 1 FLOAT, 2 BOOL, 3 STRING, 4 INC_INT, 5 INC_FLOAT
    };

    struct Spawn {
        int32_t kind = 0;               // 0 ZOMBIE, 1 WEAPON, 2 PROP, 3 PICKUP
        int32_t zombieKind = 0;
        int32_t weaponType = 0;
        int32_t propType = 0;
        int32_t pickupKind = 0;
        int32_t difficulty = 0;
        int32_t placement = 0;
        float directionAngle = -1.0f;
        float rotationAngle = -1.0f;
        int32_t count = 1;
        int32_t formationSize = 0;
        int32_t interval = 0;           // hundredths of a second
        int32_t offsetDistance = 0;
        bool randomRotation = false;
        bool randomDirection = false;
        int32_t spawnPoint = -1;
    };

    struct Object {
        bool burning = false;
        float value = 0.0f;
        int32_t column = 0;
        int32_t row = 0;
        int32_t kind = 0;               // 0 player start, 1 zombie, 2 weapon and pick-up, 3 prop spawn point
        int32_t spawnPoint = 0;
    };

    struct Branch {
        int32_t chance = 0;
        int32_t rangeMin = 0;
        int32_t rangeMax = -1;          // below the minimum: open
        int32_t modulo = 0;
        bool startOfPlay = false;
        bool levelStart = false;
        bool edge = false;
        int thenNode = NONE;
        int elseNode = NONE;

        static Branch inRange(int32_t min, int32_t max);
        static Branch multipleOf(int32_t m);
        static Branch withChance(int32_t percent);
        static Branch edgeBranch();
        // Taken only by the level-start or the start-of-play walk: their notify test never holds.
        static Branch atLevelStart();
        static Branch atStartOfPlay();
    };

    ScriptWriter();

    int addNode();
    int nodeCount() const { return (int)mNodes.size(); }

    void addAction(int node, const Action& action);
    void setInt(int node, const std::string& name, int32_t value);
    void setFloat(int node, const std::string& name, float value);
    void setBool(int node, const std::string& name, bool value);
    void setString(int node, const std::string& name, const std::string& text);
    void incInt(int node, const std::string& name, int32_t value);
    void incFloat(int node, const std::string& name, float value);

    void addSpawn(int node, const Spawn& spawn);
    void addObject(int node, const Object& object);
    void addBranch(int node, const Branch& branch);
    // Adds a branch whose then-node is a new node, and answers that node.
    int branchTo(int node, Branch branch);

    // Spawn records by the script vocabulary's names (an unknown name fails the tool).
    static Spawn zombies(const char* kind, int32_t count, const char* placement, const char* difficulty = "NORMAL");
    static Spawn weapon(const char* type, int32_t spawnPoint);
    static Spawn prop(const char* type, int32_t spawnPoint);
    static Spawn pickup(int32_t kind, int32_t spawnPoint);

    // The file; bytes of actions whose name or text would not fit their fields are cut to fit.
    std::string bytes() const;
    // Writes the file, making its folder; false, with the failure printed, when it could not.
    bool write(const std::string& path) const;

private:
    struct Node {
        std::vector<Action> actions;
        std::vector<Spawn> spawns;
        std::vector<Object> objects;
        std::vector<Branch> branches;
    };
    std::vector<Node> mNodes;
};

} // namespace VRDX::Tools
