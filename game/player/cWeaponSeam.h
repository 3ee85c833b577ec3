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
                        on the inventory; a player's spawn: its hand
                        dynamite (ResetDynamiteHolder, from this manager)
                        and its start weapons (GiveStartWeapons)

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

    // A player's death: its blast radius back to the start.
    void ResetBlastRadius(int32_t player) override;
    float GetBlastRadius(int32_t player) override;
    void SetBlastRadius(int32_t player, float radius) override;

    // What the pick-ups, the HUD panels and the player light read of an inventory.
    int32_t GetDynamiteKind(cWeaponInventory* inventory) override;
    int32_t GetDynamiteMax(cWeaponInventory* inventory) override;
    int32_t GetCurrentWeaponType(cWeaponInventory* inventory) override;
    bool IsBestWeaponShown(cWeaponInventory* inventory) override;

    // The inventories (their manager's defaults and pool) and a player's spawn.
    void ClearCharges(cWeaponInventory* inventory) override;
    void SetDynamiteKind(cWeaponInventory* inventory, int32_t kind) override;
    void SetDynamiteCount(cWeaponInventory* inventory, int32_t count) override;
    void ResetDynamiteHolder(cPlayer* player) override;
    void GiveStartWeapons(cPlayer* player) override;
    // The rules' stop of play: the use state's loop sounds silenced (its StopLoops).
    void Stop(cWeaponUseState* state) override;

    // The weapon manager's explosion slots.
    void SpawnExplosion(const VRDX::PVector3& position, float damage, float duration, float radius, float fireRadius,
                        int32_t chain, bool sparesPlayers, int32_t owner) override;

    // The HUD panels' readings: the inventory's best weapons and the one in the hand, and the manager's pool.
    bool GetBestWeapon(cPlayer* player, int32_t inventoryClass, cWeaponReading& weapon) override;
    bool GetHeldWeapon(cPlayer* player, cWeaponReading& weapon) override;
    bool GetLooseWeapon(int32_t slot, int32_t& type, VRDX::PVector3& position) override;

private:
    cWeaponManager* mpManager = nullptr;
};
