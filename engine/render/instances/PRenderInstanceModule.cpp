/*
 * Registers the element types of the render instances and installs a startup hook that stores the
 * C++ object sizes of the two stream instance classes in their types.
 */
#include "engine/render/instances/PRenderInstanceModule.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/shading/PShadingModule.h"

namespace VRDX {

void registerRenderInstanceModule() {
    PRenderInstance::staticType.registerType();
    PRenderInstance::streamType.registerType();
    PRenderStreamInstance::staticType.registerType();
    PRenderStreamInstance::sourceType.registerType();
    PRenderStreamInstance::bindingType.registerType();
    PRenderStreamMultiInstance::staticType.registerType();
    setStartupHook(HOOK_SET_RENDER_INSTANCE_SIZES, setRenderInstanceTypeSizes);
}

PResult setRenderInstanceTypeSizes() {
    PRenderStreamInstance::staticType.setInstanceSize(sizeof(PRenderStreamInstance));
    PRenderStreamMultiInstance::staticType.setInstanceSize(sizeof(PRenderStreamMultiInstance));
    // The shading sizes are set last, and the result of that call becomes the hook's result.
    return setShadingInstanceSizes();
}

} // namespace VRDX
