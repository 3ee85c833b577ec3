#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"
#include "game/core/memory/cHeapManager.h"

void cGameComposition::Bind() {
    cGame& game = cGame::Get();
    cModelPool::cContext models;
    models.assets = &game.mGlobalResources.GetAssetTable();
    models.renderList = &game.mGlobalResources.GetRenderList();
    models.ioThread = &game.mIOThread;
    models.files = &game.mFileDevice;
    models.heaps = &gHeapManager;
    cast.Bind(models);
    cast.BindGame(game);
    game.UseOwnScreenManager();
    screens.Install(game.mScreenManager);
}
