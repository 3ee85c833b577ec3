#pragma once

namespace VRDX::Testing {

// Registers the animation records as engine start-up does, before the runtime builds the type tables: the
// animation layer's records and their instance sizes, then the engine's key types (registered once per
// process; a second call changes nothing).
void registerAnimationRecords();

} // namespace VRDX::Testing
