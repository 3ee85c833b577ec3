#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

class PDatabaseState;
class PMutex;
class PStream;

/*
===============================================================================

    PSceneFileLoader

    Turns streams and the file parts of links into loaded databases. A
    database is read from a stream under its writer lock, marked being
    read while that lasts, and marked loaded when the read succeeds; a
    failed read deletes it. findOrLoadDatabase finds a registered database
    by the file name a link names (the part after the last separator, up
    to the '#') and, when asked, loads that file from the search paths
    and the linking database's folder.

    Linked files load one at a time: two threads that resolve links into
    the same file would otherwise both open it, and the second would find
    the name taken. The lock is held for the whole find-or-load and may be
    taken again by its holder (a fix-up that resolves a link).

===============================================================================
*/
class PSceneFileLoader {
public:
    explicit PSceneFileLoader(PDatabaseState& state) : state(state) {}
    ~PSceneFileLoader();
    PSceneFileLoader(const PSceneFileLoader&) = delete;
    PSceneFileLoader& operator=(const PSceneFileLoader&) = delete;

    PResult findOrLoadDatabase(PDatabaseKey* id, const char* filePart, PDatabase* relativeDatabase,
                               bool load);
    PResult loadDatabase(PDatabaseKey* id, PStream* stream);

private:
    // The file a link names, looked for only below the linking database's folder and the search paths.
    PResult loadLinkedDatabase(PDatabaseKey* id, const char* filePart, PDatabase* relativeDatabase);
    PMutex* getLock(); // made on first use; null without memory

    PDatabaseState& state;
    PMutex* lock = nullptr;
    PSpinLock lockCreation;
};

} // namespace VRDX
