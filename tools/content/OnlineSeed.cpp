/*
 * Derives leaderboard rows from a fixed player table and writes them, with the player list, as
 * text files. write saves the users first, then asks boardRows for the contents of each board in
 * turn; boardRows draws its numbers from mix and lets POnlineBoard produce the text. The first
 * failure ends the run, leaving the files already written and counted.
 */
#include "tools/content/OnlineSeed.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/online/POnlineBoard.h"
#include "platform/online/POnlineText.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamLeaderboard.h"
#include "tools/content/ContentFile.h"

namespace VRDX::Tools {

const OnlineSeed::User OnlineSeed::USERS[USER_COUNT] = {
    {"ashgrove", "Ashgrove", true},
    {"bellweather", "Bellweather", false},
    {"corvina", "Corvina \xc3\x98stergaard", true},
    {"dunmore", "Dunmore", false},
    // 80 bytes; the dash fills bytes 62 to 64, across the 63 a leaderboard row keeps.
    {"elspeth",
     "Elspeth of the Long Night Watch, Keeper of the Old Chapel Gate\xe2\x80\x94"
     "Sworn Defenders",
     true},
    {"fenwick", "Fenwick", false},
    {"gallowglass", "Gallowglass", false},
    {"hollis",
     "Hollis \xc3\x87"
     "elik",
     true},
    {"isolde", "Isolde", false},
    {"juniper", "Juniper", false},
    {"kestrel", "Kestrel", false},
    {"lorimer", "Lorimer", false},
};

// A fixed mix of the inputs (no randomness: the output is the same on every run).
static uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

std::string OnlineSeed::boardRows(int level, int mode, int difficulty) {
    // Mode and difficulty take one decimal digit each, so boards get distinct keys while both stay
    // below 10: level 1, mode 2, difficulty 1 gives 121.
    const uint32_t board = (uint32_t)(level * 100 + mode * 10 + difficulty);
    // Gives 8 to 12 rows. The upper end must not pass USER_COUNT, since each row takes a player of
    // its own and the search below would never end once all were used.
    const int rows = 8 + (int)(mix(board, 99) % 5);
    // Timed and survival boards count higher; harder boards lower.
    const int32_t base = (mode == 1 || mode == 3 ? 40000 : 15000) - 3000 * difficulty + 2000 * level;
    POnlineBoard seed;
    std::vector<bool> used(USER_COUNT, false);
    int32_t firstScore = 0;
    for (int row = 0; row < rows; row++) {
        int user = (int)(mix(board, (uint32_t)row) % USER_COUNT);
        // A player already on the board yields to the next free one, wrapping from 11 to 0.
        while (used[(size_t)user]) {
            user = (user + 1) % USER_COUNT;
        }
        used[(size_t)user] = true;
        // Level 1, mode 1, difficulty 2 has the base 40000 - 6000 + 2000 = 36000, so its scores
        // lie between 36000 and 55999.
        int32_t score = base + (int32_t)(mix(board + 1000, (uint32_t)row) % 20000);
        if (row == 0) {
            firstScore = score;
        } else if (row == 3) {
            score = firstScore;                 // a tie: the earlier upload ranks first
        }
        seed.upload(USERS[user].name, score, false);
    }
    return seed.write();
}

bool OnlineSeed::write(const std::string& root, int* fileCount) {
    const std::filesystem::path folder = std::filesystem::path(root) / "Assets" / "GameData" / "Online";
    std::vector<POnlineText::User> users;
    for (const User& user : USERS) {
        users.push_back({user.name, user.persona, user.isFriend});
    }
    if (!writeContentFile(folder / "users.tsv", POnlineText::writeUsers(users))) {
        return false;
    }
    (*fileCount)++;
    for (int level = 0; level < LEVEL_COUNT; level++) {
        for (int mode = 0; mode < cSteamLeaderboard::MODE_COUNT; mode++) {
            for (int difficulty = 0; difficulty < cSteamLeaderboard::DIFFICULTY_COUNT; difficulty++) {
                char name[cSteamLeaderboard::BOARD_NAME_SIZE];
                if (!cSteamLeaderboard::FormatBoardName(level, mode, difficulty, name) ||
                    !writeContentFile(folder / "leaderboards" / (std::string(name) + ".tsv"),
                                      boardRows(level, mode, difficulty))) {
                    return false;
                }
                (*fileCount)++;
            }
        }
    }
    return true;
}

} // namespace VRDX::Tools
