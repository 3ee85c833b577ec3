#pragma once

// The set-up shared by the scene-file fuzz targets: the engine runtime with the test scene classes
// (objects with links and user data, data blocks, binary objects, user attribute lists) and the engine's
// render data records registered.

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

} // namespace VRDX::Fuzz
