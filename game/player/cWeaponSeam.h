#pragma once

#include "game/core/services/cPlayerRoles.h"

class cWeaponManager;

/*
===============================================================================

    cWeaponSeam

    The players subsystem's answer to the game core's weapons role
    (cWeaponsRole), over one weapon manager:

        manager         the explosion slots made idle, the level
                        selection's weapon-set choice (its lifecycle is
                        the world's: the manager is a world system)
        CreateWeapon    a weapon of the type while the type has fewer than
                        its limit live; null otherwise
        inventories     ClearCharges, SetDynamiteKind and SetDynamiteCount
                        on the inventory, ReadInventory of it; a
                        player's spawn: its hand dynamite
                        (ResetDynamiteHolder, from this manager) and its
                        start weapons (GiveStartWeapons)
        state           the manager's plain state (the blast radii)

    Without a manager it answers as the null weapons do (the inventory
    operations still act on the inventory): nothing spawns, the pool is
    an empty one, questions get the empty answer. Stop silences a weapon-use
    state's loop sounds (StopLoops).

        cWeaponSeam seam;
        seam.Bind(&manager);
        roles.weapons = &seam;

    Main thread only.

===============================================================================
*/
class cWeaponSeam final : public cWeaponsRole {
public:
    void Bind(cWeaponManager* manager) { mpManager = manager; }
    cWeaponManager* GetManager() const { return mpManager; }

    void FinishExplosions() override;
    void SetWeaponSetChoice(int32_t choice) override;
    cWeapon* CreateWeapon(int32_t type, const VRDX::PVector3& position) override;
    // The manager's blast radii.
    cWeaponsState* GetWeaponsState() override;

    // The inventories (their manager's defaults and pool) and a player's spawn.
    void ClearCharges(cWeaponInventory* inventory) override;
    void SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) override;
    void SetDynamiteCount(cWeaponInventory* inventory, int32_t count) override;
    void ResetDynamiteHolder(cPlayer* player) override;
    void GiveStartWeapons(cPlayer* player) override;
    // What the pick-ups, the HUD panels and the player light read of an inventory.
    void ReadInventory(cWeaponInventory* inventory, cInventoryReading& reading) override;

    // The weapon manager's explosion slots.
    void SpawnExplosion(const VRDX::PVector3& position, float damage, float duration, float radius, float fireRadius,
                        int32_t chain, bool sparesPlayers, int32_t owner) override;

    // The HUD finder's reading of the manager's pool.
    bool GetLooseWeapon(int32_t slot, int32_t& type, VRDX::PVector3& position) override;

private:
    cWeaponManager* mpManager = nullptr;
};
