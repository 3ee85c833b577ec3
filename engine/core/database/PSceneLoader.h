#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"

namespace VRDX {

/*
===============================================================================

    PLoadProgressListener

    Told the lengths of the link request lists after every synchronous
    loading step of processLoadRequests.

===============================================================================
*/
class PLoadProgressListener {
public:
    virtual ~PLoadProgressListener() = default;
    virtual void progress(uint32_t pending, uint32_t failed, uint32_t resolving, uint32_t tracked) = 0;
};

/*
===============================================================================

    Scene loading

    The application's calls for scene files. loadDatabase opens a path
    through the search locations (PLinkResolver::addSearchPath), as an
    absolute URL, as "file:" + path, or for a bare file name in the
    working folder; the file becomes a database named after it, whose base
    path is the folder it was found in. With processing on, the links the
    file made are then resolved: each file they name is found below the
    linking database's folder or a search path (high-priority paths first,
    then the linking folder, then the fallback paths) and loaded at once on
    the resolving thread, and so on until nothing is pending. A database's
    fix-ups run once it and everything it links to have all their links.

        PLinkResolver::addSearchPath("file:Assets/GameData", false);
        PDatabaseKey level;
        if (loadDatabase("Levels/street.vrdx.gz", &level, false, true) == PE_NO_ERROR) {
            ...
            unloadDatabaseAndDependencies(level);
        }

    Links name databases by their bare file name, compared byte for byte
    (".gz" included), so a file is loaded once however many links name it.
    A link's file part may not leave the folder it is looked for in: a URL
    or drive, a path from the root or a ".." above the start is refused
    (PE_ACCESS_DENIED) and the link fails.

    Loading steps run on the caller's thread, or, when threaded loading is
    asked for, on two loading threads that the first such call starts; the
    caller then waits until no link is pending or being resolved. Engine
    shut-down stops and joins the loading threads. Loads may run on any
    thread; search paths change only while no load runs.

===============================================================================
*/

// Runs loading steps until nothing is left (on the loading threads when threaded, or once they run).
// failed (may be null): a link failed. PE_UNKNOWN_ERROR when a link failed.
PResult processLoadRequests(bool* failed, bool threaded, PLoadProgressListener* listener);
// PE_NULL_POINTER null path; PE_INSUFFICIENT_INFORMATION the working folder cannot be read; PE_FILE_NOT_FOUND
// no file opens; PE_DUPLICATE_NAME a database of that name exists; the reader's failure; PE_UNKNOWN_ERROR a
// link failed (the database stays, its fix-ups not run).
PResult loadDatabase(const char* path, PDatabaseKey* id, bool threaded, bool processRequests);
// Writes the database to its name against its base path ("file:"), replacing the file whole: the bytes go
// to a new file beside it that takes its place only once all of them are on the disk, so a save that fails
// leaves the old file as it was and no new file behind. PE_RESOURCE_UNAVAILABLE no such database,
// PE_INSUFFICIENT_INFORMATION no name or base path, PE_ACCESS_DENIED no stream, PE_WRITE_PROTECTED not
// writable; a write that failed answers the file layer's reason (PFileStream::getWriteResult:
// PE_RESOURCE_UNAVAILABLE for a full disk or the file size limit) whichever layer saw it first, a failed
// commit its own; otherwise the codec's failure.
PResult saveDatabase(PDatabaseKey id, bool binary);
// Deletes the database with every database of its dependency closure that nothing outside the closure
// references; databases whose links form a cycle and that only each other hold go together. A database that
// another loaded database (or the application) still references stays, and so does what it links to:
// PE_INSUFFICIENT_INFORMATION when that is the database asked for, and then nothing is deleted.
// PE_RESOURCE_UNAVAILABLE no such database, PE_OUT_OF_MEMORY without memory.
PResult unloadDatabaseAndDependencies(PDatabaseKey id);
// Adds "file:" + the variable's value (without one trailing separator) + "/" + the sub-path (without one
// leading separator); no variable: "file:/" + sub-path. PE_NULL_POINTER null sub-path,
// PE_INSUFFICIENT_INFORMATION variable unset or too long.
PResult addSearchPathFromEnvironment(const char* variable, const char* subPath, bool highPriority);
// A new empty database whose base path is the example media folder under "TVK_VRDX"; 0 on failure.
PDatabaseKey createMediaDatabase(const char* name, PResult* result);

uint32_t getLoadingThreadCount();
// The lengths of the link resolver's lists, each counted under its lock.
uint32_t getPendingLinkRequestCount();
uint32_t getFailedLinkRequestCount();
uint32_t getResolvingLinkRequestCount();
uint32_t getTrackedLinkCount();

} // namespace VRDX
