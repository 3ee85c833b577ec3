/*
 * Assembles particle emitters: a modifier network, a segment set for the particle data, render
 * instances that join the two, and a node that holds the instances. buildEmitter runs these steps
 * in a fixed order for the six public node functions, which differ only in node type, layout and
 * the arguments that go with the layout. The first modifier of a network is the particle modifier
 * itself, and its inputs also decide the streams of the segment set. Internal steps report through
 * a local result, which the public functions copy out when the caller wants it.
 */
#include "engine/builders/PParticleEmitterBuilders.h"

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/interface/PPrimitive.h"

#include <cstring>

namespace VRDX::Extra {

namespace {

// The caller's result pointer may be null. Internal helpers write theirs without a check and are
// therefore given the address of a local.
void setOut(PResult* out, PResult result) {
    if (out != nullptr) {
        *out = result;
    }
}

// A new object of T under a name made unique from base; null with the code.
template <typename T> T* createNamed(PDatabase* database, const char* base, PResult* result) {
    // The name object stays alive until createObject has returned, since getName() hands out a
    // pointer.
    PUniqueName name(database, "%s", base);
    if (name.getName() == nullptr) {
        *result = name.getResult();
        return nullptr;
    }
    return database->createObject<T>(name.getName(), result);
}

// PACKETS makes quads with a packet list. POINTS and INSTANCED get the same point sprite data
// without packets; they part only in buildEmitter, where INSTANCED requires a geometry source and
// takes the other instance type.
enum class Layout { PACKETS, POINTS, INSTANCED };

// Makes the particle data: one stream for each modifier stream, with one element per particle,
// cleared to zero and, for PACKETS, divided into packets. result must not be null. streams may be
// null only when streamCount is 0.
PSegmentSet* createSet(PDatabase* database, uint32_t streamCount, const PModifierStream* streams,
                       uint32_t maxParticles, Layout layout, uint32_t packetSize, PResult* result) {
    if (database == nullptr || (streams == nullptr && streamCount != 0)) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    // The packet size is a divisor further down, so 0 is refused here. The other layouts pass 0
    // and return before the division.
    if (layout == Layout::PACKETS && packetSize == 0) {
        *result = PE_INVALID_VALUE;
        return nullptr;
    }
    PArray<PStreamTypeId> types;
    // Reserving the whole count up front leaves one place where memory can run out, which is why
    // the pushes below ignore their result.
    if (!types.reserve(streamCount)) {
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    for (uint32_t i = 0; i < streamCount; i++) {
        (void)types.push({streams[i].dataType, streams[i].renderDataType}); // reserved
        const PDataTypeInfo* info = getDataTypeInfo(streams[i].dataType);
        // The product is taken in 64 bits. An element of 12 bytes in packets of 3 makes 36 bytes
        // and draws the warning, in packets of 4 it makes 48 and does not. The warning stops
        // nothing. An unknown type counts as 0 bytes here and is left for createRenderDataSource
        // to refuse.
        const uint64_t bytes = info != nullptr ? (uint64_t)info->totalBytes * packetSize : 0;
        if (layout == Layout::PACKETS && info != nullptr && bytes % 16 != 0) {
            PUtility::printf("Warning : Particle stream packet size (%d) for %s is not multiple of 16.\n", (int)bytes,
                             info->name);
        }
    }
    PUniqueName name(database, "%s", "particleSegmentSet");
    if (name.getName() == nullptr) {
        *result = name.getResult();
        return nullptr;
    }
    const uint32_t primitive = layout == Layout::PACKETS ? PRIMITIVE_QUADS : PRIMITIVE_POINT_SPRITE;
    // The index count is 0, so no index source is made, the index format is never read and the
    // primitive goes onto the data source itself.
    PSegmentSet* set = createSegmentSet(database, name.getName(), maxParticles, 0, DATA_TYPE_USHORT, primitive,
                                        streamCount, types.data(), result);
    if (set == nullptr) {
        return nullptr;
    }
    PRenderDataSource* source = set->getSegment(0);
    for (uint32_t i = 0; i < source->getStreamCount(); i++) {
        PRenderStream* stream = source->getStream(i);
        PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
        if (block != nullptr) {
            block->setAutomaticBind(false);
            // A block may come without local data, in which case there is nothing to clear.
            if (block->getData() != nullptr) {
                std::memset(block->getData(), 0, block->getSize()); // every particle starts dead
            }
        }
    }
    // Points and instanced geometry need no packets and are complete at this point.
    if (layout != Layout::PACKETS) {
        *result = PE_NO_ERROR;
        return set;
    }
    // Rounds up without forming maxParticles + packetSize, which could wrap. 100 particles in
    // packets of 32 give 3 + 1 = 4 packets; 96 give exactly 3, and 0 particles give none.
    const uint32_t packets = maxParticles / packetSize + (maxParticles % packetSize != 0 ? 1 : 0);
    PArray<uint32_t> sizes;
    if (!sizes.reserve(packets)) {
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    for (uint32_t p = 0; p < packets; p++) {
        // Only a division with a remainder has a short last packet: 100 particles in packets of 32
        // give sizes 32, 32, 32 and 4, which add up to maxParticles again.
        const bool last = p + 1 == packets && maxParticles % packetSize != 0;
        (void)sizes.push(last ? maxParticles % packetSize : packetSize); // reserved
    }
    *result = source->initialisePackets(packets, 1);
    // With no packets the size array is empty, so there is nothing to hand over.
    if (*result == PE_NO_ERROR && packets != 0) {
        *result = source->setPacket(0, sizes.data());
    }
    // All streams share packet list 0, since their elements are divided in the same way. The first
    // failure ends the loop with its code still in result.
    for (uint32_t i = 0; i < source->getStreamCount() && *result == PE_NO_ERROR; i++) {
        *result = source->setStreamPacketList(i, 0);
    }
    return *result == PE_NO_ERROR ? set : nullptr;
}

// Adds one instance to the node for each segment of the set. A null geometrySource means plain
// particles; otherwise each instance gets the geometry as a second source. The template parameter
// must fit that choice, and the two public wrappers see to it.
template <typename Instance>
PResult createInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet, PRenderDataSource* geometrySource,
                        PShaderInstance* shaderInstance, PModifierNetwork* network) {
    if (node == nullptr || segmentSet == nullptr) {
        return PE_NULL_POINTER;
    }
    PLinkHandler* handler = PLinkHandler::getDefault();
    for (uint32_t s = 0; s < segmentSet->getSegmentCount(); s++) {
        PRenderDataSource* source = segmentSet->getSegment(s);
        PResult result = PE_NO_ERROR;
        // The instance belongs to this function until the node has accepted it, so a refused one
        // is deleted on return.
        POwner<Instance> owned(createNamed<Instance>(node->getDatabase(), "particleInstance", &result));
        if (owned == nullptr) {
            return result;
        }
        result = node->addRenderInstance(owned.get());
        if (result != PE_NO_ERROR) {
            return result;
        }
        Instance* instance = owned.release(); // the node's now
        // The particle source is added first and the geometry second. Each further step runs only
        // while result is still good, so the single check at the end of the loop sees the first
        // failure.
        result = instance->addSource(source, handler);
        if (result == PE_NO_ERROR && geometrySource != nullptr) {
            result = instance->addSource(geometrySource, handler);
        }
        if (result == PE_NO_ERROR) {
            // With geometry the indices come from it, as the particle set from createSet has none.
            // Without geometry the particle source stands in, and its primitive was set on the
            // source itself.
            result = instance->setIndexSource(geometrySource != nullptr ? geometrySource : source, handler);
        }
        if (result == PE_NO_ERROR) {
            result = instance->setNetwork(network, true);
        }
        if (result == PE_NO_ERROR) {
            result = instance->setShaderInstance(shaderInstance, true);
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// Runs the whole construction: the node, the network, the particle data, the instances, then the
// behaviour. Node must be usable as a PVisibleRenderNode and offer bindBehavior. out may be null.
template <typename Node>
Node* buildEmitter(PDatabase* database, const PParticleModifier* particleModifier, const PModifier* const* modifiers,
                   uint32_t modifierCount, uint32_t streamingStrategy, PRenderDataSource* geometrySource,
                   PNode* parent, uint32_t maxParticles, Layout layout, uint32_t packetSize,
                   PShaderInstance* shaderInstance, PResult* out) {
    PResult result = PE_NO_ERROR;
    // modifiers may be null when modifierCount is 0, which gives a network of the particle
    // modifier alone. Geometry is required for INSTANCED only.
    if (database == nullptr || particleModifier == nullptr || parent == nullptr ||
        (modifiers == nullptr && modifierCount != 0) || (layout == Layout::INSTANCED && geometrySource == nullptr)) {
        setOut(out, PE_NULL_POINTER);
        return nullptr;
    }
    // The node is made in the parent's database, while the network and the segment set go into the
    // database passed in.
    POwner<Node> owned(createNamed<Node>(parent->getDatabase(), "particleNode", &result));
    if (owned == nullptr) {
        setOut(out, result);
        return nullptr;
    }
    // Ownership passes to the parent only when addChild succeeds; until then the owner deletes the
    // node on return.
    result = parent->addChild(owned.get());
    if (result != PE_NO_ERROR) {
        setOut(out, result);
        return nullptr;
    }
    Node* node = owned.release(); // under the parent from here on
    PModifierNetwork* network =
        createParticleNetwork(database, particleModifier, modifiers, modifierCount, streamingStrategy, &result);
    if (network == nullptr) {
        setOut(out, result);
        return nullptr;
    }
    // The same modifier is entry 0 of the network. createSet reads its inputs as an array starting
    // at input 0, so the set has one stream for each input, in input order.
    const PModifier* record = particleModifier->getModifier();
    PSegmentSet* set = createSet(database, record->getInputCount(), record->getInputStream(0), maxParticles, layout,
                                 packetSize, &result);
    if (set == nullptr) {
        setOut(out, result);
        return nullptr;
    }
    // The choice of wrapper decides the instance type. Only the instanced one takes the geometry;
    // for the other layouts geometrySource is null here anyway, as their callers pass none.
    result = layout == Layout::INSTANCED
                 ? createInstancedParticleInstances(node, set, geometrySource, shaderInstance, network)
                 : createParticleInstances(node, set, shaderInstance, network);
    if (result == PE_NO_ERROR) {
        // A node whose instances have no behaviour would answer zeros to everything its callers ask.
        result = node->bindBehavior(particleModifier);
    }
    setOut(out, result);
    return result == PE_NO_ERROR ? node : nullptr;
}

} // namespace

// Joins outputs of entry from to inputs of entry to wherever both carry the same render type; data
// types and names are not compared. An entry that does not exist or has no modifier makes the call
// do nothing. It has to run before the network is built, as createParticleNetwork does.
void connectModifierStreams(PModifierNetwork* network, uint32_t from, uint32_t to, bool skipConnected) {
    const PModifierNetworkEntry* target = network->getEntry(to);
    const PModifierNetworkEntry* source = network->getEntry(from);
    if (target == nullptr || source == nullptr || target->modifier == nullptr || source->modifier == nullptr) {
        return;
    }
    for (uint32_t k = 0; k < target->modifier->getInputCount(); k++) {
        // With skipConnected an input that already has a source keeps it, so the order of calls
        // sets the priority: the entry offered first wins.
        if (skipConnected && target->connections[k].sourceEntry != PModifierNetworkConnection::NOT_CONNECTED) {
            continue;
        }
        const PRenderDataType* type = target->modifier->getInputStream(k)->renderDataType;
        for (uint32_t m = 0; m < source->modifier->getOutputCount(); m++) {
            // The arguments of connect name the receiving entry and its input first, then the
            // supplying entry and its output, which is the reverse of this function's own from and
            // to.
            if (source->modifier->getOutputStream(m)->renderDataType == type) {
                (void)network->connect(to, k, from, m); // a refused connection leaves the input open
            }
        }
    }
}

// Places the particle modifier at entry 0 and modifiers[i] at entry i + 1, connects each entry to
// those before it, and builds. Callers' order therefore matters: a modifier can take data only
// from earlier ones.
PModifierNetwork* createParticleNetwork(PDatabase* database, const PParticleModifier* particleModifier,
                                        const PModifier* const* modifiers, uint32_t modifierCount,
                                        uint32_t streamingStrategy, PResult* out) {
    if (database == nullptr || particleModifier == nullptr || (modifiers == nullptr && modifierCount != 0)) {
        setOut(out, PE_NULL_POINTER);
        return nullptr;
    }
    PResult result = PE_NO_ERROR;
    // The owner deletes the network on each failure below; it is released only after build has
    // succeeded.
    POwner<PModifierNetwork> network(createNamed<PModifierNetwork>(database, "particleNetwork", &result));
    if (network == nullptr) {
        setOut(out, result);
        return nullptr;
    }
    result = network->setModifierCount(modifierCount + 1);
    if (result == PE_NO_ERROR) {
        result = network->setModifier(0, particleModifier->getModifier());
    }
    // The loop stops at the first refused modifier, and its code skips the connecting and the
    // build.
    for (uint32_t i = 0; i < modifierCount && result == PE_NO_ERROR; i++) {
        result = network->setModifier(i + 1, modifiers[i]);
    }
    if (result == PE_NO_ERROR) {
        for (uint32_t i = 0; i < modifierCount; i++) {
            // Counts j from i down to 0; testing before the decrement lets the unsigned counter
            // stop cleanly after 0. The nearest earlier modifier is offered first and, with
            // connected inputs skipped, is preferred. For two modifiers the calls are 0 to 1, then
            // 1 to 2, then 0 to 2, so entry 2 takes from entry 0 only what entry 1 did not supply.
            for (uint32_t j = i + 1; j-- > 0;) {
                connectModifierStreams(network.get(), j, i + 1, true);
            }
        }
        // The streaming strategy and all connections have to be in place before build.
        network->setStreamingStrategy(streamingStrategy);
        result = network->build();
    }
    setOut(out, result);
    return result == PE_NO_ERROR ? network.release() : nullptr;
}

// The point layout has no packets, so the packet size of 0 is never used.
PSegmentSet* createParticleSegmentSet(PDatabase* database, uint32_t streamCount, const PModifierStream* streams,
                                      uint32_t maxParticles, PResult* out) {
    PResult result = PE_NO_ERROR;
    PSegmentSet* set = createSet(database, streamCount, streams, maxParticles, Layout::POINTS, 0, &result);
    setOut(out, result);
    return set;
}

// packetSize must not be 0. It need not divide maxParticles, because the last packet takes the
// remainder.
PSegmentSet* createPacketedParticleSegmentSet(PDatabase* database, uint32_t streamCount,
                                              const PModifierStream* streams, uint32_t maxParticles,
                                              uint32_t packetSize, PResult* out) {
    PResult result = PE_NO_ERROR;
    PSegmentSet* set = createSet(database, streamCount, streams, maxParticles, Layout::PACKETS, packetSize, &result);
    setOut(out, result);
    return set;
}

// The null geometry makes each particle source serve as the instance's index source too.
PResult createParticleInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet, PShaderInstance* shaderInstance,
                                PModifierNetwork* network) {
    return createInstances<PParticleModifierNetworkInstance>(node, segmentSet, nullptr, shaderInstance, network);
}

PResult createInstancedParticleInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                         PRenderDataSource* geometrySource, PShaderInstance* shaderInstance,
                                         PModifierNetwork* network) {
    // Checked here because createInstances reads a null geometry as plain particles and would set
    // up the instanced type with the particle source alone.
    if (geometrySource == nullptr) {
        return PE_NULL_POINTER;
    }
    return createInstances<PParticleModifierNetworkInstanceInstancedGeometry>(node, segmentSet, geometrySource,
                                                                              shaderInstance, network);
}

// Passes no geometry, and packetSize reaches createSet, where 0 fails with PE_INVALID_VALUE.
PVisibleParticleEmitterNode* createParticleEmitterNode(PDatabase* database, const PParticleModifier* particleModifier,
                                                       const PModifier* const* modifiers, uint32_t modifierCount,
                                                       uint32_t streamingStrategy, PNode* parent,
                                                       uint32_t maxParticles, uint32_t packetSize,
                                                       PShaderInstance* shaderInstance, PResult* out) {
    return buildEmitter<PVisibleParticleEmitterNode>(database, particleModifier, modifiers, modifierCount,
                                                     streamingStrategy, nullptr, parent, maxParticles,
                                                     Layout::PACKETS, packetSize, shaderInstance, out);
}

// Takes no packet size, since only the packet layout divides by it.
PVisibleParticleEmitterNode* createPointParticleEmitterNode(PDatabase* database,
                                                            const PParticleModifier* particleModifier,
                                                            const PModifier* const* modifiers,
                                                            uint32_t modifierCount, uint32_t streamingStrategy,
                                                            PNode* parent, uint32_t maxParticles,
                                                            PShaderInstance* shaderInstance, PResult* out) {
    return buildEmitter<PVisibleParticleEmitterNode>(database, particleModifier, modifiers, modifierCount,
                                                     streamingStrategy, nullptr, parent, maxParticles,
                                                     Layout::POINTS, 0, shaderInstance, out);
}

// A null geometrySource is refused in buildEmitter before the node is created, so the parent is
// left unchanged.
PVisibleParticleEmitterNode* createInstancedParticleEmitterNode(
    PDatabase* database, const PParticleModifier* particleModifier, const PModifier* const* modifiers,
    uint32_t modifierCount, uint32_t streamingStrategy, PRenderDataSource* geometrySource, PNode* parent,
    uint32_t maxParticles, PShaderInstance* shaderInstance, PResult* out) {
    return buildEmitter<PVisibleParticleEmitterNode>(database, particleModifier, modifiers, modifierCount,
                                                     streamingStrategy, geometrySource, parent, maxParticles,
                                                     Layout::INSTANCED, 0, shaderInstance, out);
}

// The same steps and layout as createParticleEmitterNode, with PParticleEmitterNode as the node
// type. The choice of type changes nothing in how the network, the set or the instances are made.
PParticleEmitterNode* createCulledParticleEmitterNode(PDatabase* database, const PParticleModifier* particleModifier,
                                                      const PModifier* const* modifiers, uint32_t modifierCount,
                                                      uint32_t streamingStrategy, PNode* parent,
                                                      uint32_t maxParticles, uint32_t packetSize,
                                                      PShaderInstance* shaderInstance, PResult* out) {
    return buildEmitter<PParticleEmitterNode>(database, particleModifier, modifiers, modifierCount, streamingStrategy,
                                              nullptr, parent, maxParticles, Layout::PACKETS, packetSize,
                                              shaderInstance, out);
}

PParticleEmitterNode* createCulledPointParticleEmitterNode(PDatabase* database,
                                                           const PParticleModifier* particleModifier,
                                                           const PModifier* const* modifiers, uint32_t modifierCount,
                                                           uint32_t streamingStrategy, PNode* parent,
                                                           uint32_t maxParticles, PShaderInstance* shaderInstance,
                                                           PResult* out) {
    return buildEmitter<PParticleEmitterNode>(database, particleModifier, modifiers, modifierCount, streamingStrategy,
                                              nullptr, parent, maxParticles, Layout::POINTS, 0, shaderInstance, out);
}

// Geometry is required here as well, and the packet size is passed as 0 because this layout has no
// packets.
PParticleEmitterNode* createCulledInstancedParticleEmitterNode(
    PDatabase* database, const PParticleModifier* particleModifier, const PModifier* const* modifiers,
    uint32_t modifierCount, uint32_t streamingStrategy, PRenderDataSource* geometrySource, PNode* parent,
    uint32_t maxParticles, PShaderInstance* shaderInstance, PResult* out) {
    return buildEmitter<PParticleEmitterNode>(database, particleModifier, modifiers, modifierCount, streamingStrategy,
                                              geometrySource, parent, maxParticles, Layout::INSTANCED, 0,
                                              shaderInstance, out);
}

} // namespace VRDX::Extra
