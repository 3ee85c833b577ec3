/*
 * Runs one explosion slot from its start until its lifetime is over. Start takes a fireball, a
 * ring and debris with two effects apiece from shared pools and sets two clocks: mDuration counts
 * the blast phase down, mElapsed counts up to mLifetime. During the blast phase Update reads the
 * blast radius off the animated ring and hits the zombies, props and players inside it, while the
 * debris flies on until the lifetime ends. Models and effects are borrowed, so Finish or the last
 * Update hands them back, and the pointers are cleared as that happens to make a second return
 * harmless.
 */
#include "game/core/assets/cEffectPlacement.h"
#include "game/player/weapons/cExplosion.h"

#include "engine/animation/PTimeController.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PTraversal.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cModelItem.h"
#include "game/core/assets/cModelPool.h"
#include "game/core/assets/cRenderList.h"
#include "game/core/entity/cEntity.h"
#include "game/core/services/cEffectInstance.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/services/cZombieRoles.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/weapons/cWeaponHolder.h"
#include "game/player/weapons/cWeaponManager.h"

using namespace VRDX;

namespace {

// A zombie's goal is turned towards the blast only from farther than this (squared).
constexpr float EXPLOSION_GOAL_MIN_SQUARED = 1.0f / 65536.0f;
// The most zombies one frame's blast looks at: the zombie pool's size.
constexpr int32_t EXPLOSION_ZOMBIE_CAPACITY = 256;

float ExplosionDraw() { return (float)random15() * kRandomScale; }

// The translation alone: the debris effects are placed without a turn.
PMatrix4 ExplosionPlacement(const PVector3& position) {
    return PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                            PVector3(0.0f, 0.0f, 1.0f), position);
}

// Accepts an empty effect slot, so the debris code can set both rates without checking whether its
// pools had anything to give.
void SetExplosionEmission(cEffectInstance* instance, float rate) {
    if (instance != nullptr && instance->emitter != nullptr) {
        (void)instance->emitter->setEmissionRate(rate);
    }
}

// The walk that measures the blast front: every node's world matrix is brought up from its parent's as the
// depth-first walk reaches it (the start node's by the walk itself), and each node's box gives the radius in
// turn, so the last node walked decides it.
class cExplosionFrontWalk final : public PTraversal {
public:
    explicit cExplosionFrontWalk(PNode* start) : mpStart(start) {}

    PVisitResult visit(PNode* node, uintptr_t) override {
        if (node != mpStart) {
            node->refreshWorldMatrix();
        }
        const PMatrix4& world = node->getWorldMatrix();
        const PVector3& low = node->getBoundsMin();
        const PVector3& high = node->getBoundsMax();
        const PVector4 first = world.transformPoint(PVector3(low.x, low.y, low.z));
        const PVector4 second = world.transformPoint(PVector3(high.x, low.y, low.z));
        // The two corners differ only in the box's own x, so this is half the box's width as seen
        // along world x. A box from -1 to 1 scaled by 3 gives corners at -3 and 3 and a radius of
        // 3. It relies on the ring not being turned about y: after a quarter turn both corners
        // would share the same x and the radius would be 0.
        radius = (second.x - first.x) * 0.5f;
        return VISIT_CONTINUE;
    }

    float radius = 0.0f;

private:
    PNode* mpStart;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Pools

cModelPool* cExplosion::ModelPool(int32_t pool) const {
    // Looked up afresh on each call, so a pool that becomes ready between two explosions serves
    // the next one. A missing role, a missing state or an index out of range gives null, which the
    // callers take as nothing to show.
    cPropsRole* props = mpManager != nullptr ? mpManager->GetBinding().roles.props : nullptr;
    const cPropsState* state = props != nullptr ? props->GetPropsState() : nullptr;
    cModelPool* models = state != nullptr && pool >= 0 && pool < cPropsState::EXPLOSION_MODEL_POOLS
                             ? state->explosionModels[pool]
                             : nullptr;
    // The streamed pools only once their job is done; the debris as soon as it is made.
    if (models == nullptr) {
        return nullptr;
    }
    return (pool == cPropsState::EXPLOSION_DEBRIS ? models->IsCreated() : models->IsDone()) ? models : nullptr;
}

cEffectPool* cExplosion::EffectPool(int32_t pool) const {
    cPropsRole* props = mpManager != nullptr ? mpManager->GetBinding().roles.props : nullptr;
    const cPropsState* state = props != nullptr ? props->GetPropsState() : nullptr;
    cEffectPool* effects = state != nullptr && pool >= 0 && pool < cPropsState::EXPLOSION_EFFECT_POOLS
                               ? state->explosionEffects[pool]
                               : nullptr;
    return effects != nullptr && effects->IsCreated() ? effects : nullptr;
}

// The next model of a streamed pool with its animation, placed at the position with the pool's base transform
// scaled by radius / size, its clip restarted at speed 1 and in the render list; null when the pool is empty.
cStreamedModel* cExplosion::TakeStreamed(int32_t pool, float size) {
    cModelPool* models = ModelPool(pool);
    // The cast holds for the ring and fireball pools, the two this is called with; debris is
    // popped in StartDebris as a plain model.
    cStreamedModel* model = models != nullptr ? static_cast<cStreamedModel*>(models->Pop()) : nullptr;
    if (model == nullptr) {
        return nullptr;
    }
    const cWeaponBinding& binding = mpManager->GetBinding();
    if (binding.models.characterModels != nullptr) {
        binding.models.characterModels->CreateAnimInstance(model);
    }
    // The base comes from the pool and not from the model, so the scale of the model's last use
    // does not build up.
    PTransform3 place = PTransform3::fromMatrix4(models->GetTemplateMatrix());
    // A radius of 6 for a model of size 3 scales it by 2. The size must not be zero.
    const float scale = mMaximumRadius / size;
    for (int axis = 0; axis < 3; ++axis) {
        // Scaling the three axis columns keeps the base's turn; its translation is replaced just
        // below.
        place.col[axis] = place.col[axis] * scale;
    }
    place.setTranslation(mPosition);
    model->SetTransform(place);
    model->StartAnimTime();
    if (binding.models.renderList != nullptr && model->GetNode() != nullptr) {
        (void)binding.models.renderList->Add(model->GetNode());
    }
    return model;
}

// Takes the caller's pointer by reference and clears it, so Update and Finish may both return the
// same model without pushing it twice. The node leaves the render list before the model is pushed,
// since from then on another explosion may take it.
void cExplosion::ReturnModel(int32_t pool, cModelItem*& model) {
    if (model == nullptr) {
        return;
    }
    cRenderList* list = mpManager != nullptr ? mpManager->GetBinding().models.renderList : nullptr;
    if (list != nullptr && model->GetNode() != nullptr) {
        list->Remove(model->GetNode());
    }
    cModelPool* models = ModelPool(pool);
    if (models != nullptr) {
        (void)models->Push(model);
    }
    model = nullptr;
}

void cExplosion::ReturnDebris(cDebris& piece) {
    for (int32_t e = 0; e < 2; ++e) {
        // Index 0 is the tendril and 1 the trail, the order StartDebris fills them in; a swap on
        // one side would release effects into the wrong pool.
        cEffectPool* effects = EffectPool(e == 0 ? cPropsState::EXPLOSION_TENDRILS : cPropsState::EXPLOSION_TRAILS);
        if (piece.effects[e] != nullptr && effects != nullptr) {
            effects->Release(piece.effects[e]);
        }
        piece.effects[e] = nullptr;
    }
    ReturnModel(cPropsState::EXPLOSION_DEBRIS, piece.model);
}

// ---------------------------------------------------------------------------------------------------------
// Start, finish, reset

void cExplosion::Start(const PVector3& position, float damage, float duration, float radius, int32_t chain,
                       bool sparesPlayers, int32_t owner) {
    // A slot taken again while its pieces still fly gives them back first.
    Finish();
    // The fields are overwritten only after Finish, which still needs the old times to tell
    // whether debris is out.
    mOwner = owner;
    mPosition = position;
    mSparesPlayers = sparesPlayers ? 1 : 0;
    mChain = chain;
    mDuration = duration;
    // Serves Update as a switch for the blast phase, since the radius itself is measured from the
    // ring. Radius 6 over duration 0.5 gives 12; a duration of 0 gives 0 and so a blast that hits
    // nothing.
    mGrowth = duration > 0.0f ? radius / duration : 0.0f;
    mDamage = damage;
    mRadius = 0.0f;
    mElapsed = 0.0f;
    mMaximumRadius = radius;
    if (mpManager == nullptr) {
        mLifetime = MIN_LIFETIME;
        return;
    }
    const cRoles& roles = mpManager->GetBinding().roles;
    if (roles.decals != nullptr) {
        roles.decals->AddScorchMark(position, SCORCH_LIFETIME, SCORCH_FADE);
    }
    // One flag per player slot, cleared so that a reused slot can hurt both players again.
    mHurt[0] = mHurt[1] = 0;
    cStreamedModel* fireball = TakeStreamed(cPropsState::EXPLOSION_FIREBALLS, FIREBALL_SIZE);
    mpFireball = fireball;
    cStreamedModel* ring = TakeStreamed(cPropsState::EXPLOSION_RINGS, RING_SIZE);
    mpRing = ring;
    if (ring != nullptr) {
        // The ring plays once over the blast phase: speed 1 / duration from the clip time it stands at.
        cStreamedModel::cNetwork& network = ring->GetNetwork();
        if (network.timeController != nullptr && network.scaleOffset != nullptr && duration > 0.0f) {
            const float now = network.timeController->getTime();
            const float clip = now * network.scaleOffset->getScale() + network.scaleOffset->getOffset();
            const float speed = 1.0f / duration;
            network.scaleOffset->setScale(speed);
            // The offset is chosen so that the clip does not jump when its speed changes. With
            // time 10, scale 1 and offset -10 the clip stands at 0; a duration of 0.5 makes the
            // speed 2 and the offset 0 - 20 = -20, so the clip is still at 0 now and reaches 1 at
            // time 10.5.
            network.scaleOffset->setOffset(clip - now * speed);
        }
        ring->SetFadeOutTimes(0.0f, duration);
    }
    mLifetime = MIN_LIFETIME;
    // The lifetime is the longer of the minimum and the fireball's clip, so a short clip or an
    // empty fireball pool does not cut the debris short.
    if (fireball != nullptr && fireball->GetNetwork().clipLength > mLifetime) {
        mLifetime = fireball->GetNetwork().clipLength;
    }
    StartDebris();
    FlashBloom();
}

void cExplosion::StartDebris() {
    // Any of the three pools may be missing or run dry. The piece then flies without that part,
    // and its six random draws are made regardless, so the random sequence does not depend on what
    // the pools held.
    cEffectPool* tendrils = EffectPool(cPropsState::EXPLOSION_TENDRILS);
    cEffectPool* trails = EffectPool(cPropsState::EXPLOSION_TRAILS);
    cModelPool* models = ModelPool(cPropsState::EXPLOSION_DEBRIS);
    const cWeaponBinding& binding = mpManager->GetBinding();
    const PMatrix4 place = ExplosionPlacement(mPosition);
    for (cDebris& piece : mDebris) {
        piece.effects[0] = tendrils != nullptr ? tendrils->Take() : nullptr;
        piece.effects[1] = trails != nullptr ? trails->Take() : nullptr;
        for (int32_t e = 0; e < 2; ++e) {
            if (piece.effects[e] != nullptr) {
                cEffectPlacement::SetTransform(piece.effects[e], place);
            }
            SetExplosionEmission(piece.effects[e], e == 0 ? DEBRIS_TENDRIL_RATE : DEBRIS_TRAIL_RATE);
        }
        piece.model = models != nullptr ? models->Pop() : nullptr;
        if (piece.model != nullptr && binding.models.renderList != nullptr && piece.model->GetNode() != nullptr) {
            (void)binding.models.renderList->Add(piece.model->GetNode());
        }
        // The piece begins on the floor below the blast, while its effects were just placed at the
        // blast itself; the first UpdateDebris brings them together.
        piece.position = PVector3(mPosition.x, DEBRIS_FLOOR, mPosition.z);
        // The velocity's three draws come before the spin axis's.
        const float vx = 14.0f * ExplosionDraw() - 7.0f;
        // For draws from 0 to 1 the sideways speeds run from -7 to 7 and the upward one from 10 to
        // 17.5, so each piece is thrown up. A draw of 0.5 gives 0 sideways and 13.75 upwards.
        const float vy = 7.5f * ExplosionDraw() + 10.0f;
        const float vz = 14.0f * ExplosionDraw() - 7.0f;
        // Drawing into named locals fixes the order x, y, z; C++ leaves the order of evaluation
        // open for draws written as constructor arguments.
        piece.velocity = PVector3(vx, vy, vz);
        const float ax = 2.0f * ExplosionDraw() - 1.0f;
        const float ay = 2.0f * ExplosionDraw() - 1.0f;
        const float az = 2.0f * ExplosionDraw() - 1.0f;
        piece.axis = PVector3(ax, ay, az);
        // Three draws of exactly 0.5 make no axis: the piece then spins about y.
        piece.axis = piece.axis.lengthSquared() > 0.0f ? normalize(piece.axis) : PVector3(0.0f, 1.0f, 0.0f);
    }
}

void cExplosion::FlashBloom() {
    cPostEffectsRole* post = mpManager->GetBinding().roles.postEffects;
    if (post == nullptr) {
        return;
    }
    // Read at each blast, so a changed value shows from the next explosion on. With the default
    // -0.5 a colour scale of (1, 1, 1) sets the subtractor to (-0.5, -0.5, -0.5).
    const float bloom = tweak::kfScriptExplosionBloom.GetFloat();
    cPostControls& controls = post->GetControls();
    const PVector3 colour = controls.colourScale;
    controls.bloomSubtractor = PVector3(colour.x * bloom, colour.y * bloom, colour.z * bloom);
}

void cExplosion::Finish() {
    // Debris is out only while the slot runs, as Update returns it on the frame the slot ends.
    // Moving the elapsed time up to the lifetime then marks the slot free.
    if (IsRunning()) {
        for (cDebris& piece : mDebris) {
            ReturnDebris(piece);
        }
        mElapsed = mLifetime;
    }
    ReturnModel(cPropsState::EXPLOSION_RINGS, mpRing);
    ReturnModel(cPropsState::EXPLOSION_FIREBALLS, mpFireball);
}

// Drops the pointers without giving anything back, so a slot that still holds pieces needs Finish
// first if the pools are to have them again. Position and damage are left as they are, since Start
// sets them.
void cExplosion::Reset() {
    mRadius = 0.0f;
    mGrowth = 0.0f;
    mDuration = 0.0f;
    mpFireball = nullptr;
    mpRing = nullptr;
    mSparesPlayers = 0;
    mElapsed = 0.0f;
    mLifetime = 0.0f;
    for (cDebris& piece : mDebris) {
        piece = cDebris();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The frame

void cExplosion::Update(float dt) {
    mElapsed += dt;
    if (mDuration > 0.0f && mGrowth > 0.0f) {
        if (mElapsed <= BLAST_DELAY) {
            // The hit tests all ask for a distance strictly below the radius, so a radius of 0
            // catches nothing, not even something at the very centre.
            mRadius = 0.0f;
        } else {
            MeasureRadius();
        }
        HitZombies();
        HitProps();
        HitPlayers();
        // Counted down after the hits, so the frame that ends the phase still strikes. A duration
        // of 0.5 at steps of 0.25 hits in two frames and gives the ring back in the second.
        mDuration -= dt;
        if (mDuration <= 0.0f) {
            ReturnModel(cPropsState::EXPLOSION_RINGS, mpRing);
        }
    }
    if (mpRing != nullptr) {
        mpRing->SetFadeOutAmount(mElapsed);
    }
    if (mpFireball != nullptr) {
        mpFireball->SetFadeOutAmount(mElapsed);
        // The fireball goes back as soon as its own clip is over, which may be well before the
        // debris if the minimum lifetime is the longer.
        if (!(static_cast<cStreamedModel*>(mpFireball)->GetNetwork().clipLength > mElapsed)) {
            ReturnModel(cPropsState::EXPLOSION_FIREBALLS, mpFireball);
        }
    }
    // A frame that lands exactly on the lifetime still moves the debris, then returns it below.
    if (!(mElapsed > mLifetime)) {
        UpdateDebris(dt);
    }
    // A slot that is free again holds nothing: an elapsed time that lands on the lifetime exactly ends the slot
    // as one that passes it does.
    if (!IsRunning()) {
        for (cDebris& piece : mDebris) {
            ReturnDebris(piece);
        }
        ReturnModel(cPropsState::EXPLOSION_RINGS, mpRing);
        ReturnModel(cPropsState::EXPLOSION_FIREBALLS, mpFireball);
    }
}

void cExplosion::MeasureRadius() {
    // Without a ring the radius keeps its last value, which is the 0 set by Start, so an explosion
    // that got no ring from the pool shows its debris but hits nothing.
    PNode* node = mpRing != nullptr ? mpRing->GetNode() : nullptr;
    if (node == nullptr) {
        return;
    }
    cExplosionFrontWalk walk(node);
    (void)walk.traverse(node);
    mRadius = walk.radius;
}

void cExplosion::UpdateDebris(float dt) {
    for (cDebris& piece : mDebris) {
        // Rest needs both tests to fail. Speed alone would stop a piece hanging at the top of its
        // arc, and height alone would stop one just bouncing off the floor.
        if (piece.position.y >= DEBRIS_RESTING_HEIGHT || piece.velocity.lengthSquared() >= 1.0f) {
            piece.velocity.y -= DEBRIS_GRAVITY * dt;
            piece.position = piece.position + piece.velocity * dt;
            if (piece.position.y < DEBRIS_FLOOR) {
                piece.position.y = DEBRIS_FLOOR;
                piece.velocity.y = -piece.velocity.y;
                // Each bounce keeps 0.3 to 0.6 of the speed for draws from 0 to 1, sideways as
                // well as upwards. A piece falling at 10 leaves the floor at 4.5 for a draw of
                // 0.5, so the bounces die down until the piece rests.
                piece.velocity = piece.velocity * (0.3f + 0.3f * ExplosionDraw());
            }
        } else {
            // Low and slow: it lies where it fell.
            SetExplosionEmission(piece.effects[0], 0.0f);
            SetExplosionEmission(piece.effects[1], 0.0f);
            // The model goes back early, but the effects stay with the piece at rate 0 until the
            // slot ends. Later frames come through here again and find the pointer already null.
            ReturnModel(cPropsState::EXPLOSION_DEBRIS, piece.model);
        }
        const PMatrix4 place = ExplosionPlacement(piece.position);
        for (cEffectInstance* effect : piece.effects) {
            if (effect != nullptr) {
                cEffectPlacement::SetTransform(effect, place);
            }
        }
        if (piece.model != nullptr) {
            // The angle is taken from the whole elapsed time, not added up per frame, so it does
            // not depend on the frame steps. The translation is set last to keep it free of the
            // turn and the scale.
            PTransform3 turn = PTransform3::rotation(DEBRIS_SPIN * mElapsed, piece.axis);
            turn.multiplyInPlace(PTransform3::uniformScale(DEBRIS_SCALE));
            turn.setTranslation(piece.position);
            piece.model->SetTransform(turn);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// What the blast hits

void cExplosion::HitZombies() {
    const float radius2 = mRadius * mRadius;
    // The front stops catching zombies once it has grown to the nominal radius.
    if (!(radius2 < mMaximumRadius * mMaximumRadius)) {
        return;
    }
    const cWeaponBinding& binding = mpManager->GetBinding();
    cZombiesRole* zombies = binding.roles.zombies;
    if (zombies == nullptr) {
        return;
    }
    cEntity* caught[EXPLOSION_ZOMBIE_CAPACITY];
    const int32_t count = zombies->GetLiveZombies(caught, EXPLOSION_ZOMBIE_CAPACITY);
    for (int32_t i = 0; i < count; ++i) {
        cEntity* entity = caught[i];
        cZombie* zombie = zombies->AsZombie(entity);
        cZombieRecordState* state = zombies->GetZombieState(zombie);
        // Zombies have no once-only flag here as players do; being dead is what takes one out of
        // the later frames.
        if (state == nullptr || state->dead) {
            continue;
        }
        const PVector3 at = entity->GetPosition();
        const float dx = at.x - mPosition.x;
        const float dz = at.z - mPosition.z;
        // Measured on the ground plane, so height does not matter: a zombie 3 away in x and 4 in z
        // is caught once the radius exceeds 5. Props and players are measured in all three axes.
        if (!(dx * dx + dz * dz < radius2)) {
            continue;
        }
        state->blast = mSparesPlayers != 0;
        // The blast mark above is set even on a spawning zombie, but it is neither scored nor
        // damaged.
        if (zombies->GetBrainState(zombie) == ZOMBIE_BRAIN_SPAWN) {
            continue;
        }
        // An owner other than 0 or 1 earns nobody a score; the zombie is hit just the same.
        cWeaponHolder* owner = binding.players != nullptr && (mOwner == 0 || mOwner == 1)
                                   ? binding.players->GetHolderInSlot(mOwner)
                                   : nullptr;
        if (owner != nullptr) {
            // With the default tweakables a chain of 3 pays 3 * 100 * 1 = 300 per zombie, and a
            // chain of 0 pays nothing.
            const int32_t score =
                mChain * tweak::kiScriptExplosionScore.GetInt() * tweak::kiExplosionMultiplier.GetInt();
            owner->PostHolderScore(score, at);
            if (binding.weaponGame != nullptr) {
                binding.weaponGame->CountExplosionKill();
            }
        }
        PVector3 goal(mPosition.x - at.x, 0.0f, mPosition.z - at.z);
        // The limit is 1/256 squared, so a zombie closer than that to the centre keeps its old
        // goal. It also keeps a zero vector away from normalize.
        if (goal.lengthSquared() > EXPLOSION_GOAL_MIN_SQUARED) {
            state->goal = normalize(goal);
            state->goalFlag = 1;
        }
        // Set before OnHit, so that whatever the hit sets off can already read the raised chain: a
        // blast of chain 1 marks its victims 2.
        state->chainValue = mChain + 1;
        state->attackerIndex = OWNER_NONE;
        (void)entity->OnHit(mDamage, nullptr, 0, true, false, 0, 0);
    }
}

void cExplosion::HitProps() {
    cPropsRole* props = mpManager->GetBinding().roles.props;
    if (props == nullptr) {
        return;
    }
    const float radius2 = mRadius * mRadius;
    for (int32_t slot = 0; slot < cPropsRole::PROP_SLOTS; ++slot) {
        cEntity* entity = props->GetPropSlot(slot);
        if (entity == nullptr || !((entity->GetPosition() - mPosition).lengthSquared() < radius2)) {
            continue;
        }
        // An entity in a prop slot that is not a prop gets no chain value but still takes the
        // damage.
        if (cPropState* prop = props->AsProp(entity)) {
            prop->chain = mChain + 1;
        }
        (void)entity->OnHit(mDamage, nullptr, 0, true, false, 0, 0);
    }
}

void cExplosion::HitPlayers() {
    // Players take this tweakable, 5 by default, and not the blast's own damage. Setting it to 0
    // or below turns explosion damage to players off altogether.
    const int32_t damage = tweak::kiPlayerExplosionDamage.GetInt();
    cWeaponHolders* players = mpManager->GetBinding().players;
    if (mSparesPlayers != 0 || damage <= 0 || players == nullptr) {
        return;
    }
    const float radius2 = mRadius * mRadius;
    for (int32_t slot = 0; slot < cWeaponHolders::SLOTS; ++slot) {
        cWeaponHolder* holder = players->GetHolderInSlot(slot);
        cEntity* player = holder != nullptr ? &holder->GetHolderEntity() : nullptr;
        if (player == nullptr || mHurt[slot] != 0 || !((player->GetPosition() - mPosition).lengthSquared() < radius2)) {
            continue;
        }
        (void)player->OnHit((float)damage, nullptr, 0, true, false, 0, 0);
        // Set whatever OnHit answers, so one explosion strikes each player at most once, however
        // many frames they stay inside it. The array is indexed by slot and must be at least SLOTS
        // long.
        mHurt[slot] = 1;
    }
}
