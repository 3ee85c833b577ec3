/*
 * Runs the render modules' registrations in one fixed order, for tests that start the object
 * runtime themselves.
 */
#include "testing/render/RenderRecords.h"

#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/instances/PRenderInstanceModule.h"
#include "engine/render/interface/PRenderInterfaceModule.h"
#include "engine/render/shading/PShaderParameterGroup.h"
#include "engine/render/shading/PShadingModule.h"

namespace VRDX::Testing {

// Type registration comes before the instance sizes; the last three results are dropped, so a
// failure there isn't reported to the caller.
void registerRenderRecords() {
    registerRenderInterfaceModule();
    registerRenderDataModule();
    registerShadingModule();
    registerRenderInstanceModule();
    (void)setRenderInstanceTypeSizes();
    (void)PRenderDataType::registerEngineTypes();
    (void)PShaderParameterGroup::initialiseValueFreelist();
}

} // namespace VRDX::Testing
