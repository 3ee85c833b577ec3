#include "engine/animation/PAnimationFile.h"

#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX {

PAnimationKeyType* readKeyTypeAttribute(PParser* parser, int32_t index) {
    const char* name = nullptr;
    return parser->readStringAttribute(index, &name) ? PAnimationKeyType::findKeyType(name) : nullptr;
}

} // namespace VRDX
