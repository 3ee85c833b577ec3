// The menu arena MENU9 loaded through the world from the generated content and drawn through the global
// resources on a hidden window (Mesa llvmpipe): its floor cells show their material where the camera sees
// them, and a place with no cell keeps the clear colour.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/engine/cEngineObjects.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/services/cWorldSystem.h"
#include "game/core/services/null/cNullRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "testing/PrintCapture.h"
#include "testing/game/cGlobalScene.h"
#include "testing/gl/EngineGLWindow.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "tools/content/Picture.h"
#include "tools/content/game/AssetWriter/GameScenes.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

const char* const MENU_SCRIPT = "Assets/GameData/Levels/Scripts/ui_level9.bin";

const cHeapConfig ARENA_RENDER_HEAPS[HEAP_WORLD_DATA + 1] = {
    {HEAP_KIND_LINEAR, "Static Heap", 4096},
    {HEAP_KIND_LINEAR, "Graphics", 4096},
    {HEAP_KIND_LINEAR, "Characters", 1 << 20},
    {HEAP_KIND_LINEAR, "Entities", 4096},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
};

cTweakable gIdleSpeed("ZombieIdleSpeed", 1.0f);

std::array<int, 2> project(const PCameraNode* camera, const PVector3& point) {
    const PVector4 clip = camera->getViewProjectionMatrix().transformPoint(point);
    return {(int)std::floor((clip.x / clip.w * 0.5f + 0.5f) * WIDTH),
            (int)std::floor((clip.y / clip.w * 0.5f + 0.5f) * HEIGHT)};
}

bool onScreen(const std::array<int, 2>& place) {
    return place[0] >= 0 && place[0] < WIDTH && place[1] >= 0 && place[1] < HEIGHT;
}

} // namespace

TEST(ArenaRender, Menu9DrawnFromTheMenuCameraShowsItsFloorCells) {
    char oldFolder[4096];
    ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
    Testing::PrintCapture capture;
    if (gTweakableRegistry.Find("sGridDataPath") == nullptr) {
        ASSERT_TRUE(RegisterCoreTweakables(gTweakableRegistry));
    }

    Testing::EngineGLWindow screen;
    ASSERT_NO_FATAL_FAILURE(screen.open(WIDTH, HEIGHT));
    PCoreGLRenderInterface* gl = screen.gl;

    // The game's scene: "GlobalDB", its root and the view's camera.
    PDatabaseKey globalDb = 0;
    PRootNode* root = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&globalDb, &root));
    PResult result = PE_NO_ERROR;
    PCameraNode* camera = nullptr;
    {
        PDatabaseWriteLock lock(globalDb, false);
        camera = lock.get()->createObject<PCameraNode>("Camera0", &result);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(root->addChild(camera), PE_NO_ERROR);
        camera->setFarPlane(200.0f);
    }

    cTkIOThread ioThread;
    ioThread.Init();
    cHeapManager heaps;
    ASSERT_TRUE(heaps.Setup(ARENA_RENDER_HEAPS, HEAP_WORLD_DATA + 1));
    cTkPCFileDevice files;
    ASSERT_TRUE(files.SetRootPath(""));
    cTweakableRegistry registry;
    registry.Register(&gIdleSpeed);
    cNullRoles roles;
    cGameSettings gameSettings;
    cSceneTint tint;
    cCameraSystem cameras;
    cGlobalResources resources;
    cWorld world;

    cWorldBinding binding;
    binding.roles = roles.Roles();
    binding.ioThread = &ioThread;
    binding.files = &files;
    binding.heaps = &heaps;
    binding.renderList = &resources.GetRenderList();
    binding.settings = &gameSettings;
    binding.tint = &tint;
    binding.registry = &registry;
    world.Bind(binding);
    world.Init();
    cGlobalResourcesBinding resourcesBinding;
    resourcesBinding.world = &world;
    resourcesBinding.cameras = &cameras;
    resourcesBinding.settings = &gameSettings;
    resourcesBinding.postEffects = &roles.postEffects;
    cWorldSystem decals;                    // decals off: their load and fades do nothing
    resourcesBinding.decals = &decals;
    resources.Bind(resourcesBinding);
    resources.Init(globalDb, ioThread.GetLock());
    resources.SetRenderInterface(gl);
    resources.SetCamera(0, camera);
    resources.SetCamera(1, camera);

    bool loaded = false;
    for (int call = 0; call < 400 && !loaded; ++call) {
        loaded = world.Load(MENU_SCRIPT, true);
        while (ioThread.RunNextJob()) {
        }
    }
    ASSERT_TRUE(loaded);
    const cLevel& level = world.GetLevel();
    ASSERT_GT(level.GetCellCount(), 0);
    // Every cell model cloned whole into the scene, its render instances with their stream slots.
    EXPECT_EQ(capture.output.find("was not completed"), std::string::npos) << capture.output;

    // The menu view: the menu mode's axes, above the player start in the middle of the 8 x 8 grid.
    cameras.Reset();
    cCameraTransform view;
    cameras.SelectMode(&view, cCameraSystem::MODE_MENU);
    const PVector3 origin = level.GetOrigin();
    const PVector3 start(origin.x + 9.0f, origin.y, origin.z + 9.0f);
    view.position = PVector3(start.x, start.y + 10.0f, start.z) + view.axis[2] * 10.0f;
    cameras.GetView(0).transform = view;

    resources.Update(0.0f);                     // the level's cells join the scene, the camera is placed
    ASSERT_EQ(Extra::bindAllShadersAndSources(gl), PE_NO_ERROR);
    ASSERT_TRUE(gl->beginScene(3));
    resources.BeginSceneRender();
    ASSERT_EQ(resources.Render(), PE_NO_ERROR);
    std::vector<uint8_t> rgb((size_t)WIDTH * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_TRUE(gl->endScene());
    auto at = [&rgb](const std::array<int, 2>& place) {
        const size_t i = ((size_t)place[1] * WIDTH + (size_t)place[0]) * 3;
        return std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };

    // Walkable cells with a scene are floor or grass: flat boxes FLOOR_HEIGHT high. Probe the centre of the top face
    // of those the camera sees: the checker (filtered between its texels) tinted by the cell colour, so
    // drawn, and no channel above the brightest texel times the tint.
    int probed = 0;
    for (int32_t cell = 0; cell < level.GetCellCount(); ++cell) {
        const cGridCell* record = level.GetCell(cell);
        const cLevel::cCellCentre* centre = level.GetCellCentre(cell);
        if (record == nullptr || centre == nullptr || record->walkable == 0 || record->nameOffset == 0) {
            continue;
        }
        const std::array<int, 2> place = project(camera, PVector3(centre->x, origin.y + Tools::ArenaScenes::FLOOR_HEIGHT, centre->z));
        if (!onScreen(place)) {
            continue;
        }
        const std::array<int, 3> seen = at(place);
        SCOPED_TRACE(join("cell ", cell));
        EXPECT_GT(seen[0] + seen[1] + seen[2], 0) << "drawn";
        for (int c = 0; c < 3; c++) {
            const int brightest = std::max({Tools::Picture::CHECKER_LIGHT[c], Tools::Picture::CHECKER_DARK[c],
                                            Tools::Picture::CHECKER_MARKER[c]});
            // A probe at a cell's edge may catch a neighbouring wall: the brighter of the two tints bounds it.
            const float tint = std::max(Tools::ArenaScenes::cellColour("MENU9", "FLOOR")[c],
                                        Tools::ArenaScenes::CELL_COLOUR[c]);
            EXPECT_LE(seen[c], (int)std::ceil(brightest * tint) + 2) << "channel " << c;
        }
        probed++;
    }
    EXPECT_GE(probed, 4);

    // Far outside the grid on the ground plane nothing is drawn.
    const std::array<int, 2> outside = project(camera, PVector3(origin.x - 40.0f, origin.y, start.z - 40.0f));
    ASSERT_TRUE(onScreen(outside));
    const std::array<int, 3> empty = at(outside);
    EXPECT_EQ(empty[0] + empty[1] + empty[2], 0);
    const std::array<int, 3> corner = at({0, HEIGHT - 1});
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "the top corner looks over the arena";

    world.Unload();
    while (ioThread.RunNextJob()) {
    }
    screen.close();
    ASSERT_EQ(chdir(oldFolder), 0);
}
