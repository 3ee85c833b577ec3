// Reads the input as the text of a sound project. A project that reads has a name, named groups and named
// events with 1 to 64 playbacks, at most 8 parameters each with min <= max, volumes in 0..1, pitches in
// -4..4 octaves, all finite, and wave paths that are empty (refused, and listed as such) or lie below the
// project's folder; one that does not read is empty and says why. The reader runs on a thread with the
// stack of the input/output thread, which reads the project in the game.

#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzStack.h"
#include "platform/audio/PSoundProjectReader.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

static bool inRange(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = "Assets/GameData/Audio/";
    PSoundProjectText project;
    int line = -1;
    std::string reason;
    bool read = false;
    Fuzz::onStack<cTkIOThread::STACK_SIZE>([&] {
        read = PSoundProjectReader::read((const char*)data, size, "Assets/GameData/Audio/GRX.fev", &project, &line,
                                         &reason);
    });
    if (!read) {
        Fuzz::check(!reason.empty() && line >= 0);
        Fuzz::check(project.name.empty() && project.groups.empty() && project.refusedWaves.empty());
        return 0;
    }
    Fuzz::check(!project.name.empty());
    size_t refused = 0;
    for (const PSoundProjectText::Group& group : project.groups) {
        Fuzz::check(!group.name.empty());
        for (const PSoundProjectText::Event& event : group.events) {
            Fuzz::check(!event.name.empty() && event.line >= 1);
            Fuzz::check(event.maxPlaybacks >= 1 && event.maxPlaybacks <= PSoundProjectReader::MAX_PLAYBACKS);
            Fuzz::check(event.parameters.size() <= PSoundProjectReader::MAX_PARAMETERS);
            Fuzz::check(inRange(event.volume, 0.0f, 1.0f));
            for (const PSoundParameterInfo& parameter : event.parameters) {
                Fuzz::check(std::isfinite(parameter.minimum) && std::isfinite(parameter.maximum) &&
                            parameter.minimum <= parameter.maximum);
                Fuzz::check(inRange(parameter.pitchAtMinimum, -4.0f, 4.0f) &&
                            inRange(parameter.pitchAtMaximum, -4.0f, 4.0f));
                Fuzz::check(inRange(parameter.volumeAtMinimum, 0.0f, 1.0f) &&
                            inRange(parameter.volumeAtMaximum, 0.0f, 1.0f));
            }
            if (event.wavePath.empty()) {
                refused++;
                continue;
            }
            Fuzz::check(event.wavePath.compare(0, folder.size(), folder) == 0);
            Fuzz::check(PSoundProjectReader::isPathBelowFolder(event.wavePath.c_str() + folder.size()));
        }
    }
    Fuzz::check(refused == project.refusedWaves.size());
    return 0;
}
