#pragma once

#include <cstddef>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PPathResolver

    Turns the paths that content and URLs name into paths this system can
    open. Content was written for a file system that ignores letter case and
    separates folders with backslashes, so the same folder may be named
    "ASSETS/GAMEDATA" in one place and "Assets\GameData" in another.

    normalize makes every '\' a '/' and drops empty and "." components (a
    leading '/' stays). resolve normalizes and, when that path does not
    exist, walks it from the front: a component that does not exist as
    written is replaced by the entry of its folder that equals it without
    regard to ASCII case (the first in byte order when several do). From the
    first component that matches nothing on, the path stays as written, so a
    write open creates the file under the name it was given.

    Folder listings are cached and kept while the folder's modification time
    is unchanged; the file stream forgets a folder whenever it opens a file
    there for writing, as a creation can fall within the same time stamp.
    Any thread may resolve.

    Both write into out, which needs strlen(path) + 1 bytes: neither makes a
    path longer. PE_NULL_POINTER for a null path or out, PE_INSUFFICIENT_DATA
    when out is too small.

===============================================================================
*/
class PPathResolver {
public:
    static PResult normalize(const char* path, char* out, size_t size);
    static PResult resolve(const char* path, char* out, size_t size);
    static void forgetFolderOf(const char* path);   // drops the cached listing of the path's folder
    static void clearCache();                       // frees every cached listing
};

} // namespace VRDX
