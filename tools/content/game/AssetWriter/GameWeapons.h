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

    GameWeapons

    The weapons' models of the asset table: the weapon models (rows 13,
    16 to 26 and the three dynamite models 64 to 66), the pick-up markers
    under a weapon lying in the level (rows 46 and 43) and the projectile
    models (rows 50 to 55).

    A weapon model is a small animated character, as the hats are: under
    the asset's BUNDLENODE "<name>Bundle"

      JOINTNODE "<name>Joint"          the grip, at the origin; its
                                       nickname its id; the barrel or
                                       blade runs along +z
        RENDERNODE "<name>Box",        two flat-coloured boxes drawn with
        "<name>DetailBox"              "<name>Material" and
                                       "<name>DetailMaterial" of the
                                       group "<name>Look" (the prop look:
                                       ColorSampler "<name>Colour" or
                                       "<name>DetailColour", fadeOutAmount,
                                       fadeOutStartTime, fadeOutEndTime 0)
        JOINTNODE per named node       the nodes the weapon code finds by
                                       id (muzzles, smoke, light, rotor,
                                       engine, teeth, shafts, sucker), at
                                       their places on the model; each
                                       nickname its id

    and the animation "<name>Moves", first of "<name>MoveSet": one
    rotation channel of the grip joint, keyed every frame, of which each
    clip of the clip list is a range of CLIP_FRAMES frames: 0 held
    (still), 1 firing (a recoil), 2 starting or lying (a slow rock),
    3 stopping (a roll), 4 a swing, 5 at rest, and for the shotgun up to
    clip 21, its out-of-charge animation (a droop). Every clip starts and
    ends at the rest pose, so a looped clip does not jump. The clip list
    beside the model has a line per clip, "%d %d %s %f" (first frame, the
    next clip's first frame, "<name><Clip>", 0.0), without a final line
    feed.

    A marker or a projectile model is a plain scene: ROOTNODE "<name>",
    RENDERNODE "<name>Box" drawn with "<name>Material" of the prop look
    (so that the pools fade it through fadeOutAmount between
    fadeOutStartTime and fadeOutEndTime). A marker is a flat square slab
    just above the floor when its origin is at a lying weapon's height
    (0.5); a projectile's box lies along its flight (+z).

    Colours: every model its own; the markers' near white (the power-up
    marker, row 46, is the one a run's screenshot looks for: no floor,
    player, zombie, hat or ring colour of the demo content is within it)
    and pale gold.

        GameWeapons::writeWeapon(database, bundle, "Pistol", *GameWeapons::weaponOfRow(13));
        std::string clips = GameWeapons::clipList("Pistol", *GameWeapons::weaponOfRow(13));

===============================================================================
*/
class GameWeapons {
public:
    static constexpr int32_t CLIP_FRAMES = 30;
    static constexpr int32_t CLIP_COUNT = 6;                    // clips 0 held to 5 at rest
    static constexpr int32_t SHOTGUN_ROW = 18;
    static constexpr int32_t SHOTGUN_OUT_OF_CHARGE_CLIP = 21;   // the shotgun's model animation when empty
    static constexpr float MARKER_HEIGHT = 0.5f;                // a lying weapon's height above the floor
    static constexpr float MODEL_SCALE = 1.6f;                  // the weapon models' sizes and places below are
                                                                // multiplied by it, so that they read from above

    // A named node of a weapon model: its id and its place relative to the grip.
    struct Node {
        const char* id;
        float x, y, z;
    };
    static constexpr int32_t NODE_CAPACITY = 4;

    // A weapon model: its row, the colours of its body and its detail (barrel, blade, grip), the body's half
    // size and the detail's half size and centre, and its named nodes (sizes and places before MODEL_SCALE).
    struct Weapon {
        int32_t row;
        uint8_t body[3];
        uint8_t detail[3];
        float bodyHalf[3];
        float detailHalf[3];
        float detailCentre[3];
        Node nodes[NODE_CAPACITY];              // id null: no more
    };

    // A marker or a projectile model: its row, colour, half size and centre.
    struct Plain {
        int32_t row;
        uint8_t colour[3];
        float half[3];
        float centre[3];
    };

    static const Weapon WEAPONS[];
    static const int32_t WEAPON_COUNT;
    static const Plain PLAINS[];
    static const int32_t PLAIN_COUNT;

    static constexpr int32_t POWER_UP_MARKER_ROW = 46;
    static constexpr int32_t MODE_MARKER_ROW = 43;

    // The weapon or plain model of a row; null when the row is neither.
    static const Weapon* weaponOfRow(int32_t row);
    static const Plain* plainOfRow(int32_t row);

    // The clips of a weapon model: CLIP_COUNT, the shotgun's up to its out-of-charge clip.
    static int32_t clipCount(const Weapon& weapon);

    // Fill the bundle of a weapon model, or the root of a plain one; false, printed, when a step fails.
    static bool writeWeapon(PDatabase* database, PNode* bundle, const std::string& name, const Weapon& weapon);
    static bool writePlain(PDatabase* database, PNode* root, const std::string& name, const Plain& plain);
    // The plain's box count times under the root, all of one material, at the given centres (the plain's own
    // centre is not used).
    static bool writePlainPieces(PDatabase* database, PNode* root, const std::string& name, const Plain& plain,
                                 const float (*centres)[3], int32_t count);
    // The clip list text of a weapon model of that name.
    static std::string clipList(const std::string& name, const Weapon& weapon);
};

} // namespace VRDX::Tools
