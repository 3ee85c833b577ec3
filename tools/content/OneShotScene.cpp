/*
 * Links a clip timer under a scale and offset clock and saves the pair through SceneFile, which
 * gets build as its callback. Both objects must exist before setParent can join them.
 */
#include "tools/content/OneShotScene.h"

#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

bool build(PDatabase* database) {
    PTimeScaleOffsetController* clock = database->createObject<PTimeScaleOffsetController>("NetworkClock", nullptr);
    cTimeIntervalControllerOneShot* oneShot =
        database->createObject<cTimeIntervalControllerOneShot>("OneShot", nullptr);
    if (clock == nullptr || oneShot == nullptr) {
        return false;
    }
    clock->setScale(1.5f);
    clock->setOffset(0.25f);
    oneShot->SetLocalBase(OneShotScene::CLIP_START);
    oneShot->SetLocalRange(OneShotScene::CLIP_LENGTH);
    // The parent turns a time of 1 into 1 x 1.5 + 0.25 = 1.75. A link that fails makes the whole
    // build fail.
    return oneShot->setParent(clock, PLinkHandler::getDefault()) == PE_NO_ERROR;
}

} // namespace

bool OneShotScene::write(const std::string& root, bool storeNames, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, FILE_NAME, SceneFile::BINARY_GZIP, storeNames, build, fileCount);
}

} // namespace VRDX::Tools
