#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/core/startup/PModifier.h"

namespace VRDX {

class PRenderDataSource;
class PRenderDataType;
class PShaderGroup;

// Where an entry input takes its data: an output of an earlier entry, or nothing (sourceEntry
// NOT_CONNECTED), which makes the input a network input; build then stores that network input's index in
// sourceOutput.
struct PModifierNetworkConnection {
    static constexpr uint32_t NOT_CONNECTED = 0xFFFFFFFF;

    uint32_t sourceEntry;
    uint32_t sourceOutput;
};

// One step of a network: a registered modifier (null for an empty entry), the byte offsets of its slices of
// the instance's state block and of the process scratch memory, and one connection per modifier input.
struct PModifierNetworkEntry {
    const PModifier* modifier;
    uint32_t parameterOffset;
    uint32_t scratchOffset;
    PModifierNetworkConnection* connections;
};

// A network input or output: the stream's render data type, the entry and its input or output index, and
// the element size in bytes (the data type's total size).
struct PModifierNetworkStream {
    const PRenderDataType* renderDataType;
    uint32_t entry;
    uint32_t stream;
    uint32_t elementSize;
};

// A network output written back into the source stream of a network input.
struct PModifierWritebackPair {
    uint32_t input;
    uint32_t output;
};

/*
===============================================================================

    PModifierNetwork

    A data-flow graph of registered modifiers: an ordered list of
    entries, each naming one modifier, and for every input of every entry
    either an output of an earlier entry (connect, connectByRenderType) or
    nothing, which makes it an input of the whole network. build derives
    what the network instances bind, size and run: the network inputs (the
    unconnected entry inputs, in entry then input order), the network
    outputs (every entry output, in the same order), the writeback pairs,
    16-aligned state and scratch offsets per entry, the packet modifier
    block and the shader parameters by unique name. Editing does not clear
    isBuilt: edit, then build.

    build drops the entries from the first empty one on
    (PE_INSUFFICIENT_DATA when none remains) and replaces each derived
    table only once its new one is made (PE_OUT_OF_MEMORY keeps the old
    ones). It refuses (PE_INVALID_VALUE) a connection that a later
    setModifier made stale (its source output gone or of another data
    type) and an element data type the data type table does not know;
    entries before the first packet modifier need an input 0
    (PE_INSUFFICIENT_DATA).

    Nine networks are made at engine start-up in the engine's internal
    database (getBuiltInNetwork 0 to 8: "transform", "transformLight",
    "transformColorLight", "skinTransform", "skinTransformLight",
    "skinTransformColorLight", "skinTransformLocal",
    "skinVertexTransformLocal", "skinTangentTransformLocal"); shut-down
    clears the table before that database goes.

    Scene files ("MODIFIERNETWORK" under "XXX"): modifierCount (required),
    streamingStrategy ("REDUCE_LATENCY" or "LARGE_BATCHES"), the object
    part, then one "MODIFIERNETWORKENTRY" (name) per entry holding one
    "MODIFIERNETWORKCONNECTION" (modifier, stream) per modifier input, as
    stored: an unconnected input is written {-1, its network input index}.
    A load grows the entries as they arrive (PE_CORRUPT_DATA when the file
    holds fewer than it claims), ignores refused connections and builds;
    an unregistered modifier name is PE_CORRUPT_DATA unless tool mode is on
    (the entry stays empty, its connections are skipped, the network is
    not built).

        PModifierNetwork* network = PModifierNetwork::create(database, "lit", &result);
        network->setModifierCount(2);
        network->setModifier(0, PModifier::findModifier("Skin"));
        network->setModifier(1, PModifier::findModifier("BasicWorldLight"));
        network->connectByRenderType(1, 0, &PRenderDataType::worldVertex);
        network->connectByRenderType(1, 0, &PRenderDataType::worldNormal);
        network->build();

    Networks are edited and built by the thread that owns their database;
    a built network is read by the worker threads while its instances
    process, and must not change then.

===============================================================================
*/
class PModifierNetwork : public PObject {
public:
    enum StreamingStrategy : uint32_t { REDUCE_LATENCY = 0, LARGE_BATCHES = 1 };
    static constexpr uint32_t BUILT_IN_NETWORK_COUNT = 9;

    PModifierNetwork(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PModifierNetwork() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // A new network under name in the database; null with PE_OUT_OF_MEMORY or PE_DUPLICATE_NAME.
    static PModifierNetwork* create(PDatabase* database, const char* name, PResult* result);

    // Editing. setModifierCount keeps the first entries (new ones empty); PE_OUT_OF_MEMORY changes
    // nothing. setModifier: PE_OUT_OF_RANGE, PE_OUT_OF_MEMORY; every input of the entry unconnected.
    PResult setModifierCount(uint32_t count);
    PResult setModifier(uint32_t entry, const PModifier* modifier);
    const PModifier* getModifier(uint32_t entry) const;
    // Input of entry from output of sourceEntry (NOT_CONNECTED: the input is a network input and
    // sourceOutput is kept as given). PE_OUT_OF_RANGE for an index, PE_INSUFFICIENT_DATA for an empty entry,
    // PE_INVALID_VALUE for another data type or a source that is not an earlier entry.
    PResult connect(uint32_t entry, uint32_t input, uint32_t sourceEntry, uint32_t sourceOutput);
    // Connects the first input of entry and the first output of sourceEntry of the render data type,
    // falling back on the first untyped one on either side; PE_INSUFFICIENT_DATA when nothing fits.
    PResult connectByRenderType(uint32_t entry, uint32_t sourceEntry, const PRenderDataType* renderType);
    PResult build(); // PE_NO_ERROR, PE_OUT_OF_MEMORY, PE_INSUFFICIENT_DATA, PE_INVALID_VALUE

    // A network making every stream the group's programs consume that no source provides: at most
    // maximumEntries entries, for each such stream the first registered modifier (registry order, newest
    // first) without parameters that outputs it and whose inputs the sources all provide. PE_INVALID_VALUE
    // without a group, PE_INSUFFICIENT_INFORMATION when no registered modifier outputs a missing stream,
    // then what build answers.
    PResult buildForShaderGroup(const PShaderGroup* group, const PRenderDataSource* const* sources,
                                uint32_t sourceCount, uint32_t maximumEntries);

    // How a network file's modifier names are looked up: PModifier::findModifier unless a layer that
    // keeps modifiers out of the global list (the particles) installs a lookup that also knows those.
    // Null restores findModifier.
    typedef const PModifier* (*NameLookup)(const char* name);
    static void setNameLookup(NameLookup lookup);
    static const PModifier* lookUpModifier(const char* name);

    // The engine's nine networks.
    static PResult createBuiltInNetworks(); // PE_RESOURCE_UNAVAILABLE without the internal database
    static PModifierNetwork* getBuiltInNetwork(uint32_t index); // null from 9 on
    static PResult clearBuiltInNetworks(); // forgets them; they go with the internal database

    // The entries and the derived tables.
    uint32_t getModifierCount() const { return modifierCount; }
    const PModifierNetworkEntry* getEntry(uint32_t i) const {
        return i < modifierCount ? &entries[i] : nullptr;
    }
    uint32_t getTotalInputCount() const { return totalInputCount; }
    uint32_t getNetworkInputCount() const { return networkInputCount; }
    const PModifierNetworkStream* getNetworkInput(uint32_t i) const {
        return i < networkInputCount ? &networkInputs[i] : nullptr;
    }
    uint32_t getNetworkOutputCount() const { return networkOutputCount; }
    const PModifierNetworkStream* getNetworkOutput(uint32_t i) const {
        return i < networkOutputCount ? &networkOutputs[i] : nullptr;
    }
    uint32_t getWritebackPairCount() const { return writebackPairCount; }
    const PModifierWritebackPair* getWritebackPair(uint32_t i) const {
        return i < writebackPairCount ? &writebackPairs[i] : nullptr;
    }
    uint32_t getOutputBytes() const { return outputBytes; }
    uint32_t getReservedWorkSize() const { return reservedWorkSize; }
    uint32_t getTotalParameterSize() const { return totalParameterSize; }
    uint32_t getTotalScratchSize() const { return totalScratchSize; }
    uint32_t getStreamingStrategy() const { return streamingStrategy; }
    void setStreamingStrategy(uint32_t strategy) { streamingStrategy = strategy; }
    bool isBuilt() const { return built; }
    int32_t getFirstPacketModifier() const { return firstPacketModifier; }
    uint32_t getPacketModifierCount() const { return packetModifierCount; }
    uint32_t getPacketInputCount() const { return packetInputCount; }
    uint32_t getPacketOutputCount() const { return packetOutputCount; }
    const PModifierStream* getPacketIndexStream() const { return packetIndexStream; }
    // For each entry before the first packet modifier: the network input at the root of its input 0 chain.
    uint32_t getPacketSizeRoot(uint32_t entry) const {
        return firstPacketModifier > 0 && entry < (uint32_t)firstPacketModifier ? packetSizeRoots[entry] : 0;
    }
    uint32_t getUniqueParameterCount() const { return uniqueParameterCount; }
    const PModifierParameter* getUniqueParameter(uint32_t i) const {
        return i < uniqueParameterCount ? uniqueParameters[i] : nullptr;
    }

    static PElementType staticType;     // "MODIFIERNETWORK"
    static PElementType entryType;      // "MODIFIERNETWORKENTRY"
    static PElementType connectionType; // "MODIFIERNETWORKCONNECTION"
    static int32_t attributeModifierCount;
    static int32_t attributeStreamingStrategy;
    static int32_t attributeName;
    static int32_t attributeModifier;
    static int32_t attributeStream;

private:
    PResult reserveEntries(uint32_t count); // PE_OUT_OF_MEMORY
    void clearEntry(PModifierNetworkEntry& entry);
    PResult checkConnections() const;
    PResult buildNetworkInputs();
    PResult buildNetworkOutputs();
    PResult buildWritebackPairs();
    PResult buildPacketSizeRoots();
    PResult buildUniqueParameters();
    PResult loadEntry(PParser* parser, uint32_t index, bool* unbuilt);

    uint32_t modifierCount = 0;
    uint32_t entryCapacity = 0; // entries past modifierCount are empty
    PModifierNetworkEntry* entries = nullptr;
    uint32_t totalInputCount = 0;
    uint32_t networkInputCount = 0;
    PModifierNetworkStream* networkInputs = nullptr;
    uint32_t networkOutputCount = 0;
    PModifierNetworkStream* networkOutputs = nullptr;
    uint32_t writebackPairCount = 0;
    PModifierWritebackPair* writebackPairs = nullptr;
    uint32_t outputBytes = 0;
    uint32_t reservedWorkSize = 0;
    uint32_t totalParameterSize = 0;
    uint32_t totalScratchSize = 0;
    uint32_t streamingStrategy = REDUCE_LATENCY;
    bool built = false;
    int32_t firstPacketModifier = -1;
    uint32_t packetModifierCount = 0;
    uint32_t packetInputCount = 0;
    uint32_t packetOutputCount = 0;
    const PModifierStream* packetIndexStream = nullptr;
    uint32_t* packetSizeRoots = nullptr;
    uint32_t uniqueParameterCount = 0;
    const PModifierParameter** uniqueParameters = nullptr;

    static NameLookup nameLookup;
};

} // namespace VRDX
