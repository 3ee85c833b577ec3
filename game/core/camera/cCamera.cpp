/*
 * Turns player positions into camera transforms, one behaviour per class. The follow camera eases
 * towards a point behind its target in Update, adds shake, limits the result to the grid and then
 * writes it with the stored base rotation. The midpoint cameras inherit that Update but overwrite
 * its result in Frame, so Frame has to come after Update. The orbit camera builds its own axes and
 * runs on its own elapsed time, which the call for player 0 advances. Players, level and settings
 * are reached through the bound camera system's context, and missing parts of it lead to defaults
 * or an unchanged view.
 */
#include "game/core/camera/cCamera.h"

#include <cmath>

#include "game/core/camera/cCameraSystem.h"
#include "game/core/entity/cEntity.h"
#include "game/core/level/cLevel.h"
#include "game/core/services/cHudMessages.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/core/services/cWorldRoles.h"
#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/vocabulary/cGameSettings.h"
#include "game/core/vocabulary/cScreenMessages.h"

using VRDX::PVector3;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float APPROACH_RATE = 3.0f;          // per second
constexpr float BEHIND = 23.0f;                // the follow view's distance behind its focus, along z
constexpr float START_HEIGHT = 16.0f;
constexpr float MIDPOINT_BEHIND = 15.0f;
constexpr float HEIGHT_OFFSET = 4.0f;          // y = distance - 4
constexpr float SHAKE_SCALE = 0.05f;
constexpr float ROLL_SHAKE = 2.0f;             // the view rolls only above this shake
// About 0.049 radians for each unit of shake above ROLL_SHAKE: a shake of 4 rolls the view by at
// most 2 x 0.049 = 0.098 radians.
constexpr float ROLL_SCALE = PI * 0.5f * 0.03125f;

// The grid's extent along x and z; an empty grid when the context has no level.
struct cGridBounds {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    // Matches what BoundsOf computes for an origin of zero and no columns: 0 + 1 + (1 - 1) x 0.5 =
    // 1.
    float centreX = 1.0f;
    float centreZ = 0.0f;
};

// With origin.x = 0 and maxX = 40, centreX is 0 + 1 + (41 - 1) x 0.5 = 21.
cGridBounds BoundsOf(const cLevel* level) {
    cGridBounds bounds;
    if (level == nullptr) {
        return bounds;
    }
    const PVector3& origin = level->GetOrigin();
    const float columns = (float)level->GetColumns();
    const float rows = (float)level->GetRows();
    bounds.minX = origin.x;
    bounds.maxX = origin.x + cLevel::CELL_SIZE * columns;
    bounds.minZ = origin.z;
    bounds.maxZ = origin.z + cLevel::CELL_SIZE * rows;
    // Halfway between the first and the last cell centre along x; along z the grid's base height stands in.
    bounds.centreX = origin.x + 1.0f + ((bounds.maxX + 1.0f) - (origin.x + 1.0f)) * 0.5f;
    bounds.centreZ = origin.y;
    return bounds;
}

// The rotation rows turned about the view's own z axis by angle.
void Roll(cCameraTransform* transform, float angle) {
    const float c = cosf(angle);
    const float s = sinf(angle);
    // Both rows are copied first because the second result still needs the old x row after axis[0]
    // has been overwritten.
    const PVector3 x = transform->axis[0];
    const PVector3 y = transform->axis[1];
    transform->axis[0] = x * c + y * s;
    transform->axis[1] = y * c - x * s;
}

} // namespace

bool cCamera::Start(cCameraTransform*, cCameraTransform*) { return true; }

bool cCamera::Update(float, cCameraTransform*, int32_t) { return true; }

bool cCamera::Frame(cCameraTransform*) { return true; }

void cCamera::SetTransform(const cCameraTransform& transform, bool fixedTarget) {
    // The position row doubles as the target: in state 1 GetTarget answers it instead of a
    // player's position.
    mBase = transform;
    mState = fixedTarget ? 1 : 0;
}

bool cFixedDistanceCamera::Reset() {
    mDistance = DEFAULT_DISTANCE;
    mState = 0;
    return true;
}

// Zero margins switch the grid limits off until Start reads the tweakables. The shake is not
// touched here; Start clears it.
bool cFollowCamera::Reset() {
    mDistance = DEFAULT_DISTANCE;
    mState = 0;
    mRunningTime = 0.0f;
    mFollowPercentage = 80.0f;
    for (float& margin : mMargins) {
        margin = 0.0f;
    }
    return true;
}

// Returns to following the players. ActivateMode calls this on a mode that was active, so a fixed
// target has to be set after the activation to last.
bool cFollowCamera::Deactivate() {
    mState = 0;
    return true;
}

// The decay is fixed at the moment of the add, so the shake falls in a straight line and reaches
// zero after 2 seconds of accumulated dt. Adding 4 to a remaining 2 gives a shake of 6 and a decay
// of 3 per second.
void cFollowCamera::AddShake(float amount) {
    mShake += amount;
    mShakeDecay = mShake * 0.5f;
}

// The fixed target is checked first, so that state works without a system or roster. Otherwise a
// player the roster returns must have a state and an entity. On false, the target is left
// unwritten.
bool cFollowCamera::GetTarget(int32_t player, PVector3* target) const {
    if (mState != 0) {
        *target = mBase.position;
        return true;
    }
    const cCameraContext* context = mpSystem != nullptr ? &mpSystem->GetContext() : nullptr;
    if (context == nullptr || context->roster == nullptr) {
        return false;
    }
    cPlayer* record = context->roster->GetPlayer(player);
    if (record == nullptr) {
        return false;
    }
    *target = context->roster->GetPlayerState(record)->entity->GetPosition();
    return true;
}

// Jumps straight to the follow point with no easing, using the tweakable's own percentage rather
// than mFollowPercentage. With a grid centre at x = 21, a target at x = 31 and a setting of 80, x
// becomes 21 + 0.8 x 10 = 29. START_HEIGHT equals the default distance of 20 less 4, so the first
// Update does not make the height jump.
void cFollowCamera::Place(cCameraTransform* transform, int32_t player) {
    PVector3 target;
    if (transform == nullptr || !GetTarget(player, &target)) {
        return;
    }
    const cGridBounds grid = BoundsOf(mpSystem != nullptr ? mpSystem->GetContext().level : nullptr);
    const float f = (float)tweak::iCameraPlayerFollowAmmount.GetInt() / 100.0f;
    const float x = grid.centreX + f * (target.x - grid.centreX);
    const float z = grid.centreZ + f * (target.z - grid.centreZ);
    for (int i = 0; i < 3; ++i) {
        transform->axis[i] = mBase.axis[i];
    }
    transform->position = PVector3(x, START_HEIGHT, z + BEHIND);
}

bool cFollowCamera::Start(cCameraTransform* first, cCameraTransform* second) {
    // The margins are read here and nowhere else in the class, so a changed tweakable takes effect
    // at the next Start. Clamp relies on this order of the four entries.
    mMargins[0] = tweak::fCameraBoundaryLeft.GetFloat();
    mMargins[1] = tweak::fCameraBoundaryRight.GetFloat();
    mMargins[2] = tweak::fCameraBoundaryTop.GetFloat();
    mMargins[3] = tweak::fCameraBoundaryBottom.GetFloat();
    mShake = 0.0f;
    Place(first, 0);
    if (second != nullptr && mpSystem != nullptr && mpSystem->IsTwoPlayer()) {
        Place(second, 1);
    }
    return true;
}

// Applies the move and sets the height from the distance; move.y is ignored. A step past a limit
// is undone for that axis alone, so the camera can still slide along the edge.
PVector3 cFollowCamera::Clamp(const PVector3& previous, const PVector3& move) const {
    PVector3 position(previous.x + move.x, mDistance - HEIGHT_OFFSET, previous.z + move.z);
    if (mFollowPercentage <= 80.0f || mpSystem == nullptr || !mpSystem->IsTwoPlayer()) {
        return position;
    }
    const cGridBounds grid = BoundsOf(mpSystem->GetContext().level);
    const float left = mMargins[0];
    const float right = mMargins[1];
    const float top = mMargins[2];
    const float bottom = mMargins[3];
    // The camera keeps its previous x rather than snapping to the limit. With minX = 0 and a left
    // margin of 5 the limit is 6: from 6.2, a move of -0.5 would reach 5.7, so x stays at 6.2.
    if ((left != 0.0f && position.x < grid.minX + 1.0f + left) ||
        (right != 0.0f && position.x > grid.maxX + 1.0f - right)) {
        position.x = previous.x;
    }
    if ((top != 0.0f && position.z < grid.minZ + 1.0f + top) ||
        (bottom != 0.0f && position.z > grid.maxZ + 1.0f + bottom)) {
        position.z = previous.z;
    }
    return position;
}

bool cFollowCamera::Update(float dt, cCameraTransform* transform, int32_t player) {
    const bool twoPlayers = mpSystem != nullptr && mpSystem->IsTwoPlayer();
    const cCameraContext* context = mpSystem != nullptr ? &mpSystem->GetContext() : nullptr;
    const int32_t gameMode =
        context != nullptr && context->settings != nullptr ? context->settings->gameMode : GAME_MODE_FREE;
    const bool near = tweak::iCameraPlayerFollowAmmount.GetInt() <= 80 || gameMode == GAME_MODE_DEFENCE;
    // The tweakable selects between two values here and is not used as the percentage itself. With
    // one player, 60 gives 80 and 90 gives 100, unless defence mode forces 80; two players get
    // 100, which also lets Clamp apply the margins.
    mFollowPercentage = near && !twoPlayers ? 80.0f : 100.0f;
    cCameraSystem* world = context != nullptr && context->worldCameras != nullptr ? context->worldCameras : mpSystem;
    if (world != nullptr) {
        // Done before the target check, so the distance is restored even when there is nobody to
        // follow. For modes of that system Clamp then yields y = 20 - 4 = 16.
        world->SetFloatOnAll(DEFAULT_DISTANCE);
    }

    PVector3 target;
    if (transform == nullptr || !GetTarget(player, &target)) {
        return true;                            // nothing to follow: the view stays
    }
    const cGridBounds grid = BoundsOf(context != nullptr ? context->level : nullptr);
    const float f = mFollowPercentage / 100.0f;
    const float desiredX = grid.centreX + f * (target.x - grid.centreX);
    const float desiredZ = grid.centreZ + f * (target.z - grid.centreZ) + BEHIND;
    const PVector3 previous = transform->position;
    // Covers the fraction 3 x dt of the remaining way: 10 units off with dt = 0.05 moves 1.5
    // units. The approach stays smooth while dt is below a third of a second; beyond that the step
    // overshoots.
    PVector3 move(dt * (desiredX - previous.x) * APPROACH_RATE, 0.0f, dt * (desiredZ - previous.z) * APPROACH_RATE);

    if (mpSystem != nullptr) {
        mpSystem->AdvanceClock(dt);
    }
    mRunningTime += dt;
    // The roll runs on the system's clock, while the shake offsets below use this camera's own
    // running time.
    const float clock = mpSystem != nullptr ? mpSystem->GetClock() : mRunningTime;

    // The decay comes before the use, and a result below zero is cut to 0 so that the offsets
    // vanish instead of growing again with the opposite sign.
    mShake -= mShakeDecay * dt;
    if (mShake <= 0.0f) {
        mShake = 0.0f;
    } else {
        // Different frequencies keep x and z from swinging in step. A shake of 4 moves each by at
        // most 0.2. Because the offsets go into the move, Clamp limits them too.
        move.x += mShake * SHAKE_SCALE * sinf(mRunningTime * 50.0f);
        move.z += mShake * SHAKE_SCALE * sinf(mRunningTime * 43.0f);
    }

    const PVector3 position = Clamp(previous, move);
    // The axes are reloaded from the base on each call, so the roll below starts from a level view
    // and does not add up over frames.
    for (int i = 0; i < 3; ++i) {
        transform->axis[i] = mBase.axis[i];
    }
    // Only the part above the threshold counts, so the roll grows from zero and does not jump in
    // when the shake passes 2.
    if (mShake > ROLL_SHAKE) {
        Roll(transform, sinf(clock * 30.0f) * (mShake - ROLL_SHAKE) * ROLL_SCALE);
    }
    transform->position = position;
    return true;
}

// Dividing by the number of players found lets a lone player be the midpoint. Players at (2, 0, 0)
// and (6, 0, 4) give (4, 0, 2); with none, the output is not written.
bool cMidpointCamera::GetMidpoint(PVector3* midpoint) const {
    const cCameraContext* context = mpSystem != nullptr ? &mpSystem->GetContext() : nullptr;
    if (context == nullptr || context->roster == nullptr) {
        return false;
    }
    PVector3 sum(0.0f);
    int count = 0;
    for (int32_t i = 0; i < 2; ++i) {
        cPlayer* player = context->roster->GetPlayer(i);
        if (player != nullptr) {
            sum += context->roster->GetPlayerState(player)->entity->GetPosition();
            ++count;
        }
    }
    if (count == 0) {
        return false;
    }
    *midpoint = sum * (1.0f / (float)count);
    return true;
}

// Places the view directly, without easing or grid limits; the default distance of 20 gives a
// height of 16.
void cMidpointCamera::PlaceAtMidpoint(cCameraTransform* transform, const PVector3& midpoint) const {
    for (int i = 0; i < 3; ++i) {
        transform->axis[i] = mBase.axis[i];
    }
    transform->position = PVector3(midpoint.x, mDistance - HEIGHT_OFFSET, midpoint.z + MIDPOINT_BEHIND);
}

// Replaces the axes and the position that the inherited Update wrote to the same transform. With
// no player present, Update's result stays.
bool cMidpointCamera::Frame(cCameraTransform* transform) {
    PVector3 midpoint;
    if (transform != nullptr && GetMidpoint(&midpoint)) {
        PlaceAtMidpoint(transform, midpoint);
    }
    return true;
}

// The prop handle is kept, so a prop that is still alive is not spawned a second time after a
// reset.
bool cMidpointPropCamera::Reset() {
    mDistance = DEFAULT_DISTANCE;
    return true;
}

bool cMidpointPropCamera::Frame(cCameraTransform* transform) {
    PVector3 midpoint;
    if (transform == nullptr || !GetMidpoint(&midpoint)) {
        return true;
    }
    // GetMidpoint has succeeded, which implies that mpSystem is set.
    cPropsRole* props = mpSystem->GetContext().props;
    // Checked each frame, so a prop is spawned at the current midpoint whenever the handle's prop
    // is not alive.
    if (props != nullptr && !props->IsPropAlive(mProp)) {
        mProp = props->SpawnProp(DEFENCE_PROP_KIND, midpoint, PVector3(0.0f), 0);
    }
    PlaceAtMidpoint(transform, midpoint);
    return true;
}

bool cOrbitCamera::Reset() {
    mDistance = DEFAULT_DISTANCE;
    mStarted = false;
    return true;
}

// Rewinds the sweep. Zero vectors mark the targets as not yet taken, which makes Update read the
// players' positions again. Reset alone leaves the elapsed time and targets as they are.
void cOrbitCamera::ClearTargets() {
    mTargets[0] = PVector3(0.0f);
    mTargets[1] = PVector3(0.0f);
    mStarted = false;
    mElapsed = 0.0f;
}

bool cOrbitCamera::Update(float dt, cCameraTransform* transform, int32_t player) {
    const bool twoPlayers = mpSystem != nullptr && mpSystem->IsTwoPlayer();
    if (player == 0) {
        // Time advances for player 0 only, so two views updated in one pass share the same t.
        // Player 0 therefore has to be updated first.
        mElapsed += dt;
    } else if (!twoPlayers) {
        return true;
    }
    const float t = mElapsed / DURATION < 1.0f ? mElapsed / DURATION : 1.0f;
    PVector3& target = mTargets[player & 1];
    const cCameraContext* context = mpSystem != nullptr ? &mpSystem->GetContext() : nullptr;
    // A target of practically zero length counts as not taken. Once read, it stays put, so the
    // view does not follow a player who walks on. The limit is squared to compare against the
    // squared length.
    if (target.lengthSquared() <= (1.0f / 65536.0f) * (1.0f / 65536.0f) && context != nullptr &&
        context->roster != nullptr) {
        cPlayer* record = context->roster->GetPlayer(player);
        if (record != nullptr) {
            target = context->roster->GetPlayerState(record)->entity->GetPosition();
        }
    }
    float fade = cosf(t * PI * 0.5f);
    // The fade is 1 at the start, about 0.71 after 3 seconds and 0 from 6 seconds on. Rounding can
    // push the cosine at 90 degrees just below zero, hence the clamp.
    mFade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
    if (!mStarted && mElapsed > MESSAGE_TIME) {
        // Set even when there is no screen to notify, so the message is attempted once per sweep.
        mStarted = true;
        static const cScreenFlashRecord kEndFlash = {0.8f};
        if (context != nullptr && context->screen != nullptr) {
            const cScreenMessage message = cScreenMessage::Make<cScreenMessages::MSG_SCREEN_FLASH>(kEndFlash);
            context->screen->Notify(message.Id(), message.Param());
        }
    }
    // Tested this late so that time, target, fade and the end message go on without a transform to
    // write.
    if (transform == nullptr) {
        return true;
    }
    // Look from the sweeping eye at the player's chest, up along y.
    const PVector3 eye(target.x - 4.0f + 8.0f * t, target.y + 2.0f, target.z + 4.0f);
    const PVector3 at(target.x, target.y + 0.9f, target.z);
    const PVector3 back = VRDX::normalize(eye - at);
    // The eye is 1.1 above and 4 along z from the point looked at, so back is never parallel to
    // the y axis and the cross product cannot vanish. At t = 0.5, eye - at is (0, 1.1, 4) and side
    // is (1, 0, 0).
    const PVector3 side = VRDX::normalize(VRDX::cross(PVector3(0.0f, 1.0f, 0.0f), back));
    transform->axis[0] = side;
    transform->axis[1] = VRDX::cross(back, side);
    transform->axis[2] = back;
    transform->position = PVector3(target.x - 4.0f, target.y + 2.0f, target.z + 4.0f);
    return true;
}
