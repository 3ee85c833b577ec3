#pragma once

#include <cstdint>

#include "engine/core/startup/PModifier.h"
#include "engine/core/platform/PKernelInstructions.h"

namespace VRDX {

/*
===============================================================================

    Particle render kernels

    Three modifiers the particle plug-in registers in the global modifier
    list, in this order, to turn particle streams into something to draw:

    "particleRotatedQuadExplode" (packet modifier, primitive quads): every
    living particle (lifetime > 0) becomes a camera-facing quad turned by
    its screen-space angle, four vertices in the order P + d1, P + d2,
    P - d1, P - d2 with texture coordinates (1, 1), (0, 1), (0, 0), (1, 0)
    and the particle's colour, where a = angle + pi/4,
    c = cos(a) size sqrt2, s = sin(a) size sqrt2, d1 = cU + sV,
    d2 = cV - sU (sin and cos as PParticleSinCos.h takes them: the nearest
    float for 2^-12 <= |a| <= 256). The quads are packed: dead particles
    leave no gap. U and
    V (the prepared block) are the camera's right and up axes in the
    emitter's space: the camera's first two world axes times the transpose
    of the emitter's world matrix.
        inputs  ParticlePosition float3, ParticleScreenSpaceAngle float,
                ParticleSize float, ParticleLifetime float,
                ParticleColor float4
        outputs ParticleQuadPosition float3, ParticleQuadColor float4,
                ST float2

    "particleQuaternionExpand" and "particleQuaternionExpandTranspose"
    (stream modifiers): the particle's orientation quaternion, normalised,
    as the rows of its rotation (MatRight, MatUp, MatAt; MatPos is always
    (position, 1)) or as the columns of it with the position in the
    fourth components (TransposedMat1 to 3). A dead particle gets zero
    rows; a living particle with a zero quaternion gets the identity.
        inputs  ParticleLocalSpaceQuat float4, ParticlePosition float3,
                ParticleLifetime float

===============================================================================
*/

// The prepared block of the quad kernel: U, then V, each in a four-float slot.
struct PParticleQuadBlock {
    float u[4];
    float v[4];
};
static_assert(sizeof(PParticleQuadBlock) == 32, "the quad kernel's block is 32 bytes");

struct PParticleKernels {
    static constexpr uint32_t COUNT = 3;
    static constexpr float QUARTER_PI = 0.7853981852531433f;
    static constexpr float SQRT2 = 1.4142135381698608f;

    static PModifier rotatedQuadExplode;
    static PModifier quaternionExpand;
    static PModifier quaternionExpandTranspose;
    static PModifier* const all[COUNT]; // in registration order

    // The kernels themselves, for tests and benchmarks.
    static uint64_t quadKernel(const void* block, const uint32_t* inputCounts, const void* const* inputs,
                               void* const* outputs, const PModifierPacketContext* context);
    // The quad kernel's work on the given instruction set: false, and nothing written, when the processor
    // lacks it.
    static bool quadKernelOn(KernelInstructions set, const void* block, uint32_t count, const void* const* inputs,
                             void* const* outputs, uint64_t* vertices);
    static void quaternionKernel(const void* block, uint32_t count, const void* const* inputs,
                                 void* const* outputs, const PModifierKernelContext* context);
    static void quaternionTransposeKernel(const void* block, uint32_t count, const void* const* inputs,
                                          void* const* outputs, const PModifierKernelContext* context);
    static void quadPacketSizes(const void* const* inputAddresses, const uint32_t* inputCounts,
                                uint32_t sizes[3]);
    // U and V from the camera's and the emitter's world matrices (either null counts as identity).
    static void buildQuadBlock(PParticleQuadBlock* block, const float* cameraWorld, const float* emitterWorld);

    // Registers the three in order; a record registered already is passed over, another record of the
    // name is PE_DUPLICATE_NAME.
    static PResult registerAll();
    static void unregisterAll();
};

} // namespace VRDX
