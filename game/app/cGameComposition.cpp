#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    cast.Bind(game.GetModelPoolContext());
    textStyles.Bind(&game.mFileDevice, &game, &game.mInput, &game.mGlobalResources);
    cRoles roles = cast.Roles();
    roles.textStyles = &textStyles;
    game.BindRoles(roles);
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame);
}
