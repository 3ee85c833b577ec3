/*
 * Runs a modifier network for one drawable instance: it binds source streams to the network's
 * inputs, keeps the tables the processing reads, and draws what comes out. Setting a network sizes
 * the bindings, parameters, writeback streams, index source and modifier state to fit it. For a
 * frame, updateForTraversal collects the prepare blocks, startProcessing or
 * startDeferredProcessing places the output memory, and processDeferred hands the work to the
 * registered hooks. isProcessingFinished then takes the final counts out of the process context,
 * and draw uses them. The multi-instance repeats its draw and refuses networks with packet
 * modifiers.
 */
#include "engine/modifiers/PModifierNetworkInstance.h"

#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"

namespace VRDX {

// The processing itself is reached through these hooks. While they are null, processDeferred
// returns false and no finish or release is called.
const PModifierNetworkInstance::ProcessHooks* PModifierNetworkInstance::processHooks = nullptr;

namespace {

// A zeroed heap array of count elements; null for 0 and without memory.
template <typename T> T* allocateArray(uint32_t count) {
    if (count == 0) {
        return nullptr;
    }
    // No constructors run, so an element type must be valid as all zero bytes. The count is
    // widened before the multiplication so that the product is formed in size_t. Because 0 also
    // gives null, callers test the count together with the pointer.
    T* array = (T*)PMemory::allocate((size_t)count * sizeof(T));
    if (array != nullptr) {
        std::memset((void*)array, 0, (size_t)count * sizeof(T));
    }
    return array;
}

// Takes the pointer by reference to clear it, since the setters and loops here read a null table
// as one that is not there.
template <typename T> void freeArray(T*& array) {
    PMemory::free((void*)array);
    array = nullptr;
}

} // namespace

PModifierNetworkInstance::PModifierNetworkInstance(PDatabase* database, const char* id)
    : PRenderStreamInstance(database, id), PShaderParameterGroup(false) {}

PModifierNetworkInstance::~PModifierNetworkInstance() {
    // A job still in flight writes into the context and the output: it finishes first.
    if (processHooks != nullptr && processHooks->finish != nullptr) {
        processHooks->finish(this);
    }
    // Follows the finish above, because the release hook gets the context the job was writing
    // into.
    returnProcessContext();
    PMemory::free(modifierState);
    modifierState = nullptr;
    // The unique input links lie inside uniqueInputs, so they are let go while that table still
    // exists.
    releaseLinks();
    built = 0;
    freeCompileTables(); // also what a load that failed half-way had read
    delete indexSource;
    indexSource = nullptr;
    freeArray(modifierInputs);
    freeArray(prepareRecords);
    freeArray(uniqueModifierInputs);
    freeArray(uniqueInputs);
    freeArray(parameterDefinitions);
    dynamicStreams.destroy();
    writebackStreams.destroy();
}

void PModifierNetworkInstance::removeAllUserData() {
    releaseLinks();
}

// Runs from removeAllUserData and once more from the destructor, so it has to cope with links that
// are already released.
void PModifierNetworkInstance::releaseLinks() {
    PRenderStreamInstance::releaseLinks();
    PShaderParameterGroup::releaseLinks(this);
    (void)PLinkResolver::releaseLink<PModifierNetwork>(this, &network);
    for (uint32_t u = 0; u < uniqueInputCount && uniqueInputs != nullptr; u++) {
        (void)PLinkResolver::releaseLink<PRenderStream>(this, &uniqueInputs[u].link);
    }
}

void PModifierNetworkInstance::returnProcessContext() {
    if (processContext == nullptr) {
        return;
    }
    // The counts are copied out first, as the context is given away below. Draw and
    // isProcessingFinished work from these copies; without a context the earlier values stay.
    lastElementCount = processContext->elementCount;
    lastIndexCount = processContext->indexCount;
    if (processHooks != nullptr && processHooks->release != nullptr) {
        processHooks->release(processContext, contextSize);
    }
    processContext = nullptr;
}

// The network is tested too, because letting go of a network leaves the definition table in place.
const PShaderParameterDefinition* PModifierNetworkInstance::getParameterDefinition(uint32_t index) const {
    return network != nullptr && index < parameterDefinitionCount ? &parameterDefinitions[index] : nullptr;
}

// Bindings and tables.

PResult PModifierNetworkInstance::setModifierInput(uint32_t i, int32_t source, int32_t stream) {
    // The comparison is signed so that -1, meaning unbound, passes: with two sources -1, 0 and 1
    // are accepted and 2 is refused. The stream index is not checked here but where it is used.
    // Writeback streams and sort bits follow when their own update functions next run.
    if (i >= modifierInputCount || modifierInputs == nullptr || source >= (int32_t)getSourceCount()) {
        return PE_OUT_OF_RANGE;
    }
    modifierInputs[i] = {source, stream};
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::getModifierInput(uint32_t i, int32_t* source, int32_t* stream) const {
    if (i >= modifierInputCount || modifierInputs == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    *source = modifierInputs[i].source;
    *stream = modifierInputs[i].stream;
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::setDynamicStreamOutput(uint32_t i, uint32_t output) {
    if (i >= dynamicStreams.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    PDynamicStream* stream = dynamicStreams.get(i);
    if (stream == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // countOutputs compares this index with the network's outputs to tell which of them leave.
    stream->setOutputIndex(output);
    return PE_NO_ERROR;
}

// Clears the shader slots that hold one of this instance's own dynamic streams; slots fed by a
// data source are left alone.
void PModifierNetworkInstance::unbindDynamicShaderStreams() {
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        const PRenderStream* stream = getStream(slot);
        for (uint32_t d = 0; stream != nullptr && d < dynamicStreams.getCount(); d++) {
            if (dynamicStreams.get(d) == stream) {
                (void)PRenderInstance::setStream(slot, nullptr, PLinkHandler::getDefault());
                break;
            }
        }
    }
}

PResult PModifierNetworkInstance::setDynamicStreamCount(uint32_t count, bool createBlock) {
    // Must come before setCount, which changes the very list that the slots are compared with.
    unbindDynamicShaderStreams();
    return dynamicStreams.setCount(this, count, createBlock);
}

PResult PModifierNetworkInstance::setModifierCount(uint32_t n) {
    // The new records are allocated before the old ones go, so running out of memory leaves the
    // old table and its count as they were.
    PModifierPrepareRecord* fresh = allocateArray<PModifierPrepareRecord>(n);
    if (n != 0 && fresh == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    freeArray(prepareRecords);
    prepareRecords = fresh;
    modifierCount = n;
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::setModifierInputCount(uint32_t n) {
    uint32_t* fresh = allocateArray<uint32_t>(n);
    if (n != 0 && fresh == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    freeArray(uniqueModifierInputs);
    uniqueModifierInputs = fresh;
    // The bindings grow but do not shrink. Going from a capacity of 2 to 5 keeps bindings 0 and 1
    // and sets 2 to 4 to {-1, -1}. Zeroed memory would not do, since {0, 0} means stream 0 of
    // source 0.
    if (n > modifierInputCapacity) {
        // The binding array always covers the count.
        PModifierInputBinding* bindings = allocateArray<PModifierInputBinding>(n);
        if (bindings == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        for (uint32_t i = 0; i < n; i++) {
            bindings[i] = i < modifierInputCapacity ? modifierInputs[i] : PModifierInputBinding{-1, -1};
        }
        freeArray(modifierInputs);
        modifierInputs = bindings;
        modifierInputCapacity = n;
    }
    modifierInputCount = n;
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::setUniqueInputCount(uint32_t n) {
    // The links are released before the table that holds them is freed.
    for (uint32_t u = 0; u < uniqueInputCount && uniqueInputs != nullptr; u++) {
        (void)PLinkResolver::releaseLink<PRenderStream>(this, &uniqueInputs[u].link);
    }
    freeArray(uniqueInputs);
    // Zero until the new table exists, so a failed allocation leaves a count that matches the
    // missing table.
    uniqueInputCount = 0;
    uniqueInputs = allocateArray<PModifierUniqueInput>(n);
    if (n != 0 && uniqueInputs == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    uniqueInputCount = n;
    return PE_NO_ERROR;
}

// The three tables are parallel and share one count. Either each of them exists with n elements or
// none does, and the count is raised last.
PResult PModifierNetworkInstance::setPacketModifierInputCount(uint32_t n) {
    freeArray(packetSizeSources);
    freeArray(inputElementSizes);
    freeArray(inputRealignFlags);
    packetModifierInputCount = 0;
    if (n == 0) {
        return PE_NO_ERROR;
    }
    packetSizeSources = allocateArray<uint32_t>(n);
    inputElementSizes = allocateArray<uint32_t>(n);
    inputRealignFlags = allocateArray<uint32_t>(n);
    if (packetSizeSources == nullptr || inputElementSizes == nullptr || inputRealignFlags == nullptr) {
        freeArray(packetSizeSources);
        freeArray(inputElementSizes);
        freeArray(inputRealignFlags);
        return PE_OUT_OF_MEMORY;
    }
    packetModifierInputCount = n;
    return PE_NO_ERROR;
}

// Sizes two tables: packets with packetLists elements and packetSizeIds with one element per
// unique input. The second argument has to equal uniqueInputCount, because setPacketSizeId checks
// its index against that.
PResult PModifierNetworkInstance::setPacketSizeCount(uint32_t packetLists, uint32_t unique) {
    freeArray(packetSizeIds);
    freeArray(packets);
    packetSizeCount = 0;
    packetSizeIds = allocateArray<uint32_t>(unique);
    if (unique != 0 && packetSizeIds == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    packets = allocateArray<PModifierPacketSize>(packetLists);
    if (packetLists != 0 && packets == nullptr) {
        freeArray(packetSizeIds);
        return PE_OUT_OF_MEMORY;
    }
    packetSizeCount = packetLists;
    return PE_NO_ERROR;
}

namespace {

PResult setEntry(uint32_t* table, uint32_t count, uint32_t i, uint32_t value) {
    // The missing table is tested first. As a table of 0 elements is null as well, writing to it
    // gives PE_NOT_INITIALIZED, not PE_OUT_OF_RANGE.
    if (table == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (i >= count) {
        return PE_OUT_OF_RANGE;
    }
    table[i] = value;
    return PE_NO_ERROR;
}

} // namespace

PResult PModifierNetworkInstance::setUniqueModifierInput(uint32_t i, uint32_t value) {
    return setEntry(uniqueModifierInputs, modifierInputCount, i, value);
}

PResult PModifierNetworkInstance::setPacketSizeId(uint32_t i, uint32_t value) {
    return setEntry(packetSizeIds, uniqueInputCount, i, value);
}

PResult PModifierNetworkInstance::setPacket(uint32_t i, uint32_t source, uint32_t list) {
    if (packets == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (i >= packetSizeCount) {
        return PE_OUT_OF_RANGE;
    }
    packets[i] = {source, list};
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::setPacketSizeSource(uint32_t i, uint32_t value) {
    return setEntry(packetSizeSources, packetModifierInputCount, i, value);
}

PResult PModifierNetworkInstance::setInputElementSize(uint32_t i, uint32_t value) {
    return setEntry(inputElementSizes, packetModifierInputCount, i, value);
}

PResult PModifierNetworkInstance::setInputRealignFlag(uint32_t i, uint32_t value) {
    return setEntry(inputRealignFlags, packetModifierInputCount, i, value);
}

PResult PModifierNetworkInstance::setDynamicStreamRenderType(uint32_t i, const PRenderDataType* renderType) {
    PDataBlock* block = dynamicStreams.getBlock();
    if (block == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (i >= block->getStreamCount()) {
        return PE_OUT_OF_RANGE;
    }
    // Works on a copy so that the other fields of the descriptor go back unchanged with the new
    // render type.
    PStreamDescriptor descriptor = *block->getStream(i);
    descriptor.renderType = renderType;
    return block->setStreamDescriptor(i, descriptor);
}

// Values are matched by name, not by index, so the other instance may have its parameters in
// another order. Parameters without a value are passed over. The first refusal ends the copy, with
// the earlier values already set.
PResult PModifierNetworkInstance::copyParameterValuesTo(PModifierNetworkInstance* other) const {
    if (network == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    for (uint32_t i = 0; i < getParameterCount(); i++) {
        const PShaderParameterDefinition* definition = getParameterDefinition(i);
        const PShaderParameterValue* value = findParameterValue(i);
        if (definition == nullptr || definition->name == nullptr || value == nullptr) {
            continue;
        }
        const PResult result = other->setParameterValue(definition->name, value->data);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// The network.

PResult PModifierNetworkInstance::allocateModifierState() {
    // Each call throws the old state away, and the modifiers start again from zeroes.
    PMemory::free(modifierState);
    modifierState = nullptr;
    const uint32_t size = network != nullptr ? network->getTotalParameterSize() : 0;
    // A network without parameters needs no state: null together with PE_NO_ERROR is a regular
    // result.
    if (size == 0) {
        return PE_NO_ERROR;
    }
    modifierState = PMemory::allocateAligned(size, 16);
    if (modifierState == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    std::memset(modifierState, 0, size);
    return PE_NO_ERROR;
}

// Makes one stream per writeback pair, viewing the same data block and sub-stream as the source
// stream bound to the pair's input. Output written through it thus lands in the memory the input
// was read from.
PResult PModifierNetworkInstance::syncWritebackStreams() {
    const uint32_t pairs = network != nullptr ? network->getWritebackPairCount() : 0;
    PResult result = writebackStreams.setCount(this, pairs, false);
    if (result != PE_NO_ERROR) {
        return result;
    }
    for (uint32_t k = 0; k < pairs; k++) {
        const PModifierWritebackPair* pair = network->getWritebackPair(k);
        PDynamicStream* stream = writebackStreams.get(k);
        if (pair == nullptr || stream == nullptr || pair->input >= modifierInputCount || modifierInputs == nullptr) {
            continue;
        }
        const PModifierInputBinding binding = modifierInputs[pair->input];
        // Fully unbound is allowed and leaves the pair's stream without a view. A half-set binding
        // such as {-1, 2} or {0, -1} goes on and ends as PE_CORRUPT_DATA below, as does an index
        // that is out of range.
        if (binding.source < 0 && binding.stream < 0) {
            continue;
        }
        const PRenderDataSource* source =
            binding.source >= 0 && (uint32_t)binding.source < getSourceCount() ? getSource((uint32_t)binding.source)
                                                                               : nullptr;
        const PRenderStream* viewed =
            source != nullptr && binding.stream >= 0 ? source->getStream((uint32_t)binding.stream) : nullptr;
        if (viewed == nullptr) {
            return PE_CORRUPT_DATA;
        }
        result = stream->setDataBlock(viewed->getDataBlock(), viewed->getSubStream(), PLinkHandler::getDefault());
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::updateIndexSource(const PModifierNetwork* from) {
    // The index source is made once and reused for later networks. An instance with the ID crowd
    // names it crowd_RIS.
    if (indexSource == nullptr) {
        PUniqueName name(getDatabase(), "%s_RIS", getID() != nullptr ? getID() : "");
        if (name.getName() == nullptr) {
            return name.getResult();
        }
        PResult result = PE_NO_ERROR;
        indexSource = getDatabase()->createObject<PDynamicIndexSource>(name.getName(), &result);
        if (indexSource == nullptr) {
            return result;
        }
        (void)setParentObject(indexSource, this); // left unparented when it cannot be
    }
    // The indices come from memory handed over through setExternalIndices, so the source is to
    // keep none of its own.
    if (indexSource->hasLocalData()) {
        (void)indexSource->setLocalData(false);
    }
    const PModifierStream* descriptor = from != nullptr ? from->getPacketIndexStream() : nullptr;
    const int32_t first = from != nullptr ? from->getFirstPacketModifier() : -1;
    const PModifier* packetModifier = first >= 0 ? from->getModifier((uint32_t)first) : nullptr;
    const uint32_t primitive = packetModifier != nullptr ? packetModifier->getPrimitiveType() : 0;
    if (descriptor != nullptr) {
        // For the packet index stream with this render type, writebackId carries the restart index
        // instead of pairing an input with an output.
        if (descriptor->renderDataType == &PRenderDataType::vertexIndexWithRestart) {
            indexSource->setPrimitiveRestart(true, descriptor->writebackId);
        }
        const PDataTypeInfo* format = getDataTypeInfo(descriptor->dataType);
        if (format != nullptr) {
            (void)indexSource->initialise(format, maxIndexCount, primitive);
        }
    }
    // Set outside the branch as well, so the primitive is right even without an index stream
    // descriptor. It is that of the first packet modifier, or 0 without one.
    indexSource->setPrimitive(primitive);
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::setNetworkCore(PModifierNetwork* to, bool resetBindings) {
    // Building comes before the link is changed, so a network that cannot be built leaves the
    // instance with the one it had.
    if (to != nullptr && !to->isBuilt()) {
        const PResult built = to->build();
        if (built != PE_NO_ERROR) {
            return built;
        }
    }
    PResult result = to != nullptr ? PLinkHandler::setLink(PLinkHandler::getDefault(), this, to, &network)
                                   : PLinkResolver::releaseLink<PModifierNetwork>(this, &network);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // From here on the member is the new network. A failure below returns with the new link
    // already in place. With no network this block is passed over, and the old tables stay.
    if (network != nullptr) {
        result = setModifierCount(network->getModifierCount());
        if (result != PE_NO_ERROR) {
            return result;
        }
        packetModifierCount = network->getPacketModifierCount();
        const uint32_t n = network->getNetworkInputCount();
        // More inputs, or a reset, call for a new binding array. With count 2, capacity 4 and 3
        // new inputs, the size stays 4, bindings 0 and 1 are kept, and 2 and 3 become {-1, -1}, so
        // nothing left behind past the old count comes back to life.
        if (n > modifierInputCount || resetBindings) {
            const uint32_t size = n > modifierInputCapacity ? n : modifierInputCapacity;
            PModifierInputBinding* bindings = allocateArray<PModifierInputBinding>(size);
            if (size != 0 && bindings == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
            for (uint32_t i = 0; i < size; i++) {
                bindings[i] = !resetBindings && i < modifierInputCount ? modifierInputs[i]
                                                                       : PModifierInputBinding{-1, -1};
            }
            freeArray(modifierInputs);
            modifierInputs = bindings;
            modifierInputCapacity = size;
        }
        const uint32_t p = network->getUniqueParameterCount();
        if (p != 0) {
            // The definitions come first because the loop below takes each type and format from
            // them, and getParameterDefinition answers from the same table.
            result = defineNetworkParameters();
            if (result == PE_NO_ERROR) {
                result = setParameterCount(p, this);
            }
            for (uint32_t i = 0; i < p && result == PE_NO_ERROR; i++) {
                result = setParameterFormat(i, parameterDefinitions[i].type, parameterDefinitions[i].format);
            }
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
        // Gives uniqueModifierInputs its new length. After a growing change the capacity already
        // covers n, so the bindings prepared above are not copied again.
        if (n != modifierInputCount) {
            result = setModifierInputCount(n);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
        (void)syncWritebackStreams();
        // Without an index stream the packet output is drawn as plain arrays; draw decides that by
        // whether indexSource is null.
        if (network->getPacketIndexStream() == nullptr) {
            delete indexSource;
            indexSource = nullptr;
        } else {
            result = updateIndexSource(network);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    // Also reached with no network, where it frees the old state and allocates nothing.
    return allocateModifierState();
}

PResult PModifierNetworkInstance::defineNetworkParameters() {
    const uint32_t p = network != nullptr ? network->getUniqueParameterCount() : 0;
    PShaderParameterDefinition* definitions = p != 0 ? allocateArray<PShaderParameterDefinition>(p) : nullptr;
    if (p != 0 && definitions == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < p; i++) {
        const PModifierParameter* parameter = network->getUniqueParameter(i);
        // The names are the modifier records' own texts, which outlive every network that names them.
        definitions[i].name = parameter->name;
        definitions[i].type = parameter->type;
        // The definition's format field carries the modifier parameter's size.
        definitions[i].format = parameter->size;
    }
    // The swap happens after the new table is filled, so a lack of memory leaves the old
    // definitions in use.
    freeArray(parameterDefinitions);
    parameterDefinitions = definitions;
    parameterDefinitionCount = p;
    return PE_NO_ERROR;
}

PResult PModifierNetworkInstance::setNetwork(PModifierNetwork* to, bool resetBindings) {
    const PResult result = setNetworkCore(to, resetBindings);
    // Without a shader instance there are no shader streams to bind yet, so the network alone is
    // set. With one, the compiled state is dropped and the streams are bound again, but unlike
    // setShaderInstance this does not call rebuild itself.
    if (result != PE_NO_ERROR || getShaderInstance() == nullptr) {
        return result;
    }
    unbuild();
    return bindAutomatically(network != nullptr);
}

PResult PModifierNetworkInstance::setShaderInstance(PShaderInstance* shaderInstance, bool rebind) {
    // Read before the switch, because afterwards getShaderGroup would answer for the new shader
    // instance.
    const PShaderGroup* oldGroup = getShaderGroup();
    PResult result = PRenderInstance::setShaderInstance(shaderInstance, PLinkHandler::getDefault());
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Another instance of the same group keeps the present bindings, and so does a caller that
    // passes rebind as false.
    if (shaderInstance == nullptr || shaderInstance->getShaderGroup() == oldGroup || !rebind) {
        return PE_NO_ERROR;
    }
    result = bindAutomatically(network != nullptr);
    if (result != PE_NO_ERROR) {
        return result;
    }
    unbuild();
    return rebuild();
}

// Shader streams, sort key, counts.

void PModifierNetworkInstance::applyShaderStreamBindings() {
    // A binding of {-1, 2} means this instance's own dynamic stream 2, and {1, 0} means stream 0
    // of source 1. Pairs that fit neither form leave the stream null, which clears the slot.
    for (uint32_t slot = 0; slot < getStreamCount(); slot++) {
        const PStreamBinding pair = getStreamBinding(slot);
        PRenderStream* stream = nullptr;
        if (pair.source == -1 && pair.stream >= 0) {
            stream = dynamicStreams.get((uint32_t)pair.stream);
        } else if (pair.source >= 0 && (uint32_t)pair.source < getSourceCount() && pair.stream >= 0) {
            const PRenderDataSource* source = getSource((uint32_t)pair.source);
            stream = source != nullptr ? source->getStream((uint32_t)pair.stream) : nullptr;
        }
        (void)PRenderInstance::setStream(slot, stream, PLinkHandler::getDefault());
    }
    updateStreamSortBits();
}

// Folds the bound source streams into 12 sort bits, so instances that read the same streams
// through sources of the same IDs get equal bits. The hashes are joined by exclusive or, so the
// order of the inputs does not matter, and unbound inputs add nothing.
void PModifierNetworkInstance::updateStreamSortBits() {
    uint32_t h = 0;
    for (uint32_t i = 0; network != nullptr && modifierInputs != nullptr && i < modifierInputCount; i++) {
        const PModifierInputBinding binding = modifierInputs[i];
        if (binding.source < 0 || (uint32_t)binding.source >= getSourceCount() || binding.stream < 0) {
            continue;
        }
        const PRenderDataSource* source = getSource((uint32_t)binding.source);
        if (source == nullptr || source->getID() == nullptr) {
            continue;
        }
        // For stream 1 of a source with the ID ab the value runs 1973, 65110, 2148632. If that is
        // the sole binding, the shift gives 134289 and the mask 3217. Taking 5 bits of each
        // character makes upper and lower case letters alike.
        uint32_t value = 1973u * (uint32_t)binding.stream;
        for (const char* c = source->getID(); *c != 0; c++) {
            value = value * 33u + ((uint32_t)(uint8_t)*c & 31u);
        }
        h ^= value;
    }
    setStreamSortBits((h >> 4) & 0xFFF);
}

void PModifierNetworkInstance::countOutputs() {
    leavingOutputCount = 0;
    internalOutputCount = 0;
    if (network == nullptr) {
        return;
    }
    // An output leaves when a dynamic stream takes it or a writeback pair writes it; the rest are
    // internal. With 4 outputs, a dynamic stream on output 0 and a writeback of output 2, both
    // counts are 2. An output that has both uses is counted once.
    for (uint32_t o = 0; o < network->getNetworkOutputCount(); o++) {
        bool leaves = false;
        for (uint32_t d = 0; d < dynamicStreams.getCount() && !leaves; d++) {
            leaves = dynamicStreams.get(d) != nullptr && dynamicStreams.get(d)->getOutputIndex() == o;
        }
        for (uint32_t k = 0; k < network->getWritebackPairCount() && !leaves; k++) {
            leaves = network->getWritebackPair(k)->output == o;
        }
        (leaves ? leavingOutputCount : internalOutputCount)++;
    }
}

// The render-side protocol.

bool PModifierNetworkInstance::updateForTraversal(uint32_t traversalId, PCameraNode* camera) {
    // False keeps the instance out of the frame, true lets it go on.
    if (!isBuilt() || network == nullptr) {
        return false;
    }
    // With nothing to write or no modifiers there is nothing to prepare, and the instance can
    // still be drawn.
    if ((dynamicStreams.getCount() == 0 && writebackStreams.getCount() == 0) || network->getModifierCount() == 0) {
        return true;
    }
    // The records are indexed by modifier, so they must have been sized for this very network.
    if (prepareRecords == nullptr || modifierCount != network->getModifierCount()) {
        return false;
    }
    for (uint32_t i = 0; i < modifierCount; i++) {
        PModifierPrepareRecord& record = prepareRecords[i];
        // Wiped on each traversal so that no block from an earlier one is taken for a current one.
        record = PModifierPrepareRecord{};
        // The callback gets the address of this element: it carries the modifier's index in and
        // may carry something else out.
        record.inOut[0] = i;
        const PModifier* modifier = network->getModifier(i);
        // A modifier without a prepare callback is complete with a null block, unlike one whose
        // callback returned null.
        if (modifier == nullptr || modifier->getPrepare() == nullptr) {
            continue;
        }
        record.block = modifier->getPrepare()(traversalId, this, (const PNode*)camera, &record.inOut[0]);
        // A callback without its block (no scratch memory, nothing to read) keeps the instance out of the
        // frame: its kernel would read a block that is not there.
        if (record.block == nullptr) {
            return false;
        }
    }
    return true;
}

// Places the output memory and leaves the processing to a later processDeferred. False means there
// is no dynamic output, even if writeback pairs exist, and *word is then 0.
bool PModifierNetworkInstance::startDeferredProcessing(PRenderInterface* renderInterface, void* vertexPlace,
                                                       void* indexPlace, uintptr_t* word) {
    if (word != nullptr) {
        *word = 0;
    }
    if (dynamicStreams.getCount() == 0) {
        return false;
    }
    // The place must have room for vertexBytesNeeded bytes, and the index place below for
    // maxIndexCount indices.
    if (vertexPlace != nullptr && dynamicStreams.getBlock() != nullptr) {
        dynamicStreams.getBlock()->setExternalData((uint8_t*)vertexPlace, vertexBytesNeeded);
    }
    if (indexPlace != nullptr && indexSource != nullptr) {
        indexSource->setExternalIndices(maxIndexCount, indexSource->getFormat(), indexPlace);
    }
    if (word != nullptr && packetModifierCount != 0 && renderInterface != nullptr) {
        // The real counts are not known before the processing has run, so the larger of the two
        // limits is used: 900 for 600 elements and 900 indices.
        const uint32_t most = maxIndexCount > maxElementCount ? maxIndexCount : maxElementCount;
        *word = renderInterface->getPacketIndexData(most, indexSource);
    }
    return true;
}

bool PModifierNetworkInstance::startProcessing(PRenderInterface* renderInterface, void* vertexPlace,
                                               void* indexPlace) {
    // Having nothing to write counts as success here, whereas startDeferredProcessing answers
    // false for an instance without dynamic streams.
    if (dynamicStreams.getCount() == 0 && writebackStreams.getCount() == 0) {
        return true;
    }
    if (vertexPlace != nullptr && dynamicStreams.getBlock() != nullptr) {
        dynamicStreams.getBlock()->setExternalData((uint8_t*)vertexPlace, vertexBytesNeeded);
    }
    if (indexPlace != nullptr && indexSource != nullptr) {
        indexSource->setExternalIndices(maxIndexCount, indexSource->getFormat(), indexPlace);
    }
    return processDeferred(renderInterface, 0, 0);
}

// The plans read this record's own fields, its tables, the input and output streams' records, their blocks and
// the blocks' stream descriptors, one behind the other: link 1 the rest of the record, 2 the tables, 3 the
// streams, 4 the blocks, 5 the descriptors.
void PModifierNetworkInstance::prefetchForProcessing(uint32_t depth) const {
    // Depth 1 is let through without the test, since the stream counts are part of the record that
    // it is to bring in.
    if (depth > 1 && dynamicStreams.getCount() == 0 && writebackStreams.getCount() == 0) {
        return; // nothing processed
    }
    // Visits the streams read and written back, for the three depths that differ in how far they
    // follow each one.
    auto each = [this](auto&& ask) {
        for (uint32_t u = 0; u < uniqueInputCount; u++) {
            ask(uniqueInputs[u].link);
        }
        for (uint32_t k = 0; k < writebackStreams.getCount(); k++) {
            ask(writebackStreams.get(k));
        }
    };
    switch (depth) {
    case 1:
        // Starts behind the PRenderInstance part, which is taken to lie at the front of the
        // object.
        prefetchLines((const uint8_t*)this + sizeof(PRenderInstance), sizeof(*this) - sizeof(PRenderInstance));
        break;
    case 2:
        __builtin_prefetch(uniqueInputs);
        __builtin_prefetch(prepareRecords);
        __builtin_prefetch(packetSizeIds);
        __builtin_prefetch(packets);
        __builtin_prefetch(processContext);
        break;
    case 3:
        // A prefetch is a hint that does not fault on a null address, so the pointer needs no test
        // here. The next two depths read through it and therefore do test it.
        each([](const PRenderStream* stream) { __builtin_prefetch(stream); });
        for (uint32_t d = 0; d < dynamicStreams.getCount(); d++) {
            __builtin_prefetch(dynamicStreams.get(d));
        }
        __builtin_prefetch(dynamicStreams.getBlock());
        break;
    case 4:
        each([](const PRenderStream* stream) {
            if (stream != nullptr) {
                __builtin_prefetch(stream->getDataBlock());
            }
        });
        break;
    default:
        each([](const PRenderStream* stream) {
            const PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
            // A negative sub-stream names no descriptor in the block, so there is nothing to
            // fetch.
            if (block != nullptr && stream->getSubStream() >= 0) {
                __builtin_prefetch(block->getStream((uint32_t)stream->getSubStream()));
            }
        });
        break;
    }
}

bool PModifierNetworkInstance::processDeferred(PRenderInterface* renderInterface, uintptr_t, uintptr_t) {
    // Without a process hook nothing is computed, and false tells the caller so. The two words are
    // not used.
    if (processHooks == nullptr || processHooks->process == nullptr) {
        return false;
    }
    return processHooks->process(this, renderInterface);
}

bool PModifierNetworkInstance::isProcessingFinished(PRenderInterface*) {
    // The hook runs before the context is looked at, so that work it completes is seen in this
    // same call.
    if (processHooks != nullptr && processHooks->finish != nullptr) {
        processHooks->finish(this);
    }
    if (processContext == nullptr) {
        return true;
    }
    // An element count of 0xFFFFFFFF marks a job that has not yet written its result. The context
    // stays in place and the caller has to ask again.
    if (processContext->elementCount == 0xFFFFFFFFu) {
        return false;
    }
    // Must come before the lines below, because it sets lastElementCount and lastIndexCount from
    // the context.
    returnProcessContext();
    if (indexSource != nullptr) {
        // Cuts the index source down from the maximum to the indices really written, over the same
        // memory.
        if (lastIndexCount <= indexSource->getCapacity()) {
            indexSource->setExternalIndices(lastIndexCount, indexSource->getFormat(), indexSource->getIndices());
        }
        // The range is inclusive: 24 elements give 0 to 23.
        indexSource->setRange(0, lastElementCount - 1);
    }
    return true;
}

bool PModifierNetworkInstance::draw(PRenderInterface* renderInterface) {
    // Without packet modifiers the element count is not changed by the processing, so the plain
    // stream draw serves. Otherwise the counts taken over by isProcessingFinished decide, which is
    // why that has to come first.
    if (packetModifierCount == 0) {
        return PRenderStreamInstance::draw(renderInterface);
    }
    // The processing may have left nothing over; that is a successful draw of nothing.
    if (lastElementCount == 0) {
        return true;
    }
    if (indexSource != nullptr) {
        return indexSource->draw(renderInterface, lastElementCount);
    }
    // The primitive comes from the first packet modifier, as in updateIndexSource.
    const int32_t first = network != nullptr ? network->getFirstPacketModifier() : -1;
    const PModifier* modifier = first >= 0 ? network->getModifier((uint32_t)first) : nullptr;
    return renderInterface->drawArrays(modifier != nullptr ? modifier->getPrimitiveType() : 0, 0,
                                       lastElementCount);
}

bool PModifierNetworkInstance::drawDeferred(PRenderInterface* renderInterface, uintptr_t word) {
    // The word matters for packet output alone. Without packet modifiers the normal draw is
    // enough, and the word is ignored.
    if (packetModifierCount == 0) {
        return draw(renderInterface);
    }
    (void)renderInterface->drawPacketStream(word);
    return true;
}

// The multi-instance.

PResult PModifierNetworkMultiInstance::setSource(uint32_t index, PRenderDataSource* source,
                                                 PLinkHandler* handler) {
    if (index >= getSourceCount()) {
        return PE_OUT_OF_RANGE;
    }
    // Repeated drawing hands one element count to the interface for the entire source, so a source
    // divided into packets is refused. A null source passes and clears the place.
    if (source != nullptr && source->getPacketCount() != 0) {
        return PE_INVALID_VALUE;
    }
    return PModifierNetworkInstance::setSource(index, source, handler);
}

PResult PModifierNetworkMultiInstance::setNetwork(PModifierNetwork* to, bool resetBindings) {
    // Tested before the base class runs, so a refused network leaves the present one and its
    // bindings untouched.
    if (to != nullptr && to->getPacketModifierCount() != 0) {
        return PE_INVALID_VALUE;
    }
    return PModifierNetworkInstance::setNetwork(to, resetBindings);
}

// Tries the index source first, then plain arrays if the source names a primitive, both with
// instanceCount. If neither applies, the base class draws and is not given that count.
bool PModifierNetworkMultiInstance::draw(PRenderInterface* renderInterface) {
    const PRenderDataSource* source = getIndexSource();
    if (source != nullptr && source->getIndexSource() != nullptr) {
        return renderInterface->drawIndexSourceRepeated(source->getIndexSource(), instanceCount);
    }
    if (source != nullptr && source->getPrimitive() != PRIMITIVE_NONE) {
        return renderInterface->drawArraysRepeated(source->getPrimitive(), 0, getElementCount(), instanceCount);
    }
    return PModifierNetworkInstance::draw(renderInterface);
}

// The word is ignored, as setNetwork lets no packet modifiers in.
bool PModifierNetworkMultiInstance::drawDeferred(PRenderInterface* renderInterface, uintptr_t) {
    return draw(renderInterface);
}

} // namespace VRDX
