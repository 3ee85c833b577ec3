/*
 * Moves two player entities along fixed rectangular rounds on the level's grid. SpawnAtLevelStart
 * builds a path for each player and allocates its record, and UpdatePlayers then calls Walk, which
 * adds to a travelled distance and turns it into a position through the path. The level must be
 * bound to the entities before the spawn, or no player is made. The roster's accessors cast the
 * opaque player pointer back to the record and answer zero or do nothing for null.
 */
#include "game/app/standin/cStandinPlayers.h"

#include <cmath>

#include "game/core/level/cLevel.h"

using namespace VRDX;

void cStandinPath::Make(const cLevel& level, int32_t inset) {
    const int32_t firstColumn = inset;
    const int32_t lastColumn = level.GetColumns() - 1 - inset;
    const int32_t firstRow = inset;
    const int32_t lastRow = level.GetRows() - 1 - inset;
    // Both directions need at least two different cells. With inset 4, 10 columns leave 4 to 5 and
    // can make a round, while 9 columns leave 4 to 4 and cannot.
    if (lastColumn <= firstColumn || lastRow <= firstRow) {
        const PVector3 middle = level.GetOrigin() + PVector3(level.GetColumns() * cLevel::CELL_SIZE * 0.5f, 0.0f,
                                                             level.GetRows() * cLevel::CELL_SIZE * 0.5f);
        for (PVector3& corner : corners) {
            corner = middle;
        }
        mLength = 0.0f;
        return;
    }
    corners[0] = level.CellToWorld(firstColumn, firstRow);
    corners[1] = level.CellToWorld(lastColumn, firstRow);
    corners[2] = level.CellToWorld(lastColumn, lastRow);
    corners[3] = level.CellToWorld(firstColumn, lastRow);
    // Rests on columns running along x and rows along z, so one side of each kind gives the whole
    // border: sides of 10 and 6 make 32.
    mLength = 2.0f * (corners[1].x - corners[0].x) + 2.0f * (corners[3].z - corners[0].z);
}

PVector3 cStandinPath::At(float distance) const {
    // The negated test also catches a length that is not a number, and it keeps a zero length away
    // from fmod, which would answer NaN.
    if (!(mLength > 0.0f)) {
        return corners[0];
    }
    float along = std::fmod(distance, mLength);
    // fmod keeps the sign of its first argument, so on a round of 32 a distance of -3 stays -3 and
    // becomes 29 here.
    if (along < 0.0f) {
        along += mLength;
    }
    for (int32_t side = 0; side < 4; ++side) {
        const PVector3& from = corners[side];
        const PVector3& to = corners[(side + 1) & 3];
        const float length = (to - from).length();
        // Each side not reached takes its length off what is left. With sides of 10 and 6,
        // distance 12 passes the first side and lies 2 along the second, so t is one third. The
        // last side takes any remainder, so rounding cannot carry the walk past the final corner.
        if (along <= length || side == 3) {
            const float t = length > 0.0f ? std::fmin(along / length, 1.0f) : 0.0f;
            return from + (to - from) * t;
        }
        along -= length;
    }
    return corners[0];
}

void cStandinPlayer::Init(uint32_t packedId, const void* pool, const cStandinPath& path, float distance) {
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    mPath = path;
    mDistance = distance;
    mLives = LIVES;
    (void)cEntity::Init(pool, self.serial, self.index, path.At(distance));
    SetKindFlags(KIND_PLAYER);
}

void cStandinPlayer::Walk(float dt) {
    const PVector3 from = GetPosition();
    mDistance += WALK_SPEED * dt;
    // One subtraction is enough while a step is shorter than the round, and At wraps the distance
    // in any case. This only keeps the stored number small, so that it does not lose precision
    // over a long game.
    if (mPath.Length() > 0.0f && mDistance >= mPath.Length()) {
        mDistance -= mPath.Length();
    }
    const PVector3 to = mPath.At(mDistance);
    // Taken from the distance really covered, so a step round a corner gives the direct line
    // between its two ends. A zero dt gives no motion instead of a division by zero.
    SetMotion(dt > 0.0f ? (to - from) / dt : PVector3(0.0f));
    SetPosition(to);
    AlertZombies();
}

void cStandinRoster::ResetBoth() {
    mPlayers.ClearBits();
    mPlayers.ResetRecords();
}

void cStandinRoster::SpawnAtLevelStart() {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return;
    }
    // The pool has room for just these two players, so the previous level's records have to go
    // before new ones are allocated.
    mPlayers.Clear();
    for (int32_t i = 0; i < PLAYER_COUNT; ++i) {
        cStandinPath path;
        path.Make(*level, cStandinPath::INSETS[i]);
        (void)mPlayers.Alloc(&mPlayers, path, 0.5f * (float)i * path.Length());
    }
}

void cStandinRoster::UpdatePlayers(float dt, cTkInputDevice*) {
    mPlayers.ForEachLive([dt](cStandinPlayer& player) { player.Walk(dt); });
}

cStandinPlayer* cStandinRoster::GetStandin(int index) {
    // The range is checked before the index is narrowed to 16 bits; otherwise 65536 would become 0
    // and answer player 0.
    return index >= 0 && index < PLAYER_COUNT ? mPlayers.GetHandle((uint16_t)index).Get() : nullptr;
}

// The role's player is opaque; here it is always one of the two records.
cPlayer* cStandinRoster::GetPlayer(int index) { return reinterpret_cast<cPlayer*>(GetStandin(index)); }

void cStandinRoster::SetPosition(cPlayer* player, const PVector3& position) {
    if (player != nullptr) {
        reinterpret_cast<cStandinPlayer*>(player)->SetPosition(position);
    }
}

PVector3 cStandinRoster::GetPosition(const cPlayer* player) {
    return player != nullptr ? reinterpret_cast<const cStandinPlayer*>(player)->GetPosition() : PVector3(0.0f);
}

void cStandinRoster::ResetForLevel(cPlayer* player) {
    if (player != nullptr) {
        reinterpret_cast<cStandinPlayer*>(player)->mLives = cStandinPlayer::LIVES;
    }
}

int32_t cStandinRoster::GetLives(const cPlayer* player) {
    return player != nullptr ? reinterpret_cast<const cStandinPlayer*>(player)->mLives : 0;
}

void cStandinRoster::SetLives(cPlayer* player, int32_t lives) {
    if (player != nullptr) {
        reinterpret_cast<cStandinPlayer*>(player)->mLives = lives;
    }
}
