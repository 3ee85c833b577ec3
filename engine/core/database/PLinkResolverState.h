#pragma once

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PRequestList.h"

namespace VRDX {

/*
===============================================================================

    The link resolver's engine-wide state, shared by its source files only.

===============================================================================
*/
struct PLinkResolverState {
    enum : uint32_t { PENDING = 0, RESOLVING = 1, FAILED = 2, TRACKED = 3, LIST_COUNT = 4 };

    static PRequestList lists[LIST_COUNT]; // lock order: the index order above

    // One count of the request semaphore back, never blocking: a loading thread may have consumed the
    // count already (it waits before it takes the list lock).
    static void takeBackCount();
    static void releaseCount();

    // With tracking on, a record of a resolved link on the tracked list; with it off the completeness
    // flag drops. PE_OUT_OF_MEMORY (and the flag drops) when the record cannot be made.
    static PResult recordResolvedLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                                      PObject* target);

    static void destroyRequestSemaphore();
    // The stream layer's file search (PFileSearch) goes through the resolver's search locations while it
    // runs: on at initialize, off at terminate.
    static void installFileSearch(bool on);
    static void freeInternedPaths();

    // The first registered database, in id order, whose name is these bytes; null when none.
    static PDatabase* findByFileName(const char* name, uint32_t length);

    // The part of a link's file part after the last '/' or '\\', up to the first '#' or the end.
    static const char* fileName(const char* filePart, const char* end, uint32_t* length);

    // Scene loading. The resolver's database loader: the file a link names, looked for only below the
    // linking database's folder and the search paths. Shut-down stops and joins the loading threads
    // first and, after the requests, frees the search paths, the queued database requests and the
    // loader's lock.
    static PResult loadLinkedDatabase(PDatabaseKey* id, const char* filePart, PDatabase* relativeDatabase);
    static void stopLoadingThreads();
    static void freeSearchPaths();
    static void releaseLoadingState();
    // openFile (reading), and when nothing opens, openFile of the URL "file:" + name, or for a name without
    // folder "file:" + the working folder + "/" + name. Null with PE_INSUFFICIENT_INFORMATION when the
    // working folder cannot be read (or is longer than 1024 bytes), 10 when nothing opens.
    static PStream* openWithFileURL(const char* name, PDatabase* database, PResult* result);
};

} // namespace VRDX
