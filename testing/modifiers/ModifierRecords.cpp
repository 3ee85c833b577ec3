/*
 * Runs the three registration steps in order, dropping the last two steps' results.
 */
#include "testing/modifiers/ModifierRecords.h"

#include "engine/modifiers/PModifierModule.h"

namespace VRDX::Testing {

void registerModifierRecords() {
    registerModifierModule();
    (void)setModifierInstanceSizes();
    (void)registerBuiltInModifiers();
}

} // namespace VRDX::Testing
