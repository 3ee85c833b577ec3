#include "tools/content/game/AssetWriter/GameProps.h"

#include <cstdio>
#include <iterator>

#include "tools/content/game/AssetWriter/GameWeapons.h"
#include "tools/content/game/AssetWriter/RowTable.h"

namespace VRDX::Tools {

// None of the colours reads as a floor of the run's arenas, the player, the zombies, the ring, the helmet or the
// markers; the barrel's crimson is the only red whose blue leads its green.
const GameProps::Model GameProps::MODELS[] = {
    {47, {255, 255, 170}, {0.6f, 0.02f, 0.6f}, {0.0f, 0.02f, 0.0f}},        // glow of the renewable and the teddy
    {48, {200, 120, 255}, {0.3f, 0.3f, 0.3f}, {0.0f, 0.3f, 0.0f}},          // renewable explosive
    {BARREL_ROW, {BARREL_RED[0], BARREL_RED[1], BARREL_RED[2]}, {0.4f, 0.6f, 0.4f}, {0.0f, 0.6f, 0.0f}},
    {58, {250, 150, 150}, {1.0f, 0.01f, 1.0f}, {0.0f, 0.0f, 0.0f}},         // blast ring: radius 1
    {59, {150, 255, 180}, {0.5f, 0.02f, 0.5f}, {0.0f, 0.02f, 0.0f}},        // bait glow
    {60, {120, 200, 160}, {1.0f, 0.01f, 1.0f}, {0.0f, 0.01f, 0.0f}},        // bait reach: radius 1
    {97, {230, 60, 200}, {0.3f, 0.15f, 0.3f}, {0.0f, 0.15f, 0.0f}},         // switch button
    {98, {90, 90, 100}, {0.45f, 0.05f, 0.45f}, {0.0f, 0.0f, 0.0f}},         // switch rim
    {99, {150, 170, 255}, {0.02f, 0.02f, 0.3f}, {0.0f, 0.0f, 0.0f}},        // rain: one streak of the field
    {100, {255, 200, 230}, {0.07f, 0.02f, 0.07f}, {0.0f, 0.0f, 0.0f}},      // blossoms: one petal of the field
    {101, {255, 40, 110}, {0.12f, 6.0f, 0.12f}, {0.0f, 6.0f, 0.0f}},        // laser beam: a column from the sky
    {102, {255, 250, 210}, {1.0f, 6.0f, 1.0f}, {0.0f, 6.0f, 0.0f}},         // god ray
    {108, {80, 200, 255}, {0.5f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}},          // warp core
    {109, {220, 220, 230}, {0.4f, 0.4f, 0.4f}, {0.0f, 3.0f, 0.0f}},         // disco ball
    {110, {120, 255, 120}, {0.2f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.0f}},         // plasma
};
const int32_t GameProps::MODEL_COUNT = (int32_t)std::size(MODELS);

const GameProps::Model* GameProps::ofRow(int32_t row) {
    return findRow(MODELS, row);
}

namespace {

// The weather's field: pieces scattered over the view about the camera's focus point, which the game places 10
// units towards +z of the model, at heights between the floor and the camera, from a fixed seed so that every
// run of the tool writes the same field. The field reaches further to -z than to +z: the camera looks from +z,
// and a piece high above the floor shows nearer the bottom of the screen than the floor under it.
constexpr int32_t WEATHER_PIECES = 220;
constexpr float WEATHER_HALF_X = 14.0f;
constexpr float WEATHER_HALF_Z = 12.0f;
constexpr float WEATHER_FOCUS_Z = 4.0f;
constexpr float WEATHER_LOW = 1.0f;
constexpr float WEATHER_HIGH = 8.0f;

bool isWeatherRow(int32_t row) { return row == GameProps::RAIN_ROW || row == GameProps::BLOSSOM_ROW; }

bool writeWeather(PDatabase* database, PNode* root, const std::string& name, const GameProps::Model& model) {
    float centres[WEATHER_PIECES][3];
    uint32_t seed = 12345u + (uint32_t)model.row;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (float)((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (float(&centre)[3] : centres) {
        centre[0] = (next() * 2.0f - 1.0f) * WEATHER_HALF_X;
        centre[1] = WEATHER_LOW + next() * (WEATHER_HIGH - WEATHER_LOW);
        centre[2] = WEATHER_FOCUS_Z + (next() * 2.0f - 1.0f) * WEATHER_HALF_Z;
    }
    return GameWeapons::writePlainPieces(database, root, name, model, centres, WEATHER_PIECES);
}

} // namespace

bool GameProps::write(PDatabase* database, PNode* root, const std::string& name, const Model& model) {
    const bool written = isWeatherRow(model.row) ? writeWeather(database, root, name, model)
                                                 : GameWeapons::writePlain(database, root, name, model);
    if (!written) {
        std::fprintf(stderr, "vrdx_content: prop model, the box of %s\n", name.c_str());
        return false;
    }
    return true;
}

} // namespace VRDX::Tools
