#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/containers/PRegistry.h"
#include "engine/core/startup/PModifier.h"

namespace VRDX {

class PRenderDataType;

// The default emission values of one particle stream: what a new emitter's behaviour starts from. Also
// the record the emitter interface takes when it sets elements or emission values.
struct PParticleEmission {
    const PRenderDataType* renderDataType;
    float value1[4];
    float value2[4];
};

// Where a particle modifier keeps a bounding box in its per-instance state: offset bytes from the start of
// the modifier's state slice to two PVector3 (minimum corner, then maximum corner) of the stream type.
struct PParticleBoundsBinding {
    const PRenderDataType* renderDataType;
    uint32_t index;
    uint32_t offset;
};

/*
===============================================================================

    PParticleModifierMixin

    What a particle modifier carries beside its modifier record: the
    default emission values of its particle streams (from which an
    emitter's behaviour is made) and the bounds bindings that tell a
    particle instance where the kernel keeps the particles' bounding box
    inside the instance's modifier state.

    Particle modifiers are not entered in the global modifier list:
    networks hold them by pointer, and the list of particle modifiers
    (newest first) answers which modifier record belongs to which mixin
    (find). A modifier joins that list by an explicit add from the module
    registration; adding one that is listed already changes nothing, so a
    second engine start keeps the list as it was. The list is changed on
    the main thread during start-up and shut-down only.

    destroyOnTerminate says whether the particle plug-in's terminate
    deletes the object; static records answer false.

        constinit PParticleModifier smoke("Smoke", prepareSmoke, smokeKernel, 7, 7, smokeInputs,
                                          smokeOutputs, 0, nullptr, sizeof(SmokeState),
                                          smokeDefaults, 7, smokeBounds, 1);
        PParticleModifierMixin::add(&smoke);                     // from the module registration
        PParticleModifierMixin::find(&smoke) == &smoke;          // by the PModifier part

===============================================================================
*/
class PParticleModifierMixin {
public:
    constexpr PParticleModifierMixin(const PParticleEmission* defaults, uint32_t defaultCount,
                                     const PParticleBoundsBinding* boundsBindings, uint32_t boundsBindingCount)
        : defaults(defaults), defaultCount(defaultCount), boundsBindings(boundsBindings),
          boundsBindingCount(boundsBindingCount) {}
    constexpr virtual ~PParticleModifierMixin() { // leaves the list
        if (!std::is_constant_evaluated()) {
            remove(this);
        }
    }
    PParticleModifierMixin(const PParticleModifierMixin&) = delete;
    PParticleModifierMixin& operator=(const PParticleModifierMixin&) = delete;

    virtual const PModifier* getModifier() const = 0;
    virtual bool destroyOnTerminate() const = 0;

    // The list. add puts the mixin at the head unless it is listed; remove unlinks it (nothing when it is
    // not listed).
    static void add(PParticleModifierMixin* mixin);
    static void remove(PParticleModifierMixin* mixin);
    static PParticleModifierMixin* getFirst();
    PParticleModifierMixin* getNext() const { return next; }
    bool isListed() const;

    // The listed mixin whose record is the modifier; null when none is.
    static PParticleModifierMixin* find(const PModifier* modifier);
    // The listed particle modifier record of the name (byte for byte); null for null or none.
    static const PModifier* findByName(const char* name);

    const PParticleEmission* getDefaults() const { return defaults; }
    uint32_t getDefaultCount() const { return defaultCount; }
    const PParticleBoundsBinding* getBoundsBindings() const { return boundsBindings; }
    uint32_t getBoundsBindingCount() const { return boundsBindingCount; }

private:
    PParticleModifierMixin* next = nullptr;
    const PParticleEmission* defaults;
    uint32_t defaultCount;
    const PParticleBoundsBinding* boundsBindings;
    uint32_t boundsBindingCount;

    static PRegistry<PParticleModifierMixin, &PParticleModifierMixin::next> registry; // registration
};

// A particle modifier: a stream modifier record with its particle mixin.
class PParticleModifier : public PParticleModifierMixin, public PModifier {
public:
    constexpr PParticleModifier(const char* name, PModifierPrepareFunction prepare, PModifierKernel kernel,
                                uint32_t inputCount, uint32_t outputCount, const PModifierStream* inputStreams,
                                const PModifierStream* outputStreams, uint32_t parameterCount,
                                const PModifierParameter* parameters, uint32_t stateSize,
                                const PParticleEmission* defaults, uint32_t defaultCount,
                                const PParticleBoundsBinding* boundsBindings, uint32_t boundsBindingCount)
        : PParticleModifierMixin(defaults, defaultCount, boundsBindings, boundsBindingCount),
          PModifier(name, prepare, kernel, inputCount, outputCount, inputStreams, outputStreams, parameterCount,
                    parameters, stateSize) {}

    const PModifier* getModifier() const override { return this; }
    bool destroyOnTerminate() const override { return false; }
};

/*
===============================================================================

    PParticleSortModifierMixin

    The list of particle sort modifiers: stream modifier records that
    reorder particles, kept out of the global modifier list like the
    particle modifiers, with a list head of their own. Same rules as
    PParticleModifierMixin: explicit add from the module registration,
    find by record, findByName by name.

===============================================================================
*/
class PParticleSortModifierMixin {
public:
    constexpr PParticleSortModifierMixin() = default;
    constexpr virtual ~PParticleSortModifierMixin() { // leaves the list
        if (!std::is_constant_evaluated()) {
            remove(this);
        }
    }
    PParticleSortModifierMixin(const PParticleSortModifierMixin&) = delete;
    PParticleSortModifierMixin& operator=(const PParticleSortModifierMixin&) = delete;

    virtual const PModifier* getModifier() const = 0;
    virtual bool destroyOnTerminate() const = 0;

    static void add(PParticleSortModifierMixin* mixin);
    static void remove(PParticleSortModifierMixin* mixin);
    static PParticleSortModifierMixin* getFirst();
    PParticleSortModifierMixin* getNext() const { return next; }
    bool isListed() const;

    static PParticleSortModifierMixin* find(const PModifier* modifier);
    static const PModifier* findByName(const char* name);

private:
    PParticleSortModifierMixin* next = nullptr;

    static PRegistry<PParticleSortModifierMixin, &PParticleSortModifierMixin::next> registry; // registration
};

class PParticleSortModifier : public PParticleSortModifierMixin, public PModifier {
public:
    constexpr PParticleSortModifier(const char* name, PModifierPrepareFunction prepare, PModifierKernel kernel,
                                    uint32_t inputCount, uint32_t outputCount, const PModifierStream* inputStreams,
                                    const PModifierStream* outputStreams, uint32_t parameterCount,
                                    const PModifierParameter* parameters, uint32_t stateSize)
        : PModifier(name, prepare, kernel, inputCount, outputCount, inputStreams, outputStreams, parameterCount,
                    parameters, stateSize) {}

    const PModifier* getModifier() const override { return this; }
    bool destroyOnTerminate() const override { return false; }
};

// A modifier a network file names: the global list first, then the particle modifiers, then the sort
// modifiers. Null when none has the name.
const PModifier* findAnyParticleModifier(const char* name);

} // namespace VRDX
