/*
 * Drives the rain through the camera system and reads the results back from the fakes and counters
 * around it. SetUp builds an asset in code, fills a model pool from it, then binds the pool,
 * sounds, tint and render list to the weather and the weather to the cameras. The tests switch and
 * step the rain through the cameras, then check the recorded sound names, the scene tint, the
 * clock, and how many models are free or in the render list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/world/cWorld.h"
#include "game/world/effects/cWeather.h"
#include "game/world/effects/tests/cWorldSoundsFake.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "testing/game/cGlobalScene.h"
#include "testing/game/cTestLevel.h"

using namespace VRDX;

namespace {

// The same id selects the table row filled in SetUp and is handed to the pool's Create, which is
// how the pool comes to the hand-made asset.
constexpr int32_t RAIN_ASSET = 99;

/*
    The world's camera set with the weather as its role, over a rain pool of
    two models built from an asset made in code, the fake sounds and the
    scene tint.
*/
class cWeatherTest : public ::testing::Test {
protected:
    // An ASSERT returns only from the function it stands in, so the scene helper is wrapped in
    // ASSERT_NO_FATAL_FAILURE; otherwise SetUp would carry on with a null root.
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&scene, &sceneRoot));
        renderList.SetDatabase(scene);
        PResult result = PE_NO_ERROR;
        // The result codes here are not examined; the null checks on the asset, its root and the
        // child node stop the set-up instead.
        const PDatabaseKey assetId = PDatabase::createDatabase("rain.vrdx", nullptr, &result);
        PDatabase* asset = PLinkResolver::findDatabase(assetId);
        ASSERT_NE(asset, nullptr);
        PRootNode* root = cDatabase::CreateRootNode(asset, "rain", &result);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(cNode::CreateChildRenderNode(root, "drops", &result), nullptr);
        table = std::make_unique<cAssetTable>();
        cAssetEntry* row = table->GetRow(RAIN_ASSET);
        row->database = assetId;
        row->node = root;
        ioThread.Init();
        // Sized so that HEAP_CHARACTERS is a valid index. Only the characters row has a size, 1 <<
        // 16 = 65536.
        const cHeapConfig rows[HEAP_CHARACTERS + 1] = {
            {HEAP_KIND_LINEAR, "Static Heap", 0},
            {HEAP_KIND_LINEAR, "Graphics", 0},
            {HEAP_KIND_LINEAR, "Characters", 1 << 16},
        };
        ASSERT_TRUE(heaps.Setup(rows, HEAP_CHARACTERS + 1));
        cModelPool::cContext models;
        models.assets = table.get();
        models.renderList = &renderList;
        models.ioThread = &ioThread;
        models.files = &files;
        models.heaps = &heaps;
        rain.Bind(models);
        rain.Reset();
        // Two models, one for each player slot; the free count of 2 is the baseline the tests
        // compare with.
        ASSERT_TRUE(rain.Create(2, RAIN_ASSET));
        ASSERT_EQ(rain.GetFreeCount(), 2);

        cWeather::cBinding binding;
        binding.sounds = &sounds;
        binding.tint = &tint;
        binding.renderList = &renderList;
        binding.pools[cWeather::KIND_RAIN] = &rain;
        // The weather and the cameras point at each other, and both are fixture members, so the
        // pointers hold for the whole test.
        binding.cameras = &cameras;
        weather.Bind(binding);
        cCameraContext context;
        context.settings = &settings;
        context.weather = &weather;
        cameras.Bind(context);
        cameras.Reset();
    }
    void TearDown() override {
        // The tweakable is global and outlives the fixture, so a test that set it would otherwise
        // change the ones run after it.
        tweak::kbRainForever.SetBool(false, false);
        engine.stop();
    }

    // Members are destroyed in reverse order: the cameras and the weather go before the pool,
    // sounds and tint they were bound to, and the engine goes last.
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    PRootNode* sceneRoot = nullptr;
    cRenderList renderList;
    std::unique_ptr<cAssetTable> table;
    cTkIOThread ioThread;
    cMemoryFileDevice files;
    cHeapManager heaps;
    cModelPool rain;
    cFakeWorldSounds sounds;
    cSceneTint tint;
    cGameSettings settings;
    cWeather weather;
    cCameraSystem cameras;
};

TEST_F(cWeatherTest, ASecondSwitchThundersAgainAndKeepsTheTimer) {
    cameras.SetRain(true, 0);
    EXPECT_TRUE(weather.IsRaining());
    // The fake never clears its list of played names, so these counts run on through the test:
    // thunder goes 1, 2, 3, 4.
    EXPECT_EQ(sounds.Count("RainThunder"), 1);
    EXPECT_EQ(sounds.Count("RainOn"), 1);
    EXPECT_EQ(tint.colour[0], 0.0f);            // a change turns the scene black
    // Set back to white so that a second blackening would show; it must still be 1.0 after the
    // next switch.
    tint.colour[0] = 1.0f;
    // Moves the clock off zero, so a restarted timer would read 0 and not 3.0 below.
    cameras.UpdateRain(3.0f);
    cameras.SetRain(true, 2);                   // the switch while it rains
    EXPECT_EQ(sounds.Count("RainThunder"), 2);
    EXPECT_EQ(sounds.Count("RainOn"), 1);
    EXPECT_EQ(cameras.GetRainTime(), 3.0f);
    EXPECT_EQ(cameras.GetRainKind(), 0);
    EXPECT_EQ(tint.colour[0], 1.0f);
    cameras.SetRain(false, 0);                  // kind 0 thunders when it switches off too
    EXPECT_EQ(sounds.Count("RainThunder"), 3);
    cameras.SetRain(false, 0);                  // and when nothing changes
    EXPECT_EQ(sounds.Count("RainThunder"), 4);

    // Blossoms: the castle loop, no thunder on the switch; kind 2 keeps them.
    cameras.SetRain(true, 1);
    cameras.SetRain(true, 2);
    EXPECT_EQ(sounds.Count("Castle"), 1);
    EXPECT_EQ(sounds.Count("RainThunder"), 4);
    EXPECT_EQ(cameras.GetRainKind(), 1);
}

TEST_F(cWeatherTest, TheWeatherEndsOnTheFirstFrameAtItsDurationUnlessForever) {
    cameras.SetRain(true, 0);
    EXPECT_EQ(rain.GetFreeCount(), 1);          // one player, one model
    // 4 x 2.5 is exactly 10.0 in floating point, so the clock can be compared for equality.
    for (int32_t frame = 0; frame < 4; ++frame) {
        cameras.UpdateRain(2.5f);
    }
    EXPECT_TRUE(cameras.IsRainOn());            // the clock reached 10.0 on this frame, it has not been seen
    EXPECT_EQ(cameras.GetRainTime(), 10.0f);
    cameras.UpdateRain(2.5f);
    EXPECT_FALSE(cameras.IsRainOn());
    EXPECT_EQ(cameras.GetRainTime(), 0.0f);
    // A lower bound: one thunder from the switch on and one from the switch off, with room for
    // others in between.
    EXPECT_GE(sounds.Count("RainThunder"), 2);  // the switch off, with rain
    ASSERT_EQ(sounds.stops.size(), 1u);
    EXPECT_EQ(rain.GetFreeCount(), 2);
    EXPECT_EQ(renderList.GetCount(), 0);

    tweak::kbRainForever.SetBool(true, false);
    cameras.SetRain(true, 0);
    // 100 x 2.5 = 250, far past the 10.0 at which the rain ended above.
    for (int32_t frame = 0; frame < 100; ++frame) {
        cameras.UpdateRain(2.5f);
    }
    EXPECT_TRUE(cameras.IsRainOn());
}

TEST_F(cWeatherTest, EachPlayerHasAModelTenUnitsTowardsMinusZOfItsFocus) {
    // Set before the rain starts, since the switch on takes the models: two here, against one with
    // the default settings.
    settings.playersMode = PLAYERS_MODE_COOP;
    cameras.GetView(0).focusX = 3.0f;
    cameras.GetView(0).focusZ = 7.0f;
    cameras.GetView(1).focusX = -4.0f;
    cameras.GetView(1).focusZ = 12.0f;
    cameras.SetRain(true, 0);
    EXPECT_EQ(rain.GetFreeCount(), 0);
    EXPECT_EQ(renderList.GetCount(), 2);
    cameras.UpdateRain(0.1f);
    const cWeatherState& state = cameras.GetWeather();
    // x is the focus's own, z is the focus less ten: 7 - 10 = -3 and 12 - 10 = 2.
    const float expected[2][2] = {{3.0f, -3.0f}, {-4.0f, 2.0f}};
    for (int32_t slot = 0; slot < 2; ++slot) {
        // Fatal, because the next line dereferences the model.
        ASSERT_NE(state.models[slot], nullptr);
        const PTransform3 place = state.models[slot]->GetTransform();
        EXPECT_EQ(place.getTranslation().x, expected[slot][0]) << slot;
        EXPECT_EQ(place.getTranslation().y, 0.0f) << slot;
        EXPECT_EQ(place.getTranslation().z, expected[slot][1]) << slot;
        EXPECT_EQ(place.getCol(0).x, 1.0f) << slot;     // no rotation
    }
    // Level end gives the models back and keeps the weather; the next level start hands them out again.
    cameras.ReleaseRain();
    EXPECT_TRUE(cameras.IsRainOn());
    EXPECT_EQ(rain.GetFreeCount(), 2);
    EXPECT_EQ(renderList.GetCount(), 0);
    EXPECT_TRUE(cameras.StartRain());
    EXPECT_EQ(rain.GetFreeCount(), 0);
    // The 0.1 run before the release is gone, so the weather kept across levels gets its full
    // duration again.
    EXPECT_EQ(cameras.GetRainTime(), 0.0f);
}

} // namespace
