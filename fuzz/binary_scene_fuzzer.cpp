// Loads the input as a scene file into a fresh database, as a loader does (the first bytes choose the
// reader; binary files go through the binary codec), with the test scene classes registered: objects with
// links and user data, data blocks, binary objects and user attribute lists, and the engine's render data
// (render data blocks, streams, index and data sources, segment sets). A load may fail (6 corrupt,
// 17 short, ...) but must not crash; a file that loads is saved again and must load again.

#include <cstdint>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "fuzz/FuzzRuntime.h"

using namespace VRDX;
using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        Fuzz::startSceneRuntime();
        ready = true;
    }
    PDatabase* database = Testing::createTestDatabase("fuzz.vrdx");
    check(database != nullptr);
    const PResult result = Testing::loadFromBytes(database, std::string((const char*)data, size));
    if (result == PE_NO_ERROR) {
        std::string saved;
        check(Testing::saveToBytes(database, true, &saved) == PE_NO_ERROR);
        PDatabase* again = Testing::createTestDatabase("again.vrdx");
        check(again != nullptr);
        check(Testing::loadFromBytes(again, saved) == PE_NO_ERROR);
        check(PLinkResolver::deleteDatabase(again->getId()) == PE_NO_ERROR);
    }
    check(PLinkResolver::deleteDatabase(database->getId()) == PE_NO_ERROR);
    return 0;
}
