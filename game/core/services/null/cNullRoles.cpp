#include "game/core/services/null/cNullRoles.h"

#include "engine/scene/math/PVector2.h"

// Without a view every point lands at the virtual screen's origin.
void cNullHud::WorldToScreen(VRDX::PVector2& point, float, float, float, uint32_t) {
    point = VRDX::PVector2(0.0f, 0.0f);
}

cRoles cNullRoles::Roles() {
    cRoles roles;
    roles.roster = &roster;
    roles.characterModels = &characterModels;
    roles.weapons = &weapons;
    roles.projectiles = &projectiles;
    roles.zombies = &zombies;
    roles.props = &props;
    roles.pickups = &pickups;
    roles.fires = &fires;
    roles.gibs = &gibs;
    roles.decals = &decals;
    roles.effects = &effects;
    roles.postEffects = &postEffects;
    roles.weather = &weather;
    roles.playerLights = &playerLights;
    roles.textStyles = &textStyles;
    roles.imageSets = &imageSets;
    roles.hud = &hud;
    roles.fader = &fader;
    return roles;
}
