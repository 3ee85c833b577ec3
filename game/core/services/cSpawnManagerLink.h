#pragma once

class cTweakable;

/*
===============================================================================

    cSpawnManagerLink

    What the game core asks of the four managers that spawn from the level
    script (zombies, weapons, props, pick-ups). Each walks the script tree
    with its own notified counter, mode and edge mask and starts the spawn
    records of its own kind, at once or through its queue of pending
    spawns (game/core/spawn: cSpawnManagerLink is the head they share and
    implements this link).

        SetLevelScript      the level counter changed: store the tweakable,
                            clear the edge mask when its value is 0, walk
        ResetSpawnQueue     drop every pending spawn (each level-counter
                            step of the rules, a level's load)
        UpdateSpawnQueue    count the pending delays down by dt and spawn
                            the members that are due

    The world and the rules notify the managers in a fixed order (zombies,
    weapons, props, the level script, pick-ups); the managers live in
    their own subsystems and the program binds them to the world.

===============================================================================
*/
class cSpawnManagerLink {
public:
    virtual void SetLevelScript(cTweakable* levelCounter) = 0;
    virtual void ResetSpawnQueue() = 0;
    virtual void UpdateSpawnQueue(float dt) = 0;

    virtual ~cSpawnManagerLink() = default;
};
