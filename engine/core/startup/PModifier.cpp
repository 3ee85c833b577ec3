/*
 * Keeps the list of registered modifiers and answers questions about one record's stream tables.
 * The registry links records through their own next field, while a family list uses familyNext, so
 * one record can sit in both. Constructors running outside constant evaluation reach
 * validateWritebackStreams through checkWriteback, which ignores its answer.
 */
#include "engine/core/startup/PModifier.h"

#include "engine/core/base/PPrint.h"

namespace VRDX {

constinit PRegistry<PModifier, &PModifier::next, &PModifier::name> PModifier::registry;

PResult PModifier::registerModifier(PModifier* modifier) {
    return registry.add(modifier);
}

PResult PModifier::unregisterModifier(PModifier* modifier) {
    (void)registry.remove(modifier);
    return PE_NO_ERROR;
}

PModifier* PModifier::findModifier(const char* name) {
    return registry.find(name);
}

PResult PModifier::registerInFamily(PModifier** family, PModifier* modifier) {
    bool listed = false;
    // Linking a listed member again would overwrite its familyNext and could close the chain into
    // a loop, so the whole list is searched first.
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
    return registry.getFirst();
}

bool PModifier::validateWritebackStreams() const {
    const char* shown = name != nullptr ? name : "(null)";
    bool valid = true;
    for (uint32_t i = 0; i < outputCount; i++) {
        const uint32_t id = outputStreams[i].writebackId;
        if (id == 0) {
            continue;
        }
        // Looking only at later outputs reports each clashing pair once: ids 5, 5 print one line,
        // from the first output.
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
            // The first match only sets found; each further input with the id prints a line.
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
    // The count is never a valid index, so a caller can test for it, or resume from the last hit
    // plus one.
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
