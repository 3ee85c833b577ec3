#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

class PParticleModifierBehavior;
class PParticleModifierMixin;
class PParticleModifierNetworkInstance;
struct PParticleBehaviorElement;
struct PParticleEmission;

/*
===============================================================================

    PParticleEmitterNodeMixin

    What callers drive an emitter through: its emission rate, force field,
    collision plane, restitution and the per-stream emission values of its
    behaviour. Every operation first looks for the behaviour: the
    behaviour of the first particle instance in the node's render instance
    list that has one (getBehavior; other render instances are passed
    over). An emitter without behaviour answers zeros from its getters
    (the vector getters a shared zero vector, read-only), changes nothing
    through its setters, and the element operations answer
    PE_INSUFFICIENT_INFORMATION (7); an element index not below the count answers
    PE_OUT_OF_RANGE (3).

    bindBehavior gives every particle instance without behaviour one made
    from the particle modifier's defaults ("Behavior", made unique, in the
    instance's database); a modifier without defaults makes none.

    updateBounds sets the node's box from the position bounds the particle
    kernels last wrote: the union over the particle instances that have
    bounds; an instance without a living particle (its box inside out) has
    none; without any the box stays as it was. The emitter nodes call it
    before every visit.

        emitter->setEmissionRate(30.0f);                    // particles per second
        emitter->setElementEmissionValues(&position, 0);     // move the emitter

    Main thread only.

===============================================================================
*/
class PParticleEmitterNodeMixin {
public:
    virtual const PVisibleRenderNode* getNode() const = 0;
    virtual PVisibleRenderNode* getNode() = 0;
    virtual ~PParticleEmitterNodeMixin() = default;

    PParticleModifierBehavior* getBehavior() const;

    float getEmissionRate() const;
    // The second argument is not used.
    PResult setEmissionRate(float rate, uint32_t unused = 0);
    PParticleBehaviorElement* getBehaviorElement(uint32_t index) const;
    // Both emission values of the record into element index; its render data type stays.
    PResult setElementEmissionValues(const PParticleEmission* values, uint32_t index);
    const PVector3* getForcefield() const;
    PResult setForcefield(const PVector3& force);
    const PVector4* getCollisionPlane() const;
    void setCollisionPlane(const PVector4& plane);
    float getCoeffRestitution() const;
    void setCoeffRestitution(float restitution);
    uint32_t getElementCount() const;
    PResult setElementCount(uint32_t count); // 7, or the resize's code (13 out of memory)
    // setElementCount(count), then each record's render data type and values into its element; elements
    // that were there keep their data type and handler.
    PResult setElements(const PParticleEmission* records, uint32_t count);

    PResult bindBehavior(const PParticleModifierMixin* particleModifier);
    void updateBounds();

    // The emitter interface of a node, or null when it is no emitter.
    static PParticleEmitterNodeMixin* of(PNode* node);

protected:
    PParticleEmitterNodeMixin() = default;
};

/*
===============================================================================

    PParticleEmitterNode, PVisibleParticleEmitterNode

    The two emitter nodes: render nodes whose instances are particle
    instances. Before each visit (visitVisible, a compile node's deferred
    visit, renderVisible) they set their box from the particles
    (updateBounds), then do what their base does: PParticleEmitterNode
    is culled by that box, PVisibleParticleEmitterNode never is. They
    load, save and copy exactly as their bases. PParticleEmitterNodeOf
    holds what they share over either base.

    Scene files: PARTICLEEMITTERNODE (under RENDERNODE) and
    VISIBLEPARTICLEEMITTERNODE (under VISIBLERENDERNODE), no attributes of
    their own.

===============================================================================
*/
template <typename Base> class PParticleEmitterNodeOf : public Base, public PParticleEmitterNodeMixin {
public:
    PParticleEmitterNodeOf(PDatabase* database, const char* id) : Base(database, id) {}

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override;
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool isRenderable() const override; // true

    const PVisibleRenderNode* getNode() const override { return this; }
    PVisibleRenderNode* getNode() override { return this; }
};

extern template class PParticleEmitterNodeOf<PRenderNode>;
extern template class PParticleEmitterNodeOf<PVisibleRenderNode>;

class PParticleEmitterNode : public PParticleEmitterNodeOf<PRenderNode> {
public:
    PParticleEmitterNode(PDatabase* database, const char* id) : PParticleEmitterNodeOf(database, id) {}

    PElementType* getType() const override { return &staticType; }

    static PElementType staticType; // "PARTICLEEMITTERNODE"
};

class PVisibleParticleEmitterNode : public PParticleEmitterNodeOf<PVisibleRenderNode> {
public:
    PVisibleParticleEmitterNode(PDatabase* database, const char* id) : PParticleEmitterNodeOf(database, id) {}

    PElementType* getType() const override { return &staticType; }

    static PElementType staticType; // "VISIBLEPARTICLEEMITTERNODE"
};

} // namespace VRDX
