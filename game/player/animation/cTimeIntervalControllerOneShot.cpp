/*
 * Maps the time T of a parent controller, or the engine-wide time without one, to a position in
 * one clip, looping over it or running through it once. Prime sets the whole mapping and SetSpeed
 * shifts it; the getters recompute their answer from T and the stored fields at each call, so
 * nothing has to be ticked. Start mark and reference time lie on the parent's time axis, base and
 * range on the animation's. Load, save and copy carry only part of this state, so a loaded or
 * copied clock starts out as a loop.
 */
#include "game/player/animation/cTimeIntervalControllerOneShot.h"

#include <cmath>

#include "engine/animation/PAnimationFile.h"
#include "engine/core/database/PLinkHandler.h"

using namespace VRDX;

int32_t cTimeIntervalControllerOneShot::attributeParent = 0;
int32_t cTimeIntervalControllerOneShot::attributeLocalBase = 0;
int32_t cTimeIntervalControllerOneShot::attributeLocalRange = 0;

static const PAttributeDescriptor oneShotAttributes[] = {
    {"parentd", &cTimeIntervalControllerOneShot::attributeParent, ATTRIBUTE_TEXT},
    {"localBased", &cTimeIntervalControllerOneShot::attributeLocalBase, ATTRIBUTE_FLOAT},
    {"localRanged", &cTimeIntervalControllerOneShot::attributeLocalRange, ATTRIBUTE_FLOAT},
};

PElementType cTimeIntervalControllerOneShot::staticType(
    "TIMEINTERVALCONTROLLERONESHOT", &PObject::createFunction<cTimeIntervalControllerOneShot>,
    &PTimeController::staticType, oneShotAttributes);

static const char PARENT_NAME[] = "Parent Time Controller";

PResult cTimeIntervalControllerOneShot::RegisterType() {
    const PElementType* holder = PElementType::findByName(staticType.getName());
    if (holder != nullptr && holder != &staticType) {
        return PE_DUPLICATE_NAME;
    }
    staticType.setInstanceSize(sizeof(cTimeIntervalControllerOneShot));
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Time

float cTimeIntervalControllerOneShot::LoopTime(float t, float guard) const {
    const float sign = mLocalRange < 0.0f ? -1.0f : 1.0f;
    const float range = std::fabs(mLocalRange);
    if (!(range > guard)) {
        return mLocalBase; // no interval (also a NaN range): the remainder would be NaN
    }
    // Time from the start mark to the reference counts at speed 1, time after the reference at
    // mSpeed. With mark 1, reference 1.75 and speed 2, T = 2 gives 0.25 x 2 + 1.75 - 1 = 1.25.
    const float x = (t - mReferenceTime) * mSpeed + mReferenceTime - mStartMark;
    float m = std::fmod(x, range);
    // fmod keeps the sign of x, so a time before the mark is lifted into the range: -0.5 in a
    // range of 2 becomes 1.5.
    if (m < 0.0f) {
        m += range;
    }
    return mLocalBase + sign * m;
}

float cTimeIntervalControllerOneShot::GetTime() {
    const float t = getParentTime();
    if (!mOneShot) {
        return LoopTime(t, 0.0f);
    }
    const float sign = mLocalRange < 0.0f ? -1.0f : 1.0f;
    const float range = std::fabs(mLocalRange);
    float d = t - mStartMark;
    // Lifted by one range only, unlike the loop: further back than that, d stays negative and the
    // result lies before the base.
    if (d < 0.0f) {
        d += range;
    } else if (d > range) {
        d = range;
    }
    return mLocalBase + sign * d;
}

float cTimeIntervalControllerOneShot::GetClampedTime() {
    const float t = getParentTime();
    if (!mOneShot) {
        return LoopTime(t, CLAMP_RANGE_EPSILON);
    }
    const float d = t - mStartMark;
    if (d < 0.0f) {
        return mLocalBase + mLocalRange; // before the start: the clip's end
    }
    const float sign = mLocalRange < 0.0f ? -1.0f : 1.0f;
    return mLocalBase + sign * d;
}

float cTimeIntervalControllerOneShot::GetLocalTime() {
    const float sign = mLocalRange < 0.0f ? -1.0f : 1.0f;
    float d = getParentTime() - mStartMark;
    // One lift only, which a channel relies on to park: with range 1, d = -1.5 becomes -0.5, a
    // local time before the clip's start and so a negative elapsed time.
    if (d < 0.0f) {
        d += std::fabs(mLocalRange);
    }
    return mLocalBase + sign * d;
}

void cTimeIntervalControllerOneShot::SetSpeed(float speed) {
    const float t = getParentTime();
    // Keeps x the same while the reference moves to t. The shift needs the old reference and the
    // old speed, so both are overwritten only afterwards. Mark 1, reference 1.75, speed 2 and t =
    // 2 move the mark to 0.75, and x is 1.25 before and after. With an old speed of 1 the mark
    // stays where it is.
    mStartMark -= (t - mReferenceTime) * (mSpeed - 1.0f);
    mReferenceTime = t;
    mSpeed = speed;
}

void cTimeIntervalControllerOneShot::Prime(bool oneShot, float localBase, float localRange) {
    const float t = getParentTime();
    mOneShot = oneShot;
    mLocalBase = localBase;
    mLocalRange = localRange;
    mStartMark = t;
    mReferenceTime = t;
    mSpeed = 1.0f;
}

// ---------------------------------------------------------------------------------------------------------
// Engine slots

PResult cTimeIntervalControllerOneShot::getInputName(uint32_t index, char* buffer, uint32_t size) const {
    if (index != 0) {
        return PE_OUT_OF_RANGE;
    }
    if (buffer == nullptr) {
        return NO_BUFFER;
    }
    return copyName(PARENT_NAME, buffer, size);
}

PResult cTimeIntervalControllerOneShot::load(PParser* parser) {
    // The parent link is declared as a text; a table that declared it as a link reads the same.
    const PAttributeDescriptor* declared = PAttributeDescriptor::get(attributeParent);
    if (declared == nullptr || (declared->type != ATTRIBUTE_TEXT && declared->type != ATTRIBUTE_LINK)) {
        return LOAD_FAILED;
    }
    const char* parentText = nullptr;
    // The text is read only to see that the link is there. The link request comes after all three
    // checks, so a load refused here has requested no parent.
    if (!readLinkText(parser, attributeParent, &parentText) || !parser->getAttribute(attributeLocalBase, &mLocalBase) ||
        !parser->getAttribute(attributeLocalRange, &mLocalRange)) {
        return LOAD_FAILED;
    }
    // The link request, then the object part.
    return loadParentAndObject(parser, attributeParent);
}

PResult cTimeIntervalControllerOneShot::save(PParser* writer) const {
    PResult result = saveParent(writer, attributeParent);
    if (result == PE_NO_ERROR) {
        result = writeFloatAttribute(writer, attributeLocalBase, mLocalBase);
    }
    if (result == PE_NO_ERROR) {
        result = writeFloatAttribute(writer, attributeLocalRange, mLocalRange);
    }
    return result == PE_NO_ERROR ? PObject::save(writer) : result;
}

PResult cTimeIntervalControllerOneShot::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    cTimeIntervalControllerOneShot* copy = castTo<cTimeIntervalControllerOneShot>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    copy->mStartMark = mStartMark;
    // With the reference on the mark and speed 1, x reduces to T - mark, so the copy loops from
    // the original's start mark whatever speed the original had.
    copy->mReferenceTime = mStartMark;
    copy->mSpeed = 1.0f;
    copy->mOneShot = false;
    copy->mLocalBase = mLocalBase;
    copy->mLocalRange = mLocalRange;
    return copyParentInto(copy, handler);
}
