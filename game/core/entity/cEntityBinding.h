#pragma once

#include <cstdint>

class cLevel;
class cWorldObjectServices;
class cZombieServices;

// What every entity works with: the level it is listed in and the seams of the zombies and the world objects
// (alerts, shadow decals, fires). The program makes one, in the game object, and binds it for all entities
// (cEntity::Bind); any field may be null, and then the work that needs it is skipped.
struct cEntityBinding {
    cLevel* level = nullptr;                    // the world's level once it is there
    cZombieServices* zombies = nullptr;
    cWorldObjectServices* worldObjects = nullptr;
    const uint8_t* gameOverShown = nullptr;     // while the byte is set, no zombie is alerted
};
