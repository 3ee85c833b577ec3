#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    SoundProject

    Writes the sound project, Assets/GameData/Audio/GRX.fev (the XML that
    the sound system reads), and its waves, 22,050 Hz mono 16-bit PCM
    under Audio/Music and Audio/SFX.

    Music: Track0 to Track9 and the four dance tracks (Thriller0,
    Thriller1, Conga, RoboticDance), 3-second arpeggio loops, one playback
    each. SFX: every event name the game plays, from the table EVENTS
    (later parts of the game add their rows there): beeps, sweeps, noise
    bursts and thuds, and the weapon, fire and weather loops, which take
    two playbacks (two players), refuse a third, and have one parameter
    (index 0) that raises their pitch.

    Every wave is synthesised; noise comes from the project's random
    generator with a fixed seed per event, so the files are the same on
    every run.

===============================================================================
*/
class SoundProject {
public:
    enum class Shape : uint8_t {
        BEEP,       // a sine at f0 that dies away
        SWEEP,      // a sine gliding from f0 to f1
        NOISE,      // a noise burst, low-passed at f0
        THUD,       // a low sweep under a noise burst
        HUM_LOOP,   // a buzzing tone near f0, seamless
        NOISE_LOOP, // noise low-passed at f0, seamless
        MUSIC,      // an arpeggio loop on the root f0
    };
    struct Event {
        const char* name;
        Shape shape;
        float seconds;
        float f0;
        float f1;
    };

    static constexpr uint32_t SAMPLE_RATE = 22050;
    static const std::vector<Event>& musicEvents();
    static const std::vector<Event>& sfxEvents();
    static bool isLoop(const Event& event);

    // The samples of an event (seed: the event's row).
    static std::vector<int16_t> synthesise(const Event& event, uint32_t seed);
    // The project file's text.
    static std::string projectText();

    // False, with the failure printed, when a file could not be written.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
