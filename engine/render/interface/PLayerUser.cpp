/*
 * Translates a set of flag bits to and from a run of named elements in the scene stream. Reading
 * resolves each name to a registered PRenderFlag, creating it if needed, and merges its bit into
 * the mask; writing walks the flag registry and emits one element per flag held.
 */
#include "engine/render/interface/PLayerUser.h"

#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/interface/PRenderFlag.h"

namespace VRDX {

int32_t PLayerUser::attributeName = 0;

static const PAttributeDescriptor layerAttributes[] = {{"name", &PLayerUser::attributeName, ATTRIBUTE_TEXT}};

PElementType PLayerUser::layerType("LAYER", nullptr, nullptr, layerAttributes);

bool PLayerUser::hasFlag(const PRenderFlag* flag) const {
    return hasAll(flag->getBit());
}

PResult PLayerUser::addFlag(const PRenderFlag* flag) {
    return addMask(flag->getBit());
}

PResult PLayerUser::addMask(uint64_t value) {
    // Only a value with every bit already present is refused. With mask 0x1, adding 0x3 gives 0x3,
    // and adding 0x1 again fails. Zero is refused too, since it counts as contained in any mask.
    if (hasAll(value)) {
        return PE_INVALID_VALUE;
    }
    mask |= value;
    return PE_NO_ERROR;
}

PResult PLayerUser::load(PParser* parser) {
    while (parser->getCurrentElement() == &layerType) {
        const char* name = nullptr;
        if (!parser->readStringAttribute(attributeName, &name) || name == nullptr) {
            return PE_CORRUPT_DATA;
        }
        const PRenderFlag* flag = PRenderFlag::findOrCreate(name, true);
        if (flag == nullptr) {
            return PE_CORRUPT_DATA;
        }
        // The mask is not cleared before reading, so a flag set before the load counts as a
        // duplicate as well.
        if (hasFlag(flag)) {
            return PE_INVALID_VALUE;
        }
        mask |= flag->getBit();
        parser->skipChildElement(); // the LAYER element's child list is empty
    }
    return PE_NO_ERROR;
}

PResult PLayerUser::save(PParser* writer) const {
    for (const PRenderFlag* flag = PRenderFlag::getFirst(); flag != nullptr; flag = flag->getNext()) {
        // Bits that belong to no registered flag have no name and are not written.
        if (!hasFlag(flag)) {
            continue;
        }
        PResult result = writer->beginElement(&layerType);
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(attributeName, ATTRIBUTE_TEXT, flag->getName());
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
