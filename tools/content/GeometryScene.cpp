/*
 * Builds a scene of generated shapes and writes it as compressed binary and as XML, along with the
 * six sky face images it uses. The images go to disk first, because each build reads them back
 * through a temporary search path to make its cube map. Each format then gets a database of its
 * own, filled by addObjects() in dependency order: programs and textures, materials, the root with
 * camera and light, the shapes, and last the nodes that draw them. A failing helper answers null
 * or false, and write() discards the half-built database.
 */
#include "tools/content/GeometryScene.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PProceduralTextures.h"
#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/builders/PSceneBuilders.h"
#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/nodes/PSkyBoxNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/ContentFile.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/PngWriter.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/ShaderSources.h"

namespace VRDX::Tools {

namespace {

// Joined to the root both when the faces are written and when they are searched for, so the two
// always agree.
const char FACE_FOLDER[] = "/textures/skybox";

bool report(const char* what, PResult result) {
    std::fprintf(stderr, "vrdx_content: geometry scene: %s: %s\n", what, PError::getErrorString(result));
    return false;
}

// Index face selects both the file name and the picture, so FACE_FILES has to keep the face order
// of DemoTextures: +X, -X, +Y, -Y, +Z, -Z.
bool writeFaces(const std::string& root, int* fileCount) {
    const std::string folder = root + FACE_FOLDER;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s\n", folder.c_str());
        return false;
    }
    for (uint32_t face = 0; face < 6; face++) {
        std::string png;
        const std::string path = folder + "/" + GeometryScene::FACE_FILES[face];
        if (!PngWriter::write(DemoTextures::skyFace(face), &png)) {
            std::fprintf(stderr, "vrdx_content: cannot encode %s\n", path.c_str());
            return false;
        }
        if (!writeContentFile(path, png)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

// The decal programs draw any geometry with positions and texture coordinates.
PShaderGroup* addGroup(PDatabase* database) {
    PShaderGroup* group = addProgramGroup(database, "GeometryShaderGroup", "GeometryVertexProgram",
                                          ShaderSources::find("DECAL_VERT.CGV"), "GeometryFragmentProgram",
                                          ShaderSources::find("DECAL_FRAG.CGF"));
    // Positions and texture coordinates are the two streams expected. Any other count means the
    // programs do not match the shapes, and the build stops here.
    return group != nullptr && group->getStreamCount() == 2 ? group : nullptr;
}

// Materials share the one group and differ in their texture only; the colour is white for each.
// Null when any step is refused.
PShaderInstance* addMaterial(PDatabase* database, const char* id, PShaderGroup* group, PTexture* texture) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PShaderInstance* material = database->createObject<PShaderInstance>(id, nullptr);
    if (material == nullptr || material->setShaderGroup(group) != PE_NO_ERROR ||
        material->setParameterTexture("lTexture", texture) != PE_NO_ERROR ||
        material->setParameterVector("lfCol", white) != PE_NO_ERROR) {
        return nullptr;
    }
    (void)material->updateSortKey(); // the key is stored; the priority bits it answers are not needed
    return material;
}

// The cube map of the six face files, found through a search path of their folder while it is made.
PCubeMapTexture* addSkyCube(PDatabase* database, const std::string& root) {
    // The path is registered just for this call, so the faces resolve by bare file name and later
    // lookups are not affected by the folder.
    const std::string path = "file:" + root + FACE_FOLDER;
    PResult result = PLinkResolver::addSearchPath(path.c_str(), false);
    if (result != PE_NO_ERROR) {
        report("no search path for the sky faces", result);
        return nullptr;
    }
    // The result is tested before the path is removed, but the removal runs on both outcomes, so a
    // failed cube map leaves no search path behind.
    PCubeMapTexture* cube =
        Extra::createCubeMapTexture(database, GeometryScene::FACE_FILES, "skyCube", &result);
    if (cube == nullptr) {
        report("skyCube", result);
    }
    (void)PLinkResolver::removeSearchPath(path.c_str()); // added above: it is there
    return cube;
}

// A render node below the parent, placed and bounded, drawing every segment of the set with the material.
bool addDrawn(PDatabase* database, PNode* parent, const char* id, PSegmentSet* set, PShaderInstance* material,
              const PVector3& at, float extent) {
    // The node joins the parent before it is placed and filled. On a later failure it stays there,
    // and the caller drops the whole database.
    PRenderNode* node = database->createObject<PRenderNode>(id, nullptr);
    if (set == nullptr || node == nullptr || parent->appendChild(node) != PE_NO_ERROR) {
        return false;
    }
    PMatrix4 local = PMatrix4::identity();
    // Column 3 holds the translation. The crate at (-3, 0.5, 0) with extent 0.5 thus spans y from
    // 0 to 1 and stands on the ground's plane.
    local.col[3] = PVector4(at, 1.0f);
    node->setLocalMatrix(local);
    // One extent serves all three axes around the node's origin, so it must cover the shape's
    // longest half: 1.5 for the pillar, 20 for the ground.
    node->setBounds(PVector3(-extent), PVector3(extent));
    const PResult result = Extra::createRenderStreamInstances(node, set, material);
    return result == PE_NO_ERROR || report(id, result);
}

// The ball's normals as half floats, then its streams in one block; the blocks they leave are deleted.
bool packBall(PDatabase* database, PSegmentSet* ball) {
    // Only segment 0 is looked at for normals, while the interleaving below takes the whole set.
    PRenderDataSource* source = ball->getSegment(0);
    const uint32_t normals = source->findStreamByRenderType(&PRenderDataType::normal, 0);
    // Compression comes before interleaving so that the shared block is laid out for the smaller
    // half-float normals.
    PResult result = Extra::compressStreamToHalf(source->getStream(normals));
    if (result == PE_NO_ERROR) {
        result = Extra::interleaveSegmentSet(ball);
    }
    if (result != PE_NO_ERROR) {
        return report("packing the ball", result);
    }
    // Blocks are gathered first and deleted after the walk, so the database does not change under
    // the iterators.
    std::vector<PDataBlock*> unused;
    for (PDatabase::TypeIterator it(database, &PDataBlock::staticType); it.get() != nullptr; it.next()) {
        bool used = false;
        // A block counts as used if any stream in the database points to it, not just the ball's.
        // That keeps the blocks of the other shapes, whose streams must therefore exist by now.
        // The search stops at the first match.
        for (PDatabase::TypeIterator s(database, &PRenderStream::staticType); s.get() != nullptr && !used;
             s.next()) {
            used = static_cast<PRenderStream*>(s.get())->getDataBlock() == it.get();
        }
        if (!used) {
            unused.push_back(static_cast<PDataBlock*>(it.get()));
        }
    }
    for (PDataBlock* block : unused) {
        delete block;
    }
    return true;
}

// Fills an empty database with the whole scene. It cleans up nothing itself: on false the objects
// made so far stay in the database, which the caller must delete.
bool addObjects(PDatabase* database, const std::string& root) {
    PResult result = PE_NO_ERROR;
    PShaderGroup* group = addGroup(database);
    PTexture* checker = Extra::createCheckerTexture(database, 64, 64, 8, 8, &result);
    const float* warm = GeometryScene::CELSHADE_COLOUR;
    PTexture* cel =
        Extra::createCelShadedTexture(database, 32, 4, PVector3(warm[0], warm[1], warm[2]), &result);
    // The cube map is stored in the file, but no material here refers to it; the sky node below is
    // drawn with celMaterial.
    if (group == nullptr || checker == nullptr || cel == nullptr || addSkyCube(database, root) == nullptr) {
        return false;
    }
    PShaderInstance* checkerMaterial = addMaterial(database, "checkerMaterial", group, checker);
    PShaderInstance* celMaterial = addMaterial(database, "celMaterial", group, cel);
    PRootNode* arena = database->createObject<PRootNode>("arena", nullptr);
    // Without addScene() the root would be an object of the database but not one of its scenes.
    if (checkerMaterial == nullptr || celMaterial == nullptr || arena == nullptr ||
        database->addScene(arena) != PE_NO_ERROR) {
        return false;
    }
    arena->setBounds(PVector3(-50.0f), PVector3(50.0f));
    PCameraNode* camera = Extra::createSimpleCamera(arena, 0.0f, 8.0f, 16.0f, &result);
    if (camera == nullptr ||
        Extra::createSimpleLight(arena, 3.0f, 10.0f, 5.0f, 1.0f, 0.95f, 0.85f, &result) == nullptr) {
        return report("camera and light", result);
    }

    PSegmentSet* crate = Extra::createCubeSegmentSet(database, 0.5f, 0.0f, 0.0f, 2, &result);
    PSegmentSet* ball = Extra::createSphereSegmentSet(database, 0.75f, 0.0f, 0.0f, 12, 24, &result);
    PSegmentSet* pillar =
        Extra::createCylinderSegmentSet(database, true, true, 1.5f, 0.4f, 0.0f, 3, 16, &result);
    PSegmentSet* ground = Extra::createFloorSegmentSet(database, 20.0f, 20.0f, 10.0f, 10.0f, &result);
    PSegmentSet* skyBox = Extra::createCubeSegmentSet(database, 50.0f, 0.0f, 0.0f, 1, &result);
    // The fullscreen set is checked and then left alone: it is saved with the database, and no
    // node draws it.
    if (crate == nullptr || ball == nullptr || pillar == nullptr || ground == nullptr || skyBox == nullptr ||
        Extra::createFullscreenSegmentSet(database, 1.0f, 1.0f, &result, false) == nullptr) {
        return report("the shapes", result);
    }
    // Packing must precede the ball's node, because the node's stream instances are made from the
    // set as it stands at that moment, and packing replaces the blocks behind its streams.
    if (!packBall(database, ball) ||
        !addDrawn(database, arena, "crate", crate, checkerMaterial, PVector3(-3.0f, 0.5f, 0.0f), 0.5f) ||
        !addDrawn(database, arena, "ball", ball, celMaterial, PVector3(0.0f, 0.75f, 0.0f), 0.75f) ||
        !addDrawn(database, arena, "pillar", pillar, celMaterial, PVector3(3.0f, 1.5f, 0.0f), 1.5f) ||
        !addDrawn(database, arena, "ground", ground, checkerMaterial, PVector3(0.0f), 20.0f)) {
        return false;
    }
    // Made by hand instead of through addDrawn(), which creates plain render nodes below the
    // parent and gives them a position. This one hangs under the camera, so it follows the viewer,
    // and its bounds match the box's size of 50.
    Extra::PSkyBoxNode* sky = database->createObject<Extra::PSkyBoxNode>("sky", nullptr);
    if (sky == nullptr || camera->addChild(sky) != PE_NO_ERROR) {
        return false;
    }
    sky->setBounds(PVector3(-50.0f), PVector3(50.0f));
    result = Extra::createRenderStreamInstances(sky, skyBox, celMaterial);
    return result == PE_NO_ERROR || report("sky", result);
}

} // namespace

// A full run adds 8 to the count: six faces and two scene files. Each is counted once written, so
// after a failure the count still tells how many were completed.
bool GeometryScene::write(const std::string& root, bool storeNames, int* fileCount) {
    if (!writeFaces(root, fileCount)) {
        return false;
    }
    struct File {
        const char* folder;
        SceneFile::Format format;
    };
    // The scene is built anew for each format, with the same calls, so both files describe the
    // same objects. Only the binary one is compressed, hence its longer name.
    for (const File& file : {File{"/scenes", SceneFile::BINARY_GZIP}, File{"/scenes/xml", SceneFile::XML}}) {
        const char* name = file.format == SceneFile::XML ? "geometry.vrdx" : "geometry.vrdx.gz";
        PDatabase* database = SceneFile::begin(root + file.folder, name);
        if (database == nullptr) {
            return false;
        }
        // A failed build is never passed to finish(), so no partial scene is saved; its database
        // is deleted by id instead.
        if (!addObjects(database, root)) {
            std::fprintf(stderr, "vrdx_content: cannot build %s\n", name);
            (void)PLinkResolver::deleteDatabase(database->getId());
            return false;
        }
        if (!SceneFile::finish(database, file.format, storeNames)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
