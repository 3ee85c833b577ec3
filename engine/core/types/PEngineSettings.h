#pragma once

namespace VRDX {

// Retain mode: when set before the type tables are built, no database object type gets an instance
// pool (instances come from the heap), and render-bound objects keep their local data after binding.
// Set by the application before the engine starts; off by default.
void setRetainMode(bool retain);
bool getRetainMode();

} // namespace VRDX
