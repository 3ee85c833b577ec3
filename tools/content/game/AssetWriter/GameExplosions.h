#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PNode;
}

namespace VRDX::Tools {

/*
===============================================================================

    GameExplosions

    The explosions' models of the asset table: the fireball (row 67) and
    the shock-wave ring (row 68), which the game takes as streamed models
    of one animation played once, and the debris piece (row 69) and the
    super zombie's thump blast (row 92, a flat disc the thump grows and
    fades through its material), plain models. Each is a flat-coloured box of the weapons' plain look
    (GameWeapons::writePlain: fadeOutAmount, fadeOutStartTime and
    fadeOutEndTime on its material), each its own colour.

    An animated one lies under the asset's BUNDLENODE "<name>Bundle":

      JOINTNODE "<name>Joint"          at the origin, its nickname its id
        RENDERNODE "<name>Box"         the box, the last node of the
                                       model

    with the animation "<name>Grows", first of "<name>GrowSet": one scale
    channel of the joint, keyed every frame from the start scale to the
    end scale over the clip. The clip's length is the model's life in the
    game: the ring's RING_SECONDS (the explosion plays it at 1 / its
    blast time, so the front grows from near 0 to the nominal radius over
    it), the fireball's FIREBALL_SECONDS.

    The ring's box is a thin square of local half-width RING_HALF_WIDTH:
    the game scales the ring by radius / 20 and measures the blast front
    as half the box's world width, so a static ring would hit nothing.
    The fireball's box is FIREBALL_HALF across (scaled by radius / 10).

        const GameExplosions::Model* ring = GameExplosions::ofRow(68);
        GameExplosions::write(database, bundle, "Nuke_Ring", *ring);

===============================================================================
*/
class GameExplosions {
public:
    static constexpr int32_t FIREBALL_ROW = 67;
    static constexpr int32_t RING_ROW = 68;
    static constexpr int32_t DEBRIS_ROW = 69;
    static constexpr int32_t THUMP_BLAST_ROW = 92;
    static constexpr float THUMP_BLAST_HALF = 0.5f;
    static constexpr float RING_HALF_WIDTH = 20.0f;
    static constexpr float RING_SECONDS = 1.0f;
    static constexpr float RING_START_SCALE = 0.02f;
    static constexpr float FIREBALL_HALF = 8.0f;
    static constexpr float FIREBALL_SECONDS = 2.0f;
    static constexpr int32_t FRAMES_PER_SECOND = 30;

    // A model: its row, colour, the box's half size and centre, and for an animated one its clip (seconds 0:
    // a plain model) and the joint's scale at the clip's start and end.
    struct Model {
        int32_t row;
        uint8_t colour[3];
        float half[3];
        float centre[3];
        float seconds;
        float startScale;
        float endScale;
    };
    static const Model MODELS[];
    static const int32_t MODEL_COUNT;

    // The model of a row; null when the row is none of the four.
    static const Model* ofRow(int32_t row);
    static bool isAnimated(const Model& model) { return model.seconds > 0.0f; }
    // Fill the bundle of an animated model, or the root of a plain one; false, printed, when a step fails.
    static bool write(PDatabase* database, PNode* parent, const std::string& name, const Model& model);
};

} // namespace VRDX::Tools
