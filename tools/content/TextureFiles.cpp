/*
 * Makes the demo images in memory and writes them into the textures folder under the root. The PNG
 * and both TGA files are encoded to strings before the first file is written, so a zlib failure
 * leaves none of them half done. The DDS files come last, each through an engine stream, since
 * they need texture objects and so a database. Each step returns false on failure, which ends the
 * run.
 */
#include "tools/content/TextureFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/image/PUtilityDDS.h"
#include "tools/content/ContentFile.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/PngWriter.h"
#include "tools/content/TgaWriter.h"

namespace VRDX::Tools {

static const char FOLDER[] = "/textures";

static bool writeDds(const PTexture* texture, const std::string& folder, const char* fileName) {
    PStreamHandle stream(PStream::open(fileName, ("file:" + folder).c_str(), false));
    PResult result = stream ? PUtilityDDS::saveTexture(texture, stream.get()) : PE_ACCESS_DENIED;
    // The stream is closed even after a failed save, but a close failure replaces the result only
    // if the save succeeded, so the first error is the one printed.
    if (stream && !stream.close() && result == PE_NO_ERROR) {
        result = PE_UNKNOWN_ERROR;
    }
    if (result != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_content: cannot write %s/%s: %s\n", folder.c_str(), fileName,
                     PError::getErrorString(result));
        return false;
    }
    return true;
}

// The two DDS files, from textures made in a database that lives only for them.
static bool writeDdsFiles(const std::string& folder) {
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("textures", ("file:" + folder).c_str(), &result);
    PDatabase* database = result == PE_NO_ERROR ? PLinkResolver::findDatabase(id) : nullptr;
    if (database == nullptr) {
        std::fprintf(stderr, "vrdx_content: cannot make the texture database: %s\n",
                     PError::getErrorString(result));
        return false;
    }
    PTexture* checker = DemoTextures::makeChecker(database, "checker");
    PCubeMapTexture* sky = DemoTextures::makeSky(database, "sky");
    bool ok = checker != nullptr && sky != nullptr;
    // The flips change the textures in place, so they must come before the writes below; a null
    // texture stops the chain before it is used.
    ok = ok && checker->flipVertically() == PE_NO_ERROR && sky->flipHorizontally() == PE_NO_ERROR;
    ok = ok && writeDds(checker, folder, "checker.dds") && writeDds(sky, folder, "sky.dds");
    (void)PLinkResolver::deleteDatabase(id);
    // Failures are gathered in ok instead of returning early, so the database is deleted on every
    // path from here.
    return ok;
}

bool TextureFiles::write(const std::string& root, int* fileCount) {
    const std::string folder = root + FOLDER;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    const Picture checker = DemoTextures::checker();
    std::string png;
    if (!PngWriter::write(checker, &png)) {
        std::fprintf(stderr, "vrdx_content: zlib failed on checker.png\n");
        return false;
    }
    std::string checkerTga;
    TgaWriter::write(checker, true, true, &checkerTga);
    std::string gradientTga;
    TgaWriter::write(Picture::gradient(GRADIENT_WIDTH, GRADIENT_HEIGHT), false, false, &gradientTga);
    // Stops at the first failure: files already written stay on disk, but fileCount is left
    // unchanged.
    if (!writeContentFile(folder + "/checker.png", png) ||
        !writeContentFile(folder + "/checker.tga", checkerTga) ||
        !writeContentFile(folder + "/gradient.tga", gradientTga) || !writeDdsFiles(folder)) {
        return false;
    }
    *fileCount += 5;
    return true;
}

} // namespace VRDX::Tools
