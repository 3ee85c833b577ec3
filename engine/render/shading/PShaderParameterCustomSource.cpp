/*
 * Lets named sources supply shader parameters at draw time by forwarding each request to the
 * handler a source carries. Sources are kept in one static registry, where they are added, removed
 * and looked up by name.
 */
#include "engine/render/shading/PShaderParameterCustomSource.h"

namespace VRDX {

// constinit forces initialization at compile time, so static constructors in other source files
// can register sources whatever order they run in.
constinit PRegistry<PShaderParameterCustomSource, &PShaderParameterCustomSource::next,
                    &PShaderParameterCustomSource::name>
    PShaderParameterCustomSource::registry;

PResult PShaderParameterCustomSource::setRenderInstanceParameter(PRenderInterface* renderInterface,
                                                                 PShaderProgramCodeBinding* binding,
                                                                 PRenderInstance* instance,
                                                                 uint32_t parameterIndex,
                                                                 uint32_t pass) const {
    // A source without a handler reports success and sets nothing, so callers cannot tell this
    // case from a handler that succeeded.
    if (handler == nullptr) {
        return PE_NO_ERROR;
    }
    return handler->setRenderInstanceParameter(renderInterface, binding, instance, parameterIndex, pass);
}

PResult PShaderParameterCustomSource::setShaderInstanceParameter(PRenderInterface* renderInterface,
                                                                 PShaderProgramCodeBinding* binding,
                                                                 uint32_t parameterIndex,
                                                                 uint32_t pass) const {
    // Same rule as for render instances; this form passes no instance on to the handler.
    if (handler == nullptr) {
        return PE_NO_ERROR;
    }
    return handler->setShaderInstanceParameter(renderInterface, binding, parameterIndex, pass);
}

PResult PShaderParameterCustomSource::registerSource(PShaderParameterCustomSource* source) {
    return registry.add(source);
}

void PShaderParameterCustomSource::unregisterSource(PShaderParameterCustomSource* source) {
    (void)registry.remove(source);
}

PShaderParameterCustomSource* PShaderParameterCustomSource::find(const char* wanted) {
    return registry.find(wanted);
}

} // namespace VRDX
