/*
 * Repairs the letter case of a path in place: each component is probed on disk, and one that fails
 * is looked up in a listing of its parent folder and overwritten with the matching entry. As
 * folding keeps a name's length, the path never grows or shifts, and later components are probed
 * below the corrected ones. Listings sit in one linked list that threads share under a spin lock;
 * disk reads and frees happen outside it. A writer has to drop the folder's listing after creating
 * a file, or a lookup may miss the new name.
 */
#include "engine/core/streams/PPathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    Listing cache

    One record per listed folder, newest first: the folder text as resolve
    met it, the folder's identity and modification time when it was read,
    and its entry names one after another, each zero-terminated. A record
    whose folder no longer has that identity and time is read again. At most
    MAX_LISTINGS records are kept; the oldest goes first.

===============================================================================
*/
namespace {
struct Listing {
    Listing* next;
    char* folder;
    char* names;
    // Bytes used in names, terminators included. The block may be larger; its capacity is known
    // only to readListing while it fills the record.
    size_t namesSize;
    dev_t device;
    ino_t inode;
    timespec modified;
};
} // namespace

static const uint32_t MAX_LISTINGS = 64;

// Guards the list head, the count and every linked record. A record is freed after it has been
// unlinked under the lock, so whoever holds the lock may read any record it finds.
static PSpinLock cacheLock;
static Listing* firstListing = nullptr;
static uint32_t listingCount = 0;

// Also takes the half-built records of readListing, whose folder or names may still be null.
static void freeListing(Listing* listing) {
    PMemory::free(listing->folder);
    PMemory::free(listing->names);
    PMemory::free(listing);
}

// Device and inode catch another folder that now stands under the same text; the time catches
// entries added, removed or renamed in the same folder.
static bool isCurrent(const Listing* listing, const struct stat& folder) {
    return listing->device == folder.st_dev && listing->inode == folder.st_ino &&
           listing->modified.tv_sec == folder.st_mtim.tv_sec &&
           listing->modified.tv_nsec == folder.st_mtim.tv_nsec;
}

// Unlinks the record of the folder; the caller holds the lock and frees it.
static Listing* unlinkListing(const char* folder) {
    // Walks the links rather than the records, so removing the first record needs no case of its
    // own.
    for (Listing** link = &firstListing; *link != nullptr; link = &(*link)->next) {
        if (strcmp((*link)->folder, folder) == 0) {
            Listing* found = *link;
            *link = found->next;
            listingCount--;
            return found;
        }
    }
    return nullptr;
}

// Grows by doubling: with three names of 6 bytes each, the capacity goes 0, 6, 12, 24. When memory
// runs out the record keeps its old block and stays valid to free.
static bool appendName(Listing* listing, size_t* capacity, const char* name) {
    size_t length = strlen(name) + 1;
    if (listing->namesSize + length > *capacity) {
        size_t grown = umax(*capacity * 2, listing->namesSize + length);
        char* names = (char*)PMemory::allocate(grown);
        if (names == nullptr) {
            return false;
        }
        if (listing->namesSize != 0) {
            memcpy(names, listing->names, listing->namesSize);
        }
        PMemory::free(listing->names);
        listing->names = names;
        *capacity = grown;
    }
    memcpy(listing->names + listing->namesSize, name, length);
    listing->namesSize += length;
    return true;
}

// Reads the folder's entries into a new record; null when the folder cannot be read or memory runs out.
static Listing* readListing(const char* folder, const struct stat& identity) {
    Listing* listing = (Listing*)PMemory::allocate(sizeof(Listing));
    if (listing == nullptr) {
        return nullptr;
    }
    size_t folderSize = strlen(folder) + 1;
    *listing = Listing{nullptr, (char*)PMemory::allocate(folderSize), nullptr, 0,
                       identity.st_dev, identity.st_ino, identity.st_mtim};
    // A failed copy of the folder text skips opendir, so both failures leave through the same
    // branch.
    DIR* dir = listing->folder != nullptr ? opendir(folder) : nullptr;
    if (dir == nullptr) {
        freeListing(listing);
        return nullptr;
    }
    memcpy(listing->folder, folder, folderSize);
    size_t capacity = 0;
    bool complete = true;
    while (const dirent* entry = readdir(dir)) {
        // These two contain no letters, so they can't differ by case and need no place in the
        // listing.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        if (!appendName(listing, &capacity, entry->d_name)) {
            // A partial listing would be cached as current and hide existing files until the
            // folder changed, so it is thrown away whole.
            complete = false;
            break;
        }
    }
    closedir(dir);
    if (!complete) {
        freeListing(listing);
        return nullptr;
    }
    return listing;
}

static char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static bool equalFolded(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

// Writes over name the entry equal to it without regard to case; the first in byte order wins, so the
// answer does not depend on the order the file system lists entries in.
static bool matchName(const Listing* listing, char* name, size_t length) {
    const char* best = nullptr;
    for (size_t at = 0; at < listing->namesSize;) {
        const char* entry = listing->names + at;
        size_t entryLength = strlen(entry);
        // For "readme" with entries "Readme" and "README" the result is "README", as 'E' sorts
        // before 'e'.
        if (entryLength == length && equalFolded(entry, name, length) &&
            (best == nullptr || strcmp(entry, best) < 0)) {
            best = entry;
        }
        at += entryLength + 1;
    }
    if (best != nullptr) {
        // Both have the same length, so the copy fits exactly and leaves the byte behind the name
        // alone.
        memcpy(name, best, length);
    }
    return best != nullptr;
}

static bool matchInFolder(const char* folder, char* name, size_t length) {
    struct stat identity;
    // The identity is taken before the folder is read. A change during the read then gives the
    // folder a newer time than the record, which makes the next lookup read it again.
    if (stat(folder, &identity) != 0 || !S_ISDIR(identity.st_mode)) {
        return false;
    }
    {
        PSpinLockScope scope(cacheLock);
        for (Listing* listing = firstListing; listing != nullptr; listing = listing->next) {
            if (strcmp(listing->folder, folder) == 0 && isCurrent(listing, identity)) {
                // The match runs under the lock, since another thread could free the record once
                // it is released. A miss in a current listing is final and costs no second read.
                return matchName(listing, name, length);
            }
        }
    }
    // The folder is read outside the lock; a record another thread made meanwhile is replaced.
    Listing* fresh = readListing(folder, identity);
    if (fresh == nullptr) {
        return false;
    }
    Listing* stale = nullptr;
    Listing* oldest = nullptr;
    bool matched;
    {
        PSpinLockScope scope(cacheLock);
        stale = unlinkListing(folder);
        fresh->next = firstListing;
        firstListing = fresh;
        listingCount++;
        // The count is at most 65 here, so dropping one record restores the limit. The fresh
        // record is at the head and can't be the one dropped.
        if (listingCount > MAX_LISTINGS) {
            Listing** link = &firstListing;
            while ((*link)->next != nullptr) {
                link = &(*link)->next;
            }
            oldest = *link;
            *link = nullptr;
            listingCount--;
        }
        // Once linked, the fresh record may be freed by another thread, so it is searched before
        // the lock goes.
        matched = matchName(fresh, name, length);
    }
    if (stale != nullptr) {
        freeListing(stale);
    }
    if (oldest != nullptr) {
        freeListing(oldest);
    }
    return matched;
}

// Turns "\Assets\.\a//b" into "/Assets/a/b"; ".." stays as it is, and "." alone gives an empty
// text. On PE_INSUFFICIENT_DATA out may be part-written and lack its terminator.
PResult PPathResolver::normalize(const char* path, char* out, size_t size) {
    if (path == nullptr || out == nullptr) {
        return PE_NULL_POINTER;
    }
    if (size == 0) {
        return PE_INSUFFICIENT_DATA;
    }
    size_t used = 0;
    if (path[0] == '/' || path[0] == '\\') {
        if (size < 2) {
            return PE_INSUFFICIENT_DATA;
        }
        out[used++] = '/';
    }
    for (const char* at = path; *at != 0;) {
        if (*at == '/' || *at == '\\') {
            at++;
            continue;
        }
        const char* end = at;
        while (*end != 0 && *end != '/' && *end != '\\') {
            end++;
        }
        size_t length = (size_t)(end - at);
        if (length != 1 || at[0] != '.') {
            bool separator = used > 0 && out[used - 1] != '/';
            // Reaching size is already too much, as a byte must remain for the zero: "ab/c" needs
            // size 5.
            if (used + separator + length >= size) {
                return PE_INSUFFICIENT_DATA;
            }
            if (separator) {
                out[used++] = '/';
            }
            memcpy(out + used, at, length);
            used += length;
        }
        at = end;
    }
    out[used] = 0;
    return PE_NO_ERROR;
}

PResult PPathResolver::resolve(const char* path, char* out, size_t size) {
    PResult result = normalize(path, out, size);
    struct stat entry;
    // lstat lets a symbolic link count as existing even when its target is gone, so its name is
    // kept.
    if (result != PE_NO_ERROR || out[0] == 0 || lstat(out, &entry) == 0) {
        return result;
    }
    size_t start = out[0] == '/' ? 1 : 0;
    while (out[start] != 0) {
        size_t end = start;
        while (out[end] != 0 && out[end] != '/') {
            end++;
        }
        char separator = out[end];
        // Cutting the text here makes out the path up to and including this component, with the
        // earlier ones already corrected.
        out[end] = 0;
        bool found = lstat(out, &entry) == 0;
        if (!found) {
            // A start of 0 is the first component of a relative path, 1 the first after the root
            // slash. Later components start at 2 or beyond and have a parent in out.
            if (start <= 1) {
                found = matchInFolder(start == 0 ? "." : "/", out + start, end - start);
            } else {
                // Zeroing the slash splits the buffer into folder and name without a copy; it must
                // be put back before the next probe.
                out[start - 1] = 0;
                found = matchInFolder(out, out + start, end - start);
                out[start - 1] = '/';
            }
        }
        out[end] = separator;
        if (!found) {
            break;
        }
        start = separator != 0 ? end + 1 : end;
    }
    // An unmatched component is no error here; the caller finds out when it opens the path.
    return PE_NO_ERROR;
}

// The path must be a resolved one: folders are compared as exact text, so "Assets/a.vrdx" drops
// the record "Assets" but not one stored as "ASSETS".
void PPathResolver::forgetFolderOf(const char* path) {
    if (path == nullptr) {
        return;
    }
    const char* slash = strrchr(path, '/');
    size_t length = slash == nullptr ? 0 : (size_t)(slash - path);
    char* folder = (char*)PMemory::allocate(length + 2);
    if (folder == nullptr) {
        // Without memory for the folder text the record can't be singled out, so all go rather
        // than leave a stale one.
        clearCache();
        return;
    }
    if (slash == nullptr) {
        strcpy(folder, ".");
    } else if (length == 0) {
        strcpy(folder, "/");
    } else {
        memcpy(folder, path, length);
        folder[length] = 0;
    }
    Listing* stale;
    {
        PSpinLockScope scope(cacheLock);
        stale = unlinkListing(folder);
    }
    if (stale != nullptr) {
        freeListing(stale);
    }
    PMemory::free(folder);
}

void PPathResolver::clearCache() {
    Listing* listing;
    {
        PSpinLockScope scope(cacheLock);
        // Detaches the whole list under the lock, so the frees below work on records no other
        // thread can reach.
        listing = firstListing;
        firstListing = nullptr;
        listingCount = 0;
    }
    while (listing != nullptr) {
        Listing* next = listing->next;
        freeListing(listing);
        listing = next;
    }
}

} // namespace VRDX
