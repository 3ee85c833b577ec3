/*
 * Ties the players and, when a manager is given, the zombies to one role record and one set of
 * character models, with null roles wherever the cast has no answer of its own.
 */
#include "game/app/cGameCast.h"

#include "game/core/game/cGame.h"

void cGameCast::Bind(const cModelPool::cContext& models, cPlayerGameLink* link, const cRoles* roles,
                        const cEffectPool::cContext& effects, cZombieManager* zombieManager,
                        cZombieGameLink* zombieLink, const uint8_t* frontEnd, cCameraSystem* cameras) {
    cModelPool::cContext context = models;
    context.characterModels = &characterModels;
    cPlayerBinding binding;
    binding.roles = roles != nullptr ? *roles : Roles();
    binding.game = link;
    binding.models = context;
    binding.effects = effects;
    players.Bind(binding);
    if (zombieManager != nullptr) {
        cZombieBinding zombieBinding;
        zombieBinding.roles = binding.roles;
        zombieBinding.players = &players;
        zombieBinding.game = zombieLink;
        zombieBinding.models = context;
        // The zombies' particles come from the role record, while the players use the effects
        // argument as given.
        zombieBinding.effects.particles = binding.roles.effects;
        zombieBinding.effects.heaps = context.heaps;
        zombieBinding.effects.scene = context.renderList;
        zombieBinding.frontEnd = frontEnd;
        zombieBinding.cameras = cameras;
        zombieManager->Bind(zombieBinding);
    }
    // Runs for a null manager too, so a later Bind without one replaces the earlier manager.
    zombies.Bind(zombieManager);
}

void cGameCast::BindGame(cGame& game) { game.BindRoles(Roles()); }

cRoles cGameCast::Roles() {
    cRoles roles = nulls.Roles();
    roles.roster = &players;
    roles.zombies = &zombies;
    roles.characterModels = &characterModels;
    roles.systems.players = &players;
    // Read at the time of the call: cGameComposition takes its record before Bind, so it sets this
    // entry itself afterwards.
    roles.systems.zombies = zombies.GetManager();
    return roles;
}
