/*
 * Holds the installed file search and runs the loading that depends on it. loadFile checks path,
 * loaders and search, then gives each loader its turn: open, load, check the stream, and either
 * name the object and return it or go on.
 */
#include "engine/core/streams/PFileSearch.h"

#include "engine/core/base/PResult.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"

namespace VRDX {

// Borrowed: nothing here deletes it, so the owner must take it out before destroying it.
static PFileSearch* installed = nullptr;

void PFileSearch::install(PFileSearch* search) {
    installed = search;
}

PFileSearch* PFileSearch::getInstalled() {
    return installed;
}

PStream* PStream::buildFileURL(const char* name, PDatabase* database) {
    if (name == nullptr || installed == nullptr) {
        return nullptr;
    }
    return installed->openWithFileURL(name, database);
}

PObject* PFileParser::loadFile(const char* path, PDatabase* database, PResult* result) {
    if (path == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    if (getFirst() == nullptr || installed == nullptr) {
        setResult(result, PE_NOT_INITIALIZED);
        return nullptr;
    }
    // A file whose bytes the stream found damaged is refused with that damage, not as a file no loader takes.
    PResult damage = PE_NO_ERROR;
    for (PFileParser* parser = getFirst(); parser != nullptr; parser = parser->getNext()) {
        // Each loader gets a newly opened stream, as the one before may have read any part of its
        // own.
        PStreamHandle stream(installed->openForReading(path, database));
        if (!stream) {
            setResult(result, PE_FILE_NOT_FOUND);
            return nullptr;
        }
        PObject* object = parser->getLoadFunction()(stream.get(), database);
        const PResult status = stream->finishReading();
        if (status != PE_NO_ERROR) {
            if (object != nullptr) {
                installed->discardObject(object);
            }
            // The loop goes on: a later loader whose stream ends sound still succeeds, and
            // otherwise the last damage is reported.
            damage = status;
        } else if (object != nullptr) {
            installed->nameAfterFile(object, stream.get(), database);
            setResult(result, PE_NO_ERROR);
            return object;
        }
    }
    setResult(result, damage != PE_NO_ERROR ? damage : PE_INSUFFICIENT_INFORMATION);
    return nullptr;
}

} // namespace VRDX
