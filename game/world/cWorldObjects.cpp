/*
 * Connects the world roles the game core calls to the managers that do the work, mostly by thin
 * forwarding. Bind stores the game's pointers first, because Answer and BindProps both read them
 * back when they build the managers' own bindings. Answer then fills a role record with this
 * object, its managers and the small system adapters, and BindProps completes what depended on the
 * finished record. After that, calls arrive either through a role or through a system's load, and
 * the movers' queries pass on to free functions that take the world's level. Missing resources or
 * a missing world are handled case by case, usually with a neutral answer.
 */
#include "game/world/cWorldObjects.h"

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/scene/math/PMatrix4.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/world/cWorld.h"
#include "game/world/collision/cGridQueries.h"
#include "game/core/assets/cEffectPlacement.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "toolkit/Game/Framework/Utilities/Steam/cSteamAchievements.h"

using namespace VRDX;

namespace {

constexpr int32_t BLOOD_ACHIEVEMENT = 0;

// The axes are the identity, so the matrix moves without turning or scaling. AddTimedEffect needs
// it because its role call carries just a position, while the particle manager takes a full
// transform.
PMatrix4 Translation(const PVector3& position) {
    return PMatrix4::fromAxesAndTranslation(PVector3(1.0f, 0.0f, 0.0f), PVector3(0.0f, 1.0f, 0.0f),
                                            PVector3(0.0f, 0.0f, 1.0f), position);
}

} // namespace

// Must run before Answer and BindProps. The struct is copied but its pointers are kept, so what
// they point to has to outlive this object's use of them.
void cWorldObjects::Bind(const cBinding& binding) {
    mBinding = binding;
    // The decal manager gets this object as its cDecalWorld, through which it can ask for the
    // decal switch, the light colour and the level kind, and report a wrapped blood ring. The base
    // is private, so the conversion works only from inside the class.
    mDecals.Bind(this);
    // Fire and weather.
    mSounds.Bind(binding.sound);
    cWeather::cBinding weather;
    weather.sounds = &mSounds;
    weather.tint = binding.tint;
    weather.renderList = binding.renderList;
    // The camera system belongs to the world, so without a world the weather is bound with null
    // cameras.
    weather.cameras = binding.world != nullptr ? &binding.world->GetCameras() : nullptr;
    // The weather's models come from the prop manager's rain and blossom pools, made by its level load.
    weather.pools[cWeather::KIND_RAIN] = &mProps.GetModelPool(cPropManager::POOL_RAIN);
    weather.pools[cWeather::KIND_BLOSSOMS] = &mProps.GetModelPool(cPropManager::POOL_BLOSSOMS);
    mWeather.Bind(weather);
}

// Reads the record as well as writing it: roster, zombies and weapons are taken as they stand at
// this call, so roster and zombies have to be filled in beforehand. Fields not assigned here keep
// their values.
void cWorldObjects::Answer(cRoles& roles) {
    roles.decals = this;
    roles.effects = this;
    roles.postEffects = this;
    roles.collision = this;
    roles.props = &mPropSeam;
    // A copy of the pointer. If the record's zombie role is replaced later, SweepMoveZombie goes
    // on using this one until Answer runs again.
    mpZombies = roles.zombies;
    // Fire and weather: the fires listen from the record's player 0 and set its zombies alight.
    cFireManager::cBinding fires;
    fires.level = mBinding.world != nullptr ? &mBinding.world->GetLevel() : nullptr;
    fires.cameras = mBinding.world != nullptr ? &mBinding.world->GetCameras() : nullptr;
    fires.roster = roles.roster;
    fires.zombies = roles.zombies;
    fires.sounds = &mSounds;
    fires.listener = mBinding.listener;
    fires.quitting = mBinding.quitting;
    mFires.Bind(fires);
    roles.fires = &mFires;
    roles.weather = &mWeather;
    // Giblets and the player light: the light follows the record's players and is warmed by the fires.
    cPlayerLights::cBinding lights;
    lights.roster = roles.roster;
    // May still be null here; BindProps replaces it. Calling Answer again after BindProps builds a
    // new binding and puts this record's value back.
    lights.weapons = roles.weapons;
    lights.fires = &mFires;
    lights.enabled = mBinding.dynamicLights;
    lights.playersMode = mBinding.playersMode;
    mLights.Bind(lights);
    roles.gibs = &mGibs;
    roles.pickups = &mPickups;
    // The managers that live in a level, as the world's systems.
    roles.systems.props = &mProps;
    roles.systems.fires = &mFires;
    roles.systems.gibs = &mGibs;
    // An adapter is registered here in place of the manager, because the manager's load takes a
    // database and not a script node. The adapter holds a reference to this object and forwards to
    // mLights; the decal, particle and post-processing systems work the same way.
    roles.systems.playerLights = &mLightSystem;
    roles.systems.pickups = &mPickups;
    // The game-wide ones, which the game and its global scene drive.
    roles.systems.decals = &mDecalSystem;
    roles.systems.particles = &mParticleSystem;
    roles.systems.postChain = &mPostSystem;
}

// Call after Bind, whose world and giblets switch are read here, and after Answer, whose light
// binding is amended below.
void cWorldObjects::BindProps(const cPropBinding& binding) {
    mProps.Bind(binding);
    // The giblets' pools are made like the props' (the same context); their pieces sweep and bleed through
    // this object's collision and decals.
    cGibManager::cBinding gibs;
    gibs.models = binding.models;
    gibs.collision = this;
    gibs.decals = this;
    gibs.level = mBinding.world != nullptr ? &mBinding.world->GetLevel() : nullptr;
    gibs.enabled = mBinding.giblets;
    mGibs.Bind(gibs);
    // The player light asks the finished record's weapons for the current weapon (the record Answer saw may
    // not hold them yet).
    if (binding.roles.weapons != nullptr) {
        // Starts from the binding Answer made and changes one field, so the roster, fires and
        // switches set there survive the second Bind. A fresh cBinding would lose them.
        cPlayerLights::cBinding lights = mLights.GetBinding();
        lights.weapons = binding.roles.weapons;
        mLights.Bind(lights);
    }
}

bool cWorldObjects::cLightSystem::LoadSystemAssets(const cScriptNode&) {
    const cBinding& binding = mOwner.mBinding;
    // The database is named by a handle here, and 0 is passed when there are no resources.
    return mOwner.mLights.Load(binding.resources != nullptr ? binding.resources->GetDatabase() : 0);
}

// Decals.

void cWorldObjects::ClearDecals(int32_t kind, int32_t ring) { mDecals.ClearDecals(ring != 0 ? ring : kind); }

// The centre moves only when the manager returns a decal. If it returns null, IsInZombiePen keeps
// testing around the previous centre. The integer argument is ignored.
void cWorldObjects::AddZombiePen(const PVector3& position, int32_t) {
    if (mDecals.AddZombiePen(position, 0.0f, 0.0f) != nullptr) {
        mPenCentre = position;
    }
}

void cWorldObjects::AddBloodDecal(const PVector3& position, float fadeTime, float fadeDuration, int32_t) {
    (void)mDecals.AddBloodDecal(position, fadeTime, fadeDuration);
}

void cWorldObjects::AddScorchMark(const PVector3& position, float fadeTime, float fadeDuration) {
    (void)mDecals.AddScorchMark(position, fadeTime, fadeDuration);
}

cDecal* cWorldObjects::AddPlayerRing(int32_t player, const PVector3& position) {
    return mDecals.AddPlayerRing(player, position);
}

void cWorldObjects::ReturnPlayerRing(cDecal* ring) { mDecals.ReturnPlayerRing(ring); }

// Splits the manager's answer in two: the first decal is returned and the ring's count goes out
// through the reference.
cDecal* cWorldObjects::GetRing(int32_t ring, int32_t& count) {
    const cDecalManager::cRing found = mDecals.GetRing(ring);
    count = found.count;
    return found.first;
}

// Tests an axis-aligned box on x and z; height is ignored. The pen size is used as half extents
// and the edges are outside: with centre.x 10 and half.x 3, an x of 12.9 passes while 7 and 13 do
// not.
bool cWorldObjects::IsInZombiePen(const PVector3& position) {
    // With decals switched off the box is centred on the world origin, whatever centre was stored.
    // The origin is also the stored centre until a pen is first placed.
    const PVector3 centre = AreDecalsOn() ? mPenCentre : PVector3(0.0f);
    const PVector3 half = mDecals.GetZombiePenSize();
    return centre.x - half.x < position.x && position.x < centre.x + half.x && centre.z - half.z < position.z &&
           position.z < centre.z + half.z;
}

cDecal* cWorldObjects::AddShadowDecal(const PVector3& position) { return mDecals.AddShadowDecal(position, 0); }

void cWorldObjects::SetDecalNodeEnabled(cDecal* decal, bool enabled) { mDecals.SetDecalNodeEnabled(decal, enabled); }

void cWorldObjects::PlaceDecal(cDecal* decal, const PVector3& position, float scale) {
    mDecals.PlaceDecal(decal, position, scale);
}

bool cWorldObjects::cDecalSystem::LoadSystemAssets(const cScriptNode&) {
    const cGlobalResources* resources = mOwner.mBinding.resources;
    // The manager loads from a database pointer, so the handle is resolved first. Without
    // resources this answers false and starts no load.
    return resources != nullptr && mOwner.mDecals.Load(PLinkResolver::findDatabase(resources->GetDatabase()));
}

// The switch is read through its pointer on every call, so a changed setting counts from the next
// call without a new Bind.
bool cWorldObjects::AreDecalsOn() { return mBinding.decals == nullptr || *mBinding.decals != 0; }

PVector3 cWorldObjects::GetLightColour(const PVector3& position) {
    // Without a world the answer is black.
    return mBinding.world != nullptr ? mBinding.world->GetLevel().SampleLightColour(position) : PVector3(0.0f);
}

int32_t cWorldObjects::GetLevelKind() { return mBinding.levelKind != nullptr ? *mBinding.levelKind : 0; }

void cWorldObjects::OnBloodRingWrapped() {
    if (mBinding.achievements != nullptr) {
        // Set before the check, so that the achievement is tested with the flag already in place.
        mBinding.achievements->SetPaintFlag(true);
        mBinding.achievements->CheckAchievement(BLOOD_ACHIEVEMENT);
    }
}

// Particle effects.

bool cWorldObjects::cParticleSystem::LoadSystemAssets(const cScriptNode&) {
    cParticleManager& particles = mOwner.mParticles;
    const cBinding& binding = mOwner.mBinding;
    // The load is called repeatedly until it answers true, so Init is limited to the first state;
    // later calls go straight on to the next load step.
    if (particles.GetLoadState() == cParticleManager::STATE_NOT_STARTED) {
        particles.Init(binding.ioThread != nullptr ? binding.ioThread->GetLock() : nullptr, binding.ioThread);
    }
    if (binding.resources == nullptr) {
        return true;                            // no scene to make effects in: nothing to wait for
    }
    particles.SetRenderInterface(binding.resources->GetRenderInterface());
    return particles.Load(binding.resources->GetDatabase());
}

cEffectInstance* cWorldObjects::CreateEffect(int32_t effect, const PMatrix4& transform, float) {
    // There is a single slot for the answer. The next call overwrites it, so a caller that keeps
    // the pointer would see the newer effect. The float argument is ignored.
    mCreated = *mParticles.CreateEffect(effect, transform);
    return &mCreated;
}

void cWorldObjects::AddTimedEffect(cEffectInstance* instance, const PVector3& position, float rate, float lifetime,
                                   float emissionDuration) {
    mParticles.AddTimedEffect(instance, Translation(position), rate, lifetime, emissionDuration);
}

int32_t cWorldObjects::Start(cAttachedEffects* effects, int32_t effect, const PVector3& offset, int32_t bone,
                             const void* placement, const PVector3& axis, bool flag, float value) {
    // Only whether placement is null matters; what it points to is never read.
    return mAttached.Start(effects, effect, offset.x, offset.y, offset.z, bone, placement != nullptr, axis, flag,
                           value);
}

void cWorldObjects::UpdateAttached(cAttachedEffects* effects, float dt) { mAttached.Update(effects, dt); }


void cWorldObjects::ReleaseSlot(cAttachedEffects* effects, int32_t slot) { mAttached.ReleaseSlot(effects, slot); }

bool cWorldObjects::StopAllAttached(cAttachedEffects* effects) { return mAttached.StopAll(effects); }

bool cWorldObjects::SpawnOriented(int32_t effect, const PVector3& position, const PVector3& direction, float rate,
                                  float lifetime, float emissionDuration) {
    // SpawnAt reports just success or failure, so the instance it is about to use is peeked at
    // first. Nothing may take from the pool between the two calls, or the wrong instance would be
    // turned.
    cEffectPool* pool = mAttached.GetSharedPool(effect);
    cEffectInstance* next = pool != nullptr ? pool->PeekNext() : nullptr;
    // A missing pool leaves next null, so the first test also protects the call through pool. No
    // pool, no instance and a refused spawn all answer false.
    if (next == nullptr || !pool->SpawnAt(position, rate, lifetime, emissionDuration)) {
        return false;
    }
    // SpawnAt was given no direction, so the transform is replaced afterwards with one that faces
    // along it at the same position.
    cEffectPlacement::SetTransform(next, cAttachedEffectRunner::Oriented(position, direction));
    return true;
}

// The post-processing chain.

void cWorldObjects::PostEffectsRender() {
    if (mBinding.resources != nullptr) {
        mPostEffects.SetRenderInterface(mBinding.resources->GetRenderInterface());
    }
    mPostEffects.Render();
}

// The chain's targets take the render interface's viewport size (0 x 0 without one).
bool cWorldObjects::cPostSystem::LoadSystemAssets(const cScriptNode&) {
    const cGlobalResources* resources = mOwner.mBinding.resources;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowSize = 0;
    if (resources != nullptr && resources->GetRenderInterface() != nullptr) {
        (void)resources->GetRenderInterface()->getViewportSize(&width, &height, &rowSize);
    }
    PDatabase* database = resources != nullptr ? PLinkResolver::findDatabase(resources->GetDatabase()) : nullptr;
    (void)mOwner.mPostEffects.Load(database, (int32_t)width, (int32_t)height);
    // Answers true whatever the chain's load returned, so loading moves on even if the chain did
    // not load; PostEffectsBeginScene asks CanCompose for that reason.
    return true;
}

// The scene is drawn off screen into the chain's scene target, once the chain is loaded and can compose it.
void cWorldObjects::PostEffectsBeginScene() {
    if (mBinding.resources != nullptr && mPostEffects.CanCompose()) {
        mPostEffects.SetRenderInterface(mBinding.resources->GetRenderInterface());
    }
}

// Collision queries, over the world's level (off its grid, or before it is loaded, everything moves freely).

bool cWorldObjects::SlideMove(PVector3& position, const PVector3& target, float radius) {
    // Position is both input and result. Without a world the mover lands exactly on its target and
    // false is returned; the other movers below do the same.
    if (mBinding.world == nullptr) {
        position = target;
        return false;
    }
    // The leading :: is needed: inside the class the plain name finds this member and hides the
    // free function.
    return ::SlideMove(mBinding.world->GetLevel(), position, target, radius);
}

bool cWorldObjects::SweepMovePlayer(PVector3& position, const PVector3& target) {
    if (mBinding.world == nullptr) {
        position = target;
        return false;
    }
    return ::SweepMovePlayer(mBinding.world->GetLevel(), position, target);
}

bool cWorldObjects::SweepMoveZombie(cZombie* mover, PVector3& position, const PVector3& target) {
    if (mBinding.world == nullptr) {
        position = target;
        return false;
    }
    // Takes the zombie role stored by Answer, which is null until then, along with the zombie that
    // is moving.
    return ::SweepMoveZombie(mBinding.world->GetLevel(), mpZombies, mover, position, target);
}

// Despite its name this also writes position: without a world it is set to the target.
bool cWorldObjects::SegmentHitsShapes(PVector3& position, const PVector3& target, float radius) {
    if (mBinding.world == nullptr) {
        position = target;
        return false;
    }
    return ::SegmentHitsShapes(mBinding.world->GetLevel(), position, target, radius);
}

bool cWorldObjects::SweepMoveGib(PVector3& position, const PVector3& target, float radius) {
    if (mBinding.world == nullptr) {
        position = target;
        return false;
    }
    return ::SweepMoveGib(mBinding.world->GetLevel(), position, target, radius);
}

cPoolHandle<cEntity> cWorldObjects::FindKickable(const PVector3& position, float radius) {
    // Without a world the result is a default-made, empty handle.
    return mBinding.world != nullptr ? ::FindKickable(mBinding.world->GetLevel(), position, radius)
                                     : cPoolHandle<cEntity>();
}
