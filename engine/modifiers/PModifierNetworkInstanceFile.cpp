// A network instance in scene files, the checks after a load, and copies.

#include <cstring>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkGraph.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX {

namespace {

// Reads and writes a modifier network instance as one element whose attributes give the counts and
// whose children give the tables, in a fixed order that load and save must share. An instance that
// has been compiled also carries its plan in a nested compile element, so that it need not be
// compiled again. The network is reached through a link that may still be open while loading, so
// postLoadCheck does the work that needs it: it completes the parameters, tests the plan against
// the real sources and network, and drops a plan that does not fit. Copying repeats the same
// set-up from a live instance and takes over its plan if it has one. The multi-instance adds one
// count in front and reuses the rest.
int32_t fileDynamicStreamCount = 0;
int32_t fileModifierInputCount = 0;
int32_t fileParameterCount = 0;
int32_t fileModifierCount = 0;
int32_t filePacketModifierCount = 0;
int32_t fileNetwork = 0;
int32_t fileSource = 0;
int32_t fileStream = 0;
int32_t fileId = 0;
int32_t fileUniqueInputCount = 0;
int32_t fileMaxElementCount = 0;
int32_t fileMemorySize = 0;
int32_t fileIndexCount = 0;
int32_t filePacketCount = 0;
int32_t fileMaxPacketOutputSize = 0;
int32_t fileMaxTemporaryBufferSize = 0;
int32_t fileTotalInputPacketSize = 0;
int32_t filePacketSizeCount = 0;
int32_t filePacketModifierInputCount = 0;
int32_t fileMaxPacketIndexOutputSize = 0;
int32_t fileUniqueInputSource = 0;
int32_t fileUniqueInputStream = 0;
int32_t fileUniqueInputElementSize = 0;
int32_t fileType = 0;
int32_t filePacketInputSource = 0;
int32_t filePacketInputList = 0;
int32_t fileInstanceCount = 0;

// Each descriptor pairs an attribute name with the address of the variable that load and save pass
// to the parser as the attribute's index. Nothing in these functions assigns those variables, so
// no attribute may be read or written before they have been filled in. The network is declared as
// text because loadInstance fetches the raw string and gives it to the link resolver.
const PAttributeDescriptor instanceAttributes[] = {
    {"dynamicStreamCount", &fileDynamicStreamCount, ATTRIBUTE_INT},
    {"modifierInputCount", &fileModifierInputCount, ATTRIBUTE_INT},
    {"parameterCount", &fileParameterCount, ATTRIBUTE_INT},
    {"modifierCount", &fileModifierCount, ATTRIBUTE_INT},
    {"packetModifierCount", &filePacketModifierCount, ATTRIBUTE_INT},
    {"network", &fileNetwork, ATTRIBUTE_TEXT},
};
const PAttributeDescriptor inputAttributes[] = {
    {"source", &fileSource, ATTRIBUTE_INT},
    {"stream", &fileStream, ATTRIBUTE_INT},
};
const PAttributeDescriptor dynamicStreamAttributes[] = {{"id", &fileId, ATTRIBUTE_INT}};
// The attributes from packetCount on belong to plans with packets. loadCompileData takes the
// presence of packetCount as the sign of such a plan and then requires the next five;
// maxPacketIndexOutputSize stays optional.
const PAttributeDescriptor compileAttributes[] = {
    {"uniqueInputCount", &fileUniqueInputCount, ATTRIBUTE_INT},
    {"maxElementCount", &fileMaxElementCount, ATTRIBUTE_INT},
    {"memorySizeForProcess", &fileMemorySize, ATTRIBUTE_INT},
    {"s_indexCountForProcess", &fileIndexCount, ATTRIBUTE_INT},
    {"packetCount", &filePacketCount, ATTRIBUTE_INT},
    {"maxPacketOutputSize", &fileMaxPacketOutputSize, ATTRIBUTE_INT},
    {"maxTemporaryBufferSize", &fileMaxTemporaryBufferSize, ATTRIBUTE_INT},
    {"totalInputPacketSize", &fileTotalInputPacketSize, ATTRIBUTE_INT},
    {"packetSizeCount", &filePacketSizeCount, ATTRIBUTE_INT},
    {"packetModifierInputCount", &filePacketModifierInputCount, ATTRIBUTE_INT},
    {"maxPacketIndexOutputSize", &fileMaxPacketIndexOutputSize, ATTRIBUTE_INT},
};
const PAttributeDescriptor uniqueInputAttributes[] = {
    {"uniqueInputSource", &fileUniqueInputSource, ATTRIBUTE_INT},
    {"uniqueInputStream", &fileUniqueInputStream, ATTRIBUTE_INT},
    {"uniqueInputElementSize", &fileUniqueInputElementSize, ATTRIBUTE_INT},
};
const PAttributeDescriptor typeAttributes[] = {{"type", &fileType, ATTRIBUTE_TEXT}};
const PAttributeDescriptor packetAttributes[] = {
    {"packetInputSource", &filePacketInputSource, ATTRIBUTE_INT},
    {"packetInputList", &filePacketInputList, ATTRIBUTE_INT},
};
const PAttributeDescriptor multiAttributes[] = {{"instanceCount", &fileInstanceCount, ATTRIBUTE_INT}};

// The stream and parameter tables of one instance are as long as its network's: no network has more.
constexpr uint32_t MOST_FILE_ENTRIES = 4096;

// Bounds a count before anything is allocated for it: 4096 passes, 4097 makes the caller report
// corrupt data.
bool readCount(PParser* parser, int32_t index, uint32_t* count) {
    return readFileCount(parser, index, count) && *count <= MOST_FILE_ENTRIES;
}

// Keeps the bit pattern of the signed attribute, so -1 in the file becomes 0xFFFFFFFF. Callers
// that need a range must test it themselves.
bool readInt(PParser* parser, int32_t index, uint32_t* value) {
    int32_t read = 0;
    // A missing attribute leaves *value untouched. Callers that ignore the result rely on this:
    // the default they stored beforehand stays in force.
    if (!parser->getAttribute(index, &read)) {
        return false;
    }
    *value = (uint32_t)read;
    return true;
}

// count "uint" values of the data element the reader stands on into table, then past it.
PResult readTable(PParser* parser, PElementType* type, uint32_t* table, uint32_t count) {
    // Children are matched by position, so a different element here means that the file is out of
    // order or lacks a table.
    if (parser->getCurrentElement() != type) {
        return PE_CORRUPT_DATA;
    }
    void* block = nullptr;
    // The values arrive in a block allocated for this call. They are copied into the table the
    // instance already owns, and the block is freed below, so table must have room for count
    // entries beforehand.
    const PResult result = readFileValues(parser, getDataTypeInfo(DATA_TYPE_UINT), count, 16, 0, &block);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // With no entries the table may not have been allocated, so memcpy must not be given its
    // pointer.
    if (count != 0) {
        std::memcpy(table, block, (size_t)count * sizeof(uint32_t));
    }
    PMemory::free(block);
    parser->skipChildElement();
    return PE_NO_ERROR;
}

// The counterpart of readInt: a value above INT32_MAX is written as a negative number and regains
// its bits on reading. 0xFFFFFFFF goes out as -1 and comes back as 0xFFFFFFFF.
PResult writeInt(PParser* writer, int32_t index, uint32_t value) {
    const int32_t signedValue = (int32_t)value;
    return writer->writeAttribute(index, ATTRIBUTE_INT, &signedValue);
}

// Writes one element holding count values, which readTable reads back. After an error the element
// is left open and the error is passed up, so the caller must stop writing too.
PResult writeTable(PParser* writer, PElementType* type, const uint32_t* table, uint32_t count) {
    PResult result = writer->beginElement(type);
    if (result == PE_NO_ERROR) {
        result = writer->writeValues(getDataTypeInfo(DATA_TYPE_UINT), table, count);
    }
    return result == PE_NO_ERROR ? writer->endElement(type) : result;
}

} // namespace

PElementType PModifierNetworkInstance::staticType("MODIFIERNETWORKINSTANCE",
                                                  &PObject::createFunction<PModifierNetworkInstance>,
                                                  &PRenderStreamInstance::staticType, instanceAttributes);
// The child element types have neither a create function nor a base type: they stand for no object
// of their own, and the instance reads and writes them itself.
PElementType PModifierNetworkInstance::modifierInputType("MODIFIERNETWORKINSTANCEMODIFIERINPUT", nullptr,
                                                         nullptr, inputAttributes);
PElementType PModifierNetworkInstance::dynamicStreamType("MODIFIERNETWORKINSTANCEDYNAMICSTREAM", nullptr,
                                                         nullptr, dynamicStreamAttributes);
PElementType PModifierNetworkInstance::compileType("MODIFIERNETWORKINSTANCECOMPILE", nullptr, nullptr,
                                                   compileAttributes);
PElementType PModifierNetworkInstance::uniqueInputType("MODIFIERNETWORKINSTANCEUNIQUEINPUT", nullptr, nullptr,
                                                       uniqueInputAttributes);
// A table element has no attributes, hence the null list with an explicit length of 0. Its length
// comes from a count on an enclosing element, so that count must be read first.
PElementType PModifierNetworkInstance::uniqueModifierInputType("MODIFIERNETWORKINSTANCEUNIQUEMODIFIERINPUT",
                                                               nullptr, nullptr, nullptr, 0);
PElementType PModifierNetworkInstance::dynamicStreamTypeType("MODIFIERNETWORKINSTANCEDYNAMICSTREAMTYPE",
                                                             nullptr, nullptr, typeAttributes);
PElementType PModifierNetworkInstance::packetSizeIdsType("MODIFIERNETWORKINSTANCEPACKETSIZEIDS", nullptr, nullptr,
                                                         nullptr, 0);
PElementType PModifierNetworkInstance::packetSizeSourcesType("MODIFIERNETWORKINSTANCEPACKETSIZESOURCES", nullptr,
                                                             nullptr, nullptr, 0);
PElementType PModifierNetworkInstance::packetType("MODIFIERNETWORKINSTANCEPACKET", nullptr, nullptr,
                                                  packetAttributes);
PElementType PModifierNetworkInstance::inputElementSizesType("MODIFIERNETWORKINSTANCEINPUTELEMENTSIZES", nullptr,
                                                             nullptr, nullptr, 0);
PElementType PModifierNetworkInstance::inputRealignFlagsType("MODIFIERNETWORKINSTANCEINPUTREALIGNFLAGS", nullptr,
                                                             nullptr, nullptr, 0);
// The instance's type is given as the base, and the multi-instance adds its own attribute to it.
PElementType
    PModifierNetworkMultiInstance::staticType("MODIFIERNETWORKMULTIINSTANCE",
                                              &PObject::createFunction<PModifierNetworkMultiInstance>,
                                              &PModifierNetworkInstance::staticType, multiAttributes);

// A new child element type has to be added here as well as defined above. The count below follows
// from the array itself.
PElementType* const PModifierNetworkInstance::fileTypes[] = {
    &PDynamicStream::staticType,
    &PModifierNetworkInstance::staticType,
    &PModifierNetworkInstance::modifierInputType,
    &PModifierNetworkInstance::dynamicStreamType,
    &PModifierNetworkInstance::compileType,
    &PModifierNetworkInstance::uniqueInputType,
    &PModifierNetworkInstance::uniqueModifierInputType,
    &PModifierNetworkInstance::dynamicStreamTypeType,
    &PModifierNetworkInstance::packetSizeIdsType,
    &PModifierNetworkInstance::packetSizeSourcesType,
    &PModifierNetworkInstance::packetType,
    &PModifierNetworkInstance::inputElementSizesType,
    &PModifierNetworkInstance::inputRealignFlagsType,
    &PModifierNetworkMultiInstance::staticType,
};
const uint32_t PModifierNetworkInstance::fileTypeCount = sizeof(fileTypes) / sizeof(fileTypes[0]);

// Loading.

PResult PModifierNetworkInstance::load(PParser* parser) {
    // The body lives in loadInstance so that the multi-instance can read its own attribute first
    // and then share the rest.
    return loadInstance(parser);
}

// Reads the instance's attributes first, then lets the base class read its part, then takes the
// children in the order saveInstance writes them: input bindings, dynamic streams, parameters and
// the optional compile element. The tables are sized from the attributes before a child is stored
// in them.
PResult PModifierNetworkInstance::loadInstance(PParser* parser) {
    uint32_t dynamicCount = 0;
    uint32_t inputCount = 0;
    if (!readCount(parser, fileDynamicStreamCount, &dynamicCount) ||
        !readCount(parser, fileModifierInputCount, &inputCount)) {
        return PE_CORRUPT_DATA;
    }
    // The streams must exist before the loop below can give each one its output index.
    PResult result = setDynamicStreamCount(dynamicCount, true);
    if (result != PE_NO_ERROR) {
        return result;
    }
    int32_t parameters = 0;
    // The count is optional because saveInstance leaves it out when there are no parameters. A
    // negative value is refused before the cast could turn it into a huge count.
    if (parser->getAttribute(fileParameterCount, &parameters)) {
        if (parameters < 0 || (uint32_t)parameters > MOST_FILE_ENTRIES) {
            return PE_CORRUPT_DATA;
        }
        if (setParameterCount((uint32_t)parameters, this) != PE_NO_ERROR) {
            return PE_OUT_OF_MEMORY;
        }
    }
    // Both counts start at 0 and stay there if the attribute is missing; postLoadCheck can then
    // take them from the linked network.
    uint32_t entries = 0;
    uint32_t packetEntries = 0;
    (void)readInt(parser, fileModifierCount, &entries);
    (void)readInt(parser, filePacketModifierCount, &packetEntries);
    // A negative count is caught here too, since -1 has become 4294967295.
    if (entries > MOST_FILE_ENTRIES) {
        return PE_CORRUPT_DATA;
    }
    packetModifierCount = packetEntries;
    const char* networkText = nullptr;
    // An instance without a network has nothing to run, so a missing or empty link is refused at
    // once.
    if (!parser->readStringAttribute(fileNetwork, &networkText) || networkText[0] == 0) {
        return PE_CORRUPT_DATA;
    }
    result = setModifierCount(entries);
    if (result == PE_NO_ERROR) {
        result = setModifierInputCount(inputCount);
    }
    if (result == PE_NO_ERROR) {
        // The resolver is given the address of the network member and may fill it later. Nothing
        // further down in the load may therefore look into the network; what depends on it waits
        // for postLoadCheck.
        result = PLinkResolver::requestLink<PModifierNetwork>(this, networkText, &network);
    }
    if (result == PE_NO_ERROR) {
        // The base class has to come after the last of this element's attributes, because from
        // here on the reader stands on child elements. It must leave the reader on the first
        // modifier input.
        result = PRenderStreamInstance::load(parser);
    }
    for (uint32_t i = 0; i < inputCount && result == PE_NO_ERROR; i++) {
        int32_t source = -1;
        int32_t stream = -1;
        // Both numbers are required. Whether they name a source and a stream that exist is not
        // tested here; for a compiled instance checkCompileData compares them with the plan.
        if (parser->getCurrentElement() != &modifierInputType || !parser->getAttribute(fileSource, &source) ||
            !parser->getAttribute(fileStream, &stream)) {
            return PE_CORRUPT_DATA;
        }
        modifierInputs[i] = {source, stream};
        parser->skipChildElement();
    }
    for (uint32_t i = 0; i < dynamicCount && result == PE_NO_ERROR; i++) {
        uint32_t output = 0;
        // One element is expected for each dynamic stream, in stream order. Its id is the index of
        // the network output that the stream receives.
        if (parser->getCurrentElement() != &dynamicStreamType || !readInt(parser, fileId, &output)) {
            return PE_CORRUPT_DATA;
        }
        (void)setDynamicStreamOutput(i, output);
        parser->skipChildElement();
    }
    if (result == PE_NO_ERROR) {
        result = loadParameters(parser, this, getParameterCount());
    }
    // The compile element is optional: saveInstance writes it for a built instance alone, and
    // without it the plan is made on first use.
    if (result == PE_NO_ERROR && parser->getCurrentElement() == &compileType) {
        result = loadCompileData(parser);
    }
    return result;
}

// Reads the plan: first the attributes of the compile element, then its children in the order
// saveCompileData writes them. It tests the shape of the data and the bounds needed to store it;
// whether the plan suits the network and the sources is left to checkCompileData, since the
// network may not be linked yet.
PResult PModifierNetworkInstance::loadCompileData(PParser* parser) {
    uint32_t unique = 0;
    int32_t indexCount = 0;
    // Several modifier inputs may share one unique input, but each unique input stands for at
    // least one of them. There can thus be no more unique inputs than modifier inputs: five inputs
    // allow at most five.
    if (!readCount(parser, fileUniqueInputCount, &unique) ||
        !readInt(parser, fileMaxElementCount, &maxElementCount) ||
        !readInt(parser, fileMemorySize, &vertexBytesNeeded) || unique > modifierInputCount) {
        return PE_CORRUPT_DATA;
    }
    (void)parser->getAttribute(fileIndexCount, &indexCount);
    // This one value has no positive counterpart in 32 bits, so the negation further down would
    // overflow.
    if (indexCount == INT32_MIN) {
        return PE_CORRUPT_DATA;
    }
    // The sign carries the index type: checkCompileData accepts a negative count for 16-bit
    // indices and a positive one for the other type. -300 thus means 300 indices of 16 bits, and 0
    // means no index output.
    indexCountNeeded = indexCount;
    uint32_t packetsInFile = 0;
    // The presence of the attribute, not its value, decides whether the packet attributes and
    // tables are expected.
    const bool packetPlan = readInt(parser, filePacketCount, &packetsInFile);
    uint32_t lists = 0;
    uint32_t packetInputs = 0;
    if (packetPlan) {
        // A packet list is there because some unique input uses it, so more lists than unique
        // inputs cannot be right.
        if (!readInt(parser, fileMaxPacketOutputSize, &maxPacketOutputSize) ||
            !readInt(parser, fileMaxTemporaryBufferSize, &maxTemporaryBufferSize) ||
            !readInt(parser, fileTotalInputPacketSize, &totalInputPacketSize) ||
            !readCount(parser, filePacketSizeCount, &lists) ||
            !readCount(parser, filePacketModifierInputCount, &packetInputs) || lists > unique) {
            return PE_CORRUPT_DATA;
        }
        // The attribute is left out when it is 0, and readInt would then keep whatever an earlier
        // plan had stored.
        maxPacketIndexOutputSize = 0;
        (void)readInt(parser, fileMaxPacketIndexOutputSize, &maxPacketIndexOutputSize);
    }
    packetCount = packetsInFile;
    // The magnitude without the type sign: both -300 and 300 give 300. A plan without packets has
    // no index output and gets 0.
    maxIndexCount = packetPlan ? (uint32_t)(indexCount < 0 ? -indexCount : indexCount) : 0;
    // The tables for the unique inputs must have their size before the children are read into
    // them.
    PResult result = setUniqueInputCount(unique);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The reader moves onto the first child.
    if (!parser->nextElement(true)) {
        return PE_CORRUPT_DATA;
    }
    // Summed afresh rather than stored in the file: inputs of 12, 12 and 8 bytes give 32 bytes for
    // one element of each.
    uniqueInputBytes = 0;
    for (uint32_t u = 0; u < unique; u++) {
        PModifierUniqueInput& input = uniqueInputs[u];
        if (parser->getCurrentElement() != &uniqueInputType ||
            !readInt(parser, fileUniqueInputSource, &input.source) ||
            !readInt(parser, fileUniqueInputStream, &input.stream) ||
            !readInt(parser, fileUniqueInputElementSize, &input.elementSize)) {
            return PE_CORRUPT_DATA;
        }
        uniqueInputBytes += input.elementSize;
        parser->skipChildElement();
    }
    // saveCompileData leaves the table out when it has none. It is then freed and set to null
    // here, so that checkCompileData can tell a missing table from a filled one and refuse the
    // plan if there are inputs.
    if (parser->getCurrentElement() == &uniqueModifierInputType) {
        result = readTable(parser, &uniqueModifierInputType, uniqueModifierInputs, modifierInputCount);
        if (result != PE_NO_ERROR) {
            return result;
        }
    } else {
        PMemory::free(uniqueModifierInputs);
        uniqueModifierInputs = nullptr;
    }
    // There is one type element for each dynamic stream. The count comes from the instance and not
    // from the compile element, so the streams must already be set up.
    for (uint32_t d = 0; d < dynamicStreams.getCount(); d++) {
        const char* name = nullptr;
        if (parser->getCurrentElement() != &dynamicStreamTypeType || !parser->readStringAttribute(fileType, &name)) {
            return PE_CORRUPT_DATA;
        }
        // The file holds the type's name, which has to be found among the known render data types.
        // An empty or unknown name makes the plan unreadable.
        const PRenderDataType* type = name[0] != 0 ? PRenderDataType::find(name) : nullptr;
        if (type == nullptr) {
            return PE_CORRUPT_DATA;
        }
        (void)setDynamicStreamRenderType(d, type);
        parser->skipChildElement();
    }
    if (packetPlan) {
        // Sizes the list table and the per-input list ids together, then the three tables that
        // have one entry per packet modifier input. The reads below write straight into them.
        result = setPacketSizeCount(lists, unique);
        if (result == PE_NO_ERROR) {
            result = setPacketModifierInputCount(packetInputs);
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
        // With unique inputs the table is required. With none it may be absent, but an empty
        // element is still read so that the reader moves past it.
        if (unique != 0 || parser->getCurrentElement() == &packetSizeIdsType) {
            result = readTable(parser, &packetSizeIdsType, packetSizeIds, unique);
        }
        if (result == PE_NO_ERROR && (packetInputs != 0 || parser->getCurrentElement() == &packetSizeSourcesType)) {
            result = readTable(parser, &packetSizeSourcesType, packetSizeSources, packetInputs);
        }
        for (uint32_t j = 0; j < lists && result == PE_NO_ERROR; j++) {
            if (parser->getCurrentElement() != &packetType ||
                !readInt(parser, filePacketInputSource, &packets[j].source) ||
                !readInt(parser, filePacketInputList, &packets[j].list)) {
                return PE_CORRUPT_DATA;
            }
            parser->skipChildElement();
        }
        // Absent tables are derived once the network is there (postLoadCheck); 0xFFFFFFFF marks them.
        if (result == PE_NO_ERROR) {
            if (parser->getCurrentElement() == &inputElementSizesType) {
                result = readTable(parser, &inputElementSizesType, inputElementSizes, packetInputs);
            } else if (packetInputs != 0) {
                inputElementSizes[0] = 0xFFFFFFFFu;
            }
        }
        if (result == PE_NO_ERROR) {
            if (parser->getCurrentElement() == &inputRealignFlagsType) {
                result = readTable(parser, &inputRealignFlagsType, inputRealignFlags, packetInputs);
            } else if (packetInputs != 0) {
                inputRealignFlags[0] = 0xFFFFFFFFu;
            }
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // When the known children are used up the reader must stand on the pseudo type; any other
    // element is one that was not expected at this place.
    if (parser->getCurrentElement() != PElementType::getPseudoType()) {
        return PE_CORRUPT_DATA; // an element out of place
    }
    parser->nextElement(true);
    // Set last, so a load that failed above does not pass for a compiled instance. It says that a
    // plan was read, not that it fits: postLoadCheck still has to confirm that.
    built = 1;
    return PE_NO_ERROR;
}

// Saving.

PResult PModifierNetworkInstance::save(PParser* writer) const {
    return saveInstance(writer);
}

// Writes what loadInstance reads, in the same order: attributes, the base class part, then the
// children. A change to the order or to a condition here needs the matching change there.
PResult PModifierNetworkInstance::saveInstance(PParser* writer) const {
    PResult result = writeInt(writer, fileDynamicStreamCount, dynamicStreams.getCount());
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileModifierInputCount, modifierInputCount);
    }
    // Left out at 0; loadInstance takes a missing count to mean no parameters.
    if (result == PE_NO_ERROR && getParameterCount() != 0) {
        result = writeInt(writer, fileParameterCount, getParameterCount());
    }
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileModifierCount, modifierCount);
    }
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, filePacketModifierCount, packetModifierCount);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeLink<PModifierNetwork>(fileNetwork, ATTRIBUTE_LINK, &network);
    }
    if (result == PE_NO_ERROR) {
        // The base class goes after the last attribute of this element, matching the place where
        // loadInstance hands over to it.
        result = PRenderStreamInstance::save(writer);
    }
    for (uint32_t i = 0; i < modifierInputCount && result == PE_NO_ERROR; i++) {
        result = writer->beginElement(&modifierInputType);
        if (result == PE_NO_ERROR) {
            // Source and stream are signed in the binding, so they are written directly and a -1
            // stays a -1.
            result = writer->writeAttribute(fileSource, ATTRIBUTE_INT, &modifierInputs[i].source);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(fileStream, ATTRIBUTE_INT, &modifierInputs[i].stream);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    for (uint32_t d = 0; d < dynamicStreams.getCount() && result == PE_NO_ERROR; d++) {
        const PDynamicStream* stream = dynamicStreams.get(d);
        // loadInstance expects one id for each stream counted above. Skipping an empty slot would
        // shift the elements that follow, so saving stops instead.
        if (stream == nullptr) {
            return PE_NOT_INITIALIZED;
        }
        result = writer->beginElement(&dynamicStreamType);
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileId, stream->getOutputIndex());
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    if (result == PE_NO_ERROR) {
        result = saveParameters(writer);
    }
    // An instance that is not built has no plan to keep.
    if (result == PE_NO_ERROR && isBuilt()) {
        result = saveCompileData(writer);
    }
    return result;
}

// Writes the plan as one element with attributes first and tables after, the counterpart of
// loadCompileData. The counts written here are what the reader uses to size its tables, so they
// must be the lengths of the tables written below.
PResult PModifierNetworkInstance::saveCompileData(PParser* writer) const {
    const bool packetPlan = packetCount != 0;
    PResult result = writer->beginElement(&compileType);
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileUniqueInputCount, uniqueInputCount);
    }
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileMaxElementCount, maxElementCount);
    }
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileMemorySize, vertexBytesNeeded);
    }
    // Written with its sign, which tells the index type. A missing attribute reads back as 0.
    if (result == PE_NO_ERROR && indexCountNeeded != 0) {
        result = writer->writeAttribute(fileIndexCount, ATTRIBUTE_INT, &indexCountNeeded);
    }
    if (packetPlan) {
        // The two arrays run in parallel: entry i of the values belongs to entry i of the
        // attributes. The second holds addresses because the indices are set at run time. Adding a
        // pair also means raising the 6 in the loop.
        const uint32_t values[] = {packetCount, maxPacketOutputSize, maxTemporaryBufferSize, totalInputPacketSize,
                                   packetSizeCount, packetModifierInputCount};
        const int32_t* attributes[] = {&filePacketCount,          &fileMaxPacketOutputSize,
                                       &fileMaxTemporaryBufferSize, &fileTotalInputPacketSize,
                                       &filePacketSizeCount,      &filePacketModifierInputCount};
        for (uint32_t i = 0; i < 6 && result == PE_NO_ERROR; i++) {
            result = writeInt(writer, *attributes[i], values[i]);
        }
        if (result == PE_NO_ERROR && maxPacketIndexOutputSize != 0) {
            result = writeInt(writer, fileMaxPacketIndexOutputSize, maxPacketIndexOutputSize);
        }
    }
    for (uint32_t u = 0; u < uniqueInputCount && result == PE_NO_ERROR; u++) {
        result = writer->beginElement(&uniqueInputType);
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileUniqueInputSource, uniqueInputs[u].source);
        }
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileUniqueInputStream, uniqueInputs[u].stream);
        }
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileUniqueInputElementSize, uniqueInputs[u].elementSize);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // A null table is skipped; loadCompileData then drops its own table in the same way.
    if (result == PE_NO_ERROR && uniqueModifierInputs != nullptr) {
        result = writeTable(writer, &uniqueModifierInputType, uniqueModifierInputs, modifierInputCount);
    }
    const PDataBlock* block = dynamicStreams.getBlock();
    for (uint32_t d = 0; d < dynamicStreams.getCount() && result == PE_NO_ERROR; d++) {
        // The type comes from the output block, which may not exist. An element is written even
        // then, with the name of the none type, so that the number of elements still equals the
        // number of dynamic streams.
        const PStreamDescriptor* descriptor = block != nullptr ? block->getStream(d) : nullptr;
        const PRenderDataType* type = descriptor != nullptr ? descriptor->renderType : &PRenderDataType::none;
        result = writer->beginElement(&dynamicStreamTypeType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(fileType, ATTRIBUTE_TEXT, type->getName());
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // The order is part of the format: list ids per unique input, list numbers per packet modifier
    // input, the lists themselves, then element sizes and realign flags. The first, second and
    // last two have no element when they are empty, which loadCompileData allows for.
    if (packetPlan) {
        if (result == PE_NO_ERROR && uniqueInputCount != 0) {
            result = writeTable(writer, &packetSizeIdsType, packetSizeIds, uniqueInputCount);
        }
        if (result == PE_NO_ERROR && packetModifierInputCount != 0) {
            result = writeTable(writer, &packetSizeSourcesType, packetSizeSources, packetModifierInputCount);
        }
        for (uint32_t j = 0; j < packetSizeCount && result == PE_NO_ERROR; j++) {
            result = writer->beginElement(&packetType);
            if (result == PE_NO_ERROR) {
                // A list is stored as a source number and the number of a packet list within that
                // source, not as the packet sizes themselves. The sizes are taken from the source
                // again after a load.
                result = writeInt(writer, filePacketInputSource, packets[j].source);
            }
            if (result == PE_NO_ERROR) {
                result = writeInt(writer, filePacketInputList, packets[j].list);
            }
            if (result == PE_NO_ERROR) {
                result = writer->endEmptyElement();
            }
        }
        if (result == PE_NO_ERROR && packetModifierInputCount != 0) {
            result = writeTable(writer, &inputElementSizesType, inputElementSizes, packetModifierInputCount);
        }
        if (result == PE_NO_ERROR && packetModifierInputCount != 0) {
            result = writeTable(writer, &inputRealignFlagsType, inputRealignFlags, packetModifierInputCount);
        }
    }
    return result == PE_NO_ERROR ? writer->endElement(&compileType) : result;
}

// The multi-instance: instanceCount first.

PResult PModifierNetworkMultiInstance::load(PParser* parser) {
    // This count does not size a table here, so it is read without the 4096 limit that readCount
    // sets. It must come before loadInstance, which moves the reader on to the children.
    if (!readFileCount(parser, fileInstanceCount, &instanceCount)) {
        return PE_CORRUPT_DATA;
    }
    return loadInstance(parser);
}

PResult PModifierNetworkMultiInstance::save(PParser* writer) const {
    // An attribute of the element has to be out before saveInstance goes on to the children.
    const PResult result = writeInt(writer, fileInstanceCount, instanceCount);
    return result == PE_NO_ERROR ? saveInstance(writer) : result;
}

PResult PModifierNetworkMultiInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PModifierNetworkInstance::copyInto(target, handler);
    // If the target is not a multi-instance the cast gives null, and the copy goes without an
    // instance count.
    PModifierNetworkMultiInstance* copy = castTo<PModifierNetworkMultiInstance>(target);
    if (result == PE_NO_ERROR && copy != nullptr) {
        copy->instanceCount = instanceCount;
    }
    return result;
}

// After a load.

// Whether a loaded plan fits the sources, network and bindings it will run over; the runner trusts it.
PResult PModifierNetworkInstance::checkCompileData() {
    // Numbers are tested before they are used as an index, so the order of the tests matters. A
    // failure is not fatal: postLoadCheck drops the plan. Absent element sizes and realign flags
    // are filled in on the way, so a successful check can change the instance.
    const bool packetPlan = packetCount != 0;
    // The counts must match the linked network, and a plan has packets exactly when the instance
    // has packet modifiers. With two packet modifiers and a packet count of 0, for example, the
    // plan is refused.
    if (network == nullptr || network->getModifierCount() != modifierCount ||
        network->getNetworkInputCount() != modifierInputCount || (packetPlan != (packetModifierCount != 0))) {
        return PE_CORRUPT_DATA;
    }
    // Without this table the inputs cannot be traced to their unique inputs, and the loop further
    // down would read through null.
    if (modifierInputCount != 0 && uniqueModifierInputs == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // Summed in 64 bits so that large streams cannot wrap around and appear to fit a 32-bit
    // reserve.
    uint64_t layout = 0;
    for (uint32_t u = 0; u < uniqueInputCount; u++) {
        const PModifierUniqueInput& unique = uniqueInputs[u];
        const PRenderDataSource* source = unique.source < getSourceCount() ? getSource(unique.source) : nullptr;
        if (source == nullptr || unique.stream >= source->getStreamCount()) {
            return PE_CORRUPT_DATA;
        }
        const PRenderStream* stream = source->getStream(unique.stream);
        // The plan was made for a certain element size. If the stream now has another type, for
        // instance 16 bytes where the plan says 12, its distances no longer hold.
        if (stream != nullptr && dataTypeBytes(stream->getDataTypeName()->id) != unique.elementSize) {
            return PE_CORRUPT_DATA;
        }
        // Every input is read for maxElementCount elements (stream mode) or its packets (packet mode).
        const uint32_t available = stream != nullptr ? stream->getElementCount() : 0;
        if (!packetPlan && maxElementCount > available) {
            return PE_CORRUPT_DATA;
        }
        if (packetPlan) {
            const int32_t list = source->getStreamPacketList(unique.stream);
            const uint32_t* sizes = list >= 0 ? source->getPacketList((uint32_t)list) : nullptr;
            // The list id is compared with packetSizeCount before it indexes the lists, so these
            // conditions must keep their order. The entry it names must be the very list the
            // stream uses in its source; otherwise packet sizes would be taken from the wrong one.
            if (sizes == nullptr || packetCount != source->getPacketCount() || packetSizeIds == nullptr ||
                packetSizeIds[u] >= packetSizeCount || packets[packetSizeIds[u]].source != unique.source ||
                packets[packetSizeIds[u]].list != (uint32_t)list) {
                return PE_CORRUPT_DATA;
            }
            // The packets of a list together must lie within the stream. Packets of 100, 120 and
            // 80 elements need 300, so a stream of 299 is refused. The sum is 64 bits wide for the
            // same reason as the layout.
            uint64_t total = 0;
            for (uint32_t p = 0; p < packetCount; p++) {
                total += sizes[p];
            }
            if (total > available) {
                return PE_CORRUPT_DATA;
            }
        }
    }
    for (uint32_t i = 0; i < modifierInputCount; i++) {
        const uint32_t u = uniqueModifierInputs[i];
        const PModifierInputBinding binding = modifierInputs[i];
        // The plan must still describe the binding it was made from. An unbound -1 turns into
        // 0xFFFFFFFF by the cast and matches no unique input, since their sources were found to be
        // in range above.
        if (u >= uniqueInputCount || uniqueInputs[u].source != (uint32_t)binding.source ||
            uniqueInputs[u].stream != (uint32_t)binding.stream) {
            return PE_CORRUPT_DATA;
        }
        // The first loop has shown that this source exists and has this stream number, so the
        // source needs no null test here.
        const PRenderStream* stream = getSource(uniqueInputs[u].source)->getStream(uniqueInputs[u].stream);
        if (!streamFitsInput(*network, i, stream)) {
            return PE_CORRUPT_DATA;
        }
    }
    if (packetPlan) {
        // The first loop reached the lists that some unique input names. This one covers those
        // that none names as well.
        for (uint32_t j = 0; j < packetSizeCount; j++) {
            const PRenderDataSource* source = packets[j].source < getSourceCount() ? getSource(packets[j].source)
                                                                                  : nullptr;
            if (source == nullptr || packets[j].list >= source->getPacketListCount()) {
                return PE_CORRUPT_DATA;
            }
        }
        if (packetModifierInputCount != network->getPacketInputCount()) {
            return PE_CORRUPT_DATA;
        }
        // The element sizes are those of the packet modifiers' inputs; absent ones are derived.
        const uint32_t first = (uint32_t)network->getFirstPacketModifier();
        // m runs on across the modifiers, because the table holds their inputs one after another.
        // Packet modifiers with 2 and 3 inputs use entries 0 to 1 and 2 to 4.
        uint32_t m = 0;
        // Decided once before the loop: the first pass overwrites the marker in entry 0, so
        // testing it again inside would switch from deriving to comparing.
        const bool deriveSizes = packetModifierInputCount != 0 && inputElementSizes[0] == 0xFFFFFFFFu;
        for (uint32_t e = first; e < first + network->getPacketModifierCount(); e++) {
            const PModifier* modifier = network->getModifier(e);
            for (uint32_t k = 0; modifier != nullptr && k < modifier->getInputCount(); k++, m++) {
                const uint32_t bytes = dataTypeBytes(modifier->getInputStream(k)->dataType);
                if (deriveSizes) {
                    inputElementSizes[m] = bytes;
                } else if (inputElementSizes[m] != bytes) {
                    return PE_CORRUPT_DATA;
                }
            }
        }
        for (uint32_t i = 0; i < packetModifierInputCount; i++) {
            // Each entry is a number into the packet lists, so it has to stay below their count.
            if (packetSizeSources[i] >= packetSizeCount) {
                return PE_CORRUPT_DATA;
            }
        }
        // Done after the element sizes have been settled and the list numbers checked, so both
        // tables are complete when the flags are worked out.
        if (packetModifierInputCount != 0 && inputRealignFlags[0] == 0xFFFFFFFFu) {
            deriveRealignFlags();
        }
        const PModifierStream* indexOutput = network->getPacketIndexStream();
        // The plan must have an index count exactly when the network has a packet index output,
        // and its sign must agree with the type. A count of -300 with an output that is not
        // DATA_TYPE_USHORT is refused.
        if ((indexOutput != nullptr) != (indexCountNeeded != 0) ||
            (indexOutput != nullptr && (indexOutput->dataType == DATA_TYPE_USHORT) != (indexCountNeeded < 0))) {
            return PE_CORRUPT_DATA;
        }
        // The maxima in the file size the output buffers and the work area: they must cover the packets.
        const PResult sized = checkPacketSizes();
        if (sized != PE_NO_ERROR) {
            return sized;
        }
    } else if (indexCountNeeded != 0 || packetSizeCount != 0) {
        return PE_CORRUPT_DATA;
    }
    // The output reserve covers the layout of maxElementCount elements.
    for (uint32_t d = 0; d < dynamicStreams.getCount(); d++) {
        const PDynamicStream* stream = dynamicStreams.get(d);
        const PModifierNetworkStream* output = stream != nullptr ? network->getNetworkOutput(stream->getOutputIndex())
                                                                 : nullptr;
        if (output == nullptr) {
            return PE_CORRUPT_DATA;
        }
        // Rounding up after every stream gives the next one an aligned start, and the padding
        // counts towards the reserve.
        layout = roundUp128(layout + (uint64_t)dataTypeBytes(outputDataType(*network, *output)) * maxElementCount);
    }
    // A reserve larger than the layout is accepted; one that is too small would let the last
    // streams run past the end of the block.
    return layout > vertexBytesNeeded ? PE_INSUFFICIENT_DATA : PE_NO_ERROR;
}

// Completes an instance once its links are there. The order matters: modifier records, writeback
// streams and parameters first, then the shader bindings, then the test of the plan, and the
// modifier state last, when the context size of an accepted plan is known.
PResult PModifierNetworkInstance::postLoadCheck() {
    const PShaderGroup* group = getShaderGroup();
    // The instance keeps one entry per stream of its shader group. If the group now has a
    // different number, the saved bindings no longer line up with it.
    if (group != nullptr && group->getStreamCount() != getStreamCount()) {
        return PE_LINK_INVALIDATED;
    }
    (void)updateCombinedFlags();
    // A network that takes inputs cannot run without a binding table, so a missing one is reported
    // here rather than met later as a null pointer.
    if ((group != nullptr && group->getStreamCount() != 0 && getStreamCount() == 0) ||
        (network != nullptr && network->getNetworkInputCount() != 0 &&
         (modifierInputCount == 0 || modifierInputs == nullptr))) {
        return PE_NOT_INITIALIZED;
    }
    // With no records from the count in the file, the linked network supplies the number of
    // modifiers and of packet modifiers.
    if (network != nullptr && prepareRecords == nullptr) {
        const PResult result = setModifierCount(network->getModifierCount());
        if (result != PE_NO_ERROR) {
            return result;
        }
        packetModifierCount = network->getPacketModifierCount();
    }
    if (network != nullptr) {
        // A binding naming a missing source or stream leaves the writeback streams as far as they got.
        (void)syncWritebackStreams();
        // The values were read with the file; their names come from the network, linked only now.
        const PResult result = defineNetworkParameters();
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    applyShaderStreamBindings();
    if (isBuilt()) {
        // A plan that does not fit is dropped: compiled on first use instead.
        if (checkCompileData() != PE_NO_ERROR) {
            unbuild();
        } else {
            for (uint32_t u = 0; u < uniqueInputCount; u++) {
                const PResult result = linkUniqueInput(u);
                if (result != PE_NO_ERROR) {
                    return result;
                }
            }
            PDataBlock* block = dynamicStreams.getBlock();
            for (uint32_t d = 0; block != nullptr && d < dynamicStreams.getCount(); d++) {
                // The check just passed has shown that the network, each dynamic stream and its
                // output exist, so they are used here without further tests.
                const PModifierNetworkStream* output = network->getNetworkOutput(dynamicStreams.get(d)->getOutputIndex());
                (void)PDynamicStreamSet::setOutputDataType(block, d,
                                                           getDataTypeInfo(outputDataType(*network, *output)));
            }
            if (block != nullptr) {
                // The data types have to be set before the block is laid out, because the place of
                // each stream depends on the size of those before it.
                const PResult result = PDynamicStreamSet::layoutOutputBlock(block, maxElementCount, vertexBytesNeeded);
                if (result != PE_NO_ERROR) {
                    return result;
                }
            }
            contextSize = (uint32_t)computeContextSize();
        }
    }
    PResult result = allocateModifierState();
    if (result != PE_NO_ERROR) {
        return result;
    }
    updateStreamSortBits();
    countOutputs();
    // Made only when there is an index output and no index source has been set up yet.
    if (network != nullptr && indexCountNeeded != 0 && indexSource == nullptr) {
        result = updateIndexSource(network);
    }
    return result;
}

// Copies.

PResult PModifierNetworkInstance::copyInto(PObject* target, PLinkHandler* handler) const {
    // The base class goes first: copyInstanceInto compares the bindings with the number of sources
    // the copy has by then.
    PResult result = PRenderStreamInstance::copyInto(target, handler);
    PModifierNetworkInstance* copy = castTo<PModifierNetworkInstance>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    return copyInstanceInto(copy, handler);
}

// Builds the copy in two stages. The first sets up the streams, network, bindings and parameters
// that any instance needs; the second takes over the plan of a built original, with tables, links
// and an index source of the copy's own. An error returns at once and leaves the copy partly
// filled.
PResult PModifierNetworkInstance::copyInstanceInto(PModifierNetworkInstance* copy, PLinkHandler* handler) const {
    PResult result = copy->setDynamicStreamCount(dynamicStreams.getCount(), true);
    if (result != PE_NO_ERROR) {
        return result;
    }
    for (uint32_t d = 0; d < dynamicStreams.getCount(); d++) {
        if (dynamicStreams.get(d) != nullptr) {
            (void)copy->setDynamicStreamOutput(d, dynamicStreams.get(d)->getOutputIndex());
        }
    }
    // The network must be in place before the bindings are copied, as the loop is limited by the
    // input count the copy has then.
    result = copy->setNetworkCore(network, true);
    if (result != PE_NO_ERROR) {
        return result;
    }
    for (uint32_t i = 0; i < modifierInputCount && i < copy->modifierInputCount; i++) {
        // A binding to a source the copy does not have is left out: with two sources, source 1 is
        // copied and source 2 is not. The comparison is signed so that -1 passes; as an unsigned
        // number it would look too large.
        if (modifierInputs[i].source < (int32_t)copy->getSourceCount()) {
            copy->modifierInputs[i] = modifierInputs[i];
        }
    }
    (void)copy->syncWritebackStreams();
    result = copy->copyFrom(*this, copy, handler);
    // A copy of an instance that is not built ends here and is compiled on first use.
    if (result != PE_NO_ERROR || !isBuilt()) {
        return result;
    }
    copy->maxElementCount = maxElementCount;
    copy->vertexBytesNeeded = vertexBytesNeeded;
    copy->indexCountNeeded = indexCountNeeded;
    copy->uniqueInputBytes = uniqueInputBytes;
    copy->contextSize = contextSize;
    result = copy->setUniqueInputCount(uniqueInputCount);
    for (uint32_t u = 0; u < uniqueInputCount && result == PE_NO_ERROR; u++) {
        copy->uniqueInputs[u] = uniqueInputs[u];
        // The assignment has also taken over the original's link. It is cleared without being
        // released, since it is not the copy's, and linkUniqueInput then makes a new one.
        copy->uniqueInputs[u].link = nullptr;
        result = copy->linkUniqueInput(u);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (uniqueModifierInputs != nullptr && copy->uniqueModifierInputs != nullptr) {
        // The copy's table is as long as its own input count, so copying a longer table would
        // write past its end.
        if (copy->modifierInputCount < modifierInputCount) {
            return PE_OUT_OF_RANGE;
        }
        std::memcpy(copy->uniqueModifierInputs, uniqueModifierInputs, (size_t)modifierInputCount * sizeof(uint32_t));
    }
    const PDataBlock* block = dynamicStreams.getBlock();
    for (uint32_t d = 0; block != nullptr && d < block->getStreamCount(); d++) {
        // Types are set on the copy's own block, so that the layout after the loop can place the
        // streams exactly as in the original, with the same element count and reserve.
        result = copy->setDynamicStreamRenderType(d, block->getStream(d)->renderType);
        if (result != PE_NO_ERROR) {
            return result;
        }
        (void)PDynamicStreamSet::setOutputDataType(copy->dynamicStreams.getBlock(), d, block->getStream(d)->dataType);
    }
    if (copy->dynamicStreams.getBlock() != nullptr) {
        (void)PDynamicStreamSet::layoutOutputBlock(copy->dynamicStreams.getBlock(), maxElementCount, vertexBytesNeeded);
    }
    if (packetModifierCount != 0) {
        copy->packetCount = packetCount;
        copy->maxPacketOutputSize = maxPacketOutputSize;
        copy->maxPacketIndexOutputSize = maxPacketIndexOutputSize;
        copy->maxTemporaryBufferSize = maxTemporaryBufferSize;
        copy->totalInputPacketSize = totalInputPacketSize;
        copy->maxIndexCount = maxIndexCount;
        // The tables must have their size before the loops below fill them entry by entry.
        result = copy->setPacketSizeCount(packetSizeCount, uniqueInputCount);
        if (result == PE_NO_ERROR) {
            result = copy->setPacketModifierInputCount(packetModifierInputCount);
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
        for (uint32_t j = 0; j < packetSizeCount; j++) {
            copy->packets[j] = packets[j];
        }
        for (uint32_t u = 0; u < uniqueInputCount && packetSizeIds != nullptr; u++) {
            copy->packetSizeIds[u] = packetSizeIds[u];
        }
        for (uint32_t m = 0; m < packetModifierInputCount; m++) {
            copy->packetSizeSources[m] = packetSizeSources[m];
            copy->inputElementSizes[m] = inputElementSizes[m];
            copy->inputRealignFlags[m] = inputRealignFlags[m];
        }
        // The copy creates its own index source instead of sharing the original's.
        if (indexSource != nullptr) {
            result = copy->updateIndexSource(network);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    copy->applyShaderStreamBindings();
    copy->countOutputs();
    // Set last, so that an error on the way does not leave a half-copied plan marked as built.
    copy->built = 1;
    return PE_NO_ERROR;
}

} // namespace VRDX
