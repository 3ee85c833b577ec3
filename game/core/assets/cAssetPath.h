#pragma once

#include <cstddef>

/*
===============================================================================

    Asset paths

    The names of scene and image files the game hands the engine come
    from its tables, level scripts and grid data. Before one is opened it
    is normalised (ASCII letters upper-cased, '\' turned into '/') and
    checked: the engine opens any URL or absolute path it is given, so a
    name from content must stay below the game's folder, as the file
    device's names do. A content path is not empty, does not start with a
    separator, holds no ':' (a drive or a URL scheme) and no ".."
    component. The one scheme the game adds itself, a leading "file:",
    is allowed in front of a content path.

        char name[cAssetPath::SIZE];
        if (cAssetPath::Format(name, "file:%s", path) && cAssetPath::IsOpenable(name)) { ...load... }

    Names live in 256-byte buffers: Format answers false, and leaves the
    empty name, for a result that does not fit (an overlong name names no
    file).

===============================================================================
*/
class cAssetPath {
public:
    static constexpr size_t SIZE = 256;
    static constexpr const char* FILE_SCHEME = "file:";

    // ASCII letters upper-cased and '\' turned into '/', in place.
    static void Normalise(char* path);
    // A content path (see above).
    static bool IsContentPath(const char* path);
    // A content path, or "file:" followed by one.
    static bool IsOpenable(const char* name);
    // The path without a leading "file:".
    static const char* WithoutScheme(const char* name);

    // snprintf into a SIZE-byte buffer; false, and the empty text, when the result does not fit.
    static bool Format(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
};
