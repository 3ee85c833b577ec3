#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/app/cGameComposition.h"
#include "game/core/world/cWorld.h"
#include "testing/game/cCallLog.h"
#include "testing/game/cRecordingRoles.h"

namespace {

// The world's systems, named, in the order each step of the world walks them as the program orders them: the
// managers' frames and loads interleave with the world's weather (its camera system's) and, in a frame, the menu
// level's clock in the players' place.
TEST(cGameCompositionTest, TheWorldWalksItsSystemsInTheProgramsOrder) {
    cCallLog log;
    cRecordingSystems systems(log);
    cWorld world;
    cGameComposition::OrderWorldSystems(world, systems.Systems());
    const std::map<const cWorldSystem*, std::string> names = {
        {&systems.players, "players"},      {&systems.weapons, "weapons"},
        {&systems.projectiles, "projectiles"}, {&systems.zombies, "zombies"},
        {&systems.props, "props"},          {&systems.pickups, "pickups"},
        {&systems.fires, "fires"},          {&systems.gibs, "gibs"},
        {&systems.playerLights, "lights"},  {&world.GetWeatherSystem(), "weather"},
        {&world.GetMenuLevelClock(), "menu clock"},
    };
    struct Case {
        eWorldStep step;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {WORLD_STEP_RESET, {"players", "zombies", "weapons", "weather", "fires", "pickups", "projectiles", "gibs"}},
        {WORLD_STEP_LOAD,
         {"players", "props", "weapons", "zombies", "weather", "fires", "pickups", "projectiles", "gibs", "lights"}},
        {WORLD_STEP_UPDATE,
         {"zombies", "players", "menu clock", "weapons", "props", "weather", "lights", "fires", "pickups",
          "projectiles", "gibs"}},
        {WORLD_STEP_UNLOAD,
         {"players", "props", "zombies", "weapons", "weather", "lights", "fires", "pickups", "projectiles", "gibs"}},
        {WORLD_STEP_RELEASE_POOLS, {"players", "props", "zombies", "weapons", "fires", "pickups", "projectiles"}},
    };
    const cWorldSystemOrder& order = world.GetSystems();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::vector<std::string> walked;
        for (int32_t i = 0; i < order.GetCount(c.step); ++i) {
            const auto found = names.find(&order.Get(c.step, i));
            walked.push_back(found != names.end() ? found->second : "?");
        }
        EXPECT_EQ(walked, c.order);
    }
    EXPECT_TRUE(log.calls.empty());             // ordering calls nothing
}

// A system that is not bound has no place in any step; a list past the capacity is refused whole.
TEST(cGameCompositionTest, AnUnboundSystemIsLeftOutAndAFullStepRefusesMore) {
    cCallLog log;
    cRecordingSystems recording(log);
    cWorldSystems systems;
    systems.zombies = &recording.zombies;
    cWorld world;
    cGameComposition::OrderWorldSystems(world, systems);
    const cWorldSystemOrder& order = world.GetSystems();
    EXPECT_EQ(order.GetCount(WORLD_STEP_RELEASE_POOLS), 1);
    EXPECT_EQ(order.GetCount(WORLD_STEP_UPDATE), 3);     // the zombies, the menu clock, the weather

    cWorldSystemOrder full;
    cWorldSystem* const one = &recording.gibs;
    for (int32_t i = 0; i < cWorldSystemOrder::CAPACITY - 1; ++i) {
        ASSERT_TRUE(full.Add(WORLD_STEP_UPDATE, {one}));
    }
    EXPECT_FALSE(full.Add(WORLD_STEP_UPDATE, {one, one}));
    EXPECT_EQ(full.GetCount(WORLD_STEP_UPDATE), cWorldSystemOrder::CAPACITY - 1);
    EXPECT_TRUE(full.Add(WORLD_STEP_UPDATE, {one, nullptr}));
    EXPECT_EQ(full.GetCount(WORLD_STEP_UPDATE), cWorldSystemOrder::CAPACITY);
}

} // namespace
