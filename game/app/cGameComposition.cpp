#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    playerLink.Bind(game);
    cast.Bind(game.GetModelPoolContext(), &playerLink);
    cast.BindGame(game);
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame);
}
