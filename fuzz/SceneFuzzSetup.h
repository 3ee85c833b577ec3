#pragma once

// The set-up shared by the scene-file fuzz targets: the engine runtime with the test scene classes
// (objects with links and user data, data blocks, binary objects, user attribute lists) and the engine's
// render data records registered, and a load as a loader makes it.

#include <cstdlib>
#include <string>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderInterfaceModule.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Fuzz {

inline void check(bool condition) {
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

// Once per process, before the first input.
inline void setUpSceneRuntime() {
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

// Loads the bytes into the database under its writer lock; the first bytes choose the reader.
inline PResult loadInto(PDatabase* database, const std::string& bytes) {
    Testing::MemoryStream stream(bytes);
    database->getLock().lockWrite();
    const PResult result = database->loadFromStream(&stream);
    database->unlock();
    return result;
}

} // namespace VRDX::Fuzz
