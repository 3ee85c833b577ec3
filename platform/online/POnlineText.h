#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VRDX {

/*
===============================================================================

    POnlineText

    The text files of the local online store and the names that may
    appear in them. Every file is lines of fields separated by one tab,
    each line ended by '\n' ("\r\n" is read too). Empty lines and lines
    that start with '#' are skipped. A file that is not empty must end
    with '\n': a last line without one is a cut file.

        users.tsv                  user, persona, friend flag (0 or 1)
        achievements               one achievement name a line
        leaderboards/<board>.tsv   user, score, upload order (POnlineBoard)

    Names:
        user          [A-Za-z0-9._-], 1 to 64 bytes
        board         [a-z0-9_], 1 to 127 bytes (it becomes a file name)
        remote file   [A-Za-z0-9._-], 1 to 255 bytes, not "." or ".."
        achievement   [A-Za-z0-9_], 1 to 127 bytes
        persona       UTF-8 without control characters, 1 to 255 bytes

    A reader answers false at the first fault, with its line (1-based;
    0 for the file as a whole) and a short reason; it takes nothing from
    a file that fails. Numbers are plain decimal: an optional '-' for
    scores, then 1 to 20 digits, within the field's type.

===============================================================================
*/
class POnlineText {
public:
    static const size_t MAX_USER_NAME = 64;
    static const size_t MAX_BOARD_NAME = 127;
    static const size_t MAX_REMOTE_NAME = 255;
    static const size_t MAX_ACHIEVEMENT_NAME = 127;
    static const size_t MAX_PERSONA = 255;

    struct User {
        std::string name;
        std::string persona;
        bool isFriend;
    };

    struct Fault {
        int line = 0;
        const char* reason = "";
    };

    static bool isUserName(const char* text, size_t length);
    static bool isBoardName(const char* name);          // null-terminated
    static bool isRemoteName(const char* name);
    static bool isAchievementName(const char* name);
    static bool isPersona(const char* text, size_t length);

    static bool parseInt32(const char* text, size_t length, int32_t* value);
    static bool parseUint64(const char* text, size_t length, uint64_t* value);

    // users.tsv: a user named twice is a fault.
    static bool readUsers(const char* text, size_t size, std::vector<User>* users, Fault* fault);
    static std::string writeUsers(const std::vector<User>& users);

    // achievements: a name given twice counts once.
    static bool readAchievements(const char* text, size_t size, std::vector<std::string>* names,
                                 Fault* fault);
    static std::string writeAchievements(const std::vector<std::string>& names);
};

/*
===============================================================================

    POnlineLineReader

    Walks the lines of a store file that carry fields, splitting each on
    tabs. next answers false at the end of the text or at a fault (then
    failed() is true and fault() says where and why).

        POnlineLineReader lines(text, size);
        POnlineLineReader::Field fields[3];
        while (lines.next(fields, 3)) { ... }
        if (lines.failed()) { ... }

===============================================================================
*/
class POnlineLineReader {
public:
    struct Field {
        const char* text;
        size_t length;
    };

    // linesBefore: the number of lines before text, when it starts inside a file.
    POnlineLineReader(const char* text, size_t size, int linesBefore = 0)
        : mAt(text), mEnd(text + size), mLine(linesBefore) {}

    // The next line of exactly count fields.
    bool next(Field* fields, int count);
    // Marks the current line as faulty.
    bool fail(const char* reason);

    bool failed() const { return mFailed; }
    const POnlineText::Fault& fault() const { return mFault; }
    int line() const { return mLine; }
    const char* position() const { return mAt; }   // where the next line starts

private:
    const char* mAt;
    const char* mEnd;
    int mLine;
    bool mFailed = false;
    POnlineText::Fault mFault;
};

} // namespace VRDX
