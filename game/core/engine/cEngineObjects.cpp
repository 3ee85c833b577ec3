/*
 * Creates engine objects and attaches them in one step, and places nodes by a look-at matrix. Each
 * creation holds the new object in an owner until attaching succeeds, so a failed attachment
 * deletes it on return. The result then carries the attachment's outcome, not the creation's.
 */
#include "game/core/engine/cEngineObjects.h"

#include <cmath>

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"

using namespace VRDX;

namespace {

// A node of type T made in the parent's database and added as its child.
template <typename T> T* CreateChild(PNode* parent, const char* name, PResult* result) {
    if (parent == nullptr || parent->getDatabase() == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    POwner<T> child(parent->getDatabase()->createObject<T>(name, result));
    if (child == nullptr) {
        return nullptr;
    }
    // The owner gives the child up only after addChild succeeds.
    const PResult added = parent->addChild(child.get());
    setResult(result, added);
    return added == PE_NO_ERROR ? child.release() : nullptr;
}

// The unit vector of v, or false when v has no direction (zero, or not a number).
bool Normalised(const PVector3& v, PVector3* unit) {
    const float length = v.length();
    // Written as a negated comparison because a NaN length fails every comparison and so is
    // refused too. An infinite length would give a factor of 0 and no unit vector.
    if (!(length > 1e-20f) || !std::isfinite(length)) {
        return false;
    }
    *unit = v * (1.0f / length);
    return true;
}

} // namespace

PCompileNode* cNode::CreateChildCompileNode(PNode* node, const char* name, PResult* result) {
    return CreateChild<PCompileNode>(node, name, result);
}

PRenderNode* cNode::CreateChildRenderNode(PNode* node, const char* name, PResult* result) {
    return CreateChild<PRenderNode>(node, name, result);
}

PLightNode* cNode::CreateChildLightNode(PNode* node, const char* name, PResult* result) {
    return CreateChild<PLightNode>(node, name, result);
}

bool cNode::SetLookAt(PNode* node, const PVector3& eye, const PVector3& target, const PVector3& up) {
    PVector3 forward;
    PVector3 upAxis;
    PVector3 right;
    PVector3 trueUp;
    // The order matters: each step uses vectors filled by the ones before it, and the first
    // failure stops the chain before the node is touched. Eye (0, 25, 25), target at the origin
    // and up (0, 1, 0) give forward (0, -0.707, -0.707), right (1, 0, 0) and trueUp (0, 0.707,
    // -0.707).
    if (node == nullptr || !Normalised(target - eye, &forward) || !Normalised(up, &upAxis) ||
        !Normalised(cross(forward, upAxis), &right) || !Normalised(cross(right, forward), &trueUp)) {
        return false;
    }
    // The third axis is -forward because the node looks down its negative z. All three are unit
    // vectors, so a scale the node had is not kept.
    const PMatrix4 world = PMatrix4::fromAxesAndTranslation(right, trueUp, -forward, eye);
    // The parent's world matrix has to be up to date before the call; it is used here without
    // being recomputed.
    if (PNode* parent = node->getParent()) {
        node->setLocalFromWorld(world, parent->getWorldMatrix());
    } else {
        node->setLocalMatrix(world);
    }
    return true;
}

PRootNode* cDatabase::CreateRootNode(PDatabase* database, const char* name, PResult* result) {
    if (database == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    POwner<PRootNode> root(database->createObject<PRootNode>(name, result));
    if (root == nullptr) {
        return nullptr;
    }
    // A root has no parent node, so it is attached to the database's scenes instead.
    const PResult added = database->addScene(root.get());
    setResult(result, added);
    return added == PE_NO_ERROR ? root.release() : nullptr;
}

PShaderInstance* cShaderGroup::CreateInstance(PShaderGroup* group, PDatabase* database, const char* name,
                                              PResult* result) {
    if (group == nullptr || database == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    POwner<PShaderInstance> instance(database->createObject<PShaderInstance>(name, result));
    if (instance == nullptr) {
        return nullptr;
    }
    // The instance is of no use without its group, so a failed link discards it.
    const PResult linked = instance->setShaderGroup(group);
    setResult(result, linked);
    return linked == PE_NO_ERROR ? instance.release() : nullptr;
}
