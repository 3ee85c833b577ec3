#pragma once

#include <cstdint>

#include "engine/core/startup/PModifier.h"

namespace VRDX {

/*
===============================================================================

    Effect kernels

    The update rules of the game's thirty particle effects, as stream
    kernels over the seven particle streams (position float3, lifetime,
    velocity float3, size, colour float4, angle, angular velocity), and the
    depth sort of the explosion tendrils. The modifier records that carry
    them are built elsewhere; everything here works on plain arrays.

    Every effect shares one skeleton. Per particle: lifetime -= dt; a
    particle still at 0 or more runs its effect's rules (motion, then size,
    colour and angle); a particle below 0 is dead (lifetime 0) and, while
    the block's budget lasts, is emitted again from the emission values
    without running the rules this frame. Particles whose lifetime is now
    above 0 widen the position bounds, kept in the modifier's state slice
    (minimum at float 0, maximum at float 4: two 16-byte vectors); the
    first chunk of a frame (first element 0) starts them at +-1000000.

    The constant block is 32-bit words only:

        0-3   collision plane a, b, c, d      8   dt (float)
        4-6   force field                     9   budget (u32), counted
        7     random seed (u32), written          down and written back
              back
        10    coefficient of restitution      11- emission values, in the
                                                  effect's layout

    Layouts list which emission values carry a random spread (value 2 of
    the behaviour element):

        A  position, lifetime, velocity +- spread, size, colour, angle,
           angular velocity +- spread                               116 bytes
        B  as A without the velocity spread                         104
        C  position, lifetime, speed, size, colour, angle, angular
           velocity +- spread; velocity = speed x a random direction 96
        D  as B with lifetime +- spread                             108
        E  as D with angle +- spread                                112
        F  position +- spread, lifetime, velocity +- spread, size,
           colour, angle, angular velocity +- spread                128

    A spread value is base + spread x r, r = ((random15() & 255) - 128) /
    128; a spread vector draws z, then y, then x; one emission draws in
    stream order. The draws come from a PRandomStream seeded with word 7,
    not from the thread's generator: the particle instance gives each
    frame's block a seed from its own stream, so a frame's particles are
    the same whichever worker runs the job. Each chunk writes back the
    seed the next chunk of the frame goes on with.

        PEffectSettings settings = {};              // from the behaviour
        writeEffectBlock(EFFECTS[0].layout, &settings, dt, budget, block, seed);
        EFFECTS[0].kernel(block, n, inputs, outputs, &context);

===============================================================================
*/

const uint32_t EFFECT_COUNT = 30;
const uint32_t EFFECT_STREAM_COUNT = 7;
const uint32_t EFFECT_MAX_BLOCK_SIZE = 128;
const uint32_t EFFECT_STATE_SIZE = 32;

// Stream indices, in the order of the kernels' inputs and outputs.
enum PEffectStream : uint32_t {
    EFFECT_POSITION,
    EFFECT_LIFETIME,
    EFFECT_VELOCITY,
    EFFECT_SIZE,
    EFFECT_COLOR,
    EFFECT_ANGLE,
    EFFECT_ANGULAR_VELOCITY
};

enum PEffectLayout : uint32_t { EFFECT_LAYOUT_A, EFFECT_LAYOUT_B, EFFECT_LAYOUT_C, EFFECT_LAYOUT_D, EFFECT_LAYOUT_E, EFFECT_LAYOUT_F };

// The block's first eleven words.
struct PEffectBlockHeader {
    float plane[4];
    float force[3];
    uint32_t seed;
    float dt;
    uint32_t budget;
    float restitution;
};
static_assert(sizeof(PEffectBlockHeader) == 44);

// What the block is made from: the behaviour's values, one pair of emission values per stream.
struct PEffectSettings {
    float plane[4];
    float force[3];
    float restitution;
    float values[EFFECT_STREAM_COUNT][2][4]; // [stream][emission value 1 or 2][component]
};

uint32_t getEffectBlockSize(PEffectLayout layout);

// Fills getEffectBlockSize(layout) bytes; settings null zero-fills all but dt, budget and seed.
void writeEffectBlock(PEffectLayout layout, const PEffectSettings* settings, float dt, uint32_t budget,
                      void* block, uint32_t seed = 0);

// One effect: its name ("ashes"), its modifier's name ("ashesModifier"), its layout, its kernel and its
// default emission values (what a new emitter's behaviour starts with).
struct PEffect {
    const char* name;
    const char* modifierName;
    PEffectLayout layout;
    PModifierKernel kernel;
    float defaults[EFFECT_STREAM_COUNT][2][4];
};

// The update kernel of effect n of the table (EFFECTS[n].kernel).
template <uint32_t N>
void effectKernel(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                  const PModifierKernelContext* context);

// In table order, "ashes" to "zombie_gas_cloud".
extern const PEffect EFFECTS[EFFECT_COUNT];
const PEffect* findEffect(const char* name); // by effect name; null when there is none

// The spawn ring's emission velocity: the direction (x, y, z) made unit length times the speed; a zero
// direction (all three draws 0) goes along x.
void ringVelocity(float x, float y, float z, float speed, float out[3]);

// The depth sort: inputs position (float3), colour (float4), lifetime; outputs the same three, reordered by
// ascending position . D (the block's first three floats). The keys live in the colour output's upper half.
void sortParticlesByDepth(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                          const PModifierKernelContext* context);

} // namespace VRDX
