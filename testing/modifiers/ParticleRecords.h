#pragma once

namespace VRDX::Testing {

// Registers the particle records as the engine's module registration and the particle plug-in's initialise
// do, before the runtime builds the type tables: the particle element types with their instance sizes, the
// particle stream data types and the particle render kernels (registered once per process).
void registerParticleRecords();

} // namespace VRDX::Testing
