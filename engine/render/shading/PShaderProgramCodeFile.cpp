/*
 * Reads and writes one program block as a scene file element. The counts and the program kind
 * travel as attributes; the code, the streams and the parameters follow as children in that fixed
 * order, which load and save must both keep. load moves the reader forward only, so it takes what
 * it needs from the attributes before stepping to the children. It then fills the block through
 * the same setters other callers use, so ownership and the deletion of bindings work as they do
 * elsewhere.
 */
#include "engine/core/database/PParser.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/shading/PShaderProgramCode.h"

namespace VRDX {

// The tables below hold the addresses of these indices, and load and save pass the indices to the
// parser to name an attribute.
int32_t PShaderProgramCode::attributeCodeSize = 0;
int32_t PShaderProgramCode::attributeCodeType = 0;
int32_t PShaderProgramCode::attributeProfileType = 0;
int32_t PShaderProgramCode::attributeProfile = 0;
int32_t PShaderProgramCode::attributeCodeEntry = 0;
int32_t PShaderProgramCode::attributeParameterCount = 0;
int32_t PShaderProgramCode::attributeStreamCount = 0;
int32_t PShaderProgramCode::attributeStreamName = 0;
int32_t PShaderProgramCode::attributeStreamDataType = 0;
int32_t PShaderProgramCode::attributeStreamRenderType = 0;

static const PAttributeDescriptor codeAttributes[] = {
    {"codeSize", &PShaderProgramCode::attributeCodeSize, ATTRIBUTE_INT},
    {"codeType", &PShaderProgramCode::attributeCodeType, ATTRIBUTE_TEXT},
    {"profileType", &PShaderProgramCode::attributeProfileType, ATTRIBUTE_INT},
    {"profile", &PShaderProgramCode::attributeProfile, ATTRIBUTE_INT},
    {"codeEntry", &PShaderProgramCode::attributeCodeEntry, ATTRIBUTE_TEXT},
    {"parameterCount", &PShaderProgramCode::attributeParameterCount, ATTRIBUTE_INT},
    {"streamCount", &PShaderProgramCode::attributeStreamCount, ATTRIBUTE_INT},
};
static const PAttributeDescriptor streamAttributes[] = {
    {"cgStreamName", &PShaderProgramCode::attributeStreamName, ATTRIBUTE_TEXT},
    {"cgStreamDataType", &PShaderProgramCode::attributeStreamDataType, ATTRIBUTE_TEXT},
    {"cgStreamRenderType", &PShaderProgramCode::attributeStreamRenderType, ATTRIBUTE_TEXT},
};

PElementType PShaderProgramCode::elementType("SHADERPROGRAMCODE", nullptr, nullptr, codeAttributes);
// The code element has no attributes of its own; its length is the codeSize of the enclosing
// element.
PElementType PShaderProgramCode::codeBlockType("SHADERPROGRAMCODEBLOCK", nullptr, nullptr, nullptr, 0);
PElementType PShaderProgramCode::streamType("CGSTREAM", nullptr, nullptr, streamAttributes);

// The streams grow as their elements arrive, never from the count the file claims.
PResult PShaderProgramCode::loadStreams(PParser* parser, uint32_t claimed) {
    // A file claiming four billion streams gets at most FILE_LIST_START records here; more are
    // made only after that many elements have really been read.
    PResult result = setStreamCount(umin(claimed, FILE_LIST_START));
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        if (parser->getCurrentElement() != &streamType) {
            return PE_CORRUPT_DATA;
        }
        // Every record so far is filled, so the array grows, with the claimed count passed as the
        // limit.
        if (i == streamCount) {
            result = setStreamCount(nextListCapacity(streamCount, claimed));
            if (result != PE_NO_ERROR) {
                break;
            }
        }
        // Taken only after any growth, because setStreamCount moves the records to a new array and
        // frees the old one.
        PShaderProgramStream& stream = streams[i];
        const char* text = nullptr;
        // The text belongs to the reader, so the record needs its own pooled copy. Without the
        // attribute the record keeps the name it has, which is null for a new one.
        if (parser->readStringAttribute(attributeStreamName, &text)) {
            char* copy = PStringPool::get().copyText(text);
            if (copy == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
            PStringPool::get().free((void*)stream.name);
            stream.name = copy;
        }
        if (parser->readStringAttribute(attributeStreamDataType, &text)) {
            stream.dataType = getDataTypeId(text);
        }
        if (parser->readStringAttribute(attributeStreamRenderType, &text)) {
            stream.renderType = PRenderDataType::find(text);
        }
        // Leaves the reader on the next sibling, which the following pass checks for being a
        // stream.
        parser->skipChildElement();
    }
    return result;
}

// Grows step by step like loadStreams, but does not look at the current element itself: each
// record's load starts where the one before left the reader.
PResult PShaderProgramCode::loadParameters(PParser* parser, uint32_t claimed) {
    PResult result = setParameterCount(umin(claimed, FILE_LIST_START));
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        // If growing fails, the record is not loaded, since parameters[i] would lie past the end
        // of the array, and the loop ends with that failure.
        if (i == parameterCount) {
            result = setParameterCount(nextListCapacity(parameterCount, claimed));
        }
        if (result == PE_NO_ERROR) {
            result = parameters[i].load(parser);
        }
    }
    return result;
}

PResult PShaderProgramCode::load(PParser* parser) {
    if (parser->getCurrentElement() != &elementType) {
        return PE_CORRUPT_DATA;
    }
    uint32_t size = 0;
    uint32_t parametersInFile = 0;
    uint32_t streamsInFile = 0;
    int32_t kind = 0;
    int32_t newProfile = 0;
    // These five are required. They are read into locals, so a missing one is reported before the
    // block has been changed.
    if (!readFileCount(parser, attributeCodeSize, &size) ||
        !parser->getAttribute(attributeProfileType, &kind) ||
        !parser->getAttribute(attributeProfile, &newProfile) ||
        !readFileCount(parser, attributeParameterCount, &parametersInFile) ||
        !readFileCount(parser, attributeStreamCount, &streamsInFile)) {
        return PE_CORRUPT_DATA;
    }
    const char* text = nullptr;
    // A missing codeType and a name that is not registered both give a null type, and loading goes
    // on. The code types must therefore be registered before scene files are read.
    PShaderProgramCodeType* type =
        parser->readStringAttribute(attributeCodeType, &text) ? PShaderProgramCodeType::find(text) : nullptr;
    // The entry is taken before the reader moves on: its text lives in the codec.
    text = nullptr;
    // text was set back to null because it may still point at the code type's name; a block
    // without codeEntry could otherwise end up with "CgSource" as its entry. A null text clears
    // any earlier entry.
    parser->readStringAttribute(attributeCodeEntry, &text);
    PResult result = setEntry(text);
    if (result != PE_NO_ERROR) {
        return result;
    }

    parser->nextElement(true);
    void* bytes = nullptr;
    // The code element may be absent, since save leaves it out for an empty block. The reader then
    // already stands on the first stream or parameter, or at the end of the children.
    if (parser->getCurrentElement() == &codeBlockType) {
        // With a codeSize of 0 the element is stepped over unread and bytes stays null.
        if (size != 0) {
            result = readFileValues(parser, getDataTypeInfo(DATA_TYPE_UCHAR), size, 8, 0, &bytes);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
        parser->skipChildElement();
    }
    // setCode makes its own copy, so the buffer is freed below whether or not it succeeded. If
    // codeSize says 100 but no code element came, bytes is null and the block ends with no code
    // and size 0.
    result = setCode(bytes, size, type, (uint32_t)kind, (uint32_t)newProfile);
    PMemory::free(bytes);
    if (result == PE_NO_ERROR) {
        result = loadStreams(parser, streamsInFile);
    }
    if (result == PE_NO_ERROR) {
        result = loadParameters(parser, parametersInFile);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Only when both counts are 0 are the inputs taken as not described. With 2 parameters and 0
    // streams the flag is cleared. The other flag bits stay as they were.
    if (parametersInFile == 0 && streamsInFile == 0) {
        flags |= FLAG_INSPECTION_PENDING;
    } else {
        flags &= ~FLAG_INSPECTION_PENDING;
    }
    return PE_NO_ERROR;
}

// The listing and the flags are not written. load works out the pending flag from the two counts,
// so a block saved with no streams and no parameters reads back as pending.
PResult PShaderProgramCode::save(PParser* writer) const {
    const int32_t numbers[5] = {(int32_t)codeSize, (int32_t)programKind, (int32_t)profile,
                                (int32_t)parameterCount, (int32_t)streamCount};
    // Runs in step with numbers, so change both together. The program kind goes out under
    // attributeProfileType, which is where load reads it from.
    const int32_t indices[5] = {attributeCodeSize, attributeProfileType, attributeProfile,
                                attributeParameterCount, attributeStreamCount};
    PResult result = writer->beginElement(&elementType);
    for (int i = 0; i < 5 && result == PE_NO_ERROR; i++) {
        result = writer->writeAttribute(indices[i], ATTRIBUTE_INT, &numbers[i]);
    }
    // A null type is left out and comes back from load as null again.
    if (result == PE_NO_ERROR && codeType != nullptr) {
        result = writer->writeAttribute(attributeCodeType, ATTRIBUTE_TEXT, codeType->getName());
    }
    if (result == PE_NO_ERROR && entry != nullptr) {
        result = writer->writeAttribute(attributeCodeEntry, ATTRIBUTE_TEXT, entry);
    }
    if (result == PE_NO_ERROR && code != nullptr && codeSize != 0) {
        result = writer->beginElement(&codeBlockType);
        if (result == PE_NO_ERROR) {
            // codeSize does not count the extra zero byte, so it is not written; setCode adds it
            // anew on loading.
            result = writer->writeValues(getDataTypeInfo(DATA_TYPE_UCHAR), code, codeSize);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endElement(&codeBlockType);
        }
    }
    for (uint32_t i = 0; i < streamCount && result == PE_NO_ERROR; i++) {
        const PShaderProgramStream& stream = streams[i];
        // An id without type information gives null here, and the attribute is then left out, so a
        // newly made record keeps DATA_TYPE_NONE on loading.
        const PDataTypeInfo* dataType = getDataTypeInfo(stream.dataType);
        result = writer->beginElement(&streamType);
        if (result == PE_NO_ERROR && stream.name != nullptr) {
            result = writer->writeAttribute(attributeStreamName, ATTRIBUTE_TEXT, stream.name);
        }
        if (result == PE_NO_ERROR && dataType != nullptr) {
            result = writer->writeAttribute(attributeStreamDataType, ATTRIBUTE_TEXT, dataType->name);
        }
        if (result == PE_NO_ERROR && stream.renderType != nullptr) {
            result = writer->writeAttribute(attributeStreamRenderType, ATTRIBUTE_TEXT,
                                            stream.renderType->getName());
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // Parameters must follow the streams, because load reads all its streams before the first
    // parameter.
    for (uint32_t i = 0; i < parameterCount && result == PE_NO_ERROR; i++) {
        result = parameters[i].save(writer);
    }
    // After a failure the element is left open and the first failure is returned.
    return result == PE_NO_ERROR ? writer->endElement(&elementType) : result;
}

} // namespace VRDX
