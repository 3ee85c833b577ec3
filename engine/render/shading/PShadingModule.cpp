/*
 * Connects the shading classes to the engine: registers their element types and the built-in code
 * types, and installs the hooks that start-up and shutdown run later. Registration only records
 * types and function pointers; instance sizes, the value freelist and the group defaults are
 * handled when the hooks are called.
 */
#include "engine/render/shading/PShadingModule.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/data/PRenderDataModule.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"

namespace VRDX {

void registerShadingModule() {
    PShaderParameterDefinition::elementType.registerType();
    PShaderParameterValue::elementType.registerType();
    PShaderParameterObject::staticType.registerType();
    PShaderProgramCode::elementType.registerType();
    PShaderProgramCode::codeBlockType.registerType();
    PShaderProgramCode::streamType.registerType();
    PShaderProgram::staticType.registerType();
    PShader::staticType.registerType();
    PShaderGroupPass::elementType.registerType();
    PShaderGroup::streamDefinitionType.registerType();
    PShaderGroup::staticType.registerType();
    PShaderInstance::staticType.registerType();
    // Code types sit on a list of their own, apart from the element types; program blocks look up
    // their codeType there by name when loaded.
    PShaderProgramCodeType::registerBuiltInTypes();
    setStartupHook(HOOK_SET_RENDER_INSTANCE_SIZES, setShadingInstanceSizes);
    setStartupHook(HOOK_INITIALIZE_SHADER_VALUE_FREELIST, PShaderParameterGroup::initialiseValueFreelist);
    setStartupHook(HOOK_INITIALIZE_SHADER_GROUP_DEFAULTS, PShaderGroup::initialiseDefaults);
    // This hook does more than end the freelist: it first drops the default groups and the shared
    // parameters.
    setStartupHook(HOOK_TERMINATE_SHADER_VALUE_FREELIST, terminateShadingModule);
}

PResult setShadingInstanceSizes() {
    PShaderParameterObject::staticType.setInstanceSize(sizeof(PShaderParameterObject));
    PShaderProgram::staticType.setInstanceSize(sizeof(PShaderProgram));
    PShaderGroup::staticType.setInstanceSize(sizeof(PShaderGroup));
    PShaderInstance::staticType.setInstanceSize(sizeof(PShaderInstance));
    // The render data sizes are set from here too, so the one hook serves both modules, and its
    // result is theirs.
    return setRenderInstanceSizes();
}

// The default groups went with the internal database before this runs; the shared parameters left
// registered (those whose objects are still alive, or that hold none) are forgotten with them.
PResult terminateShadingModule() {
    // The freelist is ended last, after the groups have let go of their defaults and shared
    // parameters, and only its result is returned.
    PShaderGroup::clearDefaults();
    PShaderGroup::clearSharedParameters();
    return PShaderParameterGroup::terminateValueFreelist();
}

} // namespace VRDX
