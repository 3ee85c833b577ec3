// Loads the input as a scene file into a fresh database, as a loader does (the first bytes choose the
// reader; binary files go through the binary codec), with the test scene classes registered: objects with
// links and user data, data blocks, binary objects and user attribute lists, and the engine's render data
// (render data blocks, streams, index and data sources, segment sets). A load may fail (6 corrupt,
// 17 short, ...) but must not crash; a file that loads is saved again and must load again.

#include <cstdint>
#include <string>

#include "fuzz/FuzzRuntime.h"
#include "fuzz/SceneFuzzTarget.h"

using namespace VRDX;
using Fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::startSceneRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PDatabase* database = Fuzz::loadScene("fuzz.vrdx", std::string((const char*)data, size));
    if (database != nullptr) {
        std::string saved;
        check(Testing::saveToBytes(database, true, &saved) == PE_NO_ERROR);
        Fuzz::deleteScene(Fuzz::reloadScene("again.vrdx", saved));
        Fuzz::deleteScene(database);
    }
    return 0;
}
