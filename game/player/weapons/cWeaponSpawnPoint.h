#pragma once

#include <cstdint>

#include "game/core/spawn/cSpawnPoint.h"
#include "heaps/cPoolHandle.h"

class cWeapon;
class cWeaponManager;

/*
===============================================================================

    cWeaponSpawnPoint

    One of the weapon manager's 150 spawn points: inactive until the level
    object of its index (kind 2) assigns itself when the level loads, then
    the place where spawn records with placement 11 put their weapons.

        Assign (record) the level record kept, active, no weapon held
        Spawn (record)  the weapon it still holds released first (a point
                        holds at most one), then one weapon in the middle
                        of the point's level cell (y 0): the record's
                        type, or, when the level's weapon set is not 0
                        and leaves the type out, a random type of the
                        set; nothing while the type has its limit of live
                        weapons (10) or for a type outside 0..12. The
                        weapon made is kept and remembers the point.
                        Always false: the point stays active.
        GetRecordValue  the level record's value field (0 without one)

    A player taking the weapon makes the point forget it (ForgetWeapon).
    The manager gives each point its owner at construction.

        point.Assign(&object);
        point.Spawn(record);                    // from the spawn queue
        cWeapon* lying = point.GetWeapon().Get();   // null: none

===============================================================================
*/
class cWeaponSpawnPoint final : public cSpawnPoint {
public:
    void SetManager(cWeaponManager* manager) { mpManager = manager; }
    cWeaponManager* GetManager() const { return mpManager; }

    void Assign(const cLevelObject* record) override;
    bool Spawn(const cSpawnRecord& record) override;
    float GetRecordValue() const { return GetValue(); }

    const cPoolHandle<cWeapon>& GetWeapon() const { return mWeapon; }
    void ForgetWeapon() { mWeapon = cPoolHandle<cWeapon>(); }

private:
    cWeaponManager* mpManager = nullptr;
    cPoolHandle<cWeapon> mWeapon;
};
