/*
 * Carries out the rules' requests by passing them to the parts of the game object: its world,
 * global resources, sound, music, input, input/output thread and achievements. The context keeps
 * no copies of what it reads, so a getter sees whatever those parts hold at the time of the call.
 * Level number, bests, script, cameras and level grid are all reached through the world, while the
 * field of view and the scene drawing go through the global resources. Results that the rules have
 * no use for are dropped with a void cast.
 */
#include "game/core/game/cGameRulesContext.h"

#include "engine/scene/nodes/PCameraNode.h"
#include "game/core/game/cGame.h"
#include "game/core/level/script/cScriptRecords.h"
#include "game/core/services/cWorldObjectServices.h"
#include "game/core/tweak/cCoreTweakables.h"

using namespace VRDX;

void cGameRulesContext::UpdateWorld(float dt) { mGame.mWorld.Update(dt); }

void cGameRulesContext::UnloadWorld() { (void)mGame.mWorld.Unload(); }

int32_t cGameRulesContext::GetLevelNumber() { return mGame.mWorld.mLevelNumber; }

void cGameRulesContext::SetLevelNumber(int32_t level) { mGame.mWorld.mLevelNumber = level; }

uint64_t cGameRulesContext::GetBestScore() { return mGame.mWorld.mBestScore; }

void cGameRulesContext::SetBestScore(uint64_t score) { mGame.mWorld.mBestScore = score; }

float cGameRulesContext::GetBestTime() { return mGame.mWorld.mBestTime; }

void cGameRulesContext::SetBestTime(float time) { mGame.mWorld.mBestTime = time; }

void cGameRulesContext::SetCameraMode(int32_t mode, cPlayer*) {
    // The follow modes find their players through the camera context; the player only says who leads.
    mGame.mWorld.GetCameras().SelectMode(nullptr, mode);
}

// Without a camera 0 this answers the default constant, so callers get a usable angle even before
// a camera exists.
float cGameRulesContext::GetCameraFieldOfView() {
    const PCameraNode* camera = mGame.mGlobalResources.GetCamera(0);
    return camera != nullptr ? camera->getFOV() : cGlobalResources::CAMERA_FIELD_OF_VIEW;
}

void cGameRulesContext::SetCameraFieldOfView(float degrees) {
    if (PCameraNode* camera = mGame.mGlobalResources.GetCamera(0)) {
        camera->setFOV(degrees);
        // The projection is rebuilt from the new angle here; setting the angle comes first so that
        // the rebuild uses it.
        camera->updateProjection();
    }
}

void cGameRulesContext::RenderScene(int32_t) { (void)mGame.mGlobalResources.Render(); }

void cGameRulesContext::ReleaseGiblets() {
    if (cWorldObjectServices* objects = mGame.GetWorldObjectServices()) {
        (void)objects->GetGibPool().ReleaseAll();
    }
}

// Each burst takes one pool record. With a count of 5 and two free records, two bursts are
// launched and the third allocation ends the loop; a count of zero or less launches nothing.
void cGameRulesContext::LaunchGibletBursts(int32_t count, float x, float y, float z) {
    cWorldObjectServices* objects = mGame.GetWorldObjectServices();
    if (objects == nullptr) {
        return;
    }
    const PVector3 position(x, y, z);
    for (int32_t i = 0; i < count; ++i) {
        const cPoolHandle<cGib> gib = objects->AllocGib();
        if (gib.record == nullptr) {
            break;                              // the pool is full
        }
        if (!objects->Launch(gib.record, position)) {
            // A record whose launch failed goes back to the pool at once, or it would stay taken.
            // The failed try still uses up one of the count.
            objects->FreeGib(gib);
        }
    }
}

// The model setters of the player's shader values come with the player subsystem's models; until then
// nothing on a model carries the values.
void cGameRulesContext::SetDisintegrateAmount(cPlayer*, float) {}

void cGameRulesContext::ResetPlayerAnimationValue(cPlayer*) {}

void cGameRulesContext::StartIOThread() { mGame.mIOThread.Start(); }

// Stopping doesn't wait for the thread: its owner polls IsLoopFinished and then calls
// JoinIfFinished.
void cGameRulesContext::StopIOThread() { mGame.mIOThread.Stop(); }

void cGameRulesContext::ClearLevelLoaded() { mGame.mWorld.SetScriptLoaded(false); }

bool cGameRulesContext::LoadScriptAsync(const char* path) { return mGame.mWorld.LoadScriptAsync(path); }

void cGameRulesContext::RunLevelStartWalk() { mGame.mWorld.GetLevelScript().RunLevelStart(); }

void cGameRulesContext::NotifyLevelScript(cTweakable* levelCounter) {
    mGame.mWorld.GetLevelScript().Notify(levelCounter);
}

void cGameRulesContext::ReleaseRain() { mGame.mWorld.GetCameras().ReleaseRain(); }

void cGameRulesContext::StartRain() { (void)mGame.mWorld.GetCameras().StartRain(); }

void cGameRulesContext::SetRainOn() {
    cCameraSystem& cameras = mGame.mWorld.GetCameras();
    // The current kind is handed back unchanged, so only the on state is altered.
    cameras.SetRain(true, cameras.GetRainKind());
}

void cGameRulesContext::FreeLoadedSoundData() { mGame.mSound.FreeSfxData(); }

void cGameRulesContext::RunStartOfPlayWalk() { mGame.mWorld.GetLevelScript().RunMode1(); }

// Takes the first player start in object order and ignores later ones. On false both outputs are
// left untouched, so the caller must check the answer before using them.
bool cGameRulesContext::FindPlayerStart(int32_t* cellX, int32_t* cellY) {
    const cLevel& level = mGame.mWorld.GetLevel();
    for (int32_t i = 0; i < level.GetObjectCount(); ++i) {
        const cLevelObject* object = level.GetObject(i);
        if (object->kind == LEVEL_OBJECT_PLAYER_START) {
            *cellX = object->column;
            *cellY = object->row;
            return true;
        }
    }
    return false;
}

PVector3 cGameRulesContext::GetLevelOrigin() { return mGame.mWorld.GetLevel().GetOrigin(); }

PVector3 cGameRulesContext::CellToWorld(int32_t cellX, int32_t cellY) {
    return mGame.mWorld.GetLevel().CellToWorld(cellX, cellY);
}

void cGameRulesContext::PlayMusicTrack(const char* name) {
    mGame.mMusic.PlayMusicTrack(mGame.mSound, name, mGame.mSaveGame.mProfile);
}

// Any value above zero counts as pressed, so a light 0.1 on an analogue action does too.
bool cGameRulesContext::IsActionPressed(int32_t action) { return mGame.mInput.GetActionValue(action, true) > 0.0f; }

void cGameRulesContext::PlaySound(const char* event) { (void)mGame.mSound.PlaySfx(event); }

bool cGameRulesContext::IsMusicPlaying() { return cTkSoundEvent::IsPlaying(mGame.mMusic.GetCurrentMusicCue()); }

void cGameRulesContext::StopMusic() { (void)cTkSoundEvent::Stop(mGame.mMusic.GetCurrentMusicCue()); }

void cGameRulesContext::PlayFrontEndMusic() { mGame.mMusic.PlayFrontEndMusic(mGame.mSound); }

void cGameRulesContext::AwardLevelMedal(uint64_t score) {
    sLevelResult result = {};
    result.result = score;
    // The thresholds run bronze, silver, gold, dev. The cast widens with the sign first, so a
    // setting of -1 becomes the largest unsigned 64-bit value, not a small score.
    result.thresholds[0] = (uint64_t)(int64_t)tweak::iBronzeScore.GetInt();
    result.thresholds[1] = (uint64_t)(int64_t)tweak::iSilverScore.GetInt();
    result.thresholds[2] = (uint64_t)(int64_t)tweak::iGoldScore.GetInt();
    result.thresholds[3] = (uint64_t)(int64_t)tweak::iDevScore.GetInt();
    // The level is read from the world at this moment, so the award has to come before the level
    // number is changed.
    result.levelIndex = mGame.mWorld.mLevelNumber;
    mGame.mAchievements.AwardLevelMedalAchievements(result);
}

// Kind 0 unlocks the level rewards and kind 1 the challenge rewards; other kinds unlock nothing.
void cGameRulesContext::AwardCompletionRewards(int32_t levelKind) {
    if (levelKind == 0) {
        mGame.mAchievements.UnlockLevelCompletionRewards();
    } else if (levelKind == 1) {
        mGame.mAchievements.UnlockChallengeCompletionRewards();
    }
}
