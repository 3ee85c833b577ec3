#include "tools/content/SkinScene.h"

#include <string>

#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"

namespace VRDX::Tools {

namespace {

PMatrix4 placed(float x, float y, float z, float bend = 0.0f) {
    PTransform3 transform = PTransform3::rotationX(bend);
    transform.col[3] = PVector3(x, y, z);
    return PMatrix4::fromTransform3(transform);
}

struct Bone {
    const char* id;
    int parent; // index of the parent bone; -1: the figure's node
    float x, y, z, bend;
    float length;
};

// The joints of the bones under parent (their boxes around each bone, which runs down its -y axis) and a
// skin over them with a skeleton of the bind pose: the inverse of each joint's matrix in the skin's space.
PSkinNode* addFigure(PDatabase* database, PNode* parent, const char* skinId, const char* rigId, const Bone* bones,
                     uint32_t count) {
    PJointNode* joints[8] = {};
    for (uint32_t i = 0; i < count; i++) {
        const Bone& bone = bones[i];
        PNode* above = bone.parent < 0 ? parent : joints[bone.parent];
        joints[i] = addNode<PJointNode>(database, above, bone.id, placed(bone.x, bone.y, bone.z, bone.bend));
        if (joints[i] == nullptr) {
            return nullptr;
        }
        joints[i]->setBounds(PVector3(-0.08f, -bone.length, -0.08f), PVector3(0.08f, 0.0f, 0.08f));
    }
    PSkinNode* skin = addNode<PSkinNode>(database, parent, skinId, PMatrix4::identity());
    PSkeleton* rig = database->createObject<PSkeleton>(rigId, nullptr);
    if (skin == nullptr || rig == nullptr || skin->setJointCount(count) != PE_NO_ERROR ||
        rig->setMatrixCount(count) != PE_NO_ERROR || skin->setSkeleton(rig) != PE_NO_ERROR) {
        return nullptr;
    }
    skin->updateWorldMatrix();
    for (uint32_t i = 0; i < count; i++) {
        if (skin->setJoint(i, joints[i]) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    skin->setFrameStamp(0); // the saved bounds and the bind pose come from the pose as built
    skin->updateBoundsAndPalette();
    for (uint32_t i = 0; i < count; i++) {
        const PMatrix4 inverseBind =
            PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(skin->getMatrixPalette()[i]));
        if (rig->setInverseBindMatrix(i, inverseBind) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    return skin;
}

bool addObjects(PDatabase* database) {
    PRootNode* root = addNode<PRootNode>(database, nullptr, "figure", PMatrix4::identity());
    if (root == nullptr || database->addScene(root) != PE_NO_ERROR) {
        return false;
    }
    PBundleNode* character = addNode<PBundleNode>(database, root, "character", placed(0.0f, 0.0f, 0.0f));
    if (character == nullptr) {
        return false;
    }
    const Bone figure[] = {
        {"hips", -1, 0.0f, 1.0f, 0.0f, 0.0f, 0.2f},      {"spine", 0, 0.0f, 0.45f, 0.0f, 0.05f, 0.45f},
        {"neck", 1, 0.0f, 0.5f, 0.0f, -0.1f, 0.1f},      {"head", 2, 0.0f, 0.25f, 0.0f, 0.0f, 0.25f},
        {"leftThigh", 0, 0.12f, 0.0f, 0.0f, 0.2f, 0.45f}, {"leftShin", 4, 0.0f, -0.45f, 0.0f, -0.3f, 0.45f},
        {"rightThigh", 0, -0.12f, 0.0f, 0.0f, -0.1f, 0.45f},
    };
    PSkinNode* body = addFigure(database, character, "body", "figureRig", figure, 7);
    if (body == nullptr) {
        return false;
    }
    // The cloak follows the first three joints of the body; its bounds stay as saved.
    PSkinNode* cloak = addNode<PSkinNode>(database, character, "cloak", PMatrix4::identity());
    PSkeleton* cloakRig = database->createObject<PSkeleton>("cloakRig", nullptr);
    if (cloak == nullptr || cloakRig == nullptr || cloak->setJointCount(3) != PE_NO_ERROR ||
        cloakRig->setMatrixCount(3) != PE_NO_ERROR || cloak->setSkeleton(cloakRig) != PE_NO_ERROR) {
        return false;
    }
    for (uint32_t i = 0; i < 3; i++) {
        if (cloak->setJoint(i, body->getJoint(i)) != PE_NO_ERROR ||
            cloakRig->setInverseBindMatrix(i, *body->getSkeleton()->getInverseBindMatrix(i)) != PE_NO_ERROR) {
            return false;
        }
    }
    cloak->setBounds(PVector3(-0.4f, 0.6f, -0.3f), PVector3(0.4f, 1.9f, 0.3f));
    cloak->setUpdateBounds(false);

    PCompileNode* crowd = addNode<PCompileNode>(database, root, "crowd", placed(3.0f, 0.0f, -2.0f));
    PNode* extra = addNode<PNode>(database, crowd, "extra", placed(0.0f, 0.0f, 0.0f));
    const Bone small[] = {
        {"extraHips", -1, 0.0f, 0.8f, 0.0f, 0.0f, 0.15f},
        {"extraSpine", 0, 0.0f, 0.35f, 0.0f, 0.1f, 0.35f},
        {"extraLeg", 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f},
    };
    return crowd != nullptr && extra != nullptr &&
           addFigure(database, extra, "extraBody", "extraRig", small, 3) != nullptr;
}

} // namespace

bool SkinScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "skin.vrdx", SceneFile::BINARY, false, addObjects, fileCount);
}

} // namespace VRDX::Tools
