#pragma once

#include "game/core/services/cWorldSystem.h"

class cRosterRole;
class cCharacterModelsRole;
class cWeaponsRole;
class cProjectilesRole;
class cZombiesRole;
class cPropsRole;
class cPickupsRole;
class cFiresRole;
class cGibsRole;
class cDecalsRole;
class cEffectsRole;
class cPostEffectsRole;
class cWeatherRole;
class cCollisionRole;
class cTextStylesRole;
class cImageSetsRole;
class cHudRole;
class cFaderRole;

/*
===============================================================================

    cRoles

    The objects that answer what the game core asks of the subsystems
    around it, one pointer per role. The program's composition fills one
    record at start-up (cGame::BindRoles); the game object hands copies to
    the bindings that need them, and narrower bindings take only the role
    they use. A null pointer is a role that is not bound: callers that can
    run without it check.

        subsystem                    roles                      lands in
        players and weapons          roster, characterModels,   game/player
                                     weapons, projectiles
        zombies                      zombies                    game/zombies
        world objects and effects    props, pickups, fires,     game/world
                                     gibs, decals, effects,
                                     postEffects, weather,
                                     collision
        user interface               textStyles, imageSets,     game/ui
                                     hud, fader

    The managers that live in a level are the world's systems as well
    (cWorldSystem): their lifecycle and pools are reached through systems,
    by name, not through the roles.

    Each role has one null form (game/core/services/null: every step done,
    every answer empty) and one recording form for the tests
    (testing/game/cRecordingRoles.h).

===============================================================================
*/
struct cRoles {
    // Players and weapons.
    cRosterRole* roster = nullptr;
    cCharacterModelsRole* characterModels = nullptr;
    cWeaponsRole* weapons = nullptr;
    cProjectilesRole* projectiles = nullptr;

    // Zombies.
    cZombiesRole* zombies = nullptr;

    // World objects and effects.
    cPropsRole* props = nullptr;
    cPickupsRole* pickups = nullptr;
    cFiresRole* fires = nullptr;
    cGibsRole* gibs = nullptr;
    cDecalsRole* decals = nullptr;
    cEffectsRole* effects = nullptr;
    cPostEffectsRole* postEffects = nullptr;
    cWeatherRole* weather = nullptr;
    cCollisionRole* collision = nullptr;

    // User interface.
    cTextStylesRole* textStyles = nullptr;
    cImageSetsRole* imageSets = nullptr;
    cHudRole* hud = nullptr;
    cFaderRole* fader = nullptr;

    // The world's systems by name (null: not bound).
    cWorldSystems systems;
};

// The record of a set of forms that holds one member per role under the role's own name (the null forms, the
// recording forms): every role bound to its member.
template <typename Forms>
cRoles RolesOf(Forms& forms) {
    cRoles roles;
    roles.roster = &forms.roster;
    roles.characterModels = &forms.characterModels;
    roles.weapons = &forms.weapons;
    roles.projectiles = &forms.projectiles;
    roles.zombies = &forms.zombies;
    roles.props = &forms.props;
    roles.pickups = &forms.pickups;
    roles.fires = &forms.fires;
    roles.gibs = &forms.gibs;
    roles.decals = &forms.decals;
    roles.effects = &forms.effects;
    roles.postEffects = &forms.postEffects;
    roles.weather = &forms.weather;
    roles.collision = &forms.collision;
    roles.textStyles = &forms.textStyles;
    roles.imageSets = &forms.imageSets;
    roles.hud = &forms.hud;
    roles.fader = &forms.fader;
    return roles;
}
