/*
 * Reads a modifier network from a parser's element tree and writes it back in the same shape: a
 * network element with its count and strategy, one child per entry, and in each entry one
 * connection per modifier input. The static types and attribute indices tie the element names to
 * both directions. Load takes the entries in file order, because connections name their source
 * entry by its index, and builds the network at the end if each entry found its modifier. Save
 * checks the entries before it writes anything.
 */
#include "engine/core/types/PEngineSettings.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/shading/PRenderStateNames.h"

namespace VRDX {

// Load and save pass these five to the parser as attribute indices. The tables below hold their
// addresses, so the values are set from outside this class's own code.
int32_t PModifierNetwork::attributeModifierCount = 0;
int32_t PModifierNetwork::attributeStreamingStrategy = 0;
int32_t PModifierNetwork::attributeName = 0;
int32_t PModifierNetwork::attributeModifier = 0;
int32_t PModifierNetwork::attributeStream = 0;
PModifierNetwork::NameLookup PModifierNetwork::nameLookup = nullptr; // registration

void PModifierNetwork::setNameLookup(NameLookup lookup) {
    nameLookup = lookup;
}

// A registered lookup replaces findModifier entirely: a name it does not know comes back as null
// and is not looked for a second time.
const PModifier* PModifierNetwork::lookUpModifier(const char* name) {
    return nameLookup != nullptr ? nameLookup(name) : PModifier::findModifier(name);
}

static const PAttributeDescriptor networkAttributes[] = {
    {"modifierCount", &PModifierNetwork::attributeModifierCount, ATTRIBUTE_INT},
    {"streamingStrategy", &PModifierNetwork::attributeStreamingStrategy, ATTRIBUTE_TEXT},
};

static const PAttributeDescriptor entryAttributes[] = {
    {"name", &PModifierNetwork::attributeName, ATTRIBUTE_TEXT},
};

static const PAttributeDescriptor connectionAttributes[] = {
    {"modifier", &PModifierNetwork::attributeModifier, ATTRIBUTE_INT},
    {"stream", &PModifierNetwork::attributeStream, ATTRIBUTE_INT},
};

PElementType PModifierNetwork::staticType("MODIFIERNETWORK", &PObject::createFunction<PModifierNetwork>,
                                          &PObject::staticType, networkAttributes);
// Entries and connections have no create function. They are parts of the network that loadEntry
// and save handle by hand, not objects of their own.
PElementType PModifierNetwork::entryType("MODIFIERNETWORKENTRY", nullptr, nullptr, entryAttributes);
PElementType PModifierNetwork::connectionType("MODIFIERNETWORKCONNECTION", nullptr, nullptr,
                                              connectionAttributes);

namespace {

// The row without a name ends the table and carries REDUCE_LATENCY as its value.
const PEnumName strategyNames[] = {
    {"REDUCE_LATENCY", PModifierNetwork::REDUCE_LATENCY},
    {"LARGE_BATCHES", PModifierNetwork::LARGE_BATCHES},
    {nullptr, PModifierNetwork::REDUCE_LATENCY},
};

bool isAt(const PParser* parser, const PElementType* type) {
    return parser->getCurrentElement() == type;
}

bool isAtEnd(const PParser* parser) {
    return parser->getCurrentElement() == PElementType::getPseudoType();
}

// From an element: past everything below it and the end of its child list, onto the next element. False
// when the input ends or breaks on the way.
bool skipElementWithChildren(PParser* parser) {
    // Depth counts the open elements. For an entry with two connections it runs 1, 2, 1, 2, 1, 0:
    // each element adds one and each end marker takes one away.
    uint32_t depth = 1;
    while (depth > 0) {
        if (!parser->nextElement(true)) {
            return false;
        }
        depth = isAtEnd(parser) ? depth - 1 : depth + 1;
    }
    parser->nextElement(true);
    return true;
}

// The writer wants the address of a signed value, hence the copy. An unsigned 0xFFFFFFFF goes out
// as -1, and the cast in loadEntry turns it back into the same bits.
PResult writeInt(PParser* writer, int32_t index, uint32_t value) {
    const int32_t out = (int32_t)value;
    return writer->writeAttribute(index, ATTRIBUTE_INT, &out);
}

} // namespace

// From the entry element: its modifier, then one connection child per modifier input and the end of its
// child list; leaves the reader on the next element.
PResult PModifierNetwork::loadEntry(PParser* parser, uint32_t index, bool* unbuilt) {
    const char* name = nullptr;
    if (!isAt(parser, &entryType) || !parser->readStringAttribute(attributeName, &name) || name == nullptr) {
        return PE_CORRUPT_DATA;
    }
    const PModifier* modifier = lookUpModifier(name);
    // The count is raised before setModifier so that the index is already within it. It also
    // covers an entry whose modifier is unknown, which keeps the indices of later entries as the
    // connections name them.
    modifierCount = index + 1; // the entries past the count are empty
    if (modifier == nullptr) {
        // In tool mode an unknown modifier leaves an empty entry behind and its connections are
        // dropped; otherwise the whole load fails.
        if (!getToolMode()) {
            return PE_CORRUPT_DATA;
        }
        *unbuilt = true;
        return skipElementWithChildren(parser) ? PE_NO_ERROR : PE_CORRUPT_DATA;
    }
    PResult result = setModifier(index, modifier);
    if (result != PE_NO_ERROR) {
        return result;
    }
    parser->nextElement(true);
    for (uint32_t i = 0; i < modifier->getInputCount(); i++) {
        int32_t source = 0;
        int32_t output = 0;
        if (!isAt(parser, &connectionType) || !parser->getAttribute(attributeModifier, &source) ||
            !parser->getAttribute(attributeStream, &output)) {
            return PE_CORRUPT_DATA;
        }
        // A refused connection leaves the input unconnected, as the file's author would find it.
        (void)connect(index, i, (uint32_t)source, (uint32_t)output);
        parser->skipChildElement();
    }
    // The file must hold exactly as many connections as the modifier has inputs. A surplus one
    // shows up here, a missing one fails the type test in the loop.
    if (!isAtEnd(parser)) {
        return PE_CORRUPT_DATA;
    }
    parser->nextElement(true);
    return PE_NO_ERROR;
}

PResult PModifierNetwork::load(PParser* parser) {
    uint32_t claimed = 0;
    if (!readFileCount(parser, attributeModifierCount, &claimed)) {
        return PE_CORRUPT_DATA;
    }
    const char* text = nullptr;
    if (parser->readStringAttribute(attributeStreamingStrategy, &text) && text != nullptr) {
        streamingStrategy = findEnumValueByName(strategyNames, text);
    }
    // The list starts from zero because loadEntry sets the count to index + 1 as it goes.
    PResult result = setModifierCount(0);
    if (result == PE_NO_ERROR) {
        result = PObject::load(parser);
    }
    // The entries grow as the file delivers them, never from its count alone.
    bool unbuilt = false;
    for (uint32_t i = 0; i < claimed && result == PE_NO_ERROR; i++) {
        // With a claimed count of 1000000 and two entries in the file, the third loadEntry fails
        // on the element type, long before storage for a million is asked for.
        if (i == entryCapacity) {
            result = reserveEntries(nextListCapacity(entryCapacity, claimed));
        }
        if (result == PE_NO_ERROR) {
            result = loadEntry(parser, i, &unbuilt);
        }
    }
    // A network with an empty entry is left unbuilt. A failed build does not fail the load either;
    // PModifierNetworkInstance::setNetworkCore builds an unbuilt network again and returns that
    // error.
    if (result == PE_NO_ERROR && !unbuilt) {
        (void)build();
    }
    return result;
}

PResult PModifierNetwork::save(PParser* writer) const {
    // An entry without modifier has no name to write. Looking for one first means that the writer
    // is untouched when the save is refused.
    for (uint32_t e = 0; e < modifierCount; e++) {
        if (entries[e].modifier == nullptr) {
            return PE_INSUFFICIENT_DATA;
        }
    }
    PResult result = writeInt(writer, attributeModifierCount, modifierCount);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeStreamingStrategy, ATTRIBUTE_TEXT,
                                        findEnumNameByValue(strategyNames, streamingStrategy));
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t e = 0; e < modifierCount && result == PE_NO_ERROR; e++) {
        const PModifier* modifier = entries[e].modifier;
        result = writer->beginElement(&entryType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeName, ATTRIBUTE_TEXT, modifier->getName());
        }
        for (uint32_t i = 0; i < modifier->getInputCount() && result == PE_NO_ERROR; i++) {
            result = writer->beginElement(&connectionType);
            if (result == PE_NO_ERROR) {
                result = writeInt(writer, attributeModifier, entries[e].connections[i].sourceEntry);
            }
            if (result == PE_NO_ERROR) {
                result = writeInt(writer, attributeStream, entries[e].connections[i].sourceOutput);
            }
            if (result == PE_NO_ERROR) {
                result = writer->endEmptyElement();
            }
        }
        // An entry whose modifier has no inputs got no children, so it is closed as an empty
        // element; one with connections needs the end of its child list.
        if (result == PE_NO_ERROR) {
            result =
                modifier->getInputCount() == 0 ? writer->endEmptyElement() : writer->endElement(&entryType);
        }
    }
    return result;
}

} // namespace VRDX
