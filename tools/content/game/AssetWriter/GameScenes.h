#pragma once

#include <string>

#include "tools/content/Picture.h"

namespace VRDX::Tools {

/*
===============================================================================

    GameAssets

    The scenes of the game's asset table, one file for each distinct path
    of its 111 rows (rows 27 and 28 name one file, as do 33 and 61; row 0
    is the placeholder "NULL"), written where the table names them, each
    folder in one spelling (the table writes both "props" and "Props";
    the file layer finds either). Every bare file name is unique: the
    engine names a database after it.

      ROOTNODE "<name>"            the scene
        RENDERNODE "<name>Box"     a coloured box, a unit cube standing on
                                   the origin, drawn with the shader
                                   instance "<name>Material" of the
                                   decal group, its colour in "lfCol" and
                                   the texture "<name>Skin"
      the zombies and the player (rows 1, 12) are animated characters
      in place of the box: BUNDLENODE "<name>Bundle" with skeleton,
      skinned parts, textures and animation (GameCharacters)
      the other characters (rows 57, 71, 93, 96) add under the root
        BUNDLENODE "<name>Bundle"  with nodes "Head0" and "Body0" and the
                                   disabled "Legs0", "ExplosiveBelt" and
                                   "ToughVest"; the super zombie (71) and
                                   the grabbing hands (96) move: their box
                                   hangs under a turning joint
                                   (GameCharacters::writeTurningJoint);
                                   the defended character (57) too, with
                                   her damage points (GameDefended)
      the hats (rows 2 to 9), the teleporter (row 104), the holes (14,
      15) and the drop-ins (94, 95) are small animated characters in
      place of the box (GameCharacters::writeProp)
      the carried props (rows 10, 11, 105) have colours of their own
      the prop manager's still models (GameProps: the barrel, glows, blast
      ring, switch, weather, laser, god ray, single models) are plain
      boxes of their own colours; its animated props (dynamite, mine,
      remote explosive, bait, teddy, flying saucer, chairs) small
      characters of GameCharacters::PROPS; a file two rows share (33
      and 61) carries the animated prop's

    Each character has its clip list beside it: the path without its
    ".vrdx.gz" ending, followed by ".txt": the zombies' and the player's
    as GameCharacters writes them, the hats' one clip (propClipList), the
    defended character's fifteen (GameDefended::clipList), the
    others CLIP_LINES lines of "%d %d %s %f" (first frame, last frame, clip
    name, speed times length: clip 1 "Idle...", clip 2 "Walk..." at
    WALK_SPEED; the hands' clip 0 "...Reach" and 1 "...Grab").

===============================================================================
*/
class GameAssets {
public:
    static constexpr int CLIP_LINES = 120;
    static constexpr double WALK_SPEED = 2.0;   // the natural speed of the other characters' walk, clip 2

    // storeNames: the gzip headers carry the file names. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
    // The clip list of a character asset, as written.
    static std::string clipList(const char* assetPath);
};

/*
===============================================================================

    ArenaScenes

    The scenes of the demo arenas' cells, for each distinct cell scene
    "<Arena>_<KIND>.vrdx" of the grids (Arenas):

      <Arena>_<KIND>.vrdx             the cell scene on the square (0, 0, 0)
      <Arena>_<KIND>_COLLISION.vrdx.gz  to (2, 0, 2): ROOTNODE, a RENDERNODE
                                      of the cell's model (a box drawn with
                                      the checker tinted by cellColour,
                                      0.05 high for floor and grass, 1.5
                                      for the others) and a child node
                                      "<Arena><Kind>collision" (the level
                                      disables it); the level loads the
                                      second when it has an asset scene
      <Arena>_<KIND>_COLLISION.TXT    its collision shapes (at most 5)

    The flammable grass cells (FLAMMABLE_KIND) draw with the cell fire
    program (CELL_FIRE_FRAG.CGF): their material carries "fireAmount"
    (0 as written), which reddens the cell as it rises to 1.

    and the level's own files: the asset scene "<Arena>" (no extension,
    as the level scripts name it) and its light map "<Arena>.TGA", a
    picture of LIGHT_MAP_TEXELS texels a cell over the grid whose first
    row in the file (the engine's first row in memory) lies at the far z
    edge of the grid. No animated part ("<Arena>ANIM") is written.

===============================================================================
*/
class ArenaScenes {
public:
    static constexpr unsigned LIGHT_MAP_TEXELS = 4;
    // The kind of the flammable cells, whose material burns.
    static constexpr const char* FLAMMABLE_KIND = "GRASS";
    // The tint of a cell's material, which multiplies its checker texture: the walls' and the other arenas'.
    static constexpr float CELL_COLOUR[4] = {0.4f, 0.4f, 0.45f, 1.0f};
    // The top of the flat floor and grass boxes: below the decals, which lie at 0.05.
    static constexpr float FLOOR_HEIGHT = 0.02f;
    // The floor and grass tints of the arenas a scripted run shows, so that a screenshot tells them apart:
    // MENU9 blue, ARENA1 orange, MENU1 magenta.
    static constexpr float MENU9_FLOOR[4] = {0.3f, 0.35f, 0.95f, 1.0f};
    static constexpr float ARENA1_FLOOR[4] = {0.95f, 0.55f, 0.15f, 1.0f};
    static constexpr float MENU1_FLOOR[4] = {0.9f, 0.2f, 0.75f, 1.0f};
    // The tint of the cells of that kind ("FLOOR", "WALL", ...) in that arena ("MENU9", ...).
    static const float* cellColour(const std::string& arena, const std::string& kind) {
        if (kind != "FLOOR" && kind != "GRASS") {
            return CELL_COLOUR;
        }
        return arena == "MENU9" ? MENU9_FLOOR : arena == "ARENA1" ? ARENA1_FLOOR : arena == "MENU1" ? MENU1_FLOOR : CELL_COLOUR;
    }

    static bool write(const std::string& root, bool storeNames, int* fileCount);
    // The light map of a grid of columns x rows cells, top row (near z) first.
    static Picture lightMap(int columns, int rows);
    // The collision text of a cell kind ("FLOOR", "WALL", ...).
    static std::string collisionText(const std::string& kind);
};

} // namespace VRDX::Tools
