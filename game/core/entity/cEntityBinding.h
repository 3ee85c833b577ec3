#pragma once

#include <cstdint>

class cLevel;
class cDecalsRole;
class cFiresRole;
class cZombiesRole;

// What every entity works with: the level it is listed in and the roles of the zombies (alerts), the decals
// (shadow decals) and the fires. The program makes one, in the game object, and binds it for all entities
// (cEntity::Bind); any field may be null, and then the work that needs it is skipped.
struct cEntityBinding {
    cLevel* level = nullptr;                    // the world's level once it is there
    cZombiesRole* zombies = nullptr;
    cDecalsRole* decals = nullptr;
    cFiresRole* fires = nullptr;
    const uint8_t* gameOverShown = nullptr;     // while the byte is set, no zombie is alerted
};
