#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VRDX {

// What an event does when all its instances are busy and one more is asked for.
enum class PSoundSteal : uint8_t {
    OLDEST, // the instance started longest ago ends and is handed out
    FAIL,   // the request fails
};

// An event parameter: a value between minimum and maximum moves the pitch (octaves, added) and the volume
// (a factor) linearly between their values at the two ends.
struct PSoundParameterInfo {
    float minimum = 0.0f;
    float maximum = 1.0f;
    float pitchAtMinimum = 0.0f;
    float pitchAtMaximum = 0.0f;
    float volumeAtMinimum = 1.0f;
    float volumeAtMaximum = 1.0f;
};

/*
===============================================================================

    PSoundProjectReader

    Reads the sound project, an XML file of our own:

        <SoundProject name="GRX">
            <Group name="SFX">
                <Event name="ChainsawLoop" wave="SFX/ChainsawLoop.wav" loop="1"
                       maxPlaybacks="2" steal="fail" volume="0.8">
                    <Parameter min="0" max="1" pitchAtMin="0" pitchAtMax="0.5"
                               volumeAtMin="1" volumeAtMax="0.6" />
                </Event>
            </Group>
        </SoundProject>

    Required: the names and each event's wave. Defaults: loop 0,
    maxPlaybacks 1 (up to 64), steal "oldest" ("fail" is the other rule),
    volume 1, and per parameter min 0, max 1, pitches 0, volumes 1; at most
    8 parameters an event. Volumes are clamped to 0..1 and pitches to
    -4..4 octaves; a number that reads as infinite or not a number keeps
    its default. Other elements and attributes are ignored.

    Wave paths are relative to the project file's folder and must stay
    below it ('/' or '\' separators; not absolute, no ".."): an event whose
    path does not is read with an empty wave path and named in
    refusedWaves, so it loads without data while the rest of the project
    works.

    Anything else (bad XML, elements nested deeper than
    PXmlText::MAX_DEPTH, a missing name or wave, a number or flag that
    does not read, a value out of range, min above max) refuses the whole
    project: read answers false with the line and the reason.

===============================================================================
*/
struct PSoundProjectText {
    struct Event {
        std::string name;
        std::string wavePath; // the project's folder and the wave; empty when refused
        bool loop = false;
        uint32_t maxPlaybacks = 1;
        PSoundSteal steal = PSoundSteal::OLDEST;
        float volume = 1.0f;
        std::vector<PSoundParameterInfo> parameters;
        int line = 0;
    };
    struct Group {
        std::string name;
        std::vector<Event> events;
    };
    struct RefusedWave {
        int line;
        std::string path;
    };

    std::string name;
    std::vector<Group> groups;
    std::vector<RefusedWave> refusedWaves;
};

class PSoundProjectReader {
public:
    static constexpr uint32_t MAX_PLAYBACKS = 64;
    static constexpr uint32_t MAX_PARAMETERS = 8;
    static constexpr float MAX_PITCH = 4.0f;

    // text need not end with 0. projectPath gives the folder that wave paths start from.
    static bool read(const char* text, size_t size, const char* projectPath, PSoundProjectText* project,
                     int* line, std::string* reason);

    // True for a relative path that stays below its folder.
    static bool isPathBelowFolder(const char* path);
};

} // namespace VRDX
