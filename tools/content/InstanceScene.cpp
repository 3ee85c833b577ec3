/*
 * Builds a small scene of blended floor decals in a database and passes the builder, addObjects,
 * to SceneFile for writing. The shader group, textures and floor source come first, then the
 * materials, then the nodes and their two render instances, because each step takes pointers made
 * by the one before. Helpers report failure as null or false, and addObjects tests those results
 * before it hands them on.
 */
#include "tools/content/InstanceScene.h"

#include <cstring>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/ShaderSources.h"

namespace VRDX::Tools {

namespace {

PShaderGroup* addGroup(PDatabase* database) {
    PShaderGroup* group = addProgramGroup(database, "DecalShaderGroup", "DecalVertexProgram",
                                          ShaderSources::find("DECAL_VERT.CGV"), "DecalFragmentProgram",
                                          ShaderSources::find("DECAL_FRAG.CGF"));
    // The floor source supplies two streams, positions and texture coordinates, so a group that
    // wants another number is refused before its pass is touched.
    if (group == nullptr || group->getStreamCount() != 2) {
        return nullptr; // the programs were not inspected
    }
    PShaderGroupPass* pass = group->getPass(0);
    pass->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    // A blended surface that wrote depth could reject others drawn behind it later, so the pass
    // leaves depth alone and the group asks for its instances to be sorted.
    pass->setDepthMask(false);
    group->setInstancesRequireSorting(true);
    return group;
}

PShaderInstance* addMaterial(PDatabase* database, const char* id, PShaderGroup* group, PTexture* texture,
                             const float colour[4]) {
    PShaderInstance* material = database->createObject<PShaderInstance>(id, nullptr);
    // The group is set first and the parameters, looked up by name, after it. The first step that
    // fails ends the chain and gives null.
    if (material == nullptr || material->setShaderGroup(group) != PE_NO_ERROR ||
        material->setParameterTexture("lTexture", texture) != PE_NO_ERROR ||
        material->setParameterVector("lfCol", colour) != PE_NO_ERROR) {
        return nullptr;
    }
    (void)material->updateSortKey();
    return material;
}

// A unit quad on the floor (y = 0), x and z from -0.5 to 0.5, as two triangles: a data source made from its
// stream descriptions, filled, then interleaved into one block (the blocks it had are deleted).
PRenderDataSource* addFloor(PDatabase* database) {
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                     {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
    PRenderDataSource* floor = Extra::createRenderDataSource(database, "floor", 4, 6, DATA_TYPE_USHORT,
                                                             PRIMITIVE_TRIANGLES, 2, streams, nullptr);
    if (floor == nullptr) {
        return nullptr;
    }
    const float corners[4][5] = {{-0.5f, 0.0f, -0.5f, 0.0f, 0.0f},
                                 {0.5f, 0.0f, -0.5f, 1.0f, 0.0f},
                                 {0.5f, 0.0f, 0.5f, 1.0f, 1.0f},
                                 {-0.5f, 0.0f, 0.5f, 0.0f, 1.0f}};
    // Each row holds a position and then texture coordinates: three floats go to stream 0 and two
    // to stream 1. The steps of 12 and 8 bytes hold while each stream is packed in a block of its
    // own, so the fill must come before the interleaving. Corner 2, for example, lands at byte 24
    // of the first and byte 16 of the second.
    for (uint32_t i = 0; i < 4; i++) {
        std::memcpy(floor->getStream(0)->getElementData() + i * 3 * sizeof(float), corners[i],
                    3 * sizeof(float));
        std::memcpy(floor->getStream(1)->getElementData() + i * 2 * sizeof(float), corners[i] + 3,
                    2 * sizeof(float));
    }
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    PRenderIndexSource* indices = floor->getIndexSource();
    std::memcpy(indices->getIndices(), triangles, sizeof triangles);
    // Interleaving moves both streams to a new block, so the pointers to the old ones are kept
    // here while the streams still lead to them.
    PDataBlock* separate[2] = {floor->getStream(0)->getDataBlock(), floor->getStream(1)->getDataBlock()};
    // The index range depends on the index values, so it is updated after they are copied in; here
    // they run from 0 to 3.
    if (indices->updateIndexRange() != PE_NO_ERROR || Extra::interleaveSourceStreams(floor) != PE_NO_ERROR) {
        return nullptr;
    }
    delete separate[0];
    delete separate[1];
    return floor;
}

// Serves both the single and the multi-instance. Streams and indices come from the same floor
// source, and validation is last, when all parts are attached. A null instance gives false without
// being used.
bool addInstance(PRenderStreamInstance* instance, PRenderDataSource* floor, PShaderInstance* material) {
    PLinkHandler* handler = PLinkHandler::getDefault();
    return instance != nullptr && instance->addSource(floor, handler) == PE_NO_ERROR &&
           instance->setIndexSource(floor, handler) == PE_NO_ERROR &&
           instance->setShaderInstance(material, true) == PE_NO_ERROR && instance->validate();
}

bool addObjects(PDatabase* database) {
    PShaderGroup* group = addGroup(database);
    PTexture* checker = DemoTextures::makeChecker(database, "checker");
    PTexture* ring = DemoTextures::makeChecker(database, "ring");
    PRenderDataSource* floor = addFloor(database);
    if (group == nullptr || checker == nullptr || ring == nullptr || floor == nullptr) {
        return false;
    }
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float red[4] = {0.8f, 0.1f, 0.1f, 1.0f};
    // Both materials share one group and differ in texture and colour. Either may be null here;
    // the check further down comes before an instance takes them.
    PShaderInstance* shadow = addMaterial(database, "shadow", group, checker, white);
    PShaderInstance* blood = addMaterial(database, "blood", group, ring, red);
    // The decals are drawn by one render node below the scene's root.
    PRootNode* root = database->createObject<PRootNode>("decalScene", nullptr);
    PVisibleRenderNode* decals = database->createObject<PVisibleRenderNode>("decals", nullptr);
    if (root == nullptr || decals == nullptr || database->addScene(root) != PE_NO_ERROR ||
        root->addChild(decals) != PE_NO_ERROR) {
        return false;
    }
    PRenderStreamInstance* shadowDecal =
        Extra::createRenderStreamInstanceChild(decals, "shadowDecal", nullptr);
    PRenderStreamMultiInstance* bloodDecals =
        Extra::createRenderStreamMultiInstanceChild(decals, "bloodDecals", nullptr);
    // The order of the tests matters: the materials are checked before use, and addInstance has
    // ruled out a null shadowDecal by the time the flag is added.
    if (shadow == nullptr || blood == nullptr || !addInstance(shadowDecal, floor, shadow) ||
        !addInstance(bloodDecals, floor, blood) ||
        shadowDecal->addFlag(PRenderFlag::findOrCreate("decal", true)) != PE_NO_ERROR) {
        return false;
    }
    (void)shadowDecal->updateCombinedFlags();
    // One object stands for three draws of the same six indices, so geometry and material are not
    // repeated.
    bloodDecals->setInstanceCount(3);
    return true;
}

} // namespace

// The binary copy is not gzipped, so there is no header to carry a file name and that option is
// false.
bool InstanceScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "instances.vrdx", SceneFile::BINARY, false, addObjects,
                                        fileCount);
}

} // namespace VRDX::Tools
