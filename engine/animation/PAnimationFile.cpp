/*
 * Keeps pooled copies of texts read from a file until their owner is done with them, and looks up
 * key types by attribute text.
 */
#include "engine/animation/PAnimationFile.h"

#include "engine/core/memory/PStringPool.h"
#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

PAnimationKeyType* readKeyTypeAttribute(PParser* parser, int32_t index) {
    const char* name = nullptr;
    return parser->readStringAttribute(index, &name) ? PAnimationKeyType::findKeyType(name) : nullptr;
}

PFileTextList::~PFileTextList() {
    for (uint32_t i = 0; i < texts.size(); i++) {
        PStringPool::get().free(texts[i]);
    }
}

PResult PFileTextList::add(const char* text) {
    char* copy = PStringPool::get().copyText(text);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    if (!texts.push(copy)) {
        PStringPool::get().free(copy);
        return PE_OUT_OF_MEMORY;
    }
    return PE_NO_ERROR;
}

char* PFileTextList::take(uint32_t index) {
    char* text = texts[index];
    // The emptied entry stays in the list, so the count and the other indices do not shift.
    texts[index] = nullptr;
    return text;
}

} // namespace VRDX
