#include "engine/render/shading/PShaderParameterCustomSource.h"

#include <cstring>

namespace VRDX {

PShaderParameterCustomSource* PShaderParameterCustomSource::first = nullptr;

PResult PShaderParameterCustomSource::setRenderInstanceParameter(PRenderInterface* renderInterface,
                                                                 PShaderProgramCodeBinding* binding,
                                                                 PRenderInstance* instance,
                                                                 uint32_t parameterIndex,
                                                                 uint32_t pass) const {
    if (handler == nullptr) {
        return PE_NO_ERROR;
    }
    return handler->setRenderInstanceParameter(renderInterface, binding, instance, parameterIndex, pass);
}

PResult PShaderParameterCustomSource::setShaderInstanceParameter(PRenderInterface* renderInterface,
                                                                 PShaderProgramCodeBinding* binding,
                                                                 uint32_t parameterIndex,
                                                                 uint32_t pass) const {
    if (handler == nullptr) {
        return PE_NO_ERROR;
    }
    return handler->setShaderInstanceParameter(renderInterface, binding, parameterIndex, pass);
}

PResult PShaderParameterCustomSource::registerSource(PShaderParameterCustomSource* source) {
    if (source->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    if (find(source->name) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    source->next = first;
    first = source;
    return PE_NO_ERROR;
}

void PShaderParameterCustomSource::unregisterSource(PShaderParameterCustomSource* source) {
    for (PShaderParameterCustomSource** link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == source) {
            *link = source->next;
            source->next = nullptr;
            return;
        }
    }
}

PShaderParameterCustomSource* PShaderParameterCustomSource::find(const char* wanted) {
    if (wanted == nullptr) {
        return nullptr;
    }
    for (PShaderParameterCustomSource* source = first; source != nullptr; source = source->next) {
        if (std::strcmp(source->name, wanted) == 0) {
            return source;
        }
    }
    return nullptr;
}

} // namespace VRDX
