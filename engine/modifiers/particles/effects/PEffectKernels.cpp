/*
 * Steps, emits and depth-sorts particles on the CPU. writeEffectBlock packs a header and the
 * emission values into a block whose shape depends on the layout; effectKernel unpacks it by the
 * same walk, ages the particles, applies the effect's row of RULES to the living and emits into
 * expired slots while the budget lasts. Seed and budget pass from chunk to chunk in the block, and
 * the bounds in the context's state, so the chunks of a frame must run one after another, starting
 * with the one whose first is 0. The depth sort stands apart and uses none of these rules.
 */
#include "engine/modifiers/particles/effects/PEffectKernels.h"

#include <cmath>
#include <cstring>

#include "engine/scene/math/PRandom.h"

namespace VRDX {

namespace {

// ---------------------------------------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------------------------------------

enum VelocityEmission : uint8_t { VELOCITY_BASE, VELOCITY_SPREAD, VELOCITY_RING };

// What a layout stores beyond the base values. A flag set here both adds words to the block and
// adds random draws in emit, so the two cannot disagree.
struct LayoutShape {
    bool positionSpread;
    bool lifetimeSpread;
    VelocityEmission velocity;
    bool angleSpread;
};

// Indexed by PEffectLayout, so the rows must stay in the order of that enum.
constexpr LayoutShape LAYOUTS[] = {
    {false, false, VELOCITY_SPREAD, false}, // A
    {false, false, VELOCITY_BASE, false},   // B
    {false, false, VELOCITY_RING, false},   // C
    {false, true, VELOCITY_BASE, false},    // D
    {false, true, VELOCITY_BASE, true},     // E
    {true, false, VELOCITY_SPREAD, false},  // F
};

// Counts, in the order of walkLayout: the header's 11 words, position, lifetime, velocity, size,
// colour, angle and angular velocity. Layout A gives 11 + 3 + 1 + 6 + 1 + 4 + 1 + 2 = 29 words. A
// change to walkLayout needs the same change here, or blocks are sized differently from what is
// written into them.
constexpr uint32_t layoutWords(const LayoutShape& shape) {
    return 11 + 3 + (shape.positionSpread ? 3 : 0) + 1 + (shape.lifetimeSpread ? 1 : 0) +
           (shape.velocity == VELOCITY_RING ? 1 : shape.velocity == VELOCITY_SPREAD ? 6 : 3) + 1 + 4 + 1 +
           (shape.angleSpread ? 1 : 0) + 2;
}
// Pins the byte size of each layout at compile time, for instance 29 words * 4 = 116 for layout A,
// so that an edit to the shapes or to the count cannot change a block's size unnoticed.
static_assert(layoutWords(LAYOUTS[0]) * 4 == 116 && layoutWords(LAYOUTS[1]) * 4 == 104 &&
              layoutWords(LAYOUTS[2]) * 4 == 96 && layoutWords(LAYOUTS[3]) * 4 == 108 &&
              layoutWords(LAYOUTS[4]) * 4 == 112 && layoutWords(LAYOUTS[5]) * 4 == 128);

// The emission values a kernel reads, unpacked from the block once per call; spreads a layout lacks stay 0
// and are never drawn for.
struct Emission {
    float position[3];
    float positionSpread[3];
    float lifetime;
    float lifetimeSpread;
    float velocity[3]; // the speed in [0] for the ring
    float velocitySpread[3];
    float size;
    float colour[4];
    float angle;
    float angleSpread;
    float angularVelocity;
    float angularVelocitySpread;
};

// Walks the words from 11 on in layout order; the same walk writes and reads them.
template <typename Word>
void walkLayout(const LayoutShape& shape, Word&& word) {
    // The callback receives the stream, then 0 for the base value or 1 for the spread, then the
    // component. No word index is passed: each caller counts up from 11 itself, so the order of
    // the calls is the format of the block.
    for (uint32_t c = 0; c < 3; c++) {
        word(EFFECT_POSITION, 0, c);
    }
    if (shape.positionSpread) {
        for (uint32_t c = 0; c < 3; c++) {
            word(EFFECT_POSITION, 1, c);
        }
    }
    word(EFFECT_LIFETIME, 0, 0);
    if (shape.lifetimeSpread) {
        word(EFFECT_LIFETIME, 1, 0);
    }
    if (shape.velocity == VELOCITY_RING) {
        // The ring stores a single speed, in component 0; the direction is drawn at emission.
        word(EFFECT_VELOCITY, 0, 0);
    } else {
        for (uint32_t c = 0; c < 3; c++) {
            word(EFFECT_VELOCITY, 0, c);
        }
        if (shape.velocity == VELOCITY_SPREAD) {
            for (uint32_t c = 0; c < 3; c++) {
                word(EFFECT_VELOCITY, 1, c);
            }
        }
    }
    word(EFFECT_SIZE, 0, 0);
    for (uint32_t c = 0; c < 4; c++) {
        word(EFFECT_COLOR, 0, c);
    }
    word(EFFECT_ANGLE, 0, 0);
    if (shape.angleSpread) {
        word(EFFECT_ANGLE, 1, 0);
    }
    // Angular velocity has its spread in every layout, unlike the other streams, so no flag guards
    // it.
    word(EFFECT_ANGULAR_VELOCITY, 0, 0);
    word(EFFECT_ANGULAR_VELOCITY, 1, 0);
}

// Maps a step of walkLayout to its field. Size and colour ignore value because the walk never asks
// for a spread of theirs; the default case is angular velocity, the one stream left.
float* emissionSlot(Emission& e, uint32_t stream, uint32_t value, uint32_t c) {
    switch (stream) {
    case EFFECT_POSITION:
        return value == 0 ? &e.position[c] : &e.positionSpread[c];
    case EFFECT_LIFETIME:
        return value == 0 ? &e.lifetime : &e.lifetimeSpread;
    case EFFECT_VELOCITY:
        return value == 0 ? &e.velocity[c] : &e.velocitySpread[c];
    case EFFECT_SIZE:
        return &e.size;
    case EFFECT_COLOR:
        return &e.colour[c];
    case EFFECT_ANGLE:
        return value == 0 ? &e.angle : &e.angleSpread;
    default:
        return value == 0 ? &e.angularVelocity : &e.angularVelocitySpread;
    }
}

Emission readEmission(const LayoutShape& shape, const float* words) {
    // Zeroed first, since the walk fills only the fields that the layout has.
    Emission e = {};
    uint32_t w = 11;
    walkLayout(shape, [&](uint32_t stream, uint32_t value, uint32_t c) { *emissionSlot(e, stream, value, c) = words[w++]; });
    return e;
}

// ---------------------------------------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------------------------------------

enum Motion : uint8_t {
    MOTION_NONE,
    MOTION_MOVE,            // position += velocity dt
    MOTION_MOVE_TWICE,      // the same, twice
    MOTION_FALL,            // position += velocity dt; velocity += F dt
    MOTION_FOUNTAIN,        // as FALL, then position += velocity dt with the new velocity
    MOTION_RING,            // MOVE, then velocity x and z clamped to +-10000, y to 0
    MOTION_FALL_BOUNCE,     // FALL, then the velocity bounce
    MOTION_MOVE_BOUNCE      // MOVE, then the position bounce
};
enum ColourRule : uint8_t { COLOUR_UNCHANGED, COLOUR_RATE, COLOUR_RAMP };
enum SizeRule : uint8_t { SIZE_UNCHANGED, SIZE_RATE, SIZE_RATE_THEN_FLOOR, SIZE_FLOOR_THEN_RATE };
// ANGLE_RATE turns all particles of an effect at the constant in its row and ignores their own
// angular velocity; ANGLE_SPIN uses the angular velocity that each particle drew when it was
// emitted.
enum AngleRule : uint8_t { ANGLE_UNCHANGED, ANGLE_RATE, ANGLE_SPIN };

// Four RGBA control points of a cubic Bezier curve, and the factor k that turns remaining lifetime
// into the curve's parameter. Since lifetime counts down, c[0] is the colour reached at death, not
// at birth.
struct Ramp {
    float k;
    float c[4][4];
};

// One effect's behaviour. Which numbers count depends on the rule beside them: colourRate is read
// only for COLOUR_RATE, ramp only for COLOUR_RAMP, sizeRate for any size rule but SIZE_UNCHANGED,
// and angleRate only for ANGLE_RATE.
struct Rules {
    PEffectLayout layout;
    Motion motion;
    ColourRule colour;
    float colourRate[4];
    Ramp ramp;
    SizeRule size;
    float sizeRate;
    AngleRule angle;
    float angleRate;
};

constexpr Ramp NO_RAMP = {};
constexpr Ramp SPARKLE_RAMP = {1.0f, {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}}};
// With k = 4 the curve is run through once in every 0.25 of lifetime, which is the default
// lifetime of both effects that use this ramp.
constexpr Ramp GLOW_RAMP = {4.0f, {{0, 0, 0, 0}, {0.1f, 0.1f, 0.1f, 0}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 0}}};
constexpr Ramp STEAM_RAMP = {1.0f, {{0, 0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0, 0, 0, 0}}};
// Takes 1 from alpha per unit of dt and leaves red, green and blue as they were emitted.
constexpr float FADE[4] = {0, 0, 0, -1};

// This and the two helpers below build a row for one colour rule each and fill the fields that
// rule does not read with zeros, so that a row in RULES names only what matters to it.
constexpr Rules rate(PEffectLayout layout, Motion motion, const float (&colour)[4], SizeRule size, float sizeRate,
                     AngleRule angle, float angleRate) {
    return {layout, motion, COLOUR_RATE, {colour[0], colour[1], colour[2], colour[3]}, NO_RAMP, size, sizeRate,
            angle, angleRate};
}
constexpr Rules ramp(PEffectLayout layout, Motion motion, const Ramp& ramp, SizeRule size, float sizeRate,
                     AngleRule angle, float angleRate) {
    return {layout, motion, COLOUR_RAMP, {}, ramp, size, sizeRate, angle, angleRate};
}
constexpr Rules keep(PEffectLayout layout, Motion motion, SizeRule size, float sizeRate, AngleRule angle,
                     float angleRate) {
    return {layout, motion, COLOUR_UNCHANGED, {}, NO_RAMP, size, sizeRate, angle, angleRate};
}

// The index of a row is the template argument of effectKernel and the number given to VRDX_EFFECT,
// so rows cannot be reordered or inserted without renumbering the EFFECTS table.
constexpr Rules RULES[EFFECT_COUNT] = {
    // ashes
    rate(EFFECT_LAYOUT_A, MOTION_MOVE, {0, 0, 0, -0.1f}, SIZE_RATE_THEN_FLOOR, -0.1f, ANGLE_UNCHANGED, 0),
    // bat_charge_up
    ramp(EFFECT_LAYOUT_A, MOTION_MOVE,
         {1.0f, {{1, 1, 1, 0}, {0.7f, 0.7f, 0.7f, 1}, {0.4f, 0.4f, 0.4f, 1}, {0, 0, 0, 0}}}, SIZE_RATE, 0.1f,
         ANGLE_RATE, 4),
    // bat_charged
    keep(EFFECT_LAYOUT_B, MOTION_NONE, SIZE_UNCHANGED, 0, ANGLE_RATE, 4),
    // blood_particle_cloud
    rate(EFFECT_LAYOUT_B, MOTION_NONE, {0, 0, 0, -3}, SIZE_RATE, 10, ANGLE_UNCHANGED, 0),
    // blood_particles
    rate(EFFECT_LAYOUT_A, MOTION_FALL, FADE, SIZE_RATE, -0.2f, ANGLE_UNCHANGED, 0),
    // blood_spittle
    rate(EFFECT_LAYOUT_A, MOTION_FALL, FADE, SIZE_RATE, -0.1f, ANGLE_UNCHANGED, 0),
    // blood_splat
    rate(EFFECT_LAYOUT_B, MOTION_NONE, {0, 0, 0, -3}, SIZE_RATE, 7.5f, ANGLE_UNCHANGED, 0),
    // blood_spurt_back
    rate(EFFECT_LAYOUT_A, MOTION_FALL, FADE, SIZE_RATE, -0.1f, ANGLE_UNCHANGED, 0),
    // brain_gun_sparkle
    ramp(EFFECT_LAYOUT_A, MOTION_MOVE, SPARKLE_RAMP, SIZE_RATE, 0.25f, ANGLE_RATE, 4),
    // vorur_blood_cloud
    rate(EFFECT_LAYOUT_B, MOTION_NONE, {0, 0, 0, -3}, SIZE_RATE, 10, ANGLE_UNCHANGED, 0),
    // vorur_spawn_ring
    rate(EFFECT_LAYOUT_C, MOTION_RING, FADE, SIZE_RATE, 2, ANGLE_UNCHANGED, 0),
    // bullet_impact
    rate(EFFECT_LAYOUT_A, MOTION_FALL, {-1, -1, -1, -1}, SIZE_RATE_THEN_FLOOR, -0.1f, ANGLE_UNCHANGED, 0),
    // exhaust_gas
    rate(EFFECT_LAYOUT_A, MOTION_MOVE, FADE, SIZE_RATE, 1, ANGLE_RATE, 6),
    // explosion_flaming_trail: the floor comes before the rate, so the size can end below 0
    ramp(EFFECT_LAYOUT_D, MOTION_MOVE,
         {2.0f, {{0, 0, 0, 0}, {1, 1, 1, 0.25f}, {1, 1, 1, 1}, {1, 1, 1, 0}}}, SIZE_FLOOR_THEN_RATE, -0.5f,
         ANGLE_SPIN, 0),
    // explosion_smoke
    ramp(EFFECT_LAYOUT_D, MOTION_MOVE,
         {1.0f, {{0, 0, 0, 0}, {1, 1, 1, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}}}, SIZE_RATE_THEN_FLOOR,
         2, ANGLE_SPIN, 0),
    // explosion_tendril
    ramp(EFFECT_LAYOUT_E, MOTION_MOVE,
         {0.5f, {{0, 0, 0, 0}, {1, 1, 1, 0.1f}, {0.5f, 0.5f, 0.5f, 0.4f}, {0, 0, 0, 0.8f}}},
         SIZE_RATE_THEN_FLOOR, 0.4f, ANGLE_SPIN, 0),
    // flies
    keep(EFFECT_LAYOUT_A, MOTION_MOVE_TWICE, SIZE_UNCHANGED, 0, ANGLE_RATE, 8),
    // gun_smoke_puff
    ramp(EFFECT_LAYOUT_A, MOTION_MOVE, SPARKLE_RAMP, SIZE_RATE, 1, ANGLE_RATE, 4),
    // kick_up_dust
    rate(EFFECT_LAYOUT_A, MOTION_MOVE, FADE, SIZE_RATE_THEN_FLOOR, -0.2f, ANGLE_RATE, 1),
    // lawnmower_mince
    rate(EFFECT_LAYOUT_A, MOTION_FALL, FADE, SIZE_RATE, 1.1f, ANGLE_RATE, 6),
    // pickup_pickup
    rate(EFFECT_LAYOUT_A, MOTION_FALL, {-1, -1, -1, -1}, SIZE_RATE, -0.3f, ANGLE_RATE, 6),
    // pickup_sparkle
    rate(EFFECT_LAYOUT_F, MOTION_MOVE, {-1, -0.5f, -0.8f, -1}, SIZE_RATE, 0.1f, ANGLE_UNCHANGED, 0),
    // rampage_glow
    ramp(EFFECT_LAYOUT_B, MOTION_NONE, GLOW_RAMP, SIZE_UNCHANGED, 0, ANGLE_RATE, 4),
    // rampage_steam
    ramp(EFFECT_LAYOUT_A, MOTION_MOVE_BOUNCE, STEAM_RAMP, SIZE_RATE, -0.2f, ANGLE_RATE, 1),
    // spawn_dirt_clouds
    rate(EFFECT_LAYOUT_A, MOTION_FALL_BOUNCE, FADE, SIZE_RATE_THEN_FLOOR, -0.2f, ANGLE_UNCHANGED, 0),
    // spawn_dirt_gravel
    ramp(EFFECT_LAYOUT_A, MOTION_FALL_BOUNCE,
         {0.66f, {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}}}, SIZE_UNCHANGED, 0,
         ANGLE_RATE, 1),
    // speed_trail
    ramp(EFFECT_LAYOUT_B, MOTION_NONE,
         {1.0f, {{0, 0, 0, 0}, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 0.2f}}},
         SIZE_UNCHANGED, 0, ANGLE_RATE, 8),
    // superzombie_blood_fountain
    rate(EFFECT_LAYOUT_A, MOTION_FOUNTAIN, FADE, SIZE_RATE, 0.8f, ANGLE_RATE, 3),
    // zombie_attack_feedback
    ramp(EFFECT_LAYOUT_B, MOTION_NONE, GLOW_RAMP, SIZE_UNCHANGED, 0, ANGLE_RATE, 4),
    // zombie_gas_cloud
    ramp(EFFECT_LAYOUT_A, MOTION_MOVE_BOUNCE, STEAM_RAMP, SIZE_RATE, -0.2f, ANGLE_RATE, 1),
};

// ---------------------------------------------------------------------------------------------------------
// The skeleton
// ---------------------------------------------------------------------------------------------------------

// One of the 256 values -1, -127/128, ..., 127/128.
inline float spread(PRandomStream& random) { return (float)((random.next15() & 255) - 128) * 0.0078125f; }

// Draws z first and x last, in separate statements so that the order is fixed; another order would
// give other particles for the same seed. A component whose range is 0 still uses up its draw.
// With base 5, range 2 and a draw of -0.5 the result is 4.
inline void spreadVector(PRandomStream& random, const float base[3], const float range[3], float out[3]) {
    const float z = spread(random);
    const float y = spread(random);
    const float x = spread(random);
    out[0] = base[0] + range[0] * x;
    out[1] = base[1] + range[1] * y;
    out[2] = base[2] + range[2] * z;
}

// Working copy of one particle. The kernel gathers it from seven separate streams, changes it and
// scatters it back, so the rules below need not know the stream strides.
struct Particle {
    float position[3];
    float lifetime;
    float velocity[3];
    float size;
    float colour[4];
    float angle;
    float angularVelocity;
};

} // namespace

// Scales the direction (x, y, z) to the given speed: (0.5, 0, 0) at speed 10 has squared length
// 0.25 and scale 2, giving (10, 0, 0).
void ringVelocity(float x, float y, float z, float speed, float out[3]) {
    const float lengthSquared = x * x + y * y + z * z;
    // Written as a negated comparison so that NaN takes this branch as well as zero. Three draws
    // of 0 are possible, and without the fallback along x they would divide by zero.
    if (!(lengthSquared > 0.0f)) {
        out[0] = speed;
        out[1] = 0.0f;
        out[2] = 0.0f;
        return;
    }
    const float scale = 1.0f / std::sqrt(lengthSquared);
    out[0] = x * scale * speed;
    out[1] = y * scale * speed;
    out[2] = z * scale * speed;
}

namespace {

// Overwrites every field of p, so nothing of the particle that died in the slot survives. The
// draws come in a fixed order: position, lifetime, velocity, angle, angular velocity, each only
// where the layout has a spread. Layout A thus takes four draws per particle and layout F seven.
inline void emit(PRandomStream& random, const LayoutShape& shape, const Emission& e, Particle& p) {
    if (shape.positionSpread) {
        spreadVector(random, e.position, e.positionSpread, p.position);
    } else {
        std::memcpy(p.position, e.position, sizeof(p.position));
    }
    p.lifetime = shape.lifetimeSpread ? e.lifetime + e.lifetimeSpread * spread(random) : e.lifetime;
    if (shape.velocity == VELOCITY_SPREAD) {
        spreadVector(random, e.velocity, e.velocitySpread, p.velocity);
    } else if (shape.velocity == VELOCITY_RING) {
        const float z = spread(random);
        const float y = spread(random);
        const float x = spread(random);
        // The direction keeps its y part here. MOTION_RING clears it at the particle's first
        // update, after that update's move.
        ringVelocity(x, y, z, e.velocity[0], p.velocity);
    } else {
        std::memcpy(p.velocity, e.velocity, sizeof(p.velocity));
    }
    p.size = e.size;
    std::memcpy(p.colour, e.colour, sizeof(p.colour));
    p.angle = shape.angleSpread ? e.angle + e.angleSpread * spread(random) : e.angle;
    // Drawn even where the spread is 0, so each emission advances the random stream at least once.
    p.angularVelocity = e.angularVelocity + e.angularVelocitySpread * spread(random);
}

inline void move(Particle& p, float dt) {
    for (uint32_t c = 0; c < 3; c++) {
        p.position[c] += p.velocity[c] * dt;
    }
}

// Force is applied directly as an acceleration; no mass enters.
inline void accelerate(Particle& p, const PEffectBlockHeader& h) {
    for (uint32_t c = 0; c < 3; c++) {
        p.velocity[c] += h.force[c] * h.dt;
    }
}

// Projection on the plane's normal, without the offset. Callers compare it with plane[3], so a
// position lies behind the plane when the result is smaller than that.
inline float planeDot(const PEffectBlockHeader& h, const float v[3]) {
    return h.plane[0] * v[0] + h.plane[1] * v[1] + h.plane[2] * v[2];
}

// The effect is a template argument and its row a constant, so the compiler can resolve the
// switches below and keep just one effect's path in each kernel. The caller has already lowered
// the lifetime and calls this only when it is 0 or more.
template <uint32_t N>
inline void applyRules(Particle& p, const PEffectBlockHeader& h) {
    constexpr const Rules& R = RULES[N];
    const float dt = h.dt;
    switch (R.motion) {
    case MOTION_NONE:
        break;
    case MOTION_MOVE:
        move(p, dt);
        break;
    case MOTION_MOVE_TWICE:
        move(p, dt);
        move(p, dt);
        break;
    case MOTION_FALL:
        // The move comes before the acceleration, so it uses the old velocity. With velocity 4,
        // force -10 and dt 0.1 the position gains 0.4 and the velocity becomes 3; MOTION_FOUNTAIN
        // then moves a further 0.3 with that new velocity.
        move(p, dt);
        accelerate(p, h);
        break;
    case MOTION_FOUNTAIN:
        move(p, dt);
        accelerate(p, h);
        move(p, dt);
        break;
    case MOTION_RING:
        move(p, dt);
        // Because fmax returns the other operand when one is NaN, a NaN component comes out as
        // -10000 and does not spread into later positions.
        p.velocity[0] = std::fmin(std::fmax(p.velocity[0], -10000.0f), 10000.0f);
        p.velocity[1] = 0.0f;
        p.velocity[2] = std::fmin(std::fmax(p.velocity[2], -10000.0f), 10000.0f);
        break;
    case MOTION_FALL_BOUNCE: {
        move(p, dt);
        accelerate(p, h);
        const float toward = planeDot(h, p.velocity);
        // Both conditions are needed: the position is not corrected, so a particle may still be
        // behind the plane at the next update, and without the test on toward its outgoing
        // velocity would be turned back in.
        if (planeDot(h, p.position) < h.plane[3] && toward < 0.0f) {
            // For a unit normal this reverses the part of the velocity along it and scales that by
            // the restitution. With toward = -4 and restitution 0.5, push is -6 and the normal
            // speed becomes -4 + 6 = 2; the part along the plane is unchanged.
            const float push = (1.0f + h.restitution) * toward;
            for (uint32_t c = 0; c < 3; c++) {
                p.velocity[c] -= push * h.plane[c];
            }
        }
        break;
    }
    case MOTION_MOVE_BOUNCE: {
        move(p, dt);
        const float s = planeDot(h, p.position);
        if (s < h.plane[3] && s < 0.0f) {
            // Here the position is pushed back and the velocity stays as it is. With a unit
            // normal, plane[3] = 0, s = -0.2 and restitution 0.5, push is -0.3 and the particle
            // ends 0.1 in front.
            const float push = (1.0f + h.restitution) * s;
            for (uint32_t c = 0; c < 3; c++) {
                p.position[c] -= push * h.plane[c];
            }
        }
        break;
    }
    }
    switch (R.size) {
    case SIZE_UNCHANGED:
        break;
    case SIZE_RATE:
        p.size += R.sizeRate * dt;
        break;
    case SIZE_RATE_THEN_FLOOR:
        p.size += R.sizeRate * dt;
        p.size = p.size <= 0.0f ? 0.0f : p.size;
        break;
    case SIZE_FLOOR_THEN_RATE:
        // The floor acts on the size from the previous update. A size of 0.01 at rate -0.5 and dt
        // 0.1 ends at -0.04; the next update lifts it to 0 and then leaves -0.05.
        p.size = p.size <= 0.0f ? 0.0f : p.size;
        p.size += R.sizeRate * dt;
        break;
    }
    if (R.colour == COLOUR_RATE) {
        for (uint32_t c = 0; c < 4; c++) {
            // Nothing is clamped, so a component can fall below 0 when the particle outlives its
            // fade.
            p.colour[c] += R.colourRate[c] * dt;
        }
    } else if (R.colour == COLOUR_RAMP) {
        const float scaled = R.ramp.k * p.lifetime;
        // The fractional part makes the curve repeat when k * lifetime exceeds 1. Lifetime is not
        // negative here and the k of each ramp is positive, so t stays at or above 0 and below 1.
        const float t = scaled - std::trunc(scaled);
        const float u = 1.0f - t;
        // Bernstein weights, which sum to 1. For k = 4 and lifetime 0.2, t is 0.8 and the weights
        // are 0.008, 0.096, 0.384 and 0.512. The blend replaces the colour outright, so the
        // emitted colour of a ramp effect shows only until its first update.
        const float w0 = u * u * u;
        const float w1 = 3.0f * t * u * u;
        const float w2 = 3.0f * t * t * u;
        const float w3 = t * t * t;
        for (uint32_t c = 0; c < 4; c++) {
            p.colour[c] = R.ramp.c[0][c] * w0 + R.ramp.c[1][c] * w1 + R.ramp.c[2][c] * w2 + R.ramp.c[3][c] * w3;
        }
    }
    if (R.angle == ANGLE_RATE) {
        p.angle += R.angleRate * dt;
    } else if (R.angle == ANGLE_SPIN) {
        p.angle += p.angularVelocity * dt;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Default emission values
// ---------------------------------------------------------------------------------------------------------

struct Value {
    float base[4] = {};
    float spread[4] = {};
};
// Indexed by stream, then 0 for base or 1 for spread, then component, as the arguments of the
// walkLayout callback are.
typedef float Values[EFFECT_STREAM_COUNT][2][4];

constexpr void put(Values& v, uint32_t stream, const Value& value) {
    for (uint32_t c = 0; c < 4; c++) {
        v[stream][0][c] = value.base[c];
        v[stream][1][c] = value.spread[c];
    }
}

// The columns of a row in EFFECTS. Lifetime, size and colour have no spread here; effect stores
// zeros for those.
struct Defaults {
    Value position;
    float lifetime;
    Value velocity;
    float size;
    float colour[4];
    Value angle;
    Value angularVelocity;
};

constexpr PEffect effect(const char* name, const char* modifierName, PModifierKernel kernel, PEffectLayout layout,
                         const Defaults& d) {
    PEffect e = {name, modifierName, layout, kernel, {}};
    put(e.defaults, EFFECT_POSITION, d.position);
    put(e.defaults, EFFECT_LIFETIME, {{d.lifetime, 0, 0, 0}, {}});
    put(e.defaults, EFFECT_VELOCITY, d.velocity);
    put(e.defaults, EFFECT_SIZE, {{d.size, 0, 0, 0}, {}});
    put(e.defaults, EFFECT_COLOR, {{d.colour[0], d.colour[1], d.colour[2], d.colour[3]}, {}});
    put(e.defaults, EFFECT_ANGLE, d.angle);
    put(e.defaults, EFFECT_ANGULAR_VELOCITY, d.angularVelocity);
    return e;
}

// Takes both names from one token, and the kernel and the layout from one number, so that a row
// cannot pair a kernel with the block layout of another effect.
#define VRDX_EFFECT(n, name, ...) effect(#name, #name "Modifier", effectKernel<n>, RULES[n].layout, {__VA_ARGS__})

} // namespace

template <uint32_t N>
void effectKernel(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                  const PModifierKernelContext* context) {
    constexpr const Rules& R = RULES[N];
    constexpr const LayoutShape& shape = LAYOUTS[R.layout];
    // Copied to a local, so budget and seed change in local variables and reach the block only at
    // the end.
    PEffectBlockHeader header;
    std::memcpy(&header, block, sizeof(header));
    const Emission emission = readEmission(shape, (const float*)block);
    uint32_t budget = header.budget;
    PRandomStream random(header.seed);

    float* state = (float*)context->state;
    float low[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    float high[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    // Only the chunk that starts at particle 0 begins with fresh bounds; later ones widen those
    // left in state. The fresh bounds are inverted, low above high, and stay so when no particle
    // is alive, which is how an empty result can be told.
    if (context->first != 0) {
        std::memcpy(low, state, sizeof(low));
        std::memcpy(high, state + 4, sizeof(high));
    }

    const float* inPosition = (const float*)inputs[EFFECT_POSITION];
    const float* inLifetime = (const float*)inputs[EFFECT_LIFETIME];
    const float* inVelocity = (const float*)inputs[EFFECT_VELOCITY];
    const float* inSize = (const float*)inputs[EFFECT_SIZE];
    const float* inColour = (const float*)inputs[EFFECT_COLOR];
    const float* inAngle = (const float*)inputs[EFFECT_ANGLE];
    const float* inSpin = (const float*)inputs[EFFECT_ANGULAR_VELOCITY];
    float* outPosition = (float*)outputs[EFFECT_POSITION];
    float* outLifetime = (float*)outputs[EFFECT_LIFETIME];
    float* outVelocity = (float*)outputs[EFFECT_VELOCITY];
    float* outSize = (float*)outputs[EFFECT_SIZE];
    float* outColour = (float*)outputs[EFFECT_COLOR];
    float* outAngle = (float*)outputs[EFFECT_ANGLE];
    float* outSpin = (float*)outputs[EFFECT_ANGULAR_VELOCITY];

    for (uint32_t i = 0; i < count; i++) {
        // The whole particle is read before any of it is written, so an output stream may be the
        // same array as its input.
        Particle p;
        std::memcpy(p.position, inPosition + 3 * i, sizeof(p.position));
        p.lifetime = inLifetime[i];
        std::memcpy(p.velocity, inVelocity + 3 * i, sizeof(p.velocity));
        p.size = inSize[i];
        std::memcpy(p.colour, inColour + 4 * i, sizeof(p.colour));
        p.angle = inAngle[i];
        p.angularVelocity = inSpin[i];

        p.lifetime -= header.dt;
        // A slot already dead holds 0 and drops below 0 for any positive dt, which makes it a
        // candidate for emission. With dt = 0 it stays at 0 and takes the rules, so nothing is
        // emitted in such a step.
        if (p.lifetime >= 0.0f) {
            applyRules<N>(p, header);
        } else {
            p.lifetime = 0.0f;
            // Slots are filled in index order: with a budget of 2 and three expired slots, the
            // first two emit and the third is written with lifetime 0 and its other values
            // unchanged. A new particle skips the rules until the next update and so appears
            // exactly where it was emitted.
            if (budget > 0) {
                budget--;
                emit(random, shape, emission, p);
            }
        }
        // Tested after emission, so new particles count towards the bounds and dead ones, whose
        // old positions are still in the stream, do not.
        if (p.lifetime > 0.0f) {
            for (uint32_t c = 0; c < 3; c++) {
                low[c] = p.position[c] < low[c] ? p.position[c] : low[c];
                high[c] = p.position[c] > high[c] ? p.position[c] : high[c];
            }
        }

        std::memcpy(outPosition + 3 * i, p.position, sizeof(p.position));
        outLifetime[i] = p.lifetime;
        std::memcpy(outVelocity + 3 * i, p.velocity, sizeof(p.velocity));
        outSize[i] = p.size;
        std::memcpy(outColour + 4 * i, p.colour, sizeof(p.colour));
        outAngle[i] = p.angle;
        outSpin[i] = p.angularVelocity;
    }

    // The low corner goes to floats 0 to 2 and the high corner to floats 4 to 6; floats 3 and 7
    // are not touched.
    std::memcpy(state, low, sizeof(low));
    std::memcpy(state + 4, high, sizeof(high));
    // The next chunk of this frame emits only what is left and goes on drawing where this one stopped: the
    // job that runs the chunks owns the block.
    const uint32_t seed = random.nextSeed();
    // Writes through the const block pointer on purpose. Words 7 and 9 must remain the places of
    // seed and budget in PEffectBlockHeader.
    std::memcpy((uint32_t*)block + 7, &seed, sizeof(seed));
    std::memcpy((uint32_t*)block + 9, &budget, sizeof(budget));
}

// The template's body exists only here, so each index from 0 to 29 is instantiated explicitly for
// code elsewhere that names a kernel. A new effect needs its number added to this list.
#define VRDX_INSTANTIATE(n)                                                                                    \
    template void effectKernel<n>(const void*, uint32_t, const void* const*, void* const*,                      \
                                  const PModifierKernelContext*);
VRDX_INSTANTIATE(0) VRDX_INSTANTIATE(1) VRDX_INSTANTIATE(2) VRDX_INSTANTIATE(3) VRDX_INSTANTIATE(4)
VRDX_INSTANTIATE(5) VRDX_INSTANTIATE(6) VRDX_INSTANTIATE(7) VRDX_INSTANTIATE(8) VRDX_INSTANTIATE(9)
VRDX_INSTANTIATE(10) VRDX_INSTANTIATE(11) VRDX_INSTANTIATE(12) VRDX_INSTANTIATE(13) VRDX_INSTANTIATE(14)
VRDX_INSTANTIATE(15) VRDX_INSTANTIATE(16) VRDX_INSTANTIATE(17) VRDX_INSTANTIATE(18) VRDX_INSTANTIATE(19)
VRDX_INSTANTIATE(20) VRDX_INSTANTIATE(21) VRDX_INSTANTIATE(22) VRDX_INSTANTIATE(23) VRDX_INSTANTIATE(24)
VRDX_INSTANTIATE(25) VRDX_INSTANTIATE(26) VRDX_INSTANTIATE(27) VRDX_INSTANTIATE(28) VRDX_INSTANTIATE(29)
#undef VRDX_INSTANTIATE


// Each row: position, lifetime, velocity, size, colour, angle, angular velocity; {base}, {spread}.
constinit const PEffect EFFECTS[EFFECT_COUNT] = {
    VRDX_EFFECT(0, ashes, {}, 2, {{0, 0, 5}, {0.3f, 0.3f, 2}}, 0.1f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(1, bat_charge_up, {}, 1, {{0, 0, 5}}, 0.1f, {0, 0, 0, 0}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(2, bat_charged, {}, 0.25f, {}, 0.8f, {0.1f, 0.1f, 0.1f, 0.1f}, {{0}}, {{2}}),
    VRDX_EFFECT(3, blood_particle_cloud, {}, 1, {}, 0.02f, {1, 1, 1, 1}, {{0}}, {{0}}),
    VRDX_EFFECT(4, blood_particles, {}, 0.8f, {{5, 0, 0}, {1, 1, 1}}, 0.4f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(5, blood_spittle, {}, 0.8f, {{0, 0, 0}, {2, 2, 2}}, 0.2f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(6, blood_splat, {}, 1, {}, 0.02f, {1, 1, 1, 1}, {{0}}, {{0}}),
    VRDX_EFFECT(7, blood_spurt_back, {}, 0.6f, {{0, 0, 8}, {1, 1, 1}}, 0.25f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(8, brain_gun_sparkle, {}, 0.8f, {{0, 0.5f, 0}, {0.1f, 0.1f, 0.1f}}, 0.15f, {1, 1, 1, 1}, {{1}},
                {{2}, {8}}),
    VRDX_EFFECT(9, vorur_blood_cloud, {}, 0.5f, {}, 0.03f, {1, 1, 1, 1}, {{0}}, {{0}}),
    VRDX_EFFECT(10, vorur_spawn_ring, {{10, 1, 0}}, 0.8f, {{10, 0, 0}}, 1, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(11, bullet_impact, {}, 0.8f, {{0, 0, 0}, {1, 1, 10}}, 0.12f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(12, exhaust_gas, {}, 0.8f, {{0, 8, 0}, {1, 1, 1}}, 0.4f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(13, explosion_flaming_trail, {}, 0.5f, {}, 1, {0, 0, 0, 0}, {{4}}, {{-1.5f}, {2}}),
    VRDX_EFFECT(14, explosion_smoke, {}, 1, {}, 0.5f, {0, 0, 0, 0}, {{4}}, {{-3}, {3}}),
    VRDX_EFFECT(15, explosion_tendril, {}, 2, {}, 0.18f, {0, 0, 0, 0}, {{4}, {100}}, {{-0.5f}, {1}}),
    VRDX_EFFECT(16, flies, {}, 2, {{0, 0, 0}, {0.08f, 0.08f, 0.08f}}, 0.1f, {1, 1, 1, 0.6f}, {{0}}, {{0}, {20}}),
    VRDX_EFFECT(17, gun_smoke_puff, {}, 0.8f, {{0, 0.5f, 0}, {0.1f, 0.1f, 0.1f}}, 0.2f, {1, 1, 1, 1}, {{1}},
                {{2}, {8}}),
    VRDX_EFFECT(18, kick_up_dust, {{0, 1, 0}}, 0.8f, {{0, 2, 2}, {1, 1, 1}}, 0.5f, {1, 1, 1, 0.5f}, {{1}},
                {{2}, {10}}),
    VRDX_EFFECT(19, lawnmower_mince, {}, 0.8f, {{0, 5, 8}, {1, 1, 1}}, 0.15f, {1, 1, 1, 1}, {{1}}, {{2}, {12}}),
    VRDX_EFFECT(20, pickup_pickup, {}, 0.8f, {{0, 4, 0}, {4, 4, 4}}, 0.35f, {1, 1, 1, 1}, {{1}}, {{2}, {4}}),
    VRDX_EFFECT(21, pickup_sparkle, {{0, 0.5f, 0}, {0.7f, 0, 0.7f}}, 2, {{0, 2, 0}, {0, 0.1f, 0}}, 0,
                {1, 1, 1, 1}, {{0}}, {{2}, {4}}),
    VRDX_EFFECT(22, rampage_glow, {}, 0.25f, {}, 1, {0, 0, 0, 0}, {{0}}, {{2}}),
    VRDX_EFFECT(23, rampage_steam, {{0, 0.2f, 0}}, 1, {{0, 0.5f, 0}, {0.4f, 0, 0.4f}}, 1,
                {0.1f, 0.1f, 0.1f, 0.1f}, {{0}}, {{20}, {20}}),
    VRDX_EFFECT(24, spawn_dirt_clouds, {{0, 1, 0}}, 0.8f, {{0, 3, 0}, {2.5f, 1, 2.5f}}, 1, {1, 1, 1, 1}, {{1}},
                {{2}, {4}}),
    VRDX_EFFECT(25, spawn_dirt_gravel, {{0, 0.2f, 0}}, 1.5f, {{0, 4, 0}, {2, 1, 2}}, 0.05f, {1, 1, 1, 1}, {{0}},
                {{20}, {20}}),
    VRDX_EFFECT(26, speed_trail, {}, 1, {}, 0.1f, {0, 0, 0, 0}, {{0}}, {{3}}),
    VRDX_EFFECT(27, superzombie_blood_fountain, {{0, 1, 0}}, 1, {{0, 9, 0}, {1.5f, 0.1f, 1.5f}}, 0.2f,
                {1, 1, 1, 1}, {{2}}, {{2}, {1}}),
    VRDX_EFFECT(28, zombie_attack_feedback, {}, 0.25f, {}, 0.8f, {0, 0, 0, 0}, {{0}}, {{2}}),
    VRDX_EFFECT(29, zombie_gas_cloud, {{0, 0.2f, 0}}, 1, {{0, 0.5f, 0}, {0.4f, 0, 0.4f}}, 1,
                {0.1f, 0.1f, 0.1f, 0.1f}, {{0}}, {{20}, {20}}),
};

#undef VRDX_EFFECT

// Matches the plain effect name, not the one ending in Modifier. A null or unknown name gives a
// null pointer.
const PEffect* findEffect(const char* name) {
    for (const PEffect& e : EFFECTS) {
        if (name != nullptr && std::strcmp(e.name, name) == 0) {
            return &e;
        }
    }
    return nullptr;
}

uint32_t getEffectBlockSize(PEffectLayout layout) { return layoutWords(LAYOUTS[layout]) * 4; }

// The block must have room for getEffectBlockSize(layout) bytes. With null settings, plane, force,
// restitution and all emission values are zero, so anything emitted gets lifetime 0 and counts as
// dead.
void writeEffectBlock(PEffectLayout layout, const PEffectSettings* settings, float dt, uint32_t budget,
                      void* block, uint32_t seed) {
    const uint32_t size = getEffectBlockSize(layout);
    std::memset(block, 0, size);
    PEffectBlockHeader header = {};
    if (settings != nullptr) {
        std::memcpy(header.plane, settings->plane, sizeof(header.plane));
        std::memcpy(header.force, settings->force, sizeof(header.force));
        header.restitution = settings->restitution;
        float* words = (float*)block;
        uint32_t w = 11;
        // Spreads that the layout lacks are simply not visited, so values set for them have no
        // effect.
        walkLayout(LAYOUTS[layout], [&](uint32_t stream, uint32_t value, uint32_t c) {
            words[w++] = settings->values[stream][value][c];
        });
    }
    header.dt = dt;
    header.budget = budget;
    header.seed = seed;
    std::memcpy(block, &header, sizeof(header));
}

// ---------------------------------------------------------------------------------------------------------
// The depth sort
// ---------------------------------------------------------------------------------------------------------

namespace {

// Kept to 8 bytes because the keys are built in half of the colour output, which has 16 bytes per
// particle.
struct SortKey {
    float depth;
    uint32_t index;
};
static_assert(sizeof(SortKey) == 8);

// Quicksort with the first key of each range as its pivot; the smaller side is sorted first and the larger
// waits on a fixed stack, so the stack never holds more than one range per halving.
void sortKeys(SortKey* keys, uint32_t count) {
    struct Range {
        uint32_t low;
        uint32_t high; // one past the end
    };
    // What is pushed is the larger side, and work goes on with less than half of the range; a
    // 32-bit count can be halved at most 32 times, so 64 entries suffice.
    Range stack[64];
    uint32_t depth = 0;
    Range range = {0, count};
    for (;;) {
        if (range.high - range.low < 2) {
            if (depth == 0) {
                return;
            }
            range = stack[--depth];
            continue;
        }
        // Keys below the pivot gather up to store, then the pivot is put there and left out of
        // both sides. Depths 3, 1, 4, 2 become 2, 1, 3, 4, leaving the ranges {0, 2} and {3, 4}.
        // Equal depths go to the right and need not keep their order.
        const SortKey pivot = keys[range.low];
        uint32_t store = range.low;
        for (uint32_t i = range.low + 1; i < range.high; i++) {
            if (keys[i].depth < pivot.depth) {
                store++;
                const SortKey swap = keys[i];
                keys[i] = keys[store];
                keys[store] = swap;
            }
        }
        keys[range.low] = keys[store];
        keys[store] = pivot;
        const Range left = {range.low, store};
        const Range right = {store + 1, range.high};
        const bool leftSmaller = left.high - left.low < right.high - right.low;
        stack[depth++] = leftSmaller ? right : left;
        range = leftSmaller ? left : right;
    }
}

} // namespace

// Writes the particles in ascending order of their projection on the direction at the start of the
// block. Dead particles are sorted along with the living, so count stays the same. The outputs
// must not overlap the inputs, which are read at arbitrary indices while the outputs fill.
void sortParticlesByDepth(const void* block, uint32_t count, const void* const* inputs, void* const* outputs,
                          const PModifierKernelContext*) {
    float direction[3];
    std::memcpy(direction, block, sizeof(direction));
    const float* inPosition = (const float*)inputs[0];
    const float* inColour = (const float*)inputs[1];
    const float* inLifetime = (const float*)inputs[2];
    float* outPosition = (float*)outputs[0];
    uint8_t* outColour = (uint8_t*)outputs[1];
    float* outLifetime = (float*)outputs[2];

    // The keys take the colour output's upper half; colour k is written only after key k was read, and the
    // bytes it covers hold keys below k by then.
    uint8_t* keyBytes = outColour + (size_t)8 * count;
    for (uint32_t i = 0; i < count; i++) {
        const float* p = inPosition + 3 * i;
        const SortKey key = {p[0] * direction[0] + p[1] * direction[1] + p[2] * direction[2], i};
        std::memcpy(keyBytes + (size_t)8 * i, &key, sizeof(key));
    }
    // The keys are 4-byte aligned inside the float array, which is all SortKey needs.
    sortKeys((SortKey*)keyBytes, count);
    for (uint32_t k = 0; k < count; k++) {
        SortKey key;
        // The key has to be copied out before colour k is written. With count = 4 the keys occupy
        // bytes 32 to 63; colour 2 covers keys 0 and 1, and colour 3 covers keys 2 and 3, the
        // latter read just before.
        std::memcpy(&key, keyBytes + (size_t)8 * k, sizeof(key));
        std::memcpy(outPosition + 3 * k, inPosition + 3 * key.index, 3 * sizeof(float));
        outLifetime[k] = inLifetime[key.index];
        std::memcpy(outColour + (size_t)16 * k, inColour + 4 * key.index, 4 * sizeof(float));
    }
}

} // namespace VRDX
