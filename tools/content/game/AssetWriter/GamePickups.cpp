/*
 * Holds the table of still pick-up boxes, each a row, colour, half size and centre, and finds an
 * entry by its row. The scene writer looks a row up here and hands the entry to GameProps::write,
 * which makes the box.
 */
#include "tools/content/game/AssetWriter/GamePickups.h"

#include <iterator>

#include "tools/content/game/AssetWriter/RowTable.h"

namespace VRDX::Tools {

namespace {

// Half sizes: the cube is 0.6 wide and, with its centre at y 0.3, spans y 0 to 0.6. The centres
// are typed separately in the table, so a new height here needs the same new centre y there, or
// the box sinks or floats.
constexpr float PICKUP_BOX[3] = {0.3f, 0.3f, 0.3f};
constexpr float PICKUP_FOOD[3] = {0.4f, 0.3f, 0.4f};
// At 1.3 across, the slab reaches past the widest food (1.0), so a rim of it shows around the
// pick-up.
constexpr float PICKUP_GLOW[3] = {0.65f, 0.02f, 0.65f};

} // namespace

// Kind by kind (the manager's row table): Multiplier 41, Health 27 to 32 (28 shares 27's file), SpeedUp 40,
// Ammo 35, Rampage 36, TimeBonus 37, DefenceHealth 38, DynUpgrade 39, ExplosionRadius 34; glows 42, 44 and 45.
const GamePickups::Model GamePickups::MODELS[] = {
    {27, {HEALTH_CYAN[0], HEALTH_CYAN[1], HEALTH_CYAN[2]}, {PICKUP_FOOD[0], PICKUP_FOOD[1], PICKUP_FOOD[2]},
     {0.0f, 0.3f, 0.0f}},
    {28, {HEALTH_CYAN[0], HEALTH_CYAN[1], HEALTH_CYAN[2]}, {PICKUP_FOOD[0], PICKUP_FOOD[1], PICKUP_FOOD[2]},
     {0.0f, 0.3f, 0.0f}},
    {29, {HEALTH_CYAN[0], HEALTH_CYAN[1], HEALTH_CYAN[2]}, {0.45f, 0.2f, 0.45f}, {0.0f, 0.2f, 0.0f}},
    {30, {HEALTH_CYAN[0], HEALTH_CYAN[1], HEALTH_CYAN[2]}, {0.35f, 0.35f, 0.35f}, {0.0f, 0.35f, 0.0f}},
    {31, {HEALTH_CYAN[0], HEALTH_CYAN[1], HEALTH_CYAN[2]}, {0.5f, 0.2f, 0.25f}, {0.0f, 0.2f, 0.0f}},
    {32, {HEALTH_CYAN[0], HEALTH_CYAN[1], HEALTH_CYAN[2]}, {0.4f, 0.25f, 0.4f}, {0.0f, 0.25f, 0.0f}},
    {34, {150, 60, 255}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},     // blast radius
    {35, {255, 140, 0}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},      // ammunition
    {36, {255, 0, 120}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},      // rampage
    {37, {255, 255, 120}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},    // time bonus
    {38, {255, 120, 200}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},    // defence health
    {39, {200, 90, 30}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},      // dynamite upgrade
    {40, {60, 120, 255}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},     // speed-up
    {41, {255, 200, 0}, {PICKUP_BOX[0], PICKUP_BOX[1], PICKUP_BOX[2]}, {0.0f, 0.3f, 0.0f}},      // multiplier
    {42, {240, 205, 80}, {PICKUP_GLOW[0], PICKUP_GLOW[1], PICKUP_GLOW[2]}, {0.0f, 0.02f, 0.0f}},
    {44, {110, 150, 255}, {PICKUP_GLOW[0], PICKUP_GLOW[1], PICKUP_GLOW[2]}, {0.0f, 0.02f, 0.0f}},
    {45, {255, 120, 185}, {PICKUP_GLOW[0], PICKUP_GLOW[1], PICKUP_GLOW[2]}, {0.0f, 0.02f, 0.0f}},
};
// Counted here because the header declares MODELS without a bound; std::size needs the full
// definition above.
const int32_t GamePickups::MODEL_COUNT = (int32_t)std::size(MODELS);

// A null result sends writeAsset on to the explosions, characters and weapons, so a row added here
// takes precedence over those.
const GamePickups::Model* GamePickups::ofRow(int32_t row) {
    return findRow(MODELS, row);
}

} // namespace VRDX::Tools
