/*
 * Loads the sprites, shader programs and one material for each effect, makes emitters from them on
 * request, and retires timed instances when their time runs out. Load is polled until it answers
 * true: it queues the job that fills the textures and materials, and the load state under the spin
 * lock tells the caller when they may be read. An effect's number selects its row in the table and
 * its material alike. An effect without a material yields an empty record, so a failed load costs
 * the visuals but does not keep Load from finishing.
 */
#include "game/world/effects/cParticleManager.h"

#include <cstdio>

#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/core/base/PError.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/assets/cEffectPlacement.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "game/core/assets/cShaderFiles.h"

using namespace VRDX;

namespace {

// The values index the source and destination factor arrays in RunLoad, so a new mode needs an
// entry in both, at the same place.
enum cBlend : uint8_t { BLEND_ALPHA, BLEND_ADDITIVE, BLEND_ONE_ONE };

// The sprites in load order (two rows share each pick-up sprite but load their own copy).
const char* const TEXTURES[cParticleManager::TEXTURE_COUNT] = {
    "BLOOD_PARTICLE", "EXPLOSION_SMOKE", "TENDRIL", "DIRT_CLOUDS", "DIRT_GRAVEL", "BLOOD_SPLASH_CLOUD",
    "ASHES", "BLOOD_MINCE", "GUN_SMOKE_PUFF", "EXHAUST_GAS", "BAT_CHARGE_UP", "BAT_CHARGED", "GAS",
    "BRAIN_GUN_SPARKLE", "ZOMBIE_ATTACK_FEEDBACK", "RAMPAGE_STEAM", "SPEED_TRAIL", "PICKUP_SPARKLE",
    "PICKUP_SPARKLE", "FLIES", "BULET_IMPACT", "PICKUP_MODE", "PICKUP_MODE", "PICKUP_POWER-UP", "PICKUP_POWER-UP",
    "PICKUP_PRIMARY_WEAPON", "PICKUP_PRIMARY_WEAPON", "PICKUP_SECONDARY_WEAPON", "PICKUP_SECONDARY_WEAPON",
};

struct cEffectRow {
    const char* modifier;
    const char* sort;                           // null: none
    int32_t texture;                            // into TEXTURES
    cBlend blend;
};

// The row number is the effect number callers pass, so rows cannot be reordered freely. Texture
// numbers do not follow it: row 2 takes texture 1 and row 3 takes texture 2.
const cEffectRow ROWS[cParticleManager::EFFECT_COUNT] = {
    {"blood_particlesModifier", nullptr, 0, BLEND_ALPHA},
    {"explosion_smokeModifier", nullptr, 1, BLEND_ALPHA},
    {"explosion_tendrilModifier", "explosion_tendrilSortModifier", 1, BLEND_ALPHA},
    {"explosion_flaming_trailModifier", nullptr, 2, BLEND_ADDITIVE},
    {"spawn_dirt_cloudsModifier", nullptr, 3, BLEND_ALPHA},
    {"spawn_dirt_gravelModifier", nullptr, 4, BLEND_ALPHA},
    {"blood_particle_cloudModifier", nullptr, 5, BLEND_ALPHA},
    {"blood_spurt_backModifier", nullptr, 0, BLEND_ALPHA},
    {"blood_splatModifier", nullptr, 5, BLEND_ALPHA},
    {"blood_spittleModifier", nullptr, 0, BLEND_ALPHA},
    {"ashesModifier", nullptr, 6, BLEND_ALPHA},
    {"lawnmower_minceModifier", nullptr, 7, BLEND_ALPHA},
    {"gun_smoke_puffModifier", nullptr, 8, BLEND_ALPHA},
    {"exhaust_gasModifier", nullptr, 9, BLEND_ALPHA},
    {"bat_charge_upModifier", nullptr, 10, BLEND_ADDITIVE},
    {"bat_chargedModifier", nullptr, 11, BLEND_ADDITIVE},
    {"zombie_gas_cloudModifier", nullptr, 12, BLEND_ADDITIVE},
    {"brain_gun_sparkleModifier", nullptr, 13, BLEND_ALPHA},
    {"zombie_attack_feedbackModifier", nullptr, 14, BLEND_ADDITIVE},
    {"rampage_glowModifier", nullptr, 14, BLEND_ADDITIVE},
    {"rampage_steamModifier", nullptr, 15, BLEND_ADDITIVE},
    {"kick_up_dustModifier", nullptr, 3, BLEND_ALPHA},
    {"vorur_blood_cloudModifier", nullptr, 5, BLEND_ALPHA},
    {"speed_trailModifier", nullptr, 16, BLEND_ADDITIVE},
    {"pickup_sparkleModifier", nullptr, 17, BLEND_ADDITIVE},
    {"pickup_pickupModifier", nullptr, 18, BLEND_ADDITIVE},
    {"vorur_spawn_ringModifier", nullptr, 3, BLEND_ALPHA},
    {"superzombie_blood_fountainModifier", nullptr, 0, BLEND_ALPHA},
    {"fliesModifier", nullptr, 19, BLEND_ALPHA},
    {"bullet_impactModifier", nullptr, 20, BLEND_ONE_ONE},
    {"pickup_sparkleModifier", nullptr, 21, BLEND_ADDITIVE},
    {"pickup_pickupModifier", nullptr, 22, BLEND_ADDITIVE},
    {"pickup_sparkleModifier", nullptr, 23, BLEND_ADDITIVE},
    {"pickup_pickupModifier", nullptr, 24, BLEND_ADDITIVE},
    {"pickup_sparkleModifier", nullptr, 25, BLEND_ADDITIVE},
    {"pickup_pickupModifier", nullptr, 26, BLEND_ADDITIVE},
    {"pickup_sparkleModifier", nullptr, 27, BLEND_ADDITIVE},
    {"pickup_pickupModifier", nullptr, 28, BLEND_ADDITIVE},
};

// The behaviour elements an instance places: position and velocity of the effect modifiers.
constexpr int32_t POSITION_ELEMENT = 0;
constexpr int32_t VELOCITY_ELEMENT = 2;

// The program under a name of its own in the database: the global scene's database also holds other parts'
// "vertexProgram", which a second object of that name would clash with.
PShaderProgram* LoadProgram(PDatabase* database, const char* id, const char* file, uint32_t kind) {
    const PUniqueName name(database, "%s", id);
    PResult result = name.getResult();
    PShaderProgram* program =
        name.getName() != nullptr ? LoadGameProgram(database, name.getName(), file, kind, &result) : nullptr;
    if (program == nullptr) {
        VRDX::printf("Particles: the program %s was not loaded (%s); effects show nothing\n", file,
                     PError::getErrorString(result));
    }
    return program;
}

} // namespace

void cParticleManager::Init(PSpinLock* loaderLock, cTkIOThread* ioThread) {
    // The lock has to be chosen before SetLoadState, which takes it through this pointer.
    mpLoaderLock = loaderLock != nullptr ? loaderLock : &mOwnLock;
    mpIOThread = ioThread;
    mJobPending = false;
    SetLoadState(STATE_NOT_STARTED);
}

int32_t cParticleManager::GetLoadState() const {
    PSpinLockScope guard(*mpLoaderLock);
    return mLoadState;
}

void cParticleManager::SetLoadState(int32_t state) {
    PSpinLockScope guard(*mpLoaderLock);
    mLoadState = state;
}

void cParticleManager::QueueJob() {
    if (mpIOThread == nullptr) {
        mJobPending = false;
        LoadJob((uintptr_t)this, 0);            // no thread: the job runs here
        return;
    }
    // A negative answer means the job was not taken; the flag makes the next Load call try again.
    mJobPending = mpIOThread->AddJob(LoadJob, (uintptr_t)this, 0) < 0;
}

bool cParticleManager::Load(PDatabaseKey database) {
    switch (GetLoadState()) {
    case STATE_NOT_STARTED:
        mDatabase = database;
        // Set before the job is queued: without a thread the job runs inside QueueJob and leaves
        // STATE_LOADED, which a later write here would undo, and Load would never finish.
        SetLoadState(STATE_LOADING);
        QueueJob();
        return false;
    case STATE_LOADING:
        if (mJobPending) {
            QueueJob();
        }
        return false;
    default:
        break;
    }
    // Reached on each call once loading is over, so a later Load binds the textures again and
    // starts with an empty timed list.
    if (mpRenderInterface != nullptr) {
        for (PTexture* texture : mpTextures) {
            if (texture != nullptr) {
                mpRenderInterface->bindTexture(texture);
            }
        }
    }
    // The end times are measured on mClock, so list and clock go back together; entries are
    // dropped without Retire.
    for (int32_t i = 0; i < mTimedCount; ++i) {
        mpTimed[i] = nullptr;
    }
    mTimedCount = 0;
    mClock = 0.0f;
    return true;
}

void cParticleManager::LoadJob(uintptr_t manager, uintptr_t) {
    cParticleManager* self = (cParticleManager*)manager;
    self->RunLoad();
    // Comes last and whatever RunLoad achieved: taking the lock here makes the pointers written
    // before it visible to the thread that reads the state, and a failed load still lets Load
    // finish.
    self->SetLoadState(STATE_LOADED);
}

void cParticleManager::RunLoad() {
    PDatabaseWriteLock lock(mDatabase, false);
    PDatabase* database = lock.get();
    if (database == nullptr) {
        VRDX::printf("Particles: no database to load into; effects show nothing\n");
        return;
    }
    for (int32_t i = 0; i < TEXTURE_COUNT; ++i) {
        char path[256];
        std::snprintf(path, sizeof(path), "file:ASSETS/GAMEDATA/PARTICLES/%s.DDS", TEXTURES[i]);
        PResult result = PE_NO_ERROR;
        mpTextures[i] = castTo<PTexture>(PFileParser::loadFile(path, database, &result));
        if (mpTextures[i] == nullptr) {
            VRDX::printf("Particles: the texture %s was not loaded: %s\n", path, PError::getErrorString(result));
        }
    }
    mpVertexProgram = LoadProgram(database, "vertexProgram", "QUADPARTICLERENDERVERT.CGV",
                                  PShaderProgramCode::KIND_VERTEX);
    mpPixelProgram = mpVertexProgram != nullptr ? LoadProgram(database, "pixelProgram", "PARTICLERENDERFRAG.CGF",
                                                              PShaderProgramCode::KIND_FRAGMENT)
                                                : nullptr;
    if (mpVertexProgram == nullptr || mpPixelProgram == nullptr) {
        return;
    }
    // Example with source 0.8 and alpha 0.5 over 0.3: BLEND_ALPHA gives 0.4 + 0.15 = 0.55,
    // BLEND_ADDITIVE 0.4 + 0.3 = 0.7, and BLEND_ONE_ONE 1.1, which a normalised target clamps to
    // 1.
    const uint32_t sources[] = {BLEND_SRC_ALPHA, BLEND_SRC_ALPHA, BLEND_ONE};
    const uint32_t destinations[] = {BLEND_ONE_MINUS_SRC_ALPHA, BLEND_ONE, BLEND_ONE};
    for (int32_t row = 0; row < EFFECT_COUNT; ++row) {
        PResult result = PE_NO_ERROR;
        char id[64];
        std::snprintf(id, sizeof(id), "particle_cgShaderGroup%d", (int)row);
        PShaderGroup* group = Extra::createShaderGroup(mpVertexProgram, mpPixelProgram, database, id, &result);
        if (group == nullptr) {
            VRDX::printf("Particles: effect %d has no shader group: %s\n", (int)row, PError::getErrorString(result));
            continue;
        }
        // Alpha blending depends on the drawing order, so the instances have to be sorted.
        group->setInstancesRequireSorting(true);
        PShaderGroupPass* pass = group->getPass(0);
        // Sprites leave the depth buffer alone, so one does not cut away another drawn behind it
        // later.
        pass->setDepthMask(false);
        pass->setBlend(true, sources[ROWS[row].blend], destinations[ROWS[row].blend]);
        pass->setAlphaTest(true, COMPARE_ALWAYS, 0.0f);
        pass->setPointSize(-1.0f);
        pass->setPointTexCoordMask(1);
        pass->setCullFace(CULL_CCW);
        // Alpha is not written, so the target's own alpha survives the blending.
        pass->setColorMask(true, true, true, false);
        std::snprintf(id, sizeof(id), "particle_shader%d", (int)row);
        // The owner destroys the material if a step below fails; release hands it to the table
        // once it is complete.
        POwner<PShaderInstance> material(database->createObject<PShaderInstance>(id, &result));
        if (material == nullptr || material->setShaderGroup(group) != PE_NO_ERROR) {
            continue;
        }
        if (PTexture* texture = mpTextures[ROWS[row].texture]) {
            (void)material->setParameterTexture("diffuse", texture);
        }
        (void)material->updateSortKey();
        mpMaterials[row] = material.release();
    }
}

int32_t cParticleManager::GetMaterialCount() const {
    int32_t count = 0;
    for (const PShaderInstance* material : mpMaterials) {
        count += material != nullptr ? 1 : 0;
    }
    return count;
}

// The range check also covers CreateEffect, which indexes the rows only after a non-null answer.
PShaderInstance* cParticleManager::GetMaterial(int32_t effect) const {
    return effect >= 0 && effect < EFFECT_COUNT ? mpMaterials[effect] : nullptr;
}

// Answers the manager's single record, never null: the next call overwrites it, so a caller must
// copy what it wants to keep. Without a material, root, modifier or node the record stays as
// constructed.
const cEffectInstance* cParticleManager::CreateEffect(int32_t effect, const PMatrix4& transform) {
    mRecord = cEffectInstance();
    PShaderInstance* material = GetMaterial(effect);
    if (material == nullptr) {
        return &mRecord;
    }
    const cEffectRow& row = ROWS[effect];
    const PParticleModifier* modifier =
        static_cast<const PParticleModifier*>(PParticleModifierMixin::find(PParticleModifierMixin::findByName(row.modifier)));
    const PModifier* chain[2] = {row.sort != nullptr ? PParticleSortModifierMixin::findByName(row.sort) : nullptr,
                                 &PParticleKernels::rotatedQuadExplode};
    // With a sort modifier the chain is sort, then quad kernel, count 2; without one the pointer
    // skips the empty first slot and the count is 1.
    const PModifier* const* modifiers = row.sort != nullptr ? chain : chain + 1;
    {
        PDatabaseWriteLock lock(mDatabase, false);
        PNode* root = Extra::getFirstRootNode(lock.get());
        if (root == nullptr || modifier == nullptr) {
            return &mRecord;
        }
        PResult result = PE_NO_ERROR;
        PVisibleParticleEmitterNode* node = Extra::createParticleEmitterNode(
            lock.get(), modifier, modifiers, row.sort != nullptr ? 2 : 1, 0, root, MAX_PARTICLES, PACKET_SIZE, material,
            &result);
        if (node == nullptr) {
            VRDX::printf("Particles: effect %d was not made: %s\n", (int)effect, PError::getErrorString(result));
            return &mRecord;
        }
        // Creation is given a root node as parent, but the node is taken out again at once, so the
        // emitter is not in the scene until something attaches it.
        cEffectPlacement::Init(&mRecord, PParticleEmitterNodeMixin::of(node), POSITION_ELEMENT, VELOCITY_ELEMENT);
        (void)root->removeChild(node);
    }
    cEffectPlacement::SetTransform(&mRecord, transform);
    // Rate 0 keeps a new instance quiet until its user sets a rate, as AddTimedEffect does.
    cEffectPlacement::SetEmissionRate(&mRecord, 0.0f);
    return &mRecord;
}

// An instance whose time is up: back to its pool, or, not pooled, its node destroyed.
void cParticleManager::Retire(cEffectInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    cEffectPlacement::SetEmissionRate(instance, 0.0f);
    if (instance->pool != nullptr) {
        instance->pool->Release(instance);
        return;
    }
    if (instance->emitter != nullptr) {
        PNode* node = instance->emitter->getNode();
        PDatabaseWriteLock lock(node->getDatabase()->getId(), false);
        if (PNode* parent = node->getParent()) {
            (void)parent->removeChild(node);
        }
        // Declared after the lock, so it is destroyed first: the node goes while the write lock is
        // still held.
        POwner<PNode> destroyed(node);
        instance->emitter = nullptr;
    }
}

// Takes the instance over in either case, listed or refused. Both times count from now: at clock
// 10 with lifetime 3 and emission 1, emission stops at 11 and the instance retires at 13, which
// leaves two seconds for its last particles to fade.
void cParticleManager::AddTimedEffect(cEffectInstance* instance, const PMatrix4& transform, float rate,
                                      float lifetime, float emissionDuration) {
    if (instance == nullptr) {
        return;
    }
    if (mTimedCount >= TIMED_CAPACITY) {
        // Each refusal is counted but only the first is reported, so a full list does not flood
        // the log.
        if (mRefused++ == 0) {
            VRDX::printf("Particles: the timed list is full (%d); an effect was refused\n", (int)TIMED_CAPACITY);
        }
        Retire(instance);
        return;
    }
    if (instance->emitter != nullptr) {
        cEffectPlacement::SetTransform(instance, transform);
        cEffectPlacement::SetEmissionRate(instance, rate);
    }
    instance->timed = 1;
    mpTimed[mTimedCount] = instance;
    mTimes[mTimedCount] = {mClock + lifetime, mClock + emissionDuration};
    ++mTimedCount;
}

void cParticleManager::UpdateTimedEffects(float dt) {
    mClock += dt;
    int32_t i = 0;
    while (i < mTimedCount) {
        if (mClock >= mTimes[i].end) {
            cEffectInstance* instance = mpTimed[i];
            --mTimedCount;
            // With entries A, B, C and A over, C moves to index 0 and the count becomes 2; the
            // last entry is simply copied onto itself before its slot is cleared.
            mpTimed[i] = mpTimed[mTimedCount];
            mTimes[i] = mTimes[mTimedCount];
            mpTimed[mTimedCount] = nullptr;
            // The entry is out of the list and unmarked before Retire passes the instance on,
            // since the pool may reuse it.
            instance->timed = 0;
            Retire(instance);
            continue;                           // the moved entry, at the same index
        }
        // Tested after the end, and true on each update from the stop to the end, so the rate is
        // set to 0 again each time.
        if (mClock >= mTimes[i].emissionStop) {
            cEffectPlacement::SetEmissionRate(mpTimed[i], 0.0f);
        }
        ++i;
    }
}
