/*
 * Carries a scene database from creation to a finished file. The database itself holds the state
 * between begin and finish: finish rebuilds the file path from its base path and name. Gzip is a
 * second step on the saved file, which is read back, packed in memory and written over the same
 * path. Failures are printed to stderr and returned as null or false.
 */
#include "tools/content/SceneFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "tools/content/ContentFile.h"
#include "tools/content/GzipWriter.h"

namespace VRDX::Tools {

static const char GZIP_SUFFIX[] = ".gz";
static const char FILE_SCHEME[] = "file:";

PDatabase* SceneFile::begin(const std::string& folder, const char* fileName) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return nullptr;
    }
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase(fileName, (FILE_SCHEME + folder).c_str(), &result);
    PDatabase* database = result == PE_NO_ERROR ? PLinkResolver::findDatabase(id) : nullptr;
    if (database == nullptr) {
        std::fprintf(stderr, "vrdx_content: cannot make the database %s: %s\n", fileName,
                     PError::getErrorString(result));
        return nullptr;
    }
    database->setCreationInfo(CREATOR, MACHINE, DATE);
    return database;
}

static bool compressInPlace(const std::string& path, const std::string& fileName, bool storeName) {
    std::string bytes;
    {
        // The block closes this stream before the same path is written again below.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened is caught here instead of being packed as an empty one.
        if (!in.good() && !in.eof()) {
            return false;
        }
    }
    std::string stored = fileName;
    // sizeof counts the terminating zero, hence the - 1. "near.vrdx.gz" is stored as "near.vrdx";
    // a bare ".gz" stays whole.
    if (stored.size() > sizeof(GZIP_SUFFIX) - 1 &&
        stored.compare(stored.size() - (sizeof(GZIP_SUFFIX) - 1), std::string::npos, GZIP_SUFFIX) == 0) {
        stored.resize(stored.size() - (sizeof(GZIP_SUFFIX) - 1));
    }
    std::string packed;
    if (!GzipWriter::compress(bytes, storeName ? stored.c_str() : nullptr, &packed)) {
        return false;
    }
    return writeContentFile(path, packed);
}

// The database is deleted whether or not saving worked, so the caller must not use the pointer
// afterwards.
bool SceneFile::finish(PDatabase* database, Format format, bool storeName) {
    const PDatabaseKey id = database->getId();
    const std::string fileName = database->getName();
    // Skips the five characters of "file:", so the base path must start with them, as begin
    // arranges: "file:out/scenes" gives "out/scenes/near.vrdx".
    const std::string path = std::string(database->getBasePath() + sizeof(FILE_SCHEME) - 1) + "/" + fileName;
    const bool binary = format == BINARY || format == BINARY_GZIP;
    const PResult saved = saveDatabase(id, binary);
    bool ok = saved == PE_NO_ERROR;
    if (!ok) {
        std::fprintf(stderr, "vrdx_content: cannot save %s: %s\n", path.c_str(),
                     PError::getErrorString(saved));
    } else if ((format == BINARY_GZIP || format == XML_GZIP) && !compressInPlace(path, fileName, storeName)) {
        std::fprintf(stderr, "vrdx_content: cannot compress %s\n", path.c_str());
        ok = false;
    }
    (void)PLinkResolver::deleteDatabase(id);
    return ok;
}

bool SceneFile::writeBinaryAndXml(const std::string& root, const char* name, Format binaryFormat,
                                  bool storeName, Build build, int* fileCount) {
    struct File {
        const char* folder;
        std::string name;
        Format format;
    };
    const std::string binaryName = binaryFormat == BINARY_GZIP ? std::string(name) + GZIP_SUFFIX : name;
    // finish deletes its database, so build runs again on a new one for the XML copy. If that
    // second round fails, the binary file stays and remains counted.
    for (const File& file : {File{"/scenes", binaryName, binaryFormat}, File{"/scenes/xml", name, XML}}) {
        PDatabase* database = begin(root + file.folder, file.name.c_str());
        if (database == nullptr) {
            return false;
        }
        if (!build(database)) {
            std::fprintf(stderr, "vrdx_content: cannot build %s\n", file.name.c_str());
            (void)PLinkResolver::deleteDatabase(database->getId());
            return false;
        }
        if (!finish(database, file.format, storeName)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
