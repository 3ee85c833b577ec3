#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"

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
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame);
}
