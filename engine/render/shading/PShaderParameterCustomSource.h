#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

class PRenderInstance;
class PRenderInterface;
class PShaderProgramCodeBinding;

/*
===============================================================================

    PShaderParameterCustomHandler

    Sets a custom shader parameter at draw time; supplied by whoever
    registers a custom source. The back end calls setRenderInstanceParameter
    for sources that vary per render instance and
    setShaderInstanceParameter for sources that vary per shader instance,
    with the program's code binding for that render interface, the
    parameter's index in the program's list and the current pass. The
    answers are not checked.

===============================================================================
*/
class PShaderParameterCustomHandler {
public:
    virtual ~PShaderParameterCustomHandler() = default;
    virtual PResult setRenderInstanceParameter(PRenderInterface* renderInterface,
                                               PShaderProgramCodeBinding* binding, PRenderInstance* instance,
                                               uint32_t parameterIndex, uint32_t pass) = 0;
    virtual PResult setShaderInstanceParameter(PRenderInterface* renderInterface,
                                               PShaderProgramCodeBinding* binding, uint32_t parameterIndex,
                                               uint32_t pass) = 0;
};

/*
===============================================================================

    PShaderParameterCustomSource

    A named source of a "custom" shader parameter: a parameter of that
    type binds to the registered source whose name equals its own, byte
    for byte. Records are owned by their registrant and sit on one
    process-wide list, newest first, from registerSource to
    unregisterSource. The engine registers none.

        static PShaderParameterCustomSource wind("windSway", &windHandler,
                                                 PShaderParameterCustomSource::PER_RENDER_INSTANCE);
        PShaderParameterCustomSource::registerSource(&wind);

===============================================================================
*/
class PShaderParameterCustomSource {
public:
    enum Kind : uint32_t {
        PER_RENDER_INSTANCE = 0,
        PER_SHADER_INSTANCE = 1,
    };

    PShaderParameterCustomSource(const char* name, PShaderParameterCustomHandler* handler, uint32_t kind)
        : name(name), handler(handler), kind(kind) {}
    PShaderParameterCustomSource(const PShaderParameterCustomSource&) = delete;
    PShaderParameterCustomSource& operator=(const PShaderParameterCustomSource&) = delete;

    // The handler's answer; PE_NO_ERROR without a call when there is no handler.
    PResult setRenderInstanceParameter(PRenderInterface* renderInterface, PShaderProgramCodeBinding* binding,
                                       PRenderInstance* instance, uint32_t parameterIndex,
                                       uint32_t pass) const;
    PResult setShaderInstanceParameter(PRenderInterface* renderInterface, PShaderProgramCodeBinding* binding,
                                       uint32_t parameterIndex, uint32_t pass) const;

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when a record of that name is listed (this one
    // included); else the record goes to the head of the list.
    static PResult registerSource(PShaderParameterCustomSource* source);
    static void unregisterSource(PShaderParameterCustomSource* source); // nothing when it is not listed
    static PShaderParameterCustomSource* find(const char* name);        // null for null or none

    const char* name;
    PShaderParameterCustomSource* next = nullptr;
    PShaderParameterCustomHandler* handler;
    uint32_t kind;

private:
    static PRegistry<PShaderParameterCustomSource, &PShaderParameterCustomSource::next,
                     &PShaderParameterCustomSource::name>
        registry;
};

} // namespace VRDX
