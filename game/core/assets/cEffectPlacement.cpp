/*
 * Moves and turns particle effects by rewriting the emission values of their emitter's behaviour
 * elements. The instance carries the emitter, two element indices and the velocity pair as first
 * read; Init must fill these before the other calls use them. Each write passes both values of an
 * element together with its current data type, so whatever should survive is handed over again.
 */
#include "game/core/assets/cEffectPlacement.h"

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"
#include "game/core/services/cEffectInstance.h"

using namespace VRDX;

void cEffectPlacement::Init(cEffectInstance* instance, PParticleEmitterNodeMixin* emitter, int32_t first,
                            int32_t second) {
    instance->emitter = emitter;
    instance->elements[0] = first;
    instance->elements[1] = second;
    // A negative index is stopped here, before the cast would turn -1 into 4294967295. Without an
    // element the stored pair becomes zero, so no values from an earlier use remain.
    const PParticleBehaviorElement* element =
        emitter != nullptr && second >= 0 ? emitter->getBehaviorElement((uint32_t)second) : nullptr;
    for (int i = 0; i < 3; ++i) {
        instance->emission[0][i] = element != nullptr ? element->emissionValue1[i] : 0.0f;
        instance->emission[1][i] = element != nullptr ? element->emissionValue2[i] : 0.0f;
    }
}

void cEffectPlacement::SetTransform(cEffectInstance* instance, const PMatrix4& transform) {
    if (instance == nullptr || instance->emitter == nullptr) {
        return;
    }
    PParticleEmitterNodeMixin* emitter = instance->emitter;
    if (const PParticleBehaviorElement* position = emitter->getBehaviorElement((uint32_t)instance->elements[0])) {
        const PVector4 origin = transform.transformPoint(PVector3(0.0f));
        PParticleEmission values = {position->renderDataType, {origin.x, origin.y, origin.z, 0.0f}, {}};
        // The element's second value is handed back as it stands, because the write carries both
        // and would otherwise pass zeros.
        for (int i = 0; i < 4; ++i) {
            values.value2[i] = position->emissionValue2[i];
        }
        (void)emitter->setElementEmissionValues(&values, (uint32_t)instance->elements[0]);
    }
    if (const PParticleBehaviorElement* velocity = emitter->getBehaviorElement((uint32_t)instance->elements[1])) {
        // Turning the stored pair, not the element's current values, keeps calls from adding up: a
        // stored (0, 2, 0) under a half turn about z gives (0, -2, 0) each time, where turning the
        // current value would flip it back on the second call.
        const PVector4 a = transform.transformVector(
            PVector3(instance->emission[0][0], instance->emission[0][1], instance->emission[0][2]));
        const PVector4 b = transform.transformVector(
            PVector3(instance->emission[1][0], instance->emission[1][1], instance->emission[1][2]));
        const PParticleEmission values = {velocity->renderDataType, {a.x, a.y, a.z, 0.0f}, {b.x, b.y, b.z, 0.0f}};
        (void)emitter->setElementEmissionValues(&values, (uint32_t)instance->elements[1]);
    }
}

void cEffectPlacement::SetPosition(cEffectInstance* instance, const PVector3& position) {
    if (instance == nullptr || instance->emitter == nullptr) {
        return;
    }
    // The stored pair is left alone, so a later SetTransform writes the turned velocity over the
    // position set here.
    const PParticleBehaviorElement* element = instance->emitter->getBehaviorElement((uint32_t)instance->elements[1]);
    if (element != nullptr) {
        const PParticleEmission values = {element->renderDataType, {position.x, position.y, position.z, 0.0f}, {}};
        (void)instance->emitter->setElementEmissionValues(&values, (uint32_t)instance->elements[1]);
    }
}

void cEffectPlacement::SetEmissionRate(cEffectInstance* instance, float rate) {
    if (instance != nullptr && instance->emitter != nullptr) {
        (void)instance->emitter->setEmissionRate(rate);
    }
}
