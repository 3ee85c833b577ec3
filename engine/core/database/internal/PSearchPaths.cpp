/*
 * Turns a file name into an open stream by trying a fixed order of base folders and returning the
 * first stream that opens. open splits the name at its last separator, and openBelow appends the
 * folder part to each base: the name's own URL folder, the high-priority paths, the database's
 * base path, then the fallback paths. openWithFileURL runs that search on the plain name first and
 * again on a "file:" URL built from it. The lists own string pool copies of their texts; of the
 * three, just the interned list is locked here.
 */
#include "engine/core/database/internal/PSearchPaths.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"

namespace VRDX {

static const char FOLDER_SEPARATOR = '\\';
static const char FILE_SCHEME[] = "file:";
static const uint32_t WORKING_FOLDER_SIZE = 1024;

// Null when the name has no separator. The scan runs to the end of the text, so the last of
// several separators wins.
static const char* lastSeparator(const char* name) {
    const char* found = nullptr;
    for (const char* c = name; *c != '\0'; c++) {
        if (*c == '/' || *c == '\\') {
            found = c;
        }
    }
    return found;
}

// Opens file against the base URL extended by the folder: nothing is inserted after a base that ends with
// ':' ("file:"), a backslash otherwise. A stream that comes back not open is dropped.
static PStream* openBelow(const char* file, const char* base, size_t baseLength, const char* folder,
                          size_t folderLength, bool readMode) {
    // The two extra bytes are for the inserted separator and the terminator: base "data" with
    // folder "maps" needs 4 + 4 + 2 = 10 bytes for "data\maps".
    PMemoryHolder url(PMemory::allocate(baseLength + folderLength + 2));
    char* text = (char*)url.get();
    if (text == nullptr) {
        return nullptr;
    }
    std::memcpy(text, base, baseLength);
    size_t used = baseLength;
    if (folderLength != 0) {
        if (baseLength == 0 || base[baseLength - 1] != ':') {
            text[used++] = FOLDER_SEPARATOR;
        }
        std::memcpy(text + used, folder, folderLength);
        used += folderLength;
    }
    text[used] = '\0';
    PStreamHandle stream(PStream::open(file, text, readMode));
    return stream.isOpen() ? stream.release() : nullptr;
}

static PStream* openInPaths(const PPointerList& paths, const char* file, const char* folder,
                            size_t folderLength, bool readMode) {
    // The node whose next is null ends the list and carries no path, so an empty list runs no
    // pass.
    for (PPointerList::Node* node = paths.getFirst(); node->next != nullptr; node = node->next) {
        const char* path = (const char*)node->value;
        if (PStream* stream = openBelow(file, path, std::strlen(path), folder, folderLength, readMode)) {
            return stream;
        }
    }
    return nullptr;
}

// The nodes hold bare pointers, so the texts go back to the pool before clear drops the nodes.
static void freeTexts(PPointerList& paths) {
    for (PPointerList::Node* node = paths.getFirst(); node->next != nullptr; node = node->next) {
        PStringPool::get().free(node->value);
    }
    paths.clear();
}

PSearchPaths::~PSearchPaths() {
    freeAll();
}

// Pointers handed out by intern end here too, so none may be used afterwards.
void PSearchPaths::freeAll() {
    freeTexts(fallbackPaths);
    freeTexts(highPriorityPaths);
    PSpinLockScope scope(internLock);
    freeTexts(internedPaths);
}

PStream* PSearchPaths::open(const char* name, uint32_t flags, PDatabase* database) {
    if (name == nullptr) {
        return nullptr;
    }
    const bool readMode = (flags & PLinkResolver::OPEN_READ) != 0;
    const char* separator = lastSeparator(name);
    const char* file = separator != nullptr ? separator + 1 : name;
    // "maps/a.scn" gives file "a.scn" and folder length 4. The folder is passed as name plus this
    // length, since no terminator follows it; a bare name has length 0 and uses each base
    // unchanged.
    const size_t folderLength = separator != nullptr ? (size_t)(separator - name) : 0;

    // A URL of its own: its folder is the base.
    if (separator != nullptr && std::strchr(name, ':') != nullptr) {
        // "file:maps/a.scn" is opened as "a.scn" against "file:maps". If that fails, the search
        // goes on, with the whole folder part, scheme included, appended to each base.
        if (PStream* stream = openBelow(file, name, folderLength, nullptr, 0, readMode)) {
            return stream;
        }
    }
    if (PStream* stream = openInPaths(highPriorityPaths, file, name, folderLength, readMode)) {
        return stream;
    }
    if (database != nullptr && database->getBasePath() != nullptr) {
        const char* base = database->getBasePath();
        if (PStream* stream = openBelow(file, base, std::strlen(base), name, folderLength, readMode)) {
            return stream;
        }
    }
    return openInPaths(fallbackPaths, file, name, folderLength, readMode);
}

PStream* PSearchPaths::openWithFileURL(const char* name, PDatabase* database, PResult* result) {
    if (PStream* stream = open(name, PLinkResolver::OPEN_READ, database)) {
        setResult(result, PE_NO_ERROR);
        return stream;
    }
    char folder[WORKING_FOLDER_SIZE];
    // Just a bare name needs the working folder. For any other name the buffer stays unwritten, so
    // each later read of it hangs on this same flag.
    const bool bare = lastSeparator(name) == nullptr;
    if (bare && PPlatform::getCurrentDirectory(folder, sizeof(folder)) != PE_NO_ERROR) {
        setResult(result, PE_INSUFFICIENT_INFORMATION);
        return nullptr;
    }
    // sizeof(FILE_SCHEME) is 6 and already counts the terminator, so a bare name adds just one
    // byte for the slash. Folder "C:/w" and name "a.scn" take 6 + 5 + 5 = 16 bytes for
    // "file:C:/w/a.scn".
    const size_t bytes = sizeof(FILE_SCHEME) + (bare ? std::strlen(folder) + 1 : 0) + std::strlen(name);
    PMemoryHolder url(PMemory::allocate(bytes));
    if (url.get() == nullptr) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    if (bare) {
        // The slash gives open a separator to split at; together with the ':' it makes open treat
        // the text as a URL of its own.
        std::snprintf((char*)url.get(), bytes, "%s%s/%s", FILE_SCHEME, folder, name);
    } else {
        std::snprintf((char*)url.get(), bytes, "%s%s", FILE_SCHEME, name);
    }
    PStream* stream = open((const char*)url.get(), PLinkResolver::OPEN_READ, database);
    setResult(result, stream != nullptr ? PE_NO_ERROR : PE_FILE_NOT_FOUND);
    return stream;
}

// Paths are searched in the order they were added, within their list. A path added twice is stored
// twice.
PResult PSearchPaths::add(const char* path, bool highPriority) {
    if (path == nullptr) {
        return PE_NULL_POINTER;
    }
    char* copy = PStringPool::get().copyText(path);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    if ((highPriority ? highPriorityPaths : fallbackPaths).pushBack(copy) == nullptr) {
        // Until a node holds the copy, nothing else would free it.
        PStringPool::get().free(copy);
        return PE_OUT_OF_MEMORY;
    }
    return PE_NO_ERROR;
}

static bool removeFrom(PPointerList& paths, const char* path) {
    bool removed = false;
    for (PPointerList::Node* node = paths.getFirst(); node->next != nullptr;) {
        // Read before the removal, after which the node can no longer be used to go on. The walk
        // doesn't stop at a match, so duplicates go as well.
        PPointerList::Node* next = node->next;
        if (std::strcmp((const char*)node->value, path) == 0) {
            PStringPool::get().free(node->value);
            paths.remove(node);
            removed = true;
        }
        node = next;
    }
    return removed;
}

PResult PSearchPaths::remove(const char* path) {
    if (path == nullptr) {
        return PE_NULL_POINTER;
    }
    // Both lists are cleaned before the results are combined; calling removeFrom inside the ||
    // would skip the high-priority list whenever the fallback list had a match.
    const bool fallback = removeFrom(fallbackPaths, path);
    const bool high = removeFrom(highPriorityPaths, path);
    return fallback || high ? PE_NO_ERROR : PE_INVALID_VALUE;
}

// Equal paths share one text, so repeated calls return the same pointer, valid until freeAll. The
// lock spans both the lookup and the insertion, otherwise two threads could each add the same
// path. Null means the copy or its node could not be made.
const char* PSearchPaths::intern(const char* path) {
    PSpinLockScope scope(internLock);
    for (PPointerList::Node* node = internedPaths.getFirst(); node->next != nullptr; node = node->next) {
        if (std::strcmp((const char*)node->value, path) == 0) {
            return (const char*)node->value;
        }
    }
    char* copy = PStringPool::get().copyText(path);
    if (copy == nullptr) {
        return nullptr;
    }
    if (internedPaths.pushBack(copy) == nullptr) {
        PStringPool::get().free(copy);
        return nullptr;
    }
    return copy;
}

// The stream layer's file search.

PStream* PSearchPaths::openForReading(const char* name, PDatabase* database) {
    return open(name, PLinkResolver::OPEN_READ, database);
}

PStream* PSearchPaths::openWithFileURL(const char* name, PDatabase* database) {
    return openWithFileURL(name, database, nullptr);
}

// An object that already carries the file's name keeps it; any other takes it, made unique.
void PSearchPaths::nameAfterFile(PObject* object, const PStream* stream, PDatabase* database) {
    const char* name = stream->getName();
    if (name == nullptr || database == nullptr ||
        (object->getID() != nullptr && std::strcmp(object->getID(), name) == 0)) {
        return;
    }
    // The file name is passed as an argument to "%s", so a percent sign in it is not read as a
    // format. Without a unique name the object keeps the ID it has.
    PUniqueName unique(database, "%s", name);
    if (unique.getName() != nullptr) {
        (void)object->setID(unique.getName()); // a name that cannot be set leaves the one it has
    }
}

void PSearchPaths::discardObject(PObject* object) {
    POwner<PObject> discarded(object);
}

} // namespace VRDX
