#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

class PDatabase;
class PModifier;
class PModifierNetwork;
class PNode;
class PParticleEmitterNode;
class PParticleModifier;
class PRenderDataSource;
class PSegmentSet;
class PShaderInstance;
class PVisibleParticleEmitterNode;
class PVisibleRenderNode;
struct PModifierStream;

namespace Extra {

/*
===============================================================================

    Particle emitter construction

    One call builds a whole emitter under a parent node: the emitter node
    ("particleNode"), a network ("particleNetwork") whose entry 0 is the
    particle modifier and whose entries 1 on are the further modifiers, a
    segment set ("particleSegmentSet") of one source of maxParticles
    zero-filled (so dead) particles in one stream per input of the
    particle modifier, particle instances over it ("particleInstance") and
    their behaviours ("Behavior"), every name made unique in its database.

        createParticleEmitterNode            visible node, packets, quads
        createPointParticleEmitterNode       visible node, one block, point sprites
        createInstancedParticleEmitterNode   visible node, one block, the geometry
                                             source drawn once per particle
        createCulled...                      the same under a node culled by
                                             the particles' box

    Network wiring: each input of entry i + 1 is fed by the nearest earlier
    entry with an output of its render data type (within that entry the
    last such output); inputs nothing feeds become network inputs, the
    particle streams.

    Packets: ceil(max / size) packets in one list, all of packetSize but
    the last, which holds max mod size when that is not 0. A stream whose
    bytes per element x packetSize miss a multiple of 16 prints

        "Warning : Particle stream packet size (%d) for %s is not multiple
         of 16.\n"

    (the byte count and the data type's name) and the build goes on. A
    packet size of 0 answers PE_INVALID_VALUE. The streams' data blocks
    keep their own copy (automatic binding off).

    A failure after the node was made answers null with the code in out
    and leaves what was made before in the database (the node stays under
    its parent), including a failure to give the instances behaviours.

        PVisibleParticleEmitterNode* emitter = Extra::createParticleEmitterNode(
            database, &ashesModifier, &quads, 1, 0, root, 64, 16, material, &result);
        emitter->setEmissionRate(30.0f);

===============================================================================
*/

PVisibleParticleEmitterNode* createParticleEmitterNode(PDatabase* database, const PParticleModifier* particleModifier,
                                                       const PModifier* const* modifiers, uint32_t modifierCount,
                                                       uint32_t streamingStrategy, PNode* parent,
                                                       uint32_t maxParticles, uint32_t packetSize,
                                                       PShaderInstance* shaderInstance, PResult* out);
PVisibleParticleEmitterNode* createPointParticleEmitterNode(PDatabase* database,
                                                            const PParticleModifier* particleModifier,
                                                            const PModifier* const* modifiers,
                                                            uint32_t modifierCount, uint32_t streamingStrategy,
                                                            PNode* parent, uint32_t maxParticles,
                                                            PShaderInstance* shaderInstance, PResult* out);
PVisibleParticleEmitterNode* createInstancedParticleEmitterNode(
    PDatabase* database, const PParticleModifier* particleModifier, const PModifier* const* modifiers,
    uint32_t modifierCount, uint32_t streamingStrategy, PRenderDataSource* geometrySource, PNode* parent,
    uint32_t maxParticles, PShaderInstance* shaderInstance, PResult* out);
PParticleEmitterNode* createCulledParticleEmitterNode(PDatabase* database, const PParticleModifier* particleModifier,
                                                      const PModifier* const* modifiers, uint32_t modifierCount,
                                                      uint32_t streamingStrategy, PNode* parent,
                                                      uint32_t maxParticles, uint32_t packetSize,
                                                      PShaderInstance* shaderInstance, PResult* out);
PParticleEmitterNode* createCulledPointParticleEmitterNode(PDatabase* database,
                                                           const PParticleModifier* particleModifier,
                                                           const PModifier* const* modifiers, uint32_t modifierCount,
                                                           uint32_t streamingStrategy, PNode* parent,
                                                           uint32_t maxParticles, PShaderInstance* shaderInstance,
                                                           PResult* out);
PParticleEmitterNode* createCulledInstancedParticleEmitterNode(
    PDatabase* database, const PParticleModifier* particleModifier, const PModifier* const* modifiers,
    uint32_t modifierCount, uint32_t streamingStrategy, PRenderDataSource* geometrySource, PNode* parent,
    uint32_t maxParticles, PShaderInstance* shaderInstance, PResult* out);

// The building blocks.

// A built network of modifierCount + 1 entries wired as above; null with the code (a network that does
// not build is deleted).
PModifierNetwork* createParticleNetwork(PDatabase* database, const PParticleModifier* particleModifier,
                                        const PModifier* const* modifiers, uint32_t modifierCount,
                                        uint32_t streamingStrategy, PResult* out);
// Connects each input of entry to (unless skipConnected and it is connected) to every output of entry from
// with its render data type, in order, so the last one stands; connections the network refuses are left
// open.
void connectModifierStreams(PModifierNetwork* network, uint32_t from, uint32_t to, bool skipConnected);
// A segment set of one source of maxParticles elements, one zero-filled stream per table entry (its render
// data type and element type), no indices; point sprites, or quads in packets.
PSegmentSet* createParticleSegmentSet(PDatabase* database, uint32_t streamCount, const PModifierStream* streams,
                                      uint32_t maxParticles, PResult* out);
PSegmentSet* createPacketedParticleSegmentSet(PDatabase* database, uint32_t streamCount,
                                              const PModifierStream* streams, uint32_t maxParticles,
                                              uint32_t packetSize, PResult* out);
// For every source of the set, in order, a particle instance at the front of the node's list with the
// source as its source and index source, then the network, then the shader instance.
PResult createParticleInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet, PShaderInstance* shaderInstance,
                                PModifierNetwork* network);
// The same with instanced-geometry instances: the particle source first, the geometry source second and as
// the index source.
PResult createInstancedParticleInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                         PRenderDataSource* geometrySource, PShaderInstance* shaderInstance,
                                         PModifierNetwork* network);

} // namespace Extra

} // namespace VRDX
