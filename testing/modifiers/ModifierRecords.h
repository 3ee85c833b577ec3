#pragma once

namespace VRDX::Testing {

// Registers the modifier records as engine start-up does, before the runtime builds the type tables: the
// modifier layer's element types and their instance sizes, then the built-in modifiers (registered once per
// process; a second call changes nothing).
void registerModifierRecords();

} // namespace VRDX::Testing
