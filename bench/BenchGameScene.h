#pragma once

#include <unistd.h>

#include "bench/BenchCheck.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"

/*
===============================================================================

    The game's scene for the benchmarks over the content

    What the benchmarks that load the game's models need before their
    first round, made as the game's start-up makes it: the working folder
    changed to the content folder, the engine started with the game's
    program types (the one-shot interval controller), the "GlobalDB"
    scene with its "SceneRoot" node, and a render list over that scene.
    Any step that fails stops the program (Bench::mustSucceed). finish
    stops the engine and goes back to the folder the program started in;
    files the benchmark wrote in the content folder, by relative paths,
    are removed before it.

        Bench::GameScene game(VRDX_CONTENT_DIR);
        model->Assemble(game.renderList, ...);
        ...
        model->ReleaseClone(&game.renderList);
        game.finish();

    Main thread only; one a program.

===============================================================================
*/
namespace VRDX::Bench {

struct GameScene {
    explicit GameScene(const char* contentFolder) {
        mustSucceed(getcwd(oldFolder, sizeof(oldFolder)) != nullptr && chdir(contentFolder) == 0);
        engine.setProgramTypes(cTimeIntervalControllerOneShot::RegisterType);
        mustSucceed(engine.start());
        PResult result = PE_NO_ERROR;
        sceneId = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        mustSucceed(result);
        scene = PLinkResolver::findDatabase(sceneId);
        mustSucceed(cDatabase::CreateRootNode(scene, "SceneRoot", &result) != nullptr);
        renderList.SetDatabase(sceneId);
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    void finish() {
        engine.stop();
        mustSucceed(chdir(oldFolder) == 0);
    }

    char oldFolder[4096] = {};
    PEngineRuntime engine;
    PDatabaseKey sceneId = 0;
    PDatabase* scene = nullptr;
    cRenderList renderList;
};

} // namespace VRDX::Bench
