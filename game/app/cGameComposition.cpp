#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"
#include "game/world/effects/cWorldTweakables.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    cast.Bind(game.GetModelPoolContext());
    cWorldObjects::cBinding binding;
    binding.resources = &game.mGlobalResources;
    binding.ioThread = &game.mIOThread;
    binding.decals = &game.mDecals;
    binding.levelKind = &game.mSettings.levelKind;
    binding.world = &game.mWorld;
    binding.achievements = &game.mAchievements;
    world.Bind(binding);
    cRoles roles = cast.Roles();
    world.Answer(roles);
    game.BindRoles(roles);
    // The subsystems' tweakables, which the game's Init registers after the core's in this order: one slot
    // each, null until the subsystem brings its registration call.
    cSubsystemTweakables& tweakables = game.mSubsystemTweakables;
    // Players and weapons.
    tweakables.players = nullptr;
    // Zombies.
    tweakables.zombies = nullptr;
    // World objects and effects.
    tweakables.world = RegisterWorldTweakables;
    // User interface.
    tweakables.ui = nullptr;
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame);
}
