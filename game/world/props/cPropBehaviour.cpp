#include "game/world/props/cPropManager.h"

// What a prop does each frame and when hit; nothing yet.

void cProp::Update(float) {}

bool cProp::OnHit(float, cEntity*, uint32_t, bool, bool, uint32_t, uint32_t) { return false; }

void cProp::AttractZombies() {}

void cProp::UpdateFlammableDynamite(float) {}

void cPropManager::Update(float dt) {
    UpdateSpawnQueue(dt);
    mProps.Update(dt);
}
