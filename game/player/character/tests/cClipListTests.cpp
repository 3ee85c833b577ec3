#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/player/character/cClipList.h"

namespace {

struct Clip {
    int32_t start;
    int32_t end;
    const char* name;
    float value;
};

void ExpectClip(const cClipRecord& record, const Clip& clip) {
    EXPECT_EQ(record.startFrame, clip.start);
    EXPECT_EQ(record.endFrame, clip.end);
    EXPECT_STREQ(record.name, clip.name);
    EXPECT_EQ(record.value, clip.value);
}

int32_t Parse(const std::string& text, cClipRecord* records, bool* cut = nullptr) {
    return cClipList::Parse(text.data(), text.size(), records, cut);
}

} // namespace

TEST(cClipListTest, EveryLineIsAClipAndTheTextAfterTheLastLineFeedIsOneMore) {
    cClipRecord clips[cClipList::CAPACITY];
    const std::string list = "0 29 walk 1.5\n30 60 run 3.0";
    ASSERT_EQ(Parse(list, clips), 2);
    ExpectClip(clips[0], {0, 29, "walk", 1.5f});
    ExpectClip(clips[1], {30, 60, "run", 3.0f});

    std::memset(clips, 0x5a, sizeof(clips));
    ASSERT_EQ(Parse(list + "\n", clips), 3);
    ExpectClip(clips[2], {0, 0, "", 0.0f});     // the empty last line: a clip of zeros

    EXPECT_EQ(Parse("", clips), 1);
    EXPECT_EQ(cClipList::Parse(nullptr, 10, clips, nullptr), 0);
    // A NUL ends the text before its size.
    const char withNul[] = "1 2 a 1\n3 4 b 2\0\n5 6 c 3";
    EXPECT_EQ(cClipList::Parse(withNul, sizeof(withNul) - 1, clips, nullptr), 2);
}

// Outside text: every line keeps its place, bad lines are clips of zeros, nothing is read past a line.
TEST(cClipListTest, HostileLinesAreZeroRecordsInTheirPlace) {
    const std::string longName(300, 'n');
    const struct Case {
        std::string line;
        Clip clip;
        bool cut;
    } cases[] = {
        {"  -5\t+10  spaced   0.25 trailing words", {-5, 10, "spaced", 0.25f}, false},
        {"1 2 crlf 4.5\r", {1, 2, "crlf", 4.5f}, false},
        {"3 4 exponent 2e1", {3, 4, "exponent", 20.0f}, false},
        {"1 2 " + longName + " 1.0", {1, 2, nullptr, 1.0f}, true},           // name cut at 255 bytes
        {"1 2 noValue", {0, 0, "", 0.0f}, false},
        {"1 2 badValue x1.0", {0, 0, "", 0.0f}, false},
        {"1.5 2 float 1.0", {0, 0, "", 0.0f}, false},                          // "1" then ".5" is no frame
        {"99999999999 2 huge 1.0", {0, 0, "", 0.0f}, false},                   // out of range
        {"a b c d", {0, 0, "", 0.0f}, false},
        {"1 2", {0, 0, "", 0.0f}, false},
        {"+-1 2 sign 1.0", {0, 0, "", 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        cClipRecord clips[3];
        bool cut = false;
        // The bad line sits between two good ones: its neighbours keep their ids and values.
        ASSERT_EQ(Parse("10 20 before 1.0\n" + c.line + "\n30 40 after 2.0", clips, &cut), 3);
        ExpectClip(clips[0], {10, 20, "before", 1.0f});
        ExpectClip(clips[2], {30, 40, "after", 2.0f});
        EXPECT_EQ(cut, c.cut);
        if (c.clip.name == nullptr) {
            EXPECT_EQ(std::strlen(clips[1].name), cClipRecord::NAME_SIZE - 1);
            EXPECT_EQ(clips[1].value, c.clip.value);
        } else {
            ExpectClip(clips[1], c.clip);
        }
    }
}

TEST(cClipListTest, AtMostCapacityClipsAreRead) {
    std::string text;
    for (int i = 0; i < cClipList::CAPACITY; ++i) {
        text += std::to_string(i) + " " + std::to_string(i + 1) + " clip 1.0\n";
    }
    cClipRecord clips[cClipList::CAPACITY + 1];
    clips[cClipList::CAPACITY].startFrame = 12345;
    bool cut = false;
    // 160 lines and a final line feed: 161 lines, the last not read.
    EXPECT_EQ(Parse(text, clips, &cut), cClipList::CAPACITY);
    EXPECT_TRUE(cut);
    EXPECT_EQ(clips[cClipList::CAPACITY].startFrame, 12345);
    ExpectClip(clips[cClipList::CAPACITY - 1], {159, 160, "clip", 1.0f});
    text.pop_back();
    EXPECT_EQ(Parse(text, clips, &cut), cClipList::CAPACITY);
    EXPECT_FALSE(cut);
}
