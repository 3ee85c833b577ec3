#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    cast.Bind(game.GetModelPoolContext());
    textStyles.Bind(&game.mFileDevice, &game, &game.mInput);
    cRoles roles = cast.Roles();
    roles.textStyles = &textStyles;
    game.BindRoles(roles);
    // The subsystems' tweakables, which the game's Init registers after the core's in this order: one slot
    // each, null until the subsystem brings its registration call.
    cSubsystemTweakables& tweakables = game.mSubsystemTweakables;
    // Players and weapons.
    tweakables.players = nullptr;
    // Zombies.
    tweakables.zombies = nullptr;
    // World objects and effects.
    tweakables.world = nullptr;
    // User interface.
    tweakables.ui = nullptr;
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame, &game.mStrings);
}
