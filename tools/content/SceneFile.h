#pragma once

#include <string>

#include "engine/core/database/PDatabase.h"

namespace VRDX::Tools {

/*
===============================================================================

    SceneFile

    One scene file made in code. begin makes an empty database named after
    the file, with the folder as its base path (so links in it are written
    relative to that folder) and fixed creator, machine and date fields;
    the caller fills it; finish saves it with the engine's own writer,
    compresses it in place when gzip is asked (the file keeps its name,
    normally ending ".gz"), and deletes the database. writeBinaryAndXml
    does both for a scene that is shipped twice, binary under scenes/ and
    XML under scenes/xml/, from one function that fills a database:

        PDatabase* scene = SceneFile::begin(folder, "near.vrdx.gz");
        ...objects...
        ok = SceneFile::finish(scene, SceneFile::BINARY_GZIP, false);

        ok = SceneFile::writeBinaryAndXml(root, "mesh.vrdx", SceneFile::BINARY_GZIP, storeNames,
                                          addObjects, &fileCount);

    The output depends on nothing but the content: the same calls give the
    same bytes on any run.

===============================================================================
*/
class SceneFile {
public:
    enum Format { BINARY, BINARY_GZIP, XML, XML_GZIP };

    static constexpr const char* CREATOR = "vrdx_content";
    static constexpr const char* MACHINE = "content";
    static constexpr const char* DATE = "00:00:00 on 01/01/2020";

    static PDatabase* begin(const std::string& folder, const char* fileName); // null when it fails
    // storeName: the gzip header names the file (its name without ".gz").
    static bool finish(PDatabase* database, Format format, bool storeName);

    // Fills a fresh database; false when a step fails.
    typedef bool (*Build)(PDatabase* database);
    // <root>/scenes/<name> in binaryFormat (BINARY, or BINARY_GZIP with ".gz" added to the name), then
    // <root>/scenes/xml/<name> as XML, each built by build; fileCount counts the files written. False at
    // the first file that could not be built or saved.
    static bool writeBinaryAndXml(const std::string& root, const char* name, Format binaryFormat,
                                  bool storeName, Build build, int* fileCount);
};

} // namespace VRDX::Tools
