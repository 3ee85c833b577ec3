/*
 * Ties the effect table and its kernels to the engine's particle modifiers. Each of the thirty
 * modifiers shares the same stream list and bounds binding, and differs in its kernel, its prepare
 * function and its row of default emission values. A prepare function turns the instance's clock,
 * behaviour and emission count into the scratch-allocated constant block that the kernel reads.
 * The depth sort has its own prepare function, which supplies a direction instead.
 * registerEffectModifiers fills the default rows before it adds the modifiers, because the records
 * only point at those rows.
 */
#include "engine/modifiers/particles/effects/PEffectModifiers.h"

#include <cstring>

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/startup/PEngineClock.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierSceneAccess.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

namespace {

// Every stream written back into itself.
constexpr PModifierStream effectStreams[EFFECT_STREAM_COUNT] = {
    {&PParticleStreamTypes::position, DATA_TYPE_FLOAT3, 1},
    {&PParticleStreamTypes::lifetime, DATA_TYPE_FLOAT, 2},
    {&PParticleStreamTypes::velocity, DATA_TYPE_FLOAT3, 3},
    {&PParticleStreamTypes::size, DATA_TYPE_FLOAT, 4},
    {&PParticleStreamTypes::color, DATA_TYPE_FLOAT4, 5},
    {&PParticleStreamTypes::screenSpaceAngle, DATA_TYPE_FLOAT, 6},
    {&PParticleStreamTypes::screenSpaceAngularVelocity, DATA_TYPE_FLOAT, 7},
};

constexpr PParticleBoundsBinding effectBounds[] = {{&PParticleStreamTypes::position, 0, 0}};

// The order is fixed by sortParticlesByDepth, which takes position, colour and lifetime by index.
constexpr PModifierStream sortInputs[] = {
    {&PParticleStreamTypes::position, DATA_TYPE_FLOAT3, 0},
    {&PParticleStreamTypes::color, DATA_TYPE_FLOAT4, 0},
    {&PParticleStreamTypes::lifetime, DATA_TYPE_FLOAT, 0},
};

// Filled from the effect table when the modifiers are listed.
PParticleEmission effectDefaults[EFFECT_COUNT][EFFECT_STREAM_COUNT];

// Builds the constant block for effect N. Without a particle instance, dt, budget and seed are all
// 0, so the kernel neither ages particles nor emits new ones.
template <uint32_t N>
const void* prepareEffect(uint32_t, PModifierNetworkInstance* instance, const PNode*, uint32_t* inOutSize) {
    PParticleModifierNetworkInstance* particles = castTo<PParticleModifierNetworkInstance>(instance);
    const float dt = particles != nullptr ? particles->advanceTime(getEngineTime()) : 0.0f;
    const PEffectLayout layout = EFFECTS[N].layout;
    const uint32_t size = getEffectBlockSize(layout);
    void* block = PScratchAllocator::get().allocate(size);
    // A failed allocation reports size 0 with the null block, and returns before any emission is
    // accumulated or taken.
    if (block == nullptr) {
        *inOutSize = 0;
        return nullptr;
    }
    *inOutSize = size;
    const PParticleModifierBehavior* behavior = particles != nullptr ? particles->getBehavior() : nullptr;
    // Zeroed first, so a stream whose behaviour element is missing emits zeros with no spread.
    PEffectSettings settings = {};
    if (behavior != nullptr) {
        // Must come before takeWholeEmissionCount below, so that this frame's share counts towards
        // this frame's budget. At a rate of 50 and a dt of 0.02, the share is one particle.
        particles->accumulateEmission(behavior->getEmissionRate() * dt);
        const PVector4& plane = behavior->getCollisionPlane();
        const PVector3& force = behavior->getForcefield();
        settings.plane[0] = plane.x;
        settings.plane[1] = plane.y;
        settings.plane[2] = plane.z;
        settings.plane[3] = plane.w;
        settings.force[0] = force.x;
        settings.force[1] = force.y;
        settings.force[2] = force.z;
        settings.restitution = behavior->getCoeffRestitution();
        for (uint32_t s = 0; s < EFFECT_STREAM_COUNT; s++) {
            const PParticleBehaviorElement* element = behavior->getElement(s);
            if (element != nullptr) {
                std::memcpy(settings.values[s][0], element->emissionValue1, sizeof(settings.values[s][0]));
                std::memcpy(settings.values[s][1], element->emissionValue2, sizeof(settings.values[s][1]));
            }
        }
    }
    const uint32_t budget = particles != nullptr ? particles->takeWholeEmissionCount() : 0;
    const uint32_t seed = particles != nullptr ? particles->takeRandomSeed() : 0;
    // With no behaviour, null makes the writer zero the plane, force, restitution and emission
    // values, while dt, budget and seed are still written.
    writeEffectBlock(layout, behavior != nullptr ? &settings : nullptr, dt, budget, block, seed);
    return block;
}

// D: the camera's view axis (third column of its world matrix) as a direction in the emitter's space.
const void* prepareSort(uint32_t, PModifierNetworkInstance* instance, const PNode* camera, uint32_t* inOutSize) {
    float* block = (float*)PScratchAllocator::get().allocate(16);
    if (block == nullptr) {
        *inOutSize = 0;
        return nullptr;
    }
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const PNode* node = PModifierSceneAccess::getInstanceNode(instance);
    const float* view = camera != nullptr ? camera->getWorldMatrix().getData() : identity;
    const float* emitter = node != nullptr ? node->getWorldMatrix().getData() : identity;
    // Matrices are stored column by column, four floats each, so the third column starts at float
    // 8.
    const float* axis = view + 8;
    // Each component is the dot product of an emitter column with the axis, which multiplies the
    // axis by the transposed matrix. For a position p in emitter space, p . D then equals the
    // rotated and scaled p along the view axis, so no inverse is needed. The translation is left
    // out because it shifts every key equally and cannot change the order. If the emitter's first
    // column is (0, 0, 1) and the axis is (0, 0, 1), D.x is 1 and the emitter's x counts fully as
    // depth.
    for (uint32_t c = 0; c < 3; c++) {
        const float* column = emitter + 4 * c;
        block[c] = column[0] * axis[0] + column[1] * axis[1] + column[2] * axis[2];
    }
    block[3] = 0.0f;
    *inOutSize = 16;
    return block;
}

// n selects the prepare function, the kernel and the defaults row together, so these three cannot
// drift apart within one record.
#define VRDX_EFFECT_MODIFIER(n, name)                                                                           \
    PParticleModifier(#name "Modifier", prepareEffect<n>, effectKernel<n>, EFFECT_STREAM_COUNT,                 \
                      EFFECT_STREAM_COUNT, effectStreams, effectStreams, 0, nullptr, EFFECT_STATE_SIZE,           \
                      effectDefaults[n], EFFECT_STREAM_COUNT, effectBounds, 1)

// Entries must stand in the order of EFFECTS, since the index alone links a name here to its
// layout, kernel and defaults there.
constinit PParticleModifier effectModifiers[EFFECT_COUNT] = {
    VRDX_EFFECT_MODIFIER(0, ashes),
    VRDX_EFFECT_MODIFIER(1, bat_charge_up),
    VRDX_EFFECT_MODIFIER(2, bat_charged),
    VRDX_EFFECT_MODIFIER(3, blood_particle_cloud),
    VRDX_EFFECT_MODIFIER(4, blood_particles),
    VRDX_EFFECT_MODIFIER(5, blood_spittle),
    VRDX_EFFECT_MODIFIER(6, blood_splat),
    VRDX_EFFECT_MODIFIER(7, blood_spurt_back),
    VRDX_EFFECT_MODIFIER(8, brain_gun_sparkle),
    VRDX_EFFECT_MODIFIER(9, vorur_blood_cloud),
    VRDX_EFFECT_MODIFIER(10, vorur_spawn_ring),
    VRDX_EFFECT_MODIFIER(11, bullet_impact),
    VRDX_EFFECT_MODIFIER(12, exhaust_gas),
    VRDX_EFFECT_MODIFIER(13, explosion_flaming_trail),
    VRDX_EFFECT_MODIFIER(14, explosion_smoke),
    VRDX_EFFECT_MODIFIER(15, explosion_tendril),
    VRDX_EFFECT_MODIFIER(16, flies),
    VRDX_EFFECT_MODIFIER(17, gun_smoke_puff),
    VRDX_EFFECT_MODIFIER(18, kick_up_dust),
    VRDX_EFFECT_MODIFIER(19, lawnmower_mince),
    VRDX_EFFECT_MODIFIER(20, pickup_pickup),
    VRDX_EFFECT_MODIFIER(21, pickup_sparkle),
    VRDX_EFFECT_MODIFIER(22, rampage_glow),
    VRDX_EFFECT_MODIFIER(23, rampage_steam),
    VRDX_EFFECT_MODIFIER(24, spawn_dirt_clouds),
    VRDX_EFFECT_MODIFIER(25, spawn_dirt_gravel),
    VRDX_EFFECT_MODIFIER(26, speed_trail),
    VRDX_EFFECT_MODIFIER(27, superzombie_blood_fountain),
    VRDX_EFFECT_MODIFIER(28, zombie_attack_feedback),
    VRDX_EFFECT_MODIFIER(29, zombie_gas_cloud),
};

#undef VRDX_EFFECT_MODIFIER

constinit PParticleSortModifier tendrilSort("explosion_tendrilSortModifier", prepareSort, sortParticlesByDepth, 3, 3,
                                            sortInputs, sortInputs, 0, nullptr, 0);

// Index of explosion_tendril in the tables above; it has to follow that entry if the order
// changes.
const uint32_t TENDRIL = 15;

} // namespace

// Copies the table's defaults into the emission records, then adds each modifier to the list. The
// sort modifier is added directly after the tendril effect it belongs to.
void registerEffectModifiers() {
    for (uint32_t n = 0; n < EFFECT_COUNT; n++) {
        for (uint32_t s = 0; s < EFFECT_STREAM_COUNT; s++) {
            PParticleEmission& record = effectDefaults[n][s];
            record.renderDataType = effectStreams[s].renderDataType;
            std::memcpy(record.value1, EFFECTS[n].defaults[s][0], sizeof(record.value1));
            std::memcpy(record.value2, EFFECTS[n].defaults[s][1], sizeof(record.value2));
        }
    }
    for (uint32_t n = 0; n < EFFECT_COUNT; n++) {
        PParticleModifierMixin::add(&effectModifiers[n]);
        if (n == TENDRIL) {
            PParticleSortModifierMixin::add(&tendrilSort);
        }
    }
}

// Returns null for an index of EFFECT_COUNT or more.
PParticleModifier* getEffectModifier(uint32_t index) {
    return index < EFFECT_COUNT ? &effectModifiers[index] : nullptr;
}

PParticleSortModifier* getEffectSortModifier() {
    return &tendrilSort;
}

} // namespace VRDX
