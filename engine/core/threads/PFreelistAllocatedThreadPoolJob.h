#pragma once

#include "engine/core/threads/PThreadPoolJob.h"

namespace VRDX {

/*
===============================================================================

    PFreelistAllocatedThreadPoolJob

    The base of jobs whose storage comes from their owner's free list: the
    owner destroys the job and hands its element back to the list itself,
    so the job's destructor never frees storage.

===============================================================================
*/
class PFreelistAllocatedThreadPoolJob : public PThreadPoolJob {};

} // namespace VRDX
