/*
 * Checks how an animation set turns what its animations animate into two related lists: target
 * names, and slots that each pair a key type with an index into those names. The table tests make
 * animations with the fixture's helpers, put them in a set, call buildSlotTable and compare the
 * result with literal lists through the helper functions at the top. Adding an animation does not
 * refresh the table, so a rebuild has to follow before the slots are read. The last two tests
 * cover pruning of unused names, and lookup, outputs and removal of animations.
 */
#include <string>
#include <vector>

#include "engine/animation/tests/AnimationTest.h"

namespace VRDX::Testing {

namespace {

// Holds just the two fields that identify a slot, so a whole table can be compared with a braced
// list in one EXPECT_EQ. Flags and order are left out and checked separately.
struct SlotView {
    uint32_t keyType;
    uint32_t target;
    bool operator==(const SlotView& other) const {
        return keyType == other.keyType && target == other.target;
    }
};

// Keeps the table's own order, since the tests check the sorting as well as the contents. The
// count bounds the loop, so the null array of an empty set is not indexed.
std::vector<SlotView> slotsOf(const PAnimationSet* set) {
    std::vector<SlotView> out;
    for (uint32_t i = 0; i < set->getSlotCount(); i++) {
        out.push_back({set->getSlots()[i].getKeyTypeId(), set->getSlots()[i].targetIndex});
    }
    return out;
}

// The order values are a permutation of the slot indices: entry i says which slot comes at place i
// when slots are listed by rising target index, and not the rank of slot i. With {1, 3, 0, 2},
// slot 1 is visited first and slot 0 third.
std::vector<uint32_t> ordersOf(const PAnimationSet* set) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < set->getSlotCount(); i++) {
        out.push_back(set->getSlots()[i].order);
    }
    return out;
}

// A name's position in the result is the target index that the slots refer to.
std::vector<std::string> namesOf(const PAnimationSet* set) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < set->getTargetNameCount(); i++) {
        out.push_back(set->getTargetName(i));
    }
    return out;
}

} // namespace

using SlotTableTest = AnimationTest;

// Slots sort by key type id from high to low, and within one type by target index from high to
// low. Translation has id 2 and rotation id 1, so with A = 0 and B = 1 the table runs (2,1),
// (2,0), (1,1), (1,0), although the channels were added in another order.
TEST_F(SlotTableTest, TwoTargetsOfRotationAndTranslationSortDescendingWithPerTargetOrder) {
    PAnimation* walk = makeAnimation("walk", {{"A", KEY_TYPE_ROTATION},
                                              {"B", KEY_TYPE_TRANSLATION},
                                              {"B", KEY_TYPE_ROTATION},
                                              {"A", KEY_TYPE_TRANSLATION}});
    PAnimationSet* set = makeSet("set", {walk});
    ASSERT_EQ(set->buildSlotTable(), PE_NO_ERROR);

    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(slotsOf(set), (std::vector<SlotView>{{KEY_TYPE_TRANSLATION, 1},
                                                   {KEY_TYPE_TRANSLATION, 0},
                                                   {KEY_TYPE_ROTATION, 1},
                                                   {KEY_TYPE_ROTATION, 0}}));
    EXPECT_EQ(ordersOf(set), (std::vector<uint32_t>{1, 3, 0, 2}))
        << "A's slots first (1, 3), then B's (0, 2)";
    EXPECT_EQ(set->getSlots()[0].flags, (uint32_t)KEY_FLAG_TRANSLATION);
    EXPECT_EQ(set->getSlots()[3].flags, (uint32_t)KEY_FLAG_ROTATION);
    EXPECT_EQ(set->getSlots()[3].getKeyType(), keyType(KEY_TYPE_ROTATION));

    // The result is the position in the sorted table, so rotation of A is 3, the last slot. An
    // unanimated type, a target index past the two names and a null type give -1.
    EXPECT_EQ(set->findSlot(keyType(KEY_TYPE_ROTATION), 0), 3);
    EXPECT_EQ(set->findSlot(keyType(KEY_TYPE_TRANSLATION), 1), 0);
    EXPECT_EQ(set->findSlot(keyType(KEY_TYPE_SCALE), 0), -1);
    EXPECT_EQ(set->findSlot(keyType(KEY_TYPE_ROTATION), 2), -1);
    EXPECT_EQ(set->findSlot(nullptr, 0), -1);
}

TEST_F(SlotTableTest, APairIsOneSlotHoweverManyAnimationsAnimateIt) {
    PAnimation* first = makeAnimation("first", {{"hip", KEY_TYPE_ROTATION}});
    PAnimation* second = makeAnimation("second", {{"hip", KEY_TYPE_ROTATION}});
    PAnimationSet* set = makeSet("set", {first, second});
    ASSERT_EQ(set->buildSlotTable(), PE_NO_ERROR);
    EXPECT_EQ(set->getSlotCount(), 1u);

    PAnimation* third = makeAnimation("third", {{"hip", KEY_TYPE_TRANSLATION}});
    ASSERT_EQ(set->addAnimation(third), PE_NO_ERROR);
    // Taken after addAnimation, so the change seen below comes from the rebuild.
    const uint32_t stamp = set->getStamp();
    ASSERT_EQ(set->buildSlotTable(), PE_NO_ERROR);
    EXPECT_EQ(set->getSlotCount(), 2u);
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"hip"}));
    EXPECT_NE(set->getStamp(), stamp) << "cached channel maps of the old table must not match";
}

// Names in order of first appearance: channel references before constant channels within an animation,
// animations in set order, each name once and exactly as written.
TEST_F(SlotTableTest, TargetNamesComeInOrderOfFirstAppearance) {
    PAnimation* first = makeAnimation("first", {{"C", KEY_TYPE_ROTATION}, {"A", KEY_TYPE_ROTATION}});
    // The count comes first, since the loop below fills constant channels 0 to 2 by index.
    ASSERT_EQ(first->setConstantChannelCount(3), PE_NO_ERROR);
    // Four floats serve the widest key types used here, rotation and light colour; scale has three
    // components.
    const float value[4] = {1, 2, 3, 4};
    const char* const constantNames[] = {"B", "C", "lamp#colour"};
    const PAnimationKeyTypeId constantTypes[] = {KEY_TYPE_SCALE, KEY_TYPE_ROTATION, KEY_TYPE_LIGHT_COLOR};
    for (uint32_t i = 0; i < 3; i++) {
        ASSERT_EQ(first->setConstantChannelTargetName(i, constantNames[i]), PE_NO_ERROR);
        ASSERT_EQ(first->setConstantChannelKeyType(i, keyType(constantTypes[i])), PE_NO_ERROR);
        ASSERT_EQ(first->setConstantChannelValue(i, value), PE_NO_ERROR);
    }
    PAnimation* second = makeAnimation("second", {{"D", KEY_TYPE_CAMERA_FOV}, {"a", KEY_TYPE_ROTATION}});
    PAnimationSet* set = makeSet("set", {first, second});
    ASSERT_EQ(set->buildSlotTable(), PE_NO_ERROR);

    // C and A come from the first animation's channels, B and lamp#colour from its constant
    // channels, then D and a from the second animation. Names that differ only in case stay apart:
    // A is 1, a is 5.
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"C", "A", "B", "lamp#colour", "D", "a"}));
    EXPECT_EQ(set->findTargetName("a"), 5);
    EXPECT_EQ(set->findTargetName("lamp"), -1) << "target names are compared whole and exactly";
    // Rotation of C comes from a channel and a constant channel: one slot.
    EXPECT_EQ(slotsOf(set), (std::vector<SlotView>{{KEY_TYPE_CAMERA_FOV, 4},
                                                   {KEY_TYPE_LIGHT_COLOR, 3},
                                                   {KEY_TYPE_SCALE, 2},
                                                   {KEY_TYPE_ROTATION, 5},
                                                   {KEY_TYPE_ROTATION, 1},
                                                   {KEY_TYPE_ROTATION, 0}}));
    // Read by target: target 0 (C) is slot 5, target 1 (A) is slot 4, and so on to target 5 (a),
    // which is slot 3.
    EXPECT_EQ(ordersOf(set), (std::vector<uint32_t>{5, 4, 2, 1, 0, 3}));
}

// A channel whose value block has no key type (or no block at all), and a constant channel without one,
// name their target but make no slot.
TEST_F(SlotTableTest, ValuesWithoutKeyTypeMakeNoSlot) {
    PAnimation* animation = makeAnimation("animation", {{"hip", KEY_TYPE_ROTATION}});
    PAnimationChannel* untyped = makeChannel("untyped", makeBlock("times", KEY_TYPE_TIME, {0.0f}),
                                             make<PAnimationChannelDataBlock>("empty"));
    PAnimationChannel* unlinked = make<PAnimationChannel>("unlinked");
    ASSERT_EQ(animation->addChannel(untyped, "knee"), PE_NO_ERROR);
    ASSERT_EQ(animation->addChannel(unlinked, "foot"), PE_NO_ERROR);
    // Constant channel 1 gets neither a name nor a key type and adds nothing to either list, so
    // the names end at toe.
    ASSERT_EQ(animation->setConstantChannelCount(2), PE_NO_ERROR);
    ASSERT_EQ(animation->setConstantChannelTargetName(0, "toe"), PE_NO_ERROR);
    PAnimationSet* set = makeSet("set", {animation});
    ASSERT_EQ(set->buildSlotTable(), PE_NO_ERROR);
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"hip", "knee", "foot", "toe"}));
    EXPECT_EQ(slotsOf(set), (std::vector<SlotView>{{KEY_TYPE_ROTATION, 0}}));
}

TEST_F(SlotTableTest, AnEmptySetHasAnEmptyTableAndTheFixupBuildsOnlyAnEmptyOne) {
    PAnimationSet* set = makeSet("set", {});
    EXPECT_EQ(set->fixup(), PE_NO_ERROR);
    EXPECT_EQ(set->getSlotCount(), 0u);
    // With no slots there is no array either, so readers must go by the count.
    EXPECT_EQ(set->getSlots(), nullptr);

    PAnimation* animation = makeAnimation("animation", {{"hip", KEY_TYPE_ROTATION}});
    ASSERT_EQ(set->addAnimation(animation), PE_NO_ERROR);
    ASSERT_EQ(set->fixup(), PE_NO_ERROR);
    ASSERT_EQ(set->getSlotCount(), 1u);
    const uint32_t stamp = set->getStamp();
    // The fixup builds only while the table has no slots, so knee stays without one until
    // buildSlotTable is called.
    PAnimation* more = makeAnimation("more", {{"knee", KEY_TYPE_ROTATION}});
    ASSERT_EQ(set->addAnimation(more), PE_NO_ERROR);
    EXPECT_EQ(set->fixup(), PE_NO_ERROR);
    EXPECT_EQ(set->getSlotCount(), 1u) << "a table in place stays until it is rebuilt";
    EXPECT_EQ(set->getStamp(), stamp);
}

TEST_F(SlotTableTest, UnusedTargetNamesGiveWayToTheLastUsedOnes) {
    PAnimation* animation = makeAnimation("animation", {{"A", KEY_TYPE_ROTATION}, {"D", KEY_TYPE_ROTATION}});
    PAnimationSet* set = makeSet("set", {animation});
    // Names are put in by hand, without building a table, so the set holds some that no animation
    // uses.
    for (const char* name : {"A", "B", "C", "D"}) {
        ASSERT_EQ(set->addTargetName(name), PE_NO_ERROR);
    }
    // Only A and D are animated, so B and C go and D moves from index 3 to 1. A target index kept
    // from before the call may name something else afterwards.
    ASSERT_EQ(set->removeUnusedTargetNames(), PE_NO_ERROR);
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"A", "D"}));

    for (const char* name : {"X", "Y"}) {
        ASSERT_EQ(set->addTargetName(name), PE_NO_ERROR);
    }
    // X and Y stand after the last used name, so A and D keep their indices.
    ASSERT_EQ(set->removeUnusedTargetNames(), PE_NO_ERROR);
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"A", "D"}));
    // Channel 0 drives A; without it A is unused and D moves to index 0.
    ASSERT_EQ(animation->removeChannel(animation->getChannel(0)), PE_NO_ERROR);
    ASSERT_EQ(set->removeUnusedTargetNames(), PE_NO_ERROR);
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"D"}));
}

TEST_F(SlotTableTest, AnimationsAreFoundByIdIgnoringCase) {
    PAnimation* walk = makeAnimation("Walk_Cycle", {});
    PAnimation* run = makeAnimation("run", {});
    PAnimation* outside = makeAnimation("outside", {});
    PAnimationSet* set = makeSet("set", {walk, run});
    EXPECT_EQ(set->findAnimation("wALK_cYCLE"), walk);
    EXPECT_EQ(set->findAnimation("RUN"), run);
    // The whole id has to match: one letter short finds nothing.
    EXPECT_EQ(set->findAnimation("Walk_Cycl"), nullptr);
    EXPECT_EQ(set->findAnimation(nullptr), nullptr);
    EXPECT_EQ(set->containsAnimation(run), run);
    EXPECT_EQ(set->containsAnimation(outside), nullptr);

    // Outputs: one per animation, named by its id.
    char name[16];
    EXPECT_EQ(set->getOutputCount(), 2u);
    EXPECT_EQ(set->getOutput(1), run);
    EXPECT_EQ(set->getOutputType(1), (uint32_t)ANIMATION_CONNECTION_ANIMATION);
    EXPECT_EQ(set->getOutputType(2), (uint32_t)ANIMATION_CONNECTION_NONE);
    EXPECT_EQ(set->getOutputName(0, name, sizeof(name)), PE_NO_ERROR);
    EXPECT_STREQ(name, "Walk_Cycle");
    // Walk_Cycle has 10 characters and needs 11 bytes with its terminator, so a size of 10 is one
    // too few.
    EXPECT_EQ(set->getOutputName(0, name, 10), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(set->getOutputName(2, name, sizeof(name)), PE_OUT_OF_RANGE);
    EXPECT_EQ(set->setInput(0, walk, links()), PE_OUT_OF_RANGE);

    // Removing moves the last animation into the hole.
    ASSERT_EQ(set->addAnimation(outside), PE_NO_ERROR);
    // The set holds walk, run, outside at this point. Run keeps index 1, but outside goes from 2
    // to 0, so an index held across a removal can go stale.
    EXPECT_EQ(set->removeAnimation(walk), PE_NO_ERROR);
    EXPECT_EQ(set->getAnimation(0), outside);
    EXPECT_EQ(set->getAnimation(1), run);
    EXPECT_EQ(set->removeAnimation(walk), PE_NOT_FOUND);
    EXPECT_EQ(set->getAnimationCount(), 2u);
}

} // namespace VRDX::Testing
