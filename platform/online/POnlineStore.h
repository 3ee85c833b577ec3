#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/streams/PReadableFile.h"
#include "platform/online/POnlineBoard.h"
#include "platform/online/POnlineText.h"

namespace VRDX {

/*
===============================================================================

    POnlineStore

    What the online services remember: the users (persona names and who
    is a friend), the user's achievements, the leaderboards and the remote
    files. In memory only, or over a local folder:

        <folder>/users.tsv                  users (see POnlineText)
        <folder>/achievements               achieved names
        <folder>/leaderboards/<board>.tsv   rows of one board (POnlineBoard)
        <folder>/remote/<name>              remote files, raw bytes

    Folders are made 0700, files written 0600, every write whole and
    atomic (PWholeFile): a failed write leaves the old file as it was.
    Opening the folder removes the new files that writes of earlier runs
    left when they never ended (PWholeFile::removeStaleTemporaries).

    A file the store cannot take (it does not parse, is larger than 16 MB,
    or cannot be read) is reported with its path and line, moved aside as
    <file>.bad (or .bad.1 to .bad.9 when that is taken) and treated as
    missing, so nothing is lost; one that cannot be moved aside is never
    written over in this run. A missing users.tsv or board file is copied
    once from the seed folder (the content's Assets/GameData/Online) when
    the seed has it.

    Users are known to the services by a number, 1 for the first user
    named in this run; numbers are not stored.

    Main thread only.

===============================================================================
*/
class POnlineStore {
public:
    static constexpr uint64_t MAX_STORE_FILE = PReadableFile::getLimit(PFileKind::STORE);
    static constexpr uint64_t MAX_REMOTE_FILE = PReadableFile::getLimit(PFileKind::SAVE);

    POnlineStore();
    ~POnlineStore();
    POnlineStore(const POnlineStore&) = delete;
    POnlineStore& operator=(const POnlineStore&) = delete;

    // Opens (and makes) the local store; reads users.tsv and achievements. False, with the cause printed,
    // when the folder cannot be made. seedFolder may be empty.
    bool openFolder(const std::string& folder, const std::string& seedFolder);
    bool isLocal() const { return !mFolder.empty(); }
    const std::string& getFolder() const { return mFolder; }

    // The user of this run; a name that is not a user name becomes "player".
    void setUser(std::string_view name);
    uint64_t getUserId() const { return mUserId; }
    std::string_view getUserName() const { return mUserName; }

    // Users
    uint64_t idOf(std::string_view name);       // numbers a name on first use
    const char* personaOf(uint64_t user) const; // the persona, else the name; "" for an unknown number
    bool isFriendOrUser(std::string_view name) const;
    void setUsers(const std::vector<POnlineText::User>& users);

    // Achievements
    bool hasAchievement(const char* name) const;
    void setAchievement(const char* name);
    bool storeAchievements();                   // writes them when they changed; false when that failed

    // Leaderboards. findBoard answers a board handle (0 for a name that is not a board name); a board
    // the store has not seen starts empty.
    uint64_t findBoard(const char* name);
    POnlineBoard* getBoard(uint64_t handle);
    bool saveBoard(uint64_t handle);
    bool setBoardText(const char* name, const std::string& text);   // memory store: the board's rows

    // Remote files (names: POnlineText::isRemoteName).
    bool writeRemote(const char* name, const void* data, size_t size);
    int32_t readRemote(const char* name, void* buffer, uint32_t size);     // bytes read
    bool remoteExists(const char* name);
    uint64_t remoteSize(const char* name);      // 0 for a missing file

    // Every write fails (memory store; for tests).
    void setFailWrites(bool fail) { mFailWrites = fail; }

private:
    struct User {
        std::string name;
        std::string persona;                    // empty: the name stands for it
        bool isFriend;
    };
    struct Board {
        std::string name;
        POnlineBoard rows;
    };
    enum class Read { TAKEN, MISSING, REFUSED };

    std::string pathOf(const std::string& relative) const;
    Read readFile(const std::string& path, std::string* text);
    bool writeFile(const std::string& path, const std::string& text);
    void setAside(const std::string& path, int line, const char* reason);
    bool takeSeed(const std::string& relative, std::string* text);
    void loadUsers();
    void loadAchievements();
    void loadBoard(Board* board);

    std::string mFolder;                        // empty: memory store
    std::string mSeedFolder;
    bool mFailWrites = false;
    std::set<std::string> mProtected;           // files that could not be moved aside

    std::vector<User> mUsers;
    std::unordered_map<std::string, uint32_t> mUserIndex;
    std::vector<std::string> mFriends;
    std::string mUserName;
    uint64_t mUserId = 0;

    std::vector<std::string> mAchievements;
    std::unordered_set<std::string> mAchieved;
    bool mAchievementsChanged = false;

    std::vector<std::unique_ptr<Board>> mBoards;
    std::unordered_map<std::string, size_t> mBoardIndex;

    std::map<std::string, std::string> mRemote;     // memory store
};

} // namespace VRDX
