#pragma once

#include <cstdint>

#include "engine/modifiers/PDynamicStream.h"
#include "engine/modifiers/PModifierProcessContext.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/shading/PShaderParameterGroup.h"

namespace VRDX {

class PDynamicIndexSource;
class PModifierNetwork;
class PRenderStream;

// A network input's binding: stream `stream` of source `source`; {-1, -1} = unbound.
struct PModifierInputBinding {
    int32_t source;
    int32_t stream;
};

// One distinct {source, stream} among the network input bindings, with its element size and the stream
// it resolves to (a link).
struct PModifierUniqueInput {
    uint32_t source;
    uint32_t stream;
    uint32_t elementSize;
    PRenderStream* link;
};

// A packet list that drives packet sizes: list `list` of source `source`.
struct PModifierPacketSize {
    uint32_t source;
    uint32_t list;
};

/*
===============================================================================

    PModifierNetworkInstance

    A render stream instance that runs a modifier network over its
    sources as it draws: source streams feed the network inputs
    (modifierInputs, one binding per network input), the network outputs
    that the shader draws land in dynamic streams over one output block
    ("dynamicBlock"), outputs written back over a source stream are viewed
    by the writeback streams, and a packet modifier's index output lands
    in the instance's own dynamic index source ("<id>_RIS"). The instance
    is also the parameter group of the network's unique parameters, which
    the modifiers' prepare callbacks read every frame.

    Life: bound (setNetwork, or a load with its network link), then built
    (compile, or compile data loaded), per frame prepareModifiers,
    prepareForRender (which starts processDeferred), isProcessingFinished,
    draw. unbuild (releaseCompileData) and every rebinding make it
    unbuilt. The render instance operations keep their names here:

        compile                 rebuild
        releaseCompileData      unbuild
        computeSortKey          updateStreamSortBits
        prepareModifiers        updateForTraversal
        mapOutputBuffers        startDeferredProcessing
        process                 processDeferred
        drawImmediate           drawDeferred
        prepareForRender        startProcessing
        finishProcess           isProcessingFinished

    setNetwork (network, resetBindings) runs the core (build the
    network, link it, size the bindings, parameters, writeback streams,
    index source and state block) and, with a shader instance, binds
    the shader streams and network inputs automatically and compiles.
    setShaderInstance with rebind does the same for a new shader group.

    Automatic binding: network outputs serve the shader stream
    definitions by render type (the later output wins; an output that
    carries a network input's data unchanged serves a type some source
    has), each distinct output becomes one dynamic stream, numbered by
    first use; the rest bind to the first packet-free source with the
    type (PE_INSUFFICIENT_INFORMATION when none has); each network input
    takes the best source stream of its render and data type.

    compile collects the unique inputs, chooses stream mode (all elements
    through every modifier) or packet mode (the packet modifiers size
    each packet of the packetised sources), sizes the outputs
    (memorySizeForProcess, indexCountNeeded: > 0 32-bit indices rounded
    up to 4, < 0 16-bit ones rounded up to 8), lays out the output block
    and binds the shader streams. Codes: PE_NOT_INITIALIZED (the network
    changed since setNetwork, or there is none), PE_INSUFFICIENT_INFORMATION
    (an unbound network input, or one bound past the sources),
    PE_INVALID_VALUE (stream-mode inputs of different element counts, a
    packet chain without a network input), PE_INSUFFICIENT_DATA (a layout
    beyond its size or 32 bits), PE_CORRUPT_DATA (a triangle index past
    its packet's vertices, or a packet of 65,535 vertices or more).

    A loaded compile element is checked against the bound sources
    (postLoadCheck): a plan that does not fit them is dropped and the
    instance compiles on first use.

    Main thread only, never while a process call of the instance is in
    flight (from processDeferred to the isProcessingFinished that answers
    true).

        PModifierNetworkInstance* instance = database->createObject<PModifierNetworkInstance>("skin", &result);
        instance->addSource(mesh, PLinkHandler::getDefault());
        instance->setNetwork(PModifierNetwork::getBuiltInNetwork(6), true);
        instance->setShaderInstance(material, true); // binds, compiles

===============================================================================
*/
class PModifierNetworkInstance : public PRenderStreamInstance, public PShaderParameterGroup {
public:
    PModifierNetworkInstance(PDatabase* database, const char* id);
    ~PModifierNetworkInstance() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    void removeAllUserData() override; // releaseLinks

    const PShaderParameterDefinition* getParameterDefinition(uint32_t index) const override;

    PResult postLoadCheck() override;
    void updateStreamSortBits() override;
    bool updateForTraversal(uint32_t traversalId, PCameraNode* camera) override;
    bool startDeferredProcessing(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace,
                                 uintptr_t* word) override;
    bool processDeferred(PRenderInterface* renderInterface, uintptr_t first, uintptr_t second) override;
    bool drawDeferred(PRenderInterface* renderInterface, uintptr_t word) override;
    bool startProcessing(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace) override;
    void prefetchForProcessing(uint32_t depth) const override;
    bool isProcessingFinished(PRenderInterface* renderInterface) override;
    bool draw(PRenderInterface* renderInterface) override;
    PResult setShaderInstance(PShaderInstance* shaderInstance, bool rebind) override;
    using PRenderStreamInstance::setShaderInstance;
    PResult rebuild() override; // compile
    void unbuild() override;    // releaseCompileData
    virtual PResult setNetwork(PModifierNetwork* network, bool resetBindings);

    // The core of setNetwork: no automatic binding.
    PResult setNetworkCore(PModifierNetwork* network, bool resetBindings);
    PResult bindAutomatically(bool withNetwork);
    PResult bindInputsAutomatically();
    PResult syncWritebackStreams(); // PE_CORRUPT_DATA for a binding to a missing source or stream
    PResult updateIndexSource(const PModifierNetwork* network);
    PResult setOutputSizes(uint32_t elements, uint32_t indices);
    void releaseLinks(); // the render stream instance's, parameters, network, unique inputs

    // Bindings and tables. 3 (PE_OUT_OF_RANGE) for an index beyond a table, 21 (PE_NOT_INITIALIZED) for a
    // table that does not exist, 13 (PE_OUT_OF_MEMORY).
    PResult setModifierInput(uint32_t i, int32_t source, int32_t stream);
    PResult getModifierInput(uint32_t i, int32_t* source, int32_t* stream) const;
    PResult setDynamicStreamOutput(uint32_t i, uint32_t output);
    PResult setDynamicStreamCount(uint32_t count, bool createBlock);
    PResult setModifierCount(uint32_t n);
    PResult setModifierInputCount(uint32_t n);
    PResult setUniqueInputCount(uint32_t n);
    PResult setPacketModifierInputCount(uint32_t n);
    PResult setPacketSizeCount(uint32_t packetLists, uint32_t uniqueInputs);
    PResult setUniqueModifierInput(uint32_t i, uint32_t value);
    PResult setPacketSizeId(uint32_t i, uint32_t value);
    PResult setPacket(uint32_t i, uint32_t source, uint32_t list);
    PResult setPacketSizeSource(uint32_t i, uint32_t value);
    PResult setInputElementSize(uint32_t i, uint32_t value);
    PResult setInputRealignFlag(uint32_t i, uint32_t value);
    PResult setDynamicStreamRenderType(uint32_t i, const PRenderDataType* renderType);
    // Every parameter of this instance with a definition, by name into the other's group; 21 without a
    // network; the first failure.
    PResult copyParameterValuesTo(PModifierNetworkInstance* other) const;

    PModifierNetwork* getNetwork() const { return network; }
    uint32_t getModifierInputCount() const { return modifierInputCount; }
    uint32_t getModifierCount() const { return modifierCount; }
    uint32_t getPacketModifierCount() const { return packetModifierCount; }
    const PDynamicStreamSet& getDynamicStreams() const { return dynamicStreams; }
    const PDynamicStreamSet& getWritebackStreams() const { return writebackStreams; }
    uint32_t getContextSize() const { return contextSize; }
    uint32_t getUniqueInputCount() const { return uniqueInputCount; }
    const PModifierUniqueInput* getUniqueInput(uint32_t i) const {
        return i < uniqueInputCount ? &uniqueInputs[i] : nullptr;
    }
    const uint32_t* getUniqueModifierInputs() const { return uniqueModifierInputs; }
    uint32_t getUniqueInputBytes() const { return uniqueInputBytes; }
    uint32_t getLeavingOutputCount() const { return leavingOutputCount; }
    uint32_t getInternalOutputCount() const { return internalOutputCount; }
    const PModifierPrepareRecord* getPrepareRecord(uint32_t entry) const {
        return prepareRecords != nullptr && entry < modifierCount ? &prepareRecords[entry] : nullptr;
    }
    uint32_t getPacketCount() const { return packetCount; }
    uint32_t getMaxElementCount() const { return maxElementCount; }
    uint32_t getMaxIndexCount() const { return maxIndexCount; }
    uint32_t getMaxPacketOutputSize() const { return maxPacketOutputSize; }
    uint32_t getMaxPacketIndexOutputSize() const { return maxPacketIndexOutputSize; }
    uint32_t getMaxTemporaryBufferSize() const { return maxTemporaryBufferSize; }
    uint32_t getTotalInputPacketSize() const { return totalInputPacketSize; }
    uint32_t getPacketSizeCount() const { return packetSizeCount; }
    const PModifierPacketSize* getPackets() const { return packets; }
    uint32_t getPacketModifierInputCount() const { return packetModifierInputCount; }
    const uint32_t* getPacketSizeIds() const { return packetSizeIds; }
    const uint32_t* getPacketSizeSources() const { return packetSizeSources; }
    const uint32_t* getInputElementSizes() const { return inputElementSizes; }
    const uint32_t* getInputRealignFlags() const { return inputRealignFlags; }
    PDynamicIndexSource* getDynamicIndexSource() const { return indexSource; }
    uint32_t getLastElementCount() const { return lastElementCount; }
    uint32_t getLastIndexCount() const { return lastIndexCount; }
    void* getModifierState() const { return modifierState; }
    PModifierProcessContextHeader* getProcessContext() const { return processContext; }

    void setMaxElementCount(uint32_t value) { maxElementCount = value; }
    void setMemorySizeForProcess(uint32_t value) { vertexBytesNeeded = value; }
    void setContextSize(uint32_t value) { contextSize = value; }
    void setUniqueInputBytes(uint32_t value) { uniqueInputBytes = value; }
    void setMaxTemporaryBufferSize(uint32_t value) { maxTemporaryBufferSize = value; }
    void setTotalInputPacketSize(uint32_t value) { totalInputPacketSize = value; }
    void setPacketCount(uint32_t value) { packetCount = value; }
    void setMaxPacketOutputSize(uint32_t value) { maxPacketOutputSize = value; }
    void setMaxPacketIndexOutputSize(uint32_t value) { maxPacketIndexOutputSize = value; }

    // The node the instance is drawn for (its render node), for the prepare callbacks.
    PNode* getInstanceNode() const { return getRenderNode(); }

    // Where the process contexts come from and go back to; the processing module installs it. Without
    // one, processDeferred answers false.
    struct ProcessHooks {
        bool (*process)(PModifierNetworkInstance* instance, PRenderInterface* renderInterface);
        void (*finish)(PModifierNetworkInstance* instance); // waits for the pending job, if any
        void (*release)(PModifierProcessContextHeader* context, uint32_t size);
    };
    static void setProcessHooks(const ProcessHooks* hooks) { processHooks = hooks; }
    void setProcessContext(PModifierProcessContextHeader* context) { processContext = context; }

    // The job of the last process call still to be waited for (null: none, or it ran inline).
    void* getPendingJob() const { return pendingJob; }
    void setPendingJob(void* job) { pendingJob = job; }

    // The jobs that run a process context on the worker pool, and the module's start-up and shut-down
    // (engine start-up: the queued pool, the job free list, the process functions).
    class PMNIThreadPoolJobStream;
    class PMNIThreadPoolJobPacket;
    static PResult initialize();
    static PResult terminate();

    static PElementType staticType;             // "MODIFIERNETWORKINSTANCE"
    static PElementType modifierInputType;      // "MODIFIERNETWORKINSTANCEMODIFIERINPUT"
    static PElementType dynamicStreamType;      // "MODIFIERNETWORKINSTANCEDYNAMICSTREAM"
    static PElementType compileType;            // "MODIFIERNETWORKINSTANCECOMPILE"
    static PElementType uniqueInputType;        // "MODIFIERNETWORKINSTANCEUNIQUEINPUT"
    static PElementType uniqueModifierInputType; // "MODIFIERNETWORKINSTANCEUNIQUEMODIFIERINPUT"
    static PElementType dynamicStreamTypeType;  // "MODIFIERNETWORKINSTANCEDYNAMICSTREAMTYPE"
    static PElementType packetSizeIdsType;      // "MODIFIERNETWORKINSTANCEPACKETSIZEIDS"
    static PElementType packetSizeSourcesType;  // "MODIFIERNETWORKINSTANCEPACKETSIZESOURCES"
    static PElementType packetType;             // "MODIFIERNETWORKINSTANCEPACKET"
    static PElementType inputElementSizesType;  // "MODIFIERNETWORKINSTANCEINPUTELEMENTSIZES"
    static PElementType inputRealignFlagsType;  // "MODIFIERNETWORKINSTANCEINPUTREALIGNFLAGS"
    static PElementType* const fileTypes[];     // every element type above, in registration order
    static const uint32_t fileTypeCount;

protected:
    PResult loadInstance(PParser* parser);
    PResult saveInstance(PParser* writer) const;
    PResult copyInstanceInto(PModifierNetworkInstance* copy, PLinkHandler* handler) const;
    static const ProcessHooks* processHooks;

private:
    friend struct PModifierCompiler;
    friend struct PModifierBinder;
    friend struct PModifierProcessLayout;

    PResult loadCompileData(PParser* parser);
    PResult saveCompileData(PParser* writer) const;
    PResult checkCompileData();
    // Whether a packet plan's maxima bound what its packets produce (PE_CORRUPT_DATA when they do not).
    PResult checkPacketSizes();
    PResult compileStreams();
    void deriveRealignFlags();
    void applyShaderStreamBindings();
    void countOutputs();
    PResult linkUniqueInput(uint32_t u);
    PResult allocateModifierState();
    // The network's unique parameters as the group's definitions (none without a network); the values stay.
    PResult defineNetworkParameters();
    uint64_t computeContextSize() const;
    void freeCompileTables();
    void returnProcessContext();
    void unbindDynamicShaderStreams();
    // The render type dynamic stream d's output resolves to (null: none).
    const PRenderDataType* resolveOutputRenderType(uint32_t output) const;

    PModifierNetwork* network = nullptr; // a link
    PModifierInputBinding* modifierInputs = nullptr;
    uint32_t modifierInputCount = 0;
    uint32_t modifierInputCapacity = 0;
    uint32_t modifierCount = 0;
    uint32_t packetModifierCount = 0;
    PDynamicStreamSet dynamicStreams;
    PDynamicStreamSet writebackStreams;
    uint32_t contextSize = 0;
    uint32_t uniqueInputCount = 0;
    PModifierUniqueInput* uniqueInputs = nullptr;
    uint32_t* uniqueModifierInputs = nullptr;
    uint32_t uniqueInputBytes = 0;
    uint32_t leavingOutputCount = 0;
    uint32_t internalOutputCount = 0;
    PModifierPrepareRecord* prepareRecords = nullptr;
    uint32_t packetCount = 0;
    uint32_t maxElementCount = 0;
    uint32_t maxIndexCount = 0;
    uint32_t maxPacketOutputSize = 0;
    uint32_t maxPacketIndexOutputSize = 0;
    uint32_t maxTemporaryBufferSize = 0;
    uint32_t totalInputPacketSize = 0;
    uint32_t packetSizeCount = 0;
    PModifierPacketSize* packets = nullptr;
    uint32_t packetModifierInputCount = 0;
    uint32_t* packetSizeIds = nullptr;
    uint32_t* packetSizeSources = nullptr;
    uint32_t* inputElementSizes = nullptr;
    uint32_t* inputRealignFlags = nullptr;
    PDynamicIndexSource* indexSource = nullptr;
    uint32_t lastElementCount = 0;
    uint32_t lastIndexCount = 0;
    PModifierProcessContextHeader* processContext = nullptr;
    void* modifierState = nullptr;
    void* pendingJob = nullptr;
    PShaderParameterDefinition* parameterDefinitions = nullptr; // one per unique network parameter
    uint32_t parameterDefinitionCount = 0;
};

/*
===============================================================================

    PModifierNetworkMultiInstance

    A modifier network instance drawn instanceCount times with one
    repeated draw. Neither its sources nor its network may have packets
    (PE_INVALID_VALUE). Scene files ("MODIFIERNETWORKMULTIINSTANCE"):
    instanceCount, then the MODIFIERNETWORKINSTANCE part.

===============================================================================
*/
class PModifierNetworkMultiInstance : public PModifierNetworkInstance {
public:
    PModifierNetworkMultiInstance(PDatabase* database, const char* id) : PModifierNetworkInstance(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    bool draw(PRenderInterface* renderInterface) override;
    bool drawDeferred(PRenderInterface* renderInterface, uintptr_t word) override;
    PResult setSource(uint32_t index, PRenderDataSource* source, PLinkHandler* handler) override;
    PResult setNetwork(PModifierNetwork* network, bool resetBindings) override;

    uint32_t getInstanceCount() const { return instanceCount; }
    void setInstanceCount(uint32_t count) { instanceCount = count; }

    static PElementType staticType; // "MODIFIERNETWORKMULTIINSTANCE"

private:
    uint32_t instanceCount = 0;
};

} // namespace VRDX
