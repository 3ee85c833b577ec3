/*
 * Starts and stops the particle plug-in. The table of element types with their sizes drives both
 * directions: initialise sets each size and then registers stream types and kernels, and terminate
 * deletes the modifiers that ask for it before it unregisters those same groups.
 * registerParticleModule has to run earlier, as it registers the element types themselves.
 */
#include "engine/modifiers/particles/PUtilityParticle.h"

#include "engine/core/types/PElementType.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"

namespace VRDX {

namespace {

// The emitter nodes' element types join this table.
const PUtilityParticle::InstanceSize instanceSizes[] = {
    {&PParticleEmitterNode::staticType, sizeof(PParticleEmitterNode)},
    {&PVisibleParticleEmitterNode::staticType, sizeof(PVisibleParticleEmitterNode)},
    {&PParticleModifierNetworkInstance::staticType, sizeof(PParticleModifierNetworkInstance)},
    {&PParticleModifierNetworkInstanceInstancedGeometry::staticType,
     sizeof(PParticleModifierNetworkInstanceInstancedGeometry)},
    {&PParticleModifierBehavior::staticType, sizeof(PParticleModifierBehavior)},
};

} // namespace

// The table is static, so the caller must not free it; count must not be null.
const PUtilityParticle::InstanceSize* PUtilityParticle::getInstanceSizes(uint32_t* count) {
    *count = sizeof(instanceSizes) / sizeof(instanceSizes[0]);
    return instanceSizes;
}

// The kernels are registered only once the stream types have succeeded. A failure is returned as
// it is, with the earlier steps left in place.
PResult PUtilityParticle::initialise() {
    for (const InstanceSize& entry : instanceSizes) {
        entry.type->setInstanceSize(entry.size);
    }
    const PResult result = PParticleStreamTypes::registerAll();
    return result != PE_NO_ERROR ? result : PParticleKernels::registerAll();
}

// Modifiers that answer false to destroyOnTerminate are left alone. The result is PE_NO_ERROR in
// every case.
PResult PUtilityParticle::terminate() {
    // The next is taken before a modifier that goes unlinks itself.
    for (PParticleModifierMixin* mixin = PParticleModifierMixin::getFirst(); mixin != nullptr;) {
        PParticleModifierMixin* next = mixin->getNext();
        if (mixin->destroyOnTerminate()) {
            delete mixin;
        }
        mixin = next;
    }
    // Sort modifiers hang in a list of their own, so they need a second walk with the same care
    // for the next pointer.
    for (PParticleSortModifierMixin* mixin = PParticleSortModifierMixin::getFirst(); mixin != nullptr;) {
        PParticleSortModifierMixin* next = mixin->getNext();
        if (mixin->destroyOnTerminate()) {
            delete mixin;
        }
        mixin = next;
    }
    // The types go only after the modifiers above have been deleted.
    for (const InstanceSize& entry : instanceSizes) {
        entry.type->unregister();
    }
    PParticleStreamTypes::unregisterAll();
    PParticleKernels::unregisterAll();
    return PE_NO_ERROR;
}

void registerParticleModule() {
    PParticleEmitterNode::staticType.registerType();
    PVisibleParticleEmitterNode::staticType.registerType();
    PParticleModifierNetworkInstance::staticType.registerType();
    PParticleModifierNetworkInstanceInstancedGeometry::staticType.registerType();
    PParticleModifierBehavior::registerTypes();
    // Gives the network code a function for finding modifiers by name, so that it need not know
    // the particle classes.
    PModifierNetwork::setNameLookup(findAnyParticleModifier);
}

} // namespace VRDX
