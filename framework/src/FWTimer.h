#pragma once

#include <cstdint>

/*
===============================================================================

    FWClock

    Where the framework timer reads the time: nanoseconds from a fixed,
    unspecified start that never go backwards. FWMonotonicClock reads the
    system's monotonic clock; FWManualClock stands still until it is set
    or advanced, so that tests decide what time it is.

===============================================================================
*/
class FWClock {
public:
    virtual ~FWClock() = default;
    virtual uint64_t getNanoseconds() const = 0;
};

class FWMonotonicClock : public FWClock {
public:
    uint64_t getNanoseconds() const override;
};

class FWManualClock : public FWClock {
public:
    uint64_t getNanoseconds() const override { return now; }
    void set(uint64_t nanoseconds) { now = nanoseconds; }
    void advance(uint64_t nanoseconds) { now += nanoseconds; }
    void advanceSeconds(double seconds);        // to the nearest nanosecond; not backwards

private:
    uint64_t now = 0;
};

/*
===============================================================================

    FWTimer

    The framework's high-resolution timer: counts of a clock whose
    frequency is given in counts per second (nanoseconds here), and the
    count at which the current frame started. The window marks each frame
    start before it updates the input devices; while the timer is paused
    the mark stays where it was.

    setClock puts another clock in place (a test's FWManualClock, kept
    alive by the caller while it is in use); null restores the monotonic
    clock.

        FWTimer::init();
        FWTimer::markFrameStart();
        double seconds = (double)FWTimer::getTime() / FWTimer::getFrequencySeconds();

===============================================================================
*/
class FWTimer {
public:
    static void init();                         // not paused, frame start = now
    static void markFrameStart();               // frame start = now, unless paused
    static uint64_t getTime() { return frameStart; }
    static uint64_t getCounter();               // the clock now
    static uint64_t getFrequency() { return FREQUENCY; }
    static double getFrequencySeconds() { return (double)FREQUENCY; }
    static double getSeconds();                 // the clock now, in seconds
    static double getFrameStartSeconds();       // the frame start, in seconds

    static void setPaused(bool paused) { FWTimer::paused = paused; }
    static bool isPaused() { return paused; }

    static void setClock(const FWClock* clock);

private:
    static constexpr uint64_t FREQUENCY = 1000000000;

    static const FWClock* clock;
    static bool paused;
    static uint64_t frameStart;
};

/*
===============================================================================

    FWFramePacer

    Keeps a loop at a frame rate when nothing else does (a headless window
    whose swap returns at once). schedule takes the clock's time at the end
    of a frame and the frame period (both in nanoseconds) and answers the
    time to wait until: frames follow one period apart; a loop more than a
    period behind starts its schedule again from now rather than rushing
    to catch up, and a period of 0 never waits. sleepUntil waits on the
    monotonic clock.

        FWMonotonicClock clock;
        FWFramePacer pacer;
        for (;;) { ...frame...; FWFramePacer::sleepUntil(pacer.schedule(clock.getNanoseconds(), period)); }

===============================================================================
*/
class FWFramePacer {
public:
    uint64_t schedule(uint64_t now, uint64_t period);
    void reset() { next = 0; }

    static void sleepUntil(uint64_t monotonicNanoseconds);

private:
    uint64_t next = 0;                          // when the next frame may start; 0 before the first
};
