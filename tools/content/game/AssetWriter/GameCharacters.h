#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PJointNode;
class PNode;
}

namespace VRDX::Tools {

// A small character of the asset table (GameCharacters::PROPS): its row, colour and whether its joint turns. The
// prop manager's animated props (rows 49, 61, 62, 63, 70, 103, 106, 107) give their box's half size and centre
// (a zero half: the hat's flat cap) and their clip count: clip 0 loops, the flying saucer has three.
struct GameCharacterProp {
    int32_t row;
    uint8_t colour[3];
    bool turns;
    float half[3] = {};
    float centre[3] = {};
    int32_t clips = 1;
};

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
    // The warm light maps take most of the blue: a yellow, tan or ochre reads as ARENA1's orange there, so the
    // third head and the third body's skins keep their green at or above their red.
    static constexpr uint8_t ZOMBIE_HEADS[3][3] = {{70, 200, 60}, {205, 205, 210}, {150, 170, 150}};
    static constexpr uint8_t ZOMBIE_BODIES[3][3] = {{200, 40, 40}, {30, 120, 90}, {110, 90, 80}};
    static constexpr uint8_t PLAYER_HEAD[3] = {235, 205, 185};
    static constexpr uint8_t PLAYER_BODY[3] = {20, 220, 220};
    static constexpr uint8_t PLAYER_DIFFUSE[3] = {150, 240, 20};
    // The zombies' alternative looks ("TEX_Body%d_skinA", "TEX_Body%d_skinB" by body variant; "TEX_Head%d_burnt",
    // "TEX_Body%d_burnt", "TEX_Head%d_diseased", "TEX_Body%d_diseased" by head and body variant), each its own.
    static constexpr uint8_t ZOMBIE_SKINS_A[3][3] = {{230, 130, 110}, {120, 190, 110}, {120, 150, 170}};
    static constexpr uint8_t ZOMBIE_SKINS_B[3][3] = {{120, 45, 25}, {75, 75, 70}, {200, 215, 200}};
    static constexpr uint8_t ZOMBIE_BURNT_HEADS[3][3] = {{45, 35, 30}, {55, 40, 35}, {40, 38, 36}};
    static constexpr uint8_t ZOMBIE_BURNT_BODIES[3][3] = {{30, 22, 18}, {48, 32, 22}, {26, 26, 22}};
    static constexpr uint8_t ZOMBIE_DISEASED_HEADS[3][3] = {{150, 190, 70}, {140, 175, 100}, {175, 205, 80}};
    static constexpr uint8_t ZOMBIE_DISEASED_BODIES[3][3] = {{110, 150, 45}, {95, 135, 65}, {125, 165, 55}};

    // The small characters of the asset table: the hats (rows 2 to 9; rows 3 and 5 turn, the others hold
    // still), the teleporter beam (row 104, a turning column whose material fades out: "fadeOutAmount"
    // between "fadeOutStartTime" and "fadeOutEndTime") and the holes (rows 14 and 15, flat slabs on the ground
    // that fade alike). Under the bundle "<name>Bundle" one joint "<name>Joint"
    // (its nickname its id) with a flat-coloured box "<name>Box" below it, drawn with "<name>Material"; the
    // animation "<name>Moves" in the set "<name>MoveSet" turns the joint about y; one clip, PROP_CLIP_FRAMES
    // long, of speed 0.
    using Prop = GameCharacterProp;
    static constexpr int32_t PROP_CLIP_FRAMES = 30;
    static constexpr int32_t TELEPORTER_ROW = 104;
    // The holes a zombie climbs out of (the mole, row 14, and the super zombie's super mole, row 15): flat slabs
    // on the ground whose material fades like the teleporter's, with the same still animation.
    static constexpr int32_t MOLE_ROW = 14;
    static constexpr int32_t SUPER_MOLE_ROW = 15;
    // The drop-ins a player respawns in (the normal one, row 94, and the electric one, row 95): turning columns
    // like the teleporter's, whose material fades.
    static constexpr int32_t DROP_IN_ROW = 94;
    static constexpr int32_t DROP_IN_SPARKS_ROW = 95;
    static constexpr int32_t FLYING_SAUCER_ROW = 103;
    // The rows the game takes as streamed models of one animation (no clip list beside them).
    static bool isStreamedRow(int32_t row) {
        return row == TELEPORTER_ROW || row == MOLE_ROW || row == SUPER_MOLE_ROW || row == DROP_IN_ROW ||
               row == DROP_IN_SPARKS_ROW;
    }
    // The colours match none of the run's screen tests (the arenas' floors, the player, the ring, the menus'
    // title and highlight).
    static constexpr Prop PROPS[] = {
        {2, {255, 170, 220}, false},            // football helmet: pink, found round the player in a run
        {3, {255, 255, 140}, true},             // beanie cap
        {4, {70, 50, 40}, false},               // dreadlocks
        {5, {240, 240, 200}, true},             // safety helmet
        {6, {60, 90, 40}, false},               // military helmet
        {7, {50, 50, 60}, false},               // welder mask
        {8, {240, 200, 170}, false},            // pointed ears
        {9, {255, 250, 240}, false},            // tiara
        {TELEPORTER_ROW, {230, 200, 255}, true},
        {MOLE_ROW, {70, 72, 64}, false},        // the holes: dark earth grey, no floor's tint
        {SUPER_MOLE_ROW, {58, 60, 54}, false},
        {DROP_IN_ROW, {200, 250, 235}, true},   // the drop-ins: a pale mint and a pale lemon
        {DROP_IN_SPARKS_ROW, {250, 245, 175}, true},
        // The prop manager's animated props, each its own colour (the barrel, a still model, is GameProps').
        {49, {150, 100, 60}, false, {0.3f, 0.45f, 0.25f}, {0.0f, 0.45f, 0.0f}},       // teddy
        {61, {230, 110, 150}, false, {0.06f, 0.06f, 0.25f}, {0.0f, 0.06f, 0.0f}},     // dynamite stick
        {62, {90, 90, 40}, false, {0.25f, 0.08f, 0.25f}, {0.0f, 0.08f, 0.0f}},        // mine
        {63, {120, 60, 160}, false, {0.15f, 0.1f, 0.2f}, {0.0f, 0.1f, 0.0f}},         // remote explosive
        {70, {240, 160, 170}, false, {0.25f, 0.2f, 0.3f}, {0.0f, 0.2f, 0.0f}},        // brain bait
        {FLYING_SAUCER_ROW, {180, 190, 200}, true, {1.5f, 0.4f, 1.5f}, {0.0f, 3.0f, 0.0f}, 3},
        {106, {100, 70, 50}, false, {0.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.0f}},          // chair
        {107, {40, 40, 45}, false, {0.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.0f}},           // chair, second design
    };
    static const Prop* propOfRow(int32_t row);
    static bool writeProp(PDatabase* database, PNode* bundle, const std::string& name, const Prop& prop);
    // Clip 0 "<name>Loop", then "<name>Clip1", ... each PROP_CLIP_FRAMES long, one a line.
    static std::string propClipList(const std::string& name, int32_t clips = 1);
    // A joint "<name>Joint" (its nickname its id) under the bundle that the animation "<name>Moves" of the set
    // "<name>MoveSet" turns about y over the frames: what animates the other characters (rows 71 and 96).
    // Null, printed, when a step fails.
    static PJointNode* writeTurningJoint(PDatabase* database, PNode* bundle, const std::string& name,
                                         int32_t frames);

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
