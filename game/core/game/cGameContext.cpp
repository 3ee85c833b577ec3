/*
 * Carries the calls of the rules and the screens into the game object, so that they need not know
 * which part holds what they ask for. Most methods are one step into a member of the game: the
 * world, the sound manager, the save game, the music cues or the global resources. Effects that
 * belong to neighbouring subsystems (gibs, roster, fader) go through the role pointers instead,
 * which are null until the game's roles are bound. The methods here cache nothing, so a value set
 * through one call is read back from the same game member by its counterpart. Results that a
 * caller cannot act on are dropped with a void cast.
 */
#include "game/core/game/cGameContext.h"

#include "engine/scene/nodes/PCameraNode.h"
#include "game/core/game/cGame.h"
#include "game/core/engine/cOptimiseDatabase.h"
#include "game/core/level/script/cScriptRecords.h"
#include "heaps/cHeapManager.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cUIRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"

using namespace VRDX;

void cGameContext::UpdateWorld(float dt) { mGame.mWorld.Update(dt); }

void cGameContext::UnloadWorld() { (void)mGame.mWorld.Unload(); }

int32_t cGameContext::GetLevelNumber() { return mGame.mWorld.mLevelNumber; }

void cGameContext::SetLevelNumber(int32_t level) { mGame.mWorld.mLevelNumber = level; }

void cGameContext::SetDifficulty(int32_t difficulty) { mGame.mWorld.mDifficulty = difficulty; }

int32_t cGameContext::GetDifficulty() { return mGame.mWorld.mDifficulty; }

// Only raises the request and returns; the caller keeps running, and the game acts on it in its
// own later steps.
void cGameContext::RequestQuit() { mGame.RequestQuit(); }

uint64_t cGameContext::GetBestScore() { return mGame.mWorld.mBestScore; }

// Stores the score as given, even one below the present best: a caller that means to keep the
// higher one compares with GetBestScore first. SetBestTime is just as plain.
void cGameContext::SetBestScore(uint64_t score) { mGame.mWorld.mBestScore = score; }

float cGameContext::GetBestTime() { return mGame.mWorld.mBestTime; }

void cGameContext::SetBestTime(float time) { mGame.mWorld.mBestTime = time; }

void cGameContext::SetCameraMode(int32_t mode, cPlayer*) {
    // The follow modes find their players through the camera context; the player only says who leads.
    mGame.mWorld.GetCameras().SelectMode(nullptr, mode);
}

// Reads camera 0 of the global scene. While there is no such camera the default constant is
// returned, so the caller gets a usable angle in either case.
float cGameContext::GetCameraFieldOfView() {
    const PCameraNode* camera = mGame.mGlobalResources.GetCamera(0);
    return camera != nullptr ? camera->getFOV() : cGlobalResources::CAMERA_FIELD_OF_VIEW;
}

// Without a camera the angle is dropped, not kept for later: GetCameraFieldOfView then goes on
// answering the default.
void cGameContext::SetCameraFieldOfView(float degrees) {
    if (PCameraNode* camera = mGame.mGlobalResources.GetCamera(0)) {
        camera->setFOV(degrees);
        // The new angle has to be worked into the projection, or the view would go on being drawn
        // with the old one.
        camera->updateProjection();
    }
}

// The argument is ignored: whatever the caller passes, the same global render runs.
void cGameContext::RenderScene(int32_t) { (void)mGame.mGlobalResources.Render(); }

// Every burst released and the pool's count back to 0: a count kept past its records would refuse as many
// bursts for the rest of the session.
void cGameContext::ReleaseGiblets() {
    cWorldSystems::ClearPool(mGame.GetRoles().systems.gibs);
}

void cGameContext::LaunchGibletBursts(int32_t count, float x, float y, float z) {
    cGibsRole* gibs = mGame.GetRoles().gibs;
    // With no gibs role bound, the launch does nothing and the caller is not told.
    if (gibs == nullptr) {
        return;
    }
    gibs->LaunchBursts(count, PVector3(x, y, z));
}

// The amount belongs to the character, not to the player, so the roster is asked for the player's
// state first and the character found there is the one changed. The player must be one the roster
// keeps a state for, since that state is used at once; a null player or an unbound roster is
// ignored.
void cGameContext::SetDisintegrateAmount(cPlayer* player, float amount) {
    cRosterRole* roster = mGame.GetRoles().roster;
    if (roster != nullptr && player != nullptr) {
        roster->SetDisintegrateAmount(roster->GetPlayerState(player)->character, amount);
    }
}

// A tutorial's closing animation plays on a whole body: a player caught dissolving (dead just before the
// level ended) is made whole again, as a respawn would.
void cGameContext::ResetPlayerAnimationValue(cPlayer* player) { SetDisintegrateAmount(player, 0.0f); }

void cGameContext::StartIOThread() { mGame.mIOThread.Start(); }

void cGameContext::StopIOThread() { mGame.mIOThread.Stop(); }

void cGameContext::ClearLevelLoaded() { mGame.mWorld.SetScriptLoaded(false); }

bool cGameContext::LoadScriptAsync(const char* path) { return mGame.mWorld.LoadScriptAsync(path); }

void cGameContext::RunLevelStartWalk() { mGame.mWorld.GetLevelScript().RunLevelStart(); }

void cGameContext::NotifyLevelScript(cTweakable* levelCounter) {
    mGame.mWorld.GetLevelScript().Notify(levelCounter);
}

void cGameContext::ReleaseRain() { mGame.mWorld.GetCameras().ReleaseRain(); }

void cGameContext::StartRain() { (void)mGame.mWorld.GetCameras().StartRain(); }

// A level that rains for ever starts its rain (kind 0) through the weather role.
void cGameContext::SetRainOn() { mGame.mWorld.GetCameras().SetRain(true, 0); }

void cGameContext::FreeLoadedSoundData() { mGame.mSound.FreeSfxData(); }

void cGameContext::RunStartOfPlayWalk() { mGame.mWorld.GetLevelScript().RunMode1(); }

// Walks the level's objects in list order and stops at the first player start, so with starts at
// column 4, row 7 and then column 9, row 2 the answer is 4 and 7. When there is none it returns
// false and leaves both outputs untouched, so the caller must test the result before using them.
bool cGameContext::FindPlayerStart(int32_t* cellX, int32_t* cellY) {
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

PVector3 cGameContext::GetLevelOrigin() { return mGame.mWorld.GetLevel().GetOrigin(); }

// Takes the column first and then the row, the order in which FindPlayerStart gives them.
PVector3 cGameContext::CellToWorld(int32_t cellX, int32_t cellY) {
    return mGame.mWorld.GetLevel().CellToWorld(cellX, cellY);
}

void cGameContext::PlayMusicTrack(const char* name) {
    mGame.mMusic.PlayMusicTrack(mGame.mSound, name, mGame.mSaveGame.mProfile);
}

// Any value above zero counts as pressed, so an action that reads 0.01 is already down; no dead
// zone is applied here.
bool cGameContext::IsActionPressed(int32_t action) { return mGame.mInput.GetActionValue(action, true) > 0.0f; }

void cGameContext::PlaySound(const char* event) { (void)mGame.mSound.PlaySfx(event); }

// Asks about the current cue alone, the same one StopMusic stops; other sounds do not count.
bool cGameContext::IsMusicPlaying() { return cTkSoundEvent::IsPlaying(mGame.mMusic.GetCurrentMusicCue()); }

void cGameContext::StopMusic() { (void)cTkSoundEvent::Stop(mGame.mMusic.GetCurrentMusicCue()); }

void cGameContext::PlayFrontEndMusic() { mGame.mMusic.PlayFrontEndMusic(mGame.mSound); }

// Puts the score, the four medal thresholds and the level number into one record for the
// achievements. The level number is the world's at the moment of the call, so this must run before
// the world is given the next level's number.
void cGameContext::AwardLevelMedal(uint64_t score) {
    sLevelResult result = {};
    result.result = score;
    // The thresholds go in rising rank: bronze, silver, gold, dev. The tweakables are signed, and
    // widening through 64 bits keeps the sign until the last cast: a threshold of 5000 stays 5000,
    // while -1 becomes the largest 64-bit value, which no ordinary score reaches.
    result.thresholds[0] = (uint64_t)(int64_t)tweak::iBronzeScore.GetInt();
    result.thresholds[1] = (uint64_t)(int64_t)tweak::iSilverScore.GetInt();
    result.thresholds[2] = (uint64_t)(int64_t)tweak::iGoldScore.GetInt();
    result.thresholds[3] = (uint64_t)(int64_t)tweak::iDevScore.GetInt();
    result.levelIndex = mGame.mWorld.mLevelNumber;
    mGame.mAchievements.AwardLevelMedalAchievements(result);
}

// Normal levels and challenges have separate rewards; any other kind of level gives none.
void cGameContext::AwardCompletionRewards(int32_t levelKind) {
    if (levelKind == LEVEL_KIND_NORMAL) {
        mGame.mAchievements.UnlockLevelCompletionRewards();
    } else if (levelKind == LEVEL_KIND_CHALLENGE) {
        mGame.mAchievements.UnlockChallengeCompletionRewards();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The screens' own

int32_t cGameContext::GetStartupStep() { return mGame.mStartupStep; }

int32_t cGameContext::GetGlobalLoadState() { return mGame.mGlobalResources.GetLoadState(); }

bool cGameContext::AreGibletsEnabled() { return mGame.mGiblets != 0; }

const char16_t* cGameContext::GetString(uint32_t index) { return mGame.mStrings.GetString(index); }

bool cGameContext::GetSaveFlagA() { return mGame.mSaveGame.GetFlagA(); }

bool cGameContext::GetSaveFlagB() { return mGame.mSaveGame.GetFlagB(); }

bool cGameContext::SaveProgress() { return mGame.mSaveGame.Save(); }

bool cGameContext::ResetProgress() { return mGame.mSaveGame.ResetOptions(); }

float cGameContext::GetEffectsVolume() { return mGame.mSound.GetSfxVolume(); }

void cGameContext::SetEffectsVolume(float volume) { mGame.mSound.SetSfxVolume(volume); }

float cGameContext::GetMusicVolume() { return mGame.mSound.GetMusicVolume(); }

void cGameContext::SetMusicVolume(float volume) { mGame.mSound.SetMusicVolume(volume); }

int32_t cGameContext::GetAimSensitivity() { return mGame.mAimSensitivity; }

void cGameContext::SetAimSensitivity(int32_t sensitivity) { mGame.mAimSensitivity = sensitivity; }

int32_t cGameContext::GetControlType() { return mGame.GetControlType(); }

// Goes through the game's setter rather than writing the field, because the setter turns every
// value but pad control into keyboard and mouse: 4 stays 4, while 0 is stored as 3.
void cGameContext::SetControlType(int32_t type) { mGame.SetControlType(type); }

int32_t cGameContext::GetLanguage() { return mGame.mLanguage; }

bool cGameContext::LoadWorld(const char* path, bool uiWorld) { return mGame.mWorld.Load(path, uiWorld); }

void cGameContext::ReleaseLevel() { mGame.mWorld.GetLevel().Release(); }

void cGameContext::SetMenuCamera(const cCameraTransform& transform) {
    // The world keeps the transform as given. The menu mode follows it rather than a player (a menu level has
    // none): its position becomes the mode's fixed target, and the follow rule places the view above and
    // behind it with the menu mode's own axes (the transform's rotation and height play no part).
    mGame.mWorld.SetStoredTransform(transform);
    cCameraSystem& cameras = mGame.mWorld.GetCameras();
    cCameraTransform base;
    // The mode is selected before the position is set: base goes in by address, so the axes the
    // menu mode leaves there are kept and only the position is replaced below.
    cameras.SelectMode(&base, cCameraSystem::MODE_MENU);
    base.position = transform.position;
    cameras.GetFollow().SetTransform(base, true);
}

// The cameras are part of the world, so the pointer is not null and the caller does not own it.
cCameraSystem* cGameContext::GetWorldCameras() { return &mGame.mWorld.GetCameras(); }

// Works on the one global heap manager, so it reaches every heap it manages, not just those of a
// single level.
void cGameContext::PrepareHeaps() { gHeapManager.PrepareAll(); }

void cGameContext::OptimiseGlobalDatabase() {
    (void)OptimiseLoadedDatabase(mGame.mGlobalResources.GetDatabase());   // a scene that stays as it was still draws
}

void cGameContext::SetFaderLevel(float level) {
    // An unbound fader makes this and ResetFade do nothing, so screens may call them without
    // checking.
    if (cFaderRole* fader = mGame.GetRoles().fader) {
        fader->SetFaderLevel(level);
    }
}

void cGameContext::ResetFade() {
    if (cFaderRole* fader = mGame.GetRoles().fader) {
        fader->ResetFade();
    }
}
