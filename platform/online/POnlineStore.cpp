/*
 * Keeps users, achievements, leaderboards and remote files either in memory or in a local folder,
 * chosen by whether mFolder is set. openFolder makes the folders, sets mFolder, then loads users
 * and achievements; a board is loaded the first time findBoard meets its name. Store files come in
 * through readFile and go out through writeFile, while setAside moves away what cannot be taken,
 * so that a seed copy or a later write can use the path. Users and boards are handed out as
 * numbers one above their vector index, which leaves 0 to mean none.
 */
#include "platform/online/POnlineStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "platform/files/PWholeFile.h"

namespace VRDX {

static const uint32_t FOLDER_MODE = 0700;
static const uint32_t FILE_MODE = 0600;

// Makes the folder and every missing folder above it with the mode; folders that exist are left as they are.
static bool makeFolders(const std::string& path) {
    // For "/a/b" the loop meets an empty part (the root, skipped), then makes "/a", then "/a/b".
    // The end of the path counts as a last slash, and at then becomes size + 1, which ends the
    // loop.
    std::string partial;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        partial = path.substr(0, slash);
        at = slash + 1;
        if (partial.empty()) {
            continue;                           // the root of an absolute path
        }
        // EEXIST is no failure here, but mkdir also reports it when a plain file has the name. The
        // stat after the loop settles that for the full path.
        if (mkdir(partial.c_str(), FOLDER_MODE) != 0 && errno != EEXIST) {
            VRDX::printf("online store: cannot make the folder %s: %s\n", partial.c_str(), strerror(errno));
            return false;
        }
    }
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        VRDX::printf("online store: %s is not a folder\n", path.c_str());
        return false;
    }
    return true;
}

POnlineStore::POnlineStore() = default;
POnlineStore::~POnlineStore() = default;

std::string POnlineStore::pathOf(const std::string& relative) const {
    return mFolder + "/" + relative;
}

bool POnlineStore::openFolder(const std::string& folder, const std::string& seedFolder) {
    std::string root = folder;
    // Trailing slashes go so that pathOf adds exactly one; a lone "/" stays as it is.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (root.empty() || !makeFolders(root) || !makeFolders(root + "/remote") ||
        !makeFolders(root + "/leaderboards")) {
        return false;
    }
    // Set only after all three folders exist: a failed open leaves isLocal() as it was. It must
    // also come before the loads below, which build their paths from mFolder.
    mFolder = root;
    mSeedFolder = seedFolder;
    // What writes that never ended (a process killed in them) left behind.
    for (const char* sub : {"", "/remote", "/leaderboards"}) {
        PWholeFile::removeStaleTemporaries((root + sub).c_str());
    }
    loadUsers();
    loadAchievements();
    return true;
}

// Tells a missing file from a refused one. A refused file has already gone through setAside when
// this returns, so the caller only has to carry on as if there were none. Text is meaningful only
// with TAKEN.
POnlineStore::Read POnlineStore::readFile(const std::string& path, std::string* text) {
    PWholeFile file;
    PResult result = file.open(path.c_str(), PFileKind::STORE);
    if (result == PE_FILE_NOT_FOUND) {
        return Read::MISSING;
    }
    if (result == PE_OUT_OF_RANGE) {
        // Refused by its size before a byte was read (the file road printed it).
        setAside(path, 0, ("larger than " + std::to_string(MAX_STORE_FILE >> 20) + " MB").c_str());
        return Read::REFUSED;
    }
    if (result == PE_NO_ERROR) {
        text->resize((size_t)file.getSize());
        result = file.readAll(text->data(), text->size());
    }
    if (result != PE_NO_ERROR) {
        setAside(path, 0, PError::getErrorString(result));
        return Read::REFUSED;
    }
    return Read::TAKEN;
}

// The one way store files reach the disk, so the checks for injected failure and for protected
// paths hold for users, achievements, boards, remote files and seed copies alike.
bool POnlineStore::writeFile(const std::string& path, const std::string& text) {
    if (mFailWrites) {
        return false;
    }
    // setAside puts a path in mProtected when the file could not be moved. Writing here would
    // replace the only copy of its contents, so the path stays refused as long as this store
    // object lives.
    if (mProtected.count(path) != 0) {
        VRDX::printf("online store: %s is not written: it holds what could not be read\n", path.c_str());
        return false;
    }
    const PResult result = PWholeFile::write(path.c_str(), text.data(), text.size(), FILE_MODE);
    if (result != PE_NO_ERROR) {
        VRDX::printf("online store: %s was not written: %s\n", path.c_str(), PError::getErrorString(result));
        return false;
    }
    return true;
}

// Tries path.bad first, then path.bad.1 up to path.bad.9. Only a name already taken leads to the
// next attempt; another error ends the loop at once, since a different name would not cure it.
// When no name works the path becomes protected and writeFile refuses it from then on.
void POnlineStore::setAside(const std::string& path, int line, const char* reason) {
    for (int attempt = 0; attempt < 10; attempt++) {
        std::string aside = path + ".bad";
        if (attempt != 0) {
            aside += '.';
            aside += std::to_string(attempt);
        }
        // RENAME_NOREPLACE makes the kernel fail with EEXIST rather than overwrite a file set
        // aside earlier.
        int moved = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace: look first.
            struct stat status;
            // lstat and not stat, so a symbolic link whose target is gone still counts as a taken
            // name.
            if (lstat(aside.c_str(), &status) == 0) {
                continue;
            }
            moved = rename(path.c_str(), aside.c_str());
        }
        if (moved == 0) {
            VRDX::printf("online store: %s:%d: %s; kept as %s\n", path.c_str(), line, reason, aside.c_str());
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    mProtected.insert(path);
    VRDX::printf("online store: %s:%d: %s; it could not be moved aside and is left alone\n", path.c_str(),
                 line, reason);
}

// The seed's copy of a store file, copied into the store; false when the seed has none it can give.
bool POnlineStore::takeSeed(const std::string& relative, std::string* text) {
    if (mSeedFolder.empty()) {
        return false;
    }
    const std::string seed = mSeedFolder + "/" + relative;
    PWholeFile file;
    if (file.open(seed.c_str(), PFileKind::STORE) != PE_NO_ERROR) {
        return false;
    }
    text->resize((size_t)file.getSize());
    if (file.readAll(text->data(), text->size()) != PE_NO_ERROR) {
        return false;
    }
    // The result is ignored on purpose: the text is already in memory and serves this run. The
    // copy is refused, for instance, when the old file could not be moved aside and its path is
    // protected.
    writeFile(pathOf(relative), *text);         // played from memory even when the copy fails
    return true;
}

// ---- users ----

uint64_t POnlineStore::idOf(std::string_view name) {
    const std::string key(name);
    const auto found = mUserIndex.find(key);
    if (found != mUserIndex.end()) {
        return found->second + 1;
    }
    mUsers.push_back({key, std::string(), false});
    mUserIndex.emplace(key, (uint32_t)(mUsers.size() - 1));
    return mUsers.size();
}

// The pointer leads into the entry's own string. It holds only until mUsers grows or setUsers
// replaces the persona, so a caller that keeps the name must copy it.
const char* POnlineStore::personaOf(uint64_t user) const {
    if (user == 0 || user > mUsers.size()) {
        return "";
    }
    const User& entry = mUsers[(size_t)(user - 1)];
    return entry.persona.empty() ? entry.name.c_str() : entry.persona.c_str();
}

bool POnlineStore::isFriendOrUser(std::string_view name) const {
    if (name == mUserName) {
        return true;
    }
    for (const std::string& other : mFriends) {
        if (other == name) {
            return true;
        }
    }
    return false;
}

void POnlineStore::setUser(std::string_view name) {
    mUserName = POnlineText::isUserName(name.data(), name.size()) ? std::string(name) : std::string("player");
    mUserId = idOf(mUserName);
}

void POnlineStore::setUsers(const std::vector<POnlineText::User>& users) {
    // idOf may add an entry and so move the vector's storage; the reference is therefore taken
    // after that call and not kept beyond one turn. Users absent from the list keep their persona
    // and friend flag.
    for (const POnlineText::User& user : users) {
        User& entry = mUsers[(size_t)(idOf(user.name) - 1)];
        entry.persona = user.persona;
        entry.isFriend = user.isFriend;
    }
    // Rebuilt from all of mUsers, not just from the list given, so friends follow number order and
    // hold no name twice.
    mFriends.clear();
    for (const User& entry : mUsers) {
        if (entry.isFriend) {
            mFriends.push_back(entry.name);
        }
    }
}

void POnlineStore::loadUsers() {
    const std::string path = pathOf("users.tsv");
    std::string text;
    // Pass 0 tries the store's own file, pass 1 the seed. A file that is missing, refused or does
    // not parse leads on to pass 1; a good one returns at once. By then a bad file has been
    // through setAside, which normally leaves its path free for the seed's copy.
    for (int pass = 0; pass < 2; pass++) {
        const bool fromSeed = pass == 1;
        if (fromSeed ? !takeSeed("users.tsv", &text) : readFile(path, &text) != Read::TAKEN) {
            continue;
        }
        std::vector<POnlineText::User> users;
        POnlineText::Fault fault;
        if (POnlineText::readUsers(text.data(), text.size(), &users, &fault)) {
            setUsers(users);
            return;
        }
        if (fromSeed) {
            VRDX::printf("online store: the seed %s/users.tsv:%d: %s; not used\n", mSeedFolder.c_str(),
                         fault.line, fault.reason);
            return;
        }
        setAside(path, fault.line, fault.reason);
    }
}

// ---- achievements ----

void POnlineStore::loadAchievements() {
    const std::string path = pathOf("achievements");
    std::string text;
    if (readFile(path, &text) != Read::TAKEN) {
        return;
    }
    std::vector<std::string> names;
    POnlineText::Fault fault;
    if (!POnlineText::readAchievements(text.data(), text.size(), &names, &fault)) {
        setAside(path, fault.line, fault.reason);
        return;
    }
    for (std::string& name : names) {
        // The set decides whether a name is new and the vector keeps the order in which names are
        // written. Insert copies the name, so it can be moved into the vector afterwards.
        if (mAchieved.insert(name).second) {
            mAchievements.push_back(std::move(name));
        }
    }
}

bool POnlineStore::hasAchievement(const char* name) const {
    return mAchieved.count(name) != 0;
}

// Changes memory only; the name reaches the disk with the next storeAchievements. Setting a name
// again does not mark the list as changed, so it causes no write.
void POnlineStore::setAchievement(const char* name) {
    if (mAchieved.insert(name).second) {
        mAchievements.push_back(name);
        mAchievementsChanged = true;
    }
}

bool POnlineStore::storeAchievements() {
    if (!mAchievementsChanged) {
        return !mFailWrites;
    }
    if (isLocal() ? !writeFile(pathOf("achievements"), POnlineText::writeAchievements(mAchievements))
                  : mFailWrites) {
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again at the next call.
    mAchievementsChanged = false;
    return true;
}

// ---- leaderboards ----

uint64_t POnlineStore::findBoard(const char* name) {
    if (!POnlineText::isBoardName(name)) {
        return 0;
    }
    const auto found = mBoardIndex.find(name);
    if (found != mBoardIndex.end()) {
        return found->second + 1;
    }
    auto board = std::make_unique<Board>();
    board->name = name;
    if (isLocal()) {
        loadBoard(board.get());
    }
    // The vector holds pointers, so a POnlineBoard handed out by getBoard stays where it is when
    // further boards are added.
    mBoards.push_back(std::move(board));
    mBoardIndex.emplace(name, mBoards.size() - 1);
    return mBoards.size();
}

void POnlineStore::loadBoard(Board* board) {
    const std::string relative = "leaderboards/" + board->name + ".tsv";
    const std::string path = pathOf(relative);
    std::string text;
    for (int pass = 0; pass < 2; pass++) {
        const bool fromSeed = pass == 1;
        if (fromSeed ? !takeSeed(relative, &text) : readFile(path, &text) != Read::TAKEN) {
            continue;
        }
        POnlineText::Fault fault;
        // The move may leave text in an unspecified state. That does no harm to pass 1, as
        // takeSeed resizes and fills the string before it is read again.
        if (board->rows.read(std::move(text), &fault)) {
            return;
        }
        if (fromSeed) {
            VRDX::printf("online store: the seed %s/%s:%d: %s; not used\n", mSeedFolder.c_str(),
                         relative.c_str(), fault.line, fault.reason);
            return;
        }
        setAside(path, fault.line, fault.reason);
    }
}

POnlineBoard* POnlineStore::getBoard(uint64_t handle) {
    return handle >= 1 && handle <= mBoards.size() ? &mBoards[(size_t)(handle - 1)]->rows : nullptr;
}

bool POnlineStore::saveBoard(uint64_t handle) {
    if (handle < 1 || handle > mBoards.size()) {
        return false;
    }
    const Board& board = *mBoards[(size_t)(handle - 1)];
    if (!isLocal()) {
        return !mFailWrites;
    }
    return writeFile(pathOf("leaderboards/" + board.name + ".tsv"), board.rows.write());
}

bool POnlineStore::setBoardText(const char* name, const std::string& text) {
    const uint64_t handle = findBoard(name);
    POnlineText::Fault fault;
    return handle != 0 && getBoard(handle)->read(text, &fault);
}

// ---- remote files ----

bool POnlineStore::writeRemote(const char* name, const void* data, size_t size) {
    if (!POnlineText::isRemoteName(name) || size > MAX_REMOTE_FILE || (data == nullptr && size != 0)) {
        return false;
    }
    const std::string bytes((const char*)data, size);
    if (isLocal()) {
        return writeFile(pathOf(std::string("remote/") + name), bytes);
    }
    if (mFailWrites) {
        return false;
    }
    mRemote[name] = bytes;
    return true;
}

int32_t POnlineStore::readRemote(const char* name, void* buffer, uint32_t size) {
    if (!POnlineText::isRemoteName(name) || (buffer == nullptr && size != 0)) {
        return 0;
    }
    // The count is returned as int32_t, so a larger buffer is treated as INT32_MAX bytes.
    const size_t capacity = size > (uint32_t)INT32_MAX ? (size_t)INT32_MAX : size;
    if (!isLocal()) {
        const auto found = mRemote.find(name);
        if (found == mRemote.end()) {
            return 0;
        }
        const size_t count = found->second.size() < capacity ? found->second.size() : capacity;
        memcpy(buffer, found->second.data(), count);
        return (int32_t)count;
    }
    const std::string path = pathOf(std::string("remote/") + name);
    PWholeFile file;
    if (file.open(path.c_str(), PFileKind::SAVE) != PE_NO_ERROR) {
        return 0;
    }
    // With a 10-byte file and a 4-byte buffer, all 10 bytes are read aside, 4 are copied and 4 is
    // returned. With a 16-byte buffer the file is read straight into it and 10 is returned. A
    // failed read gives 0, the same answer as a missing or an empty file.
    const size_t fileSize = (size_t)file.getSize();
    if (fileSize <= capacity) {
        return file.readAll(buffer, capacity) == PE_NO_ERROR ? (int32_t)fileSize : 0;
    }
    // Only the start fits: read the whole file aside, hand over what fits.
    std::string bytes(fileSize, '\0');
    if (file.readAll(bytes.data(), bytes.size()) != PE_NO_ERROR) {
        return 0;
    }
    memcpy(buffer, bytes.data(), capacity);
    return (int32_t)capacity;
}

// An empty file also gives 0; remoteExists tells the two apart.
uint64_t POnlineStore::remoteSize(const char* name) {
    if (!POnlineText::isRemoteName(name)) {
        return 0;
    }
    if (!isLocal()) {
        const auto found = mRemote.find(name);
        return found != mRemote.end() ? found->second.size() : 0;
    }
    PWholeFile file;
    return file.open(pathOf(std::string("remote/") + name).c_str(), PFileKind::SAVE) == PE_NO_ERROR
               ? file.getSize()
               : 0;
}

bool POnlineStore::remoteExists(const char* name) {
    if (!POnlineText::isRemoteName(name)) {
        return false;
    }
    if (!isLocal()) {
        return mRemote.count(name) != 0;
    }
    PWholeFile file;
    return file.open(pathOf(std::string("remote/") + name).c_str(), PFileKind::SAVE) == PE_NO_ERROR;
}

} // namespace VRDX
