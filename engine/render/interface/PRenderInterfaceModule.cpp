/*
 * Enters the types of the render interface layer in the type system and, in a separate call,
 * records the sizes of two of them.
 */
#include "engine/render/interface/PRenderInterfaceModule.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/interface/PLayerUser.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/interface/PRenderInterfaceBound.h"
#include "engine/render/interface/PRenderTargetRecord.h"

namespace VRDX {

void registerRenderInterfaceModule() {
    PRenderInterface::staticType.registerClass(&PBase::staticType);
    PRenderInterfaceBound::staticType.registerType();
    PRenderTargetRecord::staticType.registerType();
    PLayerUser::layerType.registerType();
    // Only the function's address is handed over here; no flag is released during registration.
    setStartupHook(HOOK_RELEASE_RENDER_FLAGS, PRenderFlag::terminate);
}

PResult setRenderInterfaceInstanceSizes() {
    PRenderInterfaceBound::staticType.setInstanceSize(sizeof(PRenderInterfaceBound));
    PRenderInterface::staticType.setInstanceSize(sizeof(PRenderInterface));
    return PE_NO_ERROR;
}

} // namespace VRDX
