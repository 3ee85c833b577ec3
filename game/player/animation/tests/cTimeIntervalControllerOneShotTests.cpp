/*
 * Checks the clock's arithmetic and its life as an engine object. The time tests set the global
 * animation time, prime the clock and move the time on, so each expected value follows from the
 * distance to the start mark. The others go through the engine's side: the parent input and its
 * name, saving and loading in both file forms, loads with an attribute left out, and cloning.
 * Together they pin down which fields survive a save or a copy and which fall back to their
 * defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "testing/animation/AnimationRecords.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/RecordsTest.h"

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

struct OneShotRecords {
    OneShotRecords() {
        registerAnimationRecords();
        EXPECT_EQ(cTimeIntervalControllerOneShot::RegisterType(), PE_NO_ERROR);
    }
};

class OneShotClockTest : public RecordsTest<OneShotRecords> {
protected:
    OneShotClockTest() : RecordsTest("oneshot.vrdx") {}
    // The static global time would otherwise leak into the next test, and the unprimed clock's
    // test never primes a start mark that could hide it.
    void TearDown() override { PTimeController::setGlobalTime(0.0f); }

    cTimeIntervalControllerOneShot* clock(const char* id = "clock") { return make<cTimeIntervalControllerOneShot>(id); }
    static PLinkHandler* links() { return PLinkHandler::getDefault(); }
};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(OneShotClockTest, TimesLoopClampOrRunOnFromTheStartMark) {
    // d = T - start mark; the base is 10 in every case, the start mark 4.
    struct Case {
        const char* what;
        bool oneShot;
        float range;
        float d;
        float time;      // GetTime
        float local;     // GetLocalTime
        float clamped;   // GetClampedTime
    };
    const Case cases[] = {
        {"loop wraps", false, 2, 5, 11, 15, 11},
        {"loop before its start wraps up", false, 2, -0.5f, 11.5f, 11.5f, 11.5f},
        {"mirrored loop runs down", false, -2, 0.5f, 9.5f, 9.5f, 9.5f},
        {"one-shot stands on its last frame", true, 2, 3, 12, 13, 13},
        {"one-shot before its start", true, 2, -0.5f, 11.5f, 11.5f, 12},
        {"mirrored one-shot past its end", true, -2, 3, 8, 7, 7},
        {"mirrored one-shot before its start: base + range", true, -2, -0.5f, 8.5f, 8.5f, 8},
        {"no range loops on the base", false, 0, 3.5f, 10, 13.5f, 10},
        {"no range one-shot", true, 0, 3.5f, 10, 13.5f, 13.5f},
    };
    cTimeIntervalControllerOneShot* c = clock();
    for (const Case& k : cases) {
        PTimeController::setGlobalTime(4.0f);
        c->Prime(k.oneShot, 10.0f, k.range);
        PTimeController::setGlobalTime(4.0f + k.d);
        // Exact comparison works because bases, ranges and times here are all binary fractions.
        EXPECT_EQ(c->GetTime(), k.time) << k.what;
        EXPECT_EQ(c->getTime(), k.time) << k.what << ": the engine's slot";
        EXPECT_EQ(c->GetLocalTime(), k.local) << k.what;
        EXPECT_EQ(c->GetClampedTime(), k.clamped) << k.what;
    }
    // Guards: a NaN range answers the base; a range of 1e-10 still loops in GetTime but not in GetClampedTime.
    PTimeController::setGlobalTime(0.0f);
    c->Prime(false, 10.0f, NaN);
    PTimeController::setGlobalTime(0.75f);
    EXPECT_EQ(c->GetTime(), 10.0f);
    EXPECT_EQ(c->GetClampedTime(), 10.0f);
    PTimeController::setGlobalTime(0.0f);
    // The base is 0 this time because a float 10 would swallow a remainder below 1e-10, and the
    // loop could not be told from the guard's answer.
    c->Prime(false, 0.0f, 1e-10f);
    PTimeController::setGlobalTime(0.75f);
    EXPECT_GT(c->GetTime(), 0.0f) << "still a loop";
    EXPECT_LT(c->GetTime(), 1e-10f);
    EXPECT_EQ(c->GetClampedTime(), 0.0f);
}

TEST_F(OneShotClockTest, SpeedChangesKeepTheLoopContinuousAndLeaveOneShotsAlone) {
    cTimeIntervalControllerOneShot* c = clock();
    PTimeController::setGlobalTime(1.0f);
    c->Prime(false, 0.0f, 2.0f);
    PTimeController::setGlobalTime(1.75f);
    EXPECT_EQ(c->GetTime(), 0.75f);
    // The outgoing speed is 1, so the mark stays at 1 and only the reference moves, to 1.75. At T
    // = 2 the loop is then at 0.25 x 2 + 1.75 - 1 = 1.25.
    c->SetSpeed(2.0f);
    EXPECT_EQ(c->GetTime(), 0.75f) << "continuous across the change";
    EXPECT_EQ(c->GetReferenceTime(), 1.75f);
    PTimeController::setGlobalTime(2.0f);
    EXPECT_EQ(c->GetTime(), 1.25f) << "twice as fast after it";
    // Now the outgoing speed is 2, so the mark moves back by 0.25 x 1 to 0.75. At T = 3 the loop
    // is at 1 x 0.5 + 2 - 0.75 = 1.75, and the local time is 3 - 0.75 = 2.25.
    c->SetSpeed(0.5f);
    EXPECT_EQ(c->GetTime(), 1.25f);
    PTimeController::setGlobalTime(3.0f);
    EXPECT_EQ(c->GetTime(), 1.75f);
    EXPECT_EQ(c->GetClampedTime(), 1.75f);
    EXPECT_EQ(c->GetLocalTime(), 2.25f) << "the local time takes no speed: T - the moved start mark";

    // A new start forgets the speed; a one-shot ignores it.
    c->Prime(true, 0.0f, 2.0f);
    EXPECT_EQ(c->GetSpeed(), 1.0f);
    // Set at the very time of the Prime, so the mark stays at 3. Half a second later the one-shot
    // is at 0.5, where a speed of 3 would have given 1.5.
    c->SetSpeed(3.0f);
    PTimeController::setGlobalTime(3.5f);
    EXPECT_EQ(c->GetTime(), 0.5f);
    EXPECT_EQ(c->GetClampedTime(), 0.5f);
}

TEST_F(OneShotClockTest, AnUnprimedClockLoopsAtSpeedOneFromZero) {
    cTimeIntervalControllerOneShot* c = clock();
    EXPECT_FALSE(c->IsOneShot());
    EXPECT_EQ(c->GetSpeed(), 1.0f);
    EXPECT_EQ(c->GetReferenceTime(), 0.0f);
    EXPECT_EQ(c->GetStartMark(), 0.0f);
    c->SetLocalBase(1.0f);
    // Needed for the loop to run: the default range of 0 would answer the base at any time. With
    // range 4, T = 6 gives 1 + fmod(6, 4) = 3.
    c->SetLocalRange(4.0f);
    PTimeController::setGlobalTime(6.0f);
    EXPECT_EQ(c->GetTime(), 3.0f);
}

TEST_F(OneShotClockTest, TheParentClockReplacesTheGlobalTime) {
    cTimeIntervalControllerOneShot* c = clock();
    PTimeScaleOffsetController* parent = make<PTimeScaleOffsetController>("parent");
    parent->setScale(2.0f);
    ASSERT_EQ(c->setInput(0, parent, links()), PE_NO_ERROR);
    EXPECT_EQ(c->getInput(0), parent);
    // At scale 2 the parent reads 2 here and 3 at global time 1.5, so the one-shot advances by 1
    // while the global time advances by 0.5.
    PTimeController::setGlobalTime(1.0f);
    c->Prime(true, 0.0f, 10.0f);
    EXPECT_EQ(c->GetStartMark(), 2.0f) << "marked in the parent's time";
    PTimeController::setGlobalTime(1.5f);
    EXPECT_EQ(c->GetTime(), 1.0f);
    EXPECT_EQ(c->GetParentTime(), 3.0f);

    // Inputs: one parent clock, refused at other indices, cleared with null; a cycle is refused.
    EXPECT_EQ(c->getInputCount(), 1u);
    EXPECT_EQ(c->getInputType(0), (uint32_t)ANIMATION_CONNECTION_TIME);
    EXPECT_EQ(c->getInputType(1), (uint32_t)ANIMATION_CONNECTION_NONE);
    EXPECT_EQ(c->setInput(1, parent, links()), PE_OUT_OF_RANGE);
    EXPECT_EQ(c->getInput(1), nullptr);
    // The parent already feeds this clock, so taking the clock as its own parent would make each
    // wait on the other's time.
    EXPECT_EQ(parent->setParent(c, links()), PE_INVALID_VALUE);
    ASSERT_EQ(c->setInput(0, nullptr, links()), PE_NO_ERROR);
    EXPECT_EQ(c->getInput(0), nullptr);
    EXPECT_EQ(c->GetParentTime(), 1.5f);
}

// The name has 22 characters, so with its terminator 23 bytes are the least that will do and 22
// are refused. The row with index 1 and no buffer shows the order of the checks: the index is
// judged first, so the answer is out of range and not NO_BUFFER.
TEST_F(OneShotClockTest, InputNameAnswers) {
    const cTimeIntervalControllerOneShot* c = clock();
    struct Case {
        uint32_t index;
        uint32_t size;
        bool buffer;
        PResult result;
    };
    const Case cases[] = {
        {0, 23, true, PE_NO_ERROR},
        {0, 64, true, PE_NO_ERROR},
        {0, 22, true, PE_INSUFFICIENT_DATA},
        {0, 0, true, PE_INSUFFICIENT_DATA},
        {1, 64, true, PE_OUT_OF_RANGE},
        {1, 64, false, PE_OUT_OF_RANGE},
        {0, 64, false, cTimeIntervalControllerOneShot::NO_BUFFER},
    };
    for (const Case& k : cases) {
        char buffer[64];
        // A known filling lets the check below see whether a refused call wrote to the buffer.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(c->getInputName(k.index, k.buffer ? buffer : nullptr, k.size), k.result)
            << k.index << " " << k.size;
        if (k.result == PE_NO_ERROR) {
            EXPECT_STREQ(buffer, "Parent Time Controller");
            EXPECT_EQ(std::strlen(buffer) + 1, 23u);
        } else if (k.buffer) {
            EXPECT_EQ(buffer[0], 'x') << "nothing written on a refusal";
        }
    }
    EXPECT_EQ((int32_t)cTimeIntervalControllerOneShot::NO_BUFFER, -1);
}

TEST_F(OneShotClockTest, SavesTheLinkAndRangeButNotTheRunState) {
    cTimeIntervalControllerOneShot* c = clock();
    PTimeScaleOffsetController* parent = make<PTimeScaleOffsetController>("parent");
    ASSERT_EQ(c->setParent(parent, links()), PE_NO_ERROR);
    c->Prime(true, 1.5f, -2.25f);
    c->SetSpeed(3.0f);
    const std::string text = saved(c);
    // The attribute is declared as a text, yet it is written as a link; load accepts either
    // declaration.
    EXPECT_NE(text.find("link parentd=#parent"), std::string::npos) << text;
    EXPECT_NE(text.find("attr 3 localBased=1.5"), std::string::npos) << text;
    EXPECT_NE(text.find("attr 3 localRanged=-2.25"), std::string::npos) << text;
    EXPECT_EQ(text.find("speed"), std::string::npos) << text;

    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        PDatabase* copy = createTestDatabase(binary ? "binary.vrdx" : "xml.vrdx");
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(loadFromBytes(copy, bytes), PE_NO_ERROR) << (binary ? "binary" : "XML");
        // Loading only requests the parent link; it has to be resolved before the parent can be
        // compared.
        ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(copy), PE_NO_ERROR);
        auto* loaded = castTo<cTimeIntervalControllerOneShot>(copy->findObject("clock"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getParentController(), copy->findObject("parent"));
        EXPECT_EQ(loaded->GetLocalBase(), 1.5f);
        EXPECT_EQ(loaded->GetLocalRange(), -2.25f);
        // The original was a one-shot at speed 3. None of that is in the file, so the loaded clock
        // shows the defaults of a new object and has to be primed to run as the original did.
        EXPECT_FALSE(loaded->IsOneShot());
        EXPECT_EQ(loaded->GetSpeed(), 1.0f);
        EXPECT_EQ(loaded->GetReferenceTime(), 0.0f);
        EXPECT_EQ(loaded->GetStartMark(), 0.0f);
        std::string again;
        ASSERT_EQ(saveToBytes(copy, binary, &again), PE_NO_ERROR);
        // Only the size of the second save is compared; the values themselves are checked field by
        // field above.
        EXPECT_EQ(again.size(), bytes.size());
        EXPECT_EQ(PLinkResolver::deleteDatabase(copy->getId()), PE_NO_ERROR);
    }
}

TEST_F(OneShotClockTest, ALoadNeedsAllThreeAttributes) {
    make<PTimeScaleOffsetController>("parent");
    struct Case {
        const char* what;
        bool parent;
        bool base;
        bool range;
        PResult result;
    };
    const Case cases[] = {
        {"all three", true, true, true, PE_NO_ERROR},
        {"no parent", false, true, true, cTimeIntervalControllerOneShot::LOAD_FAILED},
        {"no base", true, false, true, cTimeIntervalControllerOneShot::LOAD_FAILED},
        {"no range", true, true, false, cTimeIntervalControllerOneShot::LOAD_FAILED},
    };
    int n = 0;
    for (const Case& k : cases) {
        // Each case gets its own id, so the lookup below cannot find an object from an earlier
        // case.
        const std::string id = "loaded" + std::to_string(n++);
        PTestCodec codec(database);
        codec.element("TIMEINTERVALCONTROLLERONESHOT").text(PObject::attributeId, id.c_str());
        if (k.parent) {
            // Passed as a text, the declared type of the attribute, in the same "#id" form a saved
            // link shows.
            codec.text(cTimeIntervalControllerOneShot::attributeParent, "#parent");
        }
        if (k.base) {
            codec.real(cTimeIntervalControllerOneShot::attributeLocalBase, 0.5f);
        }
        if (k.range) {
            codec.real(cTimeIntervalControllerOneShot::attributeLocalRange, 2.0f);
        }
        codec.end();
        EXPECT_EQ(loadFromCodec(database, codec), k.result) << k.what;
        if (k.result == PE_NO_ERROR) {
            auto* loaded = castTo<cTimeIntervalControllerOneShot>(database->findObject(id.c_str()));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->getParentController(), database->findObject("parent"));
            EXPECT_EQ(loaded->GetLocalRange(), 2.0f);
        }
    }
    EXPECT_EQ((int32_t)cTimeIntervalControllerOneShot::LOAD_FAILED, -1);
}

TEST_F(OneShotClockTest, AClonePlaysOnFromTheStartMarkAsALoop) {
    cTimeIntervalControllerOneShot* c = clock();
    PTimeScaleOffsetController* parent = make<PTimeScaleOffsetController>("parent");
    ASSERT_EQ(c->setParent(parent, links()), PE_NO_ERROR);
    PTimeController::setGlobalTime(2.0f);
    c->Prime(true, 3.0f, 4.0f);
    PTimeController::setGlobalTime(5.0f);
    // The outgoing speed is 1, so this moves the reference time but not the mark. The two now
    // differ, which the next check makes sure of; otherwise a copy that took over the original's
    // reference time would pass unnoticed.
    c->SetSpeed(2.0f);
    const float mark = c->GetStartMark();
    ASSERT_NE(mark, c->GetReferenceTime());

    PResult result = PE_NO_ERROR;
    auto* copy = castTo<cTimeIntervalControllerOneShot>(c->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, c);
    EXPECT_EQ(copy->getParentController(), parent);
    EXPECT_EQ(copy->GetStartMark(), mark);
    // Start mark, base, range and parent come from the original, while the reference falls back to
    // the mark, the speed to 1 and the one-shot flag to false.
    EXPECT_EQ(copy->GetReferenceTime(), mark);
    EXPECT_EQ(copy->GetSpeed(), 1.0f);
    EXPECT_FALSE(copy->IsOneShot());
    EXPECT_EQ(copy->GetLocalBase(), 3.0f);
    EXPECT_EQ(copy->GetLocalRange(), 4.0f);
}

} // namespace
