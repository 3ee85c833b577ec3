/*
 * Makes ready-made modifier networks in two ways: from a constant table at start-up, and on
 * request from the streams a shader group consumes. The table path locks the internal database,
 * creates one network per row, sets its modifiers, connects them and builds it, then keeps the
 * pointers for lookup by index. The shader group path refills an existing network with modifiers
 * whose inputs the given data sources already provide, so it makes no connections between entries.
 * Both paths end in build, which derives the tables that instances use.
 */
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX {

namespace {

// Connection "entry.input from source.output" of a built-in network.
struct BuiltInConnection {
    uint32_t entry;
    uint32_t input;
    uint32_t source;
    uint32_t output;
};

struct BuiltInNetwork {
    const char* name;
    // Unused slots are null, which ends the list early; a row with three modifiers has no
    // terminator.
    const char* modifiers[3];
    uint32_t connectionCount;
    // Only the first connectionCount elements are read. {2, 1, 0, 1} feeds input 1 of entry 2 from
    // output 1 of entry 0.
    BuiltInConnection connections[3];
};

const BuiltInNetwork BUILT_IN_NETWORKS[PModifierNetwork::BUILT_IN_NETWORK_COUNT] = {
    {"transform", {"ScreenTransform"}, 0, {}},
    {"transformLight", {"ScreenTransform", "BasicLight"}, 0, {}},
    {"transformColorLight", {"ScreenTransform", "BasicMaterialLight"}, 0, {}},
    {"skinTransform", {"Skin", "WorldScreenTransform"}, 1, {{1, 0, 0, 0}}},
    {"skinTransformLight",
     {"Skin", "WorldScreenTransform", "BasicWorldLight"},
     3,
     {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 1}}},
    {"skinTransformColorLight",
     {"Skin", "WorldScreenTransform", "BasicWorldMaterialLight"},
     3,
     {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 1}}},
    {"skinTransformLocal", {"SkinLocal"}, 0, {}},
    {"skinVertexTransformLocal", {"SkinVertexLocal"}, 0, {}},
    {"skinTangentTransformLocal", {"SkinLocalTangent"}, 0, {}},
};

// Owned by the engine's internal database; this table only points at them.
PModifierNetwork* builtInNetworks[PModifierNetwork::BUILT_IN_NETWORK_COUNT];

// Sets all modifiers before the first connection, because setModifier leaves every input of its
// entry unconnected and connect needs both entries filled. Inputs the row does not mention become
// network inputs. The first error skips the remaining steps, build included.
PResult fillBuiltInNetwork(PModifierNetwork* network, const BuiltInNetwork& row) {
    uint32_t count = 0;
    while (count < 3 && row.modifiers[count] != nullptr) {
        count++;
    }
    PResult result = network->setModifierCount(count);
    for (uint32_t e = 0; e < count && result == PE_NO_ERROR; e++) {
        result = network->setModifier(e, PModifier::findModifier(row.modifiers[e]));
    }
    for (uint32_t c = 0; c < row.connectionCount && result == PE_NO_ERROR; c++) {
        const BuiltInConnection& connection = row.connections[c];
        result = network->connect(connection.entry, connection.input, connection.source, connection.output);
    }
    return result == PE_NO_ERROR ? network->build() : result;
}

// Whether any stream of the sources has the render type (and, unless anyFormat, the data type).
bool sourcesProvide(const PRenderDataSource* const* sources, uint32_t sourceCount,
                    const PRenderDataType* type, uint32_t dataType, bool anyFormat) {
    for (uint32_t s = 0; s < sourceCount; s++) {
        const PRenderDataSource* source = sources[s];
        // A null source counts as one without streams.
        for (uint32_t i = 0; source != nullptr && i < source->getStreamCount(); i++) {
            const PRenderStream* stream = source->getStream(i);
            if (stream == nullptr || stream->getRenderType() != type) {
                continue;
            }
            const PDataTypeInfo* format = stream->getDataTypeName();
            // With anyFormat the dataType argument is ignored, so a caller may pass
            // DATA_TYPE_NONE.
            if (anyFormat || (format != nullptr && format->id == dataType)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

PResult PModifierNetwork::createBuiltInNetworks() {
    PDatabase* database = PLinkResolver::lockDatabase(PDatabase::getInternalDatabase(), false);
    if (database == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    (void)clearBuiltInNetworks();
    // Errors end the loop through result instead of returning, so the unlock below is reached on
    // every path that took the lock.
    PResult result = PE_NO_ERROR;
    for (uint32_t i = 0; i < BUILT_IN_NETWORK_COUNT && result == PE_NO_ERROR; i++) {
        PModifierNetwork* network = create(database, BUILT_IN_NETWORKS[i].name, &result);
        if (network != nullptr) {
            result = fillBuiltInNetwork(network, BUILT_IN_NETWORKS[i]);
            builtInNetworks[i] = network;
        }
    }
    database->unlock();
    return result;
}

PModifierNetwork* PModifierNetwork::getBuiltInNetwork(uint32_t index) {
    return index < BUILT_IN_NETWORK_COUNT ? builtInNetworks[index] : nullptr;
}

PResult PModifierNetwork::clearBuiltInNetworks() {
    // The loop variable is a reference, so the table slot itself is reset; the network objects are
    // not deleted here.
    for (PModifierNetwork*& network : builtInNetworks) {
        network = nullptr;
    }
    return PE_NO_ERROR;
}

PResult PModifierNetwork::buildForShaderGroup(const PShaderGroup* group,
                                              const PRenderDataSource* const* sources, uint32_t sourceCount,
                                              uint32_t maximumEntries) {
    PResult result = setModifierCount(maximumEntries);
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (group == nullptr) {
        return PE_INVALID_VALUE;
    }
    // setModifierCount keeps existing entries, so they are emptied here; otherwise modifiers from
    // an earlier setup would survive behind the newly chosen ones.
    for (uint32_t e = 0; e < maximumEntries; e++) {
        (void)setModifier(e, nullptr);
    }
    uint32_t registered = 0;
    for (const PModifier* modifier = PModifier::getFirst(); modifier != nullptr;
         modifier = modifier->getNext()) {
        registered++;
    }
    // Sized for the case that every registered modifier outputs the same stream, so the one block
    // serves each stream in turn. At least one slot is requested, even with nothing registered.
    PMemoryHolder candidateBlock(
        PMemory::allocate((size_t)(registered != 0 ? registered : 1) * sizeof(void*)));
    const PModifier** candidates = (const PModifier**)candidateBlock.get();
    if (candidates == nullptr) {
        return PE_OUT_OF_MEMORY;
    }

    // Index of the next free entry. With maximumEntries 4 and two modifiers chosen, entries 0 and
    // 1 are filled and build drops the empty entries 2 and 3.
    uint32_t next = 0;
    for (uint32_t d = 0; d < group->getStreamCount(); d++) {
        const PShaderStreamDefinition* definition = group->getStreamDefinition(d);
        // A stream without a render type cannot be matched to a modifier output.
        if (definition == nullptr || definition->renderType == nullptr ||
            sourcesProvide(sources, sourceCount, definition->renderType, DATA_TYPE_NONE, true)) {
            continue;
        }
        uint32_t candidateCount = 0;
        for (const PModifier* modifier = PModifier::getFirst(); modifier != nullptr;
             modifier = modifier->getNext()) {
            // An index below the output count means the modifier has such an output.
            if (modifier->findOutputByRenderType(definition->renderType) < modifier->getOutputCount()) {
                candidates[candidateCount++] = modifier;
            }
        }
        if (candidateCount == 0) {
            return PE_INSUFFICIENT_INFORMATION;
        }
        // Candidates keep registry order, so the first one that fits wins. If none fits, the
        // stream is passed over without an error.
        for (uint32_t c = 0; c < candidateCount; c++) {
            const PModifier* modifier = candidates[c];
            bool provided = modifier->getParameterCount() == 0;
            for (uint32_t i = 0; i < modifier->getInputCount() && provided; i++) {
                const PModifierStream* input = modifier->getInputStream(i);
                // Inputs must match in data type as well as render type, unlike the check on the
                // group's streams above, which accepts any format.
                provided =
                    sourcesProvide(sources, sourceCount, input->renderDataType, input->dataType, false);
            }
            if (provided) {
                if (next < maximumEntries) {
                    result = setModifier(next++, modifier);
                }
                break;
            }
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // When no modifier was chosen, every entry is empty and build answers PE_INSUFFICIENT_DATA.
    return build();
}

} // namespace VRDX
