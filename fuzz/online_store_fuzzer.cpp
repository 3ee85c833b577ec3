// Reads the input as one of the online store's files: the first byte picks users.tsv (0), achievements (1)
// or a leaderboard (2); the rest is the file. A file that reads holds only valid names and personas, in
// rank order for a board with no user twice, and writes back to text that reads to the same text again;
// an upload and its undo leave a board as it was. A file that fails names a line within the text.

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/online/POnlineBoard.h"
#include "platform/online/POnlineText.h"

using namespace VRDX;

static int lineCount(const char* text, size_t size) {
    int lines = 0;
    for (size_t i = 0; i < size; i++) {
        lines += text[i] == '\n';
    }
    return lines + 1;
}

static void checkFault(bool read, const POnlineText::Fault& fault, const char* text, size_t size) {
    if (!read) {
        Fuzz::check(fault.line >= 0 && fault.line <= lineCount(text, size));
        Fuzz::check(fault.reason != nullptr && fault.reason[0] != 0);
    }
}

static void users(const char* text, size_t size) {
    std::vector<POnlineText::User> read;
    POnlineText::Fault fault;
    const bool taken = POnlineText::readUsers(text, size, &read, &fault);
    checkFault(taken, fault, text, size);
    if (!taken) {
        Fuzz::check(read.empty());
        return;
    }
    std::set<std::string> names;
    for (const POnlineText::User& user : read) {
        Fuzz::check(POnlineText::isUserName(user.name.data(), user.name.size()));
        Fuzz::check(POnlineText::isPersona(user.persona.data(), user.persona.size()));
        Fuzz::check(names.insert(user.name).second);
    }
    const std::string written = POnlineText::writeUsers(read);
    std::vector<POnlineText::User> again;
    Fuzz::check(POnlineText::readUsers(written.data(), written.size(), &again, &fault));
    Fuzz::check(POnlineText::writeUsers(again) == written);
}

static void achievements(const char* text, size_t size) {
    std::vector<std::string> read;
    POnlineText::Fault fault;
    const bool taken = POnlineText::readAchievements(text, size, &read, &fault);
    checkFault(taken, fault, text, size);
    if (!taken) {
        return;
    }
    std::set<std::string> names;
    for (const std::string& name : read) {
        Fuzz::check(POnlineText::isAchievementName(name.c_str()) && names.insert(name).second);
    }
    const std::string written = POnlineText::writeAchievements(read);
    std::vector<std::string> again;
    Fuzz::check(POnlineText::readAchievements(written.data(), written.size(), &again, &fault));
    Fuzz::check(again == read);
}

static void board(const char* text, size_t size) {
    POnlineBoard rows;
    POnlineText::Fault fault;
    const bool taken = rows.read(std::string(text, size), &fault);
    checkFault(taken, fault, text, size);
    if (!taken) {
        Fuzz::check(rows.getCount() == 0);
        return;
    }
    std::set<std::string> names;
    for (size_t i = 0; i < rows.getCount(); i++) {
        const POnlineBoard::Row& row = rows.getRow(i);
        const std::string_view name = rows.getName(row);
        Fuzz::check(POnlineText::isUserName(name.data(), name.size()));
        Fuzz::check(names.insert(std::string(name)).second);
        if (i > 0) {
            const POnlineBoard::Row& above = rows.getRow(i - 1);
            Fuzz::check(above.score > row.score || (above.score == row.score && above.order <= row.order));
        }
    }
    const std::string written = rows.write();
    POnlineBoard again;
    Fuzz::check(again.read(written, &fault));
    Fuzz::check(again.write() == written);

    // An upload of the first row's user (or a new one) and its undo.
    const std::string user = rows.getCount() != 0 ? std::string(rows.getName(rows.getRow(0))) : "fuzz";
    const POnlineBoard::Upload upload = rows.upload(user, (int32_t)size - 100, (size & 1) != 0);
    Fuzz::check(upload.newRank >= 1 && (size_t)upload.newRank <= rows.getCount());
    rows.undo(upload);
    Fuzz::check(rows.write() == written);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const char* text = (const char*)data + 1;
    switch (data[0] % 3) {
    case 0:
        users(text, size - 1);
        break;
    case 1:
        achievements(text, size - 1);
        break;
    default:
        board(text, size - 1);
        break;
    }
    return 0;
}
