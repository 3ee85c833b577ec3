// Loads the input as a scene file into a fresh database, as a loader does (the first bytes choose the
// reader; binary files go through the binary codec), with the test scene classes registered: objects with
// links and user data, data blocks, binary objects and user attribute lists, and the engine's render data
// (render data blocks, streams, index and data sources, segment sets). A load may fail (6 corrupt,
// 17 short, ...) but must not crash; a file that loads is saved again and must load again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/streams/tests/MemoryStream.h"
#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderInterfaceModule.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"

using namespace VRDX;

namespace {

void check(bool condition) {
    if (!condition) {
        abort();
    }
}

// Databases left with pending links to files never loaded are reported when the program ends; those
// reports are not findings.
class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

void setUp() {
    static Silence silence;
    PPrintfCallback::setCallback(&silence);
    Testing::registerTestDataTypes();
    PUserAttributeList::registerTypes();
    PUserAttributeList::staticType.setInstanceSize(sizeof(PUserAttributeList));
    registerRenderInterfaceModule();
    registerRenderDataModule();
    setRenderInstanceSizes();
    PRenderDataType::registerEngineTypes();
    static Testing::DatabaseRuntime runtime;
    check(runtime.result == PE_NO_ERROR);
}

PResult loadInto(PDatabase* database, const std::string& bytes) {
    Testing::MemoryStream stream(bytes);
    database->getLock().lockWrite();
    const PResult result = database->loadFromStream(&stream);
    database->unlock();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setUp();
        ready = true;
    }
    PDatabase* database = Testing::createTestDatabase("fuzz.vrdx");
    check(database != nullptr);
    const PResult result = loadInto(database, std::string((const char*)data, size));
    if (result == PE_NO_ERROR) {
        Testing::MemoryStream saved("");
        check(database->saveToStream(&saved, true) == PE_NO_ERROR);
        saved.close();
        PDatabase* again = Testing::createTestDatabase("again.vrdx");
        check(again != nullptr);
        check(loadInto(again, saved.written) == PE_NO_ERROR);
        check(PLinkResolver::deleteDatabase(again->getId()) == PE_NO_ERROR);
    }
    check(PLinkResolver::deleteDatabase(database->getId()) == PE_NO_ERROR);
    return 0;
}
