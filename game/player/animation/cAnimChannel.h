#pragma once

#include <cstdint>

class cTimeIntervalControllerOneShot;

/*
===============================================================================

    cAnimChannel

    One slot of animation playback on a character: at most one clip of
    the character's clip list, looping or once, with a target weight,
    blend-in and blend-out times and, for one-shots, a hold after the end.
    The channel evaluates no pose: its one-shot clock (owned by the scene
    database) drives one animation controller of the network, and the
    channel computes the weight with which that controller enters the
    network's weighted blend. Four of them sit by value in each network
    record of a model instance.

    Everything is measured in the elapsed time e = the clock's
    GetLocalTime - clip start: continuous for one-shots, unbounded for
    loops. A negative e parks the channel in STATE_IDLE (mode, id and
    weight kept) with weight 0.

    Weight for a state at e (w the target weight): fade-in e / blend-in x w
    (0 for a blend-in at or below 1e-9); playing, ended, finished w;
    fade-out (fade end - e) / blend-out x w (0 likewise); idle 0.

        EvaluateLoop    fade-in -> playing at e >= blend-in or e >= length
                        - blend-out; fade-out frees the channel once fade
                        end <= e.
        EvaluateOnce    in one pass, x = length - blend-out: fade-in ->
                        playing (e >= blend-in or e >= x) -> fade-out at e
                        >= x (fade end = length) -> ended at e >= length
                        -> at e >= length + hold free (hold 0) or
                        finished.
        FadeOut (f)     f <= 0 or NaN frees at once. A loop fades from
                        fade-in or playing only: fade end = e + f. A
                        one-shot in fade-in or playing goes to fade-out, in
                        fade-out stays as it is; otherwise the clip is cut
                        to e + f when that is within it (blend-out f), or
                        the fade ends with the clip (blend-out length - e);
                        fade end = e + blend-out, hold 0, and a finished one
                        is freed.

    Start stores the clip (blend times longer than the clip, or NaN, become
    its length) and primes the clock: every start plays from the clip's
    first frame. A null clock is accepted by Start; every other operation
    reads the clock.

        cAnimChannel channel;
        channel.Reset();
        channel.Start(id, clipStart, clipLength, clock, cAnimChannel::MODE_ONCE, 1.0f, 0.2f, 0.2f, 0.0f);
        float weight = channel.Evaluate();    // once a frame

===============================================================================
*/
class cAnimChannel {
public:
    // Modes.
    static constexpr uint32_t MODE_LOOP = 0;
    static constexpr uint32_t MODE_ONCE = 1;
    static constexpr uint32_t MODE_NONE = 2;
    // States.
    static constexpr uint32_t STATE_FADE_IN = 0;
    static constexpr uint32_t STATE_PLAYING = 1;
    static constexpr uint32_t STATE_FADE_OUT = 2;
    static constexpr uint32_t STATE_ENDED = 3;
    static constexpr uint32_t STATE_FINISHED = 4;
    static constexpr uint32_t STATE_IDLE = 5;
    // Blend times at or below this do not divide: the fade's weight is 0.
    static constexpr float BLEND_EPSILON = 1e-9f;

    // Always true.
    bool Start(uint32_t animationId, float clipStart, float length, cTimeIntervalControllerOneShot* controller,
               uint32_t mode, float weight, float blendIn, float blendOut, float hold);
    // Free: id 0, mode none, idle, weight 0; clip start, length, hold, current weight and clock stay.
    void Reset();
    void ReleaseIfFinished();
    void FadeOut(float blendTime);

    float GetBlendWeight(float elapsed) const;
    // The clock's clamped time - clip start, never below 0.
    float GetElapsed() const;
    // The clock's local time - clip start: no wrap, no clamp.
    float GetUnclampedElapsed() const;
    float EvaluateLoop();
    float EvaluateOnce();
    // By mode (any other mode gives 0); the result is stored as the current weight.
    float Evaluate();

    // Mode is not none and state is not finished.
    bool IsPlaying() const { return mMode != MODE_NONE && mState != STATE_FINISHED; }
    bool IsFree() const { return mMode == MODE_NONE; }

    uint32_t mAnimationId = 0;
    uint32_t mMode = MODE_NONE;
    uint32_t mState = STATE_IDLE;
    float mWeight = 0.0f;
    float mFadeEnd = 0.0f;
    float mBlendIn = 0.0f;
    float mBlendOut = 0.0f;
    float mClipStart = 0.0f;
    float mLength = 0.0f;
    float mSpare = 0.0f;                        // cleared when the network is built; unused
    float mHold = 0.0f;
    float mCurrentWeight = 0.0f;
    cTimeIntervalControllerOneShot* mpController = nullptr;

private:
    float Elapsed() const;                      // GetLocalTime - clip start
};
