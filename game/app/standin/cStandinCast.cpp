/*
 * Fills the game's role record by starting from the null roles and overwriting the places the cast
 * has objects for. The record holds pointers into the cast, so the cast must outlive its use.
 */
#include "game/app/standin/cStandinCast.h"

#include "game/core/game/cGame.h"

void cStandinCast::Bind(const cModelPool::cContext& models, cPlayerGameLink* link, const cRoles* roles,
                        const cEffectPool::cContext& effects) {
    cModelPool::cContext context = models;
    // Zombies and players are both bound with this changed copy, so both have their models
    // assembled by the cast's own character models.
    context.characterModels = &characterModels;
    zombies.Bind(context);
    cPlayerBinding binding;
    binding.roles = roles != nullptr ? *roles : Roles();
    binding.game = link;
    binding.models = context;
    binding.effects = effects;
    players.Bind(binding);
}

void cStandinCast::BindGame(cGame& game) { game.BindRoles(Roles()); }

cRoles cStandinCast::Roles() {
    cRoles roles = nulls.Roles();
    roles.roster = &players;
    roles.zombies = &zombies;
    roles.characterModels = &characterModels;
    roles.collision = &collision;
    return roles;
}
