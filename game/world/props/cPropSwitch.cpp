// The level switches and their arena effects: the press, the lamp, the dance, the bombing run, the laser, the
// god ray, the UFO and the rain; the end of the running long effect.

#include <algorithm>
#include <cmath>

#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/core/vocabulary/cSessionMessages.h"
#include "game/player/character/cModelInstance.h"
#include "game/world/effects/cWeather.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"

using namespace VRDX;

namespace {

constexpr float SWITCH_RAISED = 0.1f; // an armed switch's height; a disarmed one sinks to -0.1
constexpr float SWITCH_KILL_DAMAGE = 100000.0f;
constexpr int32_t SWITCH_CELLS = 9; // the 3 x 3 cells round an effect: neighbour directions 0 to 8
constexpr float SWITCH_PI = 3.14159265358979f;

// The bombing run's sticks of dynamite, dropped in this order.
constexpr float BOMBING_RUN_DROPS[8][3] = {
    {35.3f, 10.0f, 9.0f},  {36.2f, 20.0f, 13.0f}, {35.3f, 30.0f, 17.0f}, {35.9f, 40.0f, 21.0f},
    {35.3f, 50.0f, 25.0f}, {36.2f, 60.0f, 29.0f}, {35.3f, 70.0f, 33.0f}, {35.9f, 80.0f, 37.0f},
};

// The laser: the centre beam goes once round the circle of LASER_RADIUS about the fixed point in its life;
// the outer beams swing out to LASER_SWING from it. A beam kills within LASER_REACH.
constexpr float LASER_LIFE = 12.566f;
constexpr float LASER_CENTRE_X = 34.0f;
constexpr float LASER_CENTRE_Z = 22.0f;
constexpr float LASER_RADIUS = 10.5f;
constexpr float LASER_SWING = 4.0f;
constexpr float LASER_REACH = 1.0f;
constexpr int32_t LASER_KILL_SCORE = 10; // the pop-up player 0 is shown for each zombie a beam meets

// The UFO flies in from UFO_START and, for its last quarter, heads home; it kills within UFO_REACH (squared).
const PVector3 UFO_START(64.0f, 0.0f, 52.0f);
const PVector3 UFO_HOME(15.0f, 0.0f, 53.0f);
constexpr int32_t UFO_FLIGHT_ANIM = 2;
constexpr float UFO_FADE_OUT = 1.0f;
constexpr float UFO_REACH_SQUARED = 4.0f;
constexpr float UFO_LEAST_LENGTH = 1.52587890625e-05f; // 2^-16: a shorter heading is left as it is
// The quarters' turns about y, in eighths of pi: the least turn and its spread by the frame's random draw
// (the spreads are the single-precision differences of the turns' ends).
constexpr float UFO_FIRST_TURN = 1.2f;
constexpr float UFO_FIRST_SPREAD = 1.6f - 1.2f;
constexpr float UFO_SECOND_TURN = 0.8f;
constexpr float UFO_SECOND_SPREAD = 1.2f - 0.8f;
constexpr float UFO_THIRD_TURN = 0.8f;
constexpr float UFO_THIRD_SPREAD = 1.3f - 0.8f;

cPropGameLink* SwitchGame(const cProp& prop) {
    return prop.mpManager != nullptr ? prop.mpManager->GetBinding().game : nullptr;
}

cRenderList* SwitchRenderList(const cPropManager& manager) {
    return manager.GetBinding().models.renderList;
}

void SwitchShow(cRenderList* list, cModelItem* model) {
    if (list != nullptr && model != nullptr && model->GetNode() != nullptr) {
        (void)list->Add(model->GetNode());
    }
}

void SwitchHide(cRenderList* list, cModelItem* model) {
    if (list != nullptr && model != nullptr && model->GetNode() != nullptr) {
        list->Remove(model->GetNode());
    }
}

PMatrix4 SwitchTranslation(const PVector3& at) {
    PMatrix4 matrix = PMatrix4::identity();
    matrix.setCol(3, PVector4::point(at));
    return matrix;
}

// A model placed at a point with no rotation.
void SwitchPlace(cModelItem* model, const PVector3& at) {
    if (model != nullptr) {
        model->SetTransform(PTransform3::fromMatrix4(SwitchTranslation(at)));
    }
}

cPoolHandle<cProp> SwitchSelf(cProp& prop) {
    return cPoolHandle<cProp>(&prop, prop.GetSerial(), prop.GetHandle().index);
}

// A running effect's loop: started again once its handle has gone stale (the event ended or was stopped),
// while the effect still runs; stopped while the game is paused.
void SwitchLoop(cPropGameLink* game, cTkSoundHandle& loop, const char* sound, bool running) {
    if (game == nullptr) {
        return;
    }
    if (!loop.IsValid()) {
        if (running) {
            loop = game->PlaySound(sound);
        }
    } else if (game->IsSoundPlaying(loop) && game->IsGamePaused()) {
        game->StopSound(loop);
    }
}

// Visits every live zombie listed in the 3 x 3 cells round a point, each cell once (the grid's edge clamps
// neighbours onto cells already visited), with its entity and record.
template <typename Visit> void SwitchForZombiesAround(const PVector3& at, Visit&& visit) {
    const cEntityBinding& binding = cEntity::GetBinding();
    cLevel* level = binding.level;
    cZombiesRole* zombies = binding.zombies;
    const int32_t own = level != nullptr ? level->WorldToCell(at) : -1;
    if (zombies == nullptr || own < 0) {
        return;
    }
    int32_t visited[SWITCH_CELLS];
    int32_t count = 0;
    for (int32_t direction = 0; direction < SWITCH_CELLS; ++direction) {
        const int32_t cell = level->NeighbourCell(direction, own);
        cCellList* list = level->GetCellList(cell);
        if (list == nullptr || std::find(visited, visited + count, cell) != visited + count) {
            continue;
        }
        visited[count++] = cell;
        list->ForEachLive([&](cEntity* entity) {
            cZombie* zombie = entity->IsKind(cEntity::KIND_ZOMBIE) ? zombies->AsZombie(entity) : nullptr;
            if (zombie != nullptr && !zombies->GetZombieState(zombie)->dead) {
                visit(entity, zombie, *zombies);
            }
            return true;
        });
    }
}

// The centre of a level record's cell at the level's height.
PVector3 SwitchRecordCentre(const cLevel& level, const cLevelObject& record) {
    const PVector3& origin = level.GetOrigin();
    return PVector3(origin.x + (float)record.column * cLevel::CELL_SIZE + 1.0f, origin.y,
                    origin.z + (float)record.row * cLevel::CELL_SIZE + 1.0f);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The switch

void cProp::UpdateSwitch(float dt) {
    if (mpManager == nullptr) {
        return;
    }
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    const cPropBinding& binding = mpManager->GetBinding();
    cPropGameLink* game = binding.game;

    // 1. The press: while armed and no long effect runs, by the first live player in reach, in slot order.
    const bool lit = state.switchArmed != 0 && !effects.IsLongEffectRunning();
    if (lit && binding.roles.roster != nullptr) {
        cRosterRole& roster = *binding.roles.roster;
        const float reach = tweak::fSwitchRadius.GetFloat();
        for (int32_t slot = 0; slot < 2; ++slot) {
            cPlayer* player = roster.GetPlayer(slot);
            if (player == nullptr || (roster.GetPlayerState(player)->entity->GetPosition() - GetPosition()).length() >= reach) {
                continue;
            }
            if (game != nullptr) {
                game->PlaySfx("SwitchPress");
                game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_PROMPT_RESET>());
                game->SendSessionMessage(cSessionMessage::Make<cSessionMessages::MSG_COMBO>());
            }
            switch (state.type) {
            case PROP_SWITCH_DANCE:
                effects.danceSwitchActive = 1;
                if (binding.roles.zombies != nullptr) {
                    binding.roles.zombies->DanceAllForButton();
                }
                effects.danceSwitchActive = 0;
                break;
            case PROP_SWITCH_BOMBING_RUN:
                StartBombingRunSwitchEffect(slot);
                break;
            case PROP_SWITCH_LASER:
                StartLaserSwitchEffect();
                break;
            case PROP_SWITCH_GOD_RAY:
                StartGodRaySwitchEffect();
                break;
            case PROP_SWITCH_UFO:
                StartUFOSwitchEffect();
                break;
            case PROP_SWITCH_RAIN:
                if (binding.cameras != nullptr) {
                    binding.cameras->SetRain(true, cWeather::KEEP_KIND);
                }
                break;
            default:
                break;
            }
            state.switchArmed = 0;
            break;
        }
    }

    // The lamp and the height (2): lit and raised while it may be pressed, dark and sunk otherwise.
    const float shade = lit ? 1.0f : 0.0f;
    if (mpModel != nullptr) {
        mpModel->SetAmbientColour(shade, shade, shade);
    }
    const PVector3 at = GetPosition();
    SetPosition(PVector3(at.x, lit ? SWITCH_RAISED : -SWITCH_RAISED, at.z));

    // 3. The running long effect's frame, from the switch that started it (one step a frame however many
    // switches the level holds).
    if (!effects.IsLongEffectRunning()) {
        return;
    }
    if (!effects.driver.IsValid()) {
        effects.driver = SwitchSelf(*this);
    }
    if (effects.driver.record != this) {
        return;
    }
    if (effects.laserActive != 0) {
        UpdateLaserSwitchEffect(dt);
    } else if (effects.godRayActive != 0) {
        UpdateGodRaySwitchEffect(dt);
    } else if (effects.ufoActive != 0) {
        UpdateUFOSwitchEffect(dt);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Bombing run

void cProp::StartBombingRunSwitchEffect(int32_t player) {
    if (mpManager == nullptr) {
        return;
    }
    if (cPropGameLink* game = SwitchGame(*this)) {
        game->PlaySfx("SwitchBombing");
    }
    // As many as the pool holds; each lit at once, falling from its height and going off where it rests.
    for (const auto& drop : BOMBING_RUN_DROPS) {
        const cPoolHandle<cProp> stick =
            mpManager->SpawnProp(PROP_DYNAMITE, PVector3(drop[0], drop[1], drop[2]), 1, PVector3(0.0f));
        if (stick.IsValid()) {
            stick.Get()->SetOwner(player);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Laser

void cProp::StartLaserSwitchEffect() {
    if (mpManager == nullptr) {
        return;
    }
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    effects.laserTime = 0.0f;
    effects.laserActive = 1;
    effects.driver = SwitchSelf(*this);
    const bool held = std::any_of(std::begin(effects.laserBeams), std::end(effects.laserBeams),
                                  [](const cModelItem* beam) { return beam != nullptr; });
    if (held) {
        return;
    }
    if (cPropGameLink* game = SwitchGame(*this)) {
        mLaserSound = game->PlaySound("SwitchLaser");
    }
    cModelPool& pool = mpManager->GetModelPool(cPropManager::POOL_LASER);
    for (cModelItem*& beam : effects.laserBeams) {
        beam = pool.Pop();
        SwitchShow(SwitchRenderList(*mpManager), beam);
    }
}

void cProp::UpdateLaserSwitchEffect(float dt) {
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    effects.laserTime += dt;
    const float t = effects.laserTime;
    if (t > LASER_LIFE) {
        mpManager->StopActiveSwitchEffect();
        effects.laserActive = 0;
    } else {
        const PVector3 centre(LASER_CENTRE_X + LASER_RADIUS * std::sin(t / 2.0f), 0.0f,
                              LASER_CENTRE_Z + LASER_RADIUS * std::cos(t / 2.0f));
        const float swing = std::sin(2.0f * t);
        const PVector3 out(LASER_SWING * std::sin(4.0f * t) * swing, 0.0f,
                           LASER_SWING * std::cos(4.0f * t) * swing);
        const PVector3 beams[cSwitchEffects::LASER_BEAMS] = {centre, centre + out, centre - out};
        for (int32_t i = 0; i < cSwitchEffects::LASER_BEAMS; ++i) {
            SwitchPlace(effects.laserBeams[i], beams[i]);
        }
        const auto touches = [&beams](const PVector3& at) {
            return std::any_of(std::begin(beams), std::end(beams),
                               [&at](const PVector3& beam) { return (at - beam).length() < LASER_REACH; });
        };

        // The zombies a beam meets: player 0's pop-up for each; all but those still rising from the ground
        // die.
        cPropGameLink* game = SwitchGame(*this);
        SwitchForZombiesAround(centre, [&](cEntity* entity, cZombie* zombie, cZombiesRole& zombies) {
            const PVector3 at = entity->GetPosition();
            if (!touches(at)) {
                return;
            }
            if (game != nullptr) {
                cKillScoreRecord record = {at.x, at.y, at.z, 0, LASER_KILL_SCORE, 0};
                game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_KILL_SCORE>(record));
            }
            if (zombies.GetBrainState(zombie) != ZOMBIE_BRAIN_SPAWN) {
                (void)entity->OnHit(SWITCH_KILL_DAMAGE, nullptr, 0, true, false, 0, 0);
            }
        });

        // And the players.
        if (cRosterRole* roster = mpManager->GetBinding().roles.roster) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                cPlayer* player = roster->GetPlayer(slot);
                if (player != nullptr && touches(roster->GetPlayerState(player)->entity->GetPosition())) {
                    roster->HitPlayer(player, SWITCH_KILL_DAMAGE, cPoolHandle<cEntity>());
                }
            }
        }
    }
    SwitchLoop(SwitchGame(*this), mLaserSound, "SwitchLaser", effects.laserActive != 0);
}

// ---------------------------------------------------------------------------------------------------------
// God ray

void cProp::StartGodRaySwitchEffect() {
    if (mpManager == nullptr) {
        return;
    }
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    effects.godRayTime = 0.0f;
    effects.godRayActive = 1;
    effects.driver = SwitchSelf(*this);
    if (effects.godRayModel != nullptr) {
        return;
    }
    if (cPropGameLink* game = SwitchGame(*this)) {
        mGodRaySound = game->PlaySound("SwitchGod");
    }
    effects.godRayModel = mpManager->GetModelPool(cPropManager::POOL_GOD_RAY).Pop();
    SwitchShow(SwitchRenderList(*mpManager), effects.godRayModel);

    // The path: from a random level record's cell across to the record farthest from it, each end pushed out
    // by the distance between them. A level without records keeps the ray at the switch.
    const cLevel* level = cEntity::GetBinding().level;
    const int32_t records = level != nullptr ? level->GetObjectCount() : 0;
    const PVector3 at = GetPosition();
    PVector3 start(at.x, level != nullptr ? level->GetOrigin().y : 0.0f, at.z);
    PVector3 end = start;
    if (records > 0) {
        start = SwitchRecordCentre(*level, *level->GetObject(random15() % records));
        end = start;
        float farthest = 0.0f;
        for (int32_t i = 0; i < records; ++i) {
            const PVector3 centre = SwitchRecordCentre(*level, *level->GetObject(i));
            const float d = (centre - start).lengthSquared();
            if (d > farthest) {
                farthest = d;
                end = centre;
            }
        }
    }
    effects.godRayStart = start * 2.0f - end;
    effects.godRayEnd = end * 2.0f - effects.godRayStart;
}

void cProp::UpdateGodRaySwitchEffect(float dt) {
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    effects.godRayTime += dt;
    const float t = effects.godRayTime;
    const float life = tweak::kfGodRayMaxLife.GetFloat();
    if (t > life) {
        mpManager->StopActiveSwitchEffect();
        return;
    }
    cPropGameLink* game = SwitchGame(*this);

    // The loop fades in over its first share of the life and out over its last.
    if (game != nullptr && mGodRaySound.IsValid()) {
        const float fadeIn = tweak::kfGodRayFadePercentage.GetFloat() / 100.0f * life;
        const float fadeOut = tweak::kfGodRayFadeOutPercentage.GetFloat() / 100.0f * life;
        float volume = 1.0f;
        if (t < fadeIn) {
            volume = t / fadeIn;
        } else if (t > life - fadeOut && fadeOut > 0.0f) {
            volume = 1.0f - (t - (life - fadeOut)) / fadeOut;
        }
        game->SetSoundVolume(mGodRaySound, volume);
    }

    const float along = life > 0.0f ? t / life : 1.0f;
    PVector3 ray = effects.godRayStart - (effects.godRayStart - effects.godRayEnd) * along;
    ray.y = 0.0f;
    SwitchPlace(effects.godRayModel, ray);

    // Burning hits on every zombie within its reach, but those still rising from the ground.
    const float reach = tweak::kfGodRayRadius.GetFloat();
    SwitchForZombiesAround(ray, [&](cEntity* entity, cZombie* zombie, cZombiesRole& zombies) {
        if ((entity->GetPosition() - ray).length() < reach &&
            zombies.GetBrainState(zombie) != ZOMBIE_BRAIN_SPAWN) {
            (void)entity->OnHit(SWITCH_KILL_DAMAGE, nullptr, 0, true, true, 0, 0);
        }
    });
    SwitchLoop(game, mGodRaySound, "SwitchGod", effects.godRayActive != 0);
}

// ---------------------------------------------------------------------------------------------------------
// UFO

void cProp::StartUFOSwitchEffect() {
    if (mpManager == nullptr) {
        return;
    }
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    effects.ufoTime = 0.0f;
    effects.ufoActive = 1;
    effects.driver = SwitchSelf(*this);
    if (effects.ufoModel != nullptr) {
        return;
    }
    if (cPropGameLink* game = SwitchGame(*this)) {
        mUfoSound = game->PlaySound("SwitchUFO");
    }
    effects.ufoModel = mpManager->GetModelPool(cPropManager::POOL_UFO).Pop();
    cModelInstance* saucer = static_cast<cModelInstance*>(effects.ufoModel);
    if (saucer != nullptr) {
        saucer->CreateAnimInstances();
    }
    SwitchShow(SwitchRenderList(*mpManager), effects.ufoModel);
    effects.ufoHome = UFO_HOME;
    if (saucer != nullptr) {
        (void)saucer->PlayAnimLoop(UFO_FLIGHT_ANIM, 1.0f, 0.0f, 0.0f);
    }
    mUfoTransform = SwitchTranslation(UFO_START);
    if (effects.ufoModel != nullptr) {
        effects.ufoModel->SetTransform(PTransform3::fromMatrix4(mUfoTransform));
    }
}

void cProp::UpdateUFOSwitchEffect(float dt) {
    cSwitchEffects& effects = mpManager->GetSwitchEffects();
    effects.ufoTime += dt;
    if (effects.ufoModel != nullptr) {
        static_cast<cModelInstance*>(effects.ufoModel)->UpdateAnimation();
    }
    const float life = tweak::fUFOMaxLife.GetFloat();
    if (effects.ufoTime > life) {
        mpManager->StopActiveSwitchEffect();
        return;
    }

    // The heading: three quarters of wandering turns, then straight home.
    const float f = life > 0.0f ? effects.ufoTime / life : 1.0f;
    const float r = (float)random15() * kRandomScale;
    const PVector4 column = mUfoTransform.getCol(3);
    const PVector3 at(column.x, column.y, column.z);
    float turn = 0.0f;
    PVector3 heading(0.0f);
    if (f < 0.25f) {
        turn = (UFO_FIRST_TURN + UFO_FIRST_SPREAD * r) * SWITCH_PI / 8.0f;
        heading = PVector3(-std::sin(turn), 0.0f, -std::cos(turn)); // (0, 0, -1) turned about y
    } else if (f < 0.5f) {
        turn = -(UFO_SECOND_TURN + UFO_SECOND_SPREAD * r) * SWITCH_PI / 8.0f;
        heading = PVector3(std::sin(turn), 0.0f, std::cos(turn)); // (0, 0, 1) turned about y
    } else if (f < 0.75f) {
        turn = (UFO_THIRD_TURN + UFO_THIRD_SPREAD * r) * SWITCH_PI / 8.0f;
        heading = PVector3(-std::sin(turn), 0.0f, -std::cos(turn));
    } else {
        heading = effects.ufoHome - at;
    }
    const float length = heading.length();
    if (length >= UFO_LEAST_LENGTH) {
        heading = heading * (1.0f / length);
    }
    const float step = dt * tweak::fUFOSpeed.GetFloat();
    const PVector3 next(at.x + step * heading.x, 0.0f, at.z + step * heading.z);
    mUfoTransform = SwitchTranslation(next);
    if (effects.ufoModel != nullptr) {
        effects.ufoModel->SetTransform(PTransform3::fromMatrix4(mUfoTransform));
    }

    // Every zombie under it is taken, but those still rising from the ground; the switch is the attacker.
    const uint32_t self = GetHandle().PackedId();
    SwitchForZombiesAround(next, [&](cEntity* entity, cZombie* zombie, cZombiesRole& zombies) {
        if ((entity->GetPosition() - next).lengthSquared() < UFO_REACH_SQUARED &&
            zombies.GetBrainState(zombie) != ZOMBIE_BRAIN_SPAWN) {
            (void)entity->OnHit(SWITCH_KILL_DAMAGE, this, self, true, false, 0, 0);
        }
    });
    SwitchLoop(SwitchGame(*this), mUfoSound, "SwitchUFO", effects.ufoActive != 0);
}

// ---------------------------------------------------------------------------------------------------------
// The end of a long effect

void cPropManager::StopActiveSwitchEffect() {
    cSwitchEffects& effects = mSwitchEffects;
    cProp* driver = effects.driver.IsValid() ? effects.driver.Get() : nullptr;
    cRenderList* list = SwitchRenderList(*this);
    const auto stop = [this](cTkSoundHandle* loop) {
        if (loop != nullptr && loop->IsValid() && mBinding.game != nullptr) {
            mBinding.game->StopSound(*loop);
        }
    };
    if (effects.laserActive != 0) {
        cModelPool& pool = GetModelPool(POOL_LASER);
        for (cModelItem*& beam : effects.laserBeams) {
            SwitchHide(list, beam);
            if (beam != nullptr) {
                (void)pool.Push(beam);
            }
            beam = nullptr;
        }
        stop(driver != nullptr ? &driver->mLaserSound : nullptr);
        effects.laserActive = 0;
    } else if (effects.godRayActive != 0) {
        SwitchHide(list, effects.godRayModel);
        if (effects.godRayModel != nullptr) {
            (void)GetModelPool(POOL_GOD_RAY).Push(effects.godRayModel);
        }
        effects.godRayModel = nullptr;
        stop(driver != nullptr ? &driver->mGodRaySound : nullptr);
        effects.godRayActive = 0;
    } else if (effects.ufoActive != 0) {
        if (effects.ufoModel != nullptr) {
            cModelInstance* saucer = static_cast<cModelInstance*>(effects.ufoModel);
            saucer->FadeOutAll(UFO_FADE_OUT);
            saucer->ReleaseAnimInstances();
            SwitchHide(list, effects.ufoModel);
            (void)GetModelPool(POOL_UFO).Push(effects.ufoModel);
        }
        effects.ufoModel = nullptr;
        stop(driver != nullptr ? &driver->mUfoSound : nullptr);
        effects.ufoActive = 0;
    } else {
        return;
    }
    effects.driver = cPoolHandle<cProp>();
}

cModelItem* cPropManager::GetUfoModel() const {
    return mSwitchEffects.ufoActive != 0 ? mSwitchEffects.ufoModel : nullptr;
}

bool cPropManager::GetUfoTransform(PMatrix4& transform) const {
    if (mSwitchEffects.ufoActive == 0 || !mSwitchEffects.driver.IsValid()) {
        return false;
    }
    transform = mSwitchEffects.driver.Get()->mUfoTransform;
    return true;
}
