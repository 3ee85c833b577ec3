#include "game/zombies/cZombie.h"

#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PRandom.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelItem.h"
#include "game/player/character/cModelInstance.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "game/player/cPlayer.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

const char* const ZOMBIE_KIND_NAMES[ZOMBIE_KIND_COUNT] = {
    "NORMAL", "RUSHER", "SCAREDYCAT", "SLEEPER", "EXPLODER", "SUPER", "CRAZY", "NOXIOUS", "RIOT", "TREK",
};

namespace {

const float ZOMBIE_PI = 3.14159265358979323846f;
const int32_t ZOMBIE_DUST_EFFECT = 21;
const float ZOMBIE_DEFAULT_BURNING_TIME = 5.0f;     // the fire service's fFireBurningTime when none is registered

// The health tweakables of a family by grade: normal, hard, harder, hardest.
struct cZombieHealthRow {
    const cTweakable* grades[4];
};
const cZombieHealthRow ZOMBIE_HEALTH_NORMAL = {
    {&tweak::iZombieHealth, &tweak::iZombieHardHealth, &tweak::iZombieHarderHealth, &tweak::iZombieHardestHealth}};
const cZombieHealthRow ZOMBIE_HEALTH_RUSHER = {{&tweak::iRusherZombieHealth, &tweak::iRusherZombieHardHealth,
                                                &tweak::iRusherZombieHarderHealth, &tweak::iRusherZombieHardestHealth}};
const cZombieHealthRow ZOMBIE_HEALTH_CRAZY = {{&tweak::iCrazyZombieHealth, &tweak::iCrazyZombieHardHealth,
                                               &tweak::iCrazyZombieHarderHealth, &tweak::iCrazyZombieHardestHealth}};
const cZombieHealthRow ZOMBIE_HEALTH_NOXIOUS = {{&tweak::iNoxiousZombieHealth, &tweak::iNoxiousZombieHardHealth,
                                                 &tweak::iNoxiousZombieHarderHealth,
                                                 &tweak::iNoxiousZombieHardestHealth}};
const cZombieHealthRow ZOMBIE_HEALTH_RIOT = {{&tweak::iRiotZombieHealth, &tweak::iRiotZombieHardHealth,
                                              &tweak::iRiotZombieHarderHealth, &tweak::iRiotZombieHardestHealth}};

const cZombieHealthRow& HealthRowOf(int32_t kind) {
    switch (kind) {
    case ZOMBIE_RUSHER:
        return ZOMBIE_HEALTH_RUSHER;
    case ZOMBIE_CRAZY:
        return ZOMBIE_HEALTH_CRAZY;
    case ZOMBIE_NOXIOUS:
        return ZOMBIE_HEALTH_NOXIOUS;
    case ZOMBIE_RIOT:
        return ZOMBIE_HEALTH_RIOT;
    default:
        return ZOMBIE_HEALTH_NORMAL;
    }
}

// The accessory of each kind (the SUPER's model has none).
const int32_t ZOMBIE_ACCESSORIES[ZOMBIE_KIND_COUNT] = {0, 1, 8, 3, 4, cZombie::NO_ACCESSORY, 2, 0, 6, 7};

int32_t AccessoryOf(int32_t kind) { return kind >= 0 && kind < ZOMBIE_KIND_COUNT ? ZOMBIE_ACCESSORIES[kind] : 0; }

// The fire service's burning time, read by name (it is the fire service's own tweakable).
float ZombieBurningTime() {
    const cTweakable* burning = gTweakableRegistry.Find("fFireBurningTime");
    return burning != nullptr ? burning->GetFloat() : ZOMBIE_DEFAULT_BURNING_TIME;
}

} // namespace

bool cZombie::Init(uint32_t packedId, const void* pool, const PVector3& position, const cServices* services) {
    mpServices = services;
    cZombieModelContext* models = services != nullptr ? services->models : nullptr;
    mModel.Bind(models);
    mSuperModel.Bind(models);
    const cPoolHandle<cEntity> self = cPoolHandle<cEntity>::Make(this, packedId);
    (void)cEntity::Init(pool, self.serial, self.index, position);
    state.poolIndex = self.index;
    ReadyShadowDecal(position);
    SetKindFlags(KIND_ZOMBIE);
    mReleaseRequest = 0;
    state.blast = 0;
    return true;
}

bool cZombie::SetupByKind(const cPoolHandle<cZombie>& self, int32_t kind, int32_t grade) {
    cZombieManager* manager = mpServices != nullptr ? mpServices->manager : nullptr;
    cZombieGameLink* game = manager != nullptr ? manager->GetBinding().game : nullptr;
    // A grade outside the table is clamped into it (the spawn records name 0 to 2; 3 is the Hardest row).
    grade = grade < ZOMBIE_GRADE_NORMAL ? ZOMBIE_GRADE_NORMAL : grade > ZOMBIE_GRADE_HARDEST ? ZOMBIE_GRADE_HARDEST : grade;

    // 1. Wandering and bookkeeping.
    mpWanderWaypoint = nullptr;
    mWanderTimer = 0.0f;
    const uint8_t* frontEndWord = manager != nullptr ? manager->GetBinding().frontEnd : nullptr;
    const bool frontEnd = (frontEndWord != nullptr && *frontEndWord != 0) || (game != nullptr && game->IsFrontEnd());
    mWander = frontEnd || (game != nullptr && game->GetGameMode() == cZombieGameLink::GAME_MODE_ZOMBIE_PEN) ? 1 : 0;
    mHealthGrade = grade;
    state.diseased = 0;
    mDiseaseEffectsStarted = 0;
    mRoamPoint = PVector3(0.0f);
    state.kind = kind;
    state.blast = 0;
    mpIgniter = nullptr;
    mPenTime = 0.0f;
    mBurnTime = 0.0f;
    mDiseaseFactor = tweak::fDiseaseMultiplier.GetFloat();
    mBurningFactor = tweak::fFireMultiplier.GetFloat();
    state.attackerIndex = NO_ATTACKER;

    // 2. The accessory; the RUSHER's dust, silent until it charges.
    int32_t accessory = AccessoryOf(kind);
    const bool firstFlag = kind == ZOMBIE_EXPLODER;
    bool secondFlag = false;
    if (kind == ZOMBIE_RUSHER && manager != nullptr) {
        cEffectPool* dust = manager->FindEffectPool(ZOMBIE_DUST_EFFECT);
        mpRusherEffect = dust != nullptr ? dust->Take() : nullptr;
        if (mpRusherEffect != nullptr && mpRusherEffect->emitter != nullptr) {
            (void)mpRusherEffect->emitter->setEmissionRate(0.0f, 0);
        }
    }

    if (kind == ZOMBIE_SUPER) {
        // 3. The super model; the health of every grade; the path starts at the nearest waypoint.
        if (!SetupSuperModel()) {
            AbandonSetup();
            return false;
        }
        mHealth = (float)tweak::iSuperZombieHealth.GetInt();
        FindNearestGridPoint();
        mPathWaypoint = GetNearestGridPoint();
    } else {
        // 4. The health fields of the kind's row; the diseased health is the next grade's.
        const cZombieHealthRow& row = HealthRowOf(kind);
        const int32_t next = grade < ZOMBIE_GRADE_HARDEST ? grade + 1 : ZOMBIE_GRADE_HARDEST;
        mHealth = (float)row.grades[grade]->GetInt();
        mDiseasedHealth = (float)row.grades[next]->GetInt();
        if (grade == ZOMBIE_GRADE_HARD || grade == ZOMBIE_GRADE_HARDER) {
            secondFlag = true;
        }
        if (grade == ZOMBIE_GRADE_HARDER && (kind == ZOMBIE_NORMAL || kind == ZOMBIE_SLEEPER || kind == ZOMBIE_TREK ||
                                             kind == ZOMBIE_NOXIOUS)) {
            accessory = 5;
        }
        if (kind == ZOMBIE_RUSHER) {
            mMaxChargeSpeed = tweak::fZombieMaxChargeSpeed.GetFloat();
        }
        if (kind == ZOMBIE_EXPLODER) {
            mHealth = (float)tweak::iZombieHealth.GetInt();
            secondFlag = false;
            mMaxChargeSpeed = tweak::fZombieExploderSpeed.GetFloat();
        }
        // 5. The model.
        if (!SetupModel(accessory, firstFlag, secondFlag)) {
            AbandonSetup();
            return false;
        }
    }
    // Maximum health is the set-up health; EXPLODER and SUPER also take it as their diseased health.
    mMaxHealth = mHealth;
    if (kind == ZOMBIE_EXPLODER || kind == ZOMBIE_SUPER) {
        mDiseasedHealth = mHealth;
    }

    // 6. Into the scene; the brain starts.
    AddToRenderList();
    mBrain.Start(this, self);

    // 7. Speeds and turning.
    mKnockBackStrength = 0.0f;
    mKnockBackTime = 0.0f;
    state.dead = 0;
    mSpeed = kind == ZOMBIE_SCAREDYCAT ? tweak::fZombieScaredyCatSpeed.GetFloat() : tweak::fZombiePursuitSpeed.GetFloat();
    mTurnRate = ZOMBIE_PI / 5.0f;
    if (frontEnd) {
        mMinTurnRate = ZOMBIE_PI / 5.0f;
        mMaxTurnRate = ZOMBIE_PI / 3.0f;
    } else if (kind == ZOMBIE_RIOT) {
        mMinTurnRate = ZOMBIE_PI / 15.0f;
        mMaxTurnRate = ZOMBIE_PI / 5.0f;
    } else {
        mMinTurnRate = ZOMBIE_PI / 5.0f;
        mMaxTurnRate = ZOMBIE_PI;
    }
    mTurnAcceleration = ZOMBIE_PI;
    mTurnDeceleration = ZOMBIE_PI;

    // 8. No fire; the effects follow the model.
    mFire.Clear();
    mEffects.Init(GetModelInstance());

    // 9. A NOXIOUS zombie is diseased from the start.
    if (kind == ZOMBIE_NOXIOUS) {
        SetDiseased(true);
    }

    // 10. The body-bone bag and the hit handling's fields.
    (void)ResetBodyBoneBag();
    state.goal = PVector3(1.0f, 0.0f, 0.0f);
    state.goalFlag = 0;
    mFireDeath = 0;
    const float countdown = ZombieBurningTime() * 0.9f;
    mCharCountdown = countdown == 0.0f ? 10000.0f : countdown;
    mpKillerModel = nullptr;
    mDissolveRate = 1.0f;
    mCharred = 0;
    mFloorTime = 0.0f;
    state.burning = 0;
    state.chainValue = 1;
    return true;
}

bool cZombie::SetupModel(int32_t accessory, bool firstFlag, bool secondFlag) {
    (void)mModel.Setup(accessory, firstFlag, secondFlag, mHealthGrade, state.kind, this);
    if (mModel.GetInstance() == nullptr) {      // the pool was empty or its asset failed: no body
        mModel.ReleaseModels();
        return false;
    }
    mModel.SetPosition(GetPosition());
    mModel.SetFireAmount(0.0f);
    mModel.GetInstance()->SetDisintegrateAmount(0.0f);
    return true;
}

bool cZombie::SetupSuperModel() {
    if (!mSuperModel.TakeFromPool()) {
        return false;
    }
    mSuperModel.SetPosition(GetPosition());
    mSuperModel.GetInstance()->SetFireAmount(0.0f);
    mSuperModel.GetInstance()->SetDisintegrateAmount(0.0f);
    return true;
}

void cZombie::AbandonSetup() {
    if (mpRusherEffect != nullptr) {
        if (mpRusherEffect->pool != nullptr) {
            mpRusherEffect->pool->Release(mpRusherEffect);
        }
        mpRusherEffect = nullptr;
    }
    // The brain's state of the record's last life was left at its release: nothing to exit now.
    mBrain.Clear();
}

bool cZombie::Release() {
    cEffectsRole* effects = mpServices != nullptr ? mpServices->effects : nullptr;
    if (effects != nullptr) {
        (void)effects->StopAllAttached(&mEffects);
    }
    if (mBrain.GetCurrentState() != nullptr) {
        mBrain.ExitCurrent(nullptr, 0);
    }
    if (mpRusherEffect != nullptr) {
        // Back to its pool with or without an emitter: an instance kept here would never be taken again.
        if (mpRusherEffect->emitter != nullptr) {
            (void)mpRusherEffect->emitter->setEmissionRate(0.0f, 0);
        }
        if (mpRusherEffect->pool != nullptr) {
            mpRusherEffect->pool->Release(mpRusherEffect);
        }
        mpRusherEffect = nullptr;
    }
    RemoveFromRenderList();
    GetModel().ReleaseModels();
    cFiresRole* fires = mpServices != nullptr ? mpServices->fires : nullptr;
    if (fires != nullptr) {
        if (cFireState* fire = fires->GetLiveFire(mFire)) {      // null once the fire is gone
            fires->ReleaseFire(fire);
        }
    }
    mFire.Clear();
    // Out of the level, and the self handle cleared so that every handle to this zombie goes stale; the shadow
    // decal stays with the record.
    cDecal* shadow = GetShadowDecal();
    cEntity::Release();
    ResetTransform();
    SetShadowDecal(shadow);
    mDancing = 0;
    return true;
}

void cZombie::ResetRecord() {
    const cServices* services = mpServices;
    *this = cZombie();
    mpServices = services;
}

void cZombie::AddToRenderList() { GetModel().AddToRenderList(); }

void cZombie::RemoveFromRenderList() {
    mSuperModel.RemoveFromRenderList();
    mModel.RemoveFromRenderList();
}

cModelInstance* cZombie::GetModelInstance() const {
    return state.kind == ZOMBIE_SUPER ? mSuperModel.GetInstance() : mModel.GetInstance();
}

cPoolHandle<cZombie> cZombie::GetSelf() const {
    const cPoolHandle<cEntity> self = GetHandle();
    return cPoolHandle<cZombie>(self.record != nullptr ? const_cast<cZombie*>(this) : nullptr, self.serial, self.index);
}

const cZombieBinding* cZombie::GetManagerBinding() const {
    return mpServices != nullptr && mpServices->manager != nullptr ? &mpServices->manager->GetBinding() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Entity and contact

PVector3 cZombie::GetAimPoint() const {
    const cModelInstance* model = GetModelInstance();
    return model != nullptr ? PVector3(model->GetTransform().col[3]) : GetPosition();
}

bool cZombie::OnContact(const cPoolHandle<cEntity>& source, const cPoolHandle<cEntity>& touched) {
    if (!touched.IsValid()) {
        return true;
    }
    cEntity* entity = touched.Get();
    const cRoles* roles = mpServices != nullptr && mpServices->manager != nullptr ? &mpServices->manager->GetBinding().roles
                                                                                  : nullptr;
    const float flame = tweak::fSuperZombieFlameDamage.GetFloat();
    switch (entity->GetKindFlags()) {
    case KIND_ZOMBIE: {
        if (entity == this) {
            return true;
        }
        const cZombie* other = static_cast<const cZombie*>(entity);
        if (other->state.dead != 0) {
            return false;
        }
        const bool raining = roles != nullptr && roles->weather != nullptr && roles->weather->IsRaining();
        if (other->state.kind == ZOMBIE_SUPER || other->state.diseased != 0 || raining) {
            return true;
        }
        // The gas attack launches its projectiles without an owner: no player is credited.
        if (source.IsValid() && roles != nullptr && roles->fires != nullptr) {
            (void)roles->fires->IgniteCharacter(touched, -1);
        }
        return true;
    }
    case KIND_PROP:
        // The prop's own hit rules decide what the gas does (a barrel or a mine is lit). The prop keeps no
        // reference for the gas to clear: the defended character's hit sound is kept across hits on purpose, so that
        // one cry plays at a time rather than one per puff.
        (void)entity->OnHit(flame, nullptr, 0, false, false, 1, 0);
        return true;
    case KIND_PLAYER:
        (void)entity->OnHit(flame, entity, touched.PackedId(), false, false, 1, 1);
        return true;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Small operations

void cZombie::PlayKickedSound() {
    cZombieGameLink* game = mpServices != nullptr && mpServices->manager != nullptr ? mpServices->manager->GetBinding().game
                                                                                    : nullptr;
    if (game != nullptr) {
        game->PlaySfx("ZombieKicked");
    }
}

void cZombie::SendHudMessage(int32_t kind, cPlayer* player) {
    cZombieGameLink* game = mpServices != nullptr && mpServices->manager != nullptr ? mpServices->manager->GetBinding().game
                                                                                    : nullptr;
    if (game == nullptr || player == nullptr || game->GetGameMode() == cZombieGameLink::GAME_MODE_ZOMBIE_PEN) {
        return;
    }
    // The screen manager handles the message before the call returns: the block may live on the stack.
    cHudNotice notice = {kind, player};
    game->SendScreenMessage(player->GetPlayerIndex() == 0
                                ? cScreenMessage::Make<cScreenMessages::MSG_COMBO_KILL>(notice)
                                : cScreenMessage::Make<cScreenMessages::MSG_COMBO_KILL_SECOND>(notice));
}

int32_t cZombie::DrawBodyBone() {
    if (mBodyBoneCount < 1) {                   // a record never set up
        (void)ResetBodyBoneBag();
    }
    const int32_t r = random15() % mBodyBoneCount;
    const int32_t bone = mBodyBones[r];
    --mBodyBoneCount;
    mBodyBones[r] = mBodyBones[mBodyBoneCount];
    if (mBodyBoneCount < 1) {
        (void)ResetBodyBoneBag();
    }
    return bone;
}

void cZombie::CheckBurntOut() {
    cFiresRole* fires = mpServices != nullptr ? mpServices->fires : nullptr;
    const cFireState* fire = fires != nullptr ? fires->GetLiveFire(mFire) : nullptr;
    if (fire == nullptr || fires->IsBurntOut(fire)) {
        (void)OnHit(1000.0f, nullptr, mFire.PackedId(), true, true, 0, 0);
    }
}
