#pragma once

namespace VRDX::Testing {

// Registers the render records as engine start-up does, before the runtime builds the type tables: the
// render interface types, the render data, shading and render instance records and their instance sizes,
// then the engine's render data types; and makes the shader parameter value freelist, which stays for the
// process.
void registerRenderRecords();

} // namespace VRDX::Testing
