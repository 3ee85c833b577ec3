// vrdx_content: writes the project's generated content into a folder.
//
//     vrdx_content [--store-names] <folder>
//
// The engine starts as the game starts it; every scene is built in code from the engine's own classes and
// saved with the engine's writers: a mesh scene of render data and textures, a scene of shader groups and
// programs, the game's shader sources, a scene of shader and render instances made from them, a scene of node
// kinds, a skinned figure, the demo images (PNG and TGA from our own writers, DDS from the engine's), the user interface's two
// bitmap fonts with their pages (rendered with FreeType from the DejaVu faces) and its image sets, the particle sprites, the decal and
// post-processing textures and a scene of emitters, a scene
// of geometry made with the engine's builders and generators, the animation fixture and the modifier network
// fixture; then the settings file, the string tables, the sound project with its waves, the online store's
// seed, the level scripts and grids, a zoned scene of rooms joined by portals, the asset table's model scenes
// with the characters' clip lists, and the arenas' cell scenes, collision texts and light maps. The output is
// the same bytes on every run. The game's own element types are registered as the game registers them, and a
// scene of the characters' one-shot channel clock is written with the rest.
// --store-names puts the file names into the gzip headers.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/base/PError.h"
#include "engine/registration/PEngineRuntime.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "tools/content/AnimationFixture.h"
#include "tools/content/CullSphereScene.h"
#include "tools/content/DemoCharacter.h"
#include "tools/content/DemoScene.h"
#include "tools/content/FontWriter.h"
#include "tools/content/GeometryScene.h"
#include "tools/content/InstanceScene.h"
#include "tools/content/MeshScene.h"
#include "tools/content/ModifierNetworkFixture.h"
#include "tools/content/ParticleFixture.h"
#include "tools/content/NodeScene.h"
#include "tools/content/OneShotScene.h"
#include "tools/content/ParticleScene.h"
#include "tools/content/ParticleTextures.h"
#include "tools/content/ShaderTextures.h"
#include "tools/content/OnlineSeed.h"
#include "tools/content/SettingsFile.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/ShaderScene.h"
#include "tools/content/SkinScene.h"
#include "tools/content/SoundProject.h"
#include "tools/content/StringTables.h"
#include "tools/content/TextureFiles.h"
#include "tools/content/UIImages.h"
#include "tools/content/ZoneScene.h"
#include "tools/content/game/AssetWriter/GameScenes.h"
#include "tools/content/game/GridWriter/Arenas.h"
#include "tools/content/game/ScriptWriter/LevelScripts.h"
#include "tools/content/game/WeaponWriter/WeaponWriter.h"

using namespace VRDX;

static int usage() {
    std::fprintf(stderr, "usage: vrdx_content [--store-names] <folder>\n");
    return 2;
}

int main(int argc, char** argv) {
    bool storeNames = false;
    const char* folder = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--store-names") == 0) {
            storeNames = true;
        } else if (folder == nullptr && argv[i][0] != '-') {
            folder = argv[i];
        } else {
            return usage();
        }
    }
    if (folder == nullptr) {
        return usage();
    }

    PEngineRuntime engine;
    engine.setProgramTypes(cTimeIntervalControllerOneShot::RegisterType);
    const PResult result = engine.start();
    if (result != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_content: the engine did not start: %s\n", PError::getErrorString(result));
        return 1;
    }
    int files = 0;
    const bool written = Tools::MeshScene::write(folder, storeNames, &files) &&
                         Tools::ShaderScene::write(folder, &files) && Tools::NodeScene::write(folder, &files) &&
                         Tools::ShaderSources::write(folder, &files) && Tools::InstanceScene::write(folder, &files) &&
                         Tools::SkinScene::write(folder, &files) &&
                         Tools::TextureFiles::write(folder, &files) &&
                         Tools::FontWriter::write(folder, &files) && Tools::UIImages::write(folder, storeNames, &files) &&
                         Tools::ParticleTextures::write(folder, &files) &&
                         Tools::ShaderTextures::write(folder, &files) &&
                         Tools::ParticleScene::write(folder, &files) &&
                         Tools::GeometryScene::write(folder, storeNames, &files) &&
                         Tools::AnimationFixture::write(folder, storeNames, &files) &&
                         Tools::DemoCharacter::write(folder, storeNames, &files) &&
                         Tools::ModifierNetworkFixture::write(folder, storeNames, &files) &&
                         Tools::CullSphereScene::write(folder, &files) &&
                         Tools::ParticleFixture::write(folder, storeNames, &files) &&
                         Tools::OneShotScene::write(folder, storeNames, &files) &&
                         Tools::SettingsFile::write(folder, &files) && Tools::StringTables::write(folder, &files) &&
                         Tools::SoundProject::write(folder, &files) && Tools::OnlineSeed::write(folder, &files) &&
                         Tools::LevelScripts::write(folder, &files) && Tools::Arenas::write(folder, &files) &&
                         Tools::WeaponWriter::write(folder, &files) &&
                         Tools::ZoneScene::write(folder, &files) && Tools::DemoScene::write(folder, &files) &&
                         Tools::GameAssets::write(folder, storeNames, &files) &&
                         Tools::ArenaScenes::write(folder, storeNames, &files);
    engine.stop();
    if (!written) {
        return 1;
    }
    std::printf("vrdx_content: %d files in %s\n", files, folder);
    return 0;
}
