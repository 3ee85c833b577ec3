#pragma once

#include <cstdint>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/level/script/cScriptRecords.h"

/*
===============================================================================

    cSpawnPoint

    The common head of the spawn points of the four spawning managers
    (zombies, weapons, props, pick-ups): a level record of the root's
    object list assigned to it and an active flag. A manager holds 150
    and lists them in its head (cSpawnManager) by index; a spawn record
    with placement 11 names one by that index, and the queue calls its
    Spawn when the point is active.

    Virtual operations in slot order:
        0 Assign(record)    store the level record, set the active flag
        1 Spawn(record)     spawn one member of the spawn record here
        2 GetValue          the level record's value field
        3 GetIndex          the level record's spawn-point index

    The level record lies in the world's script image; a point keeps it
    only while that image is loaded (Release drops it at the next load).

        class cPropSpawnPoint final : public cSpawnPoint {
            bool Spawn(const cSpawnRecord& record) override { ... }
        };
        point.Assign(&object);          // active until Release

===============================================================================
*/
class cSpawnPoint {
public:
    virtual void Assign(const cLevelObject* record) {
        mpRecord = record;
        mActive = 1;
    }
    virtual bool Spawn(const cSpawnRecord& record) = 0;
    // 0 without a level record.
    virtual float GetValue() const { return mpRecord != nullptr ? mpRecord->value : 0.0f; }
    // -1 without a level record.
    virtual int32_t GetIndex() const { return mpRecord != nullptr ? mpRecord->spawnPoint : -1; }

    // Inactive and without a level record, as after construction.
    void Release() {
        mpRecord = nullptr;
        mActive = 0;
    }
    bool IsActive() const { return mActive != 0; }
    const cLevelObject* GetRecord() const { return mpRecord; }

    virtual ~cSpawnPoint() = default;

protected:
    // A point drawn at random in the level record's 2 x 2 cell of a grid whose corner is at origin (x drawn
    // before z), on the floor (y 0). Only with a level record.
    VRDX::PVector3 RandomPointInCell(const VRDX::PVector3& origin) const {
        const float r1 = (float)VRDX::random15() * VRDX::kRandomScale;
        const float r2 = (float)VRDX::random15() * VRDX::kRandomScale;
        return VRDX::PVector3((float)mpRecord->column * 2.0f + origin.x + 1.0f + (r1 - 0.5f) * 2.0f, 0.0f,
                              (float)mpRecord->row * 2.0f + origin.z + 1.0f + (r2 - 0.5f) * 2.0f);
    }

    uint8_t mActive = 0;
    const cLevelObject* mpRecord = nullptr;
};
