#pragma once

#include <cstdint>

/*
===============================================================================

    cWeapon

    One weapon, as far as its holder's body and inventory read it so far:
    its type (0..12, the row of the weapon type table) and its charge
    (-1 unlimited, 0 empty). A weapon is usable while its charge is above 0
    or exactly -1. The weapon entity (its model, its use by the holder, its
    place in the level) completes this record in place.

        cWeapon shotgun;
        shotgun.SetType(WEAPON_SHOTGUN);
        shotgun.SetCharge(-1.0f);               // unlimited: usable

===============================================================================
*/
class cWeapon {
public:
    int32_t GetType() const { return mType; }
    void SetType(int32_t type) { mType = type; }
    float GetCharge() const { return mCharge; }
    void SetCharge(float charge) { mCharge = charge; }
    bool HasCharge() const { return mCharge > 0.0f || mCharge == -1.0f; }

private:
    float mCharge = 0.0f;
    int32_t mType = 0;
};
