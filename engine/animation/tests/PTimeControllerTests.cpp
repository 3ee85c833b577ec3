/*
 * Checks clocks that derive their time from a parent clock or, without one, from a global time
 * shared by them all. An interval controller folds the incoming time into a repeating range, a
 * scale and offset controller maps it linearly, and a plain controller passes the global time
 * through. The parent also appears as input 0 of the generic connection calls. Since getTime
 * follows the parent chain, that chain must end, and the last test covers the two places that
 * check this: linking and the fix-up.
 */
#include <cmath>
#include <limits>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/animation/tests/AnimationTest.h"

namespace VRDX::Testing {

namespace {

class TimeControllerTest : public AnimationTest {
protected:
    // The global time is static and outlives a test, so it goes back to 0 here; otherwise a later
    // test in the same process would start from the time this one left.
    void TearDown() override { PTimeController::setGlobalTime(0.0f); }
};

} // namespace

TEST_F(TimeControllerTest, IntervalsRepeatForwardsOrBackwards) {
    struct Case {
        float base;
        float range;
        float parentTime;
        float expected;
    };
    // The result is the base plus the parent time wrapped into the range. Base 2 and range 3 at
    // time 4: 4 wraps to 1, giving 3. With range -3 at time 1 the clock has run down from 2 to 1.
    // The values are exact in binary, so EXPECT_EQ needs no tolerance.
    const Case cases[] = {
        {2, 3, 0, 2},  {2, 3, 2.5f, 4.5f}, {2, 3, 3, 2}, {2, 3, 4, 3}, // forwards, jumping back at 3
        {2, -3, 1, 1}, {2, -3, 3, 2},                                  // a negative range runs down
        {0, 3, -1, 2},                                                 // a negative time wraps up
        {2, 0, 5, 2},  {2, -0.0f, 5, 2},                               // no interval: the base
    };
    PTimeIntervalController* interval = make<PTimeIntervalController>("interval");
    for (const Case& c : cases) {
        interval->setLocalBase(c.base);
        interval->setLocalRange(c.range);
        PTimeController::setGlobalTime(c.parentTime);
        EXPECT_EQ(interval->getTime(), c.expected) << c.base << " " << c.range << " at " << c.parentTime;
        // The static function gets the same numbers directly and must agree with the object, whose
        // start time has not been set yet.
        EXPECT_EQ(PTimeIntervalController::mapTime(c.parentTime, 0.0f, c.base, c.range), c.expected);
    }
    // The start time moves the interval; the parent's time replaces the global one.
    interval->setLocalBase(0);
    interval->setLocalRange(3);
    interval->setStartTime(1);
    PTimeScaleOffsetController* parent = make<PTimeScaleOffsetController>("parent");
    // Scale 0 makes the parent give 0 x time + 5 = 5 at any finite global time.
    parent->setScale(0);
    parent->setOffset(5);
    ASSERT_EQ(interval->setParent(parent, links()), PE_NO_ERROR);
    // Parent time 5 less start time 1 is 4, which wraps to 1 in a range of 3; the base adds 0.
    EXPECT_EQ(interval->getTime(), 1.0f);
}

TEST_F(TimeControllerTest, ScaleAndOffsetApplyToTheParentOrTheGlobalTime) {
    PTimeScaleOffsetController* scaled = make<PTimeScaleOffsetController>("scaled");
    EXPECT_EQ(scaled->getScale(), 1.0f);
    EXPECT_EQ(scaled->getOffset(), 0.0f);
    scaled->setScale(2);
    scaled->setOffset(1);
    PTimeController::setGlobalTime(1.5f);
    // 1.5 x 2 + 1 = 4: the scale applies before the offset, where the other order would give 5.
    EXPECT_EQ(scaled->getTime(), 4.0f);

    PTimeIntervalController* parent = make<PTimeIntervalController>("parent");
    parent->setLocalBase(0.25f);
    parent->setLocalRange(10);
    // Input 0 and the parent are the same link, so this does what setParent does.
    ASSERT_EQ(scaled->setInput(0, parent, links()), PE_NO_ERROR);
    EXPECT_EQ(scaled->getInput(0), parent);
    // The parent gives 0.25 + 1.5 = 1.75, and 1.75 x 2 + 1 = 4.5.
    EXPECT_EQ(scaled->getTime(), 4.5f);
    PTimeController* clock = make<PTimeController>("clock");
    EXPECT_EQ(clock->getTime(), 1.5f);
}

TEST_F(TimeControllerTest, OnlyFiniteStepsOfZeroOrMoreAdvanceTheClock) {
    PTimeController::setGlobalTime(1.0f);
    EXPECT_EQ(PTimeController::advanceGlobalTime(0.0f), PE_NO_ERROR);
    EXPECT_EQ(PTimeController::advanceGlobalTime(0.5f), PE_NO_ERROR);
    EXPECT_EQ(PTimeController::getGlobalTime(), 1.5f);
    // A NaN fails every ordered comparison, so a check for step < 0 alone would let it through.
    // Once added, a NaN or an infinity would stay in the clock whatever finite steps followed.
    for (float step : {-0.01f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(PTimeController::advanceGlobalTime(step), PE_OUT_OF_RANGE) << step;
        // A refused step leaves the clock as it was.
        EXPECT_EQ(PTimeController::getGlobalTime(), 1.5f) << step;
    }
}

TEST_F(TimeControllerTest, InputsAndOutputsDescribeTheParent) {
    PTimeController* clock = make<PTimeController>("clock");
    PTimeIntervalController* interval = make<PTimeIntervalController>("interval");
    char name[32];
    // A plain controller takes no parent, so even input 0 is refused, in the form each return type
    // allows: null, the NONE type or PE_OUT_OF_RANGE.
    EXPECT_EQ(clock->getInputCount(), 0u);
    EXPECT_EQ(clock->getInput(0), nullptr);
    EXPECT_EQ(clock->getInputType(0), (uint32_t)ANIMATION_CONNECTION_NONE);
    EXPECT_EQ(clock->getInputName(0, name, sizeof(name)), PE_OUT_OF_RANGE);
    EXPECT_EQ(clock->setInput(0, interval, links()), PE_OUT_OF_RANGE);
    EXPECT_EQ(clock->getOutputCount(), 1u);
    EXPECT_EQ(clock->getOutput(0), clock);
    EXPECT_EQ(clock->getOutputType(0), (uint32_t)ANIMATION_CONNECTION_TIME);
    EXPECT_EQ(clock->getOutputType(1), (uint32_t)ANIMATION_CONNECTION_NONE);
    // "Time" needs 5 bytes with its terminator, so 5 is just enough and 4 is refused.
    EXPECT_EQ(clock->getOutputName(0, name, 5), PE_NO_ERROR);
    EXPECT_STREQ(name, "Time");
    EXPECT_EQ(clock->getOutputName(0, name, 4), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(clock->getOutputName(1, name, sizeof(name)), PE_OUT_OF_RANGE);

    EXPECT_EQ(interval->getInputCount(), 1u);
    EXPECT_EQ(interval->getInputType(0), (uint32_t)ANIMATION_CONNECTION_TIME);
    EXPECT_EQ(interval->getInputType(1), (uint32_t)ANIMATION_CONNECTION_NONE);
    // "Parent Time Controller" has 22 characters and needs 23 bytes with the terminator.
    EXPECT_EQ(interval->getInputName(0, name, 22), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(interval->getInputName(0, nullptr, 32), PE_NULL_POINTER);
    EXPECT_EQ(interval->getInputName(1, name, sizeof(name)), PE_OUT_OF_RANGE);
    EXPECT_EQ(interval->getInputName(0, name, 23), PE_NO_ERROR);
    EXPECT_STREQ(name, "Parent Time Controller");
    EXPECT_EQ(interval->setInput(1, clock, links()), PE_OUT_OF_RANGE);
    // An animation set is no time controller, so the index is valid but the object is refused.
    EXPECT_EQ(interval->setInput(0, make<PAnimationSet>("set"), links()), PE_WRONG_TYPE);
    EXPECT_EQ(interval->setInput(0, clock, links()), PE_NO_ERROR);
    EXPECT_EQ(interval->getParentController(), clock);
    // Null is accepted and clears the link.
    EXPECT_EQ(interval->setInput(0, nullptr, links()), PE_NO_ERROR);
    EXPECT_EQ(interval->getInput(0), nullptr);
}

// A parent chain that comes back to a clock would make getTime call itself for ever: refused when linked,
// and by the fix-up when a file links it.
TEST_F(TimeControllerTest, ParentCyclesAreRefused) {
    PTimeIntervalController* a = make<PTimeIntervalController>("a");
    PTimeScaleOffsetController* b = make<PTimeScaleOffsetController>("b");
    PTimeIntervalController* c = make<PTimeIntervalController>("c");
    ASSERT_EQ(a->setParent(b, links()), PE_NO_ERROR);
    ASSERT_EQ(b->setParent(c, links()), PE_NO_ERROR);
    // The chain runs a, b, c, so giving c the parent a would close it. A clock as its own parent
    // is the shortest cycle and is refused too.
    EXPECT_EQ(c->setParent(a, links()), PE_INVALID_VALUE);
    EXPECT_EQ(c->setParent(c, links()), PE_INVALID_VALUE);
    // Both refusals leave c without a parent, so the chain from a still ends and its fix-up
    // passes.
    EXPECT_EQ(c->getParentController(), nullptr);
    EXPECT_EQ(a->fixup(), PE_NO_ERROR);

    // x and y name each other as parent. When x is read, y has not been loaded yet, so the
    // references are resolved in a separate step after loading.
    PTestCodec codec(database);
    codec.element("TIMEINTERVALCONTROLLER")
        .text(PObject::attributeId, "x")
        .text(PTimeIntervalController::attributeParent, "#y")
        .real(PTimeIntervalController::attributeLocalBase, 0)
        .real(PTimeIntervalController::attributeLocalRange, 1);
    codec.end();
    codec.element("TIMESCALEOFFSETCONTROLLER")
        .text(PObject::attributeId, "y")
        .text(PTimeScaleOffsetController::attributeParent, "#x")
        .real(PTimeScaleOffsetController::attributeScale, 1)
        .real(PTimeScaleOffsetController::attributeOffset, 0);
    codec.end();
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(database), PE_NO_ERROR);
    PTimeIntervalController* x = castTo<PTimeIntervalController>(database->findObject("x"));
    PTimeScaleOffsetController* y = castTo<PTimeScaleOffsetController>(database->findObject("y"));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // Resolving links both directions without complaint. These asserts make sure the cycle really
    // exists before the fix-up is asked to find it.
    ASSERT_EQ(x->getParentController(), y);
    ASSERT_EQ(y->getParentController(), x);
    // The cycle is found from either end. getTime is not called on x or y, since it would not
    // return.
    EXPECT_EQ(x->fixup(), PE_INVALID_VALUE);
    EXPECT_EQ(y->fixup(), PE_INVALID_VALUE);
}

} // namespace VRDX::Testing
