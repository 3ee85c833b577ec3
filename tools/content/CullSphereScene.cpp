/*
 * Builds a scene that shows one unit sphere three times, coloured green where it faces the eye and
 * red where it faces away. Two nodes draw it through a network holding a triangle culling
 * modifier, the third draws it as a plain indexed mesh for comparison. A single Sphere supplies
 * the points and indices for both mesh layouts, and addObjects() makes the material, meshes and
 * network before it binds them to nodes. Each step reports failure by null or false, which ends
 * the build.
 */
#include "tools/content/CullSphereScene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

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
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"

namespace VRDX::Tools {

namespace {

constexpr uint32_t STACKS = CullSphereScene::STACKS;
constexpr uint32_t SLICES = CullSphereScene::SLICES;
constexpr uint32_t PACKETS = CullSphereScene::PACKETS;
// PACKETS must divide STACKS evenly; a remainder would leave the last rings out and the sphere
// open.
constexpr uint32_t STACKS_PER_PACKET = STACKS / PACKETS;
// One ring more than there are stacks, because a packet holds both of its border rings. With four
// stacks a packet has 5 x SLICES vertices and 4 x SLICES x 6 indices.
constexpr uint32_t PACKET_VERTICES = (STACKS_PER_PACKET + 1) * SLICES;
constexpr uint32_t PACKET_INDICES = STACKS_PER_PACKET * SLICES * 6;
// Rings on the border of two packets count twice here. The total must not exceed 65536, since
// addPlainMesh() numbers all these vertices with 16-bit indices.
constexpr uint32_t VERTICES = PACKETS * PACKET_VERTICES;
constexpr uint32_t INDICES = PACKETS * PACKET_INDICES;

// Green where the vertex faces the eye, red where it faces away.
const char FACING_VERT[] = R"CG(// Which way each vertex faces: towards the eye green, away from it red.
struct VIn {
    float3 position : POSITION;
    float3 normal : NORMAL;
};
struct VOut {
    float4 position : POSITION;
    float4 colour : COLOR0;
};
VOut main(VIn IN, uniform float4x4 modelViewProj, uniform float4 eyePositionOS)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));
    float front = step(0.0, dot(IN.normal, eyePositionOS.xyz - IN.position));
    OUT.colour = float4(1.0 - front, front, 0.0, 1.0);
    return OUT;
}
)CG";

// The colour arrives interpolated across the triangle, so one with both green and red corners
// shows a blend.
const char FACING_FRAG[] = R"CG(// The facing colour.
float4 main(float4 colour : COLOR0) : COLOR
{
    return colour;
}
)CG";

// The unit sphere's points and packet-local triangles: packet p holds rings 4p to 4p + 4 (ring r at the
// angle pi r / STACKS from +z) of SLICES points each; every quad between two rings makes two triangles
// turning counter-clockwise seen from outside.
struct Sphere {
    // On a unit sphere about the origin a point and its outward normal are the same vector, so one
    // array serves both streams.
    std::vector<float> points; // x, y, z per vertex; also the normals
    std::vector<uint16_t> indices;

    Sphere() {
        for (uint32_t p = 0; p < PACKETS; p++) {
            // Runs to the last ring inclusive, so a border ring is stored in both packets and
            // neither refers to the other's vertices.
            for (uint32_t ring = 0; ring <= STACKS_PER_PACKET; ring++) {
                // The ring number is summed as an integer before scaling. Ring 4 of packet 0 and
                // ring 0 of packet 1 therefore get the very same angle, and the packets meet
                // without a crack.
                const double theta = 3.14159265358979323846 * (double)(p * STACKS_PER_PACKET + ring) / STACKS;
                for (uint32_t j = 0; j < SLICES; j++) {
                    const double phi = 2.0 * 3.14159265358979323846 * (double)j / SLICES;
                    points.push_back((float)(std::sin(theta) * std::cos(phi)));
                    points.push_back((float)(std::sin(theta) * std::sin(phi)));
                    points.push_back((float)std::cos(theta));
                }
            }
            for (uint32_t ring = 0; ring < STACKS_PER_PACKET; ring++) {
                for (uint32_t j = 0; j < SLICES; j++) {
                    // No term for p appears, so numbering restarts at 0 in each packet.
                    const uint16_t a = (uint16_t)(ring * SLICES + j);
                    // The modulo joins the last slice back to the first, so no seam column of
                    // duplicate vertices is needed.
                    const uint16_t b = (uint16_t)(ring * SLICES + (j + 1) % SLICES);
                    const uint16_t c = (uint16_t)(a + SLICES);
                    const uint16_t d = (uint16_t)(b + SLICES);
                    // For ring 0 and j 0 this gives (0, SLICES, SLICES + 1) and (0, SLICES + 1,
                    // 1). At the first ring a and b both lie on the pole, so the second triangle
                    // has no area; at the last ring c and d meet there and the first one
                    // collapses.
                    const uint16_t quad[6] = {a, c, d, a, d, b};
                    indices.insert(indices.end(), quad, quad + 6);
                }
            }
        }
    }
};

// The mesh the culling network reads: "Vertex", "Normal" and "TriangleVertexIndex" streams of their own, the
// vertices in packet list 0 and the indices in packet list 1.
PRenderDataSource* addPacketMesh(PDatabase* database, const Sphere& sphere) {
    PRenderDataSource* mesh = database->createObject<PRenderDataSource>("sphereMesh", nullptr);
    if (mesh == nullptr || mesh->createStreams(3, false) != PE_NO_ERROR) {
        return nullptr;
    }
    // The byte sizes must match what each stream is initialised to hold: three 4-byte floats for
    // each vertex, 2 bytes for each index. Positions and normals copy the same array.
    const struct {
        uint32_t count;
        uint32_t type;
        const PRenderDataType* meaning;
        const void* data;
        size_t bytes;
    } streams[3] = {
        {VERTICES, DATA_TYPE_FLOAT3, &PRenderDataType::vertex, sphere.points.data(), sphere.points.size() * 4},
        {VERTICES, DATA_TYPE_FLOAT3, &PRenderDataType::normal, sphere.points.data(), sphere.points.size() * 4},
        {INDICES, DATA_TYPE_USHORT, &PRenderDataType::triangleVertexIndex, sphere.indices.data(),
         sphere.indices.size() * 2},
    };
    for (uint32_t s = 0; s < 3; s++) {
        // Gives the stream its storage, so it has to succeed before the copy below writes there.
        if (mesh->getStream(s)->getDataBlock()->initialiseSingleStream(
                streams[s].count, getDataTypeInfo(streams[s].type), streams[s].meaning) != PE_NO_ERROR) {
            return nullptr;
        }
        // One copy is enough because each stream has a data block to itself, with its elements
        // back to back.
        std::memcpy(mesh->getStream(s)->getElementData(), streams[s].data, streams[s].bytes);
    }
    uint32_t vertexCounts[PACKETS];
    uint32_t indexCounts[PACKETS];
    for (uint32_t p = 0; p < PACKETS; p++) {
        vertexCounts[p] = PACKET_VERTICES;
        indexCounts[p] = PACKET_INDICES;
    }
    // The packet table is sized before its lists are filled, and the streams are assigned to lists
    // last. The chain stops at the first call that fails.
    if (mesh->initialisePackets(PACKETS, 2) != PE_NO_ERROR || mesh->setPacket(0, vertexCounts) != PE_NO_ERROR ||
        mesh->setPacket(1, indexCounts) != PE_NO_ERROR || mesh->setStreamPacketList(0, 0) != PE_NO_ERROR ||
        mesh->setStreamPacketList(1, 0) != PE_NO_ERROR || mesh->setStreamPacketList(2, 1) != PE_NO_ERROR) {
        return nullptr;
    }
    return mesh;
}

// The same sphere as one indexed triangle list, indices counted from the first vertex.
PRenderDataSource* addPlainMesh(PDatabase* database, const Sphere& sphere) {
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT3, &PRenderDataType::normal}};
    PRenderDataSource* mesh = database->createObject<PRenderDataSource>("plainSphereMesh", nullptr);
    PRenderIndexSource* indices = database->createObject<PRenderIndexSource>("plainSphereIndices", nullptr);
    // The null tests stand first, so neither object is used unless both exist.
    if (mesh == nullptr || indices == nullptr || mesh->createInterleavedStreams(2, streams, VERTICES) != PE_NO_ERROR ||
        indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), INDICES, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    // Both streams are interleaved in the block of stream 0, so positions and normals are written
    // through their stride and offsets instead of by one copy. If the stride is 24 and the
    // normal's offset 12, the normal of vertex 2 starts at byte 60.
    PDataBlock* block = mesh->getStream(0)->getDataBlock();
    for (uint32_t v = 0; v < VERTICES; v++) {
        uint8_t* element = block->getData() + (size_t)v * block->getStream(0)->stride;
        std::memcpy(element + block->getStream(0)->offset, &sphere.points[3 * v], 3 * sizeof(float));
        std::memcpy(element + block->getStream(1)->offset, &sphere.points[3 * v], 3 * sizeof(float));
    }
    uint16_t* out = (uint16_t*)indices->getIndices();
    for (uint32_t i = 0; i < INDICES; i++) {
        // The quotient is the packet number, and multiplying it by PACKET_VERTICES gives that
        // packet's first vertex. The first index of packet 1 is 0 locally and becomes
        // PACKET_VERTICES here.
        out[i] = (uint16_t)(sphere.indices[i] + (i / PACKET_INDICES) * PACKET_VERTICES);
    }
    // Comes after the loop because the range depends on the indices just written.
    if (indices->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    mesh->setIndexSource(indices);
    return mesh;
}

PShaderInstance* addFacingMaterial(PDatabase* database) {
    PShaderGroup* group = addProgramGroup(database, "facingLook", "facingVertexProgram", FACING_VERT,
                                          "facingFragmentProgram", FACING_FRAG);
    PShaderInstance* material = database->createObject<PShaderInstance>("facingMaterial", nullptr);
    // The vertex program reads a position and a normal, so a group with any other number of
    // streams is refused.
    if (group == nullptr || group->getStreamCount() != 2 || material == nullptr ||
        material->setShaderGroup(group) != PE_NO_ERROR) {
        return nullptr;
    }
    // Every triangle that is drawn shows, in drawing order: back faces drawn are never hidden.
    group->getPass(0)->setDepthTest(false, COMPARE_LEQUAL);
    // The rasteriser drops neither side, so a missing red triangle was taken out before drawing,
    // by the network. The sort key is refreshed after these pass settings.
    group->getPass(0)->setCullFace(CULL_NONE);
    (void)material->updateSortKey();
    return material;
}

PVisibleRenderNode* addSphereNode(PDatabase* database, PNode* parent, const char* id, float x) {
    PRenderNode* node = addNode<PRenderNode>(database, parent, id, placed(x, 0.0f, 0.0f));
    if (node != nullptr) {
        // The bounds are in the node's own space and enclose the unit sphere; x moves the node,
        // not the box.
        node->setBounds(PVector3(-1.0f), PVector3(1.0f));
    }
    return node;
}

// Gives one sphere its own node and instance, while the mesh, network and material are shared
// between calls. Errors are printed here, with one message for binding and another for building.
bool addCulled(PDatabase* database, PNode* parent, const char* id, float x, PRenderDataSource* mesh,
               PModifierNetwork* network, PShaderInstance* material) {
    PVisibleRenderNode* node = addSphereNode(database, parent, id, x);
    const std::string instanceId = std::string(id) + "Instance";
    PResult result = PE_NO_ERROR;
    PModifierNetworkInstance* instance =
        node != nullptr ? Extra::createModifierNetworkInstanceChild(node, instanceId.c_str(), &result) : nullptr;
    // A node that could not be made leaves instance null and ends up here too.
    if (instance == nullptr || instance->addSource(mesh, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        instance->setNetwork(network, true) != PE_NO_ERROR ||
        instance->setShaderInstance(material, true) != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_content: cannot bind %s\n", instanceId.c_str());
        return false;
    }
    // Needs the mesh, network and material bound above, so it comes last.
    result = instance->rebuild();
    if (result != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_content: cannot build %s: error %d\n", instanceId.c_str(), (int)result);
        return false;
    }
    return true;
}

bool addObjects(PDatabase* database) {
    PRootNode* root = addNode<PRootNode>(database, nullptr, "cullWorld", PMatrix4::identity());
    if (root == nullptr || database->addScene(root) != PE_NO_ERROR) {
        return false;
    }
    PCameraNode* camera = addNode<PCameraNode>(database, root, "camera", placed(0.0f, 0.0f, CullSphereScene::CAMERA_Z));
    PShaderInstance* material = addFacingMaterial(database);
    // Both meshes copy out of this local, so it may go when the function returns.
    const Sphere sphere;
    PRenderDataSource* packets = addPacketMesh(database, sphere);
    PRenderDataSource* plain = addPlainMesh(database, sphere);
    PModifierNetwork* network = PModifierNetwork::create(database, "cullSphere", nullptr);
    // The null tests come before the calls on network, and they also cover camera, which is used
    // just below. The network is built once, before any instance is bound to it.
    if (camera == nullptr || material == nullptr || packets == nullptr || plain == nullptr || network == nullptr ||
        network->setModifierCount(1) != PE_NO_ERROR ||
        network->setModifier(0, PModifier::findModifier("CullTriUShortLSUntex")) != PE_NO_ERROR ||
        network->build() != PE_NO_ERROR) {
        return false;
    }
    camera->setFarPlane(100.0f);
    // The two culled spheres differ only in id and x, so the same packets are seen from two
    // directions.
    if (!addCulled(database, root, "culledSphere", 0.0f, packets, network, material) ||
        !addCulled(database, root, "edgeSphere", CullSphereScene::EDGE_X, packets, network, material)) {
        return false;
    }
    // Has no network, so all triangles are drawn. They are indexed from the +z pole to the -z
    // pole, and without a depth test the later ones cover the earlier: for an eye on the +z side
    // the red far half lands on top.
    PVisibleRenderNode* plainNode = addSphereNode(database, root, "plainSphere", CullSphereScene::PLAIN_X);
    PResult result = PE_NO_ERROR;
    PRenderStreamInstance* drawn =
        plainNode != nullptr ? Extra::createRenderStreamInstanceChild(plainNode, "plainSphereInstance", &result)
                             : nullptr;
    PLinkHandler* handler = PLinkHandler::getDefault();
    // The mesh is passed twice, for its vertex streams and for the index source addPlainMesh()
    // attached to it. validate() runs once streams, indices and material are all set.
    return drawn != nullptr && drawn->addSource(plain, handler) == PE_NO_ERROR &&
           drawn->setIndexSource(plain, handler) == PE_NO_ERROR &&
           drawn->setShaderInstance(material, true) == PE_NO_ERROR && drawn->validate();
}

} // namespace

// BINARY rather than BINARY_GZIP, so there is no gzip header to carry a file name and storeNames
// is false.
bool CullSphereScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "cullsphere.vrdx", SceneFile::BINARY, false, addObjects, fileCount);
}

} // namespace VRDX::Tools
