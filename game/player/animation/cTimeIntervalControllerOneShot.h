#pragma once

#include <cstdint>

#include "engine/animation/PTimeController.h"
#include "engine/core/base/PResult.h"
#include "engine/core/types/PElementType.h"

/*
===============================================================================

    cTimeIntervalControllerOneShot

    The clock of one animation channel of a character: it turns the time T
    of its parent controller (the network's scale/offset controller, or the
    engine-wide animation time without one) into the local time of one
    clip of the character's long animation, either looping over the clip
    or running through it once and standing on its last frame. Every
    channel start primes it (Prime): one-shot or loop, the clip's start as
    the local base and its length as the local range, start mark and
    reference time = T, speed 1.

    With r = |local range|, s = -1 for a negative range (played mirrored)
    else +1, d = T - start mark:

        GetTime         looping: x = (T - reference) x speed + reference -
                        start mark, m = fmod(x, r) (sign of x), + r when
                        negative, base + s x m; r not above 0 (or NaN): the
                        base. One-shot: d (+ r when negative, r when past
                        r), base + s x d; the speed is not applied.
        GetClampedTime  looping as GetTime with the guard r > 1e-9;
                        one-shot: before the start mark base + range (the
                        clip's end), else base + s x d, no end clamp.
        GetLocalTime    base + s x d (d + r when negative): no wrap, no
                        clamp, no speed.
        SetSpeed        start mark -= (T - reference) x (speed - 1),
                        reference = T: the looping time stays continuous.

    An object no channel primed yet loops at speed 1 with reference 0.

    Engine side: a PParentTimeController ("TIMEINTERVALCONTROLLERONESHOT"
    under "TIMECONTROLLER") whose getTime is GetTime, input 0 the parent
    ("Parent Time Controller"). Scene files carry "parentd" (declared as a
    text, written as a link), "localBased" and "localRanged"; the one-shot
    flag, speed and reference time are not saved. A load fails with
    LOAD_FAILED when "parentd" is declared as neither a text nor a link or
    any of the three is missing; otherwise it answers the link request's
    result. A copy takes the parent (through the copy's link handler), the
    start mark (also as its reference time), the base and the range, and
    loops at speed 1.

    RegisterType enters the record with its instance size; the program
    runs it in the engine runtime's program slot (after the engine's
    modules, before initialize), as the content tool and the tests do:

        runtime.setProgramTypes(cTimeIntervalControllerOneShot::RegisterType);
        ...
        cTimeIntervalControllerOneShot* clock = ...createObject...;
        clock->Prime(false, clipStart, clipLength);
        float t = clock->GetTime();

===============================================================================
*/
class cTimeIntervalControllerOneShot : public VRDX::PParentTimeController {
public:
    // A load's answer when an attribute is missing or "parentd" has a type that holds no link.
    static constexpr VRDX::PResult LOAD_FAILED = static_cast<VRDX::PResult>(-1);
    // getInputName's answer for a null buffer.
    static constexpr VRDX::PResult NO_BUFFER = static_cast<VRDX::PResult>(-1);
    // The looping clamped time's guard on the range.
    static constexpr float CLAMP_RANGE_EPSILON = 1e-9f;

    cTimeIntervalControllerOneShot(VRDX::PDatabase* database, const char* id)
        : VRDX::PParentTimeController(database, id) {}

    VRDX::PElementType* getType() const override { return &staticType; }
    VRDX::PResult load(VRDX::PParser* parser) override;
    VRDX::PResult save(VRDX::PParser* writer) const override;
    VRDX::PResult copyInto(VRDX::PObject* target, VRDX::PLinkHandler* handler) const override;
    VRDX::PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;
    float getTime() override { return GetTime(); }

    float GetTime();
    float GetLocalTime();
    float GetClampedTime();
    void SetSpeed(float speed);

    // T: the parent's time, or the engine-wide animation time without parent.
    float GetParentTime() { return getParentTime(); }
    // A channel's start: the flag, base and range; start mark and reference time = T; speed 1.
    void Prime(bool oneShot, float localBase, float localRange);

    bool IsOneShot() const { return mOneShot; }
    void SetOneShot(bool oneShot) { mOneShot = oneShot; }
    float GetStartMark() const { return mStartMark; }
    void SetStartMark(float mark) { mStartMark = mark; }
    float GetReferenceTime() const { return mReferenceTime; }
    void SetReferenceTime(float time) { mReferenceTime = time; }
    float GetSpeed() const { return mSpeed; }
    float GetLocalBase() const { return mLocalBase; }
    void SetLocalBase(float base) { mLocalBase = base; }
    float GetLocalRange() const { return mLocalRange; }
    void SetLocalRange(float range) { mLocalRange = range; }

    // The record joins the engine's type registry with its instance size; repeated calls change nothing.
    // PE_DUPLICATE_NAME when another record holds the element name already.
    static VRDX::PResult RegisterType();

    static VRDX::PElementType staticType; // "TIMEINTERVALCONTROLLERONESHOT"
    static int32_t attributeParent;       // "parentd"
    static int32_t attributeLocalBase;    // "localBased"
    static int32_t attributeLocalRange;   // "localRanged"

private:
    // The looping time at parent time t with the given guard on the range.
    float LoopTime(float t, float guard) const;

    float mStartMark = 0.0f;
    float mLocalBase = 0.0f;
    float mLocalRange = 0.0f;
    bool mOneShot = false;
    float mSpeed = 1.0f;
    float mReferenceTime = 0.0f;
};
