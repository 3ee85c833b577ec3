#include "testing/render/RenderRecords.h"

#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderInterfaceModule.h"

namespace VRDX::Testing {

void registerRenderRecords() {
    registerRenderInterfaceModule();
    registerRenderDataModule();
    (void)setRenderInstanceSizes();
    (void)PRenderDataType::registerEngineTypes();
}

} // namespace VRDX::Testing
