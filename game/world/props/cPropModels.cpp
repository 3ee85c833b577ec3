#include "game/world/props/cPropManager.h"

#include <algorithm>

#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/player/character/cModelInstance.h"
#include "game/core/assets/cEffectPlacement.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

// The models and effects a prop takes from the manager's pools (and the zombie manager's carcass and blood
// pools), places each frame and gives back. A pool that is empty gives nothing, and everything below skips what
// the prop does not hold: types 5, 10, 12 and 19 to 22 never hold a model.

namespace {

constexpr float PROP_DEGREES = 3.14159265358979f / 180.0f;
// The carcass's blood: four clouds a unit out on x and z, a fountain at the middle, each at this rate.
constexpr int32_t PROP_BLOOD_CLOUD_EFFECT = 6;
constexpr int32_t PROP_BLOOD_FOUNTAIN_EFFECT = 27;
constexpr float PROP_BLOOD_RATE = 30.0f;
constexpr float PROP_BLOOD_OFFSETS[cProp::BLOOD_EFFECTS - 1][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f},
                                                                  {0.0f, -1.0f}};
// The spin of bait, the renewable and the teddy: a turn in PROP_SPIN_PERIOD seconds, the pulse swinging up to
// the same; the mines' pulse swings up to 1.
constexpr float PROP_SPIN_PERIOD = 3.0f;
constexpr float PROP_MINE_PULSE = 1.0f;
constexpr float PROP_FUSE_PULSES = 30.0f;
constexpr float PROP_RING_HEIGHT = 0.5f;
constexpr float PROP_RIM_HEIGHT = 0.1f;

// The pool of a type's model; null for a type without one (or a carcass without the zombie manager).
cModelPool* PropModelPool(cPropManager& manager, int32_t type) {
    int32_t pool = -1;
    switch (type) {
    case PROP_PROPANE_RED:
    case PROP_PROPANE_BLUE: pool = cPropManager::POOL_PROPANE; break;
    case PROP_DYNAMITE: pool = cPropManager::POOL_DYNAMITE; break;
    case PROP_BAIT: pool = cPropManager::POOL_BAIT; break;
    case PROP_DEFENCE_OBJECT: pool = cPropManager::POOL_DEFENDED; break;
    case PROP_FLAMMABLE_DYNAMITE: pool = cPropManager::POOL_MINE; break;
    case PROP_REMOTE_DYNAMITE: pool = cPropManager::POOL_REMOTE; break;
    case PROP_RENEWABLE_EXPLOSIVE: pool = cPropManager::POOL_RENEWABLE; break;
    case PROP_KICKABLE_DEFENCE_OBJECT: pool = cPropManager::POOL_TEDDY; break;
    case PROP_CARCASS: {
        cZombieManager* zombies = manager.GetBinding().zombies;
        return zombies != nullptr ? &zombies->GetCarcassModels() : nullptr;
    }
    default: pool = IsModelSwitchPropType(type) ? cPropManager::POOL_SWITCH_BUTTON : -1; break;
    }
    return pool >= 0 ? &manager.GetModelPool(pool) : nullptr;
}

cModelPool& PropChairPool(cPropManager& manager) {
    return manager.GetModelPool(tweak::kbUseRidurChair.GetBool() ? cPropManager::POOL_CHAIR_SECOND
                                                                 : cPropManager::POOL_CHAIR);
}

// The pool an extra model of the type goes back to: the first extra (glow, rim or first blast ring) or the
// second blast ring; null for none.
cModelPool* PropExtraPool(cPropManager& manager, int32_t type) {
    if (IsDynamitePropType(type)) {
        return &manager.GetModelPool(cPropManager::POOL_BLAST_RING);
    }
    if (IsModelSwitchPropType(type)) {
        return &manager.GetModelPool(cPropManager::POOL_SWITCH_RIM);
    }
    switch (type) {
    case PROP_BAIT: return &manager.GetModelPool(cPropManager::POOL_BAIT_GLOW);
    case PROP_RENEWABLE_EXPLOSIVE:
    case PROP_KICKABLE_DEFENCE_OBJECT: return &manager.GetModelPool(cPropManager::POOL_GLOW);
    default: return nullptr;
    }
}

// The types whose animated model gets its animation instances as it is taken.
bool PropTakesAnimInstances(int32_t type) {
    return type == PROP_BAIT || type == PROP_DEFENCE_OBJECT || type == PROP_KICKABLE_DEFENCE_OBJECT ||
           type == PROP_CARCASS;
}

cRenderList* PropRenderList(const cPropManager* manager) {
    return manager != nullptr ? manager->GetBinding().models.renderList : nullptr;
}

void PropShow(cRenderList* list, cModelItem* model) {
    if (list != nullptr && model != nullptr && model->GetNode() != nullptr) {
        (void)list->Add(model->GetNode());
    }
}

void PropHide(cRenderList* list, cModelItem* model) {
    if (list != nullptr && model != nullptr && model->GetNode() != nullptr) {
        list->Remove(model->GetNode());
    }
}

void PropPlace(cModelItem* model, const PMatrix4& matrix) {
    if (model != nullptr) {
        model->SetTransform(PTransform3::fromMatrix4(matrix));
    }
}

// At a point, turned about y by degrees, scaled uniformly.
PMatrix4 PropAt(const PVector3& at, float degrees, float scale) {
    PMatrix4 matrix = PMatrix4::multiply(PMatrix4::rotationY(degrees * PROP_DEGREES), PMatrix4::scale(PVector3(scale)));
    matrix.setCol(3, PVector4::point(at));
    return matrix;
}

// M turned about its own y by degrees and scaled uniformly.
PMatrix4 PropTurned(const PMatrix4& m, float degrees, float scale) {
    return PMatrix4::multiply(m, PMatrix4::multiply(PMatrix4::rotationY(degrees * PROP_DEGREES),
                                                    PMatrix4::scale(PVector3(scale))));
}

// The pulse swinging between 0 and top: up by dt until it passes the top, down until it drops below 0.
void PropSwing(float& pulse, uint8_t& up, float dt, float top) {
    if (up != 0) {
        pulse += dt;
        if (pulse > top) {
            up = 0;
        }
    } else {
        pulse -= dt;
        if (pulse < 0.0f) {
            up = 1;
        }
    }
}

} // namespace

void cProp::SetupModel() {
    mpModel = nullptr;
    mpChair = nullptr;
    if (mpManager == nullptr) {
        return;
    }
    cModelPool* pool = PropModelPool(*mpManager, state.type);
    mpModel = pool != nullptr ? pool->Pop() : nullptr;
    if (state.type == PROP_DEFENCE_OBJECT) {
        mpChair = PropChairPool(*mpManager).Pop();
        if (mpChair != nullptr) {
            static_cast<cModelInstance*>(mpChair)->CreateAnimInstances();
        }
    }
    if (mpModel != nullptr && PropTakesAnimInstances(state.type)) {
        static_cast<cModelInstance*>(mpModel)->CreateAnimInstances();
    }
    if (mpModel != nullptr && state.type == PROP_CARCASS) {
        mpModel->SetDisintegrateAmount(0.0f);
    }
}

void cProp::SetupModelByType() {
    if (mpManager == nullptr) {
        return;
    }
    if (mpModel != nullptr) {
        const cModelPool* pool = PropModelPool(*mpManager, state.type);
        PropPlace(mpModel, pool != nullptr ? pool->GetTemplateMatrix() : PMatrix4::identity());
    }
    if (mpChair != nullptr) {
        PropPlace(mpChair, PropChairPool(*mpManager).GetTemplateMatrix());
    }
}

void cProp::ReturnModels() {
    if (mpManager == nullptr) {
        return;
    }
    const bool animated = IsPropType(state.type) && PROP_TYPES[state.type].animated != 0;
    cModelPool* pool = PropModelPool(*mpManager, state.type);
    if (mpModel != nullptr) {
        if (animated) {
            static_cast<cModelInstance*>(mpModel)->ReleaseAnimInstances();
        }
        if (pool != nullptr) {
            (void)pool->Push(mpModel);
        }
    }
    if (mpChair != nullptr) {
        static_cast<cModelInstance*>(mpChair)->ReleaseAnimInstances();
        (void)PropChairPool(*mpManager).Push(mpChair);
    }
    mpModel = nullptr;
    mpChair = nullptr;
}

void cProp::SetupVisuals(const cPoolHandle<cProp>& self) {
    if (mpManager == nullptr) {
        return;
    }
    cRenderList* list = PropRenderList(mpManager);
    // 1, 2. The model (and the chair) by the template, shown; an animated one loops its first clip, the defended
    // character its second in the chair's first.
    SetupModelByType();
    PropShow(list, mpModel);
    if (mpModel != nullptr && PROP_TYPES[state.type].animated != 0) {
        cModelInstance* character = static_cast<cModelInstance*>(mpModel);
        if (state.type == PROP_DEFENCE_OBJECT) {
            PropShow(list, mpChair);
            if (mpChair != nullptr) {
                (void)static_cast<cModelInstance*>(mpChair)->PlayAnimLoop(0, 1.0f, 0.0f, 0.0f);
            }
            mLoopAnim = 1;
            (void)character->PlayAnimLoop(1, 1.0f, 0.0f, 0.0f);
        } else {
            (void)character->PlayAnimLoop(0, 1.0f, 0.0f, 0.0f);
        }
    } else if (state.type == PROP_DEFENCE_OBJECT) {
        PropShow(list, mpChair);
    }

    // 3. The extra models, each where the prop stands to begin with.
    const PMatrix4 start = PropAt(GetPosition(), 0.0f, 1.0f);
    cModelPool* extras = PropExtraPool(*mpManager, state.type);
    if (extras != nullptr) {
        mpExtra = extras->Pop();
        if (IsDynamitePropType(state.type)) {
            mpExtra2 = extras->Pop();
        }
    }
    if (state.type == PROP_BAIT) {
        mpSecondGlow = mpManager->GetModelPool(cPropManager::POOL_BAIT_SECOND_GLOW).Pop();
    }
    for (cModelItem* extra : {mpExtra, mpExtra2, mpSecondGlow}) {
        PropPlace(extra, start);
        PropShow(list, extra);
    }

    // 4. The renewable explosive's handle.
    if (state.type == PROP_RENEWABLE_EXPLOSIVE) {
        mpManager->SetRenewable(self);
    }

    // 5. The carcass's blood.
    if (state.type == PROP_CARCASS) {
        cZombieManager* zombies = mpManager->GetBinding().zombies;
        cEffectPool* clouds = zombies != nullptr ? zombies->FindEffectPool(PROP_BLOOD_CLOUD_EFFECT) : nullptr;
        cEffectPool* fountain = zombies != nullptr ? zombies->FindEffectPool(PROP_BLOOD_FOUNTAIN_EFFECT) : nullptr;
        const PVector3 at = GetPosition();
        for (int32_t i = 0; i < BLOOD_EFFECTS; ++i) {
            const bool cloud = i < BLOOD_EFFECTS - 1;
            cEffectPool* pool = cloud ? clouds : fountain;
            cEffectInstance* blood = pool != nullptr ? pool->Take() : nullptr;
            mpBloodEffects[i] = blood;
            if (blood != nullptr) {
                const PVector3 offset = cloud ? PVector3(PROP_BLOOD_OFFSETS[i][0], 0.0f, PROP_BLOOD_OFFSETS[i][1])
                                              : PVector3(0.0f);
                cEffectPlacement::SetPosition(blood, at + offset);
                cEffectPlacement::SetEmissionRate(blood, PROP_BLOOD_RATE);
            }
        }
    }
}

void cProp::ReleaseVisuals() {
    if (mpManager == nullptr) {
        return;
    }
    cRenderList* list = PropRenderList(mpManager);
    PropHide(list, mpModel);
    if (state.type == PROP_DEFENCE_OBJECT && mpChair != nullptr) {
        static_cast<cModelInstance*>(mpChair)->FadeOutAll(0.0f);
        PropHide(list, mpChair);
    }
    ReturnModels();

    cModelPool* extras = PropExtraPool(*mpManager, state.type);
    for (cModelItem** extra : {&mpExtra, &mpExtra2}) {
        PropHide(list, *extra);
        if (*extra != nullptr && extras != nullptr) {
            (void)extras->Push(*extra);
        }
        *extra = nullptr;
    }
    PropHide(list, mpSecondGlow);
    if (mpSecondGlow != nullptr) {
        (void)mpManager->GetModelPool(cPropManager::POOL_BAIT_SECOND_GLOW).Push(mpSecondGlow);
    }
    mpSecondGlow = nullptr;

    for (cEffectInstance*& blood : mpBloodEffects) {
        if (blood != nullptr && blood->pool != nullptr) {
            blood->pool->Release(blood);
        }
        blood = nullptr;
    }
    // The defended character's death effects.
    ReleaseDefenceAttachments();
}

void cProp::PlaceModels(float dt) {
    if (state.type == PROP_NOXIOUS_GAS || mpManager == nullptr) {
        return;
    }
    const PMatrix4& m = GetWorldMatrix();
    const PVector3 at = GetPosition();
    cPropGameLink* game = mpManager->GetBinding().game;
    const auto tint = [game, &at](cModelItem* model) {
        if (model != nullptr && game != nullptr) {
            const PVector3 light = game->GetLightColour(at);
            model->SetAmbientColour(light.x, light.y, light.z);
        }
    };
    // The share of the fuse left: 1 while unlit or just lit.
    const float f = mFuseTime > 0.0f ? mFuse / mFuseTime : 1.0f;

    if (state.type == PROP_DYNAMITE) {
        // The pulse's period shortens as the fuse burns; with the whole fuse left there is none.
        float scale = 0.6f;
        if (f < 1.0f) {
            const float period = mFuseTime / ((1.0f - f) * PROP_FUSE_PULSES);
            PropSwing(mPulse, mPulseUp, dt, period);
            scale = 0.6f + 0.4f * mPulse / period;
        }
        PropPlace(mpModel, PropTurned(m, f * 360.0f, scale));
        tint(mpModel);
    } else if (state.type == PROP_FLAMMABLE_DYNAMITE || state.type == PROP_REMOTE_DYNAMITE) {
        PropSwing(mPulse, mPulseUp, dt, PROP_MINE_PULSE);
        PropPlace(mpModel, PropTurned(m, 0.0f, 0.6f + 0.4f * mPulse));
        tint(mpModel);
    } else if (IsModelSwitchPropType(state.type)) {
        PropPlace(mpModel, m);
        PropPlace(mpExtra, PropAt(PVector3(at.x, PROP_RIM_HEIGHT, at.z), 0.0f, 1.0f));
    } else if (state.type == PROP_BAIT || state.type == PROP_RENEWABLE_EXPLOSIVE || state.type == PROP_KICKABLE_DEFENCE_OBJECT) {
        mSpin += dt;
        PropSwing(mPulse, mPulseUp, dt, PROP_SPIN_PERIOD);
        const float turn = (mSpin / PROP_SPIN_PERIOD) * 360.0f;
        if (state.type == PROP_KICKABLE_DEFENCE_OBJECT) {
            PropPlace(mpModel, m);
        } else {
            PropPlace(mpModel, PropTurned(m, turn, 1.0f + 0.5f * mPulse / PROP_SPIN_PERIOD));
        }
        if (state.type != PROP_RENEWABLE_EXPLOSIVE) {
            tint(mpModel);
        }
        PropPlace(mpExtra, PropAt(PVector3(at.x, 0.0f, at.z), 360.0f - turn, 1.0f));
        if (state.type == PROP_BAIT) {
            // The second glow shows the bait's reach.
            PropPlace(mpSecondGlow, PropAt(at, 0.0f, tweak::fBaitAttractDistance.GetFloat()));
        }
        if (mSpin > PROP_SPIN_PERIOD) {
            mSpin = 0.0f;
        }
    } else {
        PropPlace(mpModel, m);
        PropPlace(mpChair, m);
        if (mpModel != nullptr && PROP_TYPES[state.type].animated != 0) {
            tint(mpModel);
        }
    }

    // The blast rings of the dynamite types: the second at the coming blast's reach, the first closing in on the
    // prop as the fuse burns.
    if (IsDynamitePropType(state.type) && mpExtra != nullptr && mpExtra2 != nullptr) {
        cWeaponsRole* weapons = mpManager->GetBinding().roles.weapons;
        const cWeaponsState* blasts = weapons != nullptr ? weapons->GetWeaponsState() : nullptr;
        const float reach = blasts != nullptr ? blasts->BlastRadiusOf(state.owner) : 0.0f;
        const PVector3 ring(at.x, PROP_RING_HEIGHT, at.z);
        const float turn = 360.0f - f * 360.0f;
        PropPlace(mpExtra, PropAt(ring, turn, std::min(reach * f + 0.3f, reach)));
        PropPlace(mpExtra2, PropAt(ring, turn, reach));
    }
}
