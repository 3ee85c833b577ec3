// Puts the input on the disk as a level's description scene (the scene a level script names by its path
// without an ending, e.g. Assets/GameData/Levels/ARENA1/ARENA1) and takes it the way a level's asset step
// does: the scene is loaded as one of the game's assets (its textures and shader groups prepared, its node
// found) and its node is cloned into the game's scene under the scene root as the level's assets model,
// then released. A scene that loads gives an entry whose node lies in the entry's database; one that does
// not gives an entry without database or node. Whatever the scene held, releasing the clone and unloading
// the scene leave the game's scene as it was and no database behind.

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/scene/nodes/PRootNode.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzGame.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/engine/cEngineObjects.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using Fuzz::check;

namespace {

const char* const LEVEL_FILE = "Assets/GameData/Levels/FUZZ/FUZZ";

struct GameScene {
    Fuzz::WorkFolder folder;                    // the game's working folder while an input runs
    char home[PATH_MAX] = {};
    PDatabaseKey scene = 0;
    cRenderList renderList;
};

GameScene* game = nullptr;

uint32_t CountObjects(PDatabaseKey key) {
    const PDatabase* database = PLinkResolver::findDatabase(key);
    check(database != nullptr);
    return Testing::countObjects(database);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game = new GameScene;
    std::atexit([] { delete game; });
    check(getcwd(game->home, sizeof(game->home)) != nullptr);
    Fuzz::startGameEngine();
    PResult result = PE_NO_ERROR;
    game->scene = PDatabase::createDatabase("GlobalDB", nullptr, &result);
    check(result == PE_NO_ERROR);
    check(cDatabase::CreateRootNode(PLinkResolver::findDatabase(game->scene), "SceneRoot", &result) != nullptr);
    game->renderList.SetDatabase(game->scene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game->folder.write(LEVEL_FILE, data, size);
    check(chdir(game->folder.path.c_str()) == 0);
    const uint32_t databases = PDatabase::getDatabaseCount();
    const uint32_t sceneObjects = CountObjects(game->scene);

    cAssetEntry entry;
    entry.Clear();
    const bool loaded = entry.Load(LEVEL_FILE, false);
    check(loaded == (entry.database != 0));
    check(entry.node == nullptr || loaded);
    if (loaded) {
        PDatabase* database = PLinkResolver::findDatabase(entry.database);
        check(database != nullptr);
        check(entry.node == nullptr || entry.node->getDatabase() == database);
        check(entry.headCount >= 0 && entry.bodyCount >= 0 && (entry.character != 0 || entry.headCount == 0));

        cPooledModel model;
        const bool cloned = cModelItem::CloneFromEntry(game->renderList, &entry, &model, nullptr);
        check(cloned == (model.GetNode() != nullptr) && (!cloned || entry.node != nullptr));
        check(!cloned || model.GetNode()->getDatabase() == PLinkResolver::findDatabase(game->scene));
        model.ReleaseClone(&game->renderList);
        check(unloadDatabaseAndDependencies(entry.database) == PE_NO_ERROR);
    }
    check(CountObjects(game->scene) == sceneObjects);
    check(PDatabase::getDatabaseCount() == databases);
    check(chdir(game->home) == 0);
    return 0;
}
