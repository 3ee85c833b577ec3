#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PPointerList.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/core/streams/PFileSearch.h"

namespace VRDX {

class PDatabase;
class PStream;

/*
===============================================================================

    PSearchPaths

    Where files named by links and loads are looked for, and the shared
    copies of the databases' base paths. A search path is a URL prefix
    ("file:Assets"): high-priority paths are tried before the database's
    own folder, fallback paths after it, each list in the order added.
    Paths change only while no load runs; the interned base paths have a
    lock, since databases are made on loading threads too.

    It is the stream layer's file search (PFileSearch) while the engine
    runs, so that PStream::buildFileURL and PFileParser::loadFile find
    files as linked files are found.

===============================================================================
*/
class PSearchPaths : public PFileSearch {
public:
    PSearchPaths() = default;
    ~PSearchPaths() override; // frees every path
    PSearchPaths(const PSearchPaths&) = delete;
    PSearchPaths& operator=(const PSearchPaths&) = delete;

    PResult add(const char* path, bool highPriority);
    PResult remove(const char* path);
    const char* intern(const char* path);
    // The link resolver's openFile: an absolute URL, then the high-priority paths, the database's base path
    // and the fallback paths, the name's folder part appended to each.
    PStream* open(const char* name, uint32_t flags, PDatabase* database);
    // open for reading, and when nothing opens, "file:" + name, or for a name without folder "file:" + the
    // working folder + "/" + name. Null with PE_INSUFFICIENT_INFORMATION when the working folder cannot be
    // read (or is longer than 1024 bytes), PE_FILE_NOT_FOUND when nothing opens.
    PStream* openWithFileURL(const char* name, PDatabase* database, PResult* result);
    void freeAll(); // shut-down: the search paths and the interned base paths

    // PFileSearch.
    PStream* openForReading(const char* name, PDatabase* database) override;
    PStream* openWithFileURL(const char* name, PDatabase* database) override;
    void nameAfterFile(PObject* object, const PStream* stream, PDatabase* database) override;
    void discardObject(PObject* object) override;

private:
    PPointerList fallbackPaths;
    PPointerList highPriorityPaths;
    PPointerList internedPaths;
    PSpinLock internLock;
};

} // namespace VRDX
