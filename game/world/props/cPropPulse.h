#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

/*
===============================================================================

    cPropPulse

    The beat of a lit stick of dynamite and the reach its blast-radius
    rings show, by the fraction of the fuse left, f = fuse / fuse time
    (1 when it is lit, 0 when it goes off):

        period      P = fuse time / ((1 - f) x 30): the beat quickens as
                    the fuse burns (3.0 s fuse, 1.5 s left: 0.2 s); f = 1
                    has no beat (Period answers 0 and the model keeps its
                    base scale 0.6)
        Swing       the pulse rises by dt while up and turns down once it
                    is above the top; falls by dt otherwise and turns up
                    once below 0 (a top of 0 or less leaves it alone)
        scale       the stick 0.6 + 0.4 x pulse / P, turned f x 360
                    degrees about y
        rings       both turned 360 - 360 f degrees; the inner one scaled
                    min(R f + 0.3, R), the outer one R (R: the owner's
                    blast radius), so the outer ring shows the blast's
                    reach and the inner one closes in as the fuse burns

        const float f = cPropPulse::FuseFraction(prop.mFuse, prop.mFuseTime);
        const float period = cPropPulse::Period(f, prop.mFuseTime);
        cPropPulse::Swing(prop.mPulse, prop.mPulseUp, dt, period);
        const float scale = cPropPulse::StickScale(prop.mPulse, period);

===============================================================================
*/
struct cPropPulse {
    static constexpr float BEATS = 30.0f;
    static constexpr float BASE_SCALE = 0.6f;
    static constexpr float BEAT_SCALE = 0.4f;
    static constexpr float RING_MARGIN = 0.3f;

    // mFuse / mFuseTime; 0 without a fuse time.
    static float FuseFraction(float fuse, float fuseTime) { return fuseTime > 0.0f ? fuse / fuseTime : 0.0f; }
    // Unbounded (infinity) while f is 1 or more.
    static float Period(float fraction, float fuseTime) {
        return fraction < 1.0f ? fuseTime / ((1.0f - fraction) * BEATS) : std::numeric_limits<float>::infinity();
    }
    static void Swing(float& pulse, uint8_t& up, float dt, float top) {
        if (up != 0) {
            pulse += dt;
            if (pulse > top) {
                up = 0;
            }
        } else {
            pulse -= dt;
            if (pulse < 0.0f) {
                up = 1;
            }
        }
    }
    // Without a period (no fuse time) the base scale.
    static float StickScale(float pulse, float period) {
        return period > 0.0f ? BASE_SCALE + BEAT_SCALE * pulse / period : BASE_SCALE;
    }
    static float StickTurnDegrees(float fraction) { return fraction * 360.0f; }
    static float RingTurnDegrees(float fraction) { return 360.0f - fraction * 360.0f; }
    static float InnerRingScale(float radius, float fraction) { return std::min(radius * fraction + RING_MARGIN, radius); }
    static float OuterRingScale(float radius) { return radius; }
};
