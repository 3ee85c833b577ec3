#pragma once

#include <cstdint>

#include "engine/core/database/PDatabase.h"
#include "game/core/assets/cAssetPath.h"

namespace VRDX {
class PNode;
}

/*
===============================================================================

    cAssetEntry

    One scene file loaded for the game: a row of the asset table, or a
    file of a level's loaded-file table. It holds the path, the engine
    database the scene was loaded into and the node a copy of the model
    is cloned from: the scene's bundle node when it has one (a
    character), else its first root node.

    Load (path) copies the path, loads the scene into a new database on
    the calling thread and prepares it for the game:

      - every texture: automatic mip-map generation off, its level count
        recomputed; a texture that holds image data is bound to a render
        interface on its first use (automatic bind);
      - every shader group: its own values of "t", "time" and
        "falloffAmount" cleared and its parameter definitions rebuilt, so
        that the shared parameters of those names take their place;
      - the first root node's world matrix brought up to date; the first
        bundle node below it (in walk order) becomes the entry's node and
        makes it a character, with the number of consecutive nodes named
        "Head0", "Head1", ... and "Body0", "Body1", ... in the database
        (each count stops at the first name that is missing or is not a
        node); without a bundle node the first root node is the node.

    A file whose database of that name is loaded already takes that
    database (and is prepared again, which changes nothing). A path that
    is not openable (cAssetPath: absolute, a drive or URL, ".."), longer
    than 255 characters, or that fails to load leaves the entry without
    database and node: every pool of it clones nothing. A failure is
    printed once, naming the file, unless the load is quiet.

        cAssetEntry entry;
        entry.Clear();
        if (entry.Load("ASSETS/GAMEDATA/PROPS/CRATE/CRATE.VRDX.GZ", false)) { ...entry.node... }

    load class is a number of the asset table that nothing reads.

===============================================================================
*/
struct cAssetEntry {
    static constexpr int32_t PATH_SIZE = (int32_t)cAssetPath::SIZE;

    void Clear();
    // True when the scene loaded (or was loaded already) and the entry has a database.
    bool Load(const char* path, bool quiet);
    bool HasNode() const { return node != nullptr; }

    char path[PATH_SIZE];
    uint32_t loadClass;
    VRDX::PDatabaseKey database;
    VRDX::PNode* node;
    uint8_t character;
    int32_t headCount;
    int32_t bodyCount;
};
