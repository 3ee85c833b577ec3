/*
 * Draws the particle sprites in code and turns them into engine textures or DDS files. makeTexture
 * is the common step: it paints a Picture and copies it into a texture one mip level at a time.
 * The particle scene uses that texture directly, while writeSprites makes one per sprite in a
 * scratch database, flips it and saves it. write is writeSprites applied to the table below, and
 * find picks a row of that table by name.
 */
#include "tools/content/ParticleTextures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/PUtilityDDS.h"

namespace VRDX::Tools {

// The names keep the spellings the game asks for.
const ParticleTextures::Sprite ParticleTextures::SPRITES[SPRITE_COUNT] = {
    {"BLOOD_PARTICLE", {150, 10, 10}, Picture::PARTICLE_SPECK},
    {"EXPLOSION_SMOKE", {120, 110, 100}, Picture::PARTICLE_BLOB},
    {"TENDRIL", {255, 170, 60}, Picture::PARTICLE_BLOB},
    {"DIRT_CLOUDS", {140, 115, 80}, Picture::PARTICLE_BLOB},
    {"DIRT_GRAVEL", {100, 85, 60}, Picture::PARTICLE_SPECK},
    {"BLOOD_SPLASH_CLOUD", {130, 0, 0}, Picture::PARTICLE_BLOB},
    {"ASHES", {90, 90, 90}, Picture::PARTICLE_SPECK},
    {"BLOOD_MINCE", {120, 20, 25}, Picture::PARTICLE_SPECK},
    {"GUN_SMOKE_PUFF", {200, 200, 200}, Picture::PARTICLE_BLOB},
    {"EXHAUST_GAS", {80, 80, 90}, Picture::PARTICLE_BLOB},
    {"BAT_CHARGE_UP", {120, 180, 255}, Picture::PARTICLE_SPARK},
    {"BAT_CHARGED", {160, 210, 255}, Picture::PARTICLE_BLOB},
    {"GAS", {110, 200, 60}, Picture::PARTICLE_BLOB},
    {"BRAIN_GUN_SPARKLE", {255, 140, 220}, Picture::PARTICLE_SPARK},
    {"ZOMBIE_ATTACK_FEEDBACK", {255, 60, 30}, Picture::PARTICLE_RING},
    {"RAMPAGE_STEAM", {230, 230, 240}, Picture::PARTICLE_BLOB},
    {"SPEED_TRAIL", {255, 240, 120}, Picture::PARTICLE_BLOB},
    {"PICKUP_SPARKLE", {255, 255, 200}, Picture::PARTICLE_SPARK},
    {"FLIES", {20, 20, 20}, Picture::PARTICLE_SPECK},
    {"BULET_IMPACT", {255, 220, 150}, Picture::PARTICLE_SPARK},
    {"PICKUP_MODE", {80, 255, 120}, Picture::PARTICLE_SPARK},
    {"PICKUP_POWER-UP", {255, 200, 40}, Picture::PARTICLE_SPARK},
    {"PICKUP_PRIMARY_WEAPON", {80, 160, 255}, Picture::PARTICLE_SPARK},
    {"PICKUP_SECONDARY_WEAPON", {255, 90, 200}, Picture::PARTICLE_SPARK},
};

// Returns false so that callers can return it or assign it to their status flag.
static bool report(const char* name, const char* what, PResult result) {
    std::fprintf(stderr, "vrdx_content: particle texture %s: %s: %s\n", name, what, PError::getErrorString(result));
    return false;
}

// The sprite as an engine texture: rows bottom-up as the engine keeps them, every level the halved one above.
PTexture* ParticleTextures::makeTexture(PDatabase* database, const Sprite& sprite) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(sprite.name, &result);
    if (texture == nullptr) {
        report(sprite.name, "not made", result);
        return nullptr;
    }
    // LEVELS leaves out the base image: 32 halved five times gives 32, 16, 8, 4, 2 and 1, which is
    // six images. The loop below therefore runs up to and including LEVELS.
    result = texture->setFormat2D(SIZE, SIZE, TEXEL_U8X4, LEVELS);
    if (result != PE_NO_ERROR) {
        report(sprite.name, "no format", result);
        return nullptr;
    }
    // The levels are filled by hand below, so automatic mipmaps are turned off.
    texture->setAutomipmap(false);
    Picture picture = ParticleTextures::picture(sprite);
    for (uint32_t n = 0; n <= LEVELS; n++) {
        uint8_t* out = texture->getImageData(n);
        // Taken afresh for each level because the picture shrinks: 128 bytes a row at 32 texels, 4
        // bytes at the last level. Rows are packed without padding.
        const size_t rowBytes = (size_t)picture.getWidth() * Picture::CHANNELS;
        for (uint32_t r = 0; r < picture.getHeight(); r++) {
            // Picture keeps its top row first, so the rows are copied in reverse: at level 0,
            // texture row 0 receives picture row 31.
            std::memcpy(out + r * rowBytes, picture.row(picture.getHeight() - 1 - r), rowBytes);
        }
        // After the last level this halves a 1x1 picture, which stays 1x1 and is not copied.
        picture = picture.halved();
    }
    return texture;
}

// The match is exact, including case, and a null name finds nothing. The result points into the
// static table, so the caller must not free it.
const ParticleTextures::Sprite* ParticleTextures::find(const char* name) {
    for (const Sprite& sprite : SPRITES) {
        if (name != nullptr && std::strcmp(sprite.name, name) == 0) {
            return &sprite;
        }
    }
    return nullptr;
}

bool ParticleTextures::write(const std::string& root, int* fileCount) {
    return writeSprites(root, FOLDER, SPRITES, SPRITE_COUNT, fileCount);
}

// Stops at the first sprite that fails. Files written before it stay on disk and remain counted in
// fileCount.
bool ParticleTextures::writeSprites(const std::string& root, const char* subfolder, const Sprite* sprites,
                                    uint32_t count, int* fileCount) {
    const std::string folder = root + "/" + subfolder;
    std::error_code failure;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    PResult result = PE_NO_ERROR;
    // This database is just a workplace for the textures; its id is kept so that it can be deleted
    // at the end.
    const PDatabaseKey id = PDatabase::createDatabase("particleTextures", ("file:" + folder).c_str(), &result);
    PDatabase* database = result == PE_NO_ERROR ? PLinkResolver::findDatabase(id) : nullptr;
    if (database == nullptr) {
        return report("*", "no database", result);
    }
    bool ok = true;
    for (uint32_t i = 0; i < count; i++) {
        const Sprite& sprite = sprites[i];
        PTexture* texture = makeTexture(database, sprite);
        // The writer writes rows as the texture holds them and the loader turns them over.
        ok = texture != nullptr && texture->flipVertically() == PE_NO_ERROR;
        const std::string file = std::string(sprite.name) + ".DDS";
        // If the texture step failed, no stream is opened and result becomes PE_ACCESS_DENIED. The
        // test of ok further down keeps that value from being reported as a write error.
        PStreamHandle stream(ok ? PStream::open(file.c_str(), ("file:" + folder).c_str(), false) : nullptr);
        result = stream ? PUtilityDDS::saveTexture(texture, stream.get()) : PE_ACCESS_DENIED;
        // Closing can fail even after a good save, so it is checked too, but an earlier error is
        // kept as the more telling one.
        if (stream && !stream.close() && result == PE_NO_ERROR) {
            result = PE_UNKNOWN_ERROR;
        }
        if (ok && result != PE_NO_ERROR) {
            ok = report(sprite.name, "not written", result);
        }
        // Leaves the loop instead of returning, so that the database is still deleted.
        if (!ok) {
            break;
        }
        (*fileCount)++;
    }
    (void)PLinkResolver::deleteDatabase(id);
    return ok;
}

} // namespace VRDX::Tools
