#pragma once

#include <cstdint>

#include "engine/scene/math/PTransform3.h"
#include "engine/scene/math/PVector3.h"

class cCameraSystem;
class cCharacterModelsRole;
class cCollisionRole;
class cModelInstance;
class cModelPool;
class cPooledModel;
class cRenderList;
class cStreamedModel;
class cZombie;
class cZombieGameLink;

// What the zombies' model components work with: the pools the zombie manager fills, the render list, the
// movers' queries, the cameras (the super zombie's stomp shakes them), the game link (sounds), the world's
// front-end word (set while the background level behind the menus runs) and the game-wide count of live zombie
// models. The manager owns one and every record's two components point at it; any field may be null, and the
// work that needs it is skipped (an empty or missing pool gives no model).
struct cZombieModelContext {
    static constexpr int32_t HAT_COUNT = 8;

    cModelPool* characters = nullptr;           // asset 1, the zombie characters
    cModelPool* supers = nullptr;               // asset 71
    cModelPool* hats[HAT_COUNT] = {};           // accessory a = 1..8: asset a + 1
    cModelPool* secondHeads = nullptr;          // asset 105
    cModelPool* riotShields = nullptr;          // asset 10, the bin lid
    cModelPool* handItems = nullptr;            // asset 11
    cModelPool* teleporters = nullptr;          // asset 104
    cRenderList* renderList = nullptr;
    cCollisionRole* collision = nullptr;
    cCharacterModelsRole* characterModels = nullptr;    // the teleporter's animation
    cCameraSystem* cameras = nullptr;
    cZombieGameLink* game = nullptr;
    const uint8_t* frontEnd = nullptr;
    int32_t liveModels = 0;
};

/*
===============================================================================

    cZombieModelBase

    The operations every zombie model component answers, one virtual
    slot each, in this order (the zombie record calls them through the
    component that fits its kind):

         0 Reset                  1 Setup                2 Update
         3 Move                   4 ReleaseModels        5 (none)
         6 SetHeading             7 GetClipLength        8 SetDesiredSpeed
         9 GetAnimNetworkTime    10 GetMaxRunSpeed      11 GetPosition
        12 GetVelocity           13 SetPosition         14 SetMoving
        15 SetPushVelocity       16 SetSecondPushVelocity
        17 IsMoving              18 SetLocomotionMode   19 GetLocomotionMode
        20 SetPartsVisible

===============================================================================
*/
class cZombieModelBase {
public:
    virtual void Reset() = 0;
    // accessory 0..8 (0 none), the explosive belt and tough vest attachments, the health grade, the zombie kind.
    virtual bool Setup(int32_t accessory, bool belt, bool vest, int32_t grade, int32_t kind, cZombie* owner) = 0;
    virtual void Update(float dt) = 0;
    virtual void Move(float dt) = 0;
    virtual void ReleaseModels() = 0;
    virtual void NoOperation() {}
    virtual void SetHeading(float radians) = 0;
    virtual float GetClipLength(int32_t animation) const = 0;
    virtual void SetDesiredSpeed(float speed) = 0;
    virtual float GetAnimNetworkTime() const = 0;
    virtual float GetMaxRunSpeed() const = 0;
    virtual VRDX::PVector3& GetPosition() = 0;
    virtual VRDX::PVector3& GetVelocity() = 0;
    virtual void SetPosition(const VRDX::PVector3& position) = 0;
    virtual void SetMoving(bool moving) = 0;
    virtual void SetPushVelocity(float x, float y, float z) = 0;
    virtual void SetSecondPushVelocity(float x, float y, float z) = 0;
    virtual bool IsMoving() const = 0;
    virtual void SetLocomotionMode(int32_t mode) = 0;
    virtual int32_t GetLocomotionMode() const = 0;
    virtual void SetPartsVisible(bool shown, bool head, bool body, bool legs, bool belt, bool vest) = 0;

protected:
    cZombieModelBase() = default;
    cZombieModelBase(const cZombieModelBase&) = default;
    cZombieModelBase& operator=(const cZombieModelBase&) = default;
    ~cZombieModelBase() = default;
};

/*
===============================================================================

    cZombieModel

    The visible body of a zombie of every kind but SUPER: a character
    model instance from the zombie character pool with its accessory (a
    hat; the welder mask brings the bin lid, the pointed ears the
    hand-held item, the tiara the second head part), moved and turned
    each frame, lit from the level's light map, and its locomotion
    animation picked and paced from the speed it actually reached.

        Setup           draws r = 600 x random / 32767 once: idle 2
                        (r < 300) or 3, walk variant 0 (r < 200), 1
                        (r < 400) or 2 (0 in the front end); walk and run
                        by kind (RIOT 47/48, SCAREDYCAT 4/54, NOXIOUS
                        51/1, else 4/1, 21/22, 23/24 by variant); the
                        instance, its random skin, its scale by kind, the
                        accessory; the idle looping; Legs hidden
        Update          velocity from heading and desired speed; reached
                        speed u = distance from the previous position /
                        dt; run above the maximum walk speed, walk (or 45
                        when held below 80 %), idle (44 when blocked);
                        rate u / natural speed for clips 1, 4, 10, 12,
                        14, 21 to 24 and 35, else 1 (SyncAnimTime)
        Move            the sweep towards previous position + velocity x dt
        SetMoving(false) fades to the idle in 0.1 s
        ReleaseModels   everything back to its pool

    Appearance (the skins found by name in the character's asset
    database when it is assembled): SetRandomSkin (a third each skin A,
    skin B, default), SetBurntLook, SetDiseasedLook, StartTeleporter (the
    beam fades out over 2 s of the teleporter time) and StopTeleporter.

        cZombieModel model;
        model.Bind(&manager's context);
        model.Setup(6, false, false, ZOMBIE_GRADE_NORMAL, ZOMBIE_RIOT, zombie);
        ...each frame: model.SetHeading(h); model.SetDesiredSpeed(s); model.Move(dt); model.Update(dt);
        model.ReleaseModels();

    Main thread only.

===============================================================================
*/
class cZombieModel : public cZombieModelBase {
public:
    // The animations it chooses (lines of the zombie character's clip list).
    enum eAnimation : int32_t {
        ANIM_RUN = 1,
        ANIM_IDLE_A = 2,
        ANIM_IDLE_B = 3,
        ANIM_WALK = 4,
        ANIM_MODE_1 = 12,
        ANIM_MODE_2 = 14,
        ANIM_MODE_3 = 35,
        ANIM_BLOCKED = 44,
        ANIM_SLOWED = 45,
        ANIM_RIOT_WALK = 47,
        ANIM_RIOT_RUN = 48,
        ANIM_NOXIOUS_WALK = 51,
        ANIM_SCAREDYCAT_RUN = 54,
        ANIM_TREK_IDLE = 56,
    };
    // The accessories (the hat pools' order).
    enum eAccessory : int32_t {
        ACCESSORY_NONE = 0,
        ACCESSORY_FOOTBALL_HELMET = 1,
        ACCESSORY_BEANIE = 2,
        ACCESSORY_DREADLOCKS = 3,
        ACCESSORY_SAFETY_HELMET = 4,
        ACCESSORY_MILITARY_HELMET = 5,
        ACCESSORY_WELDER_MASK = 6,
        ACCESSORY_POINTED_EARS = 7,
        ACCESSORY_TIARA = 8,
    };
    enum eFlashChannel : int32_t { FLASH_RED = 0, FLASH_BLUE = 1, FLASH_ALL = 2 };
    static constexpr float UFO_UNSET = 50.0f;
    static constexpr float TINY_SPEED = 1.52587890625e-5f;     // 2^-16
    static constexpr float TELEPORTER_FADE_SECONDS = 2.0f;

    cZombieModel() = default;

    void Bind(cZombieModelContext* context) { mpContext = context; }
    cZombieModelContext* GetContext() const { return mpContext; }

    void Reset() override;
    bool Setup(int32_t accessory, bool belt, bool vest, int32_t grade, int32_t kind, cZombie* owner) override;
    void Update(float dt) override;
    void Move(float dt) override;
    void ReleaseModels() override;
    void SetHeading(float radians) override { mHeading = radians; }
    float GetClipLength(int32_t animation) const override;
    void SetDesiredSpeed(float speed) override { mDesiredSpeed = speed; }
    float GetAnimNetworkTime() const override;
    float GetMaxRunSpeed() const override { return mMaxRunSpeed; }
    VRDX::PVector3& GetPosition() override { return mPosition; }
    VRDX::PVector3& GetVelocity() override { return mVelocity; }
    void SetPosition(const VRDX::PVector3& position) override;
    void SetMoving(bool moving) override;
    void SetPushVelocity(float x, float y, float z) override { mPushVelocity = VRDX::PVector3(x, y, z); }
    void SetSecondPushVelocity(float x, float y, float z) override { mSecondPushVelocity = VRDX::PVector3(x, y, z); }
    bool IsMoving() const override { return mMoving != 0; }
    void SetLocomotionMode(int32_t mode) override;
    int32_t GetLocomotionMode() const override { return mLocomotionMode; }
    void SetPartsVisible(bool shown, bool head, bool body, bool legs, bool belt, bool vest) override;

    // The instance's, the accessory parts' fire amount and the teleporter's disintegration amount.
    void SetFireAmount(float amount);
    // The flash added to the ambient colour, decaying by dt a second.
    void Flash(float amount, int32_t channel);
    // The flash on the channel it already has.
    void SetFlashAmount(float amount) { mFlashAmount = amount; }
    // The next update lights the body blue once.
    void TintOnce() { mTint = 1; }
    // The instance and every part it carries into the render list, or out of it (nothing without a list).
    void AddToRenderList();
    void RemoveFromRenderList();

    // Appearance.
    void SetRandomSkin();
    void SetBurntLook();
    void SetDiseasedLook();
    void StartTeleporter(const VRDX::PVector3& position);
    void StopTeleporter();

    // A body given by hand instead of the pool's (a test's own character); Setup and ReleaseModels replace it.
    void SetInstance(cModelInstance* instance) { mpInstance = instance; }
    // The same for the accessory, the body's second instance (given back before ReleaseModels).
    void SetAccessoryInstance(cModelInstance* accessory) { mpAccessory = accessory; }

    // Reading.
    cModelInstance* GetInstance() const { return mpInstance; }
    cModelInstance* GetAccessory() const { return mpAccessory; }
    const VRDX::PVector3& GetPushVelocity() const { return mPushVelocity; }
    cPooledModel* GetRiotShield() const { return mpRiotShield; }
    cPooledModel* GetHandItem() const { return mpHandItem; }
    cStreamedModel* GetTeleporter() const { return mpTeleporter; }
    cPooledModel* GetSecondHead() const { return mpSecondHead; }
    float GetRate() const { return mRate; }
    float GetHeading() const { return mHeading; }
    float GetDesiredSpeed() const { return mDesiredSpeed; }
    const VRDX::PVector3& GetPreviousPosition() const { return mPrevious; }
    const VRDX::PTransform3& GetWorldTransform() const { return mWorld; }
    float GetScale() const { return mScale; }
    int32_t GetKind() const { return mKind; }
    int32_t GetAccessoryNumber() const { return mAccessoryNumber; }
    int32_t GetWalkAnimation() const { return mWalkAnimation; }
    int32_t GetRunAnimation() const { return mRunAnimation; }
    // The run clip a SCAREDYCAT swaps while it flees.
    void SetRunAnimation(int32_t id) { mRunAnimation = id; }
    int32_t GetIdleAnimation() const { return mIdleAnimation; }
    int32_t GetCurrentAnimation() const { return mCurrentAnimation; }
    float GetTeleporterTime() const { return mTeleporterTime; }
    float GetFlashAmount() const { return mFlashAmount; }
    cZombie* GetOwner() const { return mpOwner; }

protected:
    // The world transform from the local rows turned by the heading, at the position, handed to the instance.
    void PlaceInstance();
    // The level's light at the position plus the ambient; the flash on its channel.
    void Light(float ambientR, float ambientG, float ambientB, int32_t channel, bool tint);
    // The context's front-end word, or the game link's answer where there is no word.
    bool IsFrontEnd() const;
    void ChangeAnimation(int32_t animation, float fadeOut);
    void CountLiveModel(int32_t step);

    cZombieModelContext* mpContext = nullptr;
    cModelInstance* mpInstance = nullptr;
    cModelInstance* mpAccessory = nullptr;
    cPooledModel* mpRiotShield = nullptr;
    cPooledModel* mpHandItem = nullptr;
    cStreamedModel* mpTeleporter = nullptr;
    cPooledModel* mpSecondHead = nullptr;
    uint8_t mTint = 0;
    float mRate = 1.0f;
    float mRateCopy = 1.0f;
    VRDX::PVector3 mPosition = VRDX::PVector3(0.0f);
    VRDX::PVector3 mVelocity = VRDX::PVector3(0.0f);
    float mHeading = 0.0f;
    float mDesiredSpeed = 0.0f;
    VRDX::PTransform3 mLocal = VRDX::PTransform3::identity();   // rotation and scale; translation: previous position
    VRDX::PVector3 mPrevious = VRDX::PVector3(0.0f);
    VRDX::PTransform3 mWorld = VRDX::PTransform3::identity();
    uint8_t mMoving = 0;
    VRDX::PVector3 mPushVelocity = VRDX::PVector3(0.0f);
    VRDX::PVector3 mSecondPushVelocity = VRDX::PVector3(0.0f);
    float mFlashAmount = 0.0f;
    int32_t mFlashChannel = FLASH_RED;
    int32_t mKind = 0;
    float mMaxRunSpeed = 0.0f;
    float mMaxWalkSpeed = 0.0f;
    float mMinWalkSpeed = 0.0f;
    int32_t mAccessoryNumber = ACCESSORY_NONE;
    int32_t mLocomotionMode = 0;
    int32_t mWalkAnimation = ANIM_WALK;
    int32_t mRunAnimation = ANIM_RUN;
    int32_t mIdleAnimation = ANIM_IDLE_A;
    int32_t mIdleCopy = ANIM_IDLE_A;
    int32_t mCurrentAnimation = ANIM_IDLE_A;
    float mTeleporterTime = 0.0f;
    cZombie* mpOwner = nullptr;
    float mUfoOffsetZ = UFO_UNSET;
    float mUfoOffsetX = UFO_UNSET;
    float mScale = 1.0f;
};
