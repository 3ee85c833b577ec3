#!/usr/bin/env bash
# test-check-sources.sh: check-sources.sh passes on the repository and fails on each planted fault of a small
# tree made for it (an include running up a layer, a circle between folders, a foreign include of an internal
# header, game code outside the composition including the game object's header, a call of rand(), a message
# number declared outside the vocabulary), while the includes the layers allow pass. Run as a test by CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/check-sources.sh"
status=0

"$check" || { echo "FAIL: the repository itself breaks a rule"; status=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect <pass|fail> <file> <line> [<file> <line>...]: a tree holding only the files, each with its line in it.
expect() {
    local want=$1 planted=""
    shift
    rm -rf "$work/tree"
    while [ $# -ge 2 ]; do
        mkdir -p "$work/tree/$(dirname "$1")"
        printf '%s\n' "$2" >>"$work/tree/$1"
        planted="$planted $1 with '$2';"
        shift 2
    done
    if "$check" "$work/tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "FAIL:$planted expected $want, got $got"
        status=1
    fi
}

expect fail engine/core/database/PPlanted.cpp '#include "engine/scene/math/PVector3.h"'
expect fail engine/core/types/PPlanted.h '#include "engine/render/data/PTexture.h"'
expect fail engine/scene/nodes/PPlanted.cpp '#include "engine/render/data/PTexture.h"'
expect fail engine/render/data/PPlanted.cpp '#include "game/core/cGame.h"'
expect fail engine/core/database/PPlanted.cpp '#include "testing/database/PTestObject.h"'
expect fail tools/content/Planted.cpp '#include "testing/database/PTestObject.h"'
expect fail game/core/world/cPlanted.cpp '#include "game/app/cGameCast.h"'
expect fail game/core/world/tests/cPlantedTests.cpp '#include "game/app/cGameCast.h"'
expect fail toolkit/Game/Framework/cPlanted.cpp '#include "game/app/cGameCast.h"'
expect fail game/core/entity/cPlanted.cpp '#include "game/core/game/cGame.h"'
expect fail game/core/world/tests/cPlantedTests.cpp '#include "game/core/game/cGame.h"'
expect fail game/core/camera/cPlanted.h '  #  include "game/core/game/cGame.h"'
# Includes that run up a layer, or across to one beside it.
expect fail engine/modifiers/particles/effects/PPlanted.cpp '#include "engine/animation/PTimeController.h"'
expect fail engine/modifiers/particles/PPlanted.cpp '#include "engine/builders/PGeneratedGeometry.h"'
expect fail engine/animation/PPlanted.cpp '#include "engine/registration/PEngineRuntime.h"'
expect fail platform/input/PPlanted.cpp '#include "engine/scene/math/PVector3.h"'
expect fail framework/src/PPlanted.cpp '#include "heaps/cHeap.h"'
expect fail heaps/cPlanted.h '#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"'
expect fail toolkit/Game/Framework/Utilities/Sound/cPlanted.cpp '#include "game/core/level/cLevel.h"'
expect fail game/core/level/cPlanted.cpp '#include "game/player/cPlayer.h"'
expect fail game/player/cPlanted.cpp '#include "game/zombies/cZombie.h"'
expect fail game/zombies/cPlanted.cpp '#include "game/world/cProp.h"'
expect fail game/world/cPlanted.cpp '#include "game/ui/cHud.h"'
expect fail game/ui/tests/cPlantedTests.cpp '#include "game/app/cGameApplication.h"'
expect fail toolkit/Game/Framework/Utilities/Files/tests/cPlantedTests.cpp '#include "game/core/level/cLevel.h"'
expect fail game/core/level/cPlanted.cpp '#include "tools/content/game/GridWriter/GridWriter.h"'
# Folders in a circle: two, three, and one closed from a folder's internal/ part.
expect fail game/core/level/cPlanted.h '#include "game/core/tweak/cTweakable.h"' \
            game/core/tweak/cPlanted.cpp '#include "game/core/level/cPlanted.h"'
expect fail engine/core/memory/PPlanted.h '#include "engine/core/platform/PPlanted.h"' \
            engine/core/platform/PPlanted.h '#include "engine/core/containers/PPlanted.h"' \
            engine/core/containers/PPlanted.cpp '#include "engine/core/memory/PPlanted.h"'
expect fail engine/core/database/internal/PPlanted.cpp '#include "engine/core/streams/PPlanted.h"' \
            engine/core/streams/PPlanted.h '#include "engine/core/database/PPlanted.h"'
expect fail tools/content/Planted.cpp '#include "tools/content/game/Planted.h"' \
            tools/content/game/Planted.h '#include "tools/content/Planted.h"'
expect fail engine/core/database/tests/PlantedTests.cpp '#include "engine/core/database/internal/PState.h"'
expect fail engine/core/streams/PPlanted.cpp '#include "engine/core/database/internal/PState.h"'
expect fail engine/scene/math/PPlanted.cpp 'int x = rand();'
expect fail engine/core/database/PPlanted.cpp 'static PSpinLock plantedLock;'
expect fail engine/core/database/PPlanted.cpp 'static volatile uint32_t plantedCount = 0;'
expect fail engine/core/database/PPlanted.cpp 'PRequestList PPlanted::lists[4];'
# A message number outside the vocabulary: a UI constant, an enumerator, a sender's own constant.
expect fail game/ui/frontend/cPlanted.h '    static constexpr uint32_t MSG_BACK = 21;'
expect fail game/ui/groups/cPlanted.h '        MSG_PAUSE = 19,'
expect fail game/player/cPlanted.cpp 'constexpr uint32_t MSG_PAUSE_REQUESTED{0x13};'

expect pass engine/core/database/PPlanted.cpp '#include "engine/core/database/internal/PState.h"'
expect pass engine/core/database/internal/PPlanted.cpp '#include "engine/core/database/internal/PState.h"'
expect pass engine/core/database/tests/PlantedTests.cpp '#include "engine/registration/PEngineRuntime.h"'
expect pass engine/core/database/tests/PlantedTests.cpp '#include "testing/database/PTestObject.h"'
expect pass engine/render/data/PPlanted.cpp '#include "engine/scene/math/PVector3.h"'
expect pass tools/content/tests/PlantedTests.cpp '#include "testing/streams/TempFolder.h"'
expect pass fuzz/planted_fuzzer.cpp '#include "testing/database/PTestObject.h"'
expect pass game/app/standin/cPlanted.cpp '#include "game/core/world/cWorld.h"'
expect pass bench/planted_bench.cpp '#include "game/app/cGameCast.h"'
expect pass game/app/standin/cPlanted.cpp '#include "game/core/game/cGame.h"'
expect pass game/core/game/tests/cPlantedTests.cpp '#include "game/core/game/cGame.h"'
expect pass bench/planted_bench.cpp '#include "game/core/game/cGame.h"'
expect pass game/core/camera/cPlanted.cpp '#include "game/core/vocabulary/cGameSettings.h"'
expect pass engine/animation/PPlanted.cpp '#include "engine/modifiers/PModifierNetwork.h"'
expect pass engine/builders/PPlanted.cpp '#include "engine/modifiers/particles/PParticleModifier.h"'
expect pass engine/modifiers/particles/tests/PPlantedTests.cpp '#include "engine/builders/PGeneratedGeometry.h"'
expect pass engine/render/gl/PPlanted.cpp '#include "platform/cg/PCg.h"'
expect pass toolkit/Game/Framework/Utilities/Files/cPlanted.cpp '#include "heaps/cHeap.h"'
expect pass game/core/level/cPlanted.cpp '#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"'
expect pass game/zombies/cPlanted.cpp '#include "game/player/cPlayer.h"'
expect pass game/ui/cPlanted.cpp '#include "game/world/cProp.h"'
expect pass game/app/cPlanted.cpp '#include "game/ui/cHud.h"'
expect pass game/core/level/tests/cPlantedTests.cpp '#include "tools/content/game/GridWriter/GridWriter.h"'
# No circle: the way back runs through a test, or stays inside one folder and its internal/ part.
expect pass game/core/level/cPlanted.h '#include "game/core/tweak/cTweakable.h"' \
            game/core/tweak/tests/cPlantedTests.cpp '#include "game/core/level/cPlanted.h"'
expect pass engine/core/database/internal/PPlanted.h '#include "engine/core/database/PPlanted.h"' \
            engine/core/database/PPlanted.cpp '#include "engine/core/database/internal/PPlanted.h"'
expect pass engine/core/database/PPlanted.cpp 'static const uint32_t PLANTED_SIZE = 4;'
expect pass engine/core/database/PPlanted.cpp 'static PResult plantedStep(PDatabase* database) {'
expect pass engine/core/database/PPlanted.cpp 'int32_t PPlanted::attributePlanted = 0;'
expect pass engine/core/database/internal/PDatabaseState.cpp 'static PDatabaseState* current = nullptr;'
expect pass engine/core/memory/PPlanted.cpp 'static PSpinLock plantedLock;'
expect pass game/core/vocabulary/cPlantedMessages.h '        MSG_PLANTED = 19,'
expect pass game/ui/groups/cPlanted.cpp '    case cScreenMessages::MSG_PAUSE:'

[ $status -eq 0 ] && echo "check-sources: every planted fault is caught"
exit $status
