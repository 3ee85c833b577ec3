/*
 * Holds a network of modifiers as an ordered list of entries whose inputs read outputs of earlier
 * entries, and turns it into the tables instances are made from. The editing calls set the entry
 * count, the modifiers and the connections; build then cuts the list at the first empty entry,
 * checks every connection and derives the tables. The order of its steps matters, as later tables
 * read earlier ones. Each table is filled completely before it replaces the old one, so a failed
 * allocation leaves the previous table in place.
 */
#include "engine/modifiers/PModifierNetwork.h"

#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

namespace {

const uint32_t NOT_CONNECTED = PModifierNetworkConnection::NOT_CONNECTED;

// 20 becomes 32, while 0 and 32 stay as they are. Working in 64 bits keeps a size close to 4 GB
// from wrapping to 0.
uint64_t align16(uint64_t value) {
    return (value + 15) & ~(uint64_t)15;
}

// A new engine-heap table of count entries (null for 0); false when it cannot be had.
template <typename T> bool allocateTable(uint32_t count, T** table) {
    *table = nullptr;
    // An empty table is a success with a null pointer, so callers need no special case for
    // networks without, say, writeback.
    if (count == 0) {
        return true;
    }
    *table = (T*)PMemory::allocate((size_t)count * sizeof(T));
    return *table != nullptr;
}

// Frees the old table and takes the new one with its count.
template <typename T> void replaceTable(T** table, uint32_t* count, T* fresh, uint32_t freshCount) {
    PMemory::free(*table);
    *table = fresh;
    *count = freshCount;
}

// 0 for a data type no table knows; build refuses such streams in checkConnections before any size
// is taken.
uint32_t elementSize(const PModifierStream& stream) {
    const PDataTypeInfo* info = getDataTypeInfo(stream.dataType);
    return info != nullptr ? info->totalBytes : 0;
}

bool isKnownDataType(const PModifierStream& stream) {
    return getDataTypeInfo(stream.dataType) != nullptr;
}

} // namespace

// Only the first modifierCount entries can own connections; those up to the capacity were cleared
// when the count shrank or zeroed when the table grew.
PModifierNetwork::~PModifierNetwork() {
    for (uint32_t i = 0; i < modifierCount; i++) {
        clearEntry(entries[i]);
    }
    PMemory::free(entries);
    PMemory::free(networkInputs);
    PMemory::free(networkOutputs);
    PMemory::free(writebackPairs);
    PMemory::free(packetSizeRoots);
    PMemory::free(uniqueParameters);
}

PModifierNetwork* PModifierNetwork::create(PDatabase* database, const char* name, PResult* result) {
    return database->createObject<PModifierNetwork>(name, result);
}

// Leaves the entry empty rather than just freed, so it can be cleared again or come back into use
// when the count grows.
void PModifierNetwork::clearEntry(PModifierNetworkEntry& entry) {
    PMemory::free(entry.connections);
    entry = {nullptr, 0, 0, nullptr};
}

// Grows the entry table to exactly count places and never shrinks it. On failure the old table is
// untouched.
PResult PModifierNetwork::reserveEntries(uint32_t count) {
    if (count <= entryCapacity) {
        return PE_NO_ERROR;
    }
    PModifierNetworkEntry* fresh = nullptr;
    if (!allocateTable(count, &fresh)) {
        return PE_OUT_OF_MEMORY;
    }
    if (modifierCount != 0) {
        // The connection tables change hands with this copy, which is why the old entry table is
        // freed below without clearing its entries.
        std::memcpy(fresh, entries, (size_t)modifierCount * sizeof(PModifierNetworkEntry));
    }
    // New entries must start as zero, because setModifier frees whatever connections pointer it
    // finds.
    std::memset(fresh + modifierCount, 0, (size_t)(count - modifierCount) * sizeof(PModifierNetworkEntry));
    PMemory::free(entries);
    entries = fresh;
    entryCapacity = count;
    return PE_NO_ERROR;
}

// Shrinking frees the connections of the dropped entries but keeps the capacity; growing adds
// empty entries. Only growth can fail, and then the count stays as it was.
PResult PModifierNetwork::setModifierCount(uint32_t count) {
    if (count < modifierCount) {
        for (uint32_t i = count; i < modifierCount; i++) {
            clearEntry(entries[i]);
        }
    } else {
        const PResult result = reserveEntries(count);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    modifierCount = count;
    return PE_NO_ERROR;
}

// Puts a modifier into an entry, or empties it for null. The entry's own connections are lost even
// when the same modifier is set again, while later entries that read from this one keep theirs
// until checkConnections judges them.
PResult PModifierNetwork::setModifier(uint32_t index, const PModifier* modifier) {
    if (index >= modifierCount) {
        return PE_OUT_OF_RANGE;
    }
    PModifierNetworkEntry& entry = entries[index];
    PMemory::free(entry.connections);
    entry.connections = nullptr;
    entry.modifier = nullptr;
    if (modifier == nullptr) {
        return PE_NO_ERROR;
    }
    const uint32_t inputs = modifier->getInputCount();
    if (!allocateTable(inputs, &entry.connections)) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < inputs; i++) {
        // Every input starts open. For an input left open, buildNetworkInputs later replaces the
        // second value with the input's index in the network input table.
        entry.connections[i] = {NOT_CONNECTED, NOT_CONNECTED};
    }
    // Set last, so a failed allocation leaves an empty entry and not a modifier without a
    // connection table.
    entry.modifier = modifier;
    return PE_NO_ERROR;
}

const PModifier* PModifierNetwork::getModifier(uint32_t index) const {
    return index < modifierCount ? entries[index].modifier : nullptr;
}

// Connects an input to an output of an earlier entry; a source of NOT_CONNECTED opens the input
// again and skips the source checks. Nothing is changed unless every check passes.
PResult PModifierNetwork::connect(uint32_t entry, uint32_t input, uint32_t sourceEntry,
                                  uint32_t sourceOutput) {
    if (entry >= modifierCount) {
        return PE_OUT_OF_RANGE;
    }
    const PModifier* modifier = entries[entry].modifier;
    if (modifier == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    if (input >= modifier->getInputCount()) {
        return PE_OUT_OF_RANGE;
    }
    if (sourceEntry != NOT_CONNECTED) {
        if (sourceEntry >= modifierCount) {
            return PE_OUT_OF_RANGE;
        }
        const PModifier* source = entries[sourceEntry].modifier;
        if (source == nullptr) {
            return PE_INSUFFICIENT_DATA;
        }
        if (sourceOutput >= source->getOutputCount()) {
            return PE_OUT_OF_RANGE;
        }
        // Data types must match exactly, as nothing converts between entries. Requiring an earlier
        // source rules out cycles and means that running entries in order has each source ready in
        // time.
        if (modifier->getInputStream(input)->dataType != source->getOutputStream(sourceOutput)->dataType ||
            sourceEntry >= entry) {
            return PE_INVALID_VALUE;
        }
    }
    entries[entry].connections[input] = {sourceEntry, sourceOutput};
    return PE_NO_ERROR;
}

// Connects two entries by render type, letting one side stand in with a stream that has no render
// type. Data types are still checked by connect, which can refuse the pair found here.
PResult PModifierNetwork::connectByRenderType(uint32_t entry, uint32_t sourceEntry,
                                              const PRenderDataType* renderType) {
    if (sourceEntry >= entry) {
        return PE_INVALID_VALUE;
    }
    // sourceEntry needs no range check of its own: it is below entry, and entry is below
    // modifierCount.
    if (entry >= modifierCount || entries[entry].modifier == nullptr ||
        entries[sourceEntry].modifier == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    const PModifier* modifier = entries[entry].modifier;
    const PModifier* source = entries[sourceEntry].modifier;
    uint32_t input = modifier->findInputByRenderType(renderType);
    uint32_t output = source->findOutputByRenderType(renderType);
    // A find result equal to the stream count means no match. If the source makes the type, the
    // input may be an untyped one; otherwise the input must name the type and the output may be
    // untyped. At least one side has to name it.
    if (output < source->getOutputCount()) {
        if (input == modifier->getInputCount()) {
            input = modifier->findInputByRenderType(nullptr);
        }
        if (input == modifier->getInputCount()) {
            return PE_INSUFFICIENT_DATA;
        }
    } else {
        if (input == modifier->getInputCount()) {
            return PE_INSUFFICIENT_DATA;
        }
        output = source->findOutputByRenderType(nullptr);
        if (output == source->getOutputCount()) {
            return PE_INSUFFICIENT_DATA;
        }
    }
    return connect(entry, input, sourceEntry, output);
}

// Connections are checked when they are made, but setModifier on a source entry can leave one pointing at
// an output that is gone or of another data type, and a run-time record can carry a data type no table
// knows: either would make the instances read past their streams.
PResult PModifierNetwork::checkConnections() const {
    for (uint32_t e = 0; e < modifierCount; e++) {
        const PModifier* modifier = entries[e].modifier;
        // The modifier is used without a null check because build has already cut the list at the
        // first empty entry.
        for (uint32_t o = 0; o < modifier->getOutputCount(); o++) {
            if (!isKnownDataType(*modifier->getOutputStream(o))) {
                return PE_INVALID_VALUE;
            }
        }
        for (uint32_t i = 0; i < modifier->getInputCount(); i++) {
            const PModifierStream& stream = *modifier->getInputStream(i);
            const PModifierNetworkConnection& connection = entries[e].connections[i];
            if (!isKnownDataType(stream)) {
                return PE_INVALID_VALUE;
            }
            if (connection.sourceEntry == NOT_CONNECTED) {
                continue;
            }
            // A source that is not earlier is treated like a missing one. The test also keeps the
            // index inside the table.
            const PModifier* source =
                connection.sourceEntry < e ? entries[connection.sourceEntry].modifier : nullptr;
            if (source == nullptr || connection.sourceOutput >= source->getOutputCount() ||
                source->getOutputStream(connection.sourceOutput)->dataType != stream.dataType) {
                return PE_INVALID_VALUE;
            }
        }
    }
    return PE_NO_ERROR;
}

// Lists every open input as an input of the whole network, counting first and filling afterwards.
// With two open inputs on entry 0, and entry 1 having input 0 connected and input 1 open, the
// total is 4 inputs and the table has 3 records.
PResult PModifierNetwork::buildNetworkInputs() {
    uint32_t total = 0;
    uint32_t count = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        const uint32_t inputs = entries[e].modifier->getInputCount();
        total += inputs;
        for (uint32_t i = 0; i < inputs; i++) {
            count += entries[e].connections[i].sourceEntry == NOT_CONNECTED ? 1 : 0;
        }
    }
    totalInputCount = total;
    PModifierNetworkStream* fresh = nullptr;
    if (!allocateTable(count, &fresh)) {
        return PE_OUT_OF_MEMORY;
    }
    uint32_t next = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        const PModifier* modifier = entries[e].modifier;
        for (uint32_t i = 0; i < modifier->getInputCount(); i++) {
            PModifierNetworkConnection& connection = entries[e].connections[i];
            if (connection.sourceEntry != NOT_CONNECTED) {
                continue;
            }
            const PModifierStream& stream = *modifier->getInputStream(i);
            fresh[next] = {stream.renderDataType, e, i, elementSize(stream)};
            // An open connection now carries its place in the table, 0, 1 and 2 in that example.
            // buildPacketSizeRoots depends on this.
            connection.sourceOutput = next++;
        }
    }
    replaceTable(&networkInputs, &networkInputCount, fresh, count);
    return PE_NO_ERROR;
}

// Lists every output of every entry, including those that a later entry reads. outputBytes is the
// sum of their element sizes, so outputs of 12 and 8 bytes give 20.
PResult PModifierNetwork::buildNetworkOutputs() {
    uint32_t count = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        count += entries[e].modifier->getOutputCount();
    }
    PModifierNetworkStream* fresh = nullptr;
    if (!allocateTable(count, &fresh)) {
        return PE_OUT_OF_MEMORY;
    }
    uint32_t next = 0;
    uint32_t bytes = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        const PModifier* modifier = entries[e].modifier;
        for (uint32_t o = 0; o < modifier->getOutputCount(); o++) {
            const PModifierStream& stream = *modifier->getOutputStream(o);
            fresh[next++] = {stream.renderDataType, e, o, elementSize(stream)};
            bytes += elementSize(stream);
        }
    }
    replaceTable(&networkOutputs, &networkOutputCount, fresh, count);
    outputBytes = bytes;
    return PE_NO_ERROR;
}

// A network input whose descriptor has writeback id W pairs with the first network output of the same
// modifier record (not the same entry) whose descriptor has W.
PResult PModifierNetwork::buildWritebackPairs() {
    uint32_t count = 0;
    // The first pass only counts, with no table yet; the second allocates and fills. Both walk the
    // same way, so the counts agree.
    for (int pass = 0; pass < 2; pass++) {
        PModifierWritebackPair* fresh = nullptr;
        if (pass == 1 && !allocateTable(count, &fresh)) {
            return PE_OUT_OF_MEMORY;
        }
        uint32_t next = 0;
        for (uint32_t i = 0; i < networkInputCount; i++) {
            const PModifier* modifier = entries[networkInputs[i].entry].modifier;
            const uint32_t id = modifier->getInputStream(networkInputs[i].stream)->writebackId;
            // Id 0 marks a stream without writeback.
            if (id == 0) {
                continue;
            }
            for (uint32_t j = 0; j < networkOutputCount; j++) {
                const PModifierNetworkStream& output = networkOutputs[j];
                if (entries[output.entry].modifier == modifier &&
                    modifier->getOutputStream(output.stream)->writebackId == id) {
                    if (pass == 1) {
                        fresh[next] = {i, j};
                    }
                    next++;
                    // Stopping at the first match gives each input at most one pair.
                    break;
                }
            }
        }
        if (pass == 0) {
            count = next;
        } else {
            replaceTable(&writebackPairs, &writebackPairCount, fresh, count);
        }
    }
    return PE_NO_ERROR;
}

// For each entry before the first packet modifier, the network input at the root of its input 0 chain.
// Connections always come from earlier entries, so every chain ends.
PResult PModifierNetwork::buildPacketSizeRoots() {
    uint32_t* fresh = nullptr;
    // firstPacketModifier is -1 in a network without packet modifiers, which leaves the table
    // empty.
    const uint32_t count = firstPacketModifier > 0 ? (uint32_t)firstPacketModifier : 0;
    for (uint32_t k = 0; k < count; k++) {
        // Checked before the allocation, so this return has nothing to free. It also covers the
        // walk below, which reads input 0 of these entries and of their sources, all of them
        // earlier.
        if (entries[k].modifier->getInputCount() == 0) {
            return PE_INSUFFICIENT_DATA;
        }
    }
    if (!allocateTable(count, &fresh)) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t k = 0; k < count; k++) {
        uint32_t e = k;
        // If entry 2 reads entry 1 through input 0, and entry 1 reads entry 0, whose input 0 is
        // open, the root for entry 2 is entry 0's network input index.
        while (entries[e].connections[0].sourceEntry != NOT_CONNECTED) {
            e = entries[e].connections[0].sourceEntry;
        }
        fresh[k] = entries[e].connections[0].sourceOutput;
    }
    PMemory::free(packetSizeRoots);
    packetSizeRoots = fresh;
    return PE_NO_ERROR;
}

// Collects the parameters of all modifiers, one for each name. The first declaration wins, and a
// parameter without a name is always kept. The table points at the modifiers' own records.
PResult PModifierNetwork::buildUniqueParameters() {
    uint32_t declared = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        declared += entries[e].modifier->getParameterCount();
    }
    const PModifierParameter** fresh = nullptr;
    // Sized for the case that no name repeats: 5 declarations of which 2 repeat earlier names
    // allocate 5 places and use 3.
    if (!allocateTable(declared, &fresh)) {
        return PE_OUT_OF_MEMORY;
    }
    uint32_t count = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        const PModifier* modifier = entries[e].modifier;
        for (uint32_t p = 0; p < modifier->getParameterCount(); p++) {
            const PModifierParameter* parameter = modifier->getParameter(p);
            bool known = false;
            for (uint32_t k = 0; k < count && parameter->name != nullptr && !known; k++) {
                known = fresh[k]->name != nullptr && std::strcmp(fresh[k]->name, parameter->name) == 0;
            }
            if (!known) {
                fresh[count++] = parameter;
            }
        }
    }
    replaceTable(&uniqueParameters, &uniqueParameterCount, fresh, count);
    return PE_NO_ERROR;
}

// Makes the network ready for instances, and can be called again after edits. A network with no
// entries at all succeeds without being marked as built; one whose first entry is empty fails.
PResult PModifierNetwork::build() {
    if (modifierCount == 0) {
        return PE_NO_ERROR;
    }
    uint32_t kept = 0;
    // Keeps the entries up to the first one without a modifier: with A, B, empty, C, two are kept
    // and C is dropped. The steps below rely on every entry having a modifier.
    while (kept < modifierCount && entries[kept].modifier != nullptr) {
        kept++;
    }
    PResult result = setModifierCount(kept);
    if (result != PE_NO_ERROR || kept == 0) {
        return kept == 0 ? PE_INSUFFICIENT_DATA : result;
    }
    result = checkConnections();
    if (result != PE_NO_ERROR) {
        return result;
    }

    // Packet values are started afresh, or a rebuild would add to the sums of the build before.
    reservedWorkSize = 0;
    firstPacketModifier = -1;
    packetModifierCount = packetInputCount = packetOutputCount = 0;
    packetIndexStream = nullptr;
    for (uint32_t e = 0; e < modifierCount; e++) {
        const PModifier* modifier = entries[e].modifier;
        if (!modifier->isPacketModifier()) {
            continue;
        }
        if (firstPacketModifier < 0) {
            firstPacketModifier = (int32_t)e;
        }
        packetModifierCount++;
        packetInputCount += modifier->getInputCount();
        packetOutputCount += modifier->getOutputCount();
        // The first packet modifier that names an index stream supplies it for the whole network.
        if (packetIndexStream == nullptr) {
            packetIndexStream = modifier->getPacketIndexStream();
        }
    }

    result = buildNetworkInputs();
    if (result != PE_NO_ERROR) {
        return result;
    }

    // Sums beyond 32 bits are state no instance could ever be given.
    uint64_t state = 0;
    uint64_t scratch = 0;
    for (uint32_t e = 0; e < modifierCount; e++) {
        // Tested before the casts below, so no offset is ever cut short. The sum after the last
        // entry is tested once more behind the loop.
        if (state > UINT32_MAX || scratch > UINT32_MAX) {
            return PE_OUT_OF_MEMORY;
        }
        entries[e].parameterOffset = (uint32_t)state;
        entries[e].scratchOffset = (uint32_t)scratch;
        // Every entry's state starts on a multiple of 16: state sizes 20 and 8 give offsets 0 and
        // 32 and a total of 48.
        state += align16(entries[e].modifier->getStateSize());
        scratch += align16(entries[e].modifier->getScratchSize());
    }
    if (state > UINT32_MAX || scratch > UINT32_MAX) {
        return PE_OUT_OF_MEMORY;
    }
    totalParameterSize = (uint32_t)state;
    totalScratchSize = (uint32_t)scratch;

    // Outputs come before writeback pairs, which match both stream tables against each other. The
    // first failure skips the steps after it.
    result = buildNetworkOutputs();
    if (result == PE_NO_ERROR) {
        result = buildWritebackPairs();
    }
    if (result == PE_NO_ERROR) {
        result = buildPacketSizeRoots();
    }
    if (result == PE_NO_ERROR) {
        result = buildUniqueParameters();
    }
    // Set only when every table could be made.
    if (result == PE_NO_ERROR) {
        built = true;
    }
    return result;
}

// Copies by repeating the edits on the target and building it there, so the copy gets its own
// connections and tables.
PResult PModifierNetwork::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PModifierNetwork* copy = castTo<PModifierNetwork>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    copy->streamingStrategy = streamingStrategy;
    // A copy that could not take the entries is no copy; refused connections are left out as a load
    // leaves them out.
    result = copy->setModifierCount(modifierCount);
    for (uint32_t e = 0; e < modifierCount && result == PE_NO_ERROR; e++) {
        // The modifiers themselves are shared, not copied; only the pointers go across.
        result = copy->setModifier(e, entries[e].modifier);
        const uint32_t inputs = entries[e].modifier != nullptr ? entries[e].modifier->getInputCount() : 0;
        for (uint32_t i = 0; i < inputs && result == PE_NO_ERROR; i++) {
            const PModifierNetworkConnection& connection = entries[e].connections[i];
            (void)copy->connect(e, i, connection.sourceEntry, connection.sourceOutput);
        }
    }
    // The build result is not passed on, so a network that cannot be built still copies
    // successfully.
    if (result == PE_NO_ERROR) {
        (void)copy->build();
    }
    return result;
}

} // namespace VRDX
