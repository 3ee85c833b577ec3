/*
 * Loads the same shader scene from two files in turn and holds both to one set of expectations, so
 * a difference between the two readers shows up as a failure for one file. The checks go from the
 * programs and their source text to the groups that use them, with their passes, streams,
 * parameters and render states. Links between objects are compared by pointer, which shows that
 * references in the file were resolved to the loaded objects themselves. Each database is unloaded
 * before the next file is read.
 */
#include <cstring>

#include "engine/core/database/PSceneLoader.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "tools/content/ShaderScene.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

using Tools::ShaderScene;

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ShaderSceneLoad : public ContentLoadTest {};

} // namespace

// Both files of the shader scene load through the engine's readers into the same groups and programs.
TEST_F(ShaderSceneLoad, BothCodecsHoldTheSameShaders) {
    for (const char* file : {"scenes/shaders.vrdx", "scenes/xml/shaders.vrdx"}) {
        PDatabase* database = loadScene(file);
        ASSERT_NE(database, nullptr) << file;
        const PShaderProgram* vertex = castTo<PShaderProgram>(database->findObject("texturedV"));
        const PShaderProgram* fragment = castTo<PShaderProgram>(database->findObject("texturedF"));
        ASSERT_NE(vertex, nullptr) << file;
        ASSERT_NE(fragment, nullptr) << file;
        const PShaderProgramCode* code = fragment->findCode(&PShaderProgramCodeType::cgSource);
        ASSERT_NE(code, nullptr);
        // The stored size counts the terminating zero, which the string comparison below depends
        // on to find the end.
        EXPECT_EQ(code->getCodeSize(), std::strlen(ShaderScene::FRAGMENT_SOURCE) + 1) << "with its zero";
        EXPECT_STREQ((const char*)code->getCode(), ShaderScene::FRAGMENT_SOURCE);
        EXPECT_EQ(code->getProgramKind(), (uint32_t)PShaderProgramCode::KIND_FRAGMENT);
        EXPECT_FALSE(code->isInspectionPending());

        const PShaderGroup* textured = castTo<PShaderGroup>(database->findObject("texturedShader"));
        ASSERT_NE(textured, nullptr) << file;
        ASSERT_EQ(textured->getPassCount(), 1u);
        EXPECT_EQ(textured->getPass(0)->getVertexProgram(), vertex);
        EXPECT_EQ(textured->getPass(0)->getFragmentProgram(), fragment);
        // The whole mask is compared, so an override too many fails just like a missing one.
        EXPECT_EQ(textured->getPass(0)->getOverrideMask(),
                  (uint32_t)(PShaderGroupPass::OVERRIDE_BLEND | PShaderGroupPass::OVERRIDE_DEPTH_TEST |
                             PShaderGroupPass::OVERRIDE_CULL));
        ASSERT_EQ(textured->getStreamCount(), 2u);
        EXPECT_STREQ(textured->getStreamDefinition(0)->name, "position");
        EXPECT_EQ(textured->getStreamDefinition(1)->renderType, &PRenderDataType::st);
        const int32_t map = textured->getParameterIndex("diffuseMap");
        // The index is signed and has to be checked before the cast below, which would turn a
        // negative one into a huge unsigned index.
        ASSERT_GE(map, 0);
        EXPECT_EQ(textured->findParameterValue((uint32_t)map)->getTexture(), database->findObject("checker"));
        const int32_t time = textured->getParameterIndex("time");
        ASSERT_GE(time, 0);
        // 0.75 has an exact binary form, so it can be compared without a tolerance.
        EXPECT_EQ(textured->findParameterValue((uint32_t)time)->getEffective()->data[0], 0.75f);
        EXPECT_TRUE(textured->hasFlag(PRenderFlag::find("opaque")));
        EXPECT_TRUE(textured->getInstancesRequireSorting());

        const PShaderGroup* outline = castTo<PShaderGroup>(database->findObject("outlineShader"));
        ASSERT_NE(outline, nullptr) << file;
        ASSERT_EQ(outline->getPassCount(), 2u);
        EXPECT_EQ(outline->getPass(0)->getStates().stencilMode, (uint32_t)STENCIL_MODE_TWO_SIDED);
        EXPECT_EQ(outline->getPass(0)->getStates().stencilBack.depthFail, (uint32_t)STENCIL_OP_INCR_WRAP);
        EXPECT_EQ(outline->getPass(0)->getRenderTarget(0).texture, database->findObject("glowTarget"));
        EXPECT_EQ(outline->getPass(1)->getStates().polygonFill, (uint32_t)POLYGON_FILL_LINE);
        EXPECT_EQ(outline->getPass(1)->getFragmentProgram(), fragment)
            << "the copied pass keeps the programs";
        EXPECT_EQ(outline->getPassConfigUnion(), 0x3u);
        // Unloading inside the loop keeps the first file's objects from lingering while the
        // second, which uses the same ids, is loaded.
        EXPECT_EQ(unloadDatabaseAndDependencies(database->getId()), PE_NO_ERROR);
    }
}

} // namespace VRDX::Testing
