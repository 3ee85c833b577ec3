/*
 * Keeps one light node in the scene and works out its colour, its place and the shaders' shared
 * fall-off amount anew on each enabled update. Load makes the node and puts mFade at rest; Update
 * then asks FollowsWeapon which way the fade should move and picks the resting place or the weapon
 * from the result. Without a node, Update changes nothing in the scene and Release returns at
 * once.
 */
#include "game/world/effects/cPlayerLights.h"

#include <algorithm>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/tools/PSceneTools.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/services/cPlayerRoles.h"
#include "game/world/effects/cFire.h"
#include "game/world/effects/cWorldTweakables.h"

using namespace VRDX;

namespace {

const char* const LIGHT_NAME = "Light";
const char* const FALL_OFF_PARAMETER = "fallOffAmount";

} // namespace

bool cPlayerLights::Load(PDatabaseKey database) {
    // Has to come before mDatabase is replaced: Release locks the database the old node lives in.
    Release();
    mDatabase = database;
    PDatabaseWriteLock lock(database, false);
    PDatabase* scene = lock.get();
    PNode* root = scene != nullptr ? Extra::getFirstRootNode(scene) : nullptr;
    if (root != nullptr) {
        PUniqueName name(scene, "%s", LIGHT_NAME);
        mTarget.node =
            name.getName() != nullptr ? cNode::CreateChildLightNode(root, name.getName(), nullptr) : nullptr;
    }
    if (mTarget.node != nullptr) {
        mTarget.node->setColor(LOAD_COLOUR);
        SetPosition(LOAD_POSITION[0], LOAD_POSITION[1], LOAD_POSITION[2]);
    }
    mFade = 0.0f;
    mTarget.changed = 0;
    return true;
}

void cPlayerLights::Release() {
    if (mTarget.node == nullptr) {
        return;
    }
    // A database that has gone took the node with it: only forgotten then.
    PDatabaseWriteLock lock(mDatabase, false);
    if (lock.get() != nullptr) {
        (void)mTarget.node->removeFromParent();
        // The owner's scope closes before the lock's, so it is destroyed while the write lock is
        // still held.
        POwner<PNode> deleted(mTarget.node);
    }
    mTarget.node = nullptr;
    mTarget.changed = 0;
}

// Replaces only the translation column, so the node's rotation and scale stay. The node is not
// checked here; Load and Update do that first.
void cPlayerLights::SetPosition(float x, float y, float z) {
    PMatrix4 local = mTarget.node->getLocalMatrix();
    local.col[3].x = x;
    local.col[3].y = y;
    local.col[3].z = z;
    mTarget.node->setLocalMatrix(local);
}

// The shared parameter as the global resources made it; nothing to write before they have.
void cPlayerLights::WriteFallOff(float amount) {
    PShaderSharedParameter* shared = PShaderGroup::findSharedParameter(FALL_OFF_PARAMETER);
    if (shared == nullptr || shared->object == nullptr) {
        return;
    }
    shared->object->data[0] = amount;
    shared->object->stamp();
}

bool cPlayerLights::FollowsWeapon(PVector3* bone) const {
    cRosterRole* roster = mBinding.roster;
    if (roster == nullptr) {
        return false;
    }
    cPlayer* first = roster->GetPlayer(0);
    const int32_t inPlay = (first != nullptr ? 1 : 0) + (roster->GetPlayer(1) != nullptr ? 1 : 0);
    const int32_t mode = mBinding.playersMode != nullptr ? *mBinding.playersMode : 0;
    // A second player in slot 1 makes the count 2 and ends the following even in mode 0; a lone
    // player in slot 1 is not followed either.
    if (first == nullptr || inPlay != 1 || mode != 0) {
        return false;
    }
    cInventoryReading inventory;
    if (mBinding.weapons != nullptr) {
        mBinding.weapons->ReadInventory(roster->GetPlayerState(first)->inventory, inventory);
    }
    const int32_t type = inventory.held.type;
    if (type != WEAPON_PLANK && type != WEAPON_FLAMETHROWER) {
        return false;
    }
    if (bone != nullptr) {
        *bone = roster->GetWeaponBonePosition(first);
    }
    return true;
}

void cPlayerLights::Update(float dt) {
    // Switched off, the fade stands still and a changed byte stays set, so the colour is picked up
    // by the first update after switching on.
    if (!IsEnabled()) {
        return;
    }
    PVector3 base(0.0f);
    if (mTarget.changed != 0) {
        if (mTarget.node != nullptr) {
            const PVector4& written = mTarget.node->getColor();
            base = PVector3(written.x, written.y, written.z);
        }
        mTarget.changed = 0;
    }
    if (mTarget.node == nullptr) {
        return;
    }
    PVector3 bone(0.0f);
    const bool follows = FollowsWeapon(&bone);
    // A full fade takes a third of a second: with dt 0.05 the step is 0.15, so a fade from 0
    // passes 0.5, where the light changes place, on the fourth update.
    mFade = std::clamp(mFade + (follows ? FADE_RATE : -FADE_RATE) * dt, 0.0f, 1.0f);

    const int32_t activeFires = mBinding.fires != nullptr ? mBinding.fires->GetActiveFires() : 0;
    const float fires = (float)activeFires;
    const float warmth = std::min(fires, 1.0f);
    mTarget.node->setColor(tweak::fLightR.GetFloat() + base.x + WARM_RED * warmth,
                           tweak::fLightG.GetFloat() + base.y + WARM_GREEN * warmth,
                           tweak::fLightB.GetFloat() + base.z);

    const float height = tweak::fLightHeight.GetFloat();
    if (mFade < 0.5f) {
        // With no fires this runs from 50 at fade 0 through 25 at 0.25 towards 0 at 0.5, where the
        // other branch starts from 0 and climbs to 15 at fade 1; the jump between the two places
        // thus falls where the amount is near 0.
        WriteFallOff((fires + REST_FALL_OFF) * (1.0f - 2.0f * mFade));
        SetPosition(tweak::fLightX.GetFloat(), height, tweak::fLightZ.GetFloat());
    } else {
        WriteFallOff(2.0f * (mFade - 0.5f) * (fires + WEAPON_FALL_OFF));
        if (follows) {
            SetPosition(bone.x, height, bone.z);
        }
    }
}
