/*
 * Checks the buffering shared by all streams, using a memory stream that records every raw read,
 * write and seek, so that the tests see not just the bytes but the way they took. Reads, peeks,
 * skips and writes are tried around multiples of the 2048-byte buffer, then whole-stream reads
 * with wrong size hints, limits and failing sources. The second half covers PStream::open: it
 * picks a handler by the start of the URL, then passes an opened read stream through the filters
 * until they leave it alone. Handlers and filters there are small functions that leave their
 * traces in globals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandler.h"
#include "testing/streams/MemoryStream.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using VRDX::Testing::MemoryStream;

namespace {

class PStreamTest : public ::testing::Test {
protected:
    void SetUp() override { PStringPool::get().initialize(10240); }
    void TearDown() override { PStringPool::get().terminate(); }
};

// The same seed gives the same bytes on every run; callers pass a size as the seed so that
// different cases work on different contents.
std::string pattern(size_t size, uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text) {
        c = (char)(random() & 0xff);
    }
    return text;
}

// Aligned scratch memory for reads whose destination alignment matters.
struct Scratch {
    // The 64 extra bytes leave room for a start at +1. A block on a 4096-byte boundary also meets
    // the 16- and 64-byte alignments of the streams, so +0 is aligned for them and +1 is not.
    explicit Scratch(size_t size) : block((uint8_t*)PMemory::allocateAligned(size + 64, 4096)) {}
    ~Scratch() { PMemory::free(block); }
    uint8_t* block;
};

TEST_F(PStreamTest, ConstructionCopiesTextsAndSizesTheBuffer) {
    const char name[] = "scene.vrdx";
    // The size asked for, 100, is below the smallest buffer and is raised to 2048. With an
    // alignment of 0 the buffer is expected to be aligned to the size asked for, here a multiple
    // of 100.
    MemoryStream stream("", 100, 0, name, "file:Assets");
    // A different address with the same text: the stream has its own copy, so the caller's array
    // may go away first.
    EXPECT_NE(stream.getName(), name);
    EXPECT_STREQ(stream.getName(), "scene.vrdx");
    EXPECT_STREQ(stream.getPath(), "file:Assets");
    EXPECT_EQ(stream.getBufferSize(), 2048u);
    EXPECT_EQ(stream.getBlockSize(), 100u);     // the size asked for, not the raised one
    EXPECT_EQ((uintptr_t)stream.getBuffer() % 100, 0u);

    MemoryStream unnamed("", 8192, 4096, nullptr, nullptr);
    EXPECT_EQ(unnamed.getName(), nullptr);
    EXPECT_EQ(unnamed.getPath(), nullptr);
    EXPECT_EQ(unnamed.getBufferSize(), 8192u);
    EXPECT_EQ((uintptr_t)unnamed.getBuffer() % 4096, 0u);
    PFileStream unopened(nullptr, nullptr, true);
    EXPECT_EQ(unopened.getStatus(), PE_ACCESS_DENIED);  // until an open succeeds
    EXPECT_EQ(stream.getStatus(), PE_NO_ERROR);         // a memory stream is open from the start
    stream.setStatus(PE_CORRUPT_DATA);
    EXPECT_EQ(stream.getStatus(), PE_CORRUPT_DATA);
    EXPECT_EQ(stream.finishReading(), PE_CORRUPT_DATA); // a plain stream has nothing more to check
}

// Reads of every size pattern over contents around buffer multiples deliver exactly the content.
TEST_F(PStreamTest, ReadsDeliverTheContentInOrder) {
    // One below, at and above the buffer size, so that a read ends just before, on and just after
    // a refill.
    const size_t contentSizes[] = {0, 1, 2047, 2048, 2049, 4096, 10000};
    const size_t readSizes[] = {1, 3, 2048, 2049, 4096, 5000};
    for (size_t contentSize : contentSizes) {
        for (size_t readSize : readSizes) {
            for (size_t offset : {0, 1}) {
                std::string content = pattern(contentSize);
                MemoryStream stream(content, 2048, 16);
                Scratch scratch(readSize);
                std::string got;
                size_t delivered;
                // The first short read ends the loop, and its bytes are appended before the check.
                // Content of 4096 read by 2048 gives 2048, 2048 and 0; empty content takes one
                // round.
                do {
                    delivered = stream.read(scratch.block + offset, readSize);
                    got.append((const char*)scratch.block + offset, delivered);
                } while (delivered == readSize);
                EXPECT_TRUE(got == content) << contentSize << " by " << readSize << " at +" << offset;
            }
        }
    }
}

// Once the buffer is used up to its end, whole buffers go straight into an aligned destination (into any
// destination through readDirect).
TEST_F(PStreamTest, AlignedWholeBufferReadsBypassTheBuffer) {
    std::string content = pattern(2048 * 4 + 100);
    MemoryStream stream(content, 2048, 64);
    Scratch scratch(2048 * 4);
    ASSERT_EQ(stream.read(scratch.block, 2048), 2048u);      // fills and empties the buffer
    // Of the 5000 bytes two whole buffers, 4096, bypass the buffer; the remaining 904 need a
    // refill, which makes the third raw read.
    ASSERT_EQ(stream.read(scratch.block, 5000), 5000u);
    ASSERT_EQ(stream.reads.size(), 3u);
    EXPECT_EQ(stream.reads[1].address, scratch.block);       // 4096 bytes straight in
    EXPECT_EQ(stream.reads[1].size, 4096u);
    EXPECT_EQ(stream.reads[2].address, stream.getBuffer());  // the rest through the buffer
    EXPECT_EQ(memcmp(scratch.block, content.data() + 2048, 5000), 0);

    // A destination off the block alignment is served through the buffer.
    MemoryStream unaligned(content, 2048, 64);
    ASSERT_EQ(unaligned.read(scratch.block, 2048), 2048u);
    ASSERT_EQ(unaligned.read(scratch.block + 1, 4096), 4096u);
    // Begins at 1 because raw read 0 belongs to the first read, which filled the buffer.
    for (size_t i = 1; i < unaligned.reads.size(); i++) {
        EXPECT_EQ(unaligned.reads[i].address, unaligned.getBuffer());
    }
    EXPECT_EQ(memcmp(scratch.block + 1, content.data() + 2048, 4096), 0);

    // readDirect takes whole buffers straight in at any alignment; the rest still comes through the buffer.
    MemoryStream direct(content, 2048, 64);
    ASSERT_EQ(direct.read(scratch.block, 2048), 2048u);
    // The same 5000 bytes at the same odd address as above, but now the 4096 go straight in:
    // readDirect drops the alignment condition.
    ASSERT_EQ(direct.readDirect(scratch.block + 1, 5000), 5000u);
    ASSERT_EQ(direct.reads.size(), 3u);
    EXPECT_EQ(direct.reads[1].address, scratch.block + 1);
    EXPECT_EQ(direct.reads[1].size, 4096u);
    EXPECT_EQ(direct.reads[2].address, direct.getBuffer());
    EXPECT_EQ(memcmp(scratch.block + 1, content.data() + 2048, 5000), 0);
}

TEST_F(PStreamTest, ReadStopsAtAShortRefill) {
    MemoryStream stream("abc");
    char out[8];
    EXPECT_EQ(stream.read(out, 8), 3u);
    EXPECT_EQ(stream.reads.size(), 1u);         // the short refill ended it without another raw read
    EXPECT_EQ(stream.read(out, 8), 0u);
    EXPECT_EQ(stream.read(nullptr, 8), 0u);
}

// The peek leaves the bytes in place: a following read still gets them all.
TEST_F(PStreamTest, ReadBufferedPeeksWithoutConsuming) {
    MemoryStream stream("xyz");
    char peek[2] = {};
    size_t got = 99;
    EXPECT_EQ(stream.readBuffered(peek, 2, &got), PE_NO_ERROR);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(peek, 2), "xy");
    char out[3] = {};
    EXPECT_EQ(stream.read(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "xyz");

    EXPECT_EQ(stream.readBuffered(peek, 2, &got), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(got, 0u);
    // A null destination is an error only if bytes are asked for. The count is optional: without
    // it the result alone tells that too little was there.
    EXPECT_EQ(stream.readBuffered(nullptr, 2, &got), PE_NULL_POINTER);
    EXPECT_EQ(stream.readBuffered(nullptr, 0, &got), PE_NO_ERROR);
    EXPECT_EQ(stream.readBuffered(peek, 2, nullptr), PE_INSUFFICIENT_DATA);
}

// The peek sees only the current buffer: the stream may hold more than it answers.
TEST_F(PStreamTest, ReadBufferedAnswersOnlyWhatTheBufferHolds) {
    std::string content = pattern(3000);
    MemoryStream stream(content);
    // Reading 2047 of the 2048 buffered bytes leaves one. The peek of 4 then answers
    // PE_INSUFFICIENT_DATA although 952 more bytes lie beyond the buffer, so this result does not
    // mean the end of the stream.
    std::vector<char> out(2047);
    ASSERT_EQ(stream.read(out.data(), 2047), 2047u);
    char peek[4];
    size_t got = 0;
    EXPECT_EQ(stream.readBuffered(peek, 4, &got), PE_INSUFFICIENT_DATA);
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(peek[0], content[2047]);
    ASSERT_EQ(stream.read(peek, 1), 1u);
    EXPECT_EQ(stream.readBuffered(peek, 4, &got), PE_NO_ERROR);    // used up: refilled first
    EXPECT_EQ(memcmp(peek, content.data() + 2048, 4), 0);
}

TEST_F(PStreamTest, GetcWalksTheBytesAndAnswersMinusOneAtTheEnd) {
    std::string content = pattern(2050);
    MemoryStream stream(content);
    for (size_t i = 0; i < content.size(); i++) {
        // Bytes have to come as 0 to 255: a sign-extended 0xff would look like the -1 that marks
        // the end. The content is 2 bytes longer than the buffer, so the walk crosses a refill.
        ASSERT_EQ(stream.getc(), (uint8_t)content[i]) << i;
    }
    EXPECT_EQ(stream.getc(), -1);
}

TEST_F(PStreamTest, SkipSeeksWholeBuffersAndConsumesTheRest) {
    std::string content = pattern(20000);
    MemoryStream stream(content);
    char out[2048];
    ASSERT_EQ(stream.read(out, 2048), 2048u);
    // 6154 bytes are three whole buffers and 10: one seek passes 6144, and the 10 are consumed
    // from the refilled buffer. From position 2048 this leads to 8202.
    EXPECT_TRUE(stream.skip(2048 * 3 + 10));
    ASSERT_EQ(stream.seeks.size(), 1u);
    EXPECT_EQ(stream.seeks[0], 2048u * 3);
    EXPECT_EQ(stream.getc(), (uint8_t)content[2048 * 4 + 10]);

    EXPECT_TRUE(stream.skip(5));                // within the buffer: no seek
    EXPECT_EQ(stream.seeks.size(), 1u);
    // getc moved the position to 8203 and the skip added 5, which gives 8208.
    EXPECT_EQ(stream.getc(), (uint8_t)content[2048 * 4 + 16]);

    MemoryStream shortStream("abcdef");
    // A skip that ends exactly at the end succeeds; one byte more fails, whether asked for
    // afterwards or at once.
    EXPECT_TRUE(shortStream.skip(6));
    EXPECT_FALSE(shortStream.skip(1));
    MemoryStream shorter("abcdef");
    EXPECT_FALSE(shorter.skip(7));
}

// Writes of many sizes and alignments reach the raw write whole and in order, the rest at close.
TEST_F(PStreamTest, WritesReachTheRawWriteInOrder) {
    const size_t sizes[] = {1, 100, 2047, 2048, 2049, 4096, 7000};
    for (size_t size : sizes) {
        for (size_t offset : {0, 1}) {
            std::string data = pattern(size * 3, (uint32_t)size);
            Scratch scratch(data.size());
            memcpy(scratch.block + offset, data.data(), data.size());
            MemoryStream stream("", 2048, 64);
            for (size_t at = 0; at < data.size(); at += size) {
                EXPECT_TRUE(stream.write(scratch.block + offset + at, size));
            }
            // Before close only whole buffers have gone out. Three writes of 7000 make 21000
            // bytes, of which 20480 are written and 520 pending. Three of 2048 leave nothing, so a
            // full buffer does not wait for the next write.
            EXPECT_EQ(stream.written.size(), data.size() - data.size() % 2048);
            EXPECT_TRUE(stream.close());
            EXPECT_TRUE(stream.written == data) << size << " at +" << offset;
            // The buffer can be bypassed only while it is empty, that is after a multiple of 2048
            // bytes. With offset 1 the source then stands one byte past a 64-byte boundary, so no
            // write may come from it directly.
            for (const MemoryStream::Transfer& write : stream.writes) {
                EXPECT_TRUE(write.address == stream.getBuffer() || offset == 0)
                    << "unaligned source bypassed";
            }
        }
    }
}

TEST_F(PStreamTest, AlignedWholeBufferWritesBypassTheBuffer) {
    // The furthest byte used below is 4096 + 4096 + 5 = 8197, so 8200 are enough.
    std::string data = pattern(8200);
    Scratch scratch(data.size());
    memcpy(scratch.block, data.data(), data.size());
    MemoryStream stream("", 2048, 64);
    ASSERT_TRUE(stream.write(scratch.block, 10));
    // 2038 bytes complete the buffer; the source is then aligned and two whole buffers follow.
    ASSERT_TRUE(stream.write(scratch.block + 4096 - 2038, 2038 + 4096 + 5));
    // The full buffer and the two direct ones have been written; the last 5 bytes stay pending
    // until close.
    ASSERT_EQ(stream.writes.size(), 2u);
    EXPECT_EQ(stream.writes[0].address, stream.getBuffer());
    EXPECT_EQ(stream.writes[1].address, scratch.block + 4096);
    EXPECT_EQ(stream.writes[1].size, 4096u);
    EXPECT_TRUE(stream.close());
    // The second write starts at 2058, so bytes 10 to 2057 of the data are never written and must
    // be missing here too.
    std::string expected = data.substr(0, 10) + data.substr(4096 - 2038, 2038 + 4096 + 5);
    EXPECT_TRUE(stream.written == expected);
}

TEST_F(PStreamTest, WriteFailuresAreReported) {
    MemoryStream stream("");
    stream.failWrites = true;
    std::string data = pattern(5000);
    EXPECT_TRUE(stream.write(data.data(), 10));             // only pending so far
    EXPECT_FALSE(stream.close());                           // the flush at close failed
    EXPECT_EQ(stream.closeCount, 1);

    MemoryStream full("");
    full.failWrites = true;
    // 5000 bytes do not fit in the buffer, so a raw write is needed within the call and its
    // failure comes back at once.
    EXPECT_FALSE(full.write(data.data(), data.size()));
    // Null is refused when bytes are to be written and accepted for a size of 0.
    EXPECT_FALSE(full.write(nullptr, 1));
    EXPECT_TRUE(full.write(nullptr, 0));
}

TEST_F(PStreamTest, CloseEmptiesTheBufferAndClearsTheBlankFlag) {
    MemoryStream stream("abcdef");
    stream.setBlank(1);
    // Brings all six bytes into the buffer; the five left over must not survive the close.
    EXPECT_EQ(stream.getc(), 'a');
    EXPECT_TRUE(stream.close());
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.getBlank(), 0);
    EXPECT_EQ(stream.getc(), -1);               // nothing buffered is handed out after close
}

TEST_F(PStreamTest, ReadEntireStreamReturnsTheRest) {
    const size_t sizes[] = {0, 1, 2048, 2049, 10000};
    for (size_t size : sizes) {
        for (bool zeroTerminate : {false, true}) {
            std::string content = pattern(size + 3);
            MemoryStream stream(content);
            char head[3];
            // Leaves the read position inside the buffer: the whole-stream read has to take the
            // buffered bytes first and then go on with the source.
            ASSERT_EQ(stream.read(head, 3), 3u);
            size_t got = 12345;
            // The caller gets a block of its own even when nothing is left, and frees it with
            // PMemory::free. The size includes the terminating zero if one was asked for.
            uint8_t* block = (uint8_t*)stream.readEntireStream(&got, zeroTerminate);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(got, size + (zeroTerminate ? 1 : 0));
            EXPECT_EQ(memcmp(block, content.data() + 3, size), 0);
            if (zeroTerminate) {
                EXPECT_EQ(block[size], 0);
            }
            PMemory::free(block);
        }
    }
}

// The stream's own count only sizes the first block: a count that is right, too small (the source grew) or
// too large (it shrank) gives the same bytes as no count at all, across the sizes where the block grows.
TEST_F(PStreamTest, ReadEntireStreamAnswersTheSameWhateverSizeTheStreamTells) {
    struct Told {
        bool known;
        int64_t skew;
    };
    const Told tolds[] = {{false, 0}, {true, 0}, {true, -1}, {true, -3000}, {true, 1}, {true, 5000}};
    // The sizes lie around 2048 and 4096, with and without the extra zero, where a block that is
    // just full has to grow or just does not.
    const size_t sizes[] = {0, 1, 2046, 2047, 2048, 2049, 4095, 4096, 4097, 70000};
    for (const Told& told : tolds) {
        for (size_t size : sizes) {
            for (bool zeroTerminate : {false, true}) {
                SCOPED_TRACE(join("known ", told.known, " skew ", told.skew, " size ", size, " zero ", zeroTerminate));
                std::string content = pattern(size + 5, (uint32_t)size);
                MemoryStream stream(content);
                stream.sizeKnown = told.known;
                stream.sizeSkew = told.skew;
                char head[5];
                ASSERT_EQ(stream.read(head, 5), 5u);            // part of the rest is in the buffer
                size_t got = 12345;
                PResult result = PE_UNKNOWN_ERROR;
                // SIZE_MAX as the limit refuses no size.
                PMemoryHolder block(stream.readEntireStream(&got, zeroTerminate, SIZE_MAX, &result));
                ASSERT_NE(block.get(), nullptr);
                EXPECT_EQ(result, PE_NO_ERROR);
                ASSERT_EQ(got, size + (zeroTerminate ? 1 : 0));
                EXPECT_EQ(std::string((const char*)block.get(), size), content.substr(5));
                if (zeroTerminate) {
                    EXPECT_EQ(((const uint8_t*)block.get())[size], 0);
                }
                EXPECT_EQ(stream.getStatus(), PE_NO_ERROR);

                // A limit of the size itself passes, one byte less refuses the stream.
                for (size_t limit : {size, size - 1}) {
                    // For size 0, size - 1 wraps round to SIZE_MAX, which would be no limit at
                    // all, so that round is left out.
                    if (limit == SIZE_MAX) {
                        continue;
                    }
                    // Holds just the rest, with nothing read beforehand, so the limit is compared
                    // with the whole content.
                    MemoryStream limited(content.substr(5));
                    limited.sizeKnown = told.known;
                    limited.sizeSkew = told.skew;
                    got = 12345;
                    PMemoryHolder within(limited.readEntireStream(&got, zeroTerminate, limit, &result));
                    if (limit == size) {
                        ASSERT_NE(within.get(), nullptr);
                        EXPECT_EQ(result, PE_NO_ERROR);
                        // The limit counts content and not the terminating zero: 2048 bytes pass a
                        // limit of 2048 although 2049 are returned.
                        EXPECT_EQ(got, size + (zeroTerminate ? 1 : 0));
                        EXPECT_EQ(memcmp(within.get(), content.data() + 5, size), 0);
                    } else {
                        // A refused stream gives no partial block: null, a size of 0 and the
                        // reason in the result.
                        EXPECT_EQ(within.get(), nullptr);
                        EXPECT_EQ(result, PE_OUT_OF_RANGE);
                        EXPECT_EQ(got, 0u);
                    }
                }
            }
        }
    }
}

// A source that fails part way answers the bytes it delivered, never the count it told, and the failure
// stays in the status for the caller's check.
TEST_F(PStreamTest, ReadEntireStreamOfAFailingSourceKeepsTheFailureInTheStatus) {
    const size_t failures[] = {0, 100, 2048, 5000};
    for (size_t failAt : failures) {
        for (bool known : {false, true}) {
            SCOPED_TRACE(join("fail at ", failAt, " known ", known));
            std::string content = pattern(10000);
            MemoryStream stream(content);
            stream.failAt = failAt;
            stream.sizeKnown = known;
            size_t got = 12345;
            PResult result = PE_UNKNOWN_ERROR;
            PMemoryHolder block(stream.readEntireStream(&got, true, SIZE_MAX, &result));
            ASSERT_NE(block.get(), nullptr);
            // The result covers the limit and the block, not the source: a broken read still
            // answers PE_NO_ERROR with the bytes so far. A caller has to ask getStatus or
            // finishReading to learn that the content is incomplete.
            EXPECT_EQ(result, PE_NO_ERROR);
            // With a failure at 100 this is 101, even where the stream told 10000 bytes
            // beforehand.
            ASSERT_EQ(got, failAt + 1);
            EXPECT_EQ(memcmp(block.get(), content.data(), failAt), 0);
            EXPECT_EQ(((const uint8_t*)block.get())[failAt], 0);
            EXPECT_EQ(stream.getStatus(), PE_UNKNOWN_ERROR);
            EXPECT_EQ(stream.finishReading(), PE_UNKNOWN_ERROR);
        }
    }
}

/*
===============================================================================

    Handler list and filters

===============================================================================
*/

int opens = 0;
bool lastReadMode = false;

// The content is the name itself, so reading the stream shows which name was opened.
PStream* openMemory(const char* name, const char* baseURL, bool readMode) {
    opens++;
    lastReadMode = readMode;
    return new MemoryStream(name != nullptr ? name : "", 2048, 0, name, baseURL);
}

// Registered for the same scheme as openMemory; the fixed content tells which of the two answered.
PStream* openOther(const char* name, const char* baseURL, bool readMode) {
    return new MemoryStream("other", 2048, 0, name, baseURL);
}

// Returns a stream that exists but did not open, the way a missing file looks to the caller.
PStream* openClosed(const char* name, const char* baseURL, bool readMode) {
    MemoryStream* stream = new MemoryStream("", 2048, 0, name, baseURL);
    stream->opened = false;
    return stream;
}

// A stream that reads its source upper-cased and counts how deep the wrapping goes.
class WrapStream : public MemoryStream {
public:
    // Takes over the source: name and path are copied by the base, the content is read whole, then
    // the source is closed and deleted. The caller must not touch the source afterwards.
    explicit WrapStream(PStream* source) : MemoryStream("", 2048, 0, source->getName(), source->getPath()) {
        size_t size = 0;
        void* block = source->readEntireStream(&size, false);
        content.assign((const char*)block, size);
        PMemory::free(block);
        for (char& c : content) {
            c = (char)toupper((unsigned char)c);
        }
        // The depth has to be taken from the source before it is deleted below. A source that is
        // no WrapStream counts as 0, so the first layer gets depth 1.
        WrapStream* inner = dynamic_cast<WrapStream*>(source);
        depth = 1 + (inner != nullptr ? inner->depth : 0);
        source->close();
        delete source;
    }
    int depth;
};

int filterCalls = 0;
// At 0, the value SetUp gives it, the filter wraps nothing and passes streams through.
int wrapUntilDepth = 0;

int depthOf(PStream* stream) {
    WrapStream* wrap = dynamic_cast<WrapStream*>(stream);
    return wrap != nullptr ? wrap->depth : 0;
}

// Returning the same pointer means the filter changed nothing; a new stream replaces the old one,
// which it has already consumed.
PStream* wrappingFilter(PStream* stream) {
    filterCalls++;
    return depthOf(stream) < wrapUntilDepth ? new WrapStream(stream) : stream;
}

MemoryStream::Fate refusedFate;

// Null refuses the stream without deleting it, so closing and deleting stay with PStream::open.
// The fate is a global because the stream reports to it after this function has returned.
PStream* refusingFilter(PStream* stream) {
    static_cast<MemoryStream*>(stream)->fate = &refusedFate;
    return nullptr;
}

class PStreamHandlerTest : public PStreamTest {
protected:
    void SetUp() override {
        PStreamTest::SetUp();
        opens = 0;
        filterCalls = 0;
        wrapUntilDepth = 0;
    }
    void TearDown() override {
        // The handlers are members of the fixture, and one left registered would be reached after
        // its destruction. All five are taken out, including those the test did not register.
        for (PStreamHandler* handler : {&memory, &other, &closed, &wrap, &refuse}) {
            PStream::unregisterHandler(handler);
        }
        PStreamTest::TearDown();
    }

    std::string readAll(PStream* stream) {
        size_t size = 0;
        void* block = stream->readEntireStream(&size, false);
        std::string text((const char*)block, size);
        PMemory::free(block);
        return text;
    }

    // Two handlers share "mem" so that their order matters. The two built from a filter function
    // alone have no scheme and do not open anything themselves.
    PStreamHandler memory{"mem", openMemory};
    PStreamHandler other{"mem", openOther};
    PStreamHandler closed{"shut", openClosed};
    PStreamHandler wrap{wrappingFilter};
    PStreamHandler refuse{refusingFilter};
};

TEST_F(PStreamHandlerTest, TheNewestHandlerWhoseSchemeStartsTheURLOpens) {
    EXPECT_EQ(PStream::open("a", "mem:x", true), nullptr);      // nothing registered
    PStream::registerHandler(&memory);
    PStream* stream = PStream::open("a", "mem:x", false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(lastReadMode);
    EXPECT_STREQ(stream->getName(), "a");
    EXPECT_STREQ(stream->getPath(), "mem:x");
    delete stream;

    PStream::registerHandler(&other);
    // "memory:x" starts with "mem", so it matches without a colon right after the scheme. The
    // handler registered last is asked first and gives "other".
    stream = PStream::open("a", "memory:x", true);          // the scheme is a prefix of the URL
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "other");
    delete stream;

    // A second registration must not leave a second entry: the single unregisterHandler below has
    // to remove it altogether, so that "other" answers again.
    PStream::registerHandler(&memory);                       // again: moves to the front, no ring
    stream = PStream::open("a", "mem:", true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "a");
    delete stream;

    PStream::unregisterHandler(&memory);
    stream = PStream::open("a", "mem:", true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "other");
    delete stream;

    // Null means that no handler matched the URL, unlike a stream that is returned unopened.
    EXPECT_EQ(PStream::open("a", "file:x", true), nullptr);
    EXPECT_EQ(PStream::open("a", nullptr, true), nullptr);
}

// A filter pass that wraps the stream is followed by another, until a pass changes nothing.
TEST_F(PStreamHandlerTest, FiltersRepeatUntilAPassChangesNothing) {
    PStream::registerHandler(&memory);
    PStream::registerHandler(&wrap);
    // The passes find depths 0, 1 and 2 and wrap each time; the fourth finds 3, which is not below
    // 3, and returns the stream as it is.
    wrapUntilDepth = 3;
    PStream* stream = PStream::open("layered", "mem:", true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(depthOf(stream), 3);
    EXPECT_EQ(filterCalls, 4);                  // three wrapping passes and one that changed nothing
    EXPECT_STREQ(stream->getName(), "layered");
    EXPECT_EQ(readAll(stream), "LAYERED");
    delete stream;
}

TEST_F(PStreamHandlerTest, WriteStreamsAndUnopenedStreamsAreNeverFiltered) {
    PStream::registerHandler(&memory);
    PStream::registerHandler(&closed);
    PStream::registerHandler(&wrap);
    PStream::registerHandler(&refuse);
    // Had the filters run, the stream would come back wrapped or, through the refusing one, as
    // null; a stream of depth 0 shows that neither touched it.
    wrapUntilDepth = 1;
    PStream* stream = PStream::open("out", "mem:", false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(depthOf(stream), 0);
    delete stream;

    stream = PStream::open("missing", "shut:", true);
    ASSERT_NE(stream, nullptr);                 // returned so that the caller sees it did not open
    EXPECT_FALSE(stream->isOpen());
    delete stream;
    EXPECT_EQ(filterCalls, 0);
}

TEST_F(PStreamHandlerTest, ARefusingFilterClosesAndDeletesTheStream) {
    PStream::registerHandler(&memory);
    PStream::registerHandler(&refuse);
    EXPECT_EQ(PStream::open("short", "mem:", true), nullptr);
    EXPECT_TRUE(refusedFate.destroyed);
    // One close in all: the deletion that follows must not close the stream a second time.
    EXPECT_EQ(refusedFate.closes, 1);
}

} // namespace
