#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    cast.Bind(game.GetModelPoolContext());
    cast.BindGame(game);
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager, &game.mSaveGame);
}
