// vrdx_test_scenes: writes the scene files the scene loading tests load into a folder.
//
//     vrdx_test_scenes <folder>
//
// The engine starts with the test scene classes registered beside its own; the scenes are built in code and
// saved with the engine's writers (LinkedScenes.h lists them). The output is the same bytes on every run.

#include <cstdio>

#include "engine/core/base/PError.h"
#include "engine/registration/PEngineModules.h"
#include "engine/registration/PEngineRuntime.h"
#include "testing/database/PTestObject.h"
#include "testing/scenefiles/LinkedScenes.h"

using namespace VRDX;

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vrdx_test_scenes <folder>\n");
        return 2;
    }
    PResult result = registerEngineModules();
    if (result == PE_NO_ERROR) {
        Testing::registerTestTypes();
    }
    PEngineRuntime engine;
    if (result == PE_NO_ERROR) {
        result = engine.start();
    }
    if (result != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_test_scenes: the engine did not start: %s\n",
                     PError::getErrorString(result));
        return 1;
    }
    int files = 0;
    const bool written = Testing::LinkedScenes::write(argv[1], false, &files);
    engine.stop();
    if (!written) {
        return 1;
    }
    std::printf("vrdx_test_scenes: %d files in %s\n", files, argv[1]);
    return 0;
}
