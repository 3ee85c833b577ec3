#pragma once

// What the fuzz targets over the game's own file roads share: the engine started once per process as the
// game starts it (its modules and the game's element types, no worker threads: each input runs to its end
// on the caller), with its reports silenced, since damaged files are expected to be reported.
//
//     Fuzz::startGameEngine();                 // in LLVMFuzzerInitialize

#include "engine/registration/PEngineRuntime.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"

namespace VRDX::Fuzz {

inline void startGameEngine() {
    silenceReports();
    static PEngineRuntime engine;
    engine.setWorkerCount(0);
    engine.setProgramTypes(cTimeIntervalControllerOneShot::RegisterType);
    check(engine.start() == PE_NO_ERROR);
}

} // namespace VRDX::Fuzz
