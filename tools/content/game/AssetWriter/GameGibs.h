#pragma once

#include <cstdint>

#include "tools/content/game/AssetWriter/GameExplosions.h"

namespace VRDX::Tools {

/*
===============================================================================

    GameGibs

    The giblet pieces of the asset table, rows 72 to 91 (bones, brains,
    ear, eyeball, hands, heart, kidney, meat, ribs and teeth): small
    flat-coloured boxes in dark blood colours (crimson, maroon and wine
    shades without green), each its own shade at least MIN_SHADE_STEP
    from the others and MIN_DISTANCE from every colour the zombies, the
    player, the props and the explosions wear. The game draws a piece at
    a scale of 0.01, so the boxes are some 12 to 40 units across (a tenth
    to two fifths of a unit in the arena) and stand on their origin. Row
    91, the teeth, is animated: a clip that swells the piece over one
    second, which the game starts as the piece's "Anim" instance.

    They are written as the explosions' models are (GameExplosions::
    write: a joint with a scale clip for the animated one, a plain box
    for the others).

        const GameExplosions::Model* piece = GameGibs::ofRow(72);

===============================================================================
*/
class GameGibs {
public:
    static constexpr int32_t FIRST_ROW = 72;
    static constexpr int32_t LAST_ROW = 91;
    static constexpr int32_t ANIMATED_ROW = 91;
    // The least distances between colours (as RGB byte triples).
    static constexpr float MIN_DISTANCE = 40.0f;
    static constexpr float MIN_SHADE_STEP = 14.0f;

    static const GameExplosions::Model MODELS[];
    static const int32_t MODEL_COUNT;

    // The piece of a row; null for a row outside 72 to 91.
    static const GameExplosions::Model* ofRow(int32_t row);
};

} // namespace VRDX::Tools
