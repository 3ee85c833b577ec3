#pragma once

#include <cstdint>

namespace VRDX {

class PThread;
class PThreadPoolBase;

/*
===============================================================================

    PThreadPoolWorker

    The record of one worker thread of a pool: its share of the pool's
    scratch block and its place among the pool's workers, which the queued
    pool uses as the stride of the jobs it runs.

===============================================================================
*/
class PThreadPoolWorker {
public:
    PThreadPoolBase* pool = nullptr;
    uint8_t* scratch = nullptr;                 // this worker's part of the scratch block
    PThread* thread = nullptr;                  // null while the thread is not running
    uint16_t index = 0;                         // 0 .. count - 1
    uint16_t count = 0;                         // the pool's worker count
};

} // namespace VRDX
