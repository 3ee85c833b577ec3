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

    GameCharacters

    The two animated characters of the asset table: the zombies (row 1,
    three heads and three bodies) and the player (row 12, one of each).
    Under the asset's BUNDLENODE "<name>Bundle":

      JOINTNODE "Z_Root" / "MP_Root"   the skeleton, standing on the
                                       origin. The player's lower body
                                       ("MP_Waist", legs below it) and
                                       torso ("MP_Waist_Spine", spine,
                                       head and arms) are siblings under
                                       the root joint, so each joint lies
                                       below one of the two only. The
                                       zombies' joints are "Z_*" with the
                                       "BD_*" damage points under them.
                                       Each joint's nickname is its id.
      SKINNODE "Head%d", "Body%d", "Legs%d", "ExplosiveBelt", "ToughVest"
                                       boxes around their joints' bones,
                                       each vertex on one joint (weight
                                       1), drawn through the SkinLocal
                                       network "characterSkin" (unbuilt,
                                       compiled on first use) with a
                                       material "<part>Material" of the
                                       group "characterLook" (the
                                       CHARACTER_* programs): AmbiColor
                                       (1, 1, 1, 1), fireAmount 0,
                                       fDisintegrateAmt 0, ColorSampler
                                       the part's colour texture,
                                       DisintegrationLookupSampler
                                       "TEX_Body0_disintegration"
      textures                         "TEX_Head%d_diffuse",
                                       "TEX_Body%d_diffuse" (bodies and
                                       legs), "TEX_Body0_disintegration"
                                       (a ramp), "Player_Diffuse"; one
                                       flat colour each, far apart

    The animation "<name>Moves", first of the set "<name>MoveSet" (the
    database's first ANIMATIONSET), is one long cycle on the joints by
    name: a step a second (keys every KEY_STEP seconds) with the waist's
    translation; every clip of the clip list is a range of it. Clip i of
    the list runs from its start frame to the next clip's; the file is
    CLIP lines of "%d %d %s %f" without a final line feed.

        GameCharacters::write(database, bundle, GameCharacters::ZOMBIES);
        std::string clips = GameCharacters::clipList(GameCharacters::PLAYER);

===============================================================================
*/
class GameCharacters {
public:
    enum Kind { ZOMBIES, PLAYER };

    static constexpr float KEY_STEP = 0.25f;
    static constexpr int32_t PLAYER_CLIPS = 112;
    static constexpr int32_t ZOMBIE_CLIPS = 61;

    // The colours of the textures, as bytes: per variant the head and the body. Within a character every two
    // lie far apart; none reads as a floor of the arenas a scripted run shows (ArenaScenes: blue, orange,
    // magenta), and only the player's body is cyan, so that a screenshot finds the player by it.
    static constexpr uint8_t ZOMBIE_HEADS[3][3] = {{70, 200, 60}, {205, 205, 210}, {220, 210, 40}};
    static constexpr uint8_t ZOMBIE_BODIES[3][3] = {{200, 40, 40}, {30, 120, 90}, {110, 90, 80}};
    static constexpr uint8_t PLAYER_HEAD[3] = {235, 205, 185};
    static constexpr uint8_t PLAYER_BODY[3] = {20, 220, 220};
    static constexpr uint8_t PLAYER_DIFFUSE[3] = {150, 240, 20};

    // The asset row of a character kind and back.
    static int32_t rowOf(Kind kind) { return kind == ZOMBIES ? 1 : 12; }
    static bool isCharacterRow(int32_t row) { return row == 1 || row == 12; }
    static Kind kindOfRow(int32_t row) { return row == 1 ? ZOMBIES : PLAYER; }

    // Fills the bundle of the asset's database; false, printed, when a step fails.
    static bool write(PDatabase* database, PNode* bundle, Kind kind);
    // The clip list text of the kind.
    static std::string clipList(Kind kind);
};

} // namespace VRDX::Tools
