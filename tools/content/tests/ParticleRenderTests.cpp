// Particle emitters drawn for real on a hidden window (Mesa llvmpipe) with the generated sprites and the game's
// particle programs: where the quads land, what a culled emitter out of view does, every effect row of the
// game, and the showcase scene loaded back from its file.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/PTimeController.h"
#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "testing/gl/EngineGLWindow.h"
#include "tools/content/ParticleScene.h"
#include "tools/content/SceneNodes.h"

namespace VRDX::Testing {

using Tools::ParticleScene;
using Tools::placed;

namespace {

// The aspect is 4:3, and one RGB readback is 160 * 120 * 3 = 57600 bytes. The buffer sizes, the
// camera aspect and the pixel lookups all derive from these two constants, so change them here
// only.
constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

// The static_cast does no check of its own: a name has to belong to a particle modifier, not to
// some other kind. emitter() tests the result for null before it builds a node from it.
const PParticleModifier* particleModifier(const std::string& name) {
    return static_cast<const PParticleModifier*>(
        PParticleModifierMixin::find(PParticleModifierMixin::findByName(name.c_str())));
}

// The game's effect rows: modifier, sort modifier or none, sprite, blend.
struct Row {
    // Names here are looked up by string when an emitter is built, so a misspelt one shows up as a
    // failed expectation at run time, not as a compile error.
    const char* modifier;
    const char* sort;
    const char* sprite;
    ParticleScene::Blend blend;
};
// The explicit 38 makes the compiler reject an extra row, but a removed row would leave a zeroed
// entry with a null modifier name at the end; keep the number in step with the list. A modifier
// may appear several times with different sprites, as pickup_sparkleModifier does.
const Row ROWS[38] = {
    {"blood_particlesModifier", nullptr, "BLOOD_PARTICLE", ParticleScene::ALPHA},
    {"explosion_smokeModifier", nullptr, "EXPLOSION_SMOKE", ParticleScene::ALPHA},
    {"explosion_tendrilModifier", "explosion_tendrilSortModifier", "EXPLOSION_SMOKE", ParticleScene::ALPHA},
    {"explosion_flaming_trailModifier", nullptr, "TENDRIL", ParticleScene::ADDITIVE},
    {"spawn_dirt_cloudsModifier", nullptr, "DIRT_CLOUDS", ParticleScene::ALPHA},
    {"spawn_dirt_gravelModifier", nullptr, "DIRT_GRAVEL", ParticleScene::ALPHA},
    {"blood_particle_cloudModifier", nullptr, "BLOOD_SPLASH_CLOUD", ParticleScene::ALPHA},
    {"blood_spurt_backModifier", nullptr, "BLOOD_PARTICLE", ParticleScene::ALPHA},
    {"blood_splatModifier", nullptr, "BLOOD_SPLASH_CLOUD", ParticleScene::ALPHA},
    {"blood_spittleModifier", nullptr, "BLOOD_PARTICLE", ParticleScene::ALPHA},
    {"ashesModifier", nullptr, "ASHES", ParticleScene::ALPHA},
    {"lawnmower_minceModifier", nullptr, "BLOOD_MINCE", ParticleScene::ALPHA},
    {"gun_smoke_puffModifier", nullptr, "GUN_SMOKE_PUFF", ParticleScene::ALPHA},
    {"exhaust_gasModifier", nullptr, "EXHAUST_GAS", ParticleScene::ALPHA},
    {"bat_charge_upModifier", nullptr, "BAT_CHARGE_UP", ParticleScene::ADDITIVE},
    {"bat_chargedModifier", nullptr, "BAT_CHARGED", ParticleScene::ADDITIVE},
    {"zombie_gas_cloudModifier", nullptr, "GAS", ParticleScene::ADDITIVE},
    {"brain_gun_sparkleModifier", nullptr, "BRAIN_GUN_SPARKLE", ParticleScene::ALPHA},
    {"zombie_attack_feedbackModifier", nullptr, "ZOMBIE_ATTACK_FEEDBACK", ParticleScene::ADDITIVE},
    {"rampage_glowModifier", nullptr, "ZOMBIE_ATTACK_FEEDBACK", ParticleScene::ADDITIVE},
    {"rampage_steamModifier", nullptr, "RAMPAGE_STEAM", ParticleScene::ADDITIVE},
    {"kick_up_dustModifier", nullptr, "DIRT_CLOUDS", ParticleScene::ALPHA},
    {"vorur_blood_cloudModifier", nullptr, "BLOOD_SPLASH_CLOUD", ParticleScene::ALPHA},
    {"speed_trailModifier", nullptr, "SPEED_TRAIL", ParticleScene::ADDITIVE},
    {"pickup_sparkleModifier", nullptr, "PICKUP_SPARKLE", ParticleScene::ADDITIVE},
    {"pickup_pickupModifier", nullptr, "PICKUP_SPARKLE", ParticleScene::ADDITIVE},
    {"vorur_spawn_ringModifier", nullptr, "DIRT_CLOUDS", ParticleScene::ALPHA},
    {"superzombie_blood_fountainModifier", nullptr, "BLOOD_PARTICLE", ParticleScene::ALPHA},
    {"fliesModifier", nullptr, "FLIES", ParticleScene::ALPHA},
    {"bullet_impactModifier", nullptr, "BULET_IMPACT", ParticleScene::ONE_ONE},
    {"pickup_sparkleModifier", nullptr, "PICKUP_MODE", ParticleScene::ADDITIVE},
    {"pickup_pickupModifier", nullptr, "PICKUP_MODE", ParticleScene::ADDITIVE},
    {"pickup_sparkleModifier", nullptr, "PICKUP_POWER-UP", ParticleScene::ADDITIVE},
    {"pickup_pickupModifier", nullptr, "PICKUP_POWER-UP", ParticleScene::ADDITIVE},
    {"pickup_sparkleModifier", nullptr, "PICKUP_PRIMARY_WEAPON", ParticleScene::ADDITIVE},
    {"pickup_pickupModifier", nullptr, "PICKUP_PRIMARY_WEAPON", ParticleScene::ADDITIVE},
    {"pickup_sparkleModifier", nullptr, "PICKUP_SECONDARY_WEAPON", ParticleScene::ADDITIVE},
    {"pickup_pickupModifier", nullptr, "PICKUP_SECONDARY_WEAPON", ParticleScene::ADDITIVE},
};

// A hidden window, the engine and the GL interface; a database over the content folder with a root, a camera
// at z = 10 looking down -z, and the particle programs loaded from their files as the game loads them.
class ParticleRender : public ::testing::Test {
protected:
    // The order matters: the window supplies the GL interface, the database supplies the objects,
    // and the two programs need the database to live in. emitter() relies on all of them being
    // ready.
    void SetUp() override {
        // A fatal failure inside open() only returns from open(), so the macro is needed to stop
        // SetUp as well before gl is used.
        ASSERT_NO_FATAL_FAILURE(view.open(WIDTH, HEIGHT));
        gl = view.gl;
        gl->setClearColour(0, 0, 0, 1);
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id =
            PDatabase::createDatabase("particleRender", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        database = PLinkResolver::findDatabase(id);
        root = database->createObject<PRootNode>("world", &result);
        camera = database->createObject<PCameraNode>("camera", &result);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
        ASSERT_EQ(root->appendChild(camera), PE_NO_ERROR);
        // Points on the plane z = 0, where the tests place their particles, are therefore 10 units
        // in front of the camera and well inside the far plane of 100.
        camera->setLocalMatrix(placed(0.0f, 0.0f, 10.0f));
        camera->setFarPlane(100.0f);
        // The casts keep the fraction: 160 / 120 is 1.333 as floats but 1 as integers, which would
        // stretch the picture and shift the projected places.
        camera->setAspect((float)WIDTH / (float)HEIGHT);
        // Both programs are loaded once per test and shared by each shader group that material()
        // creates.
        vertex = PUtilityCg::createShaderProgram(database, "particleVertex",
                                                 "ASSETS/GAMEDATA/SHADERS/QUADPARTICLERENDERVERT.CGV",
                                                 "ASSETS/GAMEDATA/SHADERS/COMPILED/QUADPARTICLERENDERVERT.CGVPO",
                                                 PShaderProgramCode::KIND_VERTEX, &result);
        ASSERT_NE(vertex, nullptr) << PError::getErrorString(result);
        fragment = PUtilityCg::createShaderProgram(database, "particleFragment",
                                                   "ASSETS/GAMEDATA/SHADERS/PARTICLERENDERFRAG.CGF",
                                                   "ASSETS/GAMEDATA/SHADERS/COMPILED/PARTICLERENDERFRAG.CGFPO",
                                                   PShaderProgramCode::KIND_FRAGMENT, &result);
        ASSERT_NE(fragment, nullptr) << PError::getErrorString(result);
        // The clock is set through a static call, so it is put back to 0 for each test. The tests
        // draw their first frame at 1.0 and only go forward from there.
        PTimeController::setGlobalTime(0.0f);
    }
    void TearDown() override {
        // gl is borrowed from the window, so it is cleared once the window has closed and is not
        // destroyed here.
        view.close();
        gl = nullptr;
    }

    // The game's material of a row: the two programs, the row's blend, the sprite from its DDS file.
    PShaderInstance* material(const char* sprite, ParticleScene::Blend blend) {
        // The blend is part of the id because it is a state of the group's pass: the same sprite
        // with another blend needs another group. DIRT_CLOUDS with blend value 0 gives
        // "groupDIRT_CLOUDS0", and later rows with that pair find the group and skip the pass
        // setup.
        const std::string groupId = std::string("group") + sprite + std::to_string(blend);
        PShaderGroup* group = castTo<PShaderGroup>(database->findObject(groupId.c_str()));
        if (group == nullptr) {
            group = Extra::createShaderGroup(vertex, fragment, database, groupId.c_str(), nullptr);
            // ASSERT macros can't be used in a function that returns a value, so the failure is
            // recorded with EXPECT and the null is handled by hand. emitter() follows the same
            // pattern.
            EXPECT_NE(group, nullptr);
            if (group == nullptr) {
                return nullptr;
            }
            PShaderGroupPass* pass = group->getPass(0);
            // Both tables are indexed by the blend value, so their order has to follow the enum.
            // Entry 1, for example, adds the sprite times its alpha to what is already on screen,
            // while entry 0 also fades the background by one minus that alpha.
            const uint32_t sources[] = {BLEND_SRC_ALPHA, BLEND_SRC_ALPHA, BLEND_ONE};
            const uint32_t destinations[] = {BLEND_ONE_MINUS_SRC_ALPHA, BLEND_ONE, BLEND_ONE};
            // With depth writes off, a blended quad can't hide another one that is drawn after it
            // but lies behind it.
            pass->setDepthMask(false);
            pass->setBlend(true, sources[blend], destinations[blend]);
            pass->setCullFace(CULL_CCW);
        }
        PResult result = PE_NO_ERROR;
        const std::string path = std::string("ASSETS/GAMEDATA/PARTICLES/") + sprite + ".DDS";
        PTexture* texture = castTo<PTexture>(PFileParser::loadFile(path.c_str(), database, &result));
        EXPECT_NE(texture, nullptr) << path << ": " << PError::getErrorString(result);
        // The running number keeps material ids unique when a group is reused: when all the rows
        // are built in turn, the two ALPHA rows 4 and 21 share the DIRT_CLOUDS group but end in
        // "Material4" and "Material21". The counter starts at 0 in each test, since gtest makes a
        // new fixture object for each.
        const std::string id = groupId + "Material" + std::to_string(materials++);
        return texture != nullptr ? ParticleScene::addMaterial(database, id.c_str(), group, texture) : nullptr;
    }

    // Builds one emitter under the root with its own material, places it at (x, y, 0) and binds it
    // for drawing. Failures are recorded as expectations and a failed node gives null, so callers
    // assert on the result before using it.
    PParticleEmitterNodeMixin* emitter(const Row& row, bool culled, float x, float y) {
        const PParticleModifier* modifier = particleModifier(row.modifier);
        EXPECT_NE(modifier, nullptr) << row.modifier;
        // The sort modifier stands ahead of the quad step when the row has one. Without one, slot
        // 0 is null and the list passed on starts at slot 1 with a count of 1, so the builder is
        // not handed the null entry.
        const PModifier* chain[2] = {row.sort != nullptr ? PParticleSortModifierMixin::findByName(row.sort) : nullptr,
                                     &PParticleKernels::rotatedQuadExplode};
        const PModifier* const* modifiers = row.sort != nullptr ? chain : chain + 1;
        PShaderInstance* shader = material(row.sprite, row.blend);
        PResult result = PE_NO_ERROR;
        // Both builders get the same arguments. The casts to the common base are needed because
        // the two branches of the conditional must have one type.
        PVisibleRenderNode* node =
            culled ? (PVisibleRenderNode*)Extra::createCulledParticleEmitterNode(
                         database, modifier, modifiers, row.sort != nullptr ? 2 : 1, 0, root, 64, 16, shader, &result)
                   : (PVisibleRenderNode*)Extra::createParticleEmitterNode(
                         database, modifier, modifiers, row.sort != nullptr ? 2 : 1, 0, root, 64, 16, shader, &result);
        EXPECT_NE(node, nullptr) << row.modifier << ": " << PError::getErrorString(result);
        if (node == nullptr) {
            return nullptr;
        }
        node->setLocalMatrix(placed(x, y, 0.0f));
        // Each emitter brings a new material, so binding is repeated here for each one rather than
        // done once in SetUp; it has to happen before the next frame() draws the node.
        EXPECT_EQ(Extra::bindAllShadersAndSources(gl), PE_NO_ERROR);
        return PParticleEmitterNodeMixin::of(node);
    }

    // A frame at the engine time: particles step, the root is drawn, the colour buffer read.
    std::vector<uint8_t> frame(float time) {
        // The time goes in before the draw because the particles step from it during the render.
        // Callers pass rising times, and the difference between two calls is the length of the
        // step.
        PTimeController::setGlobalTime(time);
        EXPECT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        std::vector<uint8_t> rgb((size_t)WIDTH * HEIGHT * 3);
        EXPECT_TRUE(gl->beginScene(3));
        EXPECT_EQ(Extra::renderNode(gl, root, camera, 0xFFFFFFFFu, nullptr), PE_NO_ERROR);
        // Alignment 1 makes GL write the rows without padding, which is how brightness() indexes
        // them. A row of 160 pixels is 480 bytes and already a multiple of 4, but another width
        // might not be. The GL default of 4 is restored afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL returns the bottom row first, so y grows upwards in the buffer, just as in project().
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_TRUE(gl->endScene());
        return rgb;
    }

    // Divides by w to get -1..1, maps that to 0..1 and scales it to pixels. A clip position of x =
    // 0, y = 0 gives 0.5 * 160 = 80 and 0.5 * 120 = 60, the middle. The result isn't clamped, so
    // only points in view may be passed on to brightness().
    std::array<int, 2> project(const PVector3& point) const {
        const PVector4 clip = camera->getViewProjectionMatrix().transformPoint(point);
        return {(int)std::floor((clip.x / clip.w * 0.5f + 0.5f) * WIDTH),
                (int)std::floor((clip.y / clip.w * 0.5f + 0.5f) * HEIGHT)};
    }
    // Sums the three channels, so the range is 0 to 765. Pixel (1, 1) starts at byte (1 * 160 + 1)
    // * 3 = 483. There is no range check on the place.
    static int brightness(const std::vector<uint8_t>& rgb, const std::array<int, 2>& at) {
        const size_t i = ((size_t)at[1] * WIDTH + (size_t)at[0]) * 3;
        return rgb[i] + rgb[i + 1] + rgb[i + 2];
    }
    // The clear colour is black, so 0 means that nothing visible was drawn anywhere. The largest
    // possible sum is 57600 * 255 = 14688000, which fits a 32-bit long.
    static long total(const std::vector<uint8_t>& rgb) {
        long sum = 0;
        for (uint8_t v : rgb) {
            sum += v;
        }
        return sum;
    }
    // Takes the head of the node's render instance list, so it depends on the particle network
    // being the first instance there.
    static PParticleModifierNetworkInstance* instanceOf(PParticleEmitterNodeMixin* emitter) {
        return castTo<PParticleModifierNetworkInstance>(emitter->getNode()->getRenderInstanceList());
    }

    Testing::EngineGLWindow view;
    PCoreGLRenderInterface* gl = nullptr;
    PDatabase* database = nullptr;
    PRootNode* root = nullptr;
    PCameraNode* camera = nullptr;
    PShaderProgram* vertex = nullptr;
    PShaderProgram* fragment = nullptr;
    uint32_t materials = 0;
};

} // namespace

// A still, short-lived effect emitted at the position record's place: its quad covers the projected place, the
// other place stays clear, and the node's box sits around the particles. Moving the position record moves the
// quads and the box with them.
TEST_F(ParticleRender, AMovingEmitterDrawsWhereItsParticlesAre) {
    // This pairing isn't one of ROWS: it joins a short-lived modifier to a sprite and blend that
    // give a solid middle to measure.
    const Row still = {"bat_chargedModifier", nullptr, "GUN_SMOKE_PUFF", ParticleScene::ALPHA};
    PParticleEmitterNodeMixin* emitter = this->emitter(still, false, 0.0f, 0.0f);
    ASSERT_NE(emitter, nullptr);
    const PParticleEmission white = {&PParticleStreamTypes::color, {1, 1, 1, 1}, {}};
    const PParticleEmission big = {&PParticleStreamTypes::size, {0.6f, 0, 0, 0}, {}};
    // The second argument picks the emission element: in these tests 0 is the position, 3 the size
    // and 4 the colour. It must match the stream type named in the record.
    ASSERT_EQ(emitter->setElementEmissionValues(&white, 4), PE_NO_ERROR);
    ASSERT_EQ(emitter->setElementEmissionValues(&big, 3), PE_NO_ERROR);
    ASSERT_EQ(emitter->setEmissionRate(400.0f), PE_NO_ERROR);

    // The two places mirror each other through the centre of the view, so each round can check
    // that the other round's place is empty.
    const PVector3 places[2] = {PVector3(-2.0f, 1.0f, 0.0f), PVector3(2.0f, -1.0f, 0.0f)};
    float time = 1.0f;
    for (uint32_t p = 0; p < 2; p++) {
        const PParticleEmission position = {&PParticleStreamTypes::position,
                                            {places[p].x, places[p].y, places[p].z, 0}, {}};
        // Only the emission record changes between rounds. The node stays at the origin, so the
        // record's position is also the world position that project() needs.
        ASSERT_EQ(emitter->setElementEmissionValues(&position, 0), PE_NO_ERROR);
        std::vector<uint8_t> rgb;
        // Twelve steps of 1/30 s are 0.4 s, so by the last frame the particles of the previous
        // round have died; with fewer steps they could still light the place expected to be black.
        // The time runs on across both rounds.
        for (int f = 0; f < 12; f++, time += 1.0f / 30.0f) { // longer than bat_charged's 0.25 s life
            rgb = frame(time);
        }
        SCOPED_TRACE(p);
        EXPECT_GT(brightness(rgb, project(places[p])), 150) << "the sprite's opaque middle";
        EXPECT_EQ(brightness(rgb, project(places[1 - p])), 0);
        EXPECT_EQ(brightness(rgb, {1, 1}), 0);
        // The box the node took before this frame's visit holds the place the particles were emitted at.
        const PVector3& low = emitter->getNode()->getBoundsMin();
        const PVector3& high = emitter->getNode()->getBoundsMax();
        // The box spans particle positions and not the quads, so its sides match the place to 1e-5
        // although the quads have size 0.6.
        EXPECT_NEAR(low.x, places[p].x, 1e-5f);
        EXPECT_NEAR(high.y, places[p].y, 1e-5f);
    }
}

// A culled emitter whose box is out of view is neither processed nor drawn (its clock does not even start);
// the visible kind at the same place is processed though nothing of it lands on screen. Brought into view the
// culled one draws.
TEST_F(ParticleRender, OnlyTheCulledKindIsCulledByItsBox) {
    const Row row = {"blood_splatModifier", nullptr, "BLOOD_SPLASH_CLOUD", ParticleScene::ALPHA};
    // At x = 60 and only 10 units ahead of the camera, both emitters lie about 80 degrees off the
    // view direction, far outside the picture.
    PParticleEmitterNodeMixin* culled = emitter(row, true, 60.0f, 0.0f);
    PParticleEmitterNodeMixin* visible = emitter(row, false, 60.0f, 0.0f);
    ASSERT_NE(culled, nullptr);
    ASSERT_NE(visible, nullptr);
    ASSERT_EQ(culled->setEmissionRate(100.0f), PE_NO_ERROR);
    ASSERT_EQ(visible->setEmissionRate(100.0f), PE_NO_ERROR);
    float time = 1.0f;
    std::vector<uint8_t> rgb;
    // The frames run from 1.0 to 1.2. More than one is needed, because the visible emitter's last
    // time is expected to be greater than the first frame's 1.0.
    for (int f = 0; f < 5; f++, time += 0.05f) {
        rgb = frame(time);
    }
    EXPECT_EQ(total(rgb), 0);
    EXPECT_EQ(instanceOf(culled)->getLastTime(), 0.0f) << "never prepared";
    EXPECT_GT(instanceOf(visible)->getLastTime(), 1.0f);
    EXPECT_GT(instanceOf(visible)->getLastElementCount(), 0u);

    culled->getNode()->setLocalMatrix(placed(0.0f, 0.0f, 0.0f));
    // With the other emitter switched off, whatever is drawn from here on comes from the culled
    // kind.
    ASSERT_EQ(visible->getNode()->setEnabled(false), PE_NO_ERROR);
    for (int f = 0; f < 5; f++, time += 0.05f) {
        rgb = frame(time);
    }
    EXPECT_GT(instanceOf(culled)->getLastElementCount(), 0u);
    // Any light at all in the middle is enough here, since this effect keeps its own sizes and
    // colours.
    EXPECT_GT(brightness(rgb, project(PVector3(0.0f))), 0);
}

// Every effect row of the game builds with its modifiers, sprite and blend, and draws: one emitter at a time
// at the middle of the view, quads made and something on screen.
TEST_F(ParticleRender, EveryEffectRowBuildsAndDraws) {
    // All emitters are built first and left disabled, so the rows also have to coexist in one
    // database with shared groups and distinct material ids.
    std::vector<PParticleEmitterNodeMixin*> emitters;
    for (const Row& row : ROWS) {
        PParticleEmitterNodeMixin* made = emitter(row, false, 0.0f, 0.0f);
        ASSERT_NE(made, nullptr) << row.modifier;
        ASSERT_EQ(made->getNode()->setEnabled(false), PE_NO_ERROR);
        emitters.push_back(made);
    }
    // The clock isn't reset between rows: 38 rows of 6 frames take it from 1.0 to about 8.6, so
    // later emitters are first enabled at a late time.
    float time = 1.0f;
    for (size_t r = 0; r < emitters.size(); r++) {
        SCOPED_TRACE(std::to_string(r) + " " + ROWS[r].modifier + " " + ROWS[r].sprite);
        PParticleEmitterNodeMixin* emitter = emitters[r];
        // In the middle, big enough and opaque enough to see after a few frames whatever the effect's own
        // place, sizes and colours.
        const PParticleEmission size = {&PParticleStreamTypes::size, {0.8f, 0, 0, 0}, {}};
        const PParticleEmission white = {&PParticleStreamTypes::color, {1, 1, 1, 1}, {}};
        const PParticleEmission middle = {&PParticleStreamTypes::position, {0, 0, 0, 0}, {}};
        ASSERT_EQ(emitter->setElementEmissionValues(&middle, 0), PE_NO_ERROR);
        ASSERT_EQ(emitter->setElementEmissionValues(&size, 3), PE_NO_ERROR);
        ASSERT_EQ(emitter->setElementEmissionValues(&white, 4), PE_NO_ERROR);
        // Six frames cover 0.2 s, so this rate gives roughly 60 particles at most, enough to draw
        // something without a long run for each row.
        ASSERT_EQ(emitter->setEmissionRate(300.0f), PE_NO_ERROR);
        ASSERT_EQ(emitter->getNode()->setEnabled(true), PE_NO_ERROR);
        std::vector<uint8_t> rgb;
        for (int f = 0; f < 6; f++, time += 1.0f / 30.0f) {
            rgb = frame(time);
        }
        EXPECT_GT(instanceOf(emitter)->getLastElementCount(), 0u);
        // The whole frame is summed instead of the middle pixel, so a row passes even when its
        // effect carries the particles away from where they were emitted.
        EXPECT_GT(total(rgb), 0);
        // Switching the row off again keeps its light out of the next row's total.
        ASSERT_EQ(emitter->getNode()->setEnabled(false), PE_NO_ERROR);
    }
}

// The showcase scene loads back from its file and plays: after a second of frames every emitter has living
// particles and the frame is not empty.
TEST_F(ParticleRender, TheShowcaseSceneLoadsAndPlays) {
    PDatabaseKey id = 0;
    const std::string file = std::string(VRDX_CONTENT_DIR) + "/scenes/emitters.vrdx";
    ASSERT_EQ(loadDatabase(file.c_str(), &id, false, true), PE_NO_ERROR);
    // The loaded file brings its own shaders, so binding comes after the load and before the first
    // frame.
    ASSERT_EQ(Extra::bindAllShadersAndSources(gl), PE_NO_ERROR);
    PDatabase* scene = PLinkResolver::findDatabase(id);
    ASSERT_NE(scene, nullptr);
    long sum = 0;
    float time = 1.0f;
    // frame() can't be used here because it draws the fixture's own root and camera; this loop
    // follows the same steps but renders the loaded database by its key.
    for (int f = 0; f < 30; f++, time += 1.0f / 30.0f) {
        PTimeController::setGlobalTime(time);
        ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        std::vector<uint8_t> rgb((size_t)WIDTH * HEIGHT * 3);
        ASSERT_TRUE(gl->beginScene(3));
        ASSERT_EQ(Extra::renderDatabase(id, gl, WIDTH, HEIGHT, 0xFFFFFFFFu, nullptr, nullptr), PE_NO_ERROR);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        ASSERT_TRUE(gl->endScene());
        // Overwritten on each pass, so the check after the loop judges the last frame alone, at
        // about 1.97.
        sum = total(rgb);
    }
    EXPECT_GT(sum, 0);
    for (const ParticleScene::Emitter& expected : ParticleScene::EMITTERS) {
        SCOPED_TRACE(expected.id);
        PParticleEmitterNodeMixin* emitter = PParticleEmitterNodeMixin::of(castTo<PNode>(scene->findObject(expected.id)));
        ASSERT_NE(emitter, nullptr);
        // Exact equality is intended: the rate has to come back from the file as the same float
        // that the scene's table holds.
        EXPECT_EQ(emitter->getEmissionRate(), expected.rate);
        PParticleModifierNetworkInstance* instance = instanceOf(emitter);
        ASSERT_NE(instance, nullptr);
        EXPECT_GT(instance->getLastElementCount(), 0u) << "living particles drawn";
        // A box that had taken in no particle would typically still be inverted, with its minimum
        // above its maximum.
        EXPECT_LE(emitter->getNode()->getBoundsMin().x, emitter->getNode()->getBoundsMax().x) << "a box of particles";
    }
    // The scene is unloaded while the window is still open, since TearDown closes it only
    // afterwards.
    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
}

} // namespace VRDX::Testing
