/*
 * Pins down how PString sizes its blocks and keeps its text: a block that must grow gets the old
 * length plus the added characters plus 128 bytes. The fixture starts the string pool before each
 * test, then checks and stops it afterwards. The tests state exact capacities and compare content
 * through expectText. The last test runs random operations on a string beside a std::string and a
 * capacity worked out by the same rule.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/core/containers/PString.h"
#include "engine/core/memory/PStringPool.h"

using namespace VRDX;

namespace {

// Strings are locals of the test bodies, so their destructors have run before TearDown checks and
// terminates the pool. A PString kept as a fixture member would outlive the pool.
class PStringTest : public ::testing::Test {
protected:
    void SetUp() override { PStringPool::get().initialize(10240); }
    void TearDown() override {
        EXPECT_TRUE(PStringPool::get().isConsistent());
        PStringPool::get().terminate();
    }
};

// Length counts the terminator; the empty string without a terminator has length 0.
void expectText(const PString& s, const std::string& text, bool empty = false) {
    // With the flag set, text is ignored and the data pointer is not checked, because a string
    // that was only reserved has a block but still has length 0.
    if (empty) {
        EXPECT_EQ(s.getLength(), 0u);
        return;
    }
    // A failed ASSERT leaves only this helper, not the calling test. It keeps the lines below from
    // reading through a null pointer.
    ASSERT_NE(s.getData(), nullptr);
    EXPECT_EQ(s.getLength(), text.size() + 1);
    EXPECT_LE(s.getLength(), s.getCapacity());
    EXPECT_EQ(std::string(s.getData(), s.getLength() - 1), text);
    EXPECT_EQ(s.getData()[s.getLength() - 1], '\0');
}

TEST_F(PStringTest, ConstructionSizes) {
    // Capacity is length + 128 once there is a text: the 17 characters of the last case give
    // length 18 and capacity 146. Even "" stores a terminator, while null gives no block.
    static const struct {
        const char* text;
        uint32_t length;
        uint32_t capacity;
    } cases[] = {{nullptr, 0, 0}, {"", 1, 129}, {"abc", 4, 132}, {"db/scene.vrd#node", 18, 146}};
    for (const auto& c : cases) {
        PString s(c.text);
        EXPECT_EQ(s.getLength(), c.length) << (c.text ? c.text : "null");
        EXPECT_EQ(s.getCapacity(), c.capacity);
        if (c.text == nullptr) {
            EXPECT_EQ(s.getData(), nullptr);
        } else {
            expectText(s, c.text);
        }
    }
    PString empty;
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getLength(), 0u);
    EXPECT_EQ(empty.getCapacity(), 0u);
}

TEST_F(PStringTest, CopiesTakeTheirOwnBlockOfTheSameSize) {
    PString text("abc");
    // Has a block but no content, not even a terminator. Its copy must still get a block of 40
    // bytes, although there is nothing to copy.
    PString reserved;
    ASSERT_EQ(reserved.reserve(40), PE_NO_ERROR);
    PString empty;

    PString textCopy(text);
    EXPECT_NE(textCopy.getData(), text.getData());
    EXPECT_EQ(textCopy.getCapacity(), 132u);
    expectText(textCopy, "abc");

    PString reservedCopy(reserved);
    EXPECT_NE(reservedCopy.getData(), nullptr);
    EXPECT_NE(reservedCopy.getData(), reserved.getData());
    EXPECT_EQ(reservedCopy.getCapacity(), 40u);
    EXPECT_EQ(reservedCopy.getLength(), 0u);

    PString emptyCopy(empty);
    EXPECT_EQ(emptyCopy.getData(), nullptr);
    EXPECT_EQ(emptyCopy.getCapacity(), 0u);

    // Changing the copy leaves the source alone.
    (void)textCopy.append("def");
    expectText(text, "abc");
    expectText(textCopy, "abcdef");
}

TEST_F(PStringTest, CopyWithTextAppended) {
    PString file("scenes/level.vrd");
    PString link(file, "#door");
    expectText(link, "scenes/level.vrd#door");
    expectText(file, "scenes/level.vrd");

    // A null piece is not ignored: it adds the 12 characters of "NULL Pointer", also when the
    // source is empty.
    expectText(PString(file, nullptr), "scenes/level.vrdNULL Pointer");
    expectText(PString(PString(), "x"), "x");
    expectText(PString(PString(), nullptr), "NULL Pointer");
}

TEST_F(PStringTest, AppendSizes) {
    PString s;
    ASSERT_EQ(s.append("ab"), PE_NO_ERROR);
    expectText(s, "ab");
    EXPECT_EQ(s.getCapacity(), 130u);

    PString nothing;
    ASSERT_EQ(nothing.append(""), PE_NO_ERROR);
    expectText(nothing, "");
    // Growth adds nothing for the terminator: 0 + 0 + 128 = 128, where constructing from "" gives
    // 129.
    EXPECT_EQ(nothing.getCapacity(), 128u);

    PString null("id");
    ASSERT_EQ(null.append(nullptr), PE_NO_ERROR);
    expectText(null, "idNULL Pointer");

    // "abc" has 128 free bytes: 128 more characters fit, one more grows to old length + n + 128.
    PString full("abc");
    const std::string fill(128, 'x');
    ASSERT_EQ(full.append(fill.c_str()), PE_NO_ERROR);
    EXPECT_EQ(full.getCapacity(), 132u);
    EXPECT_EQ(full.getLength(), 132u);
    ASSERT_EQ(full.append("y"), PE_NO_ERROR);
    // The old length of 132 already includes the terminator, so the new block has 261 bytes, of
    // which 133 are used.
    EXPECT_EQ(full.getCapacity(), 132u + 1 + 128);
    expectText(full, "abc" + fill + "y");

    PString counted;
    ASSERT_EQ(counted.append("abcdef", 3), PE_NO_ERROR);
    expectText(counted, "abc");

    // Counts that would pass the 32-bit length or capacity are refused before a byte is read.
    for (size_t count : {(size_t)UINT32_MAX, (size_t)UINT32_MAX - 100, (size_t)UINT32_MAX + 5, SIZE_MAX}) {
        // With length 4, UINT32_MAX - 100 still fits as a length, and only the extra 128 bytes
        // pass 32 bits. UINT32_MAX + 5 would become 4 if it were cut to 32 bits.
        EXPECT_EQ(counted.append("xyz", count), PE_OUT_OF_MEMORY) << count;
        expectText(counted, "abc");
    }
}

// An empty string that already has a block needs room for the characters and the terminator it gains.
TEST_F(PStringTest, AppendToEmptyStringWithCapacityGrowsWhenTheTerminatorDoesNotFit) {
    for (uint32_t capacity : {1u, 15u, 64u, 1019u, 2000u}) {
        for (uint32_t count : {capacity - 1, capacity}) {
            PString s;
            ASSERT_EQ(s.reserve(capacity), PE_NO_ERROR);
            const std::string text(count, 'q');
            ASSERT_EQ(s.append(text.c_str(), count), PE_NO_ERROR);
            expectText(s, text);
            // For capacity 64, 63 characters and the terminator fill the block exactly; 64
            // characters need 65 bytes and grow it to 0 + 64 + 128 = 192.
            EXPECT_EQ(s.getCapacity(), count == capacity ? count + 128 : capacity) << capacity;
        }
    }
}

TEST_F(PStringTest, ReserveKeepsTheContent) {
    PString s("hello");
    ASSERT_EQ(s.reserve(2000), PE_NO_ERROR);
    EXPECT_EQ(s.getCapacity(), 2000u);
    expectText(s, "hello");
    // Reserve sets the exact size and can shrink: "hello" and its terminator need 6 bytes, the
    // smallest block accepted here.
    ASSERT_EQ(s.reserve(6), PE_NO_ERROR);
    EXPECT_EQ(s.getCapacity(), 6u);
    expectText(s, "hello");
    ASSERT_EQ(s.append("!"), PE_NO_ERROR);
    expectText(s, "hello!");
    EXPECT_EQ(s.getCapacity(), 6u + 1 + 128);

    // A block too small for the content is refused and the string stays as it was.
    const char* before = s.getData();
    EXPECT_EQ(s.reserve(3), PE_OUT_OF_RANGE);
    EXPECT_EQ(s.getData(), before);
    EXPECT_EQ(s.getCapacity(), 135u);
    expectText(s, "hello!");
}

// Random appends, reserves and copies against std::string, with the sizes the rules give.
TEST_F(PStringTest, RandomSequencesMatchStdString) {
    for (uint32_t seed : {7u, 99u, 4242u}) {
        // The C++ standard fixes the output of mt19937, and the values are reduced by modulo, so
        // the seed and step in a failure message lead back to the same sequence.
        std::mt19937 random(seed);
        auto randomText = [&random](size_t count) {
            std::string text(count, ' ');
            for (char& c : text) {
                c = (char)('a' + random() % 26);
            }
            return text;
        };
        auto randomCount = [&random]() -> size_t {
            // Mostly short pieces, now and then one too large for a pooled block.
            return random() % 16 == 0 ? 900 + random() % 400 : random() % 60;
        };

        std::string expected;
        // False while the string has no terminator and so length 0. Any append, even of an empty
        // piece, makes it true for good.
        bool terminated = random() % 2 == 0;
        uint32_t capacity = 0;
        std::unique_ptr<PString> s;
        if (terminated) {
            expected = randomText(randomCount());
            s = std::make_unique<PString>(expected.c_str());
            capacity = (uint32_t)expected.size() + 1 + 128;
        } else {
            s = std::make_unique<PString>();
        }

        for (int step = 0; step < 1500; step++) {
            const uint32_t length = terminated ? (uint32_t)expected.size() + 1 : 0;
            const std::string piece = randomText(randomCount());
            switch (random() % 6) {
            case 0:
            case 1: {
                ASSERT_EQ(s->append(piece.c_str()), PE_NO_ERROR);
                // A terminated string already counts its terminator and needs room only for the
                // new characters; an unterminated one needs one byte more. Ten characters into an
                // unterminated block of 10 need 11, so it grows to 138.
                if ((terminated ? length + piece.size() : piece.size() + 1) > capacity) {
                    capacity = length + (uint32_t)piece.size() + 128;
                }
                expected += piece;
                terminated = true;
                break;
            }
            case 2: {
                ASSERT_EQ(s->append(nullptr), PE_NO_ERROR);
                if ((terminated ? length + 12 : 13) > capacity) {
                    capacity = length + 12 + 128;
                }
                expected += "NULL Pointer";
                terminated = true;
                break;
            }
            case 3: {
                // At least one byte above the length, so the reserve is never refused, though it
                // may shrink the block.
                uint32_t bytes = length + 1 + (uint32_t)(random() % 300);
                ASSERT_EQ(s->reserve(bytes), PE_NO_ERROR);
                capacity = bytes;
                break;
            }
            case 4:
                // A plain copy keeps capacity and termination, so the model stays as it is. The
                // new string is built before the assignment deletes its source.
                s = std::make_unique<PString>(*s);
                break;
            case 5: {
                s = std::make_unique<PString>(*s, piece.c_str());
                // The copy starts from the source's capacity and grows by the same rule as an
                // append.
                if ((terminated ? length + piece.size() : piece.size() + 1) > capacity) {
                    capacity = length + (uint32_t)piece.size() + 128;
                }
                expected += piece;
                terminated = true;
                break;
            }
            }
            ASSERT_EQ(s->getCapacity(), capacity) << "seed " << seed << " step " << step;
            if (terminated) {
                expectText(*s, expected);
            } else {
                expectText(*s, "", true);
            }
            // Failures inside expectText do not end this test, so they are looked up here to stop
            // at the first bad step.
            if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) {
                FAIL() << "seed " << seed << " step " << step;
            }
        }
    }
}

} // namespace
