#pragma once

#include <cstdint>

#include "engine/core/startup/PUtility.h"

namespace VRDX {

class PElementType;

/*
===============================================================================

    PUtilityParticle

    The plug-in "Particle" (priority 255). initialise, up to the first
    failure: the instance sizes of the particle element types (which also
    registers them), the 21 particle stream data types
    (PParticleStreamTypes) and the three particle render kernels
    (PParticleKernels), in that order. terminate deletes the listed
    particle and sort modifiers that ask for it (destroyOnTerminate), then
    unregisters the element types, the stream types and the kernels; a
    later initialise registers them all again. A second initialise
    without terminate finds everything registered and changes nothing.

    registerParticleModule, called from the engine's module registration
    before start-up, registers the particle element types, lists the
    engine's particle modifiers and lets network files name particle and
    sort modifiers (PModifierNetwork::setNameLookup); the plug-in object
    itself is constructed there too, where the registration reserves its
    place in the plug-in list.

===============================================================================
*/
class PUtilityParticle : public PUtility {
public:
    static constexpr uint32_t PRIORITY = 255;

    PUtilityParticle() : PUtility("Particle", PRIORITY) {}

    PResult initialise() override;
    PResult terminate() override;

    // The element types whose instance sizes initialise sets, with those sizes.
    struct InstanceSize {
        PElementType* type;
        uint32_t size;
    };
    static const InstanceSize* getInstanceSizes(uint32_t* count);
};

void registerParticleModule();

} // namespace VRDX
