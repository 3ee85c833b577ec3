#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"
#include "game/player/cPlayerTweakables.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    playerLink.Bind(game);
    textStyles.Bind(&game.mFileDevice, &game, &game.mInput);
    textStyles.BindResources(&ui.GetResources());
    // The user interface in place of the cast's null UI roles, the text styles held by it; the players take
    // the whole record.
    ui.Bind({&game.mGlobalResources, &game.mSettings});
    ui.BindTextStyles(&textStyles);
    cRoles roles = cast.Roles();
    ui.FillRoles(roles);
    cast.Bind(game.GetModelPoolContext(), &playerLink, &roles);
    game.BindRoles(roles);
    // The subsystems' tweakables, which the game's Init registers after the core's in this order: one slot
    // each, null until the subsystem brings its registration call.
    cSubsystemTweakables& tweakables = game.mSubsystemTweakables;
    // Players and weapons.
    tweakables.players = RegisterPlayerTweakables;
    // Zombies.
    tweakables.zombies = nullptr;
    // World objects and effects.
    tweakables.world = nullptr;
    // User interface.
    tweakables.ui = cUserInterface::RegisterTweakables;
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame, &game.mStrings);
}
