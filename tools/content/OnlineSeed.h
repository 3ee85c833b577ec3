#pragma once

#include <cstdint>
#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    OnlineSeed

    Writes the seed of the local online store under
    Assets/GameData/Online/: users.tsv (twelve players, four of them the
    user's friends, one with a persona name of 80 bytes of UTF-8) and a
    board file for each mode and difficulty of the first three levels,
    named as the leaderboards name them. Each board holds eight to twelve
    rows in rank order, two of them tied. The local store copies a seed
    file the first time it lacks it.

===============================================================================
*/
class OnlineSeed {
public:
    static const int USER_COUNT = 12;
    static const int LEVEL_COUNT = 3;
    struct User {
        const char* name;
        const char* persona;
        bool isFriend;
    };
    static const User USERS[USER_COUNT];
    static const int LONG_PERSONA = 4;          // the user whose persona has 80 bytes

    // The rows of a board, as the file holds them ("user\tscore\torder\n" in rank order).
    static std::string boardRows(int level, int mode, int difficulty);

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
