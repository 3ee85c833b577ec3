#pragma once

#include <cstdint>

class cTweakable;
struct cSpawnRecord;

/*
===============================================================================

    cSpawnManager

    The common face of the four managers that spawn from the level script:
    zombies, weapons, props and pick-ups. Each walks the script tree with
    its own notified value, mode and edge mask and starts the spawn records
    of its own kind, at once or through its queue of pending spawns.

        Spawn               one spawn record, now (its queue calls it when a
                            delay has run out)
        Notify              the level counter changed: store the tweakable,
                            clear the edge mask when its value is 0, walk
        ResetSpawnQueue     drop every pending spawn (each level-counter
                            tick of the rules, a menu level's load)
        UpdateSpawnQueue    count the pending delays down by dt

    The world and the rules notify the managers in a fixed order (zombies,
    weapons, props, the level script, pick-ups); the managers live in
    their own subsystems and the program binds them to the world.

===============================================================================
*/
class cSpawnManager {
public:
    virtual void Spawn(const cSpawnRecord& record) = 0;
    virtual void Notify(cTweakable* levelCounter) = 0;
    virtual void ResetSpawnQueue() = 0;
    virtual void UpdateSpawnQueue(float dt) = 0;

    virtual ~cSpawnManager() = default;
};
