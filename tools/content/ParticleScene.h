#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"

namespace VRDX {
class PShaderGroup;
class PShaderInstance;
class PTexture;
} // namespace VRDX

namespace VRDX::Tools {

/*
===============================================================================

    ParticleScene

    A showcase of the particle effects, written as scenes/emitters.vrdx:
    a camera at z = 10 looking down -z and a row of emitters along x, each
    made by the engine's emitter builder from an effect modifier (the
    tendrils with their sort modifier) and the quad kernel, 64 particles
    in packets of 16, drawn by the game's particle programs
    (QUADPARTICLERENDERVERT.CGV, PARTICLERENDERFRAG.CGF) with a particle
    sprite, each emitting at a rate of its own. Particles step with the
    engine-wide animation time, so the scene plays wherever that time
    moves on (the sample viewer's Animate).

    The material helpers are the way the game draws particles: a shader
    group of the two programs with depth writes off, blending (alpha:
    source alpha over one minus source alpha; additive: source alpha and
    one), the alpha test, back faces culled and alpha not written; a
    material of it whose "diffuse" is the sprite.

        PShaderGroup* group = ParticleScene::addShaderGroup(database, "additive", ParticleScene::ADDITIVE);
        PShaderInstance* material = ParticleScene::addMaterial(database, "sparkle", group, texture);

===============================================================================
*/
class ParticleScene {
public:
    enum Blend : uint32_t { ALPHA, ADDITIVE, ONE_ONE };

    struct Emitter {
        const char* id;           // the node's name after building
        const char* effect;       // "ashes"
        bool sorted;              // the effect's sort modifier before the quads
        const char* sprite;       // a ParticleTextures name
        Blend blend;
        float x;                  // the node's place along the row (y -1)
        float rate;               // particles per second
    };
    static constexpr uint32_t EMITTER_COUNT = 5;
    static const Emitter EMITTERS[EMITTER_COUNT];
    static constexpr uint32_t PARTICLES = 64;
    static constexpr uint32_t PACKET_SIZE = 16;

    static PShaderGroup* addShaderGroup(PDatabase* database, const char* id, Blend blend);
    static PShaderInstance* addMaterial(PDatabase* database, const char* id, PShaderGroup* group, PTexture* texture);

    // False, with the failure printed, when the scene could not be built or saved.
    static bool write(const std::string& root, int* fileCount);
};

} // namespace VRDX::Tools
