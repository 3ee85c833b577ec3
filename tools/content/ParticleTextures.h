#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/render/data/PTexture.h"
#include "tools/content/Picture.h"

namespace VRDX::Tools {

/*
===============================================================================

    ParticleTextures

    The particle sprites the game's effects draw with, one DDS file per
    name under Assets/GameData/Particles/<NAME>.DDS (the game asks for
    "ASSETS/GAMEDATA/PARTICLES/<NAME>.DDS"; the file layer matches the
    case). Each is a Picture::particle of SIZE texels in its colour and
    shape, "u8x4" with every mip level down to 1x1 and automipmap off,
    written by the engine's DDS writer the way the engine's loader reads
    it back.

        for (const ParticleTextures::Sprite& sprite : ParticleTextures::SPRITES) { ... }

===============================================================================
*/
class ParticleTextures {
public:
    struct Sprite {
        const char* name; // "BLOOD_PARTICLE", without the extension
        uint8_t colour[3];
        Picture::ParticleShape shape;
    };
    static constexpr uint32_t SIZE = 32;
    static constexpr uint32_t LEVELS = 5; // below the base image
    static constexpr uint32_t SPRITE_COUNT = 24;
    static const Sprite SPRITES[SPRITE_COUNT];
    static constexpr const char* FOLDER = "Assets/GameData/Particles";

    static Picture picture(const Sprite& sprite) { return Picture::particle(SIZE, sprite.colour, sprite.shape); }

    // The sprite as an engine texture in the database under its name, rows as the engine keeps them; null,
    // with the failure printed, when the engine refuses.
    static PTexture* makeTexture(PDatabase* database, const Sprite& sprite);
    static const Sprite* find(const char* name); // null when no sprite has the name

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
    // Any sprites written the same way into root/folder, one <NAME>.DDS each (the decal textures use it).
    static bool writeSprites(const std::string& root, const char* folder, const Sprite* sprites, uint32_t count,
                             int* fileCount);
};

} // namespace VRDX::Tools
