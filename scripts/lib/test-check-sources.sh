#!/usr/bin/env bash
# test-check-sources.sh: check-sources.sh passes on the repository and fails on each planted fault of a small
# tree made for it (a back edge between layers, a foreign include of an internal header, game code outside the
# composition including the game object's header, a call of rand()),
# while the includes the layers allow pass. Run as a test by CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/check-sources.sh"
status=0

"$check" || { echo "FAIL: the repository itself breaks a rule"; status=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect <pass|fail> <file> <line>: a tree holding only the file, with the line in it.
expect() {
    local want=$1 file=$2 line=$3
    rm -rf "$work/tree"
    mkdir -p "$work/tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$work/tree/$file"
    if "$check" "$work/tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "FAIL: $file with '$line': expected $want, got $got"
        status=1
    fi
}

expect fail engine/core/database/PPlanted.cpp '#include "engine/scene/math/PVector3.h"'
expect fail engine/core/types/PPlanted.h '#include "engine/render/data/PTexture.h"'
expect fail engine/scene/nodes/PPlanted.cpp '#include "engine/render/data/PTexture.h"'
expect fail engine/render/data/PPlanted.cpp '#include "game/core/cGame.h"'
expect fail engine/core/database/PPlanted.cpp '#include "testing/database/PTestObject.h"'
expect fail tools/content/Planted.cpp '#include "testing/database/PTestObject.h"'
expect fail game/core/world/cPlanted.cpp '#include "game/app/standin/cStandinCast.h"'
expect fail game/core/world/tests/cPlantedTests.cpp '#include "game/app/standin/cStandinCast.h"'
expect fail toolkit/Game/Framework/cPlanted.cpp '#include "game/app/standin/cStandinCast.h"'
expect fail game/core/entity/cPlanted.cpp '#include "game/core/game/cGame.h"'
expect fail game/core/world/tests/cPlantedTests.cpp '#include "game/core/game/cGame.h"'
expect fail game/core/camera/cPlanted.h '  #  include "game/core/game/cGame.h"'
expect fail engine/core/database/tests/PlantedTests.cpp '#include "engine/core/database/internal/PState.h"'
expect fail engine/core/streams/PPlanted.cpp '#include "engine/core/database/internal/PState.h"'
expect fail engine/scene/math/PPlanted.cpp 'int x = rand();'
expect fail engine/core/database/PPlanted.cpp 'static PSpinLock plantedLock;'
expect fail engine/core/database/PPlanted.cpp 'static volatile uint32_t plantedCount = 0;'
expect fail engine/core/database/PPlanted.cpp 'PRequestList PPlanted::lists[4];'

expect pass engine/core/database/PPlanted.cpp '#include "engine/core/database/internal/PState.h"'
expect pass engine/core/database/internal/PPlanted.cpp '#include "engine/core/database/internal/PState.h"'
expect pass engine/core/database/tests/PlantedTests.cpp '#include "engine/registration/PEngineRuntime.h"'
expect pass engine/core/database/tests/PlantedTests.cpp '#include "testing/database/PTestObject.h"'
expect pass engine/render/data/PPlanted.cpp '#include "engine/scene/math/PVector3.h"'
expect pass tools/content/tests/PlantedTests.cpp '#include "testing/streams/TempFolder.h"'
expect pass fuzz/planted_fuzzer.cpp '#include "testing/database/PTestObject.h"'
expect pass game/app/standin/cPlanted.cpp '#include "game/core/world/cWorld.h"'
expect pass bench/planted_bench.cpp '#include "game/app/standin/cStandinCast.h"'
expect pass game/app/standin/cPlanted.cpp '#include "game/core/game/cGame.h"'
expect pass game/core/game/tests/cPlantedTests.cpp '#include "game/core/game/cGame.h"'
expect pass bench/planted_bench.cpp '#include "game/core/game/cGame.h"'
expect pass game/core/camera/cPlanted.cpp '#include "game/core/vocabulary/cGameSettings.h"'
expect pass engine/core/database/PPlanted.cpp 'static const uint32_t PLANTED_SIZE = 4;'
expect pass engine/core/database/PPlanted.cpp 'static PResult plantedStep(PDatabase* database) {'
expect pass engine/core/database/PPlanted.cpp 'int32_t PPlanted::attributePlanted = 0;'
expect pass engine/core/database/internal/PDatabaseState.cpp 'static PDatabaseState* current = nullptr;'
expect pass engine/core/memory/PPlanted.cpp 'static PSpinLock plantedLock;'

[ $status -eq 0 ] && echo "check-sources: every planted fault is caught"
exit $status
