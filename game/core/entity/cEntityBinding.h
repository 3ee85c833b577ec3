#pragma once

#include <cstdint>

namespace VRDX {
struct PVector3;
}
class cLevel;
class cDecalsRole;
class cFiresRole;
class cZombiesRole;

// What every entity works with: the level it is listed in, the roles of the zombies (alerts), the decals
// (shadow decals) and the fires, and the game-wide words players and zombies read or write. The program makes
// one, in the game object, and binds it for all entities (cEntity::Bind); any field may be null, and then the
// work that needs it is skipped.
struct cEntityBinding {
    cLevel* level = nullptr;                    // the world's level once it is there
    cZombiesRole* zombies = nullptr;
    cDecalsRole* decals = nullptr;
    cFiresRole* fires = nullptr;
    const uint8_t* gameOverShown = nullptr;     // while the byte is set, no zombie is alerted
    VRDX::PVector3* lightColour = nullptr;      // the scene lights' colour: white, cyan-bright in a rampage
    VRDX::PVector3* frontEndFallback = nullptr; // the front-end zombies' point when player slot 0 is empty
};
