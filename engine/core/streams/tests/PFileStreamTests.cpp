/*
 * Runs file streams against real files in a temporary folder: how URLs and names in any letter
 * case lead to a file, how reads, peeks, skips and writes move through the buffer, and which
 * status tells a failure. The fixture brings up the string pool, registers the file handler and
 * builds the "file:" URL, so that PStream::open can reach the folder; a few tests construct
 * PFileStream directly instead. Whoever opens a stream deletes it, and blocks from
 * readEntireStream go back through PMemory::free or a PMemoryHolder. Tests that depend on the
 * device or on file permissions skip themselves where the process cannot provide the condition.
 */
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/streams/PStreamHandler.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;
using VRDX::Testing::TempFolder;

namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The bytes take
// any value, zero included, so contents must be compared by size and not as C strings.
std::string pattern(size_t size) {
    std::mt19937 random(11);
    std::string text(size, '\0');
    for (char& c : text) {
        c = (char)(random() & 0xff);
    }
    return text;
}

class PFileStreamTest : public ::testing::Test {
protected:
    // The pool is up before a stream exists and goes down last in TearDown, which is why the tests
    // delete their streams before they return.
    void SetUp() override {
        PStringPool::get().initialize(10240);
        PStream::registerHandler(PStream::getFileHandler());
        // A fatal failure in SetUp keeps the test body from running, so no test works with a bare
        // "file:" as its URL.
        ASSERT_FALSE(folder.path.empty());
        url = "file:" + folder.path;
    }
    void TearDown() override {
        PStream::unregisterHandler(PStream::getFileHandler());
        // Folder listings outlive the streams that caused them; without this the next test would
        // start with listings of this one's folder.
        PPathResolver::clearCache();
        PStringPool::get().terminate();
    }

    // The whole content of an open stream; empty for null or an unopened stream.
    static std::string readAll(PStream* stream) {
        if (stream == nullptr || !stream->isOpen()) {
            return "";
        }
        size_t size = 0;
        // Without the terminating zero, size counts content bytes alone. An empty file still gives
        // a block, so the string is built from it with size 0.
        void* block = stream->readEntireStream(&size, false);
        std::string text((const char*)block, size);
        PMemory::free(block);
        return text;
    }

    // The handle closes and deletes the stream on return, after readAll has copied the bytes out.
    // A file that did not open gives "" and thus fails a comparison with any expected content.
    std::string openAndRead(const char* name, const std::string& baseURL) {
        PStreamHandle stream(PStream::open(name, baseURL.c_str(), true));
        return readAll(stream.get());
    }

    // Built with the fixture before SetUp and destroyed after TearDown, so the folder exists for
    // as long as streams and listings refer to it.
    TempFolder folder;
    std::string url;
};

// "file:" URLs: the folder after the scheme, "//" dropped, a drive letter kept, parts joined by a
// backslash; folders and names may be written in any letter case.
TEST_F(PFileStreamTest, URLsAndBackslashPathsOpen) {
    folder.write("Assets/GameData/Zombies.vrdx", "zombies");
    // On Linux "C:" is an ordinary folder name, so the drive letter cases need nothing but this
    // folder.
    folder.write("C:/data/a.bin", "drive");
    folder.write("share/dir/a.bin", "share");
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    const struct {
        const char* name;
        std::string baseURL;
        const char* content;
    } cases[] = {
        {"Zombies.vrdx", url + "/Assets/GameData", "zombies"},
        {"Zombies.vrdx", "file://" + folder.path + "/Assets/GameData", "zombies"},
        {"GameData\\Zombies.vrdx", url + "\\Assets", "zombies"},
        {"zombies.VRDX", url + "/ASSETS/gamedata", "zombies"},
        {"ASSETS/GAMEDATA/ZOMBIES.VRDX", url, "zombies"},
        {"a.bin", "file:C:/data", "drive"},
        {"a.bin", "file:///C:/data", "drive"},
        {"a.bin", "file://share/dir", "share"},
        {"Assets/GameData/Zombies.vrdx", "file:.", "zombies"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(openAndRead(c.name, c.baseURL), c.content) << c.baseURL << " + " << c.name;
    }
}

// Opening has to find "Assets/Zombies.vrdx.gz" on disk, yet name and path must come back in the
// letter case of the request, not in that of the disk.
TEST_F(PFileStreamTest, TheStreamKeepsTheNameAndURLAsAsked) {
    // The content is no gzip data. The fixture registers no filter, so the ending of the name has
    // no effect on the open.
    folder.write("Assets/Zombies.vrdx.gz", "z");
    PStream* stream = PStream::open("ZOMBIES.VRDX.GZ", (url + "/assets").c_str(), true);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(stream->getStatus(), PE_NO_ERROR);
    EXPECT_STREQ(stream->getName(), "ZOMBIES.VRDX.GZ");
    EXPECT_STREQ(stream->getPath(), (url + "/assets").c_str());
    delete stream;
}

TEST_F(PFileStreamTest, FileStreamsAreStreams) {
    // Types are registered parents first, and the tables are built after the last registration;
    // the parent links, isA and castTo are asked only after that.
    PElementType::registerBaseTypes();
    PStream::staticType.registerType();
    PFileStream::staticType.registerType();
    ASSERT_EQ(PElementType::buildTypeTables(), PE_NO_ERROR);
    EXPECT_EQ(PFileStream::staticType.getParent(), &PStream::staticType);
    EXPECT_EQ(PStream::staticType.getParent(), &PBase::staticType);
    EXPECT_EQ(PStream::staticType.getName(), nullptr);
    folder.write("a.bin", "a");
    PStream* stream = PStream::open("a.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getType(), &PFileStream::staticType);
    EXPECT_TRUE(stream->isA(&PStream::staticType));
    EXPECT_TRUE(stream->isA(&PBase::staticType));
    EXPECT_EQ(castTo<PFileStream>(stream), stream);
    delete stream;
}

TEST_F(PFileStreamTest, MissingFilesAndFoldersDoNotOpen) {
    folder.write("sub/a.bin", "a");
    // Four ways to name no file: no such entry, a folder, a path that leads through a regular
    // file, and an empty name, which leaves just the folder of the URL.
    const char* names[] = {"missing.bin", "sub", "sub/a.bin/x", ""};
    for (const char* name : names) {
        PStream* stream = PStream::open(name, url.c_str(), true);
        ASSERT_NE(stream, nullptr) << name;     // returned, so that the caller sees it did not open
        EXPECT_FALSE(stream->isOpen()) << name;
        EXPECT_EQ(stream->getStatus(), PE_FILE_NOT_FOUND) << name;
        // An unopened stream still takes calls: a read delivers 0 bytes, and close answers true
        // because no pending byte could be lost.
        char byte;
        EXPECT_EQ(stream->read(&byte, 1), 0u);
        EXPECT_TRUE(stream->close());
        delete stream;
    }
    // The two statuses tell apart a stream on which no open has succeeded, PE_ACCESS_DENIED, and
    // an explicit openFile without a name, PE_NULL_POINTER.
    PFileStream unnamed(nullptr, nullptr, true);
    EXPECT_EQ(unnamed.getStatus(), PE_ACCESS_DENIED);
    EXPECT_FALSE(unnamed.openFile(nullptr, nullptr, true));
    EXPECT_EQ(unnamed.getStatus(), PE_NULL_POINTER);
    EXPECT_FALSE(unnamed.rawSeek(1));
    EXPECT_FALSE(unnamed.rawWrite("x", 1));
}

TEST_F(PFileStreamTest, APeekThenAReadGetsEveryByte) {
    folder.write("three.bin", "abc");
    PStream* stream = PStream::open("three.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    char peek[2];
    size_t got = 0;
    // The peek of 2 bytes fills the buffer but must not move the read position: the read of 3
    // below has to begin at 'a', not at 'c'.
    EXPECT_EQ(stream->readBuffered(peek, 2, &got), PE_NO_ERROR);
    EXPECT_EQ(got, 2u);
    char out[3] = {};
    EXPECT_EQ(stream->read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "abc");
    delete stream;
}

TEST_F(PFileStreamTest, ReadEntireStreamOfAnEmptyFile) {
    folder.write("empty.bin", "");
    for (bool zeroTerminate : {false, true}) {
        PStream* stream = PStream::open("empty.bin", url.c_str(), true);
        ASSERT_NE(stream, nullptr);
        // The odd start value shows that the call itself stores the size, also when it is 0. With
        // the terminating zero the size is 1, as the zero is counted.
        size_t size = 99;
        char* block = (char*)stream->readEntireStream(&size, zeroTerminate);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, zeroTerminate ? 1u : 0u);
        if (zeroTerminate) {
            EXPECT_EQ(block[0], 0);
        }
        PMemory::free(block);
        delete stream;
    }
}

// Large reads go straight into aligned memory, skips seek: the bytes must still come in file order.
TEST_F(PFileStreamTest, LargeReadsAndSkipsFollowTheFile) {
    std::string content = pattern(300000);
    folder.write("big.bin", content);
    PStream* stream = PStream::open("big.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    EXPECT_GE(stream->getBufferSize(), 2048u);
    // The strong alignment lets whole buffers go straight into the block. It has room for the
    // whole content, more than the largest step of 70000 bytes.
    uint8_t* block = (uint8_t*)PMemory::allocateAligned(content.size(), 65536);
    size_t at = 0;
    const size_t steps[] = {1, 70000, 5000, 8192 * 3, 100};
    // Five sizes against every third step being a skip: within 15 steps each size is both read and
    // skipped. These 15 steps cover 299031 bytes, then a read of 1 follows, and the next read asks
    // for 70000 but gets the last 968.
    for (size_t step = 0; at < content.size(); step++) {
        size_t n = steps[step % 5];
        if (step % 3 == 2) {
            // The skip is cut to what is left, because a skip past the end would answer false.
            ASSERT_TRUE(stream->skip(umin(n, content.size() - at)));
            at += umin(n, content.size() - at);
            continue;
        }
        size_t got = stream->read(block, n);
        ASSERT_EQ(got, umin(n, content.size() - at));
        ASSERT_EQ(memcmp(block, content.data() + at, got), 0) << "at " << at;
        at += got;
    }
    EXPECT_EQ(stream->getc(), -1);
    EXPECT_FALSE(stream->skip(1));
    PMemory::free(block);
    delete stream;
}

// Whole buffers are skipped with a seek once the buffer is used up; a seek past the end of the file must
// still make the skip answer false, as one through the buffer does.
TEST_F(PFileStreamTest, ASkipPastTheEndFailsAlsoWhenItSeeks) {
    // The buffer size depends on the file system, so a one-byte file is opened first to learn it;
    // the sizes below are then built from it.
    folder.write("probe.bin", "p");
    PStream* stream = PStream::open("probe.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    const size_t buffer = stream->getBufferSize();
    delete stream;
    const size_t size = 2 * buffer + 1808;                  // whole buffers and a part of one
    folder.write("short.bin", pattern(size));
    stream = PStream::open("short.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    std::vector<char> head(buffer);
    ASSERT_EQ(stream->read(head.data(), buffer), buffer);    // the buffer is used up to its end
    // The factor works out to 3: with a buffer of 65536 the file has 132880 bytes, 67344 are left
    // after the first read, and the skip asks for 196608. Being whole buffers, it leaves no
    // remainder to read through the buffer, so the failure has to be noticed at the seek itself.
    EXPECT_FALSE(stream->skip(buffer * ((size + buffer) / buffer)));
    EXPECT_EQ(stream->getc(), -1);
    delete stream;

    stream = PStream::open("short.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->read(head.data(), buffer), buffer);
    // One whole buffer can be passed by a seek, the remaining 1808 bytes are consumed through the
    // buffer.
    EXPECT_TRUE(stream->skip(size - buffer));               // exactly to the end
    EXPECT_EQ(stream->getc(), -1);
    delete stream;

    // A seek of whole buffers that ends exactly at the end of the file is a skip that succeeded.
    folder.write("three.bin", pattern(3 * buffer));
    stream = PStream::open("three.bin", url.c_str(), true);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->read(head.data(), buffer), buffer);
    EXPECT_TRUE(stream->skip(2 * buffer));
    EXPECT_EQ(stream->getc(), -1);
    EXPECT_FALSE(stream->skip(1));
    delete stream;
}

TEST_F(PFileStreamTest, WritingOverAFileLeavesOnlyWhatWasWritten) {
    folder.write("hundred.bin", std::string(100, 'x'));
    // The other letter case must lead to the existing "hundred.bin". Its 100 bytes have to be cut
    // off as well, otherwise 90 of the old ones would follow the 10 new ones.
    PStream* stream = PStream::open("HUNDRED.BIN", url.c_str(), false);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->isOpen());
    EXPECT_TRUE(stream->write("0123456789", 10));
    EXPECT_TRUE(stream->close());
    delete stream;
    EXPECT_EQ(folder.read("hundred.bin"), "0123456789");
}

TEST_F(PFileStreamTest, AWriteStreamCreatesTheFileAndItOpensInAnyCaseAfterwards) {
    std::string content = pattern(10000);
    // This leaves a listing without the file in the resolver's cache. The last check passes only
    // if that listing is no longer believed once the write stream has created "New.bin".
    ASSERT_EQ(openAndRead("NEW.BIN", url), "");     // lists the folder before the file exists
    PStream* stream = PStream::open("New.bin", url.c_str(), false);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->isOpen());
    EXPECT_TRUE(stream->write(content.data(), 3));
    // Starts at an odd place in both the source and the buffer. The buffer has at least 65536
    // bytes, so all 10000 are still pending here and reach the file through the delete.
    EXPECT_TRUE(stream->write(content.data() + 3, content.size() - 3));
    delete stream;                              // deleting an open stream closes it
    EXPECT_TRUE(folder.read("New.bin") == content);
    EXPECT_TRUE(openAndRead("NEW.BIN", url) == content);
}

// Capabilities that let root write any file; dropped from the effective set while a test needs file
// permissions to count.
class DroppedFileOverride {
public:
    // Saves the thread's capability sets, clears three effective bits and notes whether that
    // worked. The permitted set stays as it was, which is what allows the destructor to raise the
    // bits again. If either call fails nothing has changed, and the test has to find out by itself
    // whether permissions count.
    DroppedFileOverride() {
        if (syscall(SYS_capget, &header, saved) != 0) {
            return;
        }
        // Version 3 of the interface passes 64 capability bits as two 32-bit words, hence the
        // arrays of two.
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // The division picks the word and the remainder the bit: CAP_DAC_OVERRIDE is 1, so bit
            // 1 of word 0 is cleared.
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        }
        dropped = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~DroppedFileOverride() {
        // Restores only what the constructor lowered; after a failed capget the saved sets would
        // be all zero and must not be applied.
        if (dropped) {
            syscall(SYS_capset, &header, saved);
        }
    }

private:
    // A process id of 0 means the calling thread.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool dropped = false;
};

TEST_F(PFileStreamTest, AReadOnlyFileReportsWriteProtected) {
    std::string file = folder.write("locked.bin", "keep");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // Lives until the end of the test, so both opens below meet the file permissions. The second
    // chmod still works, since an owner needs no capability to change the mode of its own file.
    DroppedFileOverride asOwner;
    PStream* stream = PStream::open("locked.bin", url.c_str(), false);
    ASSERT_NE(stream, nullptr);
    if (stream->isOpen()) {
        // GTEST_SKIP returns from the test, so the stream has to be deleted before it.
        delete stream;
        GTEST_SKIP() << "this process may write read-only files";
    }
    EXPECT_EQ(stream->getStatus(), PE_WRITE_PROTECTED);
    delete stream;
    // The refused open must not have truncated the file on its way to the error.
    EXPECT_EQ(folder.read("locked.bin"), "keep");

    // A file that cannot be read either is simply not there for this stream.
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    stream = PStream::open("locked.bin", url.c_str(), false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getStatus(), PE_FILE_NOT_FOUND);
    delete stream;
}

TEST_F(PFileStreamTest, WriteFailureStatusMapping) {
    // PE_WRITE_PROTECTED takes both a permission error (EACCES, EROFS or EPERM) and a readable
    // file; every other pair here is PE_FILE_NOT_FOUND. Asking the mapping directly covers errors,
    // such as EROFS, that a temporary folder does not readily produce.
    const struct {
        int error;
        bool readable;
        PResult status;
    } cases[] = {
        {EACCES, true, PE_WRITE_PROTECTED}, {EROFS, true, PE_WRITE_PROTECTED},
        {EPERM, true, PE_WRITE_PROTECTED},  {EACCES, false, PE_FILE_NOT_FOUND},
        {EROFS, false, PE_FILE_NOT_FOUND},  {ENOENT, false, PE_FILE_NOT_FOUND},
        {EISDIR, true, PE_FILE_NOT_FOUND},  {ENAMETOOLONG, false, PE_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PFileStream::getWriteFailureStatus(c.error, c.readable), c.status) << c.error;
    }
}

// A device that refuses every write: the failure must reach the caller, at the latest at close.
TEST_F(PFileStreamTest, FailedWritesAreReported) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    PStream* stream = PStream::open("full", "file:/dev", false);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->isOpen());
    EXPECT_TRUE(stream->write("0123456789", 10));   // still pending
    // The 10 bytes sat in the buffer until now, so close makes the first raw write and is the
    // first call that can report the device's refusal.
    EXPECT_FALSE(stream->close());
    delete stream;

    stream = PStream::open("full", "file:/dev", false);
    ASSERT_NE(stream, nullptr);
    // Two whole buffers cannot stay pending, so a raw write happens within the call and write
    // itself has to answer false.
    std::string data = pattern(stream->getBufferSize() * 2);
    EXPECT_FALSE(stream->write(data.data(), data.size()));
    delete stream;
}

// The buffer holds whole blocks of the file system, and at least 64 KiB of them.
TEST_F(PFileStreamTest, BlockSizeIsAtLeast2048) {
    folder.write("a.bin", "a");
    const uint32_t block = PFileStream::getBlockSize(url.c_str(), "a.bin");
    EXPECT_GE(block, 2048u);
    // A file that does not exist yet has a block size as well, as a write stream may be about to
    // create it. Without folder and name the answer is the lower bound, 2048.
    EXPECT_GE(PFileStream::getBlockSize(url.c_str(), "not-yet.bin"), 2048u);
    EXPECT_EQ(PFileStream::getBlockSize(nullptr, nullptr), 2048u);
    PFileStream stream("a.bin", url.c_str(), true);
    // The static getBlockSize of PFileStream hides the member of the same name in PStream; the
    // cast reaches the member.
    EXPECT_EQ(static_cast<PStream&>(stream).getBlockSize(), block);
    EXPECT_EQ(stream.getBufferSize() % block, 0u);
    EXPECT_GE(stream.getBufferSize(), 65536u);
}

// A read stream tells the bytes its file holds past the current place, so a whole-stream read sizes its block
// once; a write stream tells nothing.
TEST_F(PFileStreamTest, ReadEntireStreamTakesTheFileFromWhereItStands) {
    const std::string content = pattern(300000);
    folder.write("whole.bin", content);
    for (size_t skipped : {(size_t)0, (size_t)3, (size_t)70000}) {
        SCOPED_TRACE(skipped);
        PFileStream stream("whole.bin", url.c_str(), true);
        ASSERT_TRUE(stream.isOpen());
        // Opening reads nothing ahead, so all 300000 bytes are still counted. Bytes already in the
        // buffer are no longer part of this count, and a whole-stream read has to add them.
        EXPECT_EQ(stream.rawBytesLeft(), (int64_t)content.size());
        ASSERT_TRUE(stream.skip(skipped));
        size_t got = 0;
        PMemoryHolder block(stream.readEntireStream(&got, true));
        ASSERT_NE(block.get(), nullptr);
        // One more than the rest of the file for the terminating zero: after a skip of 70000 that
        // is 230001.
        ASSERT_EQ(got, content.size() - skipped + 1);
        EXPECT_EQ(memcmp(block.get(), content.data() + skipped, content.size() - skipped), 0);
        EXPECT_EQ(stream.rawBytesLeft(), 0);
        EXPECT_EQ(stream.getStatus(), PE_NO_ERROR);
    }
    PFileStream writer("out.bin", url.c_str(), false);
    ASSERT_TRUE(writer.isOpen());
    // -1 stands for an unknown count and differs from 0, which a read stream answers at the end of
    // its file.
    EXPECT_EQ(writer.rawBytesLeft(), -1);
}

} // namespace
