#pragma once

#include <cstdint>

namespace VRDX {

// Retain mode: when set before the type tables are built, no database object type gets an instance
// pool (instances come from the heap), and render-bound objects keep their local data after binding.
// Set by the application before the engine starts; off by default.
void setRetainMode(bool retain);
bool getRetainMode();

// The largest block of bytes that one object of a loaded file may hold: a whole file whose content is no
// scene (the binary object "object"), or the data of a BINARYOBJECT element. A larger block is refused with
// PE_OUT_OF_RANGE before it is read whole, so a small compressed file cannot make a load read gigabytes into
// memory. 256 MiB by default, far above any of the game's content; set by the application before it loads.
// Values above 4 GiB - 1 (the largest size such an object holds) are stored as that.
constexpr uint64_t DEFAULT_LOAD_SIZE_LIMIT = (uint64_t)256 << 20;
void setLoadSizeLimit(uint64_t bytes);
uint64_t getLoadSizeLimit();

// Tool mode: tools that edit scene files switch it on to keep what the running engine would refuse (a
// modifier network may then name modifiers that are not registered). Off by default; the engine never
// switches it.
void setToolMode(bool on);
bool getToolMode();

// "2.2.0.0", a blank and the release code name in double quotes. Scene files store the part before the
// blank.
const char* getVersionString();

} // namespace VRDX
