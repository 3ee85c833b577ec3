#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    OneShotScene

    Writes the characters' channel clock in a scene of its own, twice under
    a root folder with the same objects: scenes/oneshot.vrdx.gz (gzip
    binary) and scenes/xml/oneshot.vrdx (XML). The scene fuzzers take both as seeds.

        NetworkClock    a scale/offset clock (x 1.5 + 0.25), as a
                        character network's playback speed
        OneShot         TIMEINTERVALCONTROLLERONESHOT under NetworkClock:
                        a clip at 1.5 s of the animation, 2.25 s long

    The game's element type must be registered before the engine starts
    (cTimeIntervalControllerOneShot::RegisterType).

===============================================================================
*/
class OneShotScene {
public:
    static constexpr const char* FILE_NAME = "oneshot.vrdx";
    static constexpr float CLIP_START = 1.5f;
    static constexpr float CLIP_LENGTH = 2.25f;

    // storeNames: the gzip header carries the file name. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools
