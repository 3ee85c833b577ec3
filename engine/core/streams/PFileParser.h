#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

class PDatabase;
class PObject;
class PStream;

// Turns a whole file into one object of the database; null when the content is not the loader's.
typedef PObject* (*PFileLoadFunction)(PStream* stream, PDatabase* database);

/*
===============================================================================

    PFileParser

    One loader of the file parser registry: the file extension it is for,
    its load function and its priority. The registry keeps its records in
    ascending priority; among equal priorities the last registered comes
    first. Loading tries every loader in that order, whatever the file's
    extension, and each loader decides from the content; the extensions
    answer hasParser.

    Registration happens on the main thread at plug-in initialisation; a
    record must stay alive while it is registered, and leaves the registry
    when it is destroyed.

===============================================================================
*/
class PFileParser {
public:
    static const uint32_t MAX_PRIORITY = 255;

    // Priorities above MAX_PRIORITY are stored as MAX_PRIORITY.
    constexpr PFileParser(const char* extension, PFileLoadFunction load, uint32_t priority)
        : extension(extension), load(load), priority(priority < MAX_PRIORITY ? priority : MAX_PRIORITY) {}
    ~PFileParser();
    PFileParser(const PFileParser&) = delete;
    PFileParser& operator=(const PFileParser&) = delete;

    // Inserts the record before the first one of equal or higher priority; a listed record moves.
    static void registerParser(PFileParser* parser);
    static void unregisterParser(PFileParser* parser);
    static bool hasParser(const char* extension);   // compared without regard to ASCII case
    static PFileParser* getFirst();             // the lowest priority value
    // Opens the path through the link resolver's file search for each loader in turn, lowest priority
    // value first, until one makes an object, which is named after the file (unique in the database).
    // An object counts only when the stream's bytes were sound to their end (PStream::finishReading); else
    // it goes again and the stream's damage is the answer. PE_NULL_POINTER null path, PE_NOT_INITIALIZED no
    // loader registered or no file search installed (PFileSearch), PE_FILE_NOT_FOUND the file does not open,
    // the stream's status when its bytes were damaged, PE_INSUFFICIENT_INFORMATION no loader took it.
    static PObject* loadFile(const char* path, PDatabase* database, PResult* result);

    PFileParser* getNext() const { return next; }
    const char* getExtension() const { return extension; }
    PFileLoadFunction getLoadFunction() const { return load; }
    uint32_t getPriority() const { return priority; }

private:
    const char* extension;
    PFileParser* next = nullptr;
    PFileLoadFunction load;
    uint32_t priority;

    static PRegistry<PFileParser, &PFileParser::next> registry;
};

} // namespace VRDX
