#pragma once

#include <cstdint>

// Who plays the current game.
enum ePlayersMode : int32_t {
    PLAYERS_MODE_ONE = 0,
    PLAYERS_MODE_COOP = 1,
    PLAYERS_MODE_VERSUS = 2,
};

// How the current level is won and lost.
enum eGameMode : int32_t {
    GAME_MODE_FREE = 0,
    GAME_MODE_TIMED = 1,
    GAME_MODE_DEFENCE = 2,
    GAME_MODE_SURVIVAL = 3,
    GAME_MODE_PEN = 4,                          // the zombie pen
};

// Which list the current level comes from.
enum eLevelKind : int32_t {
    LEVEL_KIND_NORMAL = 0,
    LEVEL_KIND_CHALLENGE = 1,
    LEVEL_KIND_TUTORIAL = 2,
};

// The difficulty the level-select screens choose; the order of the leaderboards' difficulty names.
enum eDifficulty : int32_t {
    DIFFICULTY_CASUAL = 0,
    DIFFICULTY_NORMAL = 1,
    DIFFICULTY_EXTREME = 2,
};

// The current game's settings, set at every level start; the fields hold the values of the enumerations
// above.
struct cGameSettings {
    int32_t playersMode = PLAYERS_MODE_ONE;     // ePlayersMode
    int32_t gameMode = GAME_MODE_FREE;          // eGameMode
    int32_t levelKind = LEVEL_KIND_NORMAL;      // eLevelKind
};
