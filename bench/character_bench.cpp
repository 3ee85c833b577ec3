// The character models over the generated content:
//   - assembling a zombie from its asset (variant parts, clone, the 55 named nodes, textures, clip list and
//     networks) against loading the asset's scene file once;
//   - SetAmbientColour on 16 materials by parameter name against writes at a cached parameter index.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchGameScene.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/render/shading/PShaderInstance.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/assets/cRenderList.h"
#include "game/player/character/cCharacterBuilds.h"
#include "game/player/character/cModelInstance.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

using namespace VRDX;

namespace {

const char* const ZOMBIES = "Assets/GameData/Characters/zombies/zombies.vrdx.gz";
const char* const ZOMBIE_CLIPS = "Assets/GameData/Characters/zombies/zombies.txt";
// The file the peer loads: a copy beside the asset (a second load of the asset's own name would find its
// database loaded already), so that it finds the same linked files.
const char* const ZOMBIES_COPY = "Assets/GameData/Characters/zombies/bench_zombies_copy.vrdx.gz";
const int ROUNDS = 15;
const int MODELS_A_ROUND = 8;
const int COLOURS_A_ROUND = 2000;

std::string ReadClips() {
    std::string text(6553, '\0');
    FILE* file = std::fopen(ZOMBIE_CLIPS, "rb");
    const size_t size = file != nullptr ? std::fread(text.data(), 1, text.size() - 1, file) : 0;
    if (file != nullptr) {
        std::fclose(file);
    }
    text.resize(size);
    return text;
}

} // namespace

int main() {
    Bench::GameScene game(VRDX_CONTENT_DIR);
    cRenderList& renderList = game.renderList;

    cAssetEntry zombies;
    zombies.Clear();
    Bench::mustSucceed(zombies.Load(ZOMBIES, false));
    const std::string clips = ReadClips();
    std::filesystem::copy_file(ZOMBIES, ZOMBIES_COPY, std::filesystem::copy_options::overwrite_existing);
    auto builds = std::make_unique<cCharacterBuilds>();
    std::vector<std::unique_ptr<cModelInstance>> models;

    Bench::Rounds assembly;
    assembly.add("load the scene file", [&] {
        for (int i = 0; i < MODELS_A_ROUND; ++i) {
            PDatabaseKey id = 0;
            Bench::mustSucceed(loadDatabase(ZOMBIES_COPY, &id, false, true));
            Bench::mustSucceed(unloadDatabaseAndDependencies(id));
        }
    });
    assembly.add(
        "Assemble",
        [&] {
            for (auto& model : models) {
                Bench::mustSucceed(model->Assemble(renderList, clips.data(), clips.size(), 1, 2, builds.get()));
            }
        },
        [&] {
            // The previous round's clones go untimed.
            for (auto& model : models) {
                model->ReleaseClone(&renderList);
            }
            models.clear();
            for (int i = 0; i < MODELS_A_ROUND; ++i) {
                models.push_back(std::make_unique<cModelInstance>());
                models.back()->SetAsset(&zombies);
            }
        });
    assembly.run(ROUNDS);

    // 16 materials of the last round's zombies in one model's list (a zombie has fewer of its own).
    auto model = std::make_unique<cModelInstance>();
    for (auto& each : models) {
        for (int32_t i = 0; i < each->GetMaterialCount(); ++i) {
            (void)model->AddMaterial(each->GetMaterial(i));
        }
    }
    const int32_t materials = model->GetMaterialCount();
    std::vector<int32_t> cached(materials);
    for (int32_t i = 0; i < materials; ++i) {
        cached[i] = model->GetMaterial(i)->getParameterIndex("AmbiColor", 0);
    }
    float shade = 0.0f;
    Bench::Rounds colours;
    colours.add("SetAmbientColour", [&] {
        for (int n = 0; n < COLOURS_A_ROUND; ++n, shade += 1e-4f) {
            model->SetAmbientColour(shade, 0.5f, 0.25f);
        }
    });
    colours.add("cached index", [&] {
        for (int n = 0; n < COLOURS_A_ROUND; ++n, shade += 1e-4f) {
            const float colour[4] = {shade, 0.5f, 0.25f, 1.0f};
            for (int32_t i = 0; i < materials; ++i) {
                if (cached[i] >= 0) {
                    benchmark::DoNotOptimize(model->GetMaterial(i)->setParameterVectorAt((uint32_t)cached[i], colour));
                }
            }
        }
    });
    colours.run(ROUNDS);

    for (auto& each : models) {
        each->ReleaseClone(&renderList);
    }
    std::filesystem::remove(ZOMBIES_COPY);
    game.finish();

    std::printf("SetAmbientColour on %d materials of zombies (%d times a round):\n", (int)materials,
                COLOURS_A_ROUND);
    colours.printRatio("SetAmbientColour", "cached index");
    std::printf("a zombie assembled from %s (%d a round) against loading the file as often:\n", ZOMBIES,
                MODELS_A_ROUND);
    assembly.printRatio("Assemble", "load the scene file");
    return 0;
}
