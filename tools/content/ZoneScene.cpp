/*
 * Builds a small scene of two adjoining rooms, linked by a pair of doors, with a window and a tree
 * outside them, and hands it to SceneFile to be written as zones.vrdx. The work runs top down:
 * addObjects makes the root and the shared drawing kit, then the rooms, the portals between them
 * and last the drawn nodes. Each later step uses pointers from the earlier ones, so the order
 * matters. Helpers report failure as null or false, and addObjects turns any of these into false.
 */
#include "tools/content/ZoneScene.h"

#include <cstring>
#include <string>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PPortalNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"

namespace VRDX::Tools {

namespace {

// What every render node draws with.
struct Kit {
    // One tile serves every drawn node; only the material differs between them.
    PRenderDataSource* tile;
    PShaderInstance* wood;
    PShaderInstance* stone;
};

// A unit quad standing up (z = 0), x and y from -0.5 to 0.5, as two triangles.
PRenderDataSource* addTile(PDatabase* database) {
    PRenderDataSource* tile = database->createObject<PRenderDataSource>("tile", nullptr);
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}};
    PRenderIndexSource* indices = database->createObject<PRenderIndexSource>("tileIndices", nullptr);
    // Four vertices and six indices, because the two triangles share a diagonal. Both objects are
    // tested before either is used.
    if (tile == nullptr || indices == nullptr || tile->createInterleavedStreams(1, streams, 4) != PE_NO_ERROR ||
        indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 6, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    PDataBlock* block = tile->getStream(0)->getDataBlock();
    const float corners[4][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    for (uint32_t i = 0; i < 4; i++) {
        // The address comes from the stream's own stride and offset, not from an assumed packing.
        // With a stride of 12 and an offset of 0, corner 2 would start at byte 24.
        std::memcpy(block->getData() + i * block->getStream(0)->stride + block->getStream(0)->offset, corners[i],
                    sizeof corners[i]);
    }
    // Both triangles run counterclockwise seen from positive z and share the edge from corner 0 to
    // corner 2.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices->getIndices(), triangles, sizeof triangles);
    // Has to follow the copy above, since the range depends on the index values just written.
    if (indices->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    tile->setIndexSource(indices);
    return tile;
}

PShaderInstance* addMaterial(PDatabase* database, const char* id, PShaderGroup* group) {
    PShaderInstance* material = database->createObject<PShaderInstance>(id, nullptr);
    if (material == nullptr || material->setShaderGroup(group) != PE_NO_ERROR) {
        return nullptr;
    }
    (void)material->updateSortKey();
    return material;
}

// The group's single stream takes the same vertex type that addTile gives its data. The group is
// set up before the materials that refer to it, and the three results are tested together at the
// end.
bool makeKit(PDatabase* database, Kit* kit) {
    PShaderGroup* group = database->createObject<PShaderGroup>("plain", nullptr);
    if (group == nullptr || group->setPassCount(1) != PE_NO_ERROR || group->setStreamCount(1) != PE_NO_ERROR ||
        group->setStreamDefinition(0, "position", &PRenderDataType::vertex) != PE_NO_ERROR) {
        return false;
    }
    kit->tile = addTile(database);
    kit->wood = addMaterial(database, "wood", group);
    kit->stone = addMaterial(database, "stone", group);
    return kit->tile != nullptr && kit->wood != nullptr && kit->stone != nullptr;
}

// A render node of kind T with a box of half size s and one tile instance "<id>Tile".
template <typename T>
bool addDrawn(PDatabase* database, PNode* parent, const char* id, const PMatrix4& local, float s,
              PShaderInstance* material, const Kit& kit) {
    T* node = addNode<T>(database, parent, id, local);
    const std::string instanceId = std::string(id) + "Tile";
    PRenderStreamInstance* instance = database->createObject<PRenderStreamInstance>(instanceId.c_str(), nullptr);
    if (node == nullptr || instance == nullptr) {
        return false;
    }
    // The box is set by s alone: 0.5 gives -0.5 to 0.5 on each axis. The tile's geometry is not
    // scaled to match.
    node->setBounds(PVector3(-s), PVector3(s));
    PLinkHandler* handler = PLinkHandler::getDefault();
    // The tile is passed as both vertex and index source, which relies on addTile having attached
    // its indices. The chain stops at the first failure, so an instance that does not validate is
    // never added to the node.
    return instance->addSource(kit.tile, handler) == PE_NO_ERROR &&
           instance->setIndexSource(kit.tile, handler) == PE_NO_ERROR &&
           instance->setShaderInstance(material, true) == PE_NO_ERROR && instance->validate() &&
           node->addRenderInstance(instance) == PE_NO_ERROR;
}

// Rooms differ only in their x range; height and depth are fixed.
PNode* addRoom(PDatabase* database, PNode* root, const char* id, float x0, float x1) {
    PNode* room = addNode<PNode>(database, root, id, PMatrix4::identity());
    if (room != nullptr) {
        room->setBounds(PVector3(x0, -1.0f, -30.0f), PVector3(x1, 12.0f, 30.0f));
        room->setStopTraversal(1);
    }
    return room;
}

// Null means that either the node or its target failed. The box is relative to the door's own
// placement.
template <typename T> T* addDoor(PDatabase* database, PNode* parent, const char* id, const PMatrix4& local,
                                 const PVector3& min, const PVector3& max, PNode* target) {
    T* door = addNode<T>(database, parent, id, local);
    if (door == nullptr || door->setTarget(target) != PE_NO_ERROR) {
        return nullptr;
    }
    door->setBounds(min, max);
    return door;
}

bool addObjects(PDatabase* database) {
    Kit kit = {};
    PRootNode* root = addNode<PRootNode>(database, nullptr, "house", PMatrix4::identity());
    if (root == nullptr || database->addScene(root) != PE_NO_ERROR || !makeKit(database, &kit)) {
        return false;
    }
    // The rooms meet at x = 0, and both sit at identity, so their bounds are also house
    // coordinates.
    PNode* hall = addRoom(database, root, "hall", -10.0f, 0.0f);
    PNode* kitchen = addRoom(database, root, "kitchen", 0.0f, 10.0f);
    PCameraNode* camera = addNode<PCameraNode>(database, hall, "camera", placed(-3.0f, 1.5f, 0.0f));
    PLightNode* bulb = addNode<PLightNode>(database, hall, "bulb", placed(-5.0f, 4.0f, -10.0f));
    if (hall == nullptr || kitchen == nullptr || camera == nullptr || bulb == nullptr) {
        return false;
    }
    camera->setFarPlane(200.0f);
    // Straddles the shared wall at x = 0 by 0.1 on each side. Both doors use this box at identity,
    // so they coincide.
    const PVector3 doorMin(-0.1f, 0.0f, -11.0f);
    const PVector3 doorMax(0.1f, 3.0f, -9.0f);
    PPortalNode* hallDoor =
        addDoor<PPortalNode>(database, hall, "hallDoor", PMatrix4::identity(), doorMin, doorMax, kitchen);
    PPortalNode* kitchenDoor =
        addDoor<PPortalNode>(database, kitchen, "kitchenDoor", PMatrix4::identity(), doorMin, doorMax, hall);
    // Hangs from the root, not from a room, and leads into the hall. Its box covers x -5 to -1 and
    // y 0 to 3, across the hall's end at z = 30.
    PVisiblePortalNode* window = addDoor<PVisiblePortalNode>(database, root, "window", placed(-3.0f, 1.5f, 30.0f),
                                                             PVector3(-2.0f, -1.5f, -0.1f),
                                                             PVector3(2.0f, 1.5f, 0.1f), hall);
    PCompileNode* cupboard = addNode<PCompileNode>(database, kitchen, "cupboard", placed(7.0f, 0.0f, -5.0f));
    // The doors can name each other only once both exist; the null tests come first for that
    // reason.
    if (hallDoor == nullptr || kitchenDoor == nullptr || window == nullptr || cupboard == nullptr ||
        hallDoor->setOther(kitchenDoor) != PE_NO_ERROR || kitchenDoor->setOther(hallDoor) != PE_NO_ERROR) {
        return false;
    }
    // Cups and plates are placed relative to the cupboard, so the cups stand at (7, 1, -5) in the
    // house. The tree, at z = -40 with half size 2, lies wholly beyond the rooms' end at z = -30.
    return addDrawn<PRenderNode>(database, hall, "rug", placed(-3.0f, 0.0f, -15.0f), 1.0f, kit.stone, kit) &&
           addDrawn<PRenderNode>(database, kitchen, "table", placed(3.5f, 1.0f, -20.0f), 1.0f, kit.wood, kit) &&
           addDrawn<PRenderNode>(database, kitchen, "shelf", placed(3.5f, 9.0f, -20.0f), 1.0f, kit.wood, kit) &&
           addDrawn<PRenderNode>(database, cupboard, "cups", placed(0.0f, 1.0f, 0.0f), 0.5f, kit.stone, kit) &&
           addDrawn<PRenderNode>(database, cupboard, "plates", placed(0.0f, 2.0f, 0.0f), 0.5f, kit.stone, kit) &&
           addDrawn<PRenderNode>(database, root, "tree", placed(-3.0f, 0.0f, -40.0f), 2.0f, kit.wood, kit);
}

} // namespace

bool ZoneScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "zones.vrdx", SceneFile::BINARY, false, addObjects, fileCount);
}

} // namespace VRDX::Tools
