#include "engine/core/startup/PModifier.h"

#include <cstring>

#include "engine/core/base/PPrint.h"

namespace VRDX {

static PModifier* first = nullptr;

PResult PModifier::registerModifier(PModifier* modifier) {
    if (modifier->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    if (findModifier(modifier->name) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    modifier->next = first;
    first = modifier;
    return PE_NO_ERROR;
}

PResult PModifier::unregisterModifier(PModifier* modifier) {
    for (PModifier** link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == modifier) {
            *link = modifier->next;
            modifier->next = nullptr;
            break;
        }
    }
    return PE_NO_ERROR;
}

PModifier* PModifier::findModifier(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (PModifier* listed = first; listed != nullptr; listed = listed->next) {
        if (std::strcmp(listed->name, name) == 0) {
            return listed;
        }
    }
    return nullptr;
}

PResult PModifier::registerInFamily(PModifier** family, PModifier* modifier) {
    bool listed = false;
    for (const PModifier* member = *family; member != nullptr && !listed; member = member->familyNext) {
        listed = member == modifier;
    }
    if (!listed) {
        modifier->familyNext = *family;
        *family = modifier;
    }
    return registerModifier(modifier);
}

PModifier* PModifier::getFirst() {
    return first;
}

bool PModifier::validateWritebackStreams() const {
    const char* shown = name != nullptr ? name : "(null)";
    bool valid = true;
    for (uint32_t i = 0; i < outputCount; i++) {
        const uint32_t id = outputStreams[i].writebackId;
        if (id == 0) {
            continue;
        }
        for (uint32_t j = i + 1; j < outputCount; j++) {
            if (outputStreams[j].writebackId == id) {
                printf("Modifier (%s) has duplicate output writeback stream ID %d\n", shown, (int)id);
                valid = false;
            }
        }
        bool found = false;
        for (uint32_t j = 0; j < inputCount; j++) {
            if (inputStreams[j].writebackId != id) {
                continue;
            }
            if (found) {
                printf("Modifier (%s) has duplicate input writeback stream ID %d\n", shown, (int)id);
                valid = false;
            }
            found = true;
        }
        if (!found) {
            printf("Modifier (%s) has no matching input stream for output writeback stream ID %d\n", shown,
                   (int)id);
            valid = false;
        }
    }
    return valid;
}

uint32_t PModifier::findInputByRenderType(const PRenderDataType* type, uint32_t start) const {
    for (uint32_t i = start; i < inputCount; i++) {
        if (inputStreams[i].renderDataType == type) {
            return i;
        }
    }
    return inputCount;
}

uint32_t PModifier::findOutputByRenderType(const PRenderDataType* type, uint32_t start) const {
    for (uint32_t i = start; i < outputCount; i++) {
        if (outputStreams[i].renderDataType == type) {
            return i;
        }
    }
    return outputCount;
}

} // namespace VRDX
