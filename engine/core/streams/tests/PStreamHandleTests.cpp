/*
 * Checks who owns a stream while it is held by a handle. Each watched stream records its closing
 * and destruction in a Fate outside itself, so the tests can still look after the stream is gone.
 * Leaving the scope, reset, move and release are covered, and then what close answers.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/memory/PStringPool.h"
#include "engine/core/streams/PStreamHandle.h"
#include "testing/streams/MemoryStream.h"

using namespace VRDX;
using VRDX::Testing::MemoryStream;

namespace {

class PStreamHandleTest : public ::testing::Test {
protected:
    void SetUp() override { PStringPool::get().initialize(10240); }
    void TearDown() override { PStringPool::get().terminate(); }

    // The stream writes to fate as late as its own destruction, so the Fate must outlive it; the
    // tests declare it outside the handle's scope.
    MemoryStream* watched(MemoryStream::Fate* fate) {
        MemoryStream* stream = new MemoryStream("");
        stream->fate = fate;
        return stream;
    }
};

// Whichever way the handle lets go of its stream, the stream is closed once and deleted, or handed on whole.
TEST_F(PStreamHandleTest, TheStreamIsClosedAndDeletedOnceWhenTheHandleLetsGo) {
    MemoryStream::Fate scoped;
    {
        PStreamHandle stream(watched(&scoped));
        EXPECT_TRUE(stream.isOpen());
    }
    EXPECT_TRUE(scoped.destroyed);
    EXPECT_EQ(scoped.closes, 1);

    MemoryStream::Fate replaced;
    MemoryStream::Fate moved;
    {
        PStreamHandle stream(watched(&replaced));
        // The old stream has to be gone right after reset, not just at the end of the scope.
        stream.reset(watched(&moved));
        EXPECT_TRUE(replaced.destroyed);
        // After the move two handles leave the scope but one holds the stream; a close count of 1
        // shows that the emptied one did nothing.
        PStreamHandle target(std::move(stream));
        EXPECT_FALSE(stream);
        EXPECT_FALSE(moved.destroyed);
    }
    EXPECT_EQ(replaced.closes, 1);
    EXPECT_TRUE(moved.destroyed);
    EXPECT_EQ(moved.closes, 1);

    MemoryStream::Fate released;
    MemoryStream* kept = nullptr;
    {
        PStreamHandle stream(watched(&released));
        kept = static_cast<MemoryStream*>(stream.release());
    }
    EXPECT_FALSE(released.destroyed);
    EXPECT_EQ(kept->closeCount, 0);
    // Takes the released stream back so that it is deleted at the end of the test, while its Fate
    // still exists.
    PStreamHandle last(kept);
}

// close flushes the pending bytes: a writer learns there whether they reached their destination.
TEST_F(PStreamHandleTest, CloseAnswersWhetherTheLastBytesWereWritten) {
    for (bool failing : {false, true}) {
        MemoryStream* target = new MemoryStream("");
        target->failWrites = failing;
        PStreamHandle stream(target);
        // Succeeds in both rounds: four bytes only go to the buffer, and the failing target is
        // first met when close writes them out.
        ASSERT_TRUE(stream->write("tail", 4));
        EXPECT_EQ(stream.close(), !failing);
        EXPECT_FALSE(stream);
        EXPECT_FALSE(stream.close()) << "nothing left to close";
    }
}

} // namespace
