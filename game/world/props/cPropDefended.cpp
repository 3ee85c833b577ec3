// The defended character (prop type 4): her voice, her state machine over her health with its six steps, the
// timed sound cues of her loops, her death effects and her chair.
//
// The state lives in the prop record (mDefState and the fields below it), and the six steps are plain member
// functions picked by it each frame: the state changes only while no one-shot animation plays, so a change
// takes effect at the frame's step that follows it without entry or exit work of its own.
//
//     state 0 relaxed        loop 1, idles 2 to 4            health above 60 %
//     state 1 nervous        loop 6, idles 7 and 8           above 10 %
//     state 3 into fright    one-shot 10, then loop 11       at or below 10 %
//     state 2 frightened     loop 11, idle 12
//     state 4 out of fright  one-shot 13, then loop 6        healed above 10 % again
//     state 5 dying          one-shot 14, blood; then destroyed, the rules told every frame
//
// Her animations go through the character models role (one-shots, loops, their time on network 0, the joints
// the blood comes from); the sounds and the rules' message through the prop game link.

#include <iterator>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/player/character/cModelInstance.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/zombies/cZombieManager.h"

using namespace VRDX;

namespace {

// Her clips (the lines of her clip list).
enum eDefenceAnim : int32_t {
    DEFENCE_ANIM_RELAXED_LOOP = 1,
    DEFENCE_ANIM_RELAXED_IDLE = 2,              // 2, 3, 4
    DEFENCE_ANIM_NERVOUS_LOOP = 6,
    DEFENCE_ANIM_NERVOUS_IDLE = 7,              // 7, 8
    DEFENCE_ANIM_INTO_FRIGHT = 10,
    DEFENCE_ANIM_FRIGHT_LOOP = 11,
    DEFENCE_ANIM_FRIGHT_IDLE = 12,
    DEFENCE_ANIM_OUT_OF_FRIGHT = 13,
    DEFENCE_ANIM_DEATH = 14,
};

constexpr int32_t DEFENCE_RELAXED_IDLES = 3;
constexpr int32_t DEFENCE_NERVOUS_IDLES = 2;
// The sounds the idles start with, by idle.
constexpr const char* DEFENCE_RELAXED_IDLE_SOUNDS[DEFENCE_RELAXED_IDLES] = {"GirlfriendHums", "Bobbing_Barnet",
                                                                            "GirlfriendYawns"};
constexpr const char* DEFENCE_NERVOUS_IDLE_SOUNDS[DEFENCE_NERVOUS_IDLES] = {"Scatterlogically_Scared",
                                                                            "Screaming_Blue"};

constexpr float DEFENCE_BLEND = 0.3f;           // the fades and blends between her clips
constexpr float DEFENCE_HOLD = 0.01f;           // what the fright and death one-shots hold at their end
constexpr float DEFENCE_IDLE_LEAST = 5.0f;      // seconds to the next idle: 5 to 10
constexpr float DEFENCE_IDLE_SPREAD = 5.0f;
constexpr float DEFENCE_PARKED = 1000.0f;       // a timer that has done its work waits out of reach
constexpr int32_t DEFENCE_CUE_NETWORK = 0;

// Her death: a blood cloud at each of the nine damage joints that her model has, bursting for a moment.
constexpr int32_t DEFENCE_BLOOD_EFFECT = 22;
constexpr int32_t DEFENCE_FIRST_JOINT = 46;     // BD_Knee_R to BD_Knee_L: named nodes 46 to 54
constexpr float DEFENCE_BLOOD_RATE = 20.0f;
constexpr float DEFENCE_BLOOD_BURST = 0.2f;

// The sounds her loops cue at their times (seconds into the loop).
struct cDefenceCue {
    float time;
    const char* sound;
};
constexpr cDefenceCue DEFENCE_RELAXED_CUES[] = {{5.63f, "BlowBubble"}, {8.0f, "BubblePop"}};
constexpr cDefenceCue DEFENCE_NERVOUS_CUES[] = {{0.1f, "SheGasps"}, {2.2f, "TurnsGasps"}, {3.07f, "TurnsGasps"}};
constexpr cDefenceCue DEFENCE_FRIGHT_CUES[] = {
    {0.13f, "FeetScuffing"}, {0.23f, "FeetScuffing"}, {0.37f, "FeetScuffing"}, {0.53f, "FeetScuffing"},
    {0.67f, "FeetScuffing"}, {0.83f, "FeetScuffing"}, {1.03f, "FeetScuffing"}, {1.13f, "FeetScuffing"},
};

// The loop a state cues from and its cues; none for the states between loops and the death.
struct cDefenceCues {
    int32_t loop;
    const cDefenceCue* cues;
    int32_t count;
};

cDefenceCues DefenceCuesOf(int32_t state) {
    switch (state) {
    case cProp::DEFENCE_RELAXED:
        return {DEFENCE_ANIM_RELAXED_LOOP, DEFENCE_RELAXED_CUES, (int32_t)std::size(DEFENCE_RELAXED_CUES)};
    case cProp::DEFENCE_NERVOUS:
        return {DEFENCE_ANIM_NERVOUS_LOOP, DEFENCE_NERVOUS_CUES, (int32_t)std::size(DEFENCE_NERVOUS_CUES)};
    case cProp::DEFENCE_FRIGHTENED:
        return {DEFENCE_ANIM_FRIGHT_LOOP, DEFENCE_FRIGHT_CUES, (int32_t)std::size(DEFENCE_FRIGHT_CUES)};
    default:
        return {-1, nullptr, 0};
    }
}

// Whether the loop passed time c between the previous frame's time and now: on the way, or after a wrap
// (now below prev) in the part to the loop's end or the part from its start.
bool DefenceCuePassed(float c, float prev, float now) {
    return (prev < c && c < now) || (now < prev && (c < now || prev < c));
}

// Her health in percent of her maximum; a maximum of 0 counts her whole while she has any health.
float DefencePercent(const cProp& prop) {
    if (prop.state.maxHealth > 0.0f) {
        return prop.state.health * 100.0f / prop.state.maxHealth;
    }
    return prop.state.health > 0.0f ? 100.0f : 0.0f;
}

float DefenceIdleTime() {
    return DEFENCE_IDLE_LEAST + DEFENCE_IDLE_SPREAD * ((float)random15() * kRandomScale);
}

cPropGameLink* DefenceGame(const cProp& prop) {
    return prop.mpManager != nullptr ? prop.mpManager->GetBinding().game : nullptr;
}

void DefencePlay(const cProp& prop, const char* sound) {
    if (cPropGameLink* game = DefenceGame(prop)) {
        game->PlaySfx(sound);
    }
}

// What plays her animations, and her model as it takes them.
class cDefenceBody {
public:
    explicit cDefenceBody(cProp& prop)
        : mProp(prop),
          mpModels(prop.mpManager != nullptr ? prop.mpManager->GetBinding().roles.characterModels : nullptr),
          mpModel(static_cast<cModelInstance*>(prop.mpModel)) {}

    bool IsPlaying(int32_t animation) const {
        return mpModels != nullptr && mpModels->IsAnimPlaying(mpModel, animation);
    }
    bool IsOneShotPlaying() const { return IsPlaying(mProp.mOneShotAnim); }
    float GetTime(int32_t animation) const {
        return mpModels != nullptr ? mpModels->GetAnimTime(mpModel, animation, DEFENCE_CUE_NETWORK) : -1.0f;
    }
    // The last one-shot faded out over the time.
    void FadeOneShot(float time) {
        if (mpModels != nullptr) {
            mpModels->FadeOutAnim(mpModel, mProp.mOneShotAnim, time);
        }
    }
    // A one-shot started (weight 1), and kept as the last one.
    void PlayOnce(int32_t animation, float blendIn, float blendOut, float hold) {
        if (mpModels != nullptr) {
            mpModels->PlayAnimOnce(mpModel, animation, 1.0f, blendIn, blendOut, hold);
        }
        mProp.mOneShotAnim = animation;
    }
    // The loop faded out over b and the new one blended in over b.
    void ChangeLoop(int32_t animation, float b) {
        if (mpModels != nullptr) {
            mpModels->FadeOutAnim(mpModel, mProp.mLoopAnim, b);
            mpModels->PlayAnimLoop(mpModel, animation, 1.0f, b);
        }
        mProp.mLoopAnim = animation;
    }
    bool GetJoint(int32_t node, PVector3* position) const {
        return mpModels != nullptr && mpModel != nullptr && mpModels->GetNamedNodePosition(mpModel, node, position);
    }

private:
    cProp& mProp;
    cCharacterModelsRole* mpModels;
    cModelInstance* mpModel;
};

// Into fright (from any idle or from recovering): the one-shot of state 3 with its sound.
void DefenceStartFright(cProp& prop, cDefenceBody& body) {
    prop.mDefState = cProp::DEFENCE_BECOMING_FRIGHTENED;
    body.FadeOneShot(DEFENCE_BLEND);
    body.PlayOnce(DEFENCE_ANIM_INTO_FRIGHT, DEFENCE_BLEND, 0.0f, DEFENCE_HOLD);
    prop.mRecoverTimer = DEFENCE_BLEND;
    DefencePlay(prop, "Edge_Into");
}

// The idle states' step: their loop in place (a fresh idle timer with it), then an idle one-shot of the
// state's with its sound (none: silent) each time the timer runs out while none plays.
void DefenceIdle(cProp& prop, float dt, int32_t loop, int32_t firstIdle, int32_t idles,
                 const char* const* sounds) {
    cDefenceBody body(prop);
    if (prop.mLoopAnim != loop) {
        body.ChangeLoop(loop, DEFENCE_BLEND);
        body.FadeOneShot(DEFENCE_BLEND);
        prop.mIdleTimer = DefenceIdleTime();
    }
    if (body.IsOneShotPlaying()) {
        return;
    }
    prop.mIdleTimer -= dt;
    if (prop.mIdleTimer < 0.0f) {
        const int32_t idle = idles > 1 ? random15() % idles : 0;
        body.PlayOnce(firstIdle + idle, DEFENCE_BLEND, DEFENCE_BLEND, 0.0f);
        if (sounds != nullptr) {
            DefencePlay(prop, sounds[idle]);
        }
        prop.mIdleTimer = DefenceIdleTime();
    }
}

// States 3 and 4 change to their loop once the one-shot has blended in.
void DefenceSettleLoop(cProp& prop, cDefenceBody& body, float dt, int32_t loop) {
    prop.mRecoverTimer -= dt;
    if (prop.mRecoverTimer < 0.0f) {
        if (prop.mLoopAnim != loop) {
            body.ChangeLoop(loop, 0.0f);
            prop.mCueValid = 0;
        }
        prop.mRecoverTimer = DEFENCE_PARKED;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Set-up, voice and the state machine

void cProp::ResetDefenceCharacter() {
    mLoopAnim = DEFENCE_ANIM_RELAXED_LOOP;
    mOneShotAnim = DEFENCE_ANIM_RELAXED_IDLE;
    mDefState = DEFENCE_RELAXED;
    mHealthBand = BAND_HIGH;
    mIdleTimer = DefenceIdleTime();
    mRecoverTimer = 0.0f;
    mPrevCueTime = 0.0f;
    mCueValid = 0;
    mDeathEffectTimer = 0.0f;
}

void cProp::GirlfriendVoice(float dt) {
    mVoiceTimer -= dt;
    if (mVoiceTimer >= 0.0f) {
        return;
    }
    const float least = tweak::fGirlfriendVoiceMinTime.GetFloat();
    const float most = tweak::fGirlfriendVoiceMaxTime.GetFloat();
    mVoiceTimer = least + (most - least) * ((float)random15() * kRandomScale);
    const float p = DefencePercent(*this);
    if (p > tweak::fVoiceGirlHighHealth.GetFloat()) {
        DefencePlay(*this, "VoiceGirlHighHealth");
    } else if (p > tweak::fVoiceGirlLowHealth.GetFloat()) {
        DefencePlay(*this, "VoiceGirlLowHealth");
    }
}

void cProp::UpdateDefenceCharacter(float dt) {
    // 1. Her model where the prop stands, turned by her yaw.
    if (mpModel != nullptr) {
        PMatrix4 placed = PMatrix4::rotationY(mYaw);
        placed.setCol(3, PVector4::point(GetPosition()));
        mpModel->SetTransform(PTransform3::fromMatrix4(placed));
    }

    // 2. The state by her health, only between one-shots; the death is final.
    cDefenceBody body(*this);
    if (mDefState != DEFENCE_DYING && !body.IsOneShotPlaying()) {
        const float p = DefencePercent(*this);
        if (p > tweak::fVoiceGirlHighHealth.GetFloat()) {
            if (mDefState == DEFENCE_NERVOUS) {
                mDefState = DEFENCE_RELAXED;
                mCueValid = 0;
            } else {
                mHealthBand = BAND_HIGH;
            }
        } else if (p > tweak::fVoiceGirlLowHealth.GetFloat()) {
            if (mDefState == DEFENCE_RELAXED) {
                mDefState = DEFENCE_NERVOUS;
                mCueValid = 0;
            } else {
                mHealthBand = BAND_MIDDLE;
            }
        } else if (p > 0.0f) {
            if (mDefState != DEFENCE_FRIGHTENED && mDefState != DEFENCE_BECOMING_FRIGHTENED &&
                mDefState != DEFENCE_RECOVERING) {
                mCueValid = 0;
                DefenceStartFright(*this, body);
            }
            mHealthBand = BAND_LOW;
        } else {
            mDefState = DEFENCE_DYING;
            body.FadeOneShot(DEFENCE_BLEND);
            body.PlayOnce(DEFENCE_ANIM_DEATH, DEFENCE_BLEND, 0.0f, DEFENCE_HOLD);
            DefencePlay(*this, "GirlfriendDeath");
            StartDefenceEffects();
        }
    }

    // 3. The state's step, then the cues.
    switch (mDefState) {
    case DEFENCE_RELAXED: DefenceIdleA(dt); break;
    case DEFENCE_NERVOUS: DefenceIdleB(dt); break;
    case DEFENCE_FRIGHTENED: DefenceHurt(dt); break;
    case DEFENCE_BECOMING_FRIGHTENED: DefenceHit(dt); break;
    case DEFENCE_RECOVERING: DefenceRecover(dt); break;
    case DEFENCE_DYING: DefenceDeath(dt); break;
    default: break;
    }
    UpdateDefenceSounds();
}

// ---------------------------------------------------------------------------------------------------------
// The six steps

void cProp::DefenceIdleA(float dt) {
    DefenceIdle(*this, dt, DEFENCE_ANIM_RELAXED_LOOP, DEFENCE_ANIM_RELAXED_IDLE, DEFENCE_RELAXED_IDLES,
                DEFENCE_RELAXED_IDLE_SOUNDS);
}

void cProp::DefenceIdleB(float dt) {
    DefenceIdle(*this, dt, DEFENCE_ANIM_NERVOUS_LOOP, DEFENCE_ANIM_NERVOUS_IDLE, DEFENCE_NERVOUS_IDLES,
                DEFENCE_NERVOUS_IDLE_SOUNDS);
}

void cProp::DefenceHurt(float dt) {
    cDefenceBody body(*this);
    if (mLoopAnim != DEFENCE_ANIM_FRIGHT_LOOP) {
        body.ChangeLoop(DEFENCE_ANIM_FRIGHT_LOOP, DEFENCE_BLEND);
        body.FadeOneShot(DEFENCE_BLEND);
        mIdleTimer = DefenceIdleTime();
    }
    if (mHealthBand != BAND_LOW) {
        // Healed out of the low band: she gets up again.
        body.FadeOneShot(DEFENCE_BLEND);
        body.PlayOnce(DEFENCE_ANIM_OUT_OF_FRIGHT, DEFENCE_BLEND, DEFENCE_BLEND, 0.0f);
        mRecoverTimer = DEFENCE_BLEND;
        mDefState = DEFENCE_RECOVERING;
        DefencePlay(*this, "Edge_Out_of");
        return;
    }
    DefenceIdle(*this, dt, DEFENCE_ANIM_FRIGHT_LOOP, DEFENCE_ANIM_FRIGHT_IDLE, 1, nullptr);
}

void cProp::DefenceHit(float dt) {
    cDefenceBody body(*this);
    DefenceSettleLoop(*this, body, dt, DEFENCE_ANIM_FRIGHT_LOOP);
    if (!body.IsPlaying(DEFENCE_ANIM_INTO_FRIGHT)) {
        body.FadeOneShot(0.0f);
        mDefState = DEFENCE_FRIGHTENED;
    }
}

void cProp::DefenceRecover(float dt) {
    cDefenceBody body(*this);
    DefenceSettleLoop(*this, body, dt, DEFENCE_ANIM_NERVOUS_LOOP);
    if (body.IsPlaying(DEFENCE_ANIM_OUT_OF_FRIGHT)) {
        return;
    }
    if (mHealthBand != BAND_LOW) {
        mDefState = mHealthBand == BAND_HIGH ? DEFENCE_RELAXED : DEFENCE_NERVOUS;
    } else {
        DefenceStartFright(*this, body);
    }
}

void cProp::DefenceDeath(float dt) {
    mDeathEffectTimer -= dt;
    if (mDeathEffectTimer < 0.0f) {
        for (cEffectInstance* blood : mDeathEffects) {
            if (blood != nullptr) {
                cEffectPlacement::SetEmissionRate(blood, 0.0f);
            }
        }
        mDeathEffectTimer = DEFENCE_PARKED;
    }
    cDefenceBody body(*this);
    if (body.IsPlaying(DEFENCE_ANIM_DEATH)) {
        return;
    }
    // Gone: the rules hear it every frame until they release her.
    mDestroyed = 1;
    if (cPropGameLink* game = DefenceGame(*this)) {
        game->SendSessionMessage(cSessionMessage::Make<cSessionMessages::MSG_DEFENDED_OBJECT_HIT>());
    }
    ReleaseDefenceAttachments();
}

// ---------------------------------------------------------------------------------------------------------
// Cues, chair and death effects

void cProp::UpdateDefenceSounds() {
    const cDefenceCues cues = DefenceCuesOf(mDefState);
    if (cues.cues == nullptr) {
        return;
    }
    const float now = cDefenceBody(*this).GetTime(cues.loop);
    if (now < 0.0f) {
        return;
    }
    if (mCueValid != 0) {
        for (int32_t i = 0; i < cues.count; ++i) {
            if (DefenceCuePassed(cues.cues[i].time, mPrevCueTime, now)) {
                DefencePlay(*this, cues.cues[i].sound);
            }
        }
    }
    mPrevCueTime = now;
    mCueValid = 1;
}

void cProp::PlaceChair() {
    if (mpChair == nullptr) {
        return;
    }
    // Turned with her, where her model stands now.
    const PVector3 at = mpModel != nullptr ? mpModel->GetTransform().getTranslation() : GetPosition();
    PMatrix4 placed = PMatrix4::rotationY(mYaw);
    placed.setCol(3, PVector4::point(at));
    mpChair->SetTransform(PTransform3::fromMatrix4(placed));
    if (cPropGameLink* game = DefenceGame(*this)) {
        const PVector3 light = game->GetLightColour(at);
        mpChair->SetAmbientColour(light.x, light.y, light.z);
    }
    static_cast<cModelInstance*>(mpChair)->UpdateAnimation();
}

void cProp::StartDefenceEffects() {
    cZombieManager* zombies = mpManager != nullptr ? mpManager->GetBinding().zombies : nullptr;
    cEffectPool* pool = zombies != nullptr ? zombies->FindEffectPool(DEFENCE_BLOOD_EFFECT) : nullptr;
    const cDefenceBody body(*this);
    for (int32_t i = 0; i < DEATH_EFFECTS; ++i) {
        PVector3 joint;
        if (mDeathEffects[i] != nullptr || pool == nullptr || !body.GetJoint(DEFENCE_FIRST_JOINT + i, &joint)) {
            continue;
        }
        mDeathEffects[i] = pool->Take();
        if (mDeathEffects[i] != nullptr) {
            cEffectPlacement::SetEmissionRate(mDeathEffects[i], DEFENCE_BLOOD_RATE);
            cEffectPlacement::SetPosition(mDeathEffects[i], joint);
        }
    }
    mDeathEffectTimer = DEFENCE_BLOOD_BURST;
}

void cProp::ReleaseDefenceAttachments() {
    for (cEffectInstance*& blood : mDeathEffects) {
        if (blood != nullptr && blood->pool != nullptr) {
            blood->pool->Release(blood);
        }
        blood = nullptr;
    }
}
