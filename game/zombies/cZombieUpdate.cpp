// A zombie's frame: the zombie pen, burning and disease with their spread to the neighbours, the harm a
// noxious zombie does to players close by, the brain and the model, the fire on the burning body and the
// release.
#include "game/zombies/cZombie.h"

#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/player/cPlayer.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

// The damage of the pen's zapper and of the fire an EXPLODER catches.
constexpr float UPDATE_PEN_DAMAGE = 1000.0f;
constexpr float UPDATE_EXPLODER_FIRE_DAMAGE = 100.0f;
// The gas cloud and the flies of a noxious zombie: effect ids, emission rates, on the head's bone.
constexpr int32_t UPDATE_GAS_EFFECT = 16;
constexpr int32_t UPDATE_FLIES_EFFECT = 28;
constexpr float UPDATE_GAS_RATE = 10.0f;
constexpr float UPDATE_FLIES_RATE = 3.0f;
constexpr int32_t UPDATE_HEAD_BONE = 0;
// The player whose score a pen kill goes to: the first.
constexpr int32_t UPDATE_PEN_SCORE_PLAYER = 0;
// The achievement a raised multiplier is offered to.
constexpr int32_t UPDATE_FIRE_ACHIEVEMENT = 3;

cZombieManager* ZombieFrameManager(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr ? services->manager : nullptr;
}

cRosterRole* ZombieFrameRoster(const cZombie& zombie) {
    cZombieManager* manager = ZombieFrameManager(zombie);
    return manager != nullptr ? manager->GetBinding().roles.roster : nullptr;
}

cZombieGameLink* ZombieFrameGame(const cZombie& zombie) {
    cZombieManager* manager = ZombieFrameManager(zombie);
    return manager != nullptr ? manager->GetBinding().game : nullptr;
}

cFiresRole* ZombieFrameFires(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr ? services->fires : nullptr;
}

cEffectsRole* ZombieFrameEffects(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr ? services->effects : nullptr;
}

// The slot of a player of the roster (0 or 1), -1 for none.
int32_t ZombieFramePlayerSlot(cRosterRole* roster, const cPlayer* player) {
    for (int32_t slot = 0; roster != nullptr && player != nullptr && slot < 2; ++slot) {
        if (roster->GetPlayer(slot) == player) {
            return slot;
        }
    }
    return -1;
}

// The zombie record of an entity met in a cell list: a record of the same manager's pool, else null.
cZombie* ZombieFrameAsZombie(const cZombie& zombie, cEntity* entity) {
    cZombieManager* manager = ZombieFrameManager(zombie);
    if (manager == nullptr || entity->GetOwner() != (const void*)&manager->GetPool()) {
        return nullptr;
    }
    return static_cast<cZombie*>(entity);
}

// A noxious zombie's cloud on a player: one health point a second, forced, once a frame whatever the
// zombies round the player (the touched flag, cleared by the player's update).
void ZombieFrameHarmPlayer(cZombie& zombie, cEntity* entity, float dt) {
    cRosterRole* roster = ZombieFrameRoster(zombie);
    cPlayer* player = roster != nullptr ? roster->AsPlayer(entity) : nullptr;
    if (player == nullptr || roster->GetPlayerState(player)->touchedByZombie) {
        return;
    }
    (void)entity->OnHit(dt, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 1);
    roster->GetPlayerState(player)->touchedByZombie = true;
}

// The gas cloud from now until it is stopped, then the flies round the head when a slot is free.
void ZombieFrameStartDiseaseEffects(cZombie& zombie) {
    if (cEffectsRole* effects = ZombieFrameEffects(zombie)) {
        (void)effects->Start(&zombie.mEffects, UPDATE_GAS_EFFECT, PVector3(-1.0f, -1.0f, UPDATE_GAS_RATE),
                             UPDATE_HEAD_BONE, nullptr, PVector3(0.0f, 0.0f, 1.0f), false, 0.0f);
        (void)effects->Start(&zombie.mEffects, UPDATE_FLIES_EFFECT, PVector3(-1.0f, -1.0f, UPDATE_FLIES_RATE),
                             UPDATE_HEAD_BONE, nullptr, PVector3(0.0f, 0.0f, 1.0f), false, 0.0f);
    }
    zombie.mDiseaseEffectsStarted = 1;
}

} // namespace

bool cZombie::CanCatchFire() const {
    return state.kind != ZOMBIE_SUPER && state.burning == 0 && state.diseased == 0 && state.dead == 0;
}

bool cZombie::CanSpreadFire() const {
    cFiresRole* fires = ZombieFrameFires(*this);
    return state.burning != 0 && mBurnTime >= tweak::fZombieFireSpreadTime.GetFloat() && fires != nullptr &&
           fires->GetLiveFire(mFire) != nullptr;
}

bool cZombie::CanSpreadDisease() const {
    return (tweak::bDiseasedCanSpread.GetBool() || state.kind == ZOMBIE_NOXIOUS) &&
           mDiseaseTime >= tweak::fZombieDiseaseSpreadTime.GetFloat();
}

void cZombie::Update(float dt) {
    (void)UpdatePen(dt);

    if (!IsSpawning() && (state.diseased != 0 || state.burning != 0)) {
        if (state.diseased != 0 && state.kind == ZOMBIE_NOXIOUS && mDiseaseEffectsStarted == 0) {
            ZombieFrameStartDiseaseEffects(*this);
        }
        if (state.diseased != 0) {
            mDiseaseTime += dt;
        }
        if (state.burning != 0) {
            mBurnTime += dt;
        }
        ScanNeighbours(dt);
    }

    cZombieModel& model = GetModel();
    if (model.GetInstance() == nullptr) {
        return;
    }
    mBrain.Update(dt);
    model.Update(dt);
    SetMotion(model.GetVelocity());

    if (state.burning != 0) {
        cFiresRole* fires = ZombieFrameFires(*this);
        cFireState* fire = fires != nullptr ? fires->GetLiveFire(mFire) : nullptr;
        if (fire != nullptr) {
            fire->entity->SetPosition(GetPosition());
            model.SetFireAmount(fire->intensity);
        }
        CheckBurntOut();
    }

    SetMatrix(PMatrix4::fromTransform3(model.GetWorldTransform()));

    if (mReleaseRequest != 0) {
        // The record goes back to the pool here: nothing after this may touch it.
        if (cZombieManager* manager = ZombieFrameManager(*this)) {
            manager->ReleaseZombie(GetSelf());
            return;
        }
    }

    if (cEffectsRole* effects = ZombieFrameEffects(*this)) {
        effects->UpdateAttached(&mEffects, dt);
    }
    if (state.burning != 0 && mCharred == 0) {
        mCharCountdown -= dt;
        if (mCharCountdown <= 0.0f) {
            mCharred = 1;
            SetBurnt(true);
        }
    }
    SyncAttachedNode();
}

void cZombie::Ignite(const cPoolHandle<cFire>& fire, cPlayer* igniter) {
    if (!CanCatchFire()) {
        return;
    }
    mBurnTime = 0.0f;
    mFire = fire;
    mpIgniter = igniter;
    state.burning = 1;

    cRosterRole* roster = ZombieFrameRoster(*this);
    cZombieGameLink* game = ZombieFrameGame(*this);
    if (igniter != nullptr && roster != nullptr) {
        // In versus play the igniter is credited, with the fire; otherwise the first player.
        cPlayer* credited = nullptr;
        if (game != nullptr && game->GetPlayersMode() == cZombieGameLink::PLAYERS_MODE_VERSUS) {
            credited = igniter;
            cFiresRole* fires = ZombieFrameFires(*this);
            cFireState* burning = fires != nullptr ? fires->GetLiveFire(fire) : nullptr;
            if (burning != nullptr) {
                burning->owner = ZombieFramePlayerSlot(roster, igniter);
            }
        } else {
            credited = roster->GetPlayer(0);
        }
        if (credited != nullptr) {
            const int32_t multiplier = ++roster->GetPlayerState(credited)->streak;
            if (game != nullptr && !game->IsTutorial()) {
                game->OfferAchievement(UPDATE_FIRE_ACHIEVEMENT, multiplier);
            }
        }
    }

    if (state.kind == ZOMBIE_EXPLODER) {
        (void)OnHit(UPDATE_EXPLODER_FIRE_DAMAGE, nullptr, 0, true, true, 0, 0);
    }
}

void cZombie::ScanNeighbours(float dt) {
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return;
    }
    const bool spawning = IsSpawning();
    const bool spreadsFire = !spawning && CanSpreadFire() && tweak::bZombieFireSpread.GetBool();
    const bool spreadsDisease =
        !spawning && tweak::bZombieDiseaseSpread.GetBool() && state.diseased != 0 && CanSpreadDisease();
    const bool harms = !spawning && state.diseased != 0 && state.kind == ZOMBIE_NOXIOUS;
    if (!spreadsFire && !spreadsDisease && !harms) {
        return;
    }
    const float fireRadius = tweak::fSqFireSpreadRadius.GetFloat();
    const float diseaseRadius = tweak::fSqDiseaseSpreadRadius.GetFloat();
    const float harmRadius = tweak::fSqDiseaseDamageRadius.GetFloat();
    const PVector3 position = GetPosition();
    const int32_t cell = level->WorldToCell(position);
    if (cell < 0) {
        return;
    }
    // The cell itself, then its neighbours 0 to 7; at the grid's border a cell comes more than once.
    for (int32_t direction = -1; direction < 8; ++direction) {
        const int32_t at = direction < 0 ? cell : level->NeighbourCell(direction, cell);
        const cCellList* list = level->GetCellList(at);
        if (list == nullptr) {
            continue;
        }
        list->ForEachLive([&](cEntity* entity) {
            if (entity == this) {
                return true;
            }
            const float distance = (entity->GetPosition() - position).lengthSquared();
            if (entity->IsKind(KIND_PLAYER)) {
                if (harms && distance < harmRadius) {
                    ZombieFrameHarmPlayer(*this, entity, dt);
                }
                return true;
            }
            if (!entity->IsKind(KIND_ZOMBIE)) {
                return true;
            }
            cZombie* other = ZombieFrameAsZombie(*this, entity);
            if (other == nullptr) {
                return true;
            }
            if (spreadsFire && distance < fireRadius && other->state.burning == 0 && other->state.diseased == 0 &&
                other->state.kind != ZOMBIE_SUPER && !other->IsSpawning()) {
                if (cFiresRole* fires = ZombieFrameFires(*this)) {
                    (void)fires->IgniteCharacter(entity->GetHandle(),
                                                 ZombieFramePlayerSlot(ZombieFrameRoster(*this), mpIgniter));
                }
            }
            if (spreadsDisease && distance < diseaseRadius && other->state.diseased == 0 && other->state.burning == 0 &&
                !other->IsSpawning()) {
                other->SetDiseased(true);
            }
            return true;
        });
    }
}

bool cZombie::UpdatePen(float dt) {
    cZombieGameLink* game = ZombieFrameGame(*this);
    if (game == nullptr || game->GetGameMode() != cZombieGameLink::GAME_MODE_ZOMBIE_PEN) {
        return false;
    }
    cDecalsRole* decals = cEntity::GetBinding().decals;
    const PVector3 position = GetPosition();
    const bool inside = decals != nullptr && decals->IsInZombiePen(position);
    mPenTime = inside ? mPenTime + dt : 0.0f;
    if (state.dead == 0 && mPenTime > tweak::fZombiePenDeathTime.GetFloat()) {
        (void)OnHit(UPDATE_PEN_DAMAGE, nullptr, 0, true, false, 0, 0);
        game->PlaySfx("ZombieZapperDeath");
        // The pen's kill is the first player's: its kill-score pop-up where the zombie stood, which the HUD
        // counts into that player's score.
        cRosterRole* roster = ZombieFrameRoster(*this);
        if (roster != nullptr && roster->GetPlayer(UPDATE_PEN_SCORE_PLAYER) != nullptr) {
            cKillScoreRecord record = {position.x, position.y, position.z, 0, tweak::iZombiePenDeathScore.GetInt(),
                                       UPDATE_PEN_SCORE_PLAYER};
            game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_KILL_SCORE>(record));
        }
    }
    return inside;
}
