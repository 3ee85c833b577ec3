#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/level/cLevel.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/services/null/cNullRoles.h"
#include "testing/game/cGlobalScene.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "tools/content/game/AssetWriter/GameCharacters.h"
#include "tools/content/game/AssetWriter/GameExplosions.h"
#include "tools/content/game/AssetWriter/GameGibs.h"
#include "tools/content/game/AssetWriter/GameProps.h"
#include "tools/content/game/AssetWriter/GameScenes.h"
#include "tools/content/game/GridWriter/Arenas.h"

using namespace VRDX;
using VRDX::Tools::GameCharacters;
using VRDX::Tools::GameExplosions;
using VRDX::Tools::GameGibs;
using VRDX::Tools::GameProps;

namespace {

const cHeapConfig HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 0},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
    {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

const char* const ARENA1_GRID = "Assets/GameData/Levels/ARENA1/ARENA1.grd";
const char* const ARENA1_ASSETS = "Assets/GameData/Levels/ARENA1/ARENA1";

// The engine as the game starts it, working in the content folder, with the game's scene database "GlobalDB"
// (one root node), the input/output thread (its jobs run on the test's thread when the test says so), the
// file device over the content and the heaps.
class GameContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(mOldFolder, sizeof(mOldFolder)), nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        PLinkResolver::setLinkTracking(true);
        mBaseline = PDatabase::getDatabaseCount();
        PRootNode* root = nullptr;
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &root));
        renderList.SetDatabase(scene);
        ioThread.Init();
        heaps.Setup(HEAPS, HEAP_WORLD_DATA + 1);
        ASSERT_TRUE(files.SetRootPath(""));
        level = std::make_unique<cLevel>();
        level->Bind(ioThread, files, heaps, &renderList);
        level->Reset();
    }

    void TearDown() override {
        level.reset();
        engine.stop();
        ASSERT_EQ(chdir(mOldFolder), 0);
    }

    // Polls the level's loader, running each queued job, until it answers true.
    bool LoadLevel(const char* grid, const char* assets, int* jobs = nullptr) {
        int ran = 0;
        for (int call = 0; call < 10000; ++call) {
            const bool done = level->Load(grid, assets);
            while (ioThread.RunNextJob()) {
                ++ran;
            }
            if (done) {
                if (jobs != nullptr) {
                    *jobs = ran;
                }
                return true;
            }
        }
        return false;
    }

    // A model pool's context over the fixture's render list, input/output thread, files and heaps.
    cModelPool::cContext PoolContext(cAssetTable* table, cNullCharacterModels* models) {
        cModelPool::cContext context;
        context.assets = table;
        context.renderList = &renderList;
        context.ioThread = &ioThread;
        context.files = &files;
        context.heaps = &heaps;
        context.characterModels = models;
        return context;
    }

    PNode* SceneRoot() {
        PDatabaseReadLock lock(scene, false);
        return lock.get() != nullptr ? Extra::getFirstRootNode(lock.get()) : nullptr;
    }

    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    uint32_t mBaseline = 0;
    cRenderList renderList;
    cTkIOThread ioThread;
    cTkPCFileDevice files;
    cHeapManager heaps;
    std::unique_ptr<cLevel> level;
    char mOldFolder[4096] = {};
};

// The cells of a generated grid, with their scene names and rotations.
const Tools::GridWriter& Arena1Grid() {
    static const auto grids = Tools::Arenas::all();
    for (const auto& [path, grid] : grids) {
        if (path == ARENA1_GRID) {
            return grid;
        }
    }
    static const Tools::GridWriter none(0, 0);
    return none;
}

TEST_F(GameContentTest, EveryAssetRowLoadsWithADatabaseAndANode) {
    auto table = std::make_unique<cAssetTable>();
    (void)renderList.Add(SceneRoot());
    ASSERT_GE(ioThread.AddJob(cRenderList::LoadAssetTableJob, (uintptr_t)table.get(), (uintptr_t)&renderList), 0);
    ASSERT_TRUE(ioThread.RunNextJob());
    EXPECT_EQ(renderList.GetCount(), 0);        // the job ends with both lists empty
    EXPECT_EQ(table->GetRow(0)->database, 0u);      // "NULL" loads nothing
    EXPECT_EQ(table->GetRow(0)->node, nullptr);
    for (int32_t id = 1; id < cAssetTable::ROW_COUNT; ++id) {
        const cAssetEntry* row = table->GetRow(id);
        SCOPED_TRACE(row->path);
        EXPECT_NE(row->database, 0u);
        EXPECT_NE(row->node, nullptr);
        for (const char* c = row->path; *c != 0; ++c) {
            EXPECT_FALSE((*c >= 'a' && *c <= 'z') || *c == '\\');
        }
    }
    // Rows naming one file share its database.
    EXPECT_EQ(table->GetRow(27)->database, table->GetRow(28)->database);
    EXPECT_EQ(table->GetRow(33)->database, table->GetRow(61)->database);
    EXPECT_NE(table->GetRow(27)->database, table->GetRow(29)->database);

    struct Character {
        int32_t id;
        int32_t heads;
        int32_t bodies;
    };
    for (const Character& expected : {Character{1, 3, 3}, Character{12, 1, 1}, Character{57, 1, 1},
                                      Character{71, 1, 1}, Character{93, 1, 1}, Character{96, 1, 1}}) {
        const cAssetEntry* row = table->GetRow(expected.id);
        EXPECT_EQ(row->character, 1) << expected.id;
        EXPECT_EQ(row->headCount, expected.heads) << expected.id;
        EXPECT_EQ(row->bodyCount, expected.bodies) << expected.id;
        EXPECT_STREQ(row->node->getType()->getName(), "BUNDLENODE");
    }
    const cAssetEntry* crate = table->GetRow(41);
    EXPECT_EQ(crate->character, 0);
    EXPECT_STREQ(crate->node->getType()->getName(), "ROOTNODE");
}

TEST_F(GameContentTest, ClipListsFitTheSharedBuffer) {
    for (int32_t id : {1, 12, 57, 71, 93, 96}) {
        std::string path = cAssetTable::ROWS[id].path;
        path = path.substr(0, path.size() - 8) + ".txt";
        std::vector<char> buffer(cModelPool::VARIANT_LIST_SIZE, 0);
        const int32_t size = files.Read(path.c_str(), buffer.data(), nullptr, cModelPool::VARIANT_LIST_SIZE - 1);
        ASSERT_GT(size, 0) << path;
        EXPECT_EQ(std::string(buffer.data(), (size_t)size), Tools::GameAssets::clipList(cAssetTable::ROWS[id].path));
        int lines = 0;
        for (const char* line = buffer.data(); *line != 0;) {
            int first = 0;
            int last = 0;
            char name[64];
            float speed = 0.0f;
            EXPECT_EQ(std::sscanf(line, "%d %d %63s %f", &first, &last, name, &speed), 4);
            ++lines;
            const char* feed = std::strchr(line, '\n');
            line = feed != nullptr ? feed + 1 : line + std::strlen(line);
        }
        EXPECT_GE(lines, id == 1 ? 61 : id == 57 ? 15 : 100);
    }
}

// The clips the zombie states and the player's throw and brain gun time themselves by: each is in its list with
// a length in range (the characters' lists end a clip on the next one's first frame, the super zombie's a frame
// before).
TEST_F(GameContentTest, TheStatesClipsHaveTheirLengths) {
    const struct {
        int32_t row;
        int32_t clip;
        float least;
        float most;
    } cases[] = {
        // The zombies: the reactions, the lawnmower brace, the rusher, the brain gun, the four dances, the filler.
        {1, 6, 0.5f, 2.0f},    {1, 15, 0.5f, 2.0f},  {1, 38, 0.5f, 2.0f},  {1, 42, 0.5f, 2.0f},
        {1, 11, 0.5f, 2.0f},   {1, 13, 0.5f, 2.0f},  {1, 14, 0.5f, 2.0f},  {1, 26, 0.5f, 2.0f},
        {1, 19, 1.0f, 3.0f},   {1, 28, 1.0f, 3.0f},  {1, 34, 1.0f, 3.0f},  {1, 46, 1.0f, 3.0f},
        {1, 29, 0.5f, 2.0f},   {1, 22, 0.5f, 2.0f},  {1, 54, 0.5f, 2.0f},
        // The player: the throw, the brain caught and fired.
        {12, 57, 0.11f, 2.0f}, {12, 84, 0.5f, 2.0f}, {12, 85, 0.3f, 2.0f},
        // The defended character: her loops past their last sound cues (8.0, 3.07 and 1.13 s), her death.
        {57, 1, 8.05f, 10.0f}, {57, 6, 3.1f, 4.0f},  {57, 11, 1.15f, 2.0f}, {57, 14, 0.5f, 3.0f},
        // The super zombie: its hurt, the thump (impact 1.111 s before its end), the flame attack past its stomp.
        {71, 5, 0.5f, 2.0f},   {71, 3, 1.8f, 2.2f},  {71, 4, 5.5f, 6.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " clip " + std::to_string(c.clip));
        const std::string list = Tools::GameAssets::clipList(cAssetTable::ROWS[c.row].path);
        const char* line = list.c_str();
        for (int32_t k = 0; k < c.clip && line != nullptr; ++k) {
            line = std::strchr(line, '\n');
            line = line != nullptr ? line + 1 : nullptr;
        }
        ASSERT_NE(line, nullptr);
        int first = 0;
        int last = 0;
        char name[64];
        float speed = 0.0f;
        ASSERT_EQ(std::sscanf(line, "%d %d %63s %f", &first, &last, name, &speed), 4);
        const float length = (float)(last - first + (c.row == 71 ? 1 : 0)) / 30.0f;
        EXPECT_GE(length, c.least) << name;
        EXPECT_LE(length, c.most) << name;
    }
}

// The defended character's nine damage points, where her death's blood bursts, are nodes of her scene under
// the names the character's named nodes 46 to 54 look for.
TEST_F(GameContentTest, TheDefendedCharacterCarriesHerDamagePoints) {
    auto table = std::make_unique<cAssetTable>();
    (void)renderList.Add(SceneRoot());
    ASSERT_GE(ioThread.AddJob(cRenderList::LoadAssetTableJob, (uintptr_t)table.get(), (uintptr_t)&renderList), 0);
    ASSERT_TRUE(ioThread.RunNextJob());
    const cAssetEntry* row = table->GetRow(57);
    ASSERT_NE(row->database, 0u);
    PDatabaseReadLock lock(row->database, false);
    ASSERT_NE(lock.get(), nullptr);
    for (const char* point : {"BD_Knee_R", "BD_Elbow_R", "BD_Wrist_R", "BD_Head", "BD_Waist", "BD_Chest",
                              "BD_Elbow_L", "BD_Wrist_L", "BD_Knee_L"}) {
        const PNode* node = castTo<PNode>(lock.get()->findObject(point));
        ASSERT_NE(node, nullptr) << point;
        EXPECT_GT(node->getLocalMatrix().getCol(3).y, 0.3f) << point;   // on her, above the floor
    }
}

TEST_F(GameContentTest, PoolsOfAGeneratedAssetCloneIt) {
    auto table = std::make_unique<cAssetTable>();
    table->Load();
    cNullCharacterModels models;
    const cModelPool::cContext context = PoolContext(table.get(), &models);

    cModelPool crates;
    crates.Bind(context);
    crates.Reset();
    EXPECT_TRUE(crates.Create(4, 41));
    ASSERT_EQ(crates.GetCapacity(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const cModelItem* item = crates.GetItem(i);
        ASSERT_NE(item->GetNode(), nullptr);
        EXPECT_EQ(item->GetNode()->getParent(), nullptr);          // parked
        EXPECT_EQ(item->GetNode()->getDatabase()->getId(), scene);
        EXPECT_NE(item->GetNode(), table->GetRow(41)->node);
    }

    cModelPool zombies;
    zombies.Bind(context);
    zombies.Reset();
    EXPECT_FALSE(zombies.CreateCharactersAsync(3, 1, 2, 2));
    while (ioThread.RunNextJob()) {
    }
    EXPECT_TRUE(zombies.CreateCharactersAsync(3, 1, 2, 2));
    EXPECT_EQ(std::string(zombies.GetVariantListPath()), "ASSETS/GAMEDATA/CHARACTERS/ZOMBIES/ZOMBIES.txt");
    EXPECT_EQ(zombies.GetVariantListSize(),
              (int32_t)Tools::GameAssets::clipList(cAssetTable::ROWS[1].path).size());

    cModelPool bullets;
    bullets.Bind(context);
    bullets.Reset();
    EXPECT_FALSE(bullets.CreateAsync(2, 51));
    while (ioThread.RunNextJob()) {
    }
    EXPECT_TRUE(bullets.CreateAsync(2, 51));
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(bullets.GetItem(i)->GetNode(), nullptr);
        EXPECT_EQ(bullets.GetItem(i)->GetNode()->getParent(), nullptr);
    }

    // Parked items survive the level's compaction of the scene.
    level->Release();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(crates.GetItem(i)->GetNode()->getDatabase()->getId(), scene);
    }
}

// The super zombie's thump blast (row 92, the zombie manager's pool of five): every clone carries the fade
// parameters the thump drives, each on materials of its own, so one blast fading leaves the others as they were.
TEST_F(GameContentTest, TheThumpBlastsFadeOneByOne) {
    auto table = std::make_unique<cAssetTable>();
    table->Load();
    cNullCharacterModels models;
    const cModelPool::cContext context = PoolContext(table.get(), &models);
    cModelPool blasts;
    blasts.Bind(context);
    blasts.Reset();
    ASSERT_TRUE(blasts.Create(2, 92));
    ASSERT_EQ(blasts.GetCapacity(), 2);
    cModelItem* first = blasts.GetItem(0);
    cModelItem* second = blasts.GetItem(1);
    ASSERT_GT(first->GetMaterialCount(), 0);
    ASSERT_GT(second->GetMaterialCount(), 0);
    first->SetFadeOutTimes(0.0f, 1.0f);
    first->SetFadeOutAmount(0.5f);
    second->SetFadeOutAmount(0.0f);
    const struct {
        const char* parameter;
        float first;
    } cases[] = {{"fadeOutAmount", 0.5f}, {"fadeOutStartTime", 0.0f}, {"fadeOutEndTime", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        for (int32_t i = 0; i < first->GetMaterialCount(); ++i) {
            const PShaderParameterValue* value = first->GetMaterial(i)->getParameterValueByName(c.parameter);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->data[0], c.first);
        }
    }
    for (int32_t i = 0; i < second->GetMaterialCount(); ++i) {
        ASSERT_NE(second->GetMaterial(i), first->GetMaterial(0));
        const PShaderParameterValue* value = second->GetMaterial(i)->getParameterValueByName("fadeOutAmount");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->data[0], 0.0f);
    }
}

// The giblet pieces (rows 72 to 91): each a shade of its own, none near a colour the zombies, the player, the
// props or the explosions wear, so that a torn zombie's pieces read as giblets on screen; only the teeth animate.
TEST_F(GameContentTest, GibletPiecesWearShadesOfTheirOwn) {
    std::vector<std::array<uint8_t, 3>> worn;
    const auto wear = [&worn](const uint8_t* colour) { worn.push_back({colour[0], colour[1], colour[2]}); };
    for (int32_t i = 0; i < 3; ++i) {
        for (const auto* set : {GameCharacters::ZOMBIE_HEADS, GameCharacters::ZOMBIE_BODIES,
                                GameCharacters::ZOMBIE_SKINS_A, GameCharacters::ZOMBIE_SKINS_B,
                                GameCharacters::ZOMBIE_BURNT_HEADS, GameCharacters::ZOMBIE_BURNT_BODIES,
                                GameCharacters::ZOMBIE_DISEASED_HEADS, GameCharacters::ZOMBIE_DISEASED_BODIES}) {
            wear(set[i]);
        }
    }
    for (const uint8_t* colour : {GameCharacters::PLAYER_HEAD, GameCharacters::PLAYER_BODY,
                                  GameCharacters::PLAYER_DIFFUSE}) {
        wear(colour);
    }
    for (const GameCharacters::Prop& prop : GameCharacters::PROPS) {
        wear(prop.colour);
    }
    for (int32_t i = 0; i < GameProps::MODEL_COUNT; ++i) {
        wear(GameProps::MODELS[i].colour);
    }
    for (int32_t i = 0; i < GameExplosions::MODEL_COUNT; ++i) {
        wear(GameExplosions::MODELS[i].colour);
    }
    const auto distance = [](const uint8_t* a, const uint8_t* b) {
        float sum = 0.0f;
        for (int c = 0; c < 3; ++c) {
            sum += ((float)a[c] - (float)b[c]) * ((float)a[c] - (float)b[c]);
        }
        return std::sqrt(sum);
    };
    ASSERT_EQ(GameGibs::MODEL_COUNT, GameGibs::LAST_ROW - GameGibs::FIRST_ROW + 1);
    for (int32_t row = GameGibs::FIRST_ROW; row <= GameGibs::LAST_ROW; ++row) {
        SCOPED_TRACE(row);
        const GameExplosions::Model* piece = GameGibs::ofRow(row);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(GameExplosions::isAnimated(*piece), row == GameGibs::ANIMATED_ROW);
        for (const std::array<uint8_t, 3>& colour : worn) {
            EXPECT_GE(distance(piece->colour, colour.data()), GameGibs::MIN_DISTANCE)
                << (int)colour[0] << " " << (int)colour[1] << " " << (int)colour[2];
        }
        for (int32_t other = GameGibs::FIRST_ROW; other < row; ++other) {
            EXPECT_GE(distance(piece->colour, GameGibs::ofRow(other)->colour), GameGibs::MIN_SHADE_STEP) << other;
        }
    }
}

TEST_F(GameContentTest, Arena1StreamsItsCellsOnceEachAndPlacesThem) {
    const Tools::GridWriter& grid = Arena1Grid();
    ASSERT_GT(grid.columns(), 0);
    int jobs = 0;
    ASSERT_TRUE(LoadLevel(ARENA1_GRID, ARENA1_ASSETS, &jobs));
    ASSERT_EQ(level->GetColumns(), grid.columns());

    // Each distinct cell scene is read once: one table entry per scene, plus the asset step's two.
    std::set<std::string> scenes;
    for (int32_t row = 0; row < grid.rows(); ++row) {
        for (int32_t column = 0; column < grid.columns(); ++column) {
            if (!grid.cell(column, row).scene.empty()) {
                scenes.insert(grid.cell(column, row).scene);
            }
        }
    }
    EXPECT_EQ(level->GetLoadedFileCount(), (int32_t)scenes.size() + 2);
    for (int32_t i = 0; i < (int32_t)scenes.size(); ++i) {
        const std::string name = level->GetLoadedFile(i)->path;
        EXPECT_NE(name.find("_COLLISION.VRDX.GZ"), std::string::npos) << name;
        EXPECT_NE(level->GetLoadedFile(i)->node, nullptr) << name;
    }

    for (int32_t row = 0; row < grid.rows(); ++row) {
        for (int32_t column = 0; column < grid.columns(); ++column) {
            const int32_t cell = row * grid.columns() + column;
            const Tools::GridWriter::Cell& written = grid.cell(column, row);
            const cPooledModel* model = level->GetCellModel(cell);
            SCOPED_TRACE(std::to_string(column) + ", " + std::to_string(row) + " " + written.scene);
            if (written.scene.empty()) {
                EXPECT_EQ(model->GetNode(), nullptr);
                EXPECT_EQ(level->GetCellShapes(cell)->count, 0);
                continue;
            }
            ASSERT_NE(model->GetNode(), nullptr);
            EXPECT_EQ(model->GetNode()->getParent(), SceneRoot());
            // The scene's corner (0, 0, 0) and its opposite corner (2, 0, 2), turned about the cell centre.
            const PMatrix4& world = model->GetNode()->getWorldMatrix();
            const float c = std::cos(written.rotation);
            const float s = std::sin(written.rotation);
            const float centreX = 2.0f * (float)column + 1.0f;
            const float centreZ = 2.0f * (float)row + 1.0f;
            // R_y maps (x, z) to (c x + s z, -s x + c z).
            EXPECT_NEAR(world.getCol(3).x, centreX + (c * -1.0f + s * -1.0f), 1e-5f);
            EXPECT_NEAR(world.getCol(3).z, centreZ + (-s * -1.0f + c * -1.0f), 1e-5f);
            // The collision part is not drawn.
            bool disabled = false;
            for (PNode* at = model->GetNode(); at != nullptr; at = at->getNextInPreOrder(model->GetNode())) {
                if (at->getID() != nullptr && std::strstr(at->getID(), "collision") != nullptr) {
                    disabled = !at->isEnabled();
                }
            }
            EXPECT_TRUE(disabled);
            // Shapes went through the same matrix.
            const std::string kind = written.scene.substr(written.scene.rfind('_') + 1,
                                                          written.scene.rfind('.') - written.scene.rfind('_') - 1);
            cCollisionShapeSet expected;
            const std::string text = Tools::ArenaScenes::collisionText(kind);
            expected.ParseText(text.data(), text.size());
            expected.Transform(level->GetCellTransform(cell));
            const cCollisionShapeSet* shapes = level->GetCellShapes(cell);
            ASSERT_EQ(shapes->count, expected.count);
            for (int32_t i = 0; i < shapes->count; ++i) {
                for (int v = 0; v < 5; ++v) {
                    EXPECT_FLOAT_EQ(shapes->world[i].values[v], expected.world[i].values[v]);
                }
            }
        }
    }

    // The asset step: the asset scene cloned, the light map in its database.
    EXPECT_NE(level->GetAssetsModel().GetNode(), nullptr);
    EXPECT_FALSE(level->IsAssetsInstancePresent());         // no animated part
    EXPECT_NE(level->GetLightMapDatabase(), 0u);
    ASSERT_NE(level->GetLightMap(), nullptr);
    const Tools::Picture map = Tools::ArenaScenes::lightMap(grid.columns(), grid.rows());
    struct Probe {
        float x;
        float z;
    };
    for (const Probe& probe : {Probe{0.1f, 0.1f}, Probe{31.9f, 23.9f}, Probe{7.3f, 18.6f}, Probe{16.0f, 12.0f},
                               Probe{32.0f, 0.0f}}) {
        const PVector3 colour = level->SampleLightColour(PVector3(probe.x, 0.0f, probe.z));
        // Row (1 - v) x H of the image in memory, whose first row is the picture's bottom (the far edge); u = 1
        // and v = 0 take the edge texel.
        const uint32_t x = std::min((uint32_t)(probe.x / 32.0f * (float)map.getWidth()), map.getWidth() - 1);
        const uint32_t stored =
            std::min((uint32_t)((1.0f - probe.z / 24.0f) * (float)map.getHeight()), map.getHeight() - 1);
        const uint32_t y = map.getHeight() - 1 - stored;
        const uint8_t* texel = map.texel(x, y);
        SCOPED_TRACE(std::to_string(probe.x) + ", " + std::to_string(probe.z));
        EXPECT_NEAR(colour.x, (float)texel[0] / 255.0f, 1e-6f);
        EXPECT_NEAR(colour.y, (float)texel[1] / 255.0f, 1e-6f);
        EXPECT_NEAR(colour.z, (float)texel[2] / 255.0f, 1e-6f);
    }
    const PVector3 outside = level->SampleLightColour(PVector3(-0.5f, 0.0f, 3.0f));
    EXPECT_EQ(outside.x + outside.y + outside.z, 0.0f);
}

TEST_F(GameContentTest, Arena1ReleasesAndLoadsAgain) {
    ASSERT_TRUE(LoadLevel(ARENA1_GRID, ARENA1_ASSETS));
    const int32_t files = level->GetLoadedFileCount();
    const uint32_t loaded = PDatabase::getDatabaseCount();
    EXPECT_GT(loaded, mBaseline + 1);
    level->Release();
    EXPECT_EQ(level->GetLoadedFileCount(), 0);
    EXPECT_EQ(level->GetLightMapDatabase(), 0u);
    EXPECT_EQ(PDatabase::getDatabaseCount(), mBaseline + 1);       // GlobalDB stays
    EXPECT_EQ(SceneRoot()->getFirstChild(), nullptr);

    heaps.ResetAll();
    level->Reset();
    ASSERT_TRUE(LoadLevel(ARENA1_GRID, ARENA1_ASSETS));
    EXPECT_EQ(level->GetLoadedFileCount(), files);
    EXPECT_EQ(PDatabase::getDatabaseCount(), loaded);
    EXPECT_NE(level->GetLightMap(), nullptr);
    level->Release();
    EXPECT_EQ(PDatabase::getDatabaseCount(), mBaseline + 1);
}

// An older light-map database (left by another level) is replaced; a light map that is missing leaves the
// level unlit, and the load still finishes.
TEST_F(GameContentTest, TheLightMapReplacesAnOldDatabaseAndMayBeMissing) {
    PResult result = PE_NO_ERROR;
    const PDatabaseKey old = PDatabase::createDatabase(cLevel::LIGHT_MAP_DATABASE, nullptr, &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_TRUE(LoadLevel(ARENA1_GRID, ARENA1_ASSETS));
    EXPECT_NE(level->GetLightMap(), nullptr);
    EXPECT_EQ(PLinkResolver::findDatabase(old), nullptr);
    EXPECT_NE(level->GetAssetsModel().GetNode(), nullptr);
    level->Release();

    heaps.ResetAll();
    level->Reset();
    tweak::acLightMapFile.SetString("file:ASSETS/GAMEDATA/LEVELS/ARENA1/NOPE.TGA", false);
    ASSERT_TRUE(LoadLevel(ARENA1_GRID, ARENA1_ASSETS));
    tweak::acLightMapFile.Reset();
    EXPECT_EQ(level->GetLightMap(), nullptr);
    const PVector3 colour = level->SampleLightColour(PVector3(5.0f, 0.0f, 5.0f));
    EXPECT_EQ(colour.x + colour.y + colour.z, 0.0f);
    EXPECT_NE(level->GetAssetsModel().GetNode(), nullptr);
    level->Release();
}

// A light-map name from a script that leaves the game's folder is not opened.
TEST_F(GameContentTest, ALightMapNameOutsideTheGameFolderIsNotOpened) {
    tweak::acLightMapFile.SetString("file:../../ARENA1.TGA", false);
    ASSERT_TRUE(LoadLevel(ARENA1_GRID, ARENA1_ASSETS));
    tweak::acLightMapFile.Reset();
    EXPECT_EQ(level->GetLightMap(), nullptr);
    level->Release();
}

} // namespace
