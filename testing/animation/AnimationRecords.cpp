#include "testing/animation/AnimationRecords.h"

#include "engine/animation/PAnimationModule.h"
#include "engine/core/startup/PAnimationKeyType.h"

namespace VRDX::Testing {

void registerAnimationRecords() {
    registerAnimationModule();
    (void)setAnimationInstanceSizes(); // sizes only: it cannot fail
    PAnimationKeyType::registerBuiltInKeyTypes();
}

} // namespace VRDX::Testing
