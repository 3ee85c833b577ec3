/*
 * Checks whole-file reading, atomic writing and the clean-up of left-over new files against real
 * files in temporary folders. Tests of writing look at the target's content and also list its
 * folder, because a stray new file would not show in the content. Failures are provoked with real
 * conditions, such as missing folders, a folder in the target's place and a lowered file-size
 * limit. The clean-up test sets file times back by an hour to place them before the start of the
 * test process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/streams/PTemporaryName.h"
#include "platform/files/PWholeFile.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;
using VRDX::Testing::TempFolder;

namespace {

// Sorted because a directory iterator gives entries in no set order. The order is by byte value,
// so capitals come before small letters in the expected lists.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PWholeFileTest, ReadsThroughAnySpellingOfThePath) {
    TempFolder folder;
    folder.write("Assets/GameData/Strings/English.lng", "twelve bytes");
    const std::string root = folder.path + "/";
    // The spellings vary the separator, the letter case and both together; the first is the name
    // as it is on disk.
    const char* spellings[] = {
        "Assets/GameData/Strings/English.lng",
        "Assets\\GameData\\Strings\\english.lng",
        "ASSETS/GAMEDATA/STRINGS/ENGLISH.LNG",
        "assets\\gamedata/strings\\ENGLISH.lng",
    };
    for (const char* spelling : spellings) {
        // Zero-filled and longer than the 12 bytes of the file, so the text read into it ends in a
        // zero for the string comparison.
        char buffer[32] = {};
        size_t bytes = 0;
        EXPECT_EQ(
            PWholeFile::read((root + spelling).c_str(), PFileKind::TEXT, buffer, sizeof(buffer), &bytes),
            PE_NO_ERROR)
            << spelling;
        EXPECT_EQ(bytes, 12u) << spelling;
        EXPECT_STREQ(buffer, "twelve bytes") << spelling;
    }
}

TEST(PWholeFileTest, NeverWritesPastTheCapacity) {
    TempFolder folder;
    const std::string path = folder.write("data.bin", "0123456789");
    // Around a file of 10 bytes: an exact fit, one byte to spare, one byte short, and no room.
    const struct {
        size_t capacity;
        PResult result;
    } cases[] = {{10, PE_NO_ERROR}, {11, PE_NO_ERROR}, {9, PE_OUT_OF_RANGE}, {0, PE_OUT_OF_RANGE}};
    for (const auto& c : cases) {
        // The buffer is larger than every capacity tried, so a write past the capacity would show
        // as a changed '#' and not run off the end.
        std::vector<char> buffer(16, '#');
        // A value no read here would give, to show that a refused read leaves the count alone.
        size_t bytes = 99;
        EXPECT_EQ(PWholeFile::read(path.c_str(), PFileKind::GAME_DATA, buffer.data(), c.capacity, &bytes),
                  c.result)
            << c.capacity;
        if (c.result == PE_NO_ERROR) {
            EXPECT_EQ(bytes, 10u);
            EXPECT_EQ(std::string(buffer.data(), 10), "0123456789");
        } else {
            EXPECT_EQ(bytes, 99u);
            EXPECT_EQ(std::string(buffer.data(), 10), "##########") << "a refused read wrote " << c.capacity;
        }
        // The six bytes after the content must stay untouched, also with capacity 11, where the
        // reader was allowed one of them.
        EXPECT_EQ(std::string(buffer.data() + 10, 6), "######");
    }
}

TEST(PWholeFileTest, OpenGivesTheSizeBeforeAnythingIsRead) {
    TempFolder folder;
    folder.write("empty", "");
    folder.write("sub/file", "abc");
    PWholeFile file;
    // The object is used for one open after another without a close between, which relies on open
    // closing the former file.
    EXPECT_EQ(file.open((folder.path + "/SUB/FILE").c_str(), PFileKind::OTHER), PE_NO_ERROR);
    EXPECT_EQ(file.getSize(), 3u);
    char buffer[3];
    EXPECT_EQ(file.readAll(buffer, sizeof(buffer)), PE_NO_ERROR);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    EXPECT_EQ(file.open((folder.path + "/empty").c_str(), PFileKind::OTHER), PE_NO_ERROR);
    EXPECT_EQ(file.getSize(), 0u);
    // A null buffer is accepted here because there is nothing to store.
    EXPECT_EQ(file.readAll(nullptr, 0), PE_NO_ERROR);

    // The third path uses a regular file as a folder and counts as missing; the fourth opens a
    // folder, which is refused as no regular file.
    const struct {
        std::string path;
        PResult result;
    } failures[] = {
        {folder.path + "/missing", PE_FILE_NOT_FOUND},
        {folder.path + "/missing/file", PE_FILE_NOT_FOUND},
        {folder.path + "/empty/file", PE_FILE_NOT_FOUND},
        {folder.path + "/sub", PE_ACCESS_DENIED},
        {"", PE_FILE_NOT_FOUND},
    };
    for (const auto& failure : failures) {
        EXPECT_EQ(file.open(failure.path.c_str(), PFileKind::OTHER), failure.result) << failure.path;
        // The empty file was still open before the first of these, so this also shows that a
        // failed open drops the former file.
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.getSize(), 0u);
    }
    EXPECT_EQ(file.open(nullptr, PFileKind::OTHER), PE_NULL_POINTER);
    EXPECT_EQ(file.readAll(buffer, sizeof(buffer)), PE_NOT_INITIALIZED);
}

TEST(PWholeFileTest, WriteCreatesAndReplacesWithNothingLeftBeside) {
    TempFolder folder;
    const std::string path = folder.path + "/save.dat";
    ASSERT_EQ(PWholeFile::write(path.c_str(), "first", 5), PE_NO_ERROR);
    EXPECT_EQ(folder.read("save.dat"), "first");
    // The second write replaces a file made with the default mode, so the check below shows that
    // the new mode wins over the old file's bits.
    ASSERT_EQ(PWholeFile::write(path.c_str(), "second", 6, 0600), PE_NO_ERROR);
    EXPECT_EQ(folder.read("save.dat"), "second");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // Null data with size 0 is a valid request and leaves an empty file.
    ASSERT_EQ(PWholeFile::write(path.c_str(), nullptr, 0), PE_NO_ERROR);
    EXPECT_EQ(folder.read("save.dat"), "");
    EXPECT_EQ(folderEntries(folder.path), std::vector<std::string>{"save.dat"});
}

TEST(PWholeFileTest, WriteFindsTheExistingFileWhateverItsCase) {
    TempFolder folder;
    folder.write("Saves/Game.sav", "old");
    const std::string spelled = folder.path + "\\SAVES\\GAME.SAV";
    // Had the path not been matched to the existing name, the write would have failed on the
    // missing folder or left a second file beside the old one.
    ASSERT_EQ(PWholeFile::write(spelled.c_str(), "new", 3), PE_NO_ERROR);
    EXPECT_EQ(folder.read("Saves/Game.sav"), "new");
    EXPECT_EQ(folderEntries(folder.path + "/Saves"), std::vector<std::string>{"Game.sav"});
    // A file the folder did not have a moment ago is found at once.
    ASSERT_EQ(PWholeFile::write((folder.path + "/Saves/Other.sav").c_str(), "x", 1), PE_NO_ERROR);
    char byte = 0;
    // The name is spelled in another case, so it has to be matched against the folder's entries
    // and a stale listing would miss it. The null last argument shows that the count is optional.
    EXPECT_EQ(
        PWholeFile::read((folder.path + "/saves/OTHER.SAV").c_str(), PFileKind::SAVE, &byte, 1, nullptr),
        PE_NO_ERROR);
    EXPECT_EQ(byte, 'x');
}

TEST(PWholeFileTest, WriteIntoAMissingFolderOrOverAFolderFails) {
    TempFolder folder;
    folder.write("taken/inner", "keep");
    EXPECT_EQ(PWholeFile::write((folder.path + "/nowhere/file").c_str(), "x", 1), PE_FILE_NOT_FOUND);
    // Here the new file is created and filled before the rename onto a folder fails, so the
    // listing below also proves that it was removed.
    EXPECT_EQ(PWholeFile::write((folder.path + "/taken").c_str(), "x", 1), PE_ACCESS_DENIED);
    EXPECT_EQ(folder.read("taken/inner"), "keep");
    EXPECT_EQ(folderEntries(folder.path), std::vector<std::string>{"taken"});
    EXPECT_EQ(PWholeFile::write(nullptr, "x", 1), PE_NULL_POINTER);
    // Refused by the argument check, before the path is resolved or a file made.
    EXPECT_EQ(PWholeFile::write((folder.path + "/file").c_str(), nullptr, 1), PE_NULL_POINTER);
}

// A disk that fills up half way through: the file-size limit makes the write fail as a full disk would,
// also for a user the permission bits do not stop.
TEST(PWholeFileTest, FailedWriteKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.write("save.dat", "the old save");
    // 1048576 bytes against a limit of 4096: the write gets some of its bytes out before it fails.
    const std::string big(1 << 20, 'n');
    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered, because a process may raise that again up to the hard limit
    // without privileges.
    limited.rlim_cur = 4096;
    // By default this signal ends the process; ignored, it lets the write return an error instead.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const PResult result = PWholeFile::write(path.c_str(), big.data(), big.size());
    // The limit and handler are put back before any check, so that a failed expectation cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(folder.read("save.dat"), "the old save");
    EXPECT_EQ(folderEntries(folder.path), std::vector<std::string>{"save.dat"});
}

// The one name shape of an atomic write's new file: the target's name, ".vrdx-new-" and six letters or digits;
// anything else a user may keep beside a save is no temporary.
TEST(PWholeFileTest, TemporaryNamesMatchExactlyOneShape) {
    // The last row shows that a bare entry name is expected: a well-formed name with a folder
    // before it does not match.
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {"GRX.SAV.vrdx-new-Ab12Cd", true},
        {"GRX.SAV.vrdx-new-abcdef", true},   // one letter case
        {"GRX.SAV.vrdx-new-ABCDEF", true},
        {"GRX.SAV.vrdx-new-012345", true},
        {"x.vrdx-new-000000", true},
        {".vrdx-new-Ab12Cd", false},         // no target name before it
        {"GRX.SAV.vrdx-new-Ab12C", false},   // five
        {"GRX.SAV.vrdx-new-Ab12Cde", false}, // seven
        {"GRX.SAV.vrdx-new-Ab_2Cd", false},
        {"GRX.SAV.vrdx-new-Ab 2Cd", false},
        {"GRX.SAV.vrdx-old-Ab12Cd", false},
        {"GRX.SAV.VRDX-NEW-Ab12Cd", false},  // the marker is exact, not case-folded
        {"GRX.SAV.Ab12Cd", false},           // the old mkstemp shape
        {"GRX.SAV.damaged", false},
        {"notes.backup", false},
        {"GRX.SAV", false},
        {"", false},
        {"dir/GRX.SAV.vrdx-new-Ab12Cd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PWholeFile::isTemporaryName(c.name), c.temporary) << c.name;
    }
    EXPECT_FALSE(PWholeFile::isTemporaryName(nullptr));
}

// Both atomic writers make their new file under the one shape the clean-up looks for.
TEST(PWholeFileTest, EveryAtomicWriterNamesItsNewFileInTheOneShape) {
    TempFolder folder;
    const std::string target = folder.path + "/GRX.SAV";
    // Holds the target, the suffix and the terminating zero. Only the target is copied in; create
    // puts its suffix behind the given length, so the same buffer serves all three rounds.
    std::vector<char> path(target.size() + PTemporaryName::SUFFIX_LENGTH + 1);
    memcpy(path.data(), target.data(), target.size());
    std::vector<std::string> made;
    for (int i = 0; i < 3; i++) {
        const int file = PTemporaryName::create(path.data(), target.size(), 0600);
        ASSERT_GE(file, 0);
        // Closed but not deleted, so the name stays taken while the next one is chosen.
        close(file);
        made.push_back(std::filesystem::path(path.data()).filename().string());
        EXPECT_TRUE(PWholeFile::isTemporaryName(made.back().c_str())) << made.back();
    }
    EXPECT_EQ(folderEntries(folder.path).size(), 3u) << "each create takes a free name";

    TempFolder other;
    {
        // The inner block ends the handle's life without a commit, and the new file has to be
        // looked at before that.
        PStreamHandle stream(PFileStream::createReplacement("save.vrdx", ("file:" + other.path).c_str()));
        ASSERT_TRUE(stream);
        const std::vector<std::string> names = folderEntries(other.path);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(PWholeFile::isTemporaryName(names[0].c_str())) << names[0];
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(names[0].rfind("save.vrdx.", 0), 0u) << names[0];
    }
    EXPECT_TRUE(folderEntries(other.path).empty()) << "a replacement closed without commit removes its new file";
}

// The new files of writes that never ended are removed once their time is before this program's start; a
// file of the same shape written since, and anything of another shape, stay.
TEST(PWholeFileTest, StaleTemporariesAreRemoved) {
    TempFolder folder;
    // Sets the access and change times an hour back, on a link itself and not on its target. A
    // failed assertion leaves only this lambda, not the test.
    const auto age = [&](const std::string& name) {
        const struct timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder.path + "/" + name).c_str(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
    };
    folder.write("GRX.SAV", "the save");
    // Just the first two names have the full shape; the others are as old, so their names alone
    // must save them.
    for (const char* name : {"GRX.SAV.vrdx-new-Ab12Cd", "users.tsv.vrdx-new-z9yq0w", "GRX.SAV", "notes.backup",
                             "GRX.SAV.damaged", "GRX.SAV.Ab12Cd", "GRX.SAV.vrdx-new-Ab12C"}) {
        folder.write(name, "bytes");
        age(name);
    }
    // Not aged: its time lies after the start of this process, which must keep it although its
    // name matches.
    folder.write("GRX.SAV.vrdx-new-Fresh1", "being written now");
    // The folder and the link below have matching names and old times, so only their kind keeps
    // them.
    std::filesystem::create_directory(folder.path + "/folder.vrdx-new-AAAAAA");
    age("folder.vrdx-new-AAAAAA");
    std::filesystem::create_symlink("GRX.SAV", folder.path + "/link.vrdx-new-BBBBBB");
    age("link.vrdx-new-BBBBBB");

    VRDX::Testing::PrintCapture capture;
    EXPECT_EQ(PWholeFile::removeStaleTemporaries(folder.path.c_str()), 2u);
    EXPECT_EQ(folderEntries(folder.path),
              (std::vector<std::string>{"GRX.SAV", "GRX.SAV.Ab12Cd", "GRX.SAV.damaged", "GRX.SAV.vrdx-new-Ab12C",
                                        "GRX.SAV.vrdx-new-Fresh1", "folder.vrdx-new-AAAAAA", "link.vrdx-new-BBBBBB",
                                        "notes.backup"}));
    EXPECT_NE(capture.output.find("GRX.SAV.vrdx-new-Ab12Cd: removed"), std::string::npos) << capture.output;
    // A folder that cannot be opened counts as having nothing to remove.
    EXPECT_EQ(PWholeFile::removeStaleTemporaries((folder.path + "/missing").c_str()), 0u);
}

} // namespace
