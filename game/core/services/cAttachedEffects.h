#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

class cEffectInstance;
class cModelInstance;

/*
===============================================================================

    cAttachedEffects

    The particle effects an entity carries on the bones of its model: ten
    slots, the owner model whose bones they follow, and the set's own
    clock. A slot holds the effect id, the instance taken from that
    effect's shared pool, the clock times at which its emission stops and
    at which it is released (-1: never), its bone, its direction and
    spread, whether it outlives its times (sticky), and an offset that
    replaces its position while set.

    The record is plain data embedded in players and zombies; the effects
    role works on it (Start, UpdateAttached, ReleaseSlot,
    StopAllAttached), so the game core and the subsystems share one
    layout without sharing the particle manager. Letting a sticky slot go
    (StopSlot) touches the record alone.

        effects.Init(model);                    // the owner's model, clock 0
        int32_t slot = roles.effects->Start(&effects, ...);
        roles.effects->UpdateAttached(&effects, dt);
        roles.effects->StopAllAttached(&effects);

===============================================================================
*/
struct cAttachedEffect {
    int32_t effect = 0;                         // effect id
    cEffectInstance* instance = nullptr;        // from the effect's shared pool; null when inactive
    uint32_t word = 0;
    float emissionStop = -1.0f;                 // clock time; -1 never
    float release = -1.0f;                      // clock time; -1 never
    uint8_t active = 0;
    int32_t bone = 0;                           // index of the owner's named nodes
    uint8_t useDirection = 0;
    VRDX::PVector3 direction = VRDX::PVector3(0.0f);
    uint8_t sticky = 0;                         // kept past its times until StopSlot
    float spread = 0.0f;
    uint8_t hasOffset = 0;
    VRDX::PVector3 offset = VRDX::PVector3(1.0f);
};

struct cAttachedEffects {
    static constexpr int32_t SLOT_COUNT = 10;

    // Every slot free, the owner model set, clock 0.
    void Init(cModelInstance* model) {
        for (cAttachedEffect& slot : slots) {
            slot = cAttachedEffect();
        }
        owner = model;
        clock = 0.0f;
    }

    // Sticky off for an active slot: its times apply again from where the clock stands. Nothing for a free
    // slot or any other number.
    void StopSlot(int32_t slot) {
        if (slot >= 0 && slot < SLOT_COUNT && slots[slot].active != 0) {
            slots[slot].sticky = 0;
        }
    }

    cAttachedEffect slots[SLOT_COUNT];
    cModelInstance* owner = nullptr;            // whose bones the effects follow; none: nothing starts
    float clock = 0.0f;                         // seconds
};
