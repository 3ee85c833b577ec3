#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/database/tests/SceneLoadTest.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/registration/PEngineModules.h"
#include "testing/database/PTestDataObject.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// A data type whose values the XML writer has no text for: a value the writer refuses.
const PDataTypeInfo unwritable = {"unwritable", 4, 1, 4, DATA_TYPE_NULL, DATA_TYPE_NULL};

// Lowers the largest file size this process may write, as a full disk would stop the save; SIGXFSZ is
// ignored meanwhile, so the write fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }

private:
    struct rlimit saved;
    void (*previous)(int);
};

class SafeSaveTest : public SceneLoadTest {
protected:
    void SetUp() override {
        ASSERT_EQ(registerEngineModules(), PE_NO_ERROR);
        registerTestTypes();
        registerTestDataTypes();
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
    }

    // A database "level.vrdx" in the folder with count test objects of long names.
    PDatabase* makeLevel(uint32_t count, int32_t value) {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id =
            PDatabase::createDatabase("level.vrdx", ("file:" + temp.path).c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        PDatabase* database = PLinkResolver::findDatabase(id);
        for (uint32_t i = 0; i < count; i++) {
            const std::string name = join("a zombie with a long name ", i);
            database->createObject<PTestObject>(name.c_str(), nullptr)->value = value;
        }
        return database;
    }

    // The names in the folder: the saved file and anything a save left beside it.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TempFolder temp;
};

} // namespace

// A save that fails part-way, because the writer refuses a value or because a write fails (the process's file
// size limit stands in for a full disk), leaves the old file byte for byte and nothing beside it.
TEST_F(SafeSaveTest, AFailedSaveLeavesTheOldFileAsItWas) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        PDatabase* level = makeLevel(20, 1);
        ASSERT_EQ(saveDatabase(level->getId(), binary), PE_NO_ERROR);
        const std::string before = temp.read("level.vrdx");
        ASSERT_GT(before.size(), 100u);

        // Much more than the stream's buffer, so that bytes reach the new file before the failure.
        for (uint32_t i = 0; i < 3000; i++) {
            level->createObject<PTestObject>((join("more ", i)).c_str(), nullptr);
        }
        if (!binary) {
            PTestDataObject* refused = level->createObject<PTestDataObject>("refused", nullptr);
            ASSERT_TRUE(refused->setBlock(DATA_TYPE_INT, 4));
            refused->dataType = &unwritable;
            EXPECT_EQ(saveDatabase(level->getId(), binary), PE_UNKNOWN_ERROR);
            EXPECT_EQ(temp.read("level.vrdx"), before);
            EXPECT_EQ(folderEntries(), std::vector<std::string>{"level.vrdx"});
            refused->dataType = getDataTypeInfo(DATA_TYPE_INT);
        }
        {
            FileSizeLimit limit(4096);
            EXPECT_EQ(saveDatabase(level->getId(), binary), PE_RESOURCE_UNAVAILABLE);
        }
        EXPECT_EQ(temp.read("level.vrdx"), before);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"level.vrdx"});

        // Without the failure the same save replaces the file whole.
        ASSERT_EQ(saveDatabase(level->getId(), binary), PE_NO_ERROR);
        EXPECT_GT(temp.read("level.vrdx").size(), before.size());
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"level.vrdx"});
        ASSERT_EQ(PLinkResolver::deleteDatabase(level->getId()), PE_NO_ERROR);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((temp.path + "/level.vrdx").c_str(), &id, false, true), PE_NO_ERROR);
        EXPECT_NE(findObject("level.vrdx", "more 2999"), nullptr);
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        std::filesystem::remove(temp.path + "/level.vrdx");
    }
}

// What a save that the disk refuses answers, in a child process: a full disk (a small file system of its own,
// mounted in the child's own mount namespace), a folder the process may not write to, the file size limit.
// The answer is the file layer's reason, whatever layer saw the failure first, and the old file stays.
TEST_F(SafeSaveTest, AFailedWriteAnswersTheFileLayersReason) {
    enum Failure { FULL_DISK, READ_ONLY_FOLDER, FILE_SIZE_LIMIT };
    const struct {
        const char* name;
        Failure failure;
        PResult expected;
    } cases[] = {
        {"full disk", FULL_DISK, PE_RESOURCE_UNAVAILABLE},
        {"read-only folder", READ_ONLY_FOLDER, PE_WRITE_PROTECTED},
        {"file size limit", FILE_SIZE_LIMIT, PE_RESOURCE_UNAVAILABLE},
    };
    const int CANNOT_SET_UP = 200;
    const std::string folder = temp.path + "/disk";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(folder);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A small disk of the child's own, holding the old file, then filled up by the save.
            if (c.failure == FULL_DISK &&
                (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)) {
                _exit(CANNOT_SET_UP);
            }
            PResult result = PE_NO_ERROR;
            const PDatabaseKey id = PDatabase::createDatabase("level.vrdx", ("file:" + folder).c_str(), &result);
            PDatabase* level = PLinkResolver::findDatabase(id);
            level->createObject<PTestObject>("old", nullptr);
            if (saveDatabase(id, true) != PE_NO_ERROR) {
                _exit(CANNOT_SET_UP);
            }
            for (uint32_t i = 0; i < 3000; i++) {
                level->createObject<PTestObject>(("a zombie with a long name " + std::to_string(i)).c_str(),
                                                 nullptr);
            }
            if (c.failure == READ_ONLY_FOLDER) {
                // Without the capabilities that let the superuser write anywhere.
                __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct data[2] = {};
                if (chmod(folder.c_str(), 0500) != 0 || syscall(SYS_capget, &header, data) != 0) {
                    _exit(CANNOT_SET_UP);
                }
                for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                    data[capability / 32].effective &= ~(1u << (capability % 32));
                }
                if (syscall(SYS_capset, &header, data) != 0) {
                    _exit(CANNOT_SET_UP);
                }
            }
            if (c.failure == FILE_SIZE_LIMIT) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            result = saveDatabase(id, true);
            // The old file whole and nothing beside it.
            int entries = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
                entries++;
            }
            const bool kept = entries == 1 && std::filesystem::file_size(folder + "/level.vrdx") < 4096;
            _exit(kept ? (int)result : 100 + (int)result);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        chmod(folder.c_str(), 0700);
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == CANNOT_SET_UP) {
            printf("%s: this machine does not let a test make that failure\n", c.name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), (int)c.expected) << "100 and more: the old file was not kept";
    }
}

// The new file takes the old one's place: its permission bits stay, and a symbolic link stays a link to the
// file it named, which now holds the new bytes.
TEST_F(SafeSaveTest, AReplacedFileKeepsItsModeAndLinks) {
    PDatabase* level = makeLevel(3, 5);
    ASSERT_EQ(saveDatabase(level->getId(), true), PE_NO_ERROR);
    ASSERT_EQ(chmod((temp.path + "/level.vrdx").c_str(), 0640), 0);
    level->createObject<PTestObject>("new", nullptr);
    ASSERT_EQ(saveDatabase(level->getId(), true), PE_NO_ERROR);
    struct stat info;
    ASSERT_EQ(stat((temp.path + "/level.vrdx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(PLinkResolver::deleteDatabase(level->getId()), PE_NO_ERROR);

    std::filesystem::create_directory(temp.path + "/real");
    std::filesystem::rename(temp.path + "/level.vrdx", temp.path + "/real/level.vrdx");
    std::filesystem::create_symlink("real/level.vrdx", temp.path + "/level.vrdx");
    PDatabaseKey id = 0;
    ASSERT_EQ(loadDatabase((temp.path + "/level.vrdx").c_str(), &id, false, true), PE_NO_ERROR);
    findByName("level.vrdx")->createObject<PTestObject>("through the link", nullptr);
    ASSERT_EQ(saveDatabase(id, true), PE_NO_ERROR);
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path + "/level.vrdx"));
    EXPECT_NE(temp.read("real/level.vrdx").find("through the link"), std::string::npos);
    EXPECT_EQ(folderEntries().size(), 2u) << "the link and the folder";
    EXPECT_EQ(std::vector<std::string>{"level.vrdx"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path + "/real")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }());
}

// The replacement stream itself: nothing changes until commit; a stream closed without commit, or a commit
// after a failed write, removes the new file; commit answers for a stream that is no replacement too.
TEST_F(SafeSaveTest, AReplacementTakesEffectOnlyOnCommit) {
    const std::string url = "file:" + temp.path;
    temp.write("data.bin", "old bytes");
    {
        PStreamHandle stream(PFileStream::createReplacement("data.bin", url.c_str()));
        ASSERT_TRUE(stream.isOpen());
        EXPECT_EQ(stream->getStatus(), PE_NO_ERROR);
        EXPECT_TRUE(stream->write("new", 3));
        EXPECT_EQ(folderEntries().size(), 2u) << "the new file beside the old one";
        EXPECT_EQ(temp.read("data.bin"), "old bytes");
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(temp.read("data.bin"), "old bytes");

    PFileStream* file = PFileStream::createReplacement("data.bin", url.c_str());
    PStreamHandle stream(file);
    EXPECT_TRUE(stream->write("new", 3));
    EXPECT_EQ(file->commit(), PE_NO_ERROR);
    EXPECT_EQ(file->commit(), PE_NOT_INITIALIZED);
    stream.reset(nullptr);
    EXPECT_EQ(temp.read("data.bin"), "new");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"data.bin"});

    // A new file is made where none was.
    file = PFileStream::createReplacement("fresh.bin", url.c_str());
    stream.reset(file);
    EXPECT_TRUE(stream->write("fresh", 5));
    EXPECT_EQ(file->commit(), PE_NO_ERROR);
    stream.reset(nullptr);
    EXPECT_EQ(temp.read("fresh.bin"), "fresh");

    {
        FileSizeLimit limit(4096);
        file = PFileStream::createReplacement("data.bin", url.c_str());
        stream.reset(file);
        const std::string big(100000, 'x');
        EXPECT_FALSE(stream->write(big.data(), big.size()));
        EXPECT_EQ(file->commit(), PE_RESOURCE_UNAVAILABLE);
        stream.reset(nullptr);
    }
    EXPECT_EQ(temp.read("data.bin"), "new");
    EXPECT_EQ(folderEntries().size(), 2u);

    PStreamHandle missing(PFileStream::createReplacement("data.bin", (url + "/no/such/folder").c_str()));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing->getStatus(), PE_FILE_NOT_FOUND);
}

// A file that may be read but not written is refused as a write open refuses it, though the folder would let
// a rename replace it.
TEST_F(SafeSaveTest, AReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "every file is writable for the superuser";
    }
    temp.write("locked.bin", "kept");
    ASSERT_EQ(chmod((temp.path + "/locked.bin").c_str(), 0444), 0);
    PStreamHandle stream(PFileStream::createReplacement("locked.bin", ("file:" + temp.path).c_str()));
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream->getStatus(), PE_WRITE_PROTECTED);
    EXPECT_EQ(temp.read("locked.bin"), "kept");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"locked.bin"});
}

} // namespace VRDX::Testing
