/*
 * Checks how animation source nodes are linked into a network and how visitors walk it: the order
 * of enter and leave, shared nodes, cycles, and chains of great depth. Other tests cover the
 * checks on inputs, the names of inputs and outputs, blender weights and blocked slots. The
 * fixture gives each test one animation, one set and one clock. Its helpers attach the set to a
 * source before anything else is linked, because a source without a set turns down inputs that are
 * not null.
 */
#include <string>
#include <vector>

#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationControllerPerlinNoise.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/animation/tests/AnimationTest.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Writes "+id(argument id)" for enter and "-id(argument id)" for leave; enter answers false for one node.
class RecordingVisitor : public PAnimationHierarchyVisitContext {
public:
    // The entry is logged before the answer is given, so a refused node still shows its "+".
    bool enter(PAnimationHierarchyNode* node, void* argument) override {
        log += "+";
        log += std::string(node->getID()) + "(" + nameOf(argument) + ") ";
        return node != refuse;
    }
    void leave(PAnimationHierarchyNode* node, void* argument) override {
        log += "-";
        log += std::string(node->getID()) + "(" + nameOf(argument) + ") ";
    }
    // The cast from void* checks nothing, so whatever is passed to a walk with this visitor must
    // be null or a PObject.
    static std::string nameOf(void* argument) {
        return argument != nullptr ? static_cast<PObject*>(argument)->getID() : "-";
    }

    // Grows across walks; a test that walks again clears it first, or the old entries would stay
    // in front.
    std::string log;
    // While this is null no node is refused and the walk runs to its end.
    const PAnimationHierarchyNode* refuse = nullptr;
};

// Joins the IDs of the first count entries with commas. The count is separate from the array's
// size because an array may be only partly filled, and entries past the count can be null. A count
// of zero gives an empty string without reading the array.
std::string idsOf(PAnimationHierarchyNode* const* nodes, uint32_t count) {
    std::string ids;
    for (uint32_t i = 0; i < count; i++) {
        ids += i != 0 ? "," : "";
        ids += nodes[i]->getID();
    }
    return ids;
}

} // namespace

// Holds the objects that the tests link against. The animation has to exist before the set that
// lists it, and the one clock is shared by each controller from makeController, which is why a
// walk can reach it several times.
class AnimationNodeTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        walk = makeAnimation("walk", {{"hip", KEY_TYPE_ROTATION}});
        set = makeSet("set", {walk});
        clock = make<PTimeController>("clock");
    }

    // Makes a node that already has the fixture's set, ready for its inputs. EXPECT is used since
    // the ASSERT macros return without a value and so cannot stand in a function that returns a
    // pointer.
    template <typename T> T* makeSource(const char* id) {
        T* source = make<T>(id);
        EXPECT_EQ(source->setAnimationSet(set, links()), PE_NO_ERROR);
        return source;
    }

    // Fills both inputs of a controller: the clock is input 0 and the animation input 1. The set
    // comes first, through makeSource, as setAnimation looks the animation up in it.
    PAnimationController* makeController(const char* id) {
        PAnimationController* controller = makeSource<PAnimationController>(id);
        EXPECT_EQ(controller->setAnimation(walk, links()), PE_NO_ERROR);
        EXPECT_EQ(controller->setTimeController(clock, links()), PE_NO_ERROR);
        return controller;
    }

    PAnimation* walk = nullptr;
    PAnimationSet* set = nullptr;
    PTimeController* clock = nullptr;
};

TEST_F(AnimationNodeTest, TheWalkEntersInputsInOrderAndLeavesAfterThem) {
    PAnimationWeightedBlenderController* mix = makeSource<PAnimationWeightedBlenderController>("mix");
    ASSERT_EQ(mix->setInputCount(3), PE_NO_ERROR);
    PAnimationController* a = makeController("a");
    // Input 1 stays empty on purpose: the walk has to step over it and go on to input 2.
    PAnimationSlotFilter* b = makeSource<PAnimationSlotFilter>("b");
    ASSERT_EQ(mix->setInput(0, a, links()), PE_NO_ERROR);
    ASSERT_EQ(mix->setInput(2, b, links()), PE_NO_ERROR);

    RecordingVisitor visitor;
    // The argument given to visit reaches only the starting node; each node below it gets the node
    // it was entered from. The controller's animation leaves no entry in the log, only its clock
    // does.
    EXPECT_TRUE(mix->visit(&visitor, set));
    EXPECT_EQ(visitor.log, "+mix(set) +a(mix) +clock(a) -clock(a) -a(mix) +b(mix) -b(mix) -mix(set) ");

    visitor.log.clear();
    // With b refused, mix gets no leave either: the walk ends at once instead of unwinding through
    // the nodes still open, and visit answers false. A visitor cannot rely on a leave for each
    // enter.
    visitor.refuse = b;
    EXPECT_FALSE(mix->visit(&visitor, nullptr));
    EXPECT_EQ(visitor.log, "+mix(-) +a(mix) +clock(a) -clock(a) -a(mix) +b(mix) ")
        << "no leave after a refusal";
    visitor.log.clear();
    visitor.refuse = mix;
    EXPECT_FALSE(mix->visit(&visitor, nullptr));
    EXPECT_EQ(visitor.log, "+mix(-) ");
}

// root -> mix -> (upper, noise) -> player: the player is listed once, after both of its users, and the
// clock reached three times once.
TEST_F(AnimationNodeTest, APopulatedDiamondListsTheSharedSourceAfterBothUsers) {
    PAnimationTargetBlenderController* root = makeSource<PAnimationTargetBlenderController>("root");
    PAnimationWeightedBlenderController* mix = makeSource<PAnimationWeightedBlenderController>("mix");
    PAnimationSlotFilter* upper = makeSource<PAnimationSlotFilter>("upper");
    PAnimationControllerPerlinNoise* noise = makeSource<PAnimationControllerPerlinNoise>("noise");
    PAnimationController* player = makeController("player");
    // Inputs are linked from the top down here, so a source can be linked while its own inputs are
    // still empty.
    ASSERT_EQ(root->setDataSource(mix, links()), PE_NO_ERROR);
    ASSERT_EQ(mix->setInputCount(2), PE_NO_ERROR);
    ASSERT_EQ(mix->setInput(0, upper, links()), PE_NO_ERROR);
    ASSERT_EQ(mix->setInput(1, noise, links()), PE_NO_ERROR);
    ASSERT_EQ(upper->setDataSource(player, links()), PE_NO_ERROR);
    ASSERT_EQ(noise->setDataSource(player, links()), PE_NO_ERROR);
    ASSERT_EQ(noise->setTimeController(clock, links()), PE_NO_ERROR);

    PAnimationHierarchyCountNodes count;
    EXPECT_TRUE(root->visit(&count, nullptr));
    // Sources are counted as root, mix, upper, player, noise, player, which makes 6. The clock is
    // met under the player twice and under noise once, which makes 3.
    EXPECT_EQ(count.dataSourceCount, 6u) << "each visit counts";
    EXPECT_EQ(count.timeControllerCount, 3u);

    // Counts of visits are an upper bound for the lists, which hold each node once: here 5 of 6
    // source entries and 1 of 3 clock entries get used. The counts in populate tell how many are
    // filled.
    std::vector<PAnimationHierarchyNode*> clocks(count.timeControllerCount);
    std::vector<PAnimationHierarchyNode*> sources(count.dataSourceCount);
    PAnimationHierarchyPopulateArrays populate(clocks.data(), count.timeControllerCount, sources.data(),
                                               count.dataSourceCount);
    EXPECT_TRUE(root->visit(&populate, nullptr));
    // Listing nodes at their first visit would give root,mix,upper,player,noise. The player has to
    // come after noise too, so that each user stands before its source.
    EXPECT_EQ(idsOf(sources.data(), populate.dataSourceCount), "root,mix,upper,noise,player");
    EXPECT_EQ(idsOf(clocks.data(), populate.timeControllerCount), "clock");
    EXPECT_FALSE(populate.outOfMemory);

    PAnimationHierarchyDetectLoops loops;
    EXPECT_TRUE(root->visit(&loops, nullptr)) << "a node reached again after it was left is no loop";
    // A second detector must have a pass of its own and reach the same answer on nodes that the
    // first one has already walked.
    PAnimationHierarchyDetectLoops again;
    EXPECT_NE(again.getPass(), loops.getPass());
    EXPECT_TRUE(root->visit(&again, nullptr));
}

TEST_F(AnimationNodeTest, CyclesStopEveryWalk) {
    PAnimationWeightedBlenderController* mix = makeSource<PAnimationWeightedBlenderController>("mix");
    PAnimationSlotFilter* filter = makeSource<PAnimationSlotFilter>("filter");
    PAnimationOrvTargetBlenderController* pass = makeSource<PAnimationOrvTargetBlenderController>("pass");
    ASSERT_EQ(mix->setInputCount(1), PE_NO_ERROR);
    ASSERT_EQ(mix->setInput(0, filter, links()), PE_NO_ERROR);
    ASSERT_EQ(filter->setDataSource(pass, links()), PE_NO_ERROR);
    // Closing the loop mix, filter, pass, mix is accepted by the setter, so it is left to the
    // walks to notice it.
    ASSERT_EQ(pass->setDataSource(mix, links()), PE_NO_ERROR);

    PAnimationHierarchyDetectLoops loops;
    EXPECT_FALSE(mix->visit(&loops, nullptr));
    PAnimationHierarchyCountNodes count;
    EXPECT_FALSE(mix->visit(&count, nullptr));
    // Mix, filter and pass are counted once each; coming back to mix ends the walk before it is
    // counted again.
    EXPECT_EQ(count.dataSourceCount, 3u) << "the walk stops where the path comes back";
    PAnimationHierarchyNode* sources[3] = {};
    // No time controller hangs in this loop, so a null clock array with room for 0 is enough. The
    // three sources found before the walk stops remain listed.
    PAnimationHierarchyPopulateArrays populate(nullptr, 0, sources, 3);
    EXPECT_FALSE(mix->visit(&populate, nullptr));
    EXPECT_EQ(idsOf(sources, populate.dataSourceCount), "mix,filter,pass");
}

TEST_F(AnimationNodeTest, InputsAreCheckedAgainstTheSet) {
    PAnimation* outside = makeAnimation("outside", {{"hip", KEY_TYPE_ROTATION}});
    PAnimationSet* other = makeSet("other", {outside});
    PAnimationController* player = makeController("player");
    PAnimationController* stranger = makeSource<PAnimationController>("stranger");
    // Replaces the set given by makeSource, so stranger now belongs to a set that does not contain
    // walk.
    ASSERT_EQ(stranger->setAnimationSet(other, links()), PE_NO_ERROR);
    PAnimationSlotFilter* filter = makeSource<PAnimationSlotFilter>("filter");
    PAnimationSlotFilter* homeless = make<PAnimationSlotFilter>("homeless");

    // The error tells which check failed: PE_NOT_FOUND for an animation outside the controller's
    // set, PE_WRONG_TYPE for an object that does not fit the input, PE_OUT_OF_RANGE for an index
    // past the last input. Input 2 is already past the end, as there are only 0 and 1.
    EXPECT_EQ(player->setAnimation(outside, links()), PE_NOT_FOUND);
    EXPECT_EQ(player->getAnimation(), walk) << "nothing changed";
    EXPECT_EQ(player->setInput(1, outside, links()), PE_NOT_FOUND);
    EXPECT_EQ(player->setInput(1, clock, links()), PE_WRONG_TYPE);
    EXPECT_EQ(player->setInput(0, walk, links()), PE_WRONG_TYPE);
    EXPECT_EQ(player->setInput(2, clock, links()), PE_OUT_OF_RANGE);
    EXPECT_EQ(stranger->setInput(1, walk, links()), PE_NOT_FOUND);
    PAnimationController* unset = make<PAnimationController>("unset");
    // Without a set there is nothing to look the animation up in. Null needs no lookup, so
    // clearing works even then.
    EXPECT_EQ(unset->setAnimation(walk, links()), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(unset->setAnimation(nullptr, links()), PE_NO_ERROR);

    ASSERT_EQ(filter->setDataSource(player, links()), PE_NO_ERROR);
    // A source is accepted only when it matches the filter's set; a refused one leaves the earlier
    // link in place.
    EXPECT_EQ(filter->setDataSource(stranger, links()), PE_NOT_FOUND);
    EXPECT_EQ(filter->getDataSource(), player) << "nothing changed";
    EXPECT_EQ(homeless->setDataSource(player, links()), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(homeless->setDataSource(nullptr, links()), PE_NO_ERROR);
    // Setting input 0 by index acts on the same link as setDataSource, and null clears it.
    EXPECT_EQ(filter->setInput(0, nullptr, links()), PE_NO_ERROR);
    EXPECT_EQ(filter->getDataSource(), nullptr);

    PAnimationWeightedBlenderController* mix = makeSource<PAnimationWeightedBlenderController>("mix");
    ASSERT_EQ(mix->setInputCount(2), PE_NO_ERROR);
    EXPECT_EQ(mix->setInput(0, stranger, links()), PE_NOT_FOUND);
    EXPECT_EQ(mix->setInput(2, player, links()), PE_OUT_OF_RANGE);
    // The index is checked for null as well, so clearing an input that does not exist is an error
    // and not a silent success.
    EXPECT_EQ(mix->setInput(2, nullptr, links()), PE_OUT_OF_RANGE);
    EXPECT_EQ(mix->setInput(1, player, links()), PE_NO_ERROR);
    EXPECT_EQ(mix->getInput(1), player);

    // These three node types must treat input 0 alike. The refused stranger comes first, while the
    // input is still empty, so that getInput can show that nothing was stored.
    for (PAnimationDataSource* node :
         std::vector<PAnimationDataSource*>{makeSource<PAnimationControllerPerlinNoise>("noise"),
                                            makeSource<PAnimationTargetBlenderController>("root"),
                                            makeSource<PAnimationOrvTargetBlenderController>("pass")}) {
        EXPECT_EQ(node->setInput(0, stranger, links()), PE_NOT_FOUND) << node->getID();
        EXPECT_EQ(node->getInput(0), nullptr) << node->getID();
        EXPECT_EQ(node->setInput(0, player, links()), PE_NO_ERROR) << node->getID();
        EXPECT_EQ(node->getInput(0), player) << node->getID();
        EXPECT_EQ(node->setInput(0, clock, links()), PE_WRONG_TYPE) << node->getID();
    }
}

TEST_F(AnimationNodeTest, InputAndOutputNamesAnswerTheirBufferChecks) {
    struct Case {
        PAnimationHierarchyNode* node;
        uint32_t index;
        const char* name; // null: 3
        uint32_t type;
    };
    PAnimationWeightedBlenderController* mix = makeSource<PAnimationWeightedBlenderController>("mix");
    // Eleven inputs make 10 the last valid index, which tests a name with two digits, and 11 the
    // first one out of range.
    ASSERT_EQ(mix->setInputCount(11), PE_NO_ERROR);
    PAnimationControllerPerlinNoise* noise = makeSource<PAnimationControllerPerlinNoise>("noise");
    PAnimationController* player = makeSource<PAnimationController>("player");
    PAnimationEventController* events = makeSource<PAnimationEventController>("events");
    PAnimationSlotFilter* filter = makeSource<PAnimationSlotFilter>("filter");
    PAnimationTargetBlenderController* root = makeSource<PAnimationTargetBlenderController>("root");
    // Names are compared letter by letter, so "Time controller" on noise and "Time Controller" on
    // the other controllers are both meant as written here.
    const Case cases[] = {
        {mix, 0, "Anim Data Source 0", ANIMATION_CONNECTION_SLOT_ARRAY},
        {mix, 2, "Anim Data Source 2", ANIMATION_CONNECTION_SLOT_ARRAY},
        {mix, 10, "Anim Data Source 10", ANIMATION_CONNECTION_SLOT_ARRAY},
        {mix, 11, nullptr, ANIMATION_CONNECTION_NONE},
        {noise, 0, "Anim Data Source", ANIMATION_CONNECTION_SLOT_ARRAY},
        {noise, 1, "Time controller", ANIMATION_CONNECTION_TIME},
        {noise, 2, nullptr, ANIMATION_CONNECTION_NONE},
        {player, 0, "Time Controller", ANIMATION_CONNECTION_TIME},
        {player, 1, "Animation", ANIMATION_CONNECTION_ANIMATION},
        {events, 0, "Time Controller", ANIMATION_CONNECTION_TIME},
        {events, 1, nullptr, ANIMATION_CONNECTION_NONE},
        {filter, 0, "Anim Data Source", ANIMATION_CONNECTION_SLOT_ARRAY},
        {root, 0, "Anim Data Source", ANIMATION_CONNECTION_SLOT_ARRAY},
        {root, 1, nullptr, ANIMATION_CONNECTION_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node->getID()) + " " + std::to_string(c.index));
        // The longest name in the table, "Anim Data Source 10", needs 20 bytes with its
        // terminating zero.
        char name[32];
        EXPECT_EQ(c.node->getInputType(c.index), c.type);
        if (c.name == nullptr) {
            EXPECT_EQ(c.node->getInputName(c.index, name, sizeof(name)), PE_OUT_OF_RANGE);
            continue;
        }
        // The smallest size that fits, terminating zero included: "Animation" has 9 letters and
        // needs 10 bytes, so 9 must fail and 10 must pass.
        const uint32_t exact = (uint32_t)std::string(c.name).size() + 1;
        EXPECT_EQ(c.node->getInputName(c.index, name, exact - 1), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(c.node->getInputName(c.index, nullptr, exact), PE_NULL_POINTER);
        ASSERT_EQ(c.node->getInputName(c.index, name, exact), PE_NO_ERROR);
        EXPECT_STREQ(name, c.name);
    }

    char name[16];
    EXPECT_EQ(filter->getOutputCount(), 1u);
    EXPECT_EQ(filter->getOutput(0), filter);
    EXPECT_EQ(filter->getOutput(1), nullptr);
    EXPECT_EQ(filter->getOutputType(0), (uint32_t)ANIMATION_CONNECTION_SLOT_ARRAY);
    // "Slot Array" has 10 characters, so a size of 10 lacks room for the terminating zero and 11
    // is just enough.
    EXPECT_EQ(filter->getOutputName(0, name, 10), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(filter->getOutputName(0, name, 11), PE_NO_ERROR);
    EXPECT_STREQ(name, "Slot Array");
    EXPECT_EQ(filter->getOutputName(1, name, 11), PE_OUT_OF_RANGE);
    EXPECT_EQ(filter->getOutputName(0, nullptr, 11), PE_NULL_POINTER);
    // This blender offers no output, so even index 0 is out of range and its type is the none
    // value.
    EXPECT_EQ(root->getOutputCount(), 0u);
    EXPECT_EQ(root->getOutput(0), nullptr);
    EXPECT_EQ(root->getOutputType(0), (uint32_t)ANIMATION_CONNECTION_NONE);
    EXPECT_EQ(root->getOutputName(0, name, sizeof(name)), PE_OUT_OF_RANGE);
}

TEST_F(AnimationNodeTest, BlendersKeepTheirInputsAndWeightsAcrossCounts) {
    PAnimationWeightedBlenderController* mix = makeSource<PAnimationWeightedBlenderController>("mix");
    PAnimationController* a = makeController("a");
    PAnimationController* b = makeController("b");
    ASSERT_EQ(mix->setInputCount(1), PE_NO_ERROR);
    ASSERT_EQ(mix->setInput(0, a, links()), PE_NO_ERROR);
    ASSERT_EQ(mix->setWeight(0, 0.25f), PE_NO_ERROR);
    EXPECT_EQ(mix->setWeight(1, 1.0f), PE_OUT_OF_RANGE);
    // Growing from 1 to 3 keeps the first link and its weight; weights of the added inputs start
    // at 0.
    ASSERT_EQ(mix->setInputCount(3), PE_NO_ERROR);
    EXPECT_EQ(mix->getInput(0), a) << "the link moved out of its place into the list";
    EXPECT_EQ(mix->getWeightCount(), 3u);
    EXPECT_EQ(mix->getWeight(0), 0.25f);
    EXPECT_EQ(mix->getWeight(2), 0.0f);
    ASSERT_EQ(mix->setInput(2, b, links()), PE_NO_ERROR);
    ASSERT_EQ(mix->setWeight(2, 0.75f), PE_NO_ERROR);
    // Shrinking drops b and its weight with input 2, while input 0 keeps both of its values.
    // Asking for input 1 now gives null.
    ASSERT_EQ(mix->setInputCount(1), PE_NO_ERROR);
    EXPECT_EQ(mix->getInput(0), a);
    EXPECT_EQ(mix->getInput(1), nullptr);
    EXPECT_EQ(mix->getWeight(0), 0.25f);
    ASSERT_EQ(mix->setInputCount(0), PE_NO_ERROR);
    EXPECT_EQ(mix->getInputCount(), 0u);
    EXPECT_EQ(mix->getWeightCount(), 0u);
}

TEST_F(AnimationNodeTest, BlockedSlotsStaySortedAndIgnorePairsWithoutSlot) {
    PAnimation* more = makeAnimation("more", {{"knee", KEY_TYPE_ROTATION}, {"hip", KEY_TYPE_TRANSLATION}});
    ASSERT_EQ(set->addAnimation(more), PE_NO_ERROR);
    // The table has to be built again after the animation is added, since the slot numbers checked
    // below come from it.
    ASSERT_EQ(set->buildSlotTable(), PE_NO_ERROR);
    // Table: (Translation, hip), (Rotation, knee), (Rotation, hip).
    PAnimationSlotFilter* filter = makeSource<PAnimationSlotFilter>("filter");
    // Target 0 is the hip. Its rotation is slot 2 and its translation slot 0, so the second call
    // must insert in front of the first. The repeated rotation adds nothing, and the scale pair,
    // which has no slot, is ignored without an error: the list is 0, 2.
    ASSERT_EQ(filter->addBlockedSlot(keyType(KEY_TYPE_ROTATION), 0), PE_NO_ERROR);
    ASSERT_EQ(filter->addBlockedSlot(keyType(KEY_TYPE_TRANSLATION), 0), PE_NO_ERROR);
    ASSERT_EQ(filter->addBlockedSlot(keyType(KEY_TYPE_ROTATION), 0), PE_NO_ERROR);
    ASSERT_EQ(filter->addBlockedSlot(keyType(KEY_TYPE_SCALE), 0), PE_NO_ERROR);
    ASSERT_EQ(filter->getBlockedSlotCount(), 2u);
    EXPECT_EQ(filter->getBlockedSlots()[0], 0u);
    EXPECT_EQ(filter->getBlockedSlots()[1], 2u);
    // Removal takes the same pair as adding and leaves slot 2 as the only entry.
    ASSERT_EQ(filter->removeBlockedSlot(keyType(KEY_TYPE_TRANSLATION), 0), PE_NO_ERROR);
    ASSERT_EQ(filter->getBlockedSlotCount(), 1u);
    EXPECT_EQ(filter->getBlockedSlots()[0], 2u);
}

// Networks are walked with a heap-backed stack: a chain as long as a file can make walks on the smallest
// worker stack.
TEST_F(AnimationNodeTest, AHundredThousandFiltersWalkOnASmallStack) {
    const uint32_t length = 100000;
    // The chain grows upward from the player: each new filter takes the previous node as its
    // source, so the last one made is the top.
    PAnimationDataSource* previous = makeController("player");
    for (uint32_t i = 0; i < length; i++) {
        PAnimationSlotFilter* filter = makeSource<PAnimationSlotFilter>((join("f", i)).c_str());
        ASSERT_EQ(filter->setDataSource(previous, links()), PE_NO_ERROR);
        previous = filter;
    }
    PAnimationDataSource* top = previous;
    // Only the walks run on the small stack; the chain is built before. The lambda captures by
    // reference, so it has to run while this test's locals still exist.
    onSmallStack([&] {
        PAnimationHierarchyCountNodes count;
        EXPECT_TRUE(top->visit(&count, nullptr));
        EXPECT_EQ(count.dataSourceCount, length + 1);
        // The vector keeps its 100001 pointers on the heap; an array of that size would itself use
        // up a small stack.
        std::vector<PAnimationHierarchyNode*> sources(count.dataSourceCount);
        // One entry is enough, as the player at the bottom is the only node with a clock.
        PAnimationHierarchyNode* clocks[1] = {};
        PAnimationHierarchyPopulateArrays populate(clocks, 1, sources.data(), count.dataSourceCount);
        EXPECT_TRUE(top->visit(&populate, nullptr));
        EXPECT_EQ(populate.dataSourceCount, length + 1);
        EXPECT_EQ(populate.timeControllerCount, 1u);
        EXPECT_STREQ(sources.back()->getID(), "player");
        PAnimationHierarchyDetectLoops loops;
        EXPECT_TRUE(top->visit(&loops, nullptr));
    });
}

} // namespace VRDX::Testing
