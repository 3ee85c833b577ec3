// The stream layer's operations that search for files: they live with the link resolver, whose search
// locations they use.

#include <cstring>

#include "engine/core/database/PLinkResolverState.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"

namespace VRDX {

PStream* PStream::buildFileURL(const char* name, PDatabase* database) {
    if (name == nullptr) {
        return nullptr;
    }
    return PLinkResolverState::openWithFileURL(name, database, nullptr);
}

// An object that already carries the file's name keeps it; any other takes it, made unique.
static void nameAfterStream(PObject* object, const PStream* stream, PDatabase* database) {
    const char* name = stream->getName();
    if (name == nullptr || database == nullptr ||
        (object->getID() != nullptr && std::strcmp(object->getID(), name) == 0)) {
        return;
    }
    PUniqueName unique(database, "%s", name);
    if (unique.getName() != nullptr) {
        (void)object->setID(unique.getName());
    }
}

PObject* PFileParser::loadFile(const char* path, PDatabase* database, PResult* result) {
    if (path == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    if (getFirst() == nullptr) {
        setResult(result, PE_NOT_INITIALIZED);
        return nullptr;
    }
    for (PFileParser* parser = getFirst(); parser != nullptr; parser = parser->getNext()) {
        PStream* stream = PLinkResolver::openFile(path, PLinkResolver::OPEN_READ, database);
        if (stream == nullptr) {
            setResult(result, PE_FILE_NOT_FOUND);
            return nullptr;
        }
        PObject* object = parser->getLoadFunction()(stream, database);
        if (object != nullptr) {
            nameAfterStream(object, stream, database);
        }
        stream->close();
        delete stream;
        if (object != nullptr) {
            setResult(result, PE_NO_ERROR);
            return object;
        }
    }
    setResult(result, PE_INSUFFICIENT_INFORMATION);
    return nullptr;
}

} // namespace VRDX
