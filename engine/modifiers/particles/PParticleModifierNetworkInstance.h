#pragma once

#include <cstdint>

#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX {

class PParticleModifierBehavior;

/*
===============================================================================

    PParticleModifierNetworkInstance

    A modifier network instance whose network starts with a particle
    modifier and whose source holds the particle streams, written back in
    place every frame. Beside its base it keeps what turns a stateless
    kernel into a particle system:

        lastTime             the engine-wide animation time of its last
                             step (0: never stepped)
        emissionAccumulator  particles owed but not yet emitted; only the
                             fraction below 1 stays after each frame
        behavior             the emitter's tunable values, owned
        random stream        where the seeds of its frames' draws come
                             from (takeRandomSeed), started from its
                             name's hash the first time, or from
                             setRandomSeed; so a frame's particles do not
                             depend on the worker that runs them
        position bounds      the particles' bounding box, which the
                             particle kernel keeps in the modifier state

    The particle modifier's prepare callback steps the clock
    (advanceTime), adds rate x dt to the accumulator (accumulateEmission)
    and takes the whole particles to emit (takeWholeEmissionCount).

    The bounds live inside modifierState, which is made again whenever
    the network or a load changes it: the instance remembers their offset
    (findPositionBounds, after every compile, load check and network
    change) and getPositionBounds answers the place in the current block.

    A behaviour reaches an instance through setBehavior, as the element
    that follows the instance's own content in a scene file, or as user
    data of the instance (moved out by postLoadCheck). The instance is its
    owner: it saves the behaviour inside its own element, copies it into
    the copy's database and deletes it. An element of another type where
    the behaviour may stand prints

        "PParticleModifierNetworkInstance::load : Expected
         PParticleModifierBehavior, found %s\n"

    and stays in the database unattached.

    Scene files: "PARTICLEMODIFIERNETWORKINSTANCE" under
    "MODIFIERNETWORKINSTANCE", no attributes of its own.

    Main thread only, like its base; the kernel writes the bounds on a
    worker thread while the instance processes.

===============================================================================
*/
class PParticleModifierNetworkInstance : public PModifierNetworkInstance {
public:
    PParticleModifierNetworkInstance(PDatabase* database, const char* id) : PModifierNetworkInstance(database, id) {}
    ~PParticleModifierNetworkInstance() override; // deletes the behaviour

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult postLoadCheck() override;
    PResult rebuild() override; // compile, then findPositionBounds
    PResult setNetwork(PModifierNetwork* network, bool resetBindings) override;

    // dt = now - lastTime when lastTime > 0 (NaN counts as not), else 0; lastTime = now.
    float advanceTime(float now);
    // The whole particles in the accumulator, taken out of it. Below 1 (NaN, negative) gives 0; a NaN
    // accumulator starts again from 0.
    uint32_t takeWholeEmissionCount();
    void accumulateEmission(float particles) { emissionAccumulator += particles; }
    float getLastTime() const { return lastTime; }
    void setLastTime(float time) { lastTime = time; }
    float getEmissionAccumulator() const { return emissionAccumulator; }
    void setEmissionAccumulator(float value) { emissionAccumulator = value; }
    // The seed of one frame's draws, the next from the instance's own stream (30 bits).
    uint32_t takeRandomSeed();
    // Restarts the stream; until this or the first takeRandomSeed it starts from the name's hash.
    void setRandomSeed(uint32_t seed);

    // Attaches a behaviour (null detaches), deleting the one before. The instance becomes the behaviour's
    // owner when both are in one database and that makes no cycle. The behaviour attached already: 0 and
    // nothing changes.
    PResult setBehavior(PParticleModifierBehavior* behavior);
    PParticleModifierBehavior* getBehavior() const { return behavior; }

    // The minimum and maximum corner the particle kernel keeps; null without.
    PVector3* getPositionBounds() const;
    // The state slice of network entry entry; null without state or for an entry past the network.
    void* getModifierState(uint32_t entry) const;
    using PModifierNetworkInstance::getModifierState;
    // Finds the bounds: the last particle modifier of the network with a state slice and a bounds binding
    // {index 0, "ParticlePosition"}.
    void findPositionBounds();

    // lastTime = time, then every particle dead: waits for a process in flight and zeroes the first
    // source's "ParticleLifetime" stream.
    void resetParticles(float time);

    static PElementType staticType; // "PARTICLEMODIFIERNETWORKINSTANCE"

    static const char* const expectedBehaviorMessage;

private:
    friend class PParticleModifierBehavior;
    void forgetBehavior(const PParticleModifierBehavior* gone); // the behaviour is being deleted

    static constexpr uint32_t NO_BOUNDS = 0xFFFFFFFF;

    float lastTime = 0.0f;
    float emissionAccumulator = 0.0f;
    uint32_t positionBoundsOffset = NO_BOUNDS; // bytes into modifierState
    PParticleModifierBehavior* behavior = nullptr;
    PRandomStream randomStream;
    bool randomSeeded = false;
};

/*
===============================================================================

    PParticleModifierNetworkInstanceInstancedGeometry

    A particle instance that draws a geometry once per particle instead
    of the particle streams: source 0 holds the particles and feeds the
    network, source 1 (also the index source) is the geometry. Sources of
    different element counts are accepted; a source in packets is refused
    (PE_INVALID_VALUE). A network with packet modifiers draws nothing.

    Scene files: "PARTICLEMODIFIERNETWORKINSTANCEINSTANCEDGEOMETRY" under
    "PARTICLEMODIFIERNETWORKINSTANCE".

===============================================================================
*/
class PParticleModifierNetworkInstanceInstancedGeometry : public PParticleModifierNetworkInstance {
public:
    PParticleModifierNetworkInstanceInstancedGeometry(PDatabase* database, const char* id)
        : PParticleModifierNetworkInstance(database, id) {}

    PElementType* getType() const override { return &staticType; }
    bool draw(PRenderInterface* renderInterface) override;
    bool drawDeferred(PRenderInterface* renderInterface, uintptr_t word) override;
    PResult setSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler) override;

    // The copies drawn: the element count of the first dynamic stream's block.
    uint32_t getCopyCount() const;

    static PElementType staticType; // "PARTICLEMODIFIERNETWORKINSTANCEINSTANCEDGEOMETRY"

private:
    bool drawCopies(PRenderInterface* renderInterface, bool deferred);
};

} // namespace VRDX
