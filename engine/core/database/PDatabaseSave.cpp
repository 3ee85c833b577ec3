#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PParser.h"
#include "engine/core/database/PSceneParsers.h"
#include "engine/core/database/PXMLParser.h"

namespace VRDX {

// The binary codec needs the whole sequence of writer calls twice: once to count, once to write.
static const int BINARY_PASSES = 2;

PResult PDatabase::saveToStream(PStream* stream, bool binary) {
    PResult result = PE_NO_ERROR;
    POwner<PParser> codec = binary ? POwner<PParser>(createBinaryParser(stream, this, &result))
                                   : POwner<PParser>(createXMLParser(stream, this, &result));
    if (codec == nullptr) {
        return result;
    }
    const int passes = binary ? BINARY_PASSES : 1;
    for (int pass = 0; pass < passes; pass++) {
        if (codec->writeHeader(pass + 1 < passes) != PE_NO_ERROR ||
            writeElements(codec.get()) != PE_NO_ERROR) {
            return PE_UNKNOWN_ERROR;
        }
    }
    return PE_NO_ERROR;
}

// The type whose parent is "XXX" on the object's own chain: the objects of one such type form one group.
static const PElementType* topLevelType(const PObject* object) {
    const PElementType* type = object->getType();
    while (type->getParent() != nullptr && type->getParent() != &PObject::staticType) {
        type = type->getParent();
    }
    return type;
}

// The database element with its creation fields, scale and up.
PResult PDatabase::writeDatabaseElement(PParser* writer) const {
    PResult result = writer->beginElement(&staticType);
    const char* const texts[] = {creator, creationMachine, creationDate};
    const int32_t textAttributes[] = {attributeCreator, attributeCreationMachine, attributeCreationDate};
    for (int i = 0; i < 3 && result == PE_NO_ERROR; i++) {
        result = writer->writeAttribute(textAttributes[i], ATTRIBUTE_TEXT, texts[i]);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = writer->writeAttribute(attributeScale, ATTRIBUTE_FLOAT3, scale);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return writer->writeAttribute(attributeUp, ATTRIBUTE_FLOAT3, up);
}

// A TYPEINFO record per type with objects of its own.
PResult PDatabase::writeTypeInfo(PParser* writer) const {
    for (uint32_t i = 0; i < typeListCount; i++) {
        const PTypeListEntry& entry = typeLists[i];
        if (entry.type == nullptr) {
            continue;
        }
        int32_t count = 0;
        for (const PTypeListLink* link = entry.link.next; link != nullptr && link->object != nullptr;
             link = link->next) {
            count++;
        }
        if (count == 0) {
            continue;
        }
        PResult result = writer->beginElement(&typeInfoType);
        if (result != PE_NO_ERROR) {
            return result;
        }
        result = writer->writeAttribute(attributeTypeName, ATTRIBUTE_TEXT, entry.type->getName());
        if (result != PE_NO_ERROR) {
            return result;
        }
        result = writer->writeAttribute(attributeTypeCount, ATTRIBUTE_INT, &count);
        if (result != PE_NO_ERROR) {
            return result;
        }
        result = writer->endEmptyElement();
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// The objects grouped by top-level type, each group in one LIBRARY.
PResult PDatabase::writeLibraries(PParser* writer) const {
    const PElementType* group = nullptr;
    for (TypeIterator it = beginObjects(); it.get() != nullptr; it.next()) {
        const PObject* object = it.get();
        if (object->isExternal()) {
            continue;
        }
        const PElementType* type = topLevelType(object);
        if (type != group) {
            if (group != nullptr) {
                const PResult ended = writer->endElement(&libraryType);
                if (ended != PE_NO_ERROR) {
                    return ended;
                }
            }
            PResult result = writer->beginElement(&libraryType);
            if (result != PE_NO_ERROR) {
                return result;
            }
            result = writer->writeAttribute(attributeType, ATTRIBUTE_TEXT, type->getName());
            if (result != PE_NO_ERROR) {
                return result;
            }
            group = type;
        }
        const PResult saved = object->saveElement(writer);
        if (saved != PE_NO_ERROR) {
            return saved;
        }
    }
    return group != nullptr ? writer->endElement(&libraryType) : PE_NO_ERROR;
}

// The database element; a TYPEINFO record per type with objects of its own; then the objects grouped by
// top-level type, each group in one LIBRARY. The first failing call ends it.
PResult PDatabase::writeElements(PParser* writer) const {
    PResult result = writeDatabaseElement(writer);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = writeTypeInfo(writer);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = writeLibraries(writer);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = writer->endElement(&staticType);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return writer->writeFooter();
}

} // namespace VRDX
