// Puts an image set on the disk, its scene file (Images.vrdx.gz) and one image file beside it, and loads
// them as the user interface's image jobs do: the slot's database is loaded on the first request, then the
// image is loaded into it through the engine's file parser (DDS, PNG or TGA by its name). The input is
//
//     byte 0        bits 0-1 the image's kind (dds, png, tga, DDS), bits 2-3 the slot (1, 2, 3, 6)
//     bytes 1-4     the scene file's length n, little-endian (cut to what follows)
//     n bytes       the scene file
//     the rest      the image file
//
// A request answers true exactly when it hands out a texture, and a texture lies in the slot's database
// within the engine's size limits. A second request for the loaded slot loads into the same database.
// Unloading the set leaves no database behind, and neither does a scene that failed to load.

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexture.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzGame.h"
#include "game/ui/cUIResources.h"

using namespace VRDX;
using Fuzz::check;

namespace {

Fuzz::WorkFolder* folder = nullptr;

void CheckTexture(const cTextureRef& reference, bool answer, PDatabaseKey database) {
    check(answer == (reference.Get() != nullptr));
    if (reference.Get() != nullptr) {
        check(reference.Get()->getDatabase() == PLinkResolver::findDatabase(database));
        check(reference.Get()->getWidth() <= PTexture::MAX_DIMENSION &&
              reference.Get()->getHeight() <= PTexture::MAX_DIMENSION);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = new Fuzz::WorkFolder;
    std::atexit([] { delete folder; });
    Fuzz::startGameEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const IMAGES[4] = {"image.dds", "image.png", "image.tga", "IMAGE.DDS"};
    static const int32_t SLOTS[4] = {1, 2, 3, 6};
    if (size < 5) {
        return 0;
    }
    const char* image = IMAGES[data[0] & 3];
    const int32_t slot = SLOTS[(data[0] >> 2) & 3];
    uint32_t sceneSize = 0;
    memcpy(&sceneSize, data + 1, 4);
    const size_t scene = sceneSize < size - 5 ? sceneSize : size - 5;
    const std::string sceneFile = folder->write("Images.vrdx.gz", data + 5, scene);
    for (const char* name : IMAGES) {
        folder->remove(name);
    }
    folder->write(image, data + 5 + scene, size - 5 - scene);

    const uint32_t databases = PDatabase::getDatabaseCount();
    cUIResources resources;
    resources.InitTextureHolders();
    cTextureRef first;
    const bool loaded = resources.LoadUIDatabase(first, image, sceneFile.c_str(), slot);
    if (!resources.IsLoaded(slot)) {
        check(!loaded && first.Get() == nullptr && PDatabase::getDatabaseCount() == databases);
        return 0;
    }
    const PDatabaseKey database = resources.GetDatabase(slot);
    check(PLinkResolver::findDatabase(database) != nullptr);
    CheckTexture(first, loaded, database);

    cTextureRef second;
    const bool again = resources.LoadUIDatabase(second, image, sceneFile.c_str(), slot);
    check(resources.GetDatabase(slot) == database && again == loaded);
    CheckTexture(second, again, database);
    check(second.Get() == nullptr || second.Get() != first.Get());

    resources.UnloadImageSet(slot);
    check(!resources.IsLoaded(slot) && PLinkResolver::findDatabase(database) == nullptr);
    check(PDatabase::getDatabaseCount() == databases);
    return 0;
}
