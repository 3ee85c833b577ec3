#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/streams/PStreamHandler.h"
#include "engine/render/image/PInflateStream.h"
#include "engine/render/image/PUtilityInflate.h"
#include "engine/render/image/tests/DeflateWriter.h"
#include "engine/render/image/tests/ZlibOracle.h"
#include "testing/PeakMemory.h"
#include "testing/streams/MemoryStream.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

class PInflateStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        PStringPool::get().initialize(10240);
        PStream::registerHandler(PStream::getFileHandler());
        (void)PUtilityInflate::registerFilter();
        ASSERT_FALSE(folder.path.empty());
        url = "file:" + folder.path;
    }
    void TearDown() override {
        (void)PUtilityInflate::unregisterFilter();
        PStream::unregisterHandler(PStream::getFileHandler());
        PPathResolver::clearCache();
        EXPECT_TRUE(PStringPool::get().isConsistent());
        PStringPool::get().terminate();
    }

    PStream* open(const std::string& name, bool readMode = true) {
        return PStream::open(name.c_str(), url.c_str(), readMode);
    }
    static std::string readAll(PStream* stream) {
        size_t size = 0;
        void* block = stream->readEntireStream(&size, false);
        std::string text((const char*)block, size);
        PMemory::free(block);
        return text;
    }
    static void release(PStream* stream) { PStreamHandle owner(stream); }
    static bool isInflate(PStream* stream) {
        return stream != nullptr && stream->getType() == &PInflateStream::staticType;
    }

    TempFolder folder;
    std::string url;
};

// Gzip bombs (members of 16 MiB of zeros each: 256 MiB, 1 GiB and 4 GiB from a few kilobytes per member) read
// whole within a limit are refused with PE_OUT_OF_RANGE, and the read never holds much more than the limit: no
// two copies of what it read. The last two stand at the default limit of 256 MiB; a member's size field says 16
// MiB whatever the whole holds. Measured in a child process, address space and resident set alike.
TEST_F(PInflateStreamTest, AWholeReadRefusedForItsLengthStaysNearTheLimit) {
    const std::string member = compress(std::string(16u << 20, '\0'), Wrapper::GZIP, 9);
    const struct {
        int members;
        size_t limit;
    } bombs[] = {{16, 64u << 20}, {64, 256u << 20}, {256, 256u << 20}};
    for (const auto& b : bombs) {
        std::string bomb;
        bomb.reserve(member.size() * (size_t)b.members);
        for (int i = 0; i < b.members; i++) {
            bomb += member;
        }
        const std::string name = "bomb" + std::to_string(b.members) + ".gz";
        folder.write(name, bomb);
        const PeakMemory peak = measurePeakMemory([&] {
            PStreamHandle stream(open(name));
            size_t size = 0;
            PResult result = PE_NO_ERROR;
            void* block = stream->readEntireStream(&size, false, b.limit, &result);
            if (block != nullptr || result != PE_OUT_OF_RANGE) {
                _exit(3);
            }
        });
        ASSERT_TRUE(peak.measured) << name << ": not refused for its length";
        std::printf("a %d MiB bomb (%zu bytes) refused at a %zu MiB limit: peak growth %.1f MB address space, "
                    "%.1f MB resident\n",
                    b.members * 16, bomb.size(), b.limit >> 20, peak.addressBytes / 1e6, peak.residentBytes / 1e6);
        EXPECT_LT(peak.addressBytes, b.limit + b.limit / 4) << name;
        EXPECT_LT(peak.residentBytes, b.limit + b.limit / 4) << name;
    }
}

// Every optional header field, levels and strategies: the stream hands out exactly the original bytes.
TEST_F(PInflateStreamTest, GzipFilesReadAsTheirPlainBytes) {
    struct Header {
        const char* name;
        GzipFields fields;
    };
    const Header headers[] = {
        {"no field", {}},
        {"name", {"", "zombies.vrdx", "", false}},
        {"extra", {std::string("AB\x04\x00" "\x01\x02\x00\x03", 8), "", "", false}},
        {"comment", {"", "", "made for the tests", false}},
        {"header crc", {"", "", "", true}},
        {"all", {std::string(300, 'e'), "zombies.vrdx", "a comment", true}},
    };
    struct Setting {
        int level;
        int strategy;
    };
    const Setting settings[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
                                {6, Z_FIXED},            {6, Z_HUFFMAN_ONLY},     {6, Z_RLE}};
    const std::string samples[] = {words(90000, 21), farRepeats(100000, 22), randomBytes(50000, 23), "xy"};
    for (const Header& header : headers) {
        for (const Setting& setting : settings) {
            for (const std::string& data : samples) {
                folder.write("x.vrdx.gz", compress(data, Wrapper::GZIP, setting.level, setting.strategy,
                                                   header.fields));
                PStream* stream = open("x.vrdx.gz");
                SCOPED_TRACE(std::string(header.name) + ", level " + std::to_string(setting.level) +
                             ", strategy " + std::to_string(setting.strategy) + ", " +
                             std::to_string(data.size()) + " bytes");
                ASSERT_TRUE(isInflate(stream));
                EXPECT_TRUE(stream->isOpen());
                EXPECT_STREQ(stream->getName(), "x.vrdx.gz");
                EXPECT_STREQ(stream->getPath(), url.c_str());
                EXPECT_TRUE(readAll(stream) == data);
                release(stream);
            }
        }
    }
}

TEST_F(PInflateStreamTest, ReadsAskingForMoreGiveTheExactSize) {
    std::string data = words(70001, 24);
    folder.write("scene.gz", compress(data, Wrapper::GZIP));
    PStream* stream = open("scene.gz");
    ASSERT_TRUE(isInflate(stream));
    std::string out(data.size() + 10000, '\0');
    EXPECT_EQ(stream->read(out.data(), out.size()), data.size());
    EXPECT_TRUE(out.substr(0, data.size()) == data);
    EXPECT_EQ(stream->read(out.data(), 1), 0u);
    EXPECT_EQ(stream->getc(), -1);
    release(stream);
}

// Files many input blocks long, stored or coded, read whole or in pieces of any size, from a file or from
// sources of other block sizes: the same bytes. A source whose block size the input block can take is read
// straight into it, a whole number of its blocks at a time, without passing through the source's buffer.
TEST_F(PInflateStreamTest, LongFilesReadTheSameFromEverySource) {
    const std::string stored = randomBytes(300000, 25);
    const std::string coded = words(400000, 26);
    const struct {
        const char* name;
        const std::string& data;
        int level;
    } files[] = {{"stored", stored, 0}, {"coded", coded, 6}};
    for (const auto& file : files) {
        const std::string packed = compress(file.data, Wrapper::GZIP, file.level);
        folder.write("long.gz", packed);
        for (size_t piece : {(size_t)1000, (size_t)65536, (size_t)1 << 20}) {
            SCOPED_TRACE(std::string(file.name) + ", reads of " + std::to_string(piece));
            PStreamHandle stream(open("long.gz"));
            ASSERT_TRUE(isInflate(stream.get()));
            std::string out;
            std::string part(piece, '\0');
            size_t got;
            while ((got = stream->read(part.data(), piece)) > 0) {
                out.append(part, 0, got);
            }
            EXPECT_TRUE(out == file.data) << out.size() << " bytes";
            EXPECT_EQ(stream->getStatus(), PE_NO_ERROR);
        }
        for (uint32_t block : {1u, 4096u, 3000u, 1u << 20}) {
            SCOPED_TRACE(std::string(file.name) + ", source blocks of " + std::to_string(block));
            MemoryStream* source = new MemoryStream(packed, block, block);
            PStreamHandle stream(PInflateStream::create(source));
            ASSERT_NE(stream.get(), nullptr);
            EXPECT_TRUE(readAll(stream.get()) == file.data);
            EXPECT_EQ(stream->getStatus(), PE_NO_ERROR);
            if (block == 4096) {
                // All but the first read (the source's buffer, filled while the stream began) go straight in.
                ASSERT_GE(source->reads.size(), 2u);
                for (size_t i = 1; i < source->reads.size(); i++) {
                    EXPECT_EQ((uintptr_t)source->reads[i].address % block, 0u) << "read " << i;
                    EXPECT_EQ(source->reads[i].size % block, 0u) << "read " << i;
                    EXPECT_GT(source->reads[i].size, block) << "read " << i << " went through the buffer";
                }
            }
        }
    }
}

// Skips over many buffers' worth pass the decoded bytes, as they do on the plain file.
TEST_F(PInflateStreamTest, SkipsPassOverDecodedBytes) {
    std::string data = words(70001, 27);
    folder.write("skip.gz", compress(data, Wrapper::GZIP));
    PStream* stream = open("skip.gz");
    ASSERT_TRUE(isInflate(stream));
    std::string out(2048, '\0');
    ASSERT_EQ(stream->read(out.data(), 2048), 2048u);
    EXPECT_TRUE(stream->skip(30000));
    ASSERT_EQ(stream->read(out.data(), 50), 50u);
    EXPECT_EQ(out.substr(0, 50), data.substr(32048, 50));
    EXPECT_FALSE(stream->skip(data.size()));    // the data ends first
    release(stream);
}

// What the filter makes of each kind of file opened for reading: every file opens, and the stream's status
// tells whether its bytes are sound.
TEST_F(PInflateStreamTest, FilterPassesByContent) {
    std::string plain = words(5000, 25);
    struct Case {
        const char* name;
        std::string content;
        bool inflated;
        std::string read;                       // the bytes the opened stream hands out
        PResult status;                         // once they have been read
    };
    const Case cases[] = {
        {"plain text", plain, false, plain, PE_NO_ERROR},
        {"zlib data", compress(plain, Wrapper::ZLIB), false, compress(plain, Wrapper::ZLIB), PE_NO_ERROR},
        {"gzip data", compress(plain, Wrapper::GZIP), true, plain, PE_NO_ERROR},
        {"gzip compressed twice", compress(compress(plain, Wrapper::GZIP), Wrapper::GZIP), true, plain,
         PE_NO_ERROR},
        {"only the first magic byte", "\x1F" "abc", false, "\x1F" "abc", PE_NO_ERROR},
        // Under two bytes a file cannot be gzip data: it is read as it is.
        {"one byte", "\x1F", false, "\x1F", PE_NO_ERROR},
        {"empty", "", false, "", PE_NO_ERROR},
        // The decoded stream passes the filter again; under two bytes it is left as it is too.
        {"gzip of one byte", compress("Z", Wrapper::GZIP), true, "Z", PE_NO_ERROR},
        {"gzip of nothing", compress("", Wrapper::GZIP), true, "", PE_NO_ERROR},
        {"gzip cut in its header", compress(plain, Wrapper::GZIP).substr(0, 6), true, "",
         PE_INSUFFICIENT_DATA},
    };
    for (const Case& test : cases) {
        folder.write("file.bin", test.content);
        PStream* stream = open("file.bin");
        SCOPED_TRACE(test.name);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isOpen());
        EXPECT_EQ(isInflate(stream), test.inflated);
        EXPECT_TRUE(readAll(stream) == test.read);
        EXPECT_EQ(stream->getStatus(), test.status);
        EXPECT_EQ(stream->finishReading(), test.status);
        release(stream);
    }
}

// Without the filter's second pass the short results come through whole.
TEST_F(PInflateStreamTest, ShortContentThroughOneFilterPass) {
    for (const std::string& data : {std::string(), std::string("Z")}) {
        folder.write("short.gz", compress(data, Wrapper::GZIP));
        PStream* source = PFileStream::create("short.gz", url.c_str(), true);
        ASSERT_TRUE(source != nullptr && source->isOpen());
        PStream* stream = PUtilityInflate::openFilter(source);
        ASSERT_TRUE(isInflate(stream));
        EXPECT_EQ(readAll(stream), data);
        release(stream);
    }
}

TEST_F(PInflateStreamTest, WriteStreamsAreNeverWrapped) {
    folder.write("out.gz", compress("content", Wrapper::GZIP));
    PStream* stream = open("out.gz", false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getType(), &PFileStream::staticType);
    EXPECT_TRUE(stream->write("new", 3));
    release(stream);
    EXPECT_EQ(folder.read("out.gz"), "new");
}

TEST_F(PInflateStreamTest, WithoutTheFilterGzipFilesReadRaw) {
    std::string packed = compress("content", Wrapper::GZIP);
    folder.write("raw.gz", packed);
    (void)PUtilityInflate::unregisterFilter();
    PStream* stream = open("raw.gz");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getType(), &PFileStream::staticType);
    EXPECT_EQ(readAll(stream), packed);
    release(stream);
}

// A damaged or cut file still opens; reads stop early and the decoder tells why.
TEST_F(PInflateStreamTest, DamagedFilesStopEarlyWithTheirCode) {
    std::string data = farRepeats(120000, 26);
    std::string packed = compress(data, Wrapper::GZIP, 9);
    DeflateWriter typeThree(false);
    typeThree.bytes(packed.substr(0, 10));
    typeThree.storedHeader(false, 100);
    typeThree.bytes(data.substr(0, 100));
    typeThree.bits(7, 3);
    struct Case {
        const char* name;
        std::string content;
        PResult error;
    };
    const Case cases[] = {
        {"cut in the middle", packed.substr(0, packed.size() / 2), PE_INSUFFICIENT_DATA},
        {"block type 3 after a stored block", typeThree.finish(), PE_CORRUPT_DATA},
    };
    for (const Case& test : cases) {
        folder.write("bad.gz", test.content);
        PStream* stream = open("bad.gz");
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(isInflate(stream));
        std::string got = readAll(stream);
        EXPECT_LT(got.size(), data.size());
        EXPECT_EQ(data.compare(0, got.size(), got), 0);
        EXPECT_EQ(((PInflateStream*)stream)->getDecoder().getError(), test.error);
        EXPECT_EQ(stream->getStatus(), test.error) << "every reader sees the damage";
        release(stream);
    }
}

// The inflate stream owns its source, goes by the source's own texts and is open while the source is.
TEST_F(PInflateStreamTest, TheSourceBelongsToTheInflateStream) {
    MemoryStream::Fate fate;
    MemoryStream* source = new MemoryStream(compress("owned", Wrapper::GZIP), 2048, 0, "a.vrdx.gz", "mem:x");
    source->fate = &fate;
    PInflateStream* stream = PInflateStream::create(source);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getName(), source->getName());
    EXPECT_EQ(stream->getPath(), source->getPath());
    EXPECT_TRUE(stream->isOpen());
    EXPECT_FALSE(stream->rawSeek(-1));
    EXPECT_FALSE(stream->rawWrite("x", 1));
    EXPECT_FALSE(stream->rawOpen("a", "mem:", true));
    EXPECT_EQ(readAll(stream), "owned");
    source->opened = false;
    EXPECT_FALSE(stream->isOpen());
    stream->close();
    EXPECT_FALSE(fate.destroyed);               // closing the inflate stream leaves the source alone
    delete stream;
    EXPECT_TRUE(fate.destroyed);
    EXPECT_EQ(fate.closes, 1);
}

TEST_F(PInflateStreamTest, ClassRecordSitsUnderStream) {
    PElementType::registerBaseTypes();
    PStream::staticType.registerClass(&PBase::staticType);
    PFileStream::staticType.registerClass(&PStream::staticType);
    (void)PUtilityInflate::registerFilter();
    ASSERT_EQ(PElementType::buildTypeTables(), PE_NO_ERROR);
    EXPECT_EQ(PInflateStream::staticType.getParent(), &PStream::staticType);
    EXPECT_EQ(PInflateStream::staticType.getName(), nullptr);

    MemoryStream* source = new MemoryStream(compress("typed", Wrapper::GZIP));
    PInflateStream* stream = PInflateStream::create(source);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isA(&PStream::staticType));
    EXPECT_TRUE(castTo<PInflateStream>((PBase*)stream) == stream);
    EXPECT_TRUE(castTo<PFileStream>((PBase*)stream) == nullptr);
    release(stream);
}

} // namespace
