/*
 * Writes the decal sprites and then three computed pictures into one folder, stopping at the first
 * failure, and looks decals up by name in the same table that it writes.
 */
#include "tools/content/ShaderTextures.h"

#include <cstring>

#include "tools/content/ContentFile.h"
#include "tools/content/Picture.h"
#include "tools/content/TgaWriter.h"

namespace VRDX::Tools {

// The names keep the spellings the game asks for (one with a space).
const ParticleTextures::Sprite ShaderTextures::DECALS[DECAL_COUNT] = {
    {"BLOB_SHADOW", {0, 0, 0}, Picture::PARTICLE_BLOB},
    {"PLAYER1_RING", {250, 230, 40}, Picture::PARTICLE_HOOP},
    {"PLAYER2_RING", {40, 220, 235}, Picture::PARTICLE_HOOP},
    {"BLOOD STAIN_01", {120, 8, 8}, Picture::PARTICLE_BLOB},
    {"BLOOD STAIN_02", {110, 12, 10}, Picture::PARTICLE_SPECK},
    {"BLOOD STAIN_03", {135, 10, 12}, Picture::PARTICLE_BLOB},
    {"BLOOD STAIN_04", {100, 5, 5}, Picture::PARTICLE_SPARK},
    {"BLOOD STAIN_05", {125, 15, 10}, Picture::PARTICLE_SPECK},
    {"SCORCH_MARK", {20, 18, 16}, Picture::PARTICLE_BLOB},
    {"ZOMBIEPEN", {200, 200, 200}, Picture::PARTICLE_RING},
};

const ParticleTextures::Sprite* ShaderTextures::findDecal(const char* name) {
    for (const ParticleTextures::Sprite& sprite : DECALS) {
        // A null name matches nothing: it is tested before strcmp, which must not be given null.
        // The comparison is exact, so letter case and the space in the blood stain names count.
        if (name != nullptr && std::strcmp(sprite.name, name) == 0) {
            return &sprite;
        }
    }
    return nullptr;
}

bool ShaderTextures::write(const std::string& root, int* fileCount) {
    if (!ParticleTextures::writeSprites(root, FOLDER, DECALS, DECAL_COUNT, fileCount)) {
        return false;
    }
    struct Look {
        const char* name;
        Picture picture;
    };
    const Look looks[] = {
        {"TURBULENCE.TGA", Picture::turbulence(TURBULENCE_SIZE)},
        {"FIRE_LOOKUP.TGA", Picture::fireLookup(FIRE_LOOKUP_WIDTH)},
        {"VIGNETTE.TGA", Picture::vignette(VIGNETTE_SIZE)},
    };
    // A picture is counted only once its file is saved, so after a failure fileCount leaves out
    // the file that failed. Files already written stay on disk.
    for (const Look& look : looks) {
        std::string bytes;
        TgaWriter::write(look.picture, false, false, &bytes);
        if (!writeContentFile(root + "/" + FOLDER + "/" + look.name, bytes)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
