#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"
#include "game/core/entity/cEntity.h"
#include "heaps/cObjectPool.h"
#include "game/core/services/null/cNullRoles.h"

class cLevel;

/*
===============================================================================

    cStandinPath

    The fixed round a stand-in player walks: the border of the rectangle
    of cells inset from the level's edge by a number of cells, through
    the centres of its corner cells (first column, first row) -> (last
    column, first row) -> (last column, last row) -> (first column, last
    row) and back. A level too small for the inset has no round (Length
    0) and the player stands at the middle of the grid.

    At (distance) answers the point that lies that far along the round,
    the distance taken modulo its length.

===============================================================================
*/
struct cStandinPath {
    // Player 0 walks the round inset by 2 cells, player 1 the one inset by 4.
    static constexpr int32_t INSETS[2] = {2, 4};

    void Make(const cLevel& level, int32_t inset);
    float Length() const { return mLength; }
    VRDX::PVector3 At(float distance) const;

    VRDX::PVector3 corners[4] = {VRDX::PVector3(0.0f), VRDX::PVector3(0.0f), VRDX::PVector3(0.0f),
                                 VRDX::PVector3(0.0f)};

private:
    float mLength = 0.0f;
};

/*
===============================================================================

    cStandinPlayer

    A player of the program's stand-in cast: an entity of the player kind
    that walks its round at WALK_SPEED and, every frame, alerts the
    zombies of the 3 x 3 cells around it (cEntity::AlertZombies).

===============================================================================
*/
class cStandinPlayer final : public cEntity {
public:
    static constexpr float WALK_SPEED = 3.0f;
    static constexpr int32_t LIVES = 3;

    void Init(uint32_t packedId, const void* pool, const cStandinPath& path, float distance);
    void Release() { cEntity::ResetPooled(); }
    void Walk(float dt);
    float GetDistance() const { return mDistance; }

    // Nothing hurts a stand-in: it keeps its lives (the rules end a game whose players have none).
    int32_t mLives = LIVES;

private:
    cStandinPath mPath;
    float mDistance = 0.0f;
};

/*
===============================================================================

    cStandinRoster

    The players the program runs with until the players subsystem lands:
    two stand-in players behind the roster role. The level start
    (SpawnAtLevelStart) makes both, player 0 on the outer round and
    player 1 on the inner one, half a round apart; UpdatePlayers walks
    them. GetPlayer, GetPosition, SetPosition, the lives (3 at the level
    start) and the health (always full, never dead) answer for them; the
    rest answers as the null players do.

        cStandinRoster players;
        world binding: players = &players;
        ... level loaded ...
        players.SpawnAtLevelStart();            // the level start does this

===============================================================================
*/
class cStandinRoster final : public cNullRoster {
public:
    static constexpr int32_t PLAYER_COUNT = 2;

    using cPool = cObjectPool<cStandinPlayer, PLAYER_COUNT>;

    void SpawnAtLevelStart() override;
    void UpdatePlayers(float dt, cTkInputDevice* input) override;
    cPlayer* GetPlayer(int index) override;
    cPoolControl& GetPlayerPool() override { return mPlayers; }
    void ResetBoth() override;

    void ResetForLevel(cPlayer* player) override;
    void SetPosition(cPlayer* player, const VRDX::PVector3& position) override;
    VRDX::PVector3 GetPosition(const cPlayer* player) override;
    bool IsDead(const cPlayer*) override { return false; }
    int32_t GetLives(const cPlayer* player) override;
    void SetLives(cPlayer* player, int32_t lives) override;
    float GetHealth(const cPlayer*) override { return 1.0f; }

    cStandinPlayer* GetStandin(int index);

private:
    cPool mPlayers;
};
