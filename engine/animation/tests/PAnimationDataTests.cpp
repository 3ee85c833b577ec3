/*
 * Checks the key data underneath an animation: blocks of floats, channels that pair a time block
 * with a value block, the blend between two keys, and edits of animations and event lists. Helpers
 * at the top copy a block's keys into vectors, so that a whole block is compared in one
 * expectation. A test builds small channels with the fixture's makers, runs an operation and reads
 * the blocks back. The three suites are aliases of one fixture and differ only in the name the
 * results carry. Within a test the steps build on each other, so an expectation holds for the
 * state the earlier edits left.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationInterpolation.h"
#include "engine/animation/tests/AnimationTest.h"
#include "engine/core/platform/PMemory.h"
#include "testing/PrintCapture.h"

namespace VRDX::Testing {

namespace {

// Copies key count times component count floats, so the spare floats behind the last key stay out.
// A rotation block of 2 keys gives 2 * 4 = 8 floats, and a block without keys gives an empty
// vector.
std::vector<float> keysOf(const PAnimationChannelDataBlock* block) {
    const float* keys = block->getKeys();
    return std::vector<float>(keys, keys + block->getKeyCount() * block->getComponentCount());
}

// The x of each translation key.
std::vector<float> firstComponents(const PAnimationChannelDataBlock* block) {
    std::vector<float> out;
    // Asks the block for each key, so the distance between two keys is left to the block and its
    // key type.
    for (uint32_t i = 0; i < block->getKeyCount(); i++) {
        out.push_back(block->getKey(i)[0]);
    }
    return out;
}

// Spherical interpolation in double precision, the oracle of the float one.
std::vector<double> slerpReference(const float* a, const float* b, double f) {
    // The inputs are taken as unit quaternions, so the dot product is the cosine of the angle
    // between them. Each product is widened before the sum, which keeps float rounding out of the
    // reference.
    const double d = (double)a[0] * b[0] + (double)a[1] * b[1] + (double)a[2] * b[2] + (double)a[3] * b[3];
    const double theta = std::acos(d);
    // Dividing by sin(theta) needs keys that are neither equal nor opposite. The callers pass keys
    // with a dot product of 0.7: theta is about 0.795, and f = 0.25 gives weights of about 0.787
    // and 0.277.
    const double wa = std::sin((1 - f) * theta) / std::sin(theta);
    const double wb = std::sin(f * theta) / std::sin(theta);
    std::vector<double> out;
    for (int i = 0; i < 4; i++) {
        out.push_back(wa * a[i] + wb * b[i]);
    }
    return out;
}

} // namespace

using KeyBlockTest = AnimationTest;
using ChannelTest = AnimationTest;
using AnimationEditTest = AnimationTest;

// Follows one rotation block from 2 keys to 3, back to 2 and down to 1; the keys that remain must
// keep their floats at each step.
TEST_F(KeyBlockTest, KeysKeepTheirValuesWhenTheCountChanges) {
    PAnimationChannelDataBlock* block = makeBlock("block", KEY_TYPE_ROTATION, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(block->getKeyCount(), 2u);
    EXPECT_EQ(block->getComponentCount(), 4u);
    EXPECT_EQ(block->setKeyCount(nullptr, 3), PE_NO_ERROR) << "null keeps the key type";
    // The third key has no source, so its four floats are zero, while the first eight stay as they
    // were.
    EXPECT_EQ(keysOf(block), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
    // Three keys have the indices 0 to 2; 3 is the first that gives null instead of a pointer into
    // the spare floats.
    EXPECT_EQ(block->getKey(3), nullptr);
    // The spare floats after the last key read as zero (four floats are always readable from it).
    EXPECT_EQ(std::vector<float>(block->getKey(2) + 4, block->getKey(2) + 8), std::vector<float>(4, 0.0f));

    // The arguments are the first key and a number of keys. Taking 1 key at 0 moves the second key
    // and the zero key down by one.
    EXPECT_EQ(block->removeKeys(0, 1), PE_NO_ERROR);
    EXPECT_EQ(keysOf(block), (std::vector<float>{5, 6, 7, 8, 0, 0, 0, 0}));
    // Two keys are left, and 1 + 2 = 3 passes the end. Removing 0 keys at index 2 is accepted
    // below, so the limit is on first plus number, not on the first index alone.
    EXPECT_EQ(block->removeKeys(1, 2), PE_OUT_OF_RANGE);
    EXPECT_EQ(block->removeKeys(2, 0), PE_NO_ERROR);
    EXPECT_EQ(block->setKeyCount(nullptr, 1), PE_NO_ERROR);
    EXPECT_EQ(keysOf(block), (std::vector<float>{5, 6, 7, 8}));

    // Without a key type the block can't tell how many floats a key takes, so there is no type for
    // null to keep, and the count stays 0.
    PAnimationChannelDataBlock* untyped = make<PAnimationChannelDataBlock>("untyped");
    EXPECT_EQ(untyped->setKeyCount(nullptr, 2), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(untyped->getKeyCount(), 0u);
    // At 2,147,483,648 keys, two floats a key already reach 2 to the power of 32. A product that
    // wrapped around in 32 bits would look like a small allocation.
    EXPECT_EQ(untyped->setKeyCount(keyType(KEY_TYPE_SCALE), 0x80000000u), PE_OUT_OF_MEMORY)
        << "more values than 32 bits count are refused before anything is allocated";

    // The cuts above left block with the single key 5, 6, 7, 8. Equality looks at content: another
    // object with another id is equal when key type and floats agree.
    PAnimationChannelDataBlock* same = makeBlock("same", KEY_TYPE_ROTATION, {5, 6, 7, 8});
    PAnimationChannelDataBlock* other = makeBlock("other", KEY_TYPE_LIGHT_COLOR, {5, 6, 7, 8});
    EXPECT_TRUE(block->equals(*same));
    EXPECT_FALSE(block->equals(*other)) << "same floats, another key type";
    // Writes through the pointer into the floats of the block itself; a change in the last
    // component alone must already break the equality.
    same->getKey(0)[3] = 9;
    EXPECT_FALSE(block->equals(*same));
}

// Ten times against nine values fail the fix-up, and a tenth value mends it. The failure isn't
// remembered: the counts are compared anew on the next call.
TEST_F(ChannelTest, TheFixupComparesTheKeyCountsOfBothBlocks) {
    const std::vector<float> tenTimes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    PAnimationChannel* channel =
        makeChannel("elbow", makeBlock("times", KEY_TYPE_TIME, tenTimes),
                    makeBlock("values", KEY_TYPE_CAMERA_FOV, std::vector<float>(9, 1.0f)));
    PrintCapture capture;
    EXPECT_EQ(channel->fixup(), PE_LINK_INVALIDATED);
    EXPECT_EQ(capture.output, "Different numbers of time and value keys for PAnimationDataBlock elbow");
    EXPECT_EQ(channel->fixup(), PE_LINK_INVALIDATED) << "again the same";
    EXPECT_EQ(channel->getKeyCount(), 9u) << "only keys of both blocks count";

    // Growing adds a zero key. That is enough, because the fix-up compares how many keys there are
    // and not what they hold.
    ASSERT_EQ(channel->getValueBlock()->setKeyCount(nullptr, 10), PE_NO_ERROR);
    // Drops the text of the failing calls, so that the empty output expected below speaks for the
    // two good calls alone.
    capture.clear();
    EXPECT_EQ(channel->fixup(), PE_NO_ERROR);
    EXPECT_EQ(channel->fixup(), PE_NO_ERROR);
    EXPECT_EQ(capture.output, "");
    ASSERT_EQ(channel->setValueBlock(nullptr, links()), PE_NO_ERROR);
    EXPECT_EQ(channel->fixup(), PE_NO_ERROR) << "one block alone is not compared";
}

// Keys at 1, 2 and 4 of x = 10, 20, 40: the key at or before the time holds on a key, before the first and
// after the last; between keys the value is linear.
TEST_F(ChannelTest, ValuesHoldOnKeysAndAtTheEndsAndAreInterpolatedBetween) {
    PAnimationChannel* channel =
        makeChannel("channel", {1, 2, 4}, KEY_TYPE_TRANSLATION, {10, 1, 2, 20, 1, 2, 40, 1, 2});
    // The time asked for, the x expected, and the key index that the search must leave in the
    // cached variable.
    struct Case {
        float time;
        float x;
        uint32_t key;
    };
    // The times run forwards and then jump back, so the search starts before, on and behind the
    // wanted key. At 1.5 the fraction is (1.5 - 1) / (2 - 1) = 0.5 and x = 10 + 0.5 * 10 = 15. At
    // 3 it is (3 - 2) / (4 - 2) = 0.5 and x = 20 + 0.5 * 20 = 30.
    const Case cases[] = {{0, 10, 0}, {1, 10, 0}, {1.5f, 15, 0}, {2, 20, 1},
                          {3, 30, 1}, {4, 40, 2}, {5, 40, 2},    {0.5f, 10, 0}};
    // Begins at the last key although the first case wants key 0, so the first search has to go
    // backwards. The index is then carried from case to case.
    uint32_t cached = 2;
    for (const Case& c : cases) {
        float value[4] = {};
        ASSERT_EQ(channel->evaluate(c.time, value), PE_NO_ERROR);
        EXPECT_EQ(value[0], c.x) << c.time;
        // y is 1 in all three keys, so a blend must leave it at exactly 1 whatever the fraction
        // is.
        EXPECT_EQ(value[1], 1.0f);
        float stepped[4] = {};
        ASSERT_EQ(channel->evaluate(c.time, &cached, stepped), PE_NO_ERROR);
        EXPECT_EQ(stepped[0], c.x) << c.time << ", from the cached key";
        EXPECT_EQ(cached, c.key) << c.time;
    }
    // 99 is brought down to key 2; its time 4 is after 3, so the search steps back to key 1 at
    // time 2.
    cached = 99;
    float value[4];
    EXPECT_EQ(channel->evaluate(3.0f, &cached, value), PE_NO_ERROR);
    EXPECT_EQ(cached, 1u) << "a cached index beyond the keys starts at the last";

    float start = 0;
    float end = 0;
    // The range starts at the time of the first key, not at 0.
    EXPECT_EQ(channel->getTimeRange(&start, &end), PE_NO_ERROR);
    EXPECT_EQ(start, 1.0f);
    EXPECT_EQ(end, 4.0f);
}

// Three ways to have no usable key: no blocks linked, two blocks that hold nothing, and values
// without times. Both forms of evaluate and the time range give the same result for them, so a
// caller needs only one check.
TEST_F(ChannelTest, AChannelWithoutKeysAnswersSeven) {
    PAnimationChannel* unlinked = make<PAnimationChannel>("unlinked");
    PAnimationChannel* empty = makeChannel("empty", make<PAnimationChannelDataBlock>("emptyTimes"),
                                           make<PAnimationChannelDataBlock>("emptyValues"));
    // There is one value key here, but without a time it can't be placed.
    PAnimationChannel* timeless =
        makeChannel("timeless", nullptr, makeBlock("values", KEY_TYPE_SCALE, {1, 1, 1}));
    for (PAnimationChannel* channel : {unlinked, empty, timeless}) {
        float value[4];
        uint32_t index = 0;
        float start = 0;
        float end = 0;
        EXPECT_EQ(channel->evaluate(1.0f, value), PE_INSUFFICIENT_INFORMATION) << channel->getID();
        EXPECT_EQ(channel->evaluate(1.0f, &index, value), PE_INSUFFICIENT_INFORMATION) << channel->getID();
        EXPECT_EQ(channel->getTimeRange(&start, &end), PE_INSUFFICIENT_INFORMATION) << channel->getID();
    }
}

// With a dot product below 0 the first key is negated, so that the blend takes the shorter way
// round. The dot product after that chooses the method: spherical up to and including
// SLERP_DOT_LIMIT, linear above it.
TEST_F(ChannelTest, RotationsFollowTheControllersRule) {
    // These x values give the second keys unit length: s goes with a w of 0.9 (0.9 * 0.9 = 0.81),
    // t with 0.7 (0.7 * 0.7 = 0.49).
    const float s = std::sqrt(1.0f - 0.81f);
    const float t = std::sqrt(1.0f - 0.49f);
    struct Case {
        const char* what;
        std::vector<float> a;
        std::vector<float> b;
        bool spherical;
        std::vector<float> from; // the first key as interpolated (negated when the dot product is below 0)
    };
    // The first key is (0, 0, 0, 1), so the dot product is just the w of the second key. With w =
    // -0.7 the first key turns into (0, 0, 0, -1), the dot product into 0.7, and the spherical
    // branch is due.
    const Case cases[] = {
        {"dot -0.9: linear from -a", {0, 0, 0, 1}, {s, 0, 0, -0.9f}, false, {0, 0, 0, -1}},
        {"dot 0.7 exactly: spherical", {0, 0, 0, 1}, {t, 0, 0, 0.7f}, true, {0, 0, 0, 1}},
        {"dot -0.7: spherical from -a", {0, 0, 0, 1}, {t, 0, 0, -0.7f}, true, {0, 0, 0, -1}},
        {"dot 0.9: linear", {0, 0, 0, 1}, {s, 0, 0, 0.9f}, false, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the table before the engine: from and b must lie on the side of the limit that
        // the case claims, or the expectations below would judge the wrong branch.
        ASSERT_EQ(dotQuaternion(c.from.data(), c.b.data()) <= SLERP_DOT_LIMIT, c.spherical);
        std::vector<float> values = c.a;
        values.insert(values.end(), c.b.begin(), c.b.end());
        PAnimationChannel* channel = makeChannel(c.what, {0, 2}, KEY_TYPE_ROTATION, values);
        float out[4];
        ASSERT_EQ(channel->evaluate(0.5f, out), PE_NO_ERROR);
        // Time 0.5 between keys at 0 and 2 gives (0.5 - 0) / (2 - 0) = 0.25.
        const float f = 0.25f;
        if (c.spherical) {
            const std::vector<double> expected = slerpReference(c.from.data(), c.b.data(), f);
            for (int i = 0; i < 4; i++) {
                // The result is float and the reference double, so they can agree only within a
                // tolerance.
                EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
            }
        } else {
            for (int i = 0; i < 4; i++) {
                // Compared exactly, so the expression has to keep this form; a rearranged one
                // could round differently.
                EXPECT_EQ(out[i], c.from[i] + f * (c.b[i] - c.from[i])) << i;
            }
        }
        const float length = std::sqrt(dotQuaternion(out, out));
        // For a dot product of 0.9 and f = 0.25 the squared length is 0.5625 + 0.0625 + 2 * 0.1875
        // * 0.9 = 0.9625, a length of about 0.981. Normalising would bring it back to 1.
        if (!c.spherical) {
            EXPECT_LT(length, 0.999f) << "the linear blend is not renormalised";
        }
    }

    // Key types without the rotation flag blend every float linearly, whatever the dot product.
    const float a[4] = {0, 0, 0, 1};
    const float b[4] = {s, 0, 0, -0.9f};
    float out[4];
    // The dot product of -0.9 would negate a rotation's first key. With no flags set, w is the
    // plain blend 1 + 0.5 * (-0.9 - 1) = 0.05.
    interpolateKeys(a, b, 0.5f, 0, out);
    EXPECT_EQ(out[3], a[3] + 0.5f * (b[3] - a[3]));
    // slerpQuaternion's own guard: from a dot product of 0.999 on, linear weights.
    const float near[4] = {0, 0, std::sqrt(1 - 0.9995f * 0.9995f), 0.9995f};
    // Called directly, since interpolation by key type already goes linear at this dot product.
    // Close to 1 the sine of the angle nears 0, and dividing by it would lose precision.
    slerpQuaternion(a, near, 0.5f, out);
    EXPECT_EQ(out[3], 0.5f * 1.0f + 0.5f * 0.9995f);
}

TEST_F(AnimationEditTest, CutRangeRemovesTheKeysInsideAndMovesTheLaterOnesBack) {
    PAnimationChannel* channel =
        makeChannel("channel", {0, 1, 1.5f, 2, 3}, KEY_TYPE_CAMERA_FOV, {10, 11, 12, 13, 14});
    PAnimation* animation = make<PAnimation>("animation");
    ASSERT_EQ(animation->addChannel(channel, "camera"), PE_NO_ERROR);
    // The start is left out of the cut and the end belongs to it: the key at 1 stays, those at 1.5
    // and 2 go, and the key at 3 moves back by the length of the range to 3 - 1 = 2.
    EXPECT_EQ(animation->cutRange(1, 2), PE_NO_ERROR);
    EXPECT_EQ(keysOf(channel->getTimeBlock()), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(keysOf(channel->getValueBlock()), (std::vector<float>{10, 11, 14}));

    // With no channels there is nothing to cut, which is answered as an error and not as an empty
    // success.
    EXPECT_EQ(make<PAnimation>("empty")->cutRange(0, 1), PE_INSUFFICIENT_INFORMATION);
}

TEST_F(AnimationEditTest, TrimToRangePutsKeysOnTheBoundsAndStartsAtZero) {
    struct Case {
        const char* what;
        float t0;
        float t1;
        std::vector<float> times;
        std::vector<float> xs;
    };
    // For 0.5 to 2.5, keys with x = 5 and x = 25 are made on the bounds, the keys at 1 and 2 stay,
    // and 0.5 is taken off each time: 0, 0.5, 1.5, 2. Bounds outside the keys get no key of their
    // own: from -1 to 5 the times only move by 1, and a range behind the last key leaves nothing.
    const Case cases[] = {
        {"both bounds between keys", 0.5f, 2.5f, {0, 0.5f, 1.5f, 2}, {5, 10, 20, 25}},
        {"bounds on keys", 1, 2, {0, 1}, {10, 20}},
        {"every key inside", -1, 5, {1, 2, 3, 4}, {0, 10, 20, 30}},
        {"between two keys", 1.25f, 1.75f, {0, 0.5f}, {12.5f, 17.5f}},
        {"after every key", 4, 5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PAnimationChannel* channel =
            makeChannel(c.what, {0, 1, 2, 3}, KEY_TYPE_TRANSLATION, {0, 7, 7, 10, 7, 7, 20, 7, 7, 30, 7, 7});
        PAnimation* animation = make<PAnimation>((std::string(c.what) + " animation").c_str());
        ASSERT_EQ(animation->addChannel(channel, "hip"), PE_NO_ERROR);
        ASSERT_EQ(animation->trimToRange(c.t0, c.t1), PE_NO_ERROR);
        EXPECT_EQ(keysOf(channel->getTimeBlock()), c.times);
        EXPECT_EQ(firstComponents(channel->getValueBlock()), c.xs);
        for (uint32_t i = 0; i < channel->getValueBlock()->getKeyCount(); i++) {
            // y is 7 in each source key, so a key made on a bound must have its other components
            // filled too.
            EXPECT_EQ(channel->getValueBlock()->getKey(i)[1], 7.0f);
        }
        // A start behind the end is refused even in the last case, where the trim has left the
        // channel without keys.
        EXPECT_EQ(animation->trimToRange(2, 1), PE_OUT_OF_RANGE);
    }
}

// A block another channel uses is copied before an edit, so only the edited animation changes.
TEST_F(AnimationEditTest, SharedBlocksAreUnsharedFirst) {
    // Both channels link this time block, while each has a value block of its own.
    PAnimationChannelDataBlock* times = makeBlock("times", KEY_TYPE_TIME, {0, 1, 2, 3});
    PAnimationChannel* edited =
        makeChannel("edited", times, makeBlock("a", KEY_TYPE_CAMERA_FOV, {1, 2, 3, 4}));
    PAnimationChannel* kept = makeChannel("kept", times, makeBlock("b", KEY_TYPE_CAMERA_FOV, {5, 6, 7, 8}));
    PAnimation* animation = make<PAnimation>("animation");
    ASSERT_EQ(animation->addChannel(edited, "camera"), PE_NO_ERROR);
    EXPECT_TRUE(edited->isBlockShared(times));
    EXPECT_FALSE(edited->isBlockShared(edited->getValueBlock()));

    // Drops the key at 1 and moves those at 2 and 3 back by 1. The value of the same index goes
    // with its time, so 2 leaves and 1, 3, 4 stay.
    ASSERT_EQ(animation->cutRange(0.5f, 1.5f), PE_NO_ERROR);
    EXPECT_NE(edited->getTimeBlock(), times);
    EXPECT_EQ(kept->getTimeBlock(), times);
    EXPECT_EQ(keysOf(times), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(keysOf(edited->getTimeBlock()), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(keysOf(edited->getValueBlock()), (std::vector<float>{1, 3, 4}));
    // The copy lives in the same database under an id of its own, as the original still holds the
    // id "times".
    EXPECT_EQ(edited->getTimeBlock()->getDatabase(), database);
    EXPECT_STRNE(edited->getTimeBlock()->getID(), "times");
    EXPECT_FALSE(edited->isBlockShared(edited->getTimeBlock()));

    // removeKey unshares too.
    PAnimationChannel* again = makeChannel("again", times, makeBlock("c", KEY_TYPE_CAMERA_FOV, {9, 9, 9, 9}));
    EXPECT_EQ(again->removeKey(4), PE_OUT_OF_RANGE);
    // The original is still linked by kept, so this edit has to copy as well. Unlike cutRange,
    // removeKey doesn't move the later times: 1, 2, 3 stay as they are.
    ASSERT_EQ(again->removeKey(0), PE_NO_ERROR);
    EXPECT_EQ(keysOf(times), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(keysOf(again->getTimeBlock()), (std::vector<float>{1, 2, 3}));
    // Unsharing copies blocks and makes no channels, so the count is that of the three made here.
    EXPECT_EQ(PAnimationChannel::getChannelCount(), 3u);
}

// The range of an animation is the union of its channels' ranges and, once set, of the constant
// range.
TEST_F(AnimationEditTest, TimeRangesWidenByTheConstantRange) {
    PAnimation* constantOnly = make<PAnimation>("constantOnly");
    float start = 0;
    float end = 0;
    // With neither channels nor a constant range there is nothing to measure. Asking for the
    // constant range itself gives a different result, which says that it was never set.
    EXPECT_EQ(constantOnly->getTimeRange(&start, &end), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(constantOnly->getConstantChannelTimeRange(&start, &end), PE_NOT_INITIALIZED);
    EXPECT_EQ(constantOnly->setConstantChannelTimeRange(2, 1), PE_OUT_OF_RANGE);
    ASSERT_EQ(constantOnly->setConstantChannelTimeRange(0, 2), PE_NO_ERROR);
    ASSERT_EQ(constantOnly->getTimeRange(&start, &end), PE_NO_ERROR);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 2.0f);

    PAnimation* animation = make<PAnimation>("animation");
    // The channels run from 1 to 3 and from 0.5 to 2, so the union takes its start from b and its
    // end from a.
    ASSERT_EQ(animation->addChannel(makeChannel("a", {1, 3}, KEY_TYPE_CAMERA_FOV, {0, 0}), "x"), PE_NO_ERROR);
    ASSERT_EQ(animation->addChannel(makeChannel("b", {0.5f, 2}, KEY_TYPE_CAMERA_FOV, {0, 0}), "y"),
              PE_NO_ERROR);
    ASSERT_EQ(animation->getTimeRange(&start, &end), PE_NO_ERROR);
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(end, 3.0f);
    // The constant range only widens: its start 1 lies inside and leaves 0.5, its end 4 passes 3.
    ASSERT_EQ(animation->setConstantChannelTimeRange(1, 4), PE_NO_ERROR);
    ASSERT_EQ(animation->getTimeRange(&start, &end), PE_NO_ERROR);
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(end, 4.0f);
    // One channel without keys fails the whole query, although the others and the constant range
    // could answer.
    ASSERT_EQ(animation->addChannel(make<PAnimationChannel>("keyless"), "z"), PE_NO_ERROR);
    EXPECT_EQ(animation->getTimeRange(&start, &end), PE_INSUFFICIENT_INFORMATION);
}

TEST_F(AnimationEditTest, ChannelReferencesAndConstantsAnswerTheirChecks) {
    PAnimation* animation = make<PAnimation>("animation");
    PAnimationChannel* a = make<PAnimationChannel>("a");
    PAnimationChannel* b = make<PAnimationChannel>("b");
    PAnimationChannel* c = make<PAnimationChannel>("c");
    EXPECT_EQ(animation->addChannel(nullptr, "x"), PE_NULL_POINTER);
    EXPECT_EQ(animation->addChannel(a, nullptr), PE_NULL_POINTER);
    for (PAnimationChannel* channel : {a, b, c}) {
        // The id doubles as target name, so a name that follows its channel through a removal can
        // be recognised.
        ASSERT_EQ(animation->addChannel(channel, channel->getID()), PE_NO_ERROR);
    }
    EXPECT_EQ(animation->removeChannel(make<PAnimationChannel>("d")), PE_NOT_FOUND);
    // From a, b, c the list becomes c, b, and the target name moves with its channel. The order
    // isn't kept, so an index must not be held across a removal.
    ASSERT_EQ(animation->removeChannel(a), PE_NO_ERROR);
    EXPECT_EQ(animation->getChannelCount(), 2u);
    EXPECT_EQ(animation->getChannel(0), c) << "the last moves into the hole";
    EXPECT_STREQ(animation->getChannelTargetName(0), "c");
    EXPECT_EQ(animation->setChannelTargetName(0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(animation->setChannelTargetName(2, "x"), PE_OUT_OF_RANGE);
    EXPECT_EQ(animation->setChannelTargetName(1, "renamed"), PE_NO_ERROR);
    EXPECT_STREQ(animation->getChannelTargetName(1), "renamed");

    const float value[4] = {1, 2, 3, 4};
    ASSERT_EQ(animation->setConstantChannelCount(2), PE_NO_ERROR);
    EXPECT_EQ(animation->setConstantChannelValue(2, value), PE_OUT_OF_RANGE);
    EXPECT_EQ(animation->setConstantChannelValue(0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(animation->setConstantChannelKeyType(0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(animation->setConstantChannelTargetName(5, "x"), PE_OUT_OF_RANGE);
    // Only the second entry is filled; after entry 0 is removed it must be found at index 0 with
    // its name and value.
    ASSERT_EQ(animation->setConstantChannelValue(1, value), PE_NO_ERROR);
    ASSERT_EQ(animation->setConstantChannelTargetName(1, "lamp"), PE_NO_ERROR);
    ASSERT_EQ(animation->setConstantChannelKeyType(1, keyType(KEY_TYPE_LIGHT_COLOR)), PE_NO_ERROR);
    EXPECT_EQ(animation->removeConstantChannel(2), PE_OUT_OF_RANGE);
    ASSERT_EQ(animation->removeConstantChannel(0), PE_NO_ERROR);
    ASSERT_EQ(animation->getConstantChannelCount(), 1u);
    EXPECT_STREQ(animation->getConstantChannel(0)->targetName, "lamp");
    EXPECT_EQ(animation->getConstantChannel(0)->value[3], 4.0f);
    EXPECT_EQ(animation->getConstantChannel(1), nullptr);
}

// The cache of channel maps empties when a name or a channel count changes; a map belongs to one table of
// one set.
TEST_F(AnimationEditTest, ChannelMapsGoWhenNamesOrCountsChange) {
    PAnimation* animation = make<PAnimation>("animation");
    PAnimationSet* set = makeSet("set", {animation});
    ASSERT_EQ(animation->addChannel(make<PAnimationChannel>("a"), "a"), PE_NO_ERROR);
    // The animation takes the map over and frees it itself, so the memory comes from PMemory and
    // the caller must not free it.
    const auto cache = [&](uint32_t stamp) {
        PAnimationChannelMap* map = (PAnimationChannelMap*)PMemory::allocate(sizeof(PAnimationChannelMap));
        *map = {nullptr, set, stamp, 0};
        animation->addChannelMap(map);
        return map;
    };
    PAnimationChannelMap* first = cache(set->getStamp());
    // A lookup needs both the set and the stamp to match, so a map made for another state of the
    // table isn't found.
    EXPECT_EQ(animation->findChannelMap(set, set->getStamp()), first);
    EXPECT_EQ(animation->findChannelMap(set, set->getStamp() + 1), nullptr);
    // The map with the older stamp leaves the cache here, so first must not be used from now on.
    PAnimationChannelMap* second = cache(set->getStamp() + 1);
    EXPECT_EQ(animation->getFirstChannelMap(), second);
    EXPECT_EQ(second->next, nullptr) << "an older map of the same set goes";

    ASSERT_EQ(animation->setChannelTargetName(0, "b"), PE_NO_ERROR);
    EXPECT_EQ(animation->getFirstChannelMap(), nullptr);
    // Refilled before each change, as an empty cache would pass the next check without proving
    // anything. Any stamp will do, because only the presence of a map is checked.
    cache(1);
    ASSERT_EQ(animation->setConstantChannelCount(1), PE_NO_ERROR);
    EXPECT_EQ(animation->getFirstChannelMap(), nullptr);
    cache(1);
    ASSERT_EQ(animation->addChannel(make<PAnimationChannel>("c"), "c"), PE_NO_ERROR);
    EXPECT_EQ(animation->getFirstChannelMap(), nullptr);
    cache(1); // freed with the animation
}

TEST_F(AnimationEditTest, EventsAreAddedInTimeOrder) {
    PAnimationEventList* events = make<PAnimationEventList>("events");
    // Time and id of each event, out of order, with the time 1 twice and one time below 0. Sorted,
    // the times read -1, 0.5, 1, 1, 1.5, 2.
    for (const PAnimationEvent& event :
         {PAnimationEvent{1.0f, 1}, PAnimationEvent{0.5f, 2}, PAnimationEvent{1.0f, 3},
          PAnimationEvent{2.0f, 4}, PAnimationEvent{-1.0f, 5}, PAnimationEvent{1.5f, 6}}) {
        ASSERT_EQ(events->addEvent(event), PE_NO_ERROR);
    }
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < events->getEventCount(); i++) {
        ids.push_back(events->getEvent(i)->id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 2, 1, 3, 6, 4}))
        << "an equal time goes after the events already there";
    EXPECT_EQ(events->getEvent(6), nullptr);
    EXPECT_EQ(events->setEvent(6, {0, 0}), PE_OUT_OF_RANGE);
    // Replaces the event where it is and doesn't sort: time 3 now stands at index 0, before 0.5.
    // The order is kept by addEvent, not by setEvent.
    ASSERT_EQ(events->setEvent(0, {3.0f, 9}), PE_NO_ERROR);
    EXPECT_EQ(events->getEvent(0)->id, 9);
    // Growing from 6 to 8 keeps the events there are, so id 4 stays at index 5, and the new ones
    // have the id 0.
    ASSERT_EQ(events->setEventCount(8), PE_NO_ERROR);
    EXPECT_EQ(events->getEvent(7)->id, 0);
    EXPECT_EQ(events->getEvent(5)->id, 4);
    ASSERT_EQ(events->setEventCount(1), PE_NO_ERROR);
    EXPECT_EQ(events->getEventCount(), 1u);
}

} // namespace VRDX::Testing
