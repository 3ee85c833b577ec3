/*
 * Builds a small scene of jointed figures in a database and passes the building function to
 * SceneFile, which writes the result. addFigure turns a table of bones into joints, a skin and a
 * skeleton that holds the bind pose. The body's mesh is generated from the same table, so joints,
 * matrices and vertex weights share one index per bone. The cloak borrows the body's joints and
 * matrices, so the body has to be finished first. A failed step comes back as null or false and
 * ends the build.
 */
#include "tools/content/SkinScene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"

namespace VRDX::Tools {

namespace {

// The turn is made first and the offset then stored in column 3, so a node's own bend does not
// turn its offset, which is measured in the parent's space.
PMatrix4 placed(float x, float y, float z, float bend = 0.0f) {
    PTransform3 transform = PTransform3::rotationX(bend);
    transform.col[3] = PVector3(x, y, z);
    return PMatrix4::fromTransform3(transform);
}

// One row of a figure's table. The position is relative to the parent joint, and the row's number
// is also its joint, matrix and mesh index.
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
    // There is room for 8 joints, so count must not exceed 8; the callers pass 7 and 3.
    PJointNode* joints[8] = {};
    for (uint32_t i = 0; i < count; i++) {
        const Bone& bone = bones[i];
        // A parent must stand earlier in the table than its children: joints is filled in table
        // order, and a later entry would still be null here.
        PNode* above = bone.parent < 0 ? parent : joints[bone.parent];
        joints[i] = addNode<PJointNode>(database, above, bone.id, placed(bone.x, bone.y, bone.z, bone.bend));
        if (joints[i] == nullptr) {
            return nullptr;
        }
        // The spine, for example, sits 0.45 above the hips and is 0.45 long, so its box, from y
        // -0.45 to 0, reaches back down to about the hips joint.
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
    // The joints must all be set before the palette is computed, because entry i, inverted,
    // becomes matrix i of the skeleton. A joint's matrix times its own inverse is the identity, so
    // the bind pose leaves the vertices where the mesh puts them.
    for (uint32_t i = 0; i < count; i++) {
        const PMatrix4 inverseBind =
            PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(skin->getMatrixPalette()[i]));
        if (rig->setInverseBindMatrix(i, inverseBind) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    return skin;
}

// The skinned look: positions, normals and texture coordinates in, a lit colour out.
const char SKIN_VERT[] = R"CG(// A skinned figure in its local space, lit from above.
struct VIn {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
VOut main(VIn IN, uniform float4x4 modelViewProj)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));
    OUT.uv = IN.uv;
    float light = max(IN.normal.y, 0.0) * 0.75 + 0.25;
    OUT.colour = float4(light, light, light, 1.0);
    return OUT;
}
)CG";

const char SKIN_FRAG[] = R"CG(// The lit colour.
float4 main(float4 colour : COLOR0) : COLOR
{
    return colour;
}
)CG";

// Four vertices a bone: a quad down the bone, each corner weighted 3/4 to its joint and 1/4 to the joint's
// parent (the hips to itself), two triangles a quad.
PRenderDataSource* addBodyMesh(PDatabase* database, const Bone* bones, uint32_t count) {
    const uint32_t vertices = count * 4;
    // The order fixes the stream numbers used below: 0 position, 1 normal, 2 weights, 3 joint
    // indices, 4 texture coordinates. A type changed here needs its array below changed too, since
    // the values are copied as raw bytes.
    const PStreamTypeId pairs[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::skinnableVertex},
                                   {DATA_TYPE_FLOAT3, &PRenderDataType::skinnableNormal},
                                   {DATA_TYPE_FLOAT4, &PRenderDataType::skinWeights},
                                   {DATA_TYPE_UCHAR4, &PRenderDataType::skinIndices},
                                   {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    PRenderDataSource* mesh = database->createObject<PRenderDataSource>("bodyMesh", nullptr);
    if (mesh == nullptr || mesh->createInterleavedStreams(5, pairs, vertices) != PE_NO_ERROR) {
        return nullptr;
    }
    // The five streams are interleaved in one block, so the block and stride of stream 0 serve
    // them all and only the offsets differ.
    PDataBlock* block = mesh->getStream(0)->getDataBlock();
    uint8_t* data = block->getData();
    const uint32_t stride = block->getStream(0)->stride;
    float top = 2.0f;
    for (uint32_t b = 0; b < count; b++) {
        const float length = bones[b].length;
        for (uint32_t corner = 0; corner < 4; corner++) {
            uint8_t* vertex = data + (size_t)(b * 4 + corner) * stride;
            // Bit 0 of corner picks the side and bit 1 the lower edge, so corners 0 and 1 are at
            // the top, 2 and 3 at the bottom.
            const float side = (corner & 1) != 0 ? 0.08f : -0.08f;
            const float y = top - ((corner & 2) != 0 ? length : 0.0f);
            const float position[3] = {bones[b].x + side, y, 0.08f};
            const float normal[3] = {0.0f, 0.0f, 1.0f};
            const float weights[4] = {0.75f, 0.25f, 0.0f, 0.0f};
            // For leftShin, row 5 with parent 4, the vertices follow joint 5 by 3/4 and joint 4 by
            // 1/4. The hips name joint 0 twice, which adds up to a full weight. The last two slots
            // have weight 0 and add nothing.
            const uint8_t joints[4] = {(uint8_t)b, (uint8_t)(bones[b].parent < 0 ? b : (uint32_t)bones[b].parent), 0,
                                       0};
            const float st[2] = {(float)(corner & 1), (float)((corner >> 1) & 1)};
            std::memcpy(vertex + block->getStream(0)->offset, position, sizeof position);
            std::memcpy(vertex + block->getStream(1)->offset, normal, sizeof normal);
            std::memcpy(vertex + block->getStream(2)->offset, weights, sizeof weights);
            std::memcpy(vertex + block->getStream(3)->offset, joints, sizeof joints);
            std::memcpy(vertex + block->getStream(4)->offset, st, sizeof st);
        }
        // The quads step down in table order by a quarter of each length, not by the joints'
        // heights: hips start at 2.0, spine at 1.95 and neck at 1.8375.
        top -= length * 0.25f;
    }
    PRenderIndexSource* indices = database->createObject<PRenderIndexSource>("bodyIndices", nullptr);
    if (indices == nullptr ||
        indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), count * 6, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    uint16_t* index = (uint16_t*)indices->getIndices();
    for (uint32_t b = 0; b < count; b++) {
        // Vertex numbers must fit in 16 bits; seven bones need 28 vertices and 42 indices.
        const uint16_t first = (uint16_t)(b * 4);
        // Both triangles run counter-clockwise seen from +z, the side the normals point to. Bone 1
        // gives 4, 6, 5 and 5, 6, 7.
        const uint16_t quad[6] = {first, (uint16_t)(first + 2), (uint16_t)(first + 1),
                                  (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
        std::memcpy(index + b * 6, quad, sizeof quad);
    }
    if (indices->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    mesh->setIndexSource(indices);
    return mesh;
}

// The body drawn through a SkinLocal network: "bodyInstance" saved unbuilt (compiled on first use) and
// "bodyInstanceBuilt" saved with its plan.
bool addSkinnedInstances(PDatabase* database, PSkinNode* body, const Bone* bones, uint32_t count) {
    PRenderDataSource* mesh = addBodyMesh(database, bones, count);
    PModifierNetwork* network = PModifierNetwork::create(database, "bodySkin", nullptr);
    if (mesh == nullptr || network == nullptr || network->setModifierCount(1) != PE_NO_ERROR ||
        network->setModifier(0, PModifier::findModifier("SkinLocal")) != PE_NO_ERROR ||
        network->build() != PE_NO_ERROR) {
        return false;
    }
    // SKIN_VERT reads position, normal and uv, so the group has to report three streams below. A
    // change to the program's inputs needs that check changed with it.
    PShaderGroup* group = addProgramGroup(database, "skinnedLook", "skinnedVertexProgram", SKIN_VERT,
                                          "skinnedFragmentProgram", SKIN_FRAG);
    PShaderInstance* material = database->createObject<PShaderInstance>("skinnedMaterial", nullptr);
    if (group == nullptr || group->getStreamCount() != 3 || material == nullptr ||
        material->setShaderGroup(group) != PE_NO_ERROR) {
        return false;
    }
    (void)material->updateSortKey();
    PResult result = PE_NO_ERROR;
    PModifierNetworkInstance* unbuilt = Extra::createModifierNetworkInstanceChild(body, "bodyInstance", &result);
    PModifierNetworkInstance* built = Extra::createModifierNetworkInstanceChild(body, "bodyInstanceBuilt", &result);
    for (PModifierNetworkInstance* instance : {unbuilt, built}) {
        if (instance == nullptr || instance->addSource(mesh, PLinkHandler::getDefault()) != PE_NO_ERROR ||
            instance->setIndexSource(mesh, PLinkHandler::getDefault()) != PE_NO_ERROR ||
            instance->setNetwork(network, true) != PE_NO_ERROR || instance->setShaderInstance(material, true) != PE_NO_ERROR) {
            std::fprintf(stderr, "vrdx_content: cannot bind the skinned instances\n");
            return false;
        }
    }
    // This comes after both instances were bound alike, so the two differ only in the plan. The
    // loop has already returned if either pointer was null.
    unbuilt->unbuild();
    return true;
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
    // Parents are row numbers: the 4 of leftShin is leftThigh, so moving a row means renumbering.
    // Heights add up along the chain, small bends aside: hips 1.0, spine 1.45, neck 1.95, head
    // 2.2. The cloak relies on the first three rows being hips, spine and neck.
    const Bone figure[] = {
        {"hips", -1, 0.0f, 1.0f, 0.0f, 0.0f, 0.2f},      {"spine", 0, 0.0f, 0.45f, 0.0f, 0.05f, 0.45f},
        {"neck", 1, 0.0f, 0.5f, 0.0f, -0.1f, 0.1f},      {"head", 2, 0.0f, 0.25f, 0.0f, 0.0f, 0.25f},
        {"leftThigh", 0, 0.12f, 0.0f, 0.0f, 0.2f, 0.45f}, {"leftShin", 4, 0.0f, -0.45f, 0.0f, -0.3f, 0.45f},
        {"rightThigh", 0, -0.12f, 0.0f, 0.0f, -0.1f, 0.45f},
    };
    PSkinNode* body = addFigure(database, character, "body", "figureRig", figure, 7);
    if (body == nullptr || !addSkinnedInstances(database, body, figure, 7)) {
        return false;
    }
    // The cloak follows the first three joints of the body; its bounds stay as saved.
    PSkinNode* cloak = addNode<PSkinNode>(database, character, "cloak", PMatrix4::identity());
    PSkeleton* cloakRig = database->createObject<PSkeleton>("cloakRig", nullptr);
    if (cloak == nullptr || cloakRig == nullptr || cloak->setJointCount(3) != PE_NO_ERROR ||
        cloakRig->setMatrixCount(3) != PE_NO_ERROR || cloak->setSkeleton(cloakRig) != PE_NO_ERROR) {
        return false;
    }
    // The body's inverse matrices fit the cloak because both skins hang from character with an
    // identity matrix and so share one space. Moving either skin would call for separate matrices.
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
    // The order of the tests keeps addFigure from running under a null node.
    return crowd != nullptr && extra != nullptr &&
           addFigure(database, extra, "extraBody", "extraRig", small, 3) != nullptr;
}

} // namespace

bool SkinScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "skin.vrdx", SceneFile::BINARY, false, addObjects, fileCount);
}

} // namespace VRDX::Tools
