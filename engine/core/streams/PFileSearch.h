#pragma once

namespace VRDX {

class PDatabase;
class PObject;
class PStream;

/*
===============================================================================

    PFileSearch

    How the stream layer finds files by name. PStream::buildFileURL and
    PFileParser::loadFile look for a file where the link resolver looks
    for linked scene files (its search paths, then the folder of the
    database given), but the resolver sits above the stream layer. The
    engine's database state installs its search here when start-up
    creates it and takes it out at shut-down; the stream layer calls
    down through this interface and never links against the layer above.
    Without a search installed, buildFileURL opens nothing and loadFile
    answers PE_NOT_INITIALIZED.

        class PSearchPaths : public PFileSearch { ...the three operations... };
        PFileSearch::install(&searchPaths);     // start-up
        PFileSearch::install(nullptr);          // shut-down

===============================================================================
*/
class PFileSearch {
public:
    virtual ~PFileSearch() = default;

    // An open stream reading the file of that name (filters applied), found as linked files are found;
    // null when nothing opens.
    virtual PStream* openForReading(const char* name, PDatabase* database) = 0;
    // openForReading, and when nothing opens, the name as a "file:" URL, or for a name without folder the
    // working folder's file of that name; null when nothing opens.
    virtual PStream* openWithFileURL(const char* name, PDatabase* database) = 0;
    // A loader made the object from the stream: it takes the file's name, made unique in the database,
    // unless it carries that name already.
    virtual void nameAfterFile(PObject* object, const PStream* stream, PDatabase* database) = 0;
    // A loader made the object of bytes that the stream then found damaged: it goes again.
    virtual void discardObject(PObject* object) = 0;

    // Main thread, at start-up and shut-down; null takes the search out.
    static void install(PFileSearch* search);
    static PFileSearch* getInstalled(); // null while none is installed
};

} // namespace VRDX
