// The super zombie's thump: it stands and swings, and when the fist lands the ground shakes, a blast grows in
// front of it, the players near the impact point are hurt and every other zombie close to it is killed. The
// swing is played out even when the target walks away; the next one starts at once while the target stays near.
#include <cmath>

#include "engine/scene/math/PMatrix4.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/player/cPlayer.h"
#include "game/player/cPlayerManager.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieManager.h"
#include "game/zombies/cZombieStates.h"
#include "game/zombies/cZombieTweakables.h"

using namespace VRDX;

namespace {

constexpr float THUMP_BLEND = 0.2f;
constexpr float THUMP_SHAKE = 3.0f;
constexpr float THUMP_IMPACT_AHEAD = 3.0f;
constexpr float THUMP_IMPACT_HEIGHT = 0.3f;
constexpr float THUMP_BLAST_SCALE = 2.0f;
// Growth factor at the start of the blast's life. It multiplies the base pose, which already
// carries THUMP_BLAST_SCALE, so 0.1 * 2.0 gives about 0.2 of the template's size.
constexpr float THUMP_BLAST_FIRST_SCALE = 0.1f;
constexpr float THUMP_FADE_END = 1.0f;
// Places the block of cells searched for other zombies. The blast and the player test use
// THUMP_IMPACT_AHEAD instead.
constexpr float THUMP_CENTRE_AHEAD = 2.0f;
constexpr int32_t THUMP_BLAST_POOL = 3;         // the manager's preload pool of the attack effect

// Null until both the services and their manager are set, so callers must check the result as well
// as each pointer inside it.
const cZombieBinding* ThumpBinding(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr && services->manager != nullptr ? &services->manager->GetBinding() : nullptr;
}

cModelPool* ThumpBlastPool(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr && services->manager != nullptr
               ? &services->manager->GetPreloadModels(THUMP_BLAST_POOL)
               : nullptr;
}

cRenderList* ThumpRenderList(const cZombie& zombie) {
    const cZombie::cServices* services = zombie.GetServices();
    return services != nullptr ? services->renderList : nullptr;
}

// The normalised forward axis of the zombie's body, or its heading without a body.
PVector3 ThumpForward(const cZombie& zombie) {
    // A zero-length axis falls through to the heading, where 0 gives (0, 0, 1) and a quarter turn
    // gives (1, 0, 0).
    if (const cModelInstance* body = zombie.GetModelInstance()) {
        const PVector3 forward = cZombieState::UnitOrZero(body->GetTransform().getCol(2));
        if (forward.lengthSquared() > 0.0f) {
            return forward;
        }
    }
    const float heading = const_cast<cZombie&>(zombie).GetModel().GetHeading();
    return PVector3(std::sin(heading), 0.0f, std::cos(heading));
}

} // namespace

// Starts no clip: the first ThumpAttack finds none playing and nothing landed, and plays it. The
// blast lifetime is read once here, so a later change of the tweakable does not affect a blast
// already growing.
void cZombieStateSuperThump::Enter(cState*, uintptr_t) {
    GetModel().SetMoving(false);
    mThumpAnim = THUMP_ANIM;
    mBlastLifetime = tweak::fSZBlastLifetime.GetFloat();
    mLanded = false;
    mBlastTime = 0.0f;
    mAnimClock = 0.0f;
}

void cZombieStateSuperThump::Update(float dt) {
    cZombie& zombie = *mpZombie;
    // This check has to come first, because the target is dereferenced below without a null test.
    if (!IsTargetValid()) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    if (mBlastActive) {
        mBlastTime += dt;
        // Testing the time before dividing also keeps a lifetime of 0 out of the division below.
        if (mBlastTime >= mBlastLifetime) {
            TakeDownBlast();
        } else {
            // The elapsed share of the lifetime, from 0 to just under 1, drives both size and
            // fade. With a lifetime of 2 s and a maximum scale of 5, 1 s gives 0.5 and a scale of
            // 0.1 + 0.5 * 4.9 = 2.55.
            const float grown = mBlastTime / mBlastLifetime;
            const float scale =
                THUMP_BLAST_FIRST_SCALE + grown * (tweak::fMaxSZBlastRadiusScale.GetFloat() - THUMP_BLAST_FIRST_SCALE);
            // Scaled afresh from the stored base each frame; scaling the current transform instead
            // would compound the growth.
            mBlastTransform = PTransform3::multiply(mBlastBase, PTransform3::uniformScale(scale));
            if (mpBlast != nullptr) {
                mpBlast->SetFadeOutAmount(grown);
                mpBlast->SetTransform(mBlastTransform);
            }
        }
    }
    const PVector3 towards = zombie.state.target.Get()->GetPosition() - zombie.GetPosition();
    const float distance = towards.length() > SMALL_LENGTH ? towards.length() : 0.0f;
    const cModelInstance* body = zombie.GetModelInstance();
    const bool swinging = body != nullptr && body->IsAnimPlaying(mThumpAnim);
    // Range matters only between swings: a clip that is playing runs on however far the target
    // goes, while a target out of reach before the first swing sends the zombie back to Roam.
    if (distance > ZOMBIE_REACH && !swinging) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    ThumpAttack(dt);
}

void cZombieStateSuperThump::ThumpAttack(float dt) {
    cZombie& zombie = *mpZombie;
    cModelInstance* body = zombie.GetModelInstance();
    const bool swinging = body != nullptr && body->IsAnimPlaying(mThumpAnim);
    if (swinging) {
        mAnimClock += dt;
    }
    // The impact comes IMPACT_LEAD before the end, so a 2.5 s clip lands about 1.39 s in. Without
    // a body the length is 0 and the threshold negative, so the impact happens on the first call.
    const float clip = body != nullptr ? body->GetClipLength(mThumpAnim) : 0.0f;
    if (!mLanded && mAnimClock >= clip - IMPACT_LEAD) {
        const cZombieBinding* binding = ThumpBinding(zombie);
        if (binding != nullptr && binding->cameras != nullptr) {
            binding->cameras->AddShake(THUMP_SHAKE);
        }
        if (binding != nullptr && binding->game != nullptr) {
            binding->game->PlaySfx("SuperZombieThumpAttack");
        }
        // Limits the impact to one per swing, since the clock stays past the threshold until the
        // clip ends.
        mLanded = true;
        // A blast still showing holds back the new blast and all the damage, but not the shake and
        // sound above.
        if (!mBlastActive) {
            mImpactPoint = zombie.GetPosition() + ThumpForward(zombie) * THUMP_IMPACT_AHEAD;
            cModelPool* pool = ThumpBlastPool(zombie);
            mpBlast = pool != nullptr ? pool->Pop() : nullptr;
            if (mpBlast != nullptr) {
                // The fixed height applies only when the pool supplied a model. Otherwise the
                // player test below measures from the unadjusted point; the damage does not depend
                // on having a model.
                mImpactPoint.y = THUMP_IMPACT_HEIGHT;
                mpBlast->SetFadeOutTimes(0.0f, THUMP_FADE_END);
                mBlastTransform = PTransform3::fromMatrix4(pool->GetTemplateMatrix());
                mBlastTransform.setTranslation(mImpactPoint);
                (void)mBlastTransform.multiplyInPlace(PTransform3::uniformScale(THUMP_BLAST_SCALE));
                mpBlast->SetTransform(mBlastTransform);
                // Kept unchanged while the blast lives, as the pose that Update scales.
                mBlastBase = mBlastTransform;
                if (cRenderList* list = ThumpRenderList(zombie); list != nullptr && mpBlast->GetNode() != nullptr) {
                    (void)list->Add(mpBlast->GetNode());
                }
                mBlastActive = true;
            }
            HitNearbyZombies();
            cPlayerManager* players = GetPlayers();
            if (players != nullptr) {
                const float radius = tweak::fSuperZombieDamageRadius.GetFloat();
                float damage = tweak::fSuperZombieDamage.GetFloat();
                // A burning zombie hits five times as hard: a damage of 10 becomes 50.
                if (zombie.state.burning != 0) {
                    damage *= BURNING_FACTOR;
                }
                const int32_t count = players->GetPool().Count();
                for (int32_t slot = 0; slot < count; ++slot) {
                    cPlayer* player = players->GetRecord(slot);
                    if (player != nullptr &&
                        (player->GetPosition() - mImpactPoint).lengthSquared() < radius * radius) {
                        (void)player->OnHit(damage, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
                    }
                }
            }
        }
    }
    if (body != nullptr && body->IsAnimPlaying(mThumpAnim)) {
        return;
    }
    // A landed swing leaves for Roam when its clip is over. The replay below is reached only
    // without an impact, as on the first frame after Enter.
    if (mLanded) {
        ChangeState(cZombieStateIds::ROAM, 0, false);
        return;
    }
    if (body != nullptr) {
        (void)body->PlayAnimOnce(mThumpAnim, 1.0f, THUMP_BLEND, THUMP_BLEND, 0.0f);
    }
    mAnimClock = 0.0f;
    mLanded = false;
    // Clears the way for the coming impact, which would skip its damage while a blast is active.
    if (mBlastActive) {
        TakeDownBlast();
    }
}

void cZombieStateSuperThump::HitNearbyZombies() {
    cZombie& zombie = *mpZombie;
    const cLevel* level = cEntity::GetBinding().level;
    if (level == nullptr) {
        return;
    }
    const PMatrix4& world = zombie.GetWorldMatrix();
    const PVector3 position = zombie.GetPosition();
    const PVector3 centre =
        position + UnitOrZero(PVector3(world.col[2].x, world.col[2].y, world.col[2].z)) * THUMP_CENTRE_AHEAD;
    // A negative index means the centre has no cell, and then no zombie is hit.
    const int32_t centreCell = level->WorldToCell(centre);
    if (centreCell < 0) {
        return;
    }
    int32_t cells[cLevel::BLOCK_CELLS];
    const int32_t count = level->GetBlockCells(centreCell, cells);
    const float reachSquared = ZOMBIE_REACH * ZOMBIE_REACH;
    for (int32_t c = 0; c < count; ++c) {
        const cCellList* list = level->GetCellList(cells[c]);
        if (list == nullptr) {
            continue;
        }
        for (int32_t i = 0; i < list->count && i < cCellList::CAPACITY; ++i) {
            // Checked before Get, whose result is used without a null test.
            if (!list->IsLive(i)) {
                continue;
            }
            cEntity* entity = list->entries[i].Get();
            // Distance is measured from the zombie itself, not from the centre used to pick the
            // cells, and one of exactly 8 units is spared.
            if (entity == &zombie || !entity->IsKind(cEntity::KIND_ZOMBIE) ||
                !((entity->GetPosition() - position).lengthSquared() < reachSquared)) {
                continue;
            }
            (void)entity->OnHit(ZOMBIE_DAMAGE, &zombie, zombie.GetHandle().PackedId(), true, false, 0, 0);
        }
    }
}

// Undoes Enter's halt and cuts the clip without a blend, then hands back any blast so that the
// pooled model is not kept after the state ends.
void cZombieStateSuperThump::Exit(cState*, uintptr_t) {
    GetModel().SetMoving(true);
    if (cModelInstance* body = mpZombie->GetModelInstance()) {
        body->StopAnim(mThumpAnim, 0.0f);
    }
    if (mBlastActive) {
        TakeDownBlast();
    }
}

void cZombieStateSuperThump::TakeDownBlast() {
    if (mpBlast != nullptr) {
        // The node leaves the render list before the model returns to the pool, so a pooled model
        // is not left listed for drawing.
        if (cRenderList* list = ThumpRenderList(*mpZombie); list != nullptr && mpBlast->GetNode() != nullptr) {
            list->Remove(mpBlast->GetNode());
        }
        if (cModelPool* pool = ThumpBlastPool(*mpZombie)) {
            (void)pool->Push(mpBlast);
        }
        mpBlast = nullptr;
    }
    // Reset even without a model, so the next blast grows from time 0.
    mBlastTime = 0.0f;
    mBlastActive = false;
}
