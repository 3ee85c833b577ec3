/*
 * Builds a small lit scene in one database: a textured crate, a tower of two plain cubes and a
 * floor. The crate and the tower are drawn through groups with programs, the floor through a group
 * set up for the fixed pipeline. addObjects() is the centre: it makes the nodes, groups, meshes
 * and textures, then ties them together with materials and render instances, and
 * DemoScene::write() hands it to SceneFile as the function that fills the scene. The three cubes
 * share one mesh and differ in matrix and material. The helpers report failure by null or false,
 * which is tested before their results are used.
 */
#include "tools/content/DemoScene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/ShaderSources.h"

namespace VRDX::Tools {

namespace {

// The scale is the right-hand factor, so it shrinks the cube about its own centre and leaves the
// position x, y, z unscaled.
PMatrix4 scaledAt(float x, float y, float z, float s) {
    return PMatrix4::multiply(placed(x, y, z), PMatrix4::scale(PVector3(s)));
}

// The program ids are derived from the group's id: "Lit" gives "LitVertex" and "LitFragment". The
// two file names are looked up among the shader sources.
PShaderGroup* addGroup(PDatabase* database, const char* id, const char* vertexFile, const char* fragmentFile) {
    const std::string vertexId = std::string(id) + "Vertex";
    const std::string fragmentId = std::string(id) + "Fragment";
    PShaderGroup* group = addProgramGroup(database, id, vertexId.c_str(), ShaderSources::find(vertexFile),
                                          fragmentId.c_str(), ShaderSources::find(fragmentFile));
    if (group == nullptr || group->getStreamCount() == 0) {
        return nullptr; // the programs were not inspected
    }
    group->getPass(0)->setDepthTest(true, COMPARE_LEQUAL);
    group->getPass(0)->setCullFace(CULL_CCW);
    return group;
}

// The cube from -1 to 1, four corners a face (+X, -X, +Y, -Y, +Z, -Z): "Vertex" and "Normal" float3, "ST"
// float2 over each face; triangles counter-clockwise seen from outside.
PRenderDataSource* addCube(PDatabase* database) {
    // The cube has 24 vertices and not 8, because a corner belongs to three faces and needs a
    // different normal in each. Six faces of two triangles make the 36 indices.
    PRenderDataSource* cube = database->createObject<PRenderDataSource>("cube", nullptr);
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT3, &PRenderDataType::normal},
                                     {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    PRenderIndexSource* indices = database->createObject<PRenderIndexSource>("cubeIndices", nullptr);
    if (cube == nullptr || indices == nullptr || cube->createInterleavedStreams(3, streams, 24) != PE_NO_ERROR ||
        indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 36, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    // The streams are interleaved, so the block of stream 0 holds all three; they differ by offset
    // within one stride.
    PDataBlock* block = cube->getStream(0)->getDataBlock();
    uint16_t* triangles = (uint16_t*)indices->getIndices();
    for (uint32_t face = 0; face < 6; face++) {
        // The face's normal axis and sign, and two axes across it with u x v = normal.
        const uint32_t axis = face / 2;
        // Even faces look along the positive axis, odd ones along the negative. Face 3 gives axis
        // 1 and sign -1, which is -Y.
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        // Taking the next two axes in turn keeps them right-handed: for axis 1, u is z and v is x,
        // and z cross x is y.
        const uint32_t uAxis = (axis + 1) % 3;
        const uint32_t vAxis = (axis + 2) % 3;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (uint32_t c = 0; c < 4; c++) {
            float position[3] = {};
            float normal[3] = {};
            position[axis] = sign;
            normal[axis] = sign;
            // Turning u round on the negative faces keeps the corners counter-clockwise seen from
            // outside. On -X the first three corners have (y, z) at (1, -1), (-1, -1) and (-1, 1),
            // and the cross product of their edges points along -X.
            position[uAxis] = corners[c][0] * sign;
            position[vAxis] = corners[c][1];
            // Made from the corner and not from the mirrored position, so the coordinates run from
            // 0 to 1 in the same corner order on all faces.
            const float st[2] = {(corners[c][0] + 1.0f) * 0.5f, (corners[c][1] + 1.0f) * 0.5f};
            // Vertices are numbered four to a face: corner 1 of face 2 is vertex 9.
            uint8_t* element = block->getData() + (face * 4 + c) * block->getStream(0)->stride;
            std::memcpy(element + block->getStream(0)->offset, position, sizeof position);
            std::memcpy(element + block->getStream(1)->offset, normal, sizeof normal);
            std::memcpy(element + block->getStream(2)->offset, st, sizeof st);
        }
        const uint16_t first = (uint16_t)(face * 4);
        // Both triangles share the diagonal from corner 0 to corner 2 and keep the corner order,
        // so face 1 gets 4, 5, 6 and 4, 6, 7.
        const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t i = 0; i < 6; i++) {
            triangles[face * 6 + i] = (uint16_t)(first + order[i]);
        }
    }
    // Has to come after the indices are filled in, since the range is worked out from them.
    if (indices->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    // The indices hang on the mesh, so an instance can name the cube both as its source and as its
    // index source.
    cube->setIndexSource(indices);
    return cube;
}

// The floor: a quad at y = -2 from (-6, -4) to (6, 4), facing up, its texture repeated three times across.
PRenderDataSource* addFloor(PDatabase* database) {
    PRenderDataSource* floor = database->createObject<PRenderDataSource>("floor", nullptr);
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT3, &PRenderDataType::normal},
                                     {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    PRenderIndexSource* indices = database->createObject<PRenderIndexSource>("floorIndices", nullptr);
    if (floor == nullptr || indices == nullptr || floor->createInterleavedStreams(3, streams, 4) != PE_NO_ERROR ||
        indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 6, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    PDataBlock* block = floor->getStream(0)->getDataBlock();
    // A row holds x, y, z, s, t. The floor is 12 wide and 8 deep with 3 and 2 repeats, so a repeat
    // covers 4 by 4 units and the texture is not stretched. The corners run so that the cross
    // product of the first two edges points up.
    const float corners[4][5] = {{-6, -2, 4, 0, 0}, {6, -2, 4, 3, 0}, {6, -2, -4, 3, 2}, {-6, -2, -4, 0, 2}};
    const float up[3] = {0, 1, 0};
    for (uint32_t i = 0; i < 4; i++) {
        uint8_t* element = block->getData() + i * block->getStream(0)->stride;
        std::memcpy(element + block->getStream(0)->offset, corners[i], 3 * sizeof(float));
        std::memcpy(element + block->getStream(1)->offset, up, sizeof up);
        // The coordinates start after the three position floats of the row.
        std::memcpy(element + block->getStream(2)->offset, corners[i] + 3, 2 * sizeof(float));
    }
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices->getIndices(), triangles, sizeof triangles);
    if (indices->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    floor->setIndexSource(indices);
    return floor;
}

// A group without programs drawn by the fixed pipeline: its GL shader is part of the scene, with the streams
// mapped to the vertex, normal and first coordinate arrays, the texture to unit 0 (modulated by the lit
// colour), the surface colour to the material's diffuse, no emission, and one light.
PShaderGroup* addFixedGroup(PDatabase* database) {
    PShaderGroup* group = database->createObject<PShaderGroup>("FloorShader", nullptr);
    // The steps are chained so that the counts are set before the entries they make room for, and
    // the first failure skips the rest. The indices given here are used again by the mapping
    // arrays below.
    if (group == nullptr || group->setPassCount(1) != PE_NO_ERROR || group->setStreamCount(3) != PE_NO_ERROR ||
        group->setStreamDefinition(0, "position", &PRenderDataType::vertex) != PE_NO_ERROR ||
        group->setStreamDefinition(1, "normal", &PRenderDataType::normal) != PE_NO_ERROR ||
        group->setStreamDefinition(2, "uv", &PRenderDataType::st) != PE_NO_ERROR ||
        group->setParameterCount(3) != PE_NO_ERROR ||
        group->setParameterDefinition(0, "floorMap", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE) != PE_NO_ERROR ||
        group->setParameterDefinition(1, "surface", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4) != PE_NO_ERROR ||
        group->setParameterDefinition(2, "glow", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4) != PE_NO_ERROR) {
        return nullptr;
    }
    // The glow is set on the group, so the floor's material has to give only its texture and
    // surface colour.
    const float noGlow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (group->setParameterVectorAt(2, noGlow) != PE_NO_ERROR) {
        return nullptr;
    }
    group->getPass(0)->setDepthTest(true, COMPARE_LEQUAL);
    PCoreGLShader* shader = PCoreGLShader::findOrCreate(group, nullptr);
    // Entry i belongs to stream i of the group, and likewise for the parameters below. Reordering
    // the definitions above without these arrays would, for example, feed normals in as positions.
    const uint32_t streams[3] = {PCoreGLFixedFunction::STREAM_VERTEX, PCoreGLFixedFunction::STREAM_NORMAL,
                                 PCoreGLFixedFunction::STREAM_ST0};
    const uint32_t parameters[3] = {PCoreGLFixedFunction::PARAMETER_TEX0, PCoreGLFixedFunction::PARAMETER_DIFFUSE,
                                    PCoreGLFixedFunction::PARAMETER_EMISSION};
    if (shader == nullptr || shader->setStreamMappings(0, streams) != PE_NO_ERROR ||
        shader->setParameterMappings(0, parameters) != PE_NO_ERROR ||
        shader->setTextureEnvironment(0, 0, GL_TEXTURE_ENV_MODE, GL_MODULATE) != PE_NO_ERROR) {
        return nullptr;
    }
    // One light is enough, as "lamp" is the single light in the scene.
    shader->getPass(0)->fixed->lightCount = 1;
    return group;
}

PShaderInstance* addMaterial(PDatabase* database, const char* id, PShaderGroup* group, const float tint[4],
                             PTexture* texture) {
    PShaderInstance* material = database->createObject<PShaderInstance>(id, nullptr);
    // The group must have a "tint" parameter, and a "diffuseMap" if a texture is given; a null
    // texture skips that step. The floor's group names its parameters differently, so its material
    // is made in addObjects(). The group is set first because the parameters are found in it by
    // name.
    if (material == nullptr || material->setShaderGroup(group) != PE_NO_ERROR ||
        material->setParameterVector("tint", tint) != PE_NO_ERROR ||
        (texture != nullptr && material->setParameterTexture("diffuseMap", texture) != PE_NO_ERROR)) {
        return nullptr;
    }
    (void)material->updateSortKey();
    // Returned once the sort key has been brought up to date with the group and values set above.
    return material;
}

// Adds a node that draws the shared cube. The instance takes the node's id with "Cube" added, as
// in "crateCube", so the two objects have different ids in the database.
bool addDrawn(PDatabase* database, PNode* parent, const char* id, const PMatrix4& local, PRenderDataSource* cube,
              PShaderInstance* material) {
    PRenderNode* node = addNode<PRenderNode>(database, parent, id, local);
    const std::string instanceId = std::string(id) + "Cube";
    PRenderStreamInstance* instance = database->createObject<PRenderStreamInstance>(instanceId.c_str(), nullptr);
    if (node == nullptr || instance == nullptr) {
        return false;
    }
    // These are the bounds of the unscaled cube in the node's own space; size and place come from
    // the node's matrix.
    node->setBounds(PVector3(-1.0f), PVector3(1.0f));
    PLinkHandler* handler = PLinkHandler::getDefault();
    // The instance gets its vertices, indices and material before it is validated, and joins the
    // node only if it passes.
    return instance->addSource(cube, handler) == PE_NO_ERROR &&
           instance->setIndexSource(cube, handler) == PE_NO_ERROR &&
           instance->setShaderInstance(material, true) == PE_NO_ERROR && instance->validate() &&
           node->addRenderInstance(instance) == PE_NO_ERROR;
}

bool addObjects(PDatabase* database) {
    PRootNode* root = addNode<PRootNode>(database, nullptr, "world", PMatrix4::identity());
    if (root == nullptr || database->addScene(root) != PE_NO_ERROR) {
        return false;
    }
    // The camera stands 10 along z from the centre, which leaves the floor, reaching z from -4 to
    // 4, wholly before it and well inside the far plane of 100.
    PCameraNode* camera = addNode<PCameraNode>(database, root, "camera", placed(0.0f, 0.0f, 10.0f));
    PLightNode* lamp = addNode<PLightNode>(database, root, "lamp", placed(4.0f, 3.0f, 6.0f));
    PShaderGroup* lit = addGroup(database, "Lit", "LIT_VERT.CGV", "LIT_FRAG.CGF");
    PShaderGroup* flat = addGroup(database, "Flat", "FLAT_VERT.CGV", "FLAT_FRAG.CGF");
    PRenderDataSource* cube = addCube(database);
    PTexture* checker = DemoTextures::makeChecker(database, "crateTexture");
    // One test for everything made so far, before the first of these pointers is used.
    if (camera == nullptr || lamp == nullptr || lit == nullptr || flat == nullptr || cube == nullptr ||
        checker == nullptr) {
        return false;
    }
    camera->setFarPlane(100.0f);
    lamp->setColor(1.0f, 1.0f, 1.0f);
    // A constant part of 1 and no other terms: the light does not grow weaker with distance.
    lamp->setAttenuation(1.0f, 0.0f, 0.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PShaderInstance* crateMaterial = addMaterial(database, "crateMaterial", lit, white, checker);
    PShaderInstance* red = addMaterial(database, "red", flat, DemoScene::RED, nullptr);
    PShaderInstance* yellow = addMaterial(database, "yellow", flat, DemoScene::YELLOW, nullptr);
    // The two cubes of the tower are placed relative to this node. In the world the base spans y
    // from -1.6 to -0.4 and the top from 0 to 0.8.
    PCompileNode* tower = addNode<PCompileNode>(database, root, "tower", placed(-2.5f, -1.0f, 0.0f));
    PShaderGroup* floorGroup = addFixedGroup(database);
    PRenderDataSource* floor = addFloor(database);
    // Without a group no material is made, and the null carries that failure to the test below
    // before setShaderGroup() is reached.
    PShaderInstance* floorMaterial = floorGroup != nullptr ? database->createObject<PShaderInstance>("floorMaterial", nullptr)
                                                           : nullptr;
    PTexture* floorTexture = DemoTextures::makeChecker(database, "floorTexture");
    const float stone[4] = {0.6f, 0.65f, 0.7f, 1.0f};
    // The null tests come first in the chain, then the group, then the parameters, which are
    // looked up by the names that addFixedGroup() gave them.
    if (crateMaterial == nullptr || red == nullptr || yellow == nullptr || tower == nullptr || floor == nullptr ||
        floorMaterial == nullptr || floorTexture == nullptr || floorMaterial->setShaderGroup(floorGroup) != PE_NO_ERROR ||
        floorMaterial->setParameterTexture("floorMap", floorTexture) != PE_NO_ERROR ||
        floorMaterial->setParameterVector("surface", stone) != PE_NO_ERROR) {
        return false;
    }
    (void)floorMaterial->updateSortKey();
    // The floor's vertices already stand where they belong in the world, so its node keeps the
    // identity matrix.
    PRenderNode* ground = addNode<PRenderNode>(database, root, "ground", PMatrix4::identity());
    PRenderStreamInstance* groundInstance = database->createObject<PRenderStreamInstance>("groundFloor", nullptr);
    PLinkHandler* handler = PLinkHandler::getDefault();
    // Follows the same order as addDrawn(), which is not used here because it sets the bounds of
    // the cube.
    if (ground == nullptr || groundInstance == nullptr || groundInstance->addSource(floor, handler) != PE_NO_ERROR ||
        groundInstance->setIndexSource(floor, handler) != PE_NO_ERROR ||
        groundInstance->setShaderInstance(floorMaterial, true) != PE_NO_ERROR || !groundInstance->validate() ||
        ground->addRenderInstance(groundInstance) != PE_NO_ERROR) {
        return false;
    }
    // The floor is flat at y = -2; the bounds give it 0.1 to either side so that they have some
    // thickness.
    ground->setBounds(PVector3(-6.0f, -2.1f, -4.0f), PVector3(6.0f, -1.9f, 4.0f));
    // The crate turns in place by 0.5 radians, about 29 degrees, and then moves to x = 1.5.
    // Turned, it reaches about 1.36 to each side, from x 0.14 to 2.86, and so stays clear of the
    // tower, whose right edge is at -1.9.
    const PMatrix4 turned = PMatrix4::multiply(placed(1.5f, 0.0f, 0.0f), PMatrix4::rotationY(0.5f));
    return addDrawn(database, root, "crate", turned, cube, crateMaterial) &&
           addDrawn(database, tower, "base", scaledAt(0.0f, 0.0f, 0.0f, 0.6f), cube, red) &&
           addDrawn(database, tower, "top", scaledAt(0.0f, 1.4f, 0.0f, 0.4f), cube, yellow);
}

} // namespace

// The caller's count pointer is passed straight on, and the result is that of the writing.
bool DemoScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "demo.vrdx", SceneFile::BINARY, false, addObjects, fileCount);
}

} // namespace VRDX::Tools
