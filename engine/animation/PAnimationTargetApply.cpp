// The roots' apply step: the final slot buffer (buffer 0) of a network instance written into the bound
// targets. It runs on the worker that evaluates the instance, between the update's begin and end.

#include <cmath>
#include <cstring>

#include "engine/animation/PAnimationInterpolation.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

namespace {

// What one target's slots ask of its node and camera, and the bound object as each kind it may be.
struct TargetValues {
    explicit TargetValues(PObject* object) : object(object), node(castTo<PNode>(object)) {}

    // The object as a camera, looked up when a slot first asks: most targets are joints, and the type
    // test is a walk up the class chain.
    PCameraNode* getCamera() {
        if (!cameraKnown) {
            camera = node != nullptr ? castTo<PCameraNode>(object) : nullptr;
            cameraKnown = true;
        }
        return camera;
    }

    PObject* object;
    PNode* node;
    PCameraNode* camera = nullptr;
    bool cameraKnown = false;
    bool rotation = false;
    bool scale = false;
    bool translation = false;
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float s[3] = {1.0f, 1.0f, 1.0f};
    float t[3] = {0.0f, 0.0f, 0.0f};
    uint32_t extentsMarked = 0; // bits: 1 left, 2 right, 4 top, 8 bottom
    float extents[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The parameter name of a shader-parameter target: the text after the first '#' that follows the first
// character; null when there is none.
const char* parameterName(const char* target) {
    if (target == nullptr || target[0] == '\0') {
        return nullptr;
    }
    const char* hash = std::strchr(target + 1, '#');
    return hash != nullptr ? hash + 1 : nullptr;
}

// The morph weights of a modifier network instance: its "weights" parameter from the slot's components,
// the rest 0 (the parameter keeps as many of the sixteen as its format holds). Other objects are left alone.
void setMorphWeights(PObject* object, const PAnimationSlotValue& value) {
    PModifierNetworkInstance* instance = castTo<PModifierNetworkInstance>(object);
    const PAnimationKeyType* type = value.slot.getKeyType();
    if (instance == nullptr || type == nullptr) {
        return;
    }
    float weights[16] = {};
    const uint32_t components = type->getComponentCount() < 4 ? type->getComponentCount() : 4;
    for (uint32_t c = 0; c < components; c++) {
        weights[c] = value.value[c];
    }
    (void)instance->setParameterValue("weights", weights);
}

// One weight of a weights object: the bound object itself, or the first one among its user data.
void setMorphWeight(PObject* object, uint32_t index, float weight) {
    PMorphModifierWeightsUserDataObject* weights = castTo<PMorphModifierWeightsUserDataObject>(object);
    if (weights == nullptr) {
        weights = castTo<PMorphModifierWeightsUserDataObject>(
            object->findUserData(&PMorphModifierWeightsUserDataObject::staticType));
    }
    if (weights != nullptr && index < weights->getWeightCount()) {
        weights->setWeight(index, weight);
    }
}

// The target's name is looked up only by the slots that read it (shader parameters and morph weights).
void applySlot(const PAnimationSlotValue& value, const PAnimationSet* set, uint32_t targetIndex, uint32_t subIndex,
               TargetValues* target) {
    PObject* object = target->object;
    const float* v = value.value;
    switch (value.slot.getKeyTypeId()) {
    case KEY_TYPE_ROTATION: {
        const float length2 = dotQuaternion(v, v);
        if (target->node == nullptr || !(length2 > 0.0f)) {
            break;
        }
        const float scale = 1.0f / std::sqrt(length2);
        for (int c = 0; c < 4; c++) {
            target->q[c] = v[c] * scale;
        }
        target->rotation = true;
        break;
    }
    case KEY_TYPE_SCALE:
        if (target->node != nullptr) {
            std::memcpy(target->s, v, sizeof(target->s));
            target->scale = true;
        }
        break;
    case KEY_TYPE_TRANSLATION:
        if (target->node != nullptr) {
            std::memcpy(target->t, v, sizeof(target->t));
            target->translation = true;
        }
        break;
    case KEY_TYPE_CAMERA_LEFT:
    case KEY_TYPE_CAMERA_RIGHT:
    case KEY_TYPE_CAMERA_TOP:
    case KEY_TYPE_CAMERA_BOTTOM:
        if (target->getCamera() != nullptr) {
            const uint32_t extent = value.slot.getKeyTypeId() - KEY_TYPE_CAMERA_LEFT;
            target->extents[extent] = v[0];
            target->extentsMarked |= 1u << extent;
        }
        break;
    case KEY_TYPE_CAMERA_FOV:
    case KEY_TYPE_CAMERA_ZNEAR:
    case KEY_TYPE_CAMERA_ZFAR: {
        PCameraNode* camera = target->getCamera();
        if (camera == nullptr) {
            break;
        }
        const uint32_t id = value.slot.getKeyTypeId();
        if (id == KEY_TYPE_CAMERA_FOV) {
            camera->setFOV(v[0]);
        } else if (id == KEY_TYPE_CAMERA_ZNEAR) {
            camera->setNearPlane(v[0]);
        } else {
            camera->setFarPlane(v[0]);
        }
        break;
    }
    case KEY_TYPE_LIGHT_COLOR: {
        PLightNode* light = castTo<PLightNode>(object);
        if (light != nullptr) {
            light->setColor(v);
        }
        break;
    }
    case KEY_TYPE_SHADER_INSTANCE_PARAMETER:
    case KEY_TYPE_SHADER_INSTANCE_FLOAT_PARAMETER: {
        PShaderInstance* shader = castTo<PShaderInstance>(object);
        const char* name = parameterName(set->getTargetName(targetIndex));
        if (shader == nullptr || name == nullptr) {
            break;
        }
        if (value.slot.getKeyTypeId() == KEY_TYPE_SHADER_INSTANCE_PARAMETER) {
            (void)shader->setParameterVector(name, v);
        } else {
            (void)shader->setParameterFloat(name, v[0]);
        }
        break;
    }
    case KEY_TYPE_MORPH_TARGET_WEIGHT1:
        // Only a name with a sub-part ("#id#n") says which weight; a bare name sets none.
        if (parameterName(set->getTargetName(targetIndex)) != nullptr) {
            setMorphWeight(object, subIndex, v[0]);
        }
        break;
    case KEY_TYPE_MORPH_TARGET_WEIGHT2:
    case KEY_TYPE_MORPH_TARGET_WEIGHT3:
    case KEY_TYPE_MORPH_TARGET_WEIGHT4:
        setMorphWeights(object, value);
        break;
    default:
        break; // Time
    }
}

// The upper 3x3 and the translation column of the node's local matrix, as the group marked them.
void applyToNode(PNode* node, const TargetValues& target) {
    if (!target.rotation && !target.scale && !target.translation) {
        return;
    }
    PMatrix4 local = node->getLocalMatrix();
    float* m = local.getData(); // column-major: (row r, column c) is m[4c + r]
    if (target.rotation || target.scale) {
        float r[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}; // three columns
        if (target.rotation) {
            const float x = target.q[0];
            const float y = target.q[1];
            const float z = target.q[2];
            const float w = target.q[3];
            const float columns[9] = {1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * z * w,
                                      2.0f * x * z - 2.0f * y * w,        2.0f * x * y - 2.0f * z * w,
                                      1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * x * w,
                                      2.0f * x * z + 2.0f * y * w,        2.0f * y * z - 2.0f * x * w,
                                      1.0f - 2.0f * x * x - 2.0f * y * y};
            std::memcpy(r, columns, sizeof(r));
        }
        if (target.scale) {
            for (int c = 0; c < 3; c++) {
                for (int row = 0; row < 3; row++) {
                    r[3 * c + row] *= target.s[c];
                }
            }
        }
        for (int c = 0; c < 3; c++) {
            for (int row = 0; row < 3; row++) {
                m[4 * c + row] = r[3 * c + row];
            }
        }
    }
    if (target.translation) {
        m[12] = target.t[0];
        m[13] = target.t[1];
        m[14] = target.t[2];
    }
    node->setLocalMatrix(local);
}

void applyToCamera(PCameraNode* camera, const TargetValues& target) {
    float left = camera->getLeft();
    float right = camera->getRight();
    float top = camera->getTop();
    float bottom = camera->getBottom();
    left = (target.extentsMarked & 1) != 0 ? target.extents[0] : left;
    right = (target.extentsMarked & 2) != 0 ? target.extents[1] : right;
    top = (target.extentsMarked & 4) != 0 ? target.extents[2] : top;
    bottom = (target.extentsMarked & 8) != 0 ? target.extents[3] : bottom;
    camera->setExtents(top, bottom, left, right); // recomputes the projection
}

} // namespace

PResult PAnimationTargetBlenderController::applyToTargets(PAnimationNetworkInstance* instance,
                                                          PAnimationSlotValue* const* buffers) {
    if (instance == nullptr) {
        return PE_NULL_POINTER;
    }
    const PAnimationSet* set = getAnimationSet();
    const uint32_t slotCount = set != nullptr ? set->getSlotCount() : 0;
    if (slotCount == 0 || buffers == nullptr || buffers[0] == nullptr) {
        return PE_NO_ERROR;
    }
    const PAnimationSlot* slots = set->getSlots();
    const PAnimationSlotValue* values = buffers[0];
    // The slots grouped by target through the order fields; each group applies to one object.
    uint32_t p = 0;
    while (p < slotCount) {
        const uint32_t targetIndex = slots[slots[p].order].targetIndex;
        uint32_t end = p + 1;
        while (end < slotCount && slots[slots[end].order].targetIndex == targetIndex) {
            end++;
        }
        const PAnimationBinding* binding = instance->getBinding(targetIndex);
        PObject* object = binding != nullptr ? binding->object : nullptr;
        if (object != nullptr) {
            TargetValues target(object);
            for (uint32_t q = p; q < end; q++) {
                const PAnimationSlotValue& value = values[slots[q].order];
                if (!value.slot.isEmpty()) {
                    applySlot(value, set, targetIndex, binding->subIndex, &target);
                }
            }
            if (target.node != nullptr) {
                applyToNode(target.node, target);
            }
            if (target.extentsMarked != 0) {            // marked only on a camera
                applyToCamera(target.getCamera(), target);
            }
        }
        p = end;
    }
    return PE_NO_ERROR;
}

PResult PAnimationTargetBlenderMorphTarget::applyToTargets(PAnimationNetworkInstance* instance,
                                                           PAnimationSlotValue* const* buffers) {
    if (instance == nullptr || castTo<PAnimationNetworkInstanceMorphTarget>(instance) == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    const PAnimationSet* set = getAnimationSet();
    const uint32_t slotCount = set != nullptr ? set->getSlotCount() : 0;
    if (slotCount == 0 || buffers == nullptr || buffers[0] == nullptr) {
        return PE_NO_ERROR;
    }
    // Each produced slot, in slot-table order, goes to the "weights" parameter of the modifier network
    // instance its target binds, whatever its key type: a later slot on the same instance wins.
    const PAnimationSlotValue* values = buffers[0];
    for (uint32_t s = 0; s < slotCount; s++) {
        const PAnimationSlotValue& value = values[s];
        if (value.slot.isEmpty()) {
            continue;
        }
        const PAnimationBinding* binding = instance->getBinding(value.slot.targetIndex);
        if (binding != nullptr && binding->object != nullptr) {
            setMorphWeights(binding->object, value);
        }
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
