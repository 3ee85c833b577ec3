#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

class cEntity;

/*
===============================================================================

    Record states

    What the other subsystems read and write of the world's pooled
    records: a plain struct per record, held by the record itself (a
    fire's base, a prop's state member) and handed out by the roles that
    find the record (a cell's fire, a zombie's fire, a prop handle's or
    the prop met in a cell list). Other subsystems read and write the
    fields directly; what the record does with them (a fire's update, a
    prop's explosion) stays with the record.

    entity is the record itself as an entity, set when the pool hands the
    record out: its position, handle and cell membership.

        if (cFireState* fire = fires->GetLiveFire(zombie.mFire)) {
            fire->entity->SetPosition(position);
            model.SetFireAmount(fire->intensity);
        }

    Main thread only.

===============================================================================
*/

// A fire: its flames' strength (0 to 1), its age in seconds and the player it credits (also the number its
// fires are released by).
struct cFireState {
    cEntity* entity = nullptr;
    float intensity = 0.0f;
    float age = 0.0f;
    int32_t owner = 0;
};

// A prop: its type (cPropTypeInfo's numbers), the player it counts as thrown or dropped by, the chain count its
// explosion carries, its health and full health (noxious gas: seconds of life), its velocity and, for a level
// switch, whether it is armed.
struct cPropState {
    cEntity* entity = nullptr;
    int32_t type = 0;
    int32_t owner = 0;
    int32_t chain = 0;
    float health = 0.0f;
    float maxHealth = 0.0f;
    VRDX::PVector3 velocity = VRDX::PVector3(0.0f);
    uint8_t switchArmed = 0;
};
