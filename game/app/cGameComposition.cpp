#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"
#include "game/player/cPlayerTweakables.h"
#include "game/world/effects/cWorldTweakables.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    cWorldObjects::cBinding binding;
    binding.resources = &game.mGlobalResources;
    binding.ioThread = &game.mIOThread;
    binding.decals = &game.mDecals;
    binding.levelKind = &game.mSettings.levelKind;
    binding.world = &game.mWorld;
    binding.achievements = &game.mAchievements;
    world.Bind(binding);
    cast.world = &world;
    playerLink.Bind(game);
    cast.Bind(game.GetModelPoolContext(), &playerLink);
    cast.BindGame(game);
    // The subsystems' tweakables, which the game's Init registers after the core's in this order: one slot
    // each, null until the subsystem brings its registration call.
    cSubsystemTweakables& tweakables = game.mSubsystemTweakables;
    // Players and weapons.
    tweakables.players = RegisterPlayerTweakables;
    // Zombies.
    tweakables.zombies = nullptr;
    // World objects and effects.
    tweakables.world = RegisterWorldTweakables;
    // User interface.
    tweakables.ui = nullptr;
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame);
}
