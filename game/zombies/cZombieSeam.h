#pragma once

#include "game/core/services/cZombieRoles.h"

class cZombieManager;

/*
===============================================================================

    cZombieSeam

    The zombies subsystem's answer to the game core's zombies role
    (cZombiesRole), over one zombie manager:

        manager         the horde-wide switches (its lifecycle is the
                        world's: the manager is a world system)
        records         AsZombie answers a record of the manager's pool by
                        its address (any other entity: null); the alert
                        target, brain messages and goal write the record
        state           the record's own state member
        reads           body position (the model of the
                        zombie's kind, else the entity's position), swept
                        through (release asked for, spawning, or the
                        exploder's slow pursuit), and the turn targets:
                        every live zombie neither dead nor spawning
        fighting        the brain state as the game core names it, pool
                        slot, the model instance, every record in use

    Without a manager it answers as the null zombies do.

        cZombieSeam seam;
        seam.Bind(&manager);
        roles.zombies = &seam;

    Main thread only.

===============================================================================
*/
class cZombieSeam final : public cZombiesRole {
public:
    void Bind(cZombieManager* manager) { mpManager = manager; }
    cZombieManager* GetManager() const { return mpManager; }

    void SetAllWandering() override;
    void StopAll() override;
    void KillAll() override;

    cZombie* AsZombie(cEntity* entity) override;
    cZombieRecordState* GetZombieState(cZombie* zombie) override;
    void SendBrainMessage(cZombie* zombie, uint32_t message, uintptr_t parameter) override;

    VRDX::PVector3 GetBodyPosition(const cZombie* zombie) override;
    bool IsSweptThrough(const cZombie* zombie) override;
    int32_t GetTurnTargets(cZombieTarget* targets, int32_t capacity) override;

    // The settings (cZombieSeamNeighbours.cpp).
    cZombieTuning GetTuning() override;

    // Fighting (cZombieSeamFighting.cpp).
    int32_t GetBrainState(const cZombie* zombie) override;
    cModelInstance* GetZombieModel(const cZombie* zombie) override;
    int32_t GetLiveZombies(cEntity** entities, int32_t capacity) override;

    // The kick and weapon contact.
    void PlayKickedSound(cZombie* zombie) override;

    // The dance switch.
    void DanceAllForButton() override;

private:
    cZombieManager* mpManager = nullptr;
};
