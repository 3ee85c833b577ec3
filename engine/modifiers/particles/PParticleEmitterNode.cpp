/*
 * Connects particle emitter nodes in the scene to the behaviour and bounds held by the particle
 * instances in their render lists. The mixin keeps no state: its operations walk the node's
 * instance list afresh through forEachParticleInstance, so a change to that list takes effect on
 * the next call. Parameter calls go through getBehavior to a single behaviour, while bindBehavior
 * and updateBounds cover the whole list. The node template overrides the traversal entry points to
 * refresh the box before handing over to its base. A behaviour has to be bound before values are
 * set, because nothing is stored for later.
 */
#include "engine/modifiers/particles/PParticleEmitterNode.h"

#include <cmath>
#include <cstring>

#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/render/instances/PRenderInstance.h"

namespace VRDX {

// The parent is the render node's own record, as the template between them declares none. The two
// emitter types are therefore siblings under different parents, and a cast to one does not find
// the other.
PElementType PParticleEmitterNode::staticType("PARTICLEEMITTERNODE", &PObject::createFunction<PParticleEmitterNode>,
                                              &PRenderNode::staticType, nullptr, 0);
PElementType PVisibleParticleEmitterNode::staticType("VISIBLEPARTICLEEMITTERNODE",
                                                     &PObject::createFunction<PVisibleParticleEmitterNode>,
                                                     &PVisibleRenderNode::staticType, nullptr, 0);

namespace {

// What the getters of an emitter without behaviour point to.
const PVector3 zeroVector3(0.0f);
const PVector4 zeroVector4(0.0f, 0.0f, 0.0f, 0.0f);

// Calls visit for every particle instance of the node in list order until it answers false.
template <typename Visit> void forEachParticleInstance(const PVisibleRenderNode* node, Visit&& visit) {
    for (PRenderInstance* instance = node->getRenderInstanceList(); instance != nullptr; instance = instance->next) {
        // The cast gives null for other kinds of instance, so visit receives only non-null
        // particle instances.
        PParticleModifierNetworkInstance* particles = castTo<PParticleModifierNetworkInstance>(instance);
        if (particles != nullptr && !visit(particles)) {
            return;
        }
    }
}

} // namespace

PParticleModifierBehavior* PParticleEmitterNodeMixin::getBehavior() const {
    PParticleModifierBehavior* found = nullptr;
    forEachParticleInstance(getNode(), [&](PParticleModifierNetworkInstance* instance) {
        found = instance->getBehavior();
        // Answering false ends the walk at the first behaviour found. When several instances have
        // one, the later ones are not reached by the getters and setters.
        return found == nullptr;
    });
    return found;
}

float PParticleEmitterNodeMixin::getEmissionRate() const {
    const PParticleModifierBehavior* behavior = getBehavior();
    return behavior != nullptr ? behavior->getEmissionRate() : 0.0f;
}

PResult PParticleEmitterNodeMixin::setEmissionRate(float rate, uint32_t) {
    PParticleModifierBehavior* behavior = getBehavior();
    // Without a behaviour the rate is dropped yet success is returned, so a caller cannot tell
    // from the result that nothing was set.
    return behavior != nullptr ? behavior->setEmissionRate(rate) : PResult(PE_NO_ERROR);
}

PParticleBehaviorElement* PParticleEmitterNodeMixin::getBehaviorElement(uint32_t index) const {
    const PParticleModifierBehavior* behavior = getBehavior();
    // Null can mean either no behaviour or no such element; setElementEmissionValues tells the two
    // apart by its result code.
    return behavior != nullptr ? behavior->getElement(index) : nullptr;
}

PResult PParticleEmitterNodeMixin::setElementEmissionValues(const PParticleEmission* values, uint32_t index) {
    const PParticleModifierBehavior* behavior = getBehavior();
    if (behavior == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PParticleBehaviorElement* element = behavior->getElement(index);
    if (element == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    // The sizes come from the destination arrays, so the record's arrays must be at least as
    // large. The record's renderDataType is not read here.
    std::memcpy(element->emissionValue1, values->value1, sizeof(element->emissionValue1));
    std::memcpy(element->emissionValue2, values->value2, sizeof(element->emissionValue2));
    return PE_NO_ERROR;
}

const PVector3* PParticleEmitterNodeMixin::getForcefield() const {
    PParticleModifierBehavior* behavior = getBehavior();
    // A pointer fetched before a behaviour was bound still refers to the shared zero vector
    // afterwards, so fetch it again after bindBehavior.
    return behavior != nullptr ? behavior->getForcefieldPointer() : &zeroVector3;
}

PResult PParticleEmitterNodeMixin::setForcefield(const PVector3& force) {
    PParticleModifierBehavior* behavior = getBehavior();
    return behavior != nullptr ? behavior->setForcefield(force) : PResult(PE_NO_ERROR);
}

const PVector4* PParticleEmitterNodeMixin::getCollisionPlane() const {
    PParticleModifierBehavior* behavior = getBehavior();
    return behavior != nullptr ? behavior->getCollisionPlanePointer() : &zeroVector4;
}

void PParticleEmitterNodeMixin::setCollisionPlane(const PVector4& plane) {
    PParticleModifierBehavior* behavior = getBehavior();
    if (behavior != nullptr) {
        (void)behavior->setCollisionPlane(plane); // a plain store
    }
}

float PParticleEmitterNodeMixin::getCoeffRestitution() const {
    const PParticleModifierBehavior* behavior = getBehavior();
    return behavior != nullptr ? behavior->getCoeffRestitution() : 0.0f;
}

void PParticleEmitterNodeMixin::setCoeffRestitution(float restitution) {
    PParticleModifierBehavior* behavior = getBehavior();
    if (behavior != nullptr) {
        (void)behavior->setCoeffRestitution(restitution); // a plain store
    }
}

uint32_t PParticleEmitterNodeMixin::getElementCount() const {
    const PParticleModifierBehavior* behavior = getBehavior();
    return behavior != nullptr ? behavior->getElementCount() : 0;
}

PResult PParticleEmitterNodeMixin::setElementCount(uint32_t count) {
    PParticleModifierBehavior* behavior = getBehavior();
    return behavior != nullptr ? behavior->setElementCount(count) : PResult(PE_INSUFFICIENT_INFORMATION);
}

PResult PParticleEmitterNodeMixin::setElements(const PParticleEmission* records, uint32_t count) {
    PParticleModifierBehavior* behavior = getBehavior();
    if (behavior == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // Resizing comes first so that each index below count has an element, which is why the loop
    // does not test getElement for null. If it fails, no record has been copied. With a count of 0
    // the records are not read.
    const PResult result = behavior->setElementCount(count);
    if (result != PE_NO_ERROR) {
        return result;
    }
    for (uint32_t i = 0; i < count; i++) {
        PParticleBehaviorElement* element = behavior->getElement(i);
        element->renderDataType = records[i].renderDataType;
        std::memcpy(element->emissionValue1, records[i].value1, sizeof(element->emissionValue1));
        std::memcpy(element->emissionValue2, records[i].value2, sizeof(element->emissionValue2));
    }
    return PE_NO_ERROR;
}

PResult PParticleEmitterNodeMixin::bindBehavior(const PParticleModifierMixin* particleModifier) {
    if (particleModifier == nullptr || particleModifier->getDefaultCount() == 0) {
        return PE_NO_ERROR;
    }
    PResult result = PE_NO_ERROR;
    forEachParticleInstance(getNode(), [&](PParticleModifierNetworkInstance* instance) {
        if (instance->getBehavior() != nullptr) {
            // An existing behaviour is kept, so calling again only fills in instances that still
            // have none.
            return true;
        }
        PParticleModifierBehavior* behavior = PParticleModifierBehavior::createFromModifier(
            instance->getDatabase(), "Behavior", particleModifier, &result);
        if (behavior == nullptr) {
            return false;
        }
        result = instance->setBehavior(behavior);
        // The first failure stops the walk and its code is returned; instances bound before it
        // keep their new behaviour.
        return result == PE_NO_ERROR;
    });
    return result;
}

void PParticleEmitterNodeMixin::updateBounds() {
    bool found = false;
    PVector3 low(0.0f);
    PVector3 high(0.0f);
    forEachParticleInstance(getNode(), [&](PParticleModifierNetworkInstance* instance) {
        // Element 0 is the low corner and element 1 the high one. The negated <= test below also
        // rejects a box with a NaN coordinate, since comparisons with NaN are false.
        const PVector3* bounds = instance->getPositionBounds();
        // With no living particle the kernel leaves its box inside out: that instance has no extent. Taking
        // it would cull the emitter for good (a culled emitter is not processed, so it never emits again).
        if (bounds == nullptr || !(bounds[0].x <= bounds[1].x && bounds[0].y <= bounds[1].y &&
                                   bounds[0].z <= bounds[1].z)) {
            return true;
        }
        // The first box is taken whole: merging it with the zero start values would pull the
        // origin in, turning an x range of 2 to 3 into 0 to 3.
        if (!found) {
            low = bounds[0];
            high = bounds[1];
            found = true;
            return true;
        }
        // Grows the box per axis: x ranges 1 to 4 and -2 to 3 give -2 to 4.
        low = PVector3(std::fmin(low.x, bounds[0].x), std::fmin(low.y, bounds[0].y), std::fmin(low.z, bounds[0].z));
        high = PVector3(std::fmax(high.x, bounds[1].x), std::fmax(high.y, bounds[1].y),
                        std::fmax(high.z, bounds[1].z));
        return true;
    });
    if (found) {
        getNode()->setBounds(low, high);
    }
}

PParticleEmitterNodeMixin* PParticleEmitterNodeMixin::of(PNode* node) {
    if (PParticleEmitterNode* culled = castTo<PParticleEmitterNode>(node)) {
        // The implicit conversion moves the pointer to the mixin part, which is the second base of
        // the node. A reinterpreting cast from PNode would give a wrong address.
        return culled;
    }
    return castTo<PVisibleParticleEmitterNode>(node);
}

// ---------------------------------------------------------------------------------------------------------

template <typename Base>
uintptr_t PParticleEmitterNodeOf<Base>::visitVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    // This has to come before the base call, which would otherwise work with the box of an earlier
    // visit.
    updateBounds();
    return Base::visitVisible(argument, traversal);
}

template <typename Base> bool PParticleEmitterNodeOf<Base>::visitDeferred(PVisibleTraversal* traversal) {
    updateBounds();
    return Base::visitDeferred(traversal);
}

template <typename Base>
uintptr_t PParticleEmitterNodeOf<Base>::renderVisible(uintptr_t argument, PVisibleTraversal* traversal) {
    updateBounds();
    return Base::renderVisible(argument, traversal);
}

template <typename Base> bool PParticleEmitterNodeOf<Base>::isRenderable() const {
    return true;
}

// The member templates are defined only in this source and the header declares these
// instantiations extern, so another base needs a line in both places or its users fail to link.
template class PParticleEmitterNodeOf<PRenderNode>;
template class PParticleEmitterNodeOf<PVisibleRenderNode>;

} // namespace VRDX
