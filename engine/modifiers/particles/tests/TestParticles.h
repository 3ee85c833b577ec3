/*
 * Turns the clock and an instance's emission accumulator into one prepared block per run, then
 * applies that block to the particles in batches. The batches of a run share one state, so the
 * batch that starts at particle 0 has to come first: it resets the bounds and the emitted count
 * that later batches add to. One stream table describes the kernel's inputs, its outputs and the
 * data blocks of a test source, so a stream's index means the same in all of them. Sources begin
 * zeroed, which the kernel sees as particles that are all dead.
 */
#pragma once

// A small particle system for the tests: a particle modifier over seven streams, all written back, that moves
// living particles, emits dead ones from its instance's emission count and keeps the living particles'
// position bounds in its state; and sources of those streams, in packets or in one block.

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/database/PDatabase.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"

namespace VRDX::Testing {

using PS = PParticleStreamTypes;

// The clock the test modifier's prepare reads (the engine's animation time in a real one).
inline float testParticleClock = 0.0f;

// What prepareTestParticles hands to the kernel. The same values serve each batch of the run.
struct TestParticleBlock {
    float dt;
    // The allowance for the whole run, not for one batch: the kernel compares it with the emitted
    // count in the shared state.
    uint32_t emit;
};

// State slice: the bounds (two PVector3), then the particles emitted so far this frame.
struct TestParticleState {
    // Lowest corner first, highest second. If no particle is alive they keep their starting
    // values, with low above high, which marks the bounds as empty.
    PVector3 bounds[2];
    // Kept in the state rather than in a local, so that packets run one after another cannot
    // together exceed the block's emit.
    uint32_t emitted;
};

// Works out the time step first, since the emission depends on it. On failure it returns null with
// size 0, which the kernel takes as a zero time step and nothing to emit.
inline const void* prepareTestParticles(uint32_t, PModifierNetworkInstance* instance, const PNode*, uint32_t* size) {
    TestParticleBlock* block = (TestParticleBlock*)PScratchAllocator::get().allocate(sizeof(TestParticleBlock));
    PParticleModifierNetworkInstance* particles = castTo<PParticleModifierNetworkInstance>(instance);
    if (block == nullptr || particles == nullptr) {
        *size = 0;
        return nullptr;
    }
    block->dt = particles->advanceTime(testParticleClock);
    // Without a behavior nothing is added this frame. With one, a rate of 30 and a step of 0.5 add
    // 15. This has to come before the count is taken, or the step's share would miss this frame's
    // block.
    if (const PParticleModifierBehavior* behavior = particles->getBehavior()) {
        particles->accumulateEmission(behavior->getEmissionRate() * block->dt);
    }
    block->emit = particles->takeWholeEmissionCount();
    *size = sizeof(TestParticleBlock);
    return block;
}

// Streams: 0 position, 1 velocity, 2 size, 3 color, 4 lifetime, 5 angle, 6 angular velocity.
inline void testParticleKernel(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                               const PModifierKernelContext* context) {
    const TestParticleBlock* prepared = (const TestParticleBlock*)block;
    TestParticleState* state = (TestParticleState*)context->state;
    // Only the batch at particle 0 resets the state. With 100 particles in packets of 40 the
    // batches start at 0, 40 and 80, and the last two must keep what the first gathered.
    if (context->first == 0) {
        // Inverted extremes, so that the first living particle with ordinary finite coordinates
        // replaces both corners.
        const float big = std::numeric_limits<float>::max();
        state->bounds[0] = PVector3(big, big, big);
        state->bounds[1] = PVector3(-big, -big, -big);
        state->emitted = 0;
    }
    const float* inPosition = (const float*)inputs[0];
    const float* inVelocity = (const float*)inputs[1];
    const float* inSize = (const float*)inputs[2];
    const float* inColor = (const float*)inputs[3];
    const float* inLifetime = (const float*)inputs[4];
    const float* inAngle = (const float*)inputs[5];
    const float* inSpin = (const float*)inputs[6];
    float* position = (float*)outputs[0];
    float* velocity = (float*)outputs[1];
    float* size = (float*)outputs[2];
    float* color = (float*)outputs[3];
    float* lifetime = (float*)outputs[4];
    float* angle = (float*)outputs[5];
    float* spin = (float*)outputs[6];
    for (uint32_t i = 0; i < count; i++) {
        const float dt = prepared != nullptr ? prepared->dt : 0.0f;
        // Whether a slot is alive is decided by its incoming lifetime. A particle whose lifetime
        // runs out in this step is still moved: 0.25 less a step of 0.5 leaves -0.25, and its slot
        // can be emitted into from the next run on.
        if (inLifetime[i] > 0.0f) {
            for (uint32_t k = 0; k < 3; k++) {
                position[3 * i + k] = inPosition[3 * i + k] + inVelocity[3 * i + k] * dt;
                velocity[3 * i + k] = inVelocity[3 * i + k];
            }
            size[i] = inSize[i];
            std::memcpy(color + 4 * i, inColor + 4 * i, 16);
            lifetime[i] = inLifetime[i] - dt;
            angle[i] = inAngle[i] + inSpin[i] * dt;
            spin[i] = inSpin[i];
        } else if (prepared != nullptr && state->emitted < prepared->emit) {
            // Uses the index in the whole stream, so the result does not depend on the packet
            // size: slot 5 of a batch starting at 40 is particle 45 and lands near (4.5, 0, -4.5).
            const float at = 0.1f * (float)(context->first + i);
            const float place[3] = {at, 0.0f, -at};
            const float up[3] = {0.0f, 1.0f, 0.0f};
            const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
            std::memcpy(position + 3 * i, place, 12);
            std::memcpy(velocity + 3 * i, up, 12);
            std::memcpy(color + 4 * i, tint, 16);
            size[i] = 0.5f;
            lifetime[i] = 1.0f;
            angle[i] = at;
            spin[i] = 1.0f;
            state->emitted++;
        } else {
            // A dead slot beyond the allowance is copied through, because each output element has
            // to be written even when nothing happens to it.
            std::memcpy(position + 3 * i, inPosition + 3 * i, 12);
            std::memcpy(velocity + 3 * i, inVelocity + 3 * i, 12);
            std::memcpy(color + 4 * i, inColor + 4 * i, 16);
            size[i] = inSize[i];
            lifetime[i] = inLifetime[i];
            angle[i] = inAngle[i];
            spin[i] = inSpin[i];
        }
        // Tests the lifetime just written, not the incoming one, so new particles count towards
        // the bounds and those that expired in this step do not.
        if (lifetime[i] > 0.0f) {
            for (uint32_t k = 0; k < 3; k++) {
                float* low = &state->bounds[0].x + k;
                float* high = &state->bounds[1].x + k;
                *low = position[3 * i + k] < *low ? position[3 * i + k] : *low;
                *high = position[3 * i + k] > *high ? position[3 * i + k] : *high;
            }
        }
    }
}

// The order has to match the indices used in testParticleKernel, which casts each stream to float
// by position alone.
inline constexpr PModifierStream testParticleStreams[7] = {
    {&PS::position, DATA_TYPE_FLOAT3, 1}, {&PS::velocity, DATA_TYPE_FLOAT3, 2},
    {&PS::size, DATA_TYPE_FLOAT, 3},      {&PS::color, DATA_TYPE_FLOAT4, 4},
    {&PS::lifetime, DATA_TYPE_FLOAT, 5},  {&PS::screenSpaceAngle, DATA_TYPE_FLOAT, 6},
    {&PS::screenSpaceAngularVelocity, DATA_TYPE_FLOAT, 7},
};
// The kernel does not read this table but writes constants of its own. Velocity, size, lifetime
// and angular velocity agree with it, while the color differs: white here, (1, 0.5, 0.25, 1) in
// the kernel.
inline constexpr PParticleEmission testParticleDefaults[7] = {
    {&PS::position, {0, 0, 0, 0}, {1, 1, 1, 0}},  {&PS::velocity, {0, 1, 0, 0}, {0, 0, 0, 0}},
    {&PS::size, {0.5f, 0, 0, 0}, {0, 0, 0, 0}},   {&PS::color, {1, 1, 1, 1}, {0, 0, 0, 0}},
    {&PS::lifetime, {1, 0, 0, 0}, {0, 0, 0, 0}},  {&PS::screenSpaceAngle, {0, 0, 0, 0}, {3, 0, 0, 0}},
    {&PS::screenSpaceAngularVelocity, {1, 0, 0, 0}, {0, 0, 0, 0}},
};
inline constexpr PParticleBoundsBinding testParticleBounds[2] = {
    {&PS::velocity, 0, 0},
    {&PS::position, 0, 0},
};
// The same stream table is passed for input and output, which makes every stream both read and
// written. The counts 7, 7, 7 and 2 are given by hand and have to follow the tables when those
// change.
inline constinit PParticleModifier testParticles("testParticles", prepareTestParticles, testParticleKernel, 7, 7,
                                                 testParticleStreams, testParticleStreams, 0, nullptr,
                                                 sizeof(TestParticleState), testParticleDefaults, 7,
                                                 testParticleBounds, 2);

// A source of the seven streams, each in a block of its own, all zero; in packets of packetSize (0: none).
inline PRenderDataSource* makeParticleSource(PDatabase* database, const char* id, uint32_t count,
                                             uint32_t packetSize) {
    // Returns null as soon as a step fails, so callers have to check the result.
    PRenderDataSource* source = database->createObject<PRenderDataSource>(id, nullptr);
    if (source == nullptr || source->createStreams(7, false) != PE_NO_ERROR) {
        return nullptr;
    }
    for (uint32_t s = 0; s < 7; s++) {
        PDataBlock* block = source->getStream(s)->getDataBlock();
        if (block->initialiseSingleStream(count, getDataTypeInfo(testParticleStreams[s].dataType),
                                          testParticleStreams[s].renderDataType) != PE_NO_ERROR) {
            return nullptr;
        }
        // A zero lifetime means dead, so the first run over this source can only emit, not move
        // anything.
        std::memset(block->getData(), 0, block->getSize());
    }
    if (packetSize != 0) {
        // Rounds up so that a partial packet counts: 100 particles in packets of 40 give 139 / 40
        // = 3 packets.
        const uint32_t packets = (count + packetSize - 1) / packetSize;
        uint32_t sizes[64];
        for (uint32_t p = 0; p < packets && p < 64; p++) {
            // The last packet takes the remainder, or a full packet if there is none: 100 by 40
            // gives 40, 40 and 20, while 80 by 40 gives 40 and 40.
            sizes[p] = p + 1 < packets || count % packetSize == 0 ? packetSize : count % packetSize;
        }
        // More than 64 packets do not fit in sizes. The loop stops at the array's end, and this
        // test comes first so that setPacket is not reached with a truncated list.
        if (packets > 64 || source->initialisePackets(packets, 1) != PE_NO_ERROR ||
            source->setPacket(0, sizes) != PE_NO_ERROR) {
            return nullptr;
        }
        // All seven streams use packet list 0, so they are split at the same particles and a batch
        // sees matching elements in each.
        for (uint32_t s = 0; s < 7; s++) {
            if (source->setStreamPacketList(s, 0) != PE_NO_ERROR) {
                return nullptr;
            }
        }
    }
    return source;
}

} // namespace VRDX::Testing
