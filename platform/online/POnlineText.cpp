/*
 * Checks names and turns the store's tab-separated text into users and achievements and back. The
 * readers pull rows from a POnlineLineReader, test each field and report a bad one through fail,
 * which ends their loop and keeps the line and reason. Rows gather in a local vector and reach the
 * caller only when the whole text was good. The name checks share allOf, which bounds the length
 * and tests each character.
 */
#include "platform/online/POnlineText.h"

#include <cstring>
#include <unordered_set>

namespace VRDX {

// Plain ASCII ranges rather than isalnum, so the answer does not depend on the locale and bytes
// above 0x7F are refused.
static bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

static bool allOf(const char* text, size_t length, size_t maximum, bool (*accept)(char)) {
    if (text == nullptr || length == 0 || length > maximum) {
        return false;
    }
    for (size_t i = 0; i < length; i++) {
        if (!accept(text[i])) {
            return false;
        }
    }
    return true;
}

static bool userCharacter(char c) {
    return isLetterOrDigit(c) || c == '.' || c == '_' || c == '-';
}

// Upper case is left out, so no two board names can differ only by case, and neither a dot nor a
// slash can enter the file name built from one.
static bool boardCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

static bool achievementCharacter(char c) {
    return isLetterOrDigit(c) || c == '_';
}

bool POnlineText::isUserName(const char* text, size_t length) {
    return allOf(text, length, MAX_USER_NAME, userCharacter);
}

bool POnlineText::isBoardName(const char* name) {
    // strnlen looks at one character more than is allowed: a name that is too long measures
    // MAX_BOARD_NAME + 1 and allOf refuses it, without scanning the rest.
    return name != nullptr && allOf(name, strnlen(name, MAX_BOARD_NAME + 1), MAX_BOARD_NAME, boardCharacter);
}

bool POnlineText::isRemoteName(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const size_t length = strnlen(name, MAX_REMOTE_NAME + 1);
    // Both consist of accepted characters but name folders, so they have to be refused by
    // themselves.
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
        return false;
    }
    return allOf(name, length, MAX_REMOTE_NAME, userCharacter);
}

bool POnlineText::isAchievementName(const char* name) {
    return name != nullptr &&
           allOf(name, strnlen(name, MAX_ACHIEVEMENT_NAME + 1), MAX_ACHIEVEMENT_NAME, achievementCharacter);
}

// Accepts well-formed UTF-8 without ASCII control characters. That rules out tab and newline,
// which would split the row in users.tsv.
bool POnlineText::isPersona(const char* text, size_t length) {
    if (text == nullptr || length == 0 || length > MAX_PERSONA) {
        return false;
    }
    const uint8_t* at = (const uint8_t*)text;
    const uint8_t* end = at + length;
    while (at < end) {
        const uint8_t lead = *at;
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) {
                return false;
            }
            at++;
            continue;
        }
        int extra;
        uint32_t code;
        uint32_t least;
        // The lead byte gives the number of bytes that follow, its own payload bits, and the
        // smallest code that needs this length. C0, C1 and F5 upward begin no valid sequence and
        // fall through to the refusal, as does a stray continuation byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1Fu, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0Fu, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        // The lead and its extra bytes must all lie before end: with extra 2 and 2 bytes left the
        // character is cut, with 3 left it fits.
        if (end - at <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; i++) {
            if ((at[i] & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits. C3 A9 starts with 3, and 3 << 6 | 0x29 gives
            // 0xE9.
            code = (code << 6) | (at[i] & 0x3Fu);
        }
        // Refuses codes written longer than needed (E0 80 80 gives 0, below 0x800), codes past the
        // end of Unicode (F4 90 80 80 gives 0x110000) and UTF-16 surrogates.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        at += extra + 1;
    }
    return true;
}

bool POnlineText::parseUint64(const char* text, size_t length, uint64_t* value) {
    // UINT64_MAX has 20 digits. Leading zeros count towards the length too.
    if (length == 0 || length > 20) {
        return false;
    }
    uint64_t result = 0;
    for (size_t i = 0; i < length; i++) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        const uint64_t digit = (uint64_t)(c - '0');
        // Tests before multiplying, as the product could wrap. After 1844674407370955161 a digit 5
        // passes and gives UINT64_MAX, while a 6 lowers the limit to 1844674407370955160 and is
        // refused.
        if (result > (UINT64_MAX - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

bool POnlineText::parseInt32(const char* text, size_t length, int32_t* value) {
    const bool negative = length > 0 && text[0] == '-';
    uint64_t magnitude;
    if (!parseUint64(text + (negative ? 1 : 0), length - (negative ? 1 : 0), &magnitude)) {
        return false;
    }
    // The negative side reaches one further: 2147483648 is accepted only after a minus sign. A
    // lone "-" has failed above, as no digits were left.
    if (magnitude > (negative ? (uint64_t)INT32_MAX + 1 : (uint64_t)INT32_MAX)) {
        return false;
    }
    *value = negative ? (int32_t)(0 - magnitude) : (int32_t)magnitude;
    return true;
}

// Keeps the first fault only. Moving to the end makes the following next() return false, so a
// reader's loop stops by itself; the false result lets next() return this call directly.
bool POnlineLineReader::fail(const char* reason) {
    if (!mFailed) {
        mFailed = true;
        mFault.line = mLine;
        mFault.reason = reason;
    }
    mAt = mEnd;
    return false;
}

// The fields point into the caller's text and are not copied, so they last only as long as it
// does. For count 3, "ann\tAnn\t1" has two tabs: fields 0 and 1 are stored at the tabs and field 2
// at the end of the line.
bool POnlineLineReader::next(Field* fields, int count) {
    // One pass over each line's bytes: tabs split it, a zero byte fails it, '\n' ends it.
    while (!mFailed && mAt < mEnd) {
        mLine++;
        const char* begin = mAt;
        const char* at = begin;
        const char* field = begin;
        int found = 0;
        for (; at < mEnd; at++) {
            const char c = *at;
            if (c == '\n') {
                break;
            }
            if (c == '\t') {
                // Surplus fields are counted but not stored, so the array is not overrun and the
                // count can still be reported as too high.
                if (found < count) {
                    fields[found] = {field, (size_t)(at - field)};
                }
                found++;
                field = at + 1;
            } else if (c == 0) {
                return fail("a zero byte: not a text file");
            }
        }
        if (at == mEnd) {
            return fail("the last line has no end: the file is cut");
        }
        mAt = at + 1;
        // Drops the '\r' of a Windows line end. The first test keeps at[-1] inside the current
        // field when that is empty.
        const char* end = at > field && at[-1] == '\r' ? at - 1 : at;
        if (end == begin || *begin == '#') {
            continue;
        }
        if (found + 1 != count) {
            return fail(found + 1 > count ? "too many fields" : "too few fields");
        }
        fields[found] = {field, (size_t)(end - field)};
        return true;
    }
    return false;
}

bool POnlineText::readUsers(const char* text, size_t size, std::vector<User>* users, Fault* fault) {
    std::vector<User> read;
    std::unordered_set<std::string> named;
    POnlineLineReader lines(text, size);
    POnlineLineReader::Field fields[3];
    while (lines.next(fields, 3)) {
        if (!isUserName(fields[0].text, fields[0].length)) {
            lines.fail("not a user name");
        } else if (!isPersona(fields[1].text, fields[1].length)) {
            lines.fail("not a persona name (UTF-8 text of 1 to 255 bytes)");
        } else if (fields[2].length != 1 || (fields[2].text[0] != '0' && fields[2].text[0] != '1')) {
            lines.fail("the friend flag is neither 0 nor 1");
        } else {
            User user{std::string(fields[0].text, fields[0].length),
                      std::string(fields[1].text, fields[1].length), fields[2].text[0] == '1'};
            // The row is still pushed after a repeated name, which does not matter: a failed read
            // discards the whole vector.
            if (!named.insert(user.name).second) {
                lines.fail("a user named twice");
            }
            read.push_back(std::move(user));
        }
    }
    if (lines.failed()) {
        *fault = lines.fault();
        return false;
    }
    *users = std::move(read);
    return true;
}

// Writes the row form that readUsers takes and checks nothing, so the names and personas must
// already satisfy isUserName and isPersona.
std::string POnlineText::writeUsers(const std::vector<User>& users) {
    std::string text;
    for (const User& user : users) {
        text += user.name + "\t" + user.persona + (user.isFriend ? "\t1\n" : "\t0\n");
    }
    return text;
}

bool POnlineText::readAchievements(const char* text, size_t size, std::vector<std::string>* names,
                                   Fault* fault) {
    std::vector<std::string> read;
    std::unordered_set<std::string> named;
    POnlineLineReader lines(text, size);
    POnlineLineReader::Field field;
    while (lines.next(&field, 1)) {
        std::string name(field.text, field.length);
        if (!isAchievementName(name.c_str()) || name.size() != field.length) {
            lines.fail("not an achievement name");
        } else if (named.insert(name).second) {
            read.push_back(std::move(name));
        }
    }
    if (lines.failed()) {
        *fault = lines.fault();
        return false;
    }
    *names = std::move(read);
    return true;
}

// Every name gets its own '\n', the last one too, because the line reader takes a last line
// without one for a cut file.
std::string POnlineText::writeAchievements(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + "\n";
    }
    return text;
}

} // namespace VRDX
