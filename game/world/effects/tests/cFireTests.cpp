#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/world/effects/cFire.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/effects/tests/cWorldSoundsFake.h"
#include "testing/PrintCapture.h"
#include "testing/game/cTestLevel.h"
#include "tools/content/game/GridWriter/GridWriter.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

const float FRAME = 0.25f;

/*
    A 5 x 5 grid (x and z from 0 to 10, cells 2 units) that a test fills with
    its flammable cells, the fire manager over it with a camera set whose
    weather the test switches, fake sounds and a listener of its own.
*/
class cFireTest : public ::testing::Test {
protected:
    void TearDown() override {
        fires.ReleaseAll();
        cEntity::Bind(nullptr);
        tweak::fFireBurningTime.SetFloat(tweak::fFireBurningTime.GetFloatDefault(), false);
    }

    static int32_t Cell(int32_t column, int32_t row) { return row * 5 + column; }

    // Loads the grid, binds the entities and the manager over it.
    void Load(GridWriter& grid, cFireManager::eLookup lookup = cFireManager::LOOKUP_CELL_TABLE) {
        test.files.files["grid"] = grid.bytes();
        ASSERT_TRUE(test.LoadAll("grid"));
        entities.level = &test.level;
        cEntity::Bind(&entities);
        cFireManager::cBinding binding;
        binding.level = &test.level;
        binding.cameras = &cameras;
        binding.sounds = &sounds;
        binding.listener = &listener;
        fires.Bind(binding);
        fires.SetLookup(lookup);
        ASSERT_TRUE(fires.Clear());
    }
    // A fire without a cell record (a zombie's) at the position.
    cFire* Loose(const PVector3& position) { return fires.GetPool().Alloc(&fires, position).record; }

    cTestLevel test;
    cEntityBinding entities;
    cCameraSystem cameras;
    cFakeWorldSounds sounds;
    PVector3 listener = PVector3(100.0f, 0.0f, 100.0f);
    cFireManager fires;
};

TEST_F(cFireTest, AFireWithoutARecordGoesThroughItsStatesByAge) {
    GridWriter grid(5, 5);
    ASSERT_NO_FATAL_FAILURE(Load(grid));
    // fFireBurningTime 5.0: B = 4.5, S = 10. The state comes from the age before the frame's dt is added.
    struct Case {
        float age;
        int32_t state;
        float intensity;
    };
    const Case cases[] = {
        {0.0f, cFire::STATE_IGNITING, 0.0f},     {0.125f, cFire::STATE_IGNITING, 0.5f},
        {0.25f, cFire::STATE_BURNING, 1.0f},     {4.74f, cFire::STATE_BURNING, 1.0f},
        {4.75f, cFire::STATE_DYING, 1.0f},       {5.75f, cFire::STATE_DYING, 0.5f},
        {6.75f, cFire::STATE_SMOULDERING, 0.0f}, {16.74f, cFire::STATE_SMOULDERING, 0.0f},
        {16.75f, cFire::STATE_OUT, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        cFire* fire = Loose(PVector3(1.0f, 0.0f, 1.0f));
        ASSERT_NE(fire, nullptr);
        fire->Update(c.age);                    // from age 0 to the case's age
        fire->Update(1.0f);                     // the state of that age
        EXPECT_EQ(fire->GetState(), c.state);
        EXPECT_NEAR(fire->GetIntensity(), c.intensity, 1e-5f);
        fires.ReleaseFire(fire);
    }
    // The manager frees it on the frame that finds it out, not before.
    cFire* fire = Loose(PVector3(1.0f, 0.0f, 1.0f));
    fires.Update(16.5f);
    fires.Update(0.25f);
    EXPECT_EQ(fire->GetState(), cFire::STATE_SMOULDERING);
    EXPECT_EQ(fires.GetPool().Count(), 1);
    fires.Update(0.25f);
    EXPECT_EQ(fires.GetPool().Count(), 0);
}

TEST_F(cFireTest, BurntOutFollowsTheTweakableNotTheCellsBurnTime) {
    GridWriter grid(5, 5);
    grid.cell(0, 0).flammable = true;
    grid.cell(0, 0).burnTime = 0.0f;            // a cell that burns for ever
    ASSERT_NO_FATAL_FAILURE(Load(grid));
    struct Case {
        float burningTime;
        float age;
        bool burntOut;
    };
    const Case cases[] = {
        {5.0f, 7.2f, false}, {5.0f, 7.25f, true}, {2.0f, 4.25f, true}, {0.0f, 1000.0f, false}, {-1.0f, 1000.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.burningTime << " " << c.age);
        tweak::fFireBurningTime.SetFloat(c.burningTime, false);
        ASSERT_TRUE(fires.IgniteCell(Cell(0, 0)));
        cFire* cellFire = fires.GetCellFire(Cell(0, 0));
        cFire* loose = Loose(PVector3(5.0f, 0.0f, 5.0f));
        ASSERT_NE(cellFire, nullptr);
        cellFire->Update(c.age);
        loose->Update(c.age);
        EXPECT_EQ(fires.IsBurntOut(cellFire), c.burntOut);
        EXPECT_EQ(fires.IsBurntOut(loose), c.burntOut);
        cellFire->Update(0.0f);
        loose->Update(0.0f);
        EXPECT_EQ(cellFire->GetState(), cFire::STATE_BURNING);   // burnTime 0: burning still
        if (c.burningTime <= 0.0f) {
            EXPECT_EQ(loose->GetState(), cFire::STATE_BURNING);
        }
        fires.ReleaseFire(cellFire);
        fires.ReleaseFire(loose);
    }
}

TEST_F(cFireTest, IgniteCellAnswersByCellWeatherAndPool) {
    GridWriter grid(5, 5);
    grid.cell(1, 1).flammable = true;
    grid.cell(1, 1).burnTime = 1.0f;
    grid.cell(1, 1).smoulderTime = 100.0f;
    grid.cell(3, 3).flammable = true;
    grid.cell(3, 3).burnTime = 50.0f;
    ASSERT_NO_FATAL_FAILURE(Load(grid));

    // Off the grid (the callers' -1 included) and a cell that cannot burn.
    for (int32_t cell : {-1, -25, 25, 1000, Cell(2, 2)}) {
        EXPECT_FALSE(fires.IgniteCell(cell)) << cell;
    }
    // While the weather is on: true, nothing lit.
    cameras.SetRain(true, 0);
    EXPECT_TRUE(fires.IgniteCell(Cell(1, 1)));
    EXPECT_EQ(fires.GetPool().Count(), 0);
    cameras.SetRain(false, 2);

    // Lit once at the cell's centre; a second time refused, and still refused while it smoulders.
    ASSERT_TRUE(fires.IgniteCell(Cell(1, 1)));
    cFire* fire = fires.GetCellFire(Cell(1, 1));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetPosition().x, 3.0f);
    EXPECT_EQ(fire->GetPosition().z, 3.0f);
    EXPECT_FALSE(fires.IgniteCell(Cell(1, 1)));
    fire->Update(3.5f);
    fire->Update(0.0f);
    ASSERT_EQ(fire->GetState(), cFire::STATE_SMOULDERING);
    EXPECT_FALSE(fires.IgniteCell(Cell(1, 1)));
    EXPECT_EQ(fires.GetPool().Count(), 1);

    // A full pool refuses.
    while (fires.GetPool().Count() < cFireManager::FIRE_COUNT) {
        ASSERT_NE(Loose(PVector3(9.0f, 0.0f, 9.0f)), nullptr);
    }
    EXPECT_FALSE(fires.IgniteCell(Cell(3, 3)));
    EXPECT_EQ(fires.GetCellFire(Cell(3, 3)), nullptr);
}

// The cross of cells round (2, 2) with spread delays of their own, and a diagonal cell that only its own edge
// neighbours can light.
TEST_F(cFireTest, FireSpreadsToEdgeNeighboursOnceOlderThanTheirDelay) {
    struct Lit {
        int32_t column;
        int32_t row;
        float delay;
        int32_t frame;                          // the first frame after which it burns
    };
    const Lit cells[] = {
        {2, 2, 0.0f, 0},                        // lit by the test
        {1, 2, 0.5f, 3},                        // left: age 0.75 > 0.5
        {2, 1, 1.0f, 5},                        // up
        {3, 2, 2.0f, 9},                        // right
        {2, 3, 3.0f, 13},                       // down
        {3, 3, 0.0f, 10},                       // diagonal: from the right cell one frame after it started
        {0, 2, 0.0f, 4},                        // the grid's edge: from the left cell
    };
    for (cFireManager::eLookup lookup : {cFireManager::LOOKUP_CELL_TABLE, cFireManager::LOOKUP_SCAN}) {
        SCOPED_TRACE(lookup);
        GridWriter grid(5, 5);
        for (const Lit& c : cells) {
            grid.cell(c.column, c.row).flammable = true;
            grid.cell(c.column, c.row).burnTime = 100.0f;
            grid.cell(c.column, c.row).spreadDelay = c.delay;
        }
        fires.ReleaseAll();
        test.Unload();
        ASSERT_NO_FATAL_FAILURE(Load(grid, lookup));
        ASSERT_TRUE(fires.IgniteCell(Cell(2, 2)));
        std::map<int32_t, int32_t> litAt = {{Cell(2, 2), 0}};
        for (int32_t frame = 1; frame <= 16; ++frame) {
            fires.Update(FRAME);
            for (int32_t cell = 0; cell < 25; ++cell) {
                if (fires.GetCellFire(cell) != nullptr && litAt.count(cell) == 0) {
                    litAt[cell] = frame;
                }
            }
        }
        ASSERT_EQ(litAt.size(), std::size(cells));
        for (const Lit& c : cells) {
            EXPECT_EQ(litAt[Cell(c.column, c.row)], c.frame) << c.column << "," << c.row;
        }
        // Off the grid a fire spreads nowhere, not even to the edge cell next to it.
        fires.ReleaseAll();
        cFire* away = Loose(PVector3(-1.0f, 0.0f, 5.0f));
        away->Update(1.0f);                     // burning, older than the edge cell's delay
        fires.Update(FRAME);
        EXPECT_EQ(fires.GetPool().Count(), 1);
    }
}

TEST_F(cFireTest, ASmoulderingCellIsNotRelitUntilItsFireIsReleased) {
    GridWriter grid(5, 5);
    grid.cell(1, 1).flammable = true;           // A: burns 1 s, smoulders 1 s: out at 4.25 s
    grid.cell(1, 1).burnTime = 1.0f;
    grid.cell(1, 1).smoulderTime = 1.0f;
    grid.cell(2, 1).flammable = true;           // B: burns long and keeps trying to light A
    grid.cell(2, 1).burnTime = 100.0f;
    ASSERT_NO_FATAL_FAILURE(Load(grid));
    ASSERT_TRUE(fires.IgniteCell(Cell(1, 1)));
    cFire* first = fires.GetCellFire(Cell(1, 1));
    for (int32_t frame = 0; frame < 15; ++frame) {  // 3.75 s
        fires.Update(FRAME);
    }
    ASSERT_NE(fires.GetCellFire(Cell(2, 1)), nullptr);
    EXPECT_EQ(first->GetState(), cFire::STATE_SMOULDERING);
    EXPECT_EQ(fires.GetCellFire(Cell(1, 1)), first);
    EXPECT_FLOAT_EQ(first->GetAge(), 3.75f);
    for (int32_t frame = 0; frame < 4; ++frame) {   // 4.75 s: A went out and B lit it again
        fires.Update(FRAME);
    }
    const cFire* again = fires.GetCellFire(Cell(1, 1));
    ASSERT_NE(again, nullptr);
    EXPECT_LT(again->GetAge(), 1.0f);
    EXPECT_EQ(fires.GetPool().Count(), 2);
}

TEST_F(cFireTest, TheLoopPlaysAlwaysAtTheClampedLoudnessOfNearFires) {
    GridWriter grid(5, 5);
    ASSERT_NO_FATAL_FAILURE(Load(grid));
    sounds.effectsVolume = 0.8f;

    // No fire: the loop starts and plays at volume 0.
    fires.Update(FRAME);
    ASSERT_EQ(sounds.Count("FireSound"), 1);
    ASSERT_EQ(sounds.volumes.size(), 1u);
    EXPECT_EQ(sounds.volumes.back(), 0.0f);

    // Two burning fires where the listener stands: 2.0, clamped to 1.0; one 5 units off alone gives 0.5.
    listener = PVector3(5.0f, 0.0f, 5.0f);
    cFire* a = Loose(listener);
    cFire* b = Loose(listener);
    a->Update(1.0f);
    b->Update(1.0f);
    fires.Update(FRAME);
    EXPECT_EQ(fires.GetLoudness(), 1.0f);
    EXPECT_FLOAT_EQ(sounds.volumes.back(), 0.8f);
    EXPECT_EQ(fires.GetActiveFires(), 2);
    fires.ReleaseFire(b);
    a->SetPosition(PVector3(5.0f, 0.0f, 10.0f));
    fires.Update(FRAME);
    EXPECT_FLOAT_EQ(fires.GetLoudness(), 0.5f);
    EXPECT_EQ(sounds.volumes.size(), 3u);       // set every frame

    // The event ended: played again on the next frame, its volume set in the same frame.
    sounds.End(fires.GetSound());
    fires.Update(FRAME);
    EXPECT_EQ(sounds.Count("FireSound"), 2);
    EXPECT_EQ(sounds.volumes.size(), 4u);

    // Release by owner takes only that owner's fires; ReleaseAll stops the loop at once.
    cFire* owned = Loose(listener);
    owned->owner = 1;
    fires.ReleaseByKind(1);
    EXPECT_EQ(fires.GetPool().Count(), 1);
    fires.ReleaseAll();
    EXPECT_EQ(fires.GetPool().Count(), 0);
    ASSERT_EQ(sounds.stops.size(), 1u);
    EXPECT_TRUE(sounds.stops[0]);
    EXPECT_FALSE(fires.GetSound().IsValid());
}

TEST_F(cFireTest, ZombieFiresNeedSpreadingOnNoWeatherAndALiveTarget) {
    GridWriter grid(5, 5);
    ASSERT_NO_FATAL_FAILURE(Load(grid));
    cFire* stale = Loose(PVector3(1.0f, 0.0f, 1.0f));
    const cPoolHandle<cEntity> gone = stale->GetHandle();
    fires.ReleaseFire(stale);
    EXPECT_FALSE(fires.IgniteCharacter(cPoolHandle<cEntity>(), 0));
    EXPECT_FALSE(fires.IgniteCharacter(gone, 0));
    EXPECT_EQ(fires.GetLiveFire(cPoolHandle<cFire>()), nullptr);
    EXPECT_EQ(fires.GetPool().Count(), 0);
}

} // namespace
