#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/streams/PPathResolver.h"
#include "testing/streams/TempFolder.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using VRDX::Testing::TempFolder;

namespace {

std::string normalized(const char* path) {
    std::vector<char> out(strlen(path) + 1);
    EXPECT_EQ(PPathResolver::normalize(path, out.data(), out.size()), PE_NO_ERROR) << path;
    return out.data();
}

std::string resolved(const std::string& path) {
    std::vector<char> out(path.size() + 1);
    EXPECT_EQ(PPathResolver::resolve(path.c_str(), out.data(), out.size()), PE_NO_ERROR) << path;
    return out.data();
}

TEST(PPathResolverTest, NormalizeTurnsBackslashesAndDropsEmptyAndDotComponents) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"a.bin", "a.bin"},
        {"Assets\\GameData\\zombies.vrdx", "Assets/GameData/zombies.vrdx"},
        {"/tmp//data\\\\a.bin", "/tmp/data/a.bin"},
        {"./a/./b/.", "a/b"},
        {".\\a", "a"},
        {"\\\\share\\dir", "/share/dir"},
        {"/", "/"},
        {"/./", "/"},
        {"a/../b", "a/../b"},                   // parents are left to the file system
        {".hidden/..x/.", ".hidden/..x"},
        {"C:/data\\a.bin", "C:/data/a.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalized(c.path), c.expected) << c.path;
    }
}

TEST(PPathResolverTest, OutputTooSmallOrNullIsReported) {
    char out[8];
    EXPECT_EQ(PPathResolver::normalize("abcdefgh", out, sizeof(out)), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PPathResolver::normalize("abcdefg", out, sizeof(out)), PE_NO_ERROR);
    EXPECT_EQ(PPathResolver::normalize("/", out, 1), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PPathResolver::normalize("", out, 0), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PPathResolver::resolve(nullptr, out, sizeof(out)), PE_NULL_POINTER);
    EXPECT_EQ(PPathResolver::resolve("a", nullptr, 4), PE_NULL_POINTER);
    EXPECT_EQ(PPathResolver::resolve("abcdefghij", out, sizeof(out)), PE_INSUFFICIENT_DATA);
}

class PPathResolverFolderTest : public ::testing::Test {
protected:
    void TearDown() override { PPathResolver::clearCache(); }

    TempFolder folder;
};

TEST_F(PPathResolverFolderTest, ComponentsMatchWithoutRegardToCase) {
    folder.write("Assets/GameData/Zombies.vrdx", "z");
    const std::string& root = folder.path;
    const struct {
        std::string asked;
        std::string expected;
    } cases[] = {
        {root + "/Assets/GameData/Zombies.vrdx", root + "/Assets/GameData/Zombies.vrdx"},
        {root + "\\ASSETS\\GAMEDATA\\zombies.VRDX", root + "/Assets/GameData/Zombies.vrdx"},
        {root + "/assets/./gamedata//ZOMBIES.vrdx", root + "/Assets/GameData/Zombies.vrdx"},
        // From the first component that matches nothing, the rest stays as asked.
        {root + "/ASSETS/Missing/ZOMBIES.vrdx", root + "/Assets/Missing/ZOMBIES.vrdx"},
        {root + "/assets/gamedata/New.vrdx", root + "/Assets/GameData/New.vrdx"},
        {root + "/assets/gamedata/zombies.vrdx.gz", root + "/Assets/GameData/zombies.vrdx.gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolved(c.asked), c.expected) << c.asked;
    }
}

TEST_F(PPathResolverFolderTest, RelativePathsResolveAgainstTheCurrentFolder) {
    folder.write("Data/Level.txt", "x");
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    EXPECT_EQ(resolved("DATA\\level.TXT"), "Data/Level.txt");
    EXPECT_EQ(resolved("./data/LEVEL.txt"), "Data/Level.txt");
}

// Several entries equal without regard to case: the first in byte order, whatever the listing order.
TEST_F(PPathResolverFolderTest, AmongSeveralMatchesTheFirstInByteOrderWins) {
    folder.write("readme", "3");
    folder.write("README", "1");
    folder.write("ReadMe", "2");
    EXPECT_EQ(resolved(folder.path + "/rEADME"), folder.path + "/README");
    EXPECT_EQ(resolved(folder.path + "/ReadMe"), folder.path + "/ReadMe");    // an exact name wins
}

// A cached listing is not trusted once the folder changed, nor after forgetFolderOf.
TEST_F(PPathResolverFolderTest, CachedListingsFollowTheFolder) {
    std::string asked = folder.path + "/LATE.BIN";
    EXPECT_EQ(resolved(asked), asked);          // lists the folder: no match
    folder.write("Late.bin", "1");
    // Time stamps are coarse: give the folder a time of its own so that the change is visible.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.path.c_str(), times, 0), 0);
    EXPECT_EQ(resolved(asked), folder.path + "/Late.bin");

    std::string other = folder.path + "/OTHER.BIN";
    EXPECT_EQ(resolved(other), other);
    folder.write("Other.bin", "2");
    ASSERT_EQ(utimensat(AT_FDCWD, folder.path.c_str(), times, 0), 0);   // the cached time again
    EXPECT_EQ(resolved(other), other);          // the stale listing is still believed
    PPathResolver::forgetFolderOf((folder.path + "/Other.bin").c_str());
    EXPECT_EQ(resolved(other), folder.path + "/Other.bin");
}

// More folders than the cache keeps: the oldest listings go and are read again when asked for.
TEST_F(PPathResolverFolderTest, ListingsBeyondTheCacheLimitAreReadAgain) {
    const int folders = 150;
    for (int i = 0; i < folders; i++) {
        folder.write(join("Dir", i, "/File.bin"), "x");
    }
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < folders; i++) {
            std::string base = folder.path + "/Dir" + std::to_string(i);
            EXPECT_EQ(resolved(folder.path + "/dir" + std::to_string(i) + "/FILE.BIN"), base + "/File.bin");
        }
    }
}

} // namespace
