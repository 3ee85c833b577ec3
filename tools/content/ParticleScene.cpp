/*
 * Builds a database with a camera and a row of particle emitters, and saves it as one binary scene
 * file. ParticleScene::write opens the database through SceneFile, addObjects fills it, and
 * SceneFile::finish saves it. For each row of the emitter table, addObjects looks up the effect's
 * modifiers and the sprite, then makes the texture, the material and the node in that order, since
 * each one needs the one before. The two shader groups come first because the materials are built
 * on them.
 */
#include "tools/content/ParticleScene.h"

#include <cstdio>

#include "engine/core/database/PLinkResolver.h"
#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/ParticleTextures.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/ShaderSources.h"

namespace VRDX::Tools {

// The effect string is a stem to which addObjects appends "Modifier" and "SortModifier". The blend
// value indexes the two shader groups made there, so a row may use ALPHA or ADDITIVE but not
// ONE_ONE without a third group. The x values run from -4 to 4 in steps of 2, which centres the
// row on the camera.
const ParticleScene::Emitter ParticleScene::EMITTERS[EMITTER_COUNT] = {
    {"smoke", "gun_smoke_puff", false, "GUN_SMOKE_PUFF", ALPHA, -4.0f, 20.0f},
    {"sparkle", "pickup_sparkle", false, "PICKUP_SPARKLE", ADDITIVE, -2.0f, 30.0f},
    {"blood", "blood_spittle", false, "BLOOD_PARTICLE", ALPHA, 0.0f, 30.0f},
    {"gas", "zombie_gas_cloud", false, "GAS", ADDITIVE, 2.0f, 15.0f},
    {"tendrils", "explosion_tendril", true, "EXPLOSION_SMOKE", ALPHA, 4.0f, 10.0f},
};

namespace {

// The result is always false, so a caller can print and give up in one return statement.
bool fail(const char* what) {
    std::fprintf(stderr, "vrdx_content: emitters.vrdx: %s\n", what);
    return false;
}

// Stops at the first failure and leaves what it has made in the database; write then deletes the
// whole database.
bool addObjects(PDatabase* database) {
    PRootNode* root = database->createObject<PRootNode>("world", nullptr);
    PCameraNode* camera = database->createObject<PCameraNode>("camera", nullptr);
    if (root == nullptr || camera == nullptr || database->addScene(root) != PE_NO_ERROR ||
        root->appendChild(camera) != PE_NO_ERROR) {
        return fail("no root or camera");
    }
    camera->setLocalMatrix(placed(0.0f, 0.0f, 10.0f));
    camera->setFarPlane(100.0f);
    // The array order must follow the Blend values, ALPHA 0 and ADDITIVE 1, because emitter.blend
    // is used as the index. Emitters of the same blend share a group.
    PShaderGroup* groups[2] = {ParticleScene::addShaderGroup(database, "particleAlpha", ParticleScene::ALPHA),
                               ParticleScene::addShaderGroup(database, "particleAdditive", ParticleScene::ADDITIVE)};
    if (groups[0] == nullptr || groups[1] == nullptr) {
        return fail("the particle programs did not build");
    }
    const PModifier* quads = &PParticleKernels::rotatedQuadExplode;
    for (const ParticleScene::Emitter& emitter : ParticleScene::EMITTERS) {
        const std::string modifierName = std::string(emitter.effect) + "Modifier";
        // The lookup has two steps: the name gives a plain PModifier record, and find leads from
        // that record to the particle modifier the builder takes.
        const PModifier* record = PParticleModifierMixin::findByName(modifierName.c_str());
        const PParticleModifier* modifier = static_cast<const PParticleModifier*>(PParticleModifierMixin::find(record));
        const std::string sortName = std::string(emitter.effect) + "SortModifier";
        const PModifier* sort = PParticleSortModifierMixin::findByName(sortName.c_str());
        const ParticleTextures::Sprite* sprite = ParticleTextures::find(emitter.sprite);
        // A missing sort modifier matters just for rows marked sorted; the other rows never use
        // the pointer.
        if (modifier == nullptr || sprite == nullptr || (emitter.sorted && sort == nullptr)) {
            return fail(emitter.id);
        }
        // makeTexture registers the texture under the sprite's name, so rows naming the same
        // sprite would share one texture instead of creating a second object with that name.
        PTexture* texture = database->findObject(sprite->name) != nullptr
                                ? castTo<PTexture>(database->findObject(sprite->name))
                                : ParticleTextures::makeTexture(database, *sprite);
        const std::string materialId = std::string(emitter.id) + "Material";
        PShaderInstance* material = texture != nullptr ? ParticleScene::addMaterial(database, materialId.c_str(),
                                                                                    groups[emitter.blend], texture)
                                                       : nullptr;
        // A sorted row passes both entries with count 2. An unsorted row starts at chain + 1 with
        // count 1, which skips the sort pointer. Either way the quad kernel comes last.
        const PModifier* chain[2] = {sort, quads};
        PResult result = PE_NO_ERROR;
        PVisibleParticleEmitterNode* node =
            material == nullptr ? nullptr
                                : Extra::createParticleEmitterNode(database, modifier, emitter.sorted ? chain : chain + 1,
                                                                   emitter.sorted ? 2 : 1, 0, root,
                                                                   ParticleScene::PARTICLES, ParticleScene::PACKET_SIZE,
                                                                   material, &result);
        // The node takes the table's id here, after the builder has made it.
        if (node == nullptr || node->setID(emitter.id) != PE_NO_ERROR ||
            node->setEmissionRate(emitter.rate) != PE_NO_ERROR) {
            return fail(emitter.id);
        }
        node->setLocalMatrix(placed(emitter.x, -1.0f, 0.0f));
    }
    return true;
}

} // namespace

// The program names are derived from the id, so "particleAlpha" gives "particleAlphaVertex" and
// "particleAlphaFragment"; ids must differ within a database.
PShaderGroup* ParticleScene::addShaderGroup(PDatabase* database, const char* id, Blend blend) {
    const std::string vertexId = std::string(id) + "Vertex";
    const std::string fragmentId = std::string(id) + "Fragment";
    PShaderGroup* group =
        addProgramGroup(database, id, vertexId.c_str(), ShaderSources::find("QUADPARTICLERENDERVERT.CGV"),
                        fragmentId.c_str(), ShaderSources::find("PARTICLERENDERFRAG.CGF"));
    if (group == nullptr || group->getStreamCount() == 0) {
        return nullptr; // the programs were not inspected
    }
    PShaderGroupPass* pass = group->getPass(0);
    // The depth test stays on so that nearer solid geometry hides particles, while depth writes
    // are off so that overlapping particles do not cut each other out.
    pass->setDepthTest(true, COMPARE_LEQUAL);
    pass->setDepthMask(false);
    // Both arrays are indexed by Blend and must keep its order. With ALPHA, a source alpha of 0.25
    // gives a quarter of the particle plus three quarters of the background; ADDITIVE keeps the
    // full background, and ONE_ONE ignores alpha altogether.
    const uint32_t sources[] = {BLEND_SRC_ALPHA, BLEND_SRC_ALPHA, BLEND_ONE};
    const uint32_t destinations[] = {BLEND_ONE_MINUS_SRC_ALPHA, BLEND_ONE, BLEND_ONE};
    pass->setBlend(true, sources[blend], destinations[blend]);
    // COMPARE_ALWAYS lets every fragment pass, so the reference value 0 rejects nothing.
    pass->setAlphaTest(true, COMPARE_ALWAYS, 0.0f);
    pass->setCullFace(CULL_CCW);
    pass->setColorMask(true, true, true, false);
    // Alpha blending gives a different picture when the draw order changes, hence the request for
    // sorting.
    group->setInstancesRequireSorting(true);
    return group;
}

// The checks run in order: object, shader group, then "diffuse". The sort key is updated last,
// once the group and texture are in place.
PShaderInstance* ParticleScene::addMaterial(PDatabase* database, const char* id, PShaderGroup* group,
                                            PTexture* texture) {
    PShaderInstance* material = database->createObject<PShaderInstance>(id, nullptr);
    if (material == nullptr || material->setShaderGroup(group) != PE_NO_ERROR ||
        material->setParameterTexture("diffuse", texture) != PE_NO_ERROR) {
        return nullptr;
    }
    (void)material->updateSortKey();
    return material;
}

bool ParticleScene::write(const std::string& root, int* fileCount) {
    PDatabase* database = SceneFile::begin(root + "/scenes", "emitters.vrdx");
    if (database == nullptr) {
        return false;
    }
    // SceneFile::finish is not reached on this path, so the half-filled database has to be deleted
    // here.
    if (!addObjects(database)) {
        (void)PLinkResolver::deleteDatabase(database->getId());
        return false;
    }
    // The file is counted after a successful save, so a failed run leaves fileCount as it was.
    if (!SceneFile::finish(database, SceneFile::BINARY, false)) {
        return false;
    }
    (*fileCount)++;
    return true;
}

} // namespace VRDX::Tools
