// Loads the input as a scene file into a fresh database, as a loader does, with the same scene classes as
// the binary scene fuzzer; its seeds are XML files, so the text reader takes them. A load may fail (6
// corrupt, 17 short, ...) but must not crash. A file that loads is saved as XML and must load again, and
// that text saved once more must be the same text loaded twice: each load reverses the order within a
// type, so the third save equals the first. Every text is written with its markup and white-space bytes
// as character references, so every save must succeed. Render data blocks whose streams overlap do not come
// back byte for byte (their per-stream byte order swaps do not undo each other), so the texts are
// compared only for databases without render data blocks.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzRuntime.h"
#include "fuzz/SceneFuzzTarget.h"

using namespace VRDX;
using Fuzz::check;

namespace {

std::string saveText(PDatabase* database, PResult* result) {
    std::string text;
    *result = Testing::saveToBytes(database, false, &text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::startSceneRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PDatabase* database = Fuzz::loadScene("fuzz.vrdx", std::string((const char*)data, size));
    if (database != nullptr) {
        PResult saved = PE_NO_ERROR;
        const std::string first = saveText(database, &saved);
        check(saved == PE_NO_ERROR);
        if (saved == PE_NO_ERROR) {
            PDatabase* second = Fuzz::reloadScene("second.vrdx", first);
            const std::string middle = saveText(second, &saved);
            check(saved == PE_NO_ERROR);
            PDatabase* third = Fuzz::reloadScene("third.vrdx", middle);
            const std::string last = saveText(third, &saved);
            check(saved == PE_NO_ERROR);
            const PElementType* blockType = PElementType::findByName("DATABLOCK");
            check(last == first || PDatabase::TypeIterator(database, blockType).get() != nullptr);
            Fuzz::deleteScene(third);
            Fuzz::deleteScene(second);
        }
        Fuzz::deleteScene(database);
    }
    return 0;
}
