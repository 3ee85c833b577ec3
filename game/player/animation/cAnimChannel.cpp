/*
 * Works out how strongly one animation clip counts in a blend, from the time its controller
 * reports. Start sets up the clip and primes the controller; Evaluate then moves the state from
 * fade in through playing to fade out and returns the weight. Loops play until FadeOut is called,
 * while one-shots begin their own fade near the end.
 */
#include "game/player/animation/cAnimChannel.h"

#include "game/player/animation/cTimeIntervalControllerOneShot.h"

// A blend time the clip can hold: longer ones (and NaN) become the length.
static float FitBlendTime(float blend, float length) {
    return blend < length ? blend : length;
}

bool cAnimChannel::Start(uint32_t animationId, float clipStart, float length,
                         cTimeIntervalControllerOneShot* controller, uint32_t mode, float weight, float blendIn,
                         float blendOut, float hold) {
    mAnimationId = animationId;
    mMode = mode;
    mWeight = weight;
    mClipStart = clipStart;
    mLength = length;
    mHold = hold;
    mpController = controller;
    mState = STATE_FADE_IN;
    mFadeEnd = length;
    mBlendIn = FitBlendTime(blendIn, length);
    mBlendOut = FitBlendTime(blendOut, length);
    if (controller != nullptr) {
        controller->Prime(mode == MODE_ONCE, clipStart, length);
    }
    return true;
}

// Clearing the mode makes Evaluate return 0 from now on. The times and the controller pointer stay
// as they were.
void cAnimChannel::Reset() {
    mAnimationId = 0;
    mMode = MODE_NONE;
    mState = STATE_IDLE;
    mWeight = 0.0f;
}

void cAnimChannel::ReleaseIfFinished() {
    if (mState == STATE_FINISHED) {
        Reset();
    }
}

float cAnimChannel::Elapsed() const {
    return mpController->GetLocalTime() - mClipStart;
}

float cAnimChannel::GetUnclampedElapsed() const {
    return Elapsed();
}

float cAnimChannel::GetElapsed() const {
    const float elapsed = mpController->GetClampedTime() - mClipStart;
    return elapsed < 0.0f ? 0.0f : elapsed;
}

// Fades are straight ramps: 0.05 s into a blend of 0.2 s, a weight of 1 gives 0.25. Blends no
// longer than BLEND_EPSILON give 0, which avoids dividing by zero.
float cAnimChannel::GetBlendWeight(float elapsed) const {
    switch (mState) {
    case STATE_FADE_IN:
        return mBlendIn > BLEND_EPSILON ? elapsed / mBlendIn * mWeight : 0.0f;
    case STATE_PLAYING:
    case STATE_ENDED:
    case STATE_FINISHED:
        return mWeight;
    case STATE_FADE_OUT:
        return mBlendOut > BLEND_EPSILON ? (mFadeEnd - elapsed) / mBlendOut * mWeight : 0.0f;
    default:
        return 0.0f;
    }
}

float cAnimChannel::EvaluateLoop() {
    const float e = Elapsed();
    if (e < 0.0f) {
        mState = STATE_IDLE;
        return 0.0f;
    }
    if (mState == STATE_FADE_IN && (e >= mBlendIn || e >= mLength - mBlendOut)) {
        mState = STATE_PLAYING;
    }
    // Reset leaves the state idle, so the weight returned below is 0.
    if (mState == STATE_FADE_OUT && mFadeEnd <= e) {
        Reset();
    }
    return GetBlendWeight(e);
}

float cAnimChannel::EvaluateOnce() {
    const float e = Elapsed();
    if (e < 0.0f) {
        mState = STATE_IDLE;
        return 0.0f;
    }
    // The checks run in sequence, so one long frame can pass several states. With length 1, blend
    // out 0.2 and no hold, a jump to 1.1 runs from fade in to Reset in a single call.
    const float fadeStart = mLength - mBlendOut;
    if (mState == STATE_FADE_IN && (e >= mBlendIn || e >= fadeStart)) {
        mState = STATE_PLAYING;
    }
    if (mState == STATE_PLAYING && e >= fadeStart) {
        mState = STATE_FADE_OUT;
        mFadeEnd = mLength;
    }
    if (mState == STATE_FADE_OUT && e >= mLength) {
        mState = STATE_ENDED;
    }
    if (mState == STATE_ENDED && e >= mLength + mHold) {
        if (mHold == 0.0f) {
            Reset();
        } else {
            mState = STATE_FINISHED;
        }
    }
    return GetBlendWeight(e);
}

float cAnimChannel::Evaluate() {
    float weight = 0.0f;
    if (mMode == MODE_LOOP) {
        weight = EvaluateLoop();
    } else if (mMode == MODE_ONCE) {
        weight = EvaluateOnce();
    }
    mCurrentWeight = weight;
    return weight;
}

void cAnimChannel::FadeOut(float blendTime) {
    if (!(blendTime > 0.0f)) {
        Reset(); // 0, negative or NaN: free at once, whatever the mode
        return;
    }
    if (mMode == MODE_LOOP) {
        if (mState == STATE_FADE_IN || mState == STATE_PLAYING) {
            mState = STATE_FADE_OUT;
            // A loop has no end of its own, so the fade is timed from now.
            mFadeEnd = Elapsed() + blendTime;
            mBlendOut = blendTime;
        }
        return;
    }
    if (mMode != MODE_ONCE) {
        return;
    }
    if (mState == STATE_FADE_OUT) {
        return;
    }
    if (mState == STATE_FADE_IN || mState == STATE_PLAYING) {
        mState = STATE_FADE_OUT;
    }
    const float e = Elapsed();
    // Moves the clip's end forward to fit the fade. At 1.5 s of a 2 s clip, a blend of 0.2 ends it
    // at 1.7, while a blend of 1 is cut to the 0.5 s left.
    if (mLength >= e + blendTime) {
        mLength = e + blendTime;
        mBlendOut = blendTime;
    } else {
        mBlendOut = mLength - e;
    }
    mFadeEnd = e + mBlendOut;
    // Without a hold, EvaluateOnce frees the channel as soon as the fade ends.
    mHold = 0.0f;
    if (mState == STATE_FINISHED) {
        Reset();
    }
}
