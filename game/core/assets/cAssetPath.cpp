/*
 * Checks and rewrites names as plain text, without asking the file system. Both separators count
 * in the checks, so a name gets the same answer before and after it is normalised.
 */
#include "game/core/assets/cAssetPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void cAssetPath::Normalise(char* path) {
    if (path == nullptr) {
        return;
    }
    for (char* c = path; *c != 0; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = (char)(*c - 'a' + 'A');
        } else if (*c == '\\') {
            *c = '/';
        }
    }
}

bool cAssetPath::IsContentPath(const char* path) {
    if (path == nullptr || path[0] == 0 || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr) {
        return false;
    }
    for (const char* at = path; *at != 0;) {
        const char* end = at;
        while (*end != 0 && *end != '/' && *end != '\\') {
            ++end;
        }
        // Only a component of exactly two dots is refused: "A/../B" fails, while "A/..B" and
        // "A/.../B" pass.
        if (end - at == 2 && at[0] == '.' && at[1] == '.') {
            return false;
        }
        at = *end != 0 ? end + 1 : end;
    }
    return true;
}

bool cAssetPath::IsOpenable(const char* name) {
    return name != nullptr && IsContentPath(WithoutScheme(name));
}

const char* cAssetPath::WithoutScheme(const char* name) {
    const size_t scheme = std::strlen(FILE_SCHEME);
    return name != nullptr && std::strncmp(name, FILE_SCHEME, scheme) == 0 ? name + scheme : name;
}

bool cAssetPath::Format(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, SIZE, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length it needed, without the terminator, so 255 characters still fit
    // and 256 are refused instead of being cut short.
    if (written < 0 || (size_t)written >= SIZE) {
        buffer[0] = 0;
        return false;
    }
    return true;
}
