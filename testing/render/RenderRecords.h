#pragma once

namespace VRDX::Testing {

// Registers the render records as engine start-up does, before the runtime builds the type tables: the
// render interface types, the render data records and their instance sizes, then the engine's render
// data types.
void registerRenderRecords();

} // namespace VRDX::Testing
