#pragma once

namespace VRDX {

// Retain mode: when set before the type tables are built, no database object type gets an instance
// pool (instances come from the heap), and render-bound objects keep their local data after binding.
// Set by the application before the engine starts; off by default.
void setRetainMode(bool retain);
bool getRetainMode();

// Tool mode: tools that edit scene files switch it on to keep what the running engine would refuse (a
// modifier network may then name modifiers that are not registered). Off by default; the engine never
// switches it.
void setToolMode(bool on);
bool getToolMode();

// "2.2.0.0", a blank and the release code name in double quotes. Scene files store the part before the
// blank.
const char* getVersionString();

} // namespace VRDX
