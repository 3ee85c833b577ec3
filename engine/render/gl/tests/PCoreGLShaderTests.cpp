// GL shaders drawing for real: the whole engine started on a hidden window (Mesa llvmpipe), shader groups
// from Cg-lite programs and the default fixed-function groups, pixels read back.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLCgBinding.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLRenderState.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "platform/cg/PCgGL.h"
#include "platform/cg/PCgRuntime.h"
#include "testing/gl/EngineGLWindow.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

// The input struct reads position and uv, so the normal and colour that quad() also stores go
// unused here. No test sets modelViewProj: it has to arrive through the engine's own binding of
// camera and node.
const char TINT_VERTEX[] = R"CG(
struct VIn { float3 position : POSITION; float2 uv : TEXCOORD0; };
struct VOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VOut main(VIn IN, uniform float4x4 modelViewProj)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));
    OUT.uv = IN.uv;
    return OUT;
}
)CG";

// The output is texel x tint x (1 - fadeOutAmount), so each factor can be tested alone. With a
// white texel, red tint 1 and fadeOutAmount 0.5, red comes out as 0.5, read back as 127 or 128.
const char TINT_FRAGMENT[] = R"CG(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D picture, uniform float4 tint,
            uniform float fadeOutAmount) : COLOR
{
    return tex2D(picture, uv) * tint * (1.0 - fadeOutAmount);
}
)CG";

// A product shows which textures were sampled: yellow (1, 1, 0) x cyan (0, 1, 1) leaves pure
// green, while one texture on both units would give that texture's own colour.
const char TWO_SAMPLER_FRAGMENT[] = R"CG(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D first, uniform sampler2D second) : COLOR
{
    return tex2D(first, uv) * tex2D(second, uv);
}
)CG";

// It takes no uniforms or textures, so a pixel that is not black tells about the geometry alone,
// which is what coverage() counts.
const char WHITE_FRAGMENT[] = R"CG(
float4 main() : COLOR
{
    return float4(1.0, 1.0, 1.0, 1.0);
}
)CG";

// Side of the square window in pixels. Where a test maps -1..1 onto the window, x lands at (x + 1)
// x 32: -0.5 is pixel 16, 0 is pixel 32 and 0.5 is pixel 48, the columns the tests read.
constexpr int SIZE = 64;

// A pure translation as a matrix, without rotation or scale; it places the camera, the render
// nodes and the point light.
PMatrix4 at(float x, float y, float z) {
    PTransform3 t = PTransform3::identity();
    t.setTranslation(x, y, z);
    return PMatrix4::fromTransform3(t);
}

// Fixture that gives every test its own window, database and camera, plus helpers that chain
// together: programGroup() or a hand-made group goes to material(), quad() makes the mesh,
// instance() joins the two under a node, draw() runs the passes and pixel() or coverage() reads
// the result. The objects made through make() live in the database and go with it in TearDown, so
// tests don't delete them. Helpers that return a value use EXPECT, because a fatal ASSERT can only
// stand in a function returning void.
class ShaderDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failing inside open() would merely return from open(); the wrapper makes SetUp
        // stop as well, before gl is read from a window that did not come up.
        ASSERT_NO_FATAL_FAILURE(view.open(SIZE, SIZE));
        gl = view.gl;
        // The tests take black as "nothing drawn": coverage() and the checks outside a shape
        // depend on this colour.
        gl->setClearColour(0, 0, 0, 1);
        // The shapes lie in one plane or are drawn after one another, so the outcome must not hang
        // on depths left by an earlier draw.
        ASSERT_EQ(gl->setDepthTest(false, 2), PE_NO_ERROR);
        gl->clear(3);
        PResult result = PE_NO_ERROR;
        id = PDatabase::createDatabase("shaders.vrdx", ("file:" + folder.path).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        // Creation answers a key, not a pointer. The key is kept for deleting the database, the
        // pointer for creating objects in it.
        database = PLinkResolver::findDatabase(id);
        camera = make<PCameraNode>("camera");
        camera->setPerspective(false); // x and y from -1 to 1 fill the window
        // The camera stands on the +z side, the side to which the quads' normals point.
        camera->setLocalMatrix(at(0, 0, 5));
        // The world matrix follows the local one, and the view matrices come last. A test that
        // moves the camera has to repeat both calls in this order, or it draws with the old view.
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
    }
    // Google Test calls this even when SetUp stopped at a failed ASSERT, hence the checks for a
    // window and a database that may not exist.
    void TearDown() override {
        // The context is made current before the database goes, so that GL data held by its
        // objects can be released in the context it belongs to. For the same reason the window
        // closes last.
        if (view.window != nullptr) {
            view.window->makeCurrent();
        }
        // Zero is the field's starting value and means no database was made.
        if (id != 0) {
            EXPECT_EQ(PLinkResolver::deleteDatabase(id), PE_NO_ERROR);
        }
        view.close();
        gl = nullptr;
    }

    // Creates an object of type T in the test's database, which keeps it. A failure is recorded
    // under the object's id, yet the caller still gets whatever pointer came back.
    template <typename T> T* make(const std::string& objectId) {
        PResult result = PE_NO_ERROR;
        T* object = database->createObject<T>(objectId.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR) << objectId;
        return object;
    }

    // Builds a group from Cg source for one vertex and one fragment program. The programs are
    // stored under the group's id with V and F appended, so groups with different ids in one test
    // do not clash.
    PShaderGroup* programGroup(const char* groupId, const char* vertexText, const char* fragmentText) {
        PShaderProgram* vertex = PUtilityCg::createProgramWithCode(
            database, (std::string(groupId) + "V").c_str(), vertexText, nullptr, PShaderProgramCode::PROFILE_ANY,
            PShaderProgramCode::KIND_VERTEX, &PShaderProgramCodeType::cgSource, nullptr, 0);
        PShaderProgram* fragment = PUtilityCg::createProgramWithCode(
            database, (std::string(groupId) + "F").c_str(), fragmentText, nullptr, PShaderProgramCode::PROFILE_ANY,
            PShaderProgramCode::KIND_FRAGMENT, &PShaderProgramCodeType::cgSource, nullptr, 0);
        // A program that could not be made is reported here, ahead of the group's own error, so
        // the log shows which half was at fault.
        EXPECT_NE(vertex, nullptr);
        EXPECT_NE(fragment, nullptr);
        PResult result = PE_NO_ERROR;
        PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, database, groupId, &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        return group;
    }

    // A quad in the z = 0 plane from (x0, y0) to (x1, y1): Vertex float3, ST float2, Normal float3 (+z),
    // Color uchar4 (white unless given).
    PRenderDataSource* quad(const std::string& quadId, float x0, float y0, float x1, float y1,
                            const uint8_t colour[4] = nullptr, PRenderDataType* position = &PRenderDataType::vertex) {
        // The position type is a parameter because the default fixed-function groups are tested
        // with screenVertex in place of vertex.
        PRenderDataSource* source = make<PRenderDataSource>(quadId);
        // The order matters: the copies below address the streams by index, 0 for position up to 3
        // for colour.
        const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, position},
                                         {DATA_TYPE_FLOAT2, &PRenderDataType::st},
                                         {DATA_TYPE_FLOAT3, &PRenderDataType::normal},
                                         {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
        EXPECT_EQ(source->createInterleavedStreams(4, streams, 4), PE_NO_ERROR);
        // The four streams are interleaved in a single block, so the block of stream 0 gives
        // access to all of them.
        PDataBlock* block = source->getStream(0)->getDataBlock();
        // Each row holds x, y, z, s, t. The corners run counter-clockwise from the lower left, and
        // the texture coordinates go from (0, 0) there to (1, 1) at the upper right.
        const float corners[4][5] = {{x0, y0, 0, 0, 0}, {x1, y0, 0, 1, 0}, {x1, y1, 0, 1, 1}, {x0, y1, 0, 0, 1}};
        const float normal[3] = {0, 0, 1};
        const uint8_t white[4] = {255, 255, 255, 255};
        for (uint32_t i = 0; i < 4; i++) {
            // Start of vertex i. The stride of stream 0 serves for every stream, because
            // interleaved streams step by the whole vertex.
            uint8_t* element = block->getData() + i * block->getStream(0)->stride;
            std::memcpy(element + block->getStream(0)->offset, corners[i], 3 * sizeof(float));
            // Skips x, y and z in the row to reach s and t.
            std::memcpy(element + block->getStream(1)->offset, corners[i] + 3, 2 * sizeof(float));
            std::memcpy(element + block->getStream(2)->offset, normal, sizeof(normal));
            std::memcpy(element + block->getStream(3)->offset, colour != nullptr ? colour : white, 4);
        }
        PRenderIndexSource* indices = make<PRenderIndexSource>(quadId + "Indices");
        // The index type has to agree with the uint16_t array copied in below: six indices, two
        // triangles.
        EXPECT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 6, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
        // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way.
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(indices->getIndices(), triangles, sizeof triangles);
        // The range, here 0 to 3, can be found only after the indices have been written.
        EXPECT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
        source->setIndexSource(indices);
        return source;
    }

    // Makes a shader instance of the group. Tests then set its parameters by the names used in the
    // group's program or definitions.
    PShaderInstance* material(const std::string& materialId, PShaderGroup* group) {
        PShaderInstance* instance = make<PShaderInstance>(materialId);
        EXPECT_EQ(instance->setShaderGroup(group), PE_NO_ERROR);
        return instance;
    }

    // A render instance of the source under a render node at (x, y, 0).
    PRenderStreamInstance* instance(const std::string& instanceId, PRenderDataSource* source,
                                    PShaderInstance* materialOf, float x = 0, float y = 0) {
        // One source supplies both vertices and indices, so it is handed over twice. Several
        // instances may share a source, as the swapping test does with its square.
        PRenderStreamInstance* made = make<PRenderStreamInstance>(instanceId);
        PLinkHandler* handler = PLinkHandler::getDefault();
        EXPECT_EQ(made->addSource(source, handler), PE_NO_ERROR);
        EXPECT_EQ(made->setIndexSource(source, handler), PE_NO_ERROR);
        EXPECT_EQ(made->setShaderInstance(materialOf, true), PE_NO_ERROR);
        // The node carries the position. The mesh keeps its own coordinates, and the offset
        // reaches the shader through the node's world matrix.
        PRenderNode* node = make<PRenderNode>(instanceId + "Node");
        node->setBounds(PVector3(-1.0f), PVector3(1.0f));
        node->setLocalMatrix(at(x, y, 0));
        // The world matrix must be up to date before hand() visits the node, since the visit
        // derives the inverse from it.
        node->updateWorldMatrix();
        (void)hand(node, 0); // the inverse world matrix
        EXPECT_EQ(node->addRenderInstance(made), PE_NO_ERROR);
        return made;
    }
    // A visible traversal reaches the node under the light set (an argument): the traversal's id.
    uint32_t hand(PVisibleRenderNode* node, uintptr_t lightSet) {
        // The traversal exists only inside this function. Its id is returned by value, and draw()
        // passes that id to beginShader so that the shader finds what this visit left on the node.
        // A light set of 0 means no lights.
        PVisibleTraversal traversal(camera, 0);
        // The camera's matrices go into the traversal before the visit, so the node is visited
        // with the current view.
        traversal.copyCameraMatrices();
        node->setFrameStamp(traversal.getId()); // as the walk stamps what it reaches
        (void)node->visitVisible(lightSet, &traversal);
        return traversal.getId();
    }

    // The renderer's order of calls for one render instance in every pass.
    void draw(PRenderInstance* renderInstance, uint32_t traversalId = 0) {
        // The shader is asked for by group, so the same function serves program groups and
        // fixed-function ones. It returns void, which allows the ASSERTs; a caller goes on after
        // such a failure and its pixel checks then fail too.
        PShaderInterface* shader = gl->createShader(renderInstance->getShaderGroup());
        ASSERT_NE(shader, nullptr);
        PShaderContext* context = gl->createShaderContext(camera, 1);
        ASSERT_NE(context, nullptr);
        const uint32_t passes = shader->beginShader(context, traversalId);
        for (uint32_t pass = 0; pass < passes; pass++) {
            // A pass that is disabled or does not bind is passed over whole: nothing was bound for
            // it, so nothing is unbound and endPass is not called.
            if (!shader->isPassEnabled(context, pass) || !shader->bindPass(context, pass)) {
                continue;
            }
            // Material, render instance and streams are bound in this order and released in the
            // reverse order after the draw, each unbind matching its bind.
            EXPECT_TRUE(shader->bindShaderInstance(context, renderInstance->getShaderInstance()));
            EXPECT_TRUE(shader->bindRenderInstance(context, renderInstance));
            EXPECT_TRUE(shader->bindStreams(context, renderInstance));
            EXPECT_TRUE(renderInstance->draw(gl));
            EXPECT_TRUE(shader->unbindStreams(context, renderInstance));
            EXPECT_TRUE(shader->unbindRenderInstance(context, renderInstance));
            EXPECT_TRUE(shader->unbindShaderInstance(context, renderInstance->getShaderInstance()));
            EXPECT_TRUE(shader->endPass(context, pass));
        }
        EXPECT_TRUE(shader->endShader(context));
        // The interface allows one shader context at a time, so this one has to go before the next
        // draw() can get its own.
        EXPECT_TRUE(gl->destroyShaderContext(context));
    }

    // Reads one pixel of the current framebuffer. GL counts rows from the bottom, so y grows
    // upwards as in the quads' coordinates. The array starts at zero, so a read that fails looks
    // black.
    static std::array<uint8_t, 4> pixel(int x, int y) {
        std::array<uint8_t, 4> rgba = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Which pixels of the window hold anything but black.
    static std::vector<bool> coverage() {
        // Reads the whole window at once, four bytes a pixel. Entry y x SIZE + x of the result
        // belongs to pixel (x, y).
        std::vector<uint8_t> rgba(SIZE * SIZE * 4);
        glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<bool> covered(SIZE * SIZE);
        for (int i = 0; i < SIZE * SIZE; i++) {
            // Alpha is left out on purpose: the clear colour has alpha 1, which would make every
            // empty pixel count as covered.
            covered[i] = rgba[i * 4] != 0 || rgba[i * 4 + 1] != 0 || rgba[i * 4 + 2] != 0;
        }
        return covered;
    }
    // A 2 x 2 texture of one opaque colour. Only the image in memory is filled here; the GL
    // texture is made later, when it is first needed, and some tests depend on that moment.
    PTexture* solidTexture(const char* textureId, uint8_t red, uint8_t green, uint8_t blue) {
        PTexture* texture = make<PTexture>(textureId);
        // Only level 0 is given an image, so the texture must do without further levels.
        texture->setAutomipmap(false);
        EXPECT_EQ(texture->setFormat2D(2, 2, TEXEL_U8X4, 0), PE_NO_ERROR);
        texture->setMinFilter(0);
        texture->setMagFilter(0);
        uint8_t* texels = texture->getImageData(0);
        for (int i = 0; i < 4; i++) {
            texels[i * 4 + 0] = red;
            texels[i * 4 + 1] = green;
            texels[i * 4 + 2] = blue;
            texels[i * 4 + 3] = 255;
        }
        return texture;
    }

    Testing::EngineGLWindow view;
    Testing::TempFolder folder;
    // Taken from the view and valid only while its window is open; TearDown clears it after
    // closing.
    PCoreGLRenderInterface* gl = nullptr;
    PDatabaseKey id = 0;
    // Found through the id and not owned by the fixture; it is gone once TearDown has deleted the
    // database.
    PDatabase* database = nullptr;
    PCameraNode* camera = nullptr;
};

// The first part checks the picture and that GL returns to fixed function; the second counts
// writes to the fragment program's parameter over three draws, of which only the last follows a
// changed value.
TEST_F(ShaderDrawTest, AProgramGroupDrawsATexturedTintedQuadAndSendsOnlyChangedValues) {
    PShaderGroup* group = programGroup("tinted", TINT_VERTEX, TINT_FRAGMENT);
    ASSERT_NE(group, nullptr);
    PShaderInstance* paint = material("paint", group);
    ASSERT_EQ(paint->setParameterTexture("picture", solidTexture("white", 255, 255, 255)), PE_NO_ERROR);
    const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_EQ(paint->setParameterVector("tint", tint), PE_NO_ERROR);
    ASSERT_EQ(paint->setParameterFloat("fadeOutAmount", 0.0f), PE_NO_ERROR);
    // The left half of the window.
    PRenderStreamInstance* left = instance("left", quad("leftQuad", -1, -1, 0, 1), paint);

    draw(left);
    std::array<uint8_t, 4> inside = pixel(16, 32);
    EXPECT_EQ(inside[0], 255);
    // Tint green 0.5 is 127.5 of 255, so rounding may give 127 or 128.
    EXPECT_NEAR(inside[1], 128, 1);
    EXPECT_EQ(inside[2], 0);
    // Column 48 lies in the right half, outside the quad, and must still be black.
    EXPECT_EQ(pixel(48, 32)[0], 0);
    GLint program = -1;
    GLint pipeline = -1;
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
    EXPECT_NE(pipeline, 0) << "the pass's programs stay in GL until the next draw or the scene's end";
    // Releasing the programs is held back until something needs the real state, so the binding
    // reads 0 only after this call.
    gl->applyHeldStates();
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
    EXPECT_EQ(pipeline, 0) << "fixed function again after the pass";

    // The fragment program's binding: an unchanged value is not sent again, a changed one is.
    PCoreGLShader* shader = PCoreGLShader::findOrCreate(group, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->getID(), "GLShader_tinted");
    PShaderProgramCode* fragmentCode = shader->getPass(0)->getFragmentCode();
    // A binding belongs to one render interface and is looked up by that interface's serial. It
    // exists here because the draw above has used the program.
    auto* binding = static_cast<PCoreGLCgBinding*>(fragmentCode->findBinding(gl->getSerial()));
    ASSERT_NE(binding, nullptr);
    // Seen through the back-end-neutral records: the pass answers the same code blocks, the binding is a
    // Cg program's.
    const PShaderPass* shared = shader->getPass(0);
    EXPECT_EQ(shared->getFragmentCode(), fragmentCode);
    ASSERT_NE(shared->getVertexCode(), nullptr);
    EXPECT_EQ(shared->getVertexCode(), shader->getPass(0)->vertexCode);
    EXPECT_NE(dynamic_cast<PCgBinding*>(fragmentCode->findBinding(gl->getSerial())), nullptr);
    CGparameter fade = cgGetNamedParameter(binding->getProgram(), "fadeOutAmount");
    // Taken after the first draw, which had to send the value once. The counts below are relative
    // to this one, so the number of earlier writes does not matter.
    const uint32_t writes = cgliteGetParameterValue(fade)->changes;
    // Without clearing, the red from the first draw would still be there and hide a second draw
    // that did nothing.
    gl->clear(1);
    draw(left);
    EXPECT_EQ(cgliteGetParameterValue(fade)->changes, writes) << "the same value is not sent again";
    EXPECT_EQ(pixel(16, 32)[0], 255);

    ASSERT_EQ(paint->setParameterFloat("fadeOutAmount", 0.5f), PE_NO_ERROR);
    gl->clear(1);
    draw(left);
    // Exactly one more write: the new value is sent, and sent once.
    EXPECT_EQ(cgliteGetParameterValue(fade)->changes, writes + 1);
    EXPECT_NEAR(pixel(16, 32)[0], 128, 1) << "changing fadeOutAmount by name changes the output";
}

// Shader instances swapped inside one pass, as the renderer's binding cache swaps them: each draw samples its
// own material's texture, one without a texture samples none (not the one before it), and the pass leaves
// the sampler's unit empty.
TEST_F(ShaderDrawTest, ShaderInstancesSwappedInAPassEachSampleTheirOwnTexture) {
    PShaderGroup* group = programGroup("swapped", TINT_VERTEX, TINT_FRAGMENT);
    ASSERT_NE(group, nullptr);
    // A white tint leaves the texel's colour as it is, so the pixel shows directly which texture
    // was sampled.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PTexture* red = solidTexture("red", 255, 0, 0);
    PTexture* green = solidTexture("green", 0, 255, 0);
    // The order makes the cases. "bare" follows green, so a texture left behind would show as (0,
    // 255, 0) instead of black; "redAgain" must bind anew after no texture; "sameRed" is another
    // material with the texture already in use.
    const struct {
        const char* id;
        PTexture* texture; // null: the material has none
        std::array<uint8_t, 3> seen;
    } steps[] = {
        {"redPaint", red, {255, 0, 0}},
        {"greenPaint", green, {0, 255, 0}},
        {"bare", nullptr, {0, 0, 0}},
        {"redAgain", red, {255, 0, 0}},
        {"sameRed", red, {255, 0, 0}},
    };
    // All five instances share one mesh that fills the window, so they differ only in their
    // materials.
    PRenderDataSource* square = quad("square", -1, -1, 1, 1);
    std::vector<PRenderStreamInstance*> instances;
    for (const auto& step : steps) {
        PShaderInstance* paint = material(step.id, group);
        ASSERT_EQ(paint->setParameterVector("tint", white), PE_NO_ERROR);
        ASSERT_EQ(paint->setParameterFloat("fadeOutAmount", 0.0f), PE_NO_ERROR);
        if (step.texture != nullptr) {
            ASSERT_EQ(paint->setParameterTexture("picture", step.texture), PE_NO_ERROR);
        }
        instances.push_back(instance(std::string(step.id) + "Square", square, paint));
    }
    PShaderInterface* shader = gl->createShader(group);
    ASSERT_NE(shader, nullptr);
    PShaderContext* context = gl->createShaderContext(camera, 1);
    ASSERT_NE(context, nullptr);
    // The calls of draw() are written out here because the pass has to stay open across all the
    // instances, whereas draw() opens and ends it for each one.
    ASSERT_EQ(shader->beginShader(context, 0), 1u);
    ASSERT_TRUE(shader->bindPass(context, 0));
    // The material now bound, null before the first step. It is released just before the next is
    // bound, and the last one after the loop.
    PShaderInstance* bound = nullptr;
    for (size_t i = 0; i < instances.size(); i++) {
        PRenderStreamInstance* drawn = instances[i];
        if (bound != nullptr) {
            EXPECT_TRUE(shader->unbindShaderInstance(context, bound));
        }
        bound = drawn->getShaderInstance();
        EXPECT_TRUE(shader->bindShaderInstance(context, bound));
        EXPECT_TRUE(shader->bindRenderInstance(context, drawn));
        EXPECT_TRUE(shader->bindStreams(context, drawn));
        // Clearing between draws ties the pixel read below to this step alone.
        gl->clear(1);
        EXPECT_TRUE(drawn->draw(gl));
        EXPECT_TRUE(shader->unbindStreams(context, drawn));
        EXPECT_TRUE(shader->unbindRenderInstance(context, drawn));
        const std::array<uint8_t, 4> seen = pixel(32, 32);
        EXPECT_EQ((std::array<uint8_t, 3>{seen[0], seen[1], seen[2]}), steps[i].seen) << steps[i].id;
    }
    EXPECT_TRUE(shader->unbindShaderInstance(context, bound));
    EXPECT_TRUE(shader->endPass(context, 0));
    EXPECT_TRUE(shader->endShader(context));
    EXPECT_TRUE(gl->destroyShaderContext(context));
    gl->applyHeldStates(); // as the next draw does: fixed function, which could read the unit
    GLint texture = -1;
    // GL answers for the active texture unit. The variable starts at -1, so a 0 can only have come
    // from the query.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0) << "the pass leaves the sampler's unit empty";
}

// A material drawn twice with the same texture sends it once; whatever binds a texture on its unit beside
// the samplers in between (the interface binding one, a texture made, a copy into a texture, the debug quad)
// must not leave the second draw with that unit's texture taken.
TEST_F(ShaderDrawTest, ASamplersTextureReachesItsUnitAgainAfterTexturesBoundBesideIt) {
    PShaderGroup* group = programGroup("keptUnits", TINT_VERTEX, TINT_FRAGMENT);
    ASSERT_NE(group, nullptr);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    PShaderInstance* paint = material("redPaint", group);
    ASSERT_EQ(paint->setParameterVector("tint", white), PE_NO_ERROR);
    ASSERT_EQ(paint->setParameterFloat("fadeOutAmount", 0.0f), PE_NO_ERROR);
    ASSERT_EQ(paint->setParameterTexture("picture", solidTexture("red", 255, 0, 0)), PE_NO_ERROR);
    PRenderStreamInstance* square = instance("square", quad("squareQuad", -1, -1, 1, 1), paint);
    PTexture* blue = solidTexture("blue", 0, 0, 255);
    PTexture* copied = solidTexture("copied", 0, 0, 255);
    // Makes the GL texture ahead of the cases, so that the copying case tests the copy and not the
    // making of a texture.
    ASSERT_NE(copied->getBoundData(gl), nullptr);
    const struct {
        const char* what;
        std::function<void()> between;
    } cases[] = {
        {"another texture bound by the interface", [&] { gl->bindTexture(blue); }},
        {"another texture made", [&] {
             // The case before has already bound blue, so its GL texture exists. Dropping it
             // forces getBoundData to make a new one, and that is the event under test.
             blue->releaseBoundDataFor(gl);
             ASSERT_NE(blue->getBoundData(gl), nullptr);
         }},
        {"the frame copied into a texture", [&] { EXPECT_EQ(gl->copyFramebufferToTexture(copied, 0), PE_NO_ERROR); }},
        {"the debug quad", [&] { EXPECT_EQ(gl->drawDebugQuad(blue, 0.9f, 0.9f, 1.0f, 1.0f), PE_NO_ERROR); }},
    };
    // The first draw of each case puts red back on the unit, so one case does not depend on how
    // the previous one left it.
    for (const auto& c : cases) {
        gl->clear(1);
        draw(square);
        EXPECT_EQ(pixel(32, 32)[0], 255) << c.what << ": first draw";
        c.between();
        gl->clear(1);
        draw(square);
        const std::array<uint8_t, 4> seen = pixel(32, 32);
        EXPECT_EQ((std::array<uint8_t, 3>{seen[0], seen[1], seen[2]}), (std::array<uint8_t, 3>{255, 0, 0})) << c.what;
    }
}

// Two samplers on two units, their textures made when the material is first bound: making the second binds it
// on the active unit, which must not cost the first its texture. Drawn again, with both made, the same.
TEST_F(ShaderDrawTest, TexturesMadeOnTheFirstBindKeepEveryUnitsTexture) {
    PShaderGroup* group = programGroup("twoSamplers", TINT_VERTEX, TWO_SAMPLER_FRAGMENT);
    ASSERT_NE(group, nullptr);
    PShaderInstance* paint = material("yellowAndCyan", group);
    ASSERT_EQ(paint->setParameterTexture("first", solidTexture("yellow", 255, 255, 0)), PE_NO_ERROR);
    ASSERT_EQ(paint->setParameterTexture("second", solidTexture("cyan", 0, 255, 255)), PE_NO_ERROR);
    PRenderStreamInstance* square = instance("square", quad("squareQuad", -1, -1, 1, 1), paint);
    // Nothing is changed between the rounds. The first makes both GL textures while binding; the
    // second finds them ready and takes the path without making any.
    for (const char* when : {"textures made on the way", "textures made before"}) {
        gl->clear(1);
        draw(square);
        const std::array<uint8_t, 4> seen = pixel(32, 32);
        EXPECT_EQ((std::array<uint8_t, 3>{seen[0], seen[1], seen[2]}), (std::array<uint8_t, 3>{0, 255, 0})) << when;
    }
}

// The left quad takes its colour from the vertex stream, the right one from a texture over white
// vertices, so the two halves test the two sources of colour separately.
TEST_F(ShaderDrawTest, DefaultFixedFunctionGroupsDrawPrelitAndTexturedGeometry) {
    // The default groups take screen positions as they stand.
    PCoreGLShader* prelit =
        castTo<PCoreGLShader>(PShaderGroup::getDefault(PShaderGroup::DEFAULT_PRELIT_UNTEXTURED)->getFirstShader());
    ASSERT_NE(prelit, nullptr);
    EXPECT_STREQ(prelit->getID(), "glDefaultPrelitUntexturedShader");
    ASSERT_NE(prelit->getPass(0)->fixed, nullptr);
    // Stream 0 of the group feeds the position and stream 1 the colour; with these exchanged the
    // left quad could not come out red.
    EXPECT_EQ(prelit->getPass(0)->fixed->getStreamMapping(0), PCoreGLFixedFunction::STREAM_VERTEX);
    EXPECT_EQ(prelit->getPass(0)->fixed->getStreamMapping(1), PCoreGLFixedFunction::STREAM_COLOR);

    const uint8_t red[4] = {255, 0, 0, 255};
    PRenderDataType* screen = &PRenderDataType::screenVertex;
    PShaderInstance* prelitMaterial = material("prelit", PShaderGroup::getDefault(PShaderGroup::DEFAULT_PRELIT_UNTEXTURED));
    PRenderStreamInstance* left = instance("left", quad("leftQuad", -1, -1, 0, 1, red, screen), prelitMaterial);
    PShaderInstance* textured = material("textured", PShaderGroup::getDefault(PShaderGroup::DEFAULT_TEXTURED));
    ASSERT_EQ(textured->setParameterTexture("texture", solidTexture("green", 0, 255, 0)), PE_NO_ERROR);
    PRenderStreamInstance* right = instance("right", quad("rightQuad", 0, -1, 1, 1, nullptr, screen), textured);

    draw(left);
    draw(right);
    EXPECT_EQ(pixel(16, 32)[0], 255);
    EXPECT_EQ(pixel(16, 32)[1], 0);
    EXPECT_EQ(pixel(48, 32)[1], 255);
    EXPECT_EQ(pixel(48, 32)[0], 0);
    // Fixed-function state left on would leak into later drawing, so both the texture target and
    // the colour array must be off after the draws.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the texture target goes off with the shader instance";
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

// The same mesh at the same node position goes once through a Cg program and once through GL's own
// matrices. The two sets of pixels must be identical, or geometry drawn in both ways would not
// line up.
TEST_F(ShaderDrawTest, AProgramAndTheFixedPipelineCoverTheSamePixels) {
    // A perspective view of a tilted quad.
    camera->setPerspective(true);
    camera->setFOV(60.0f);
    camera->setLocalMatrix(PMatrix4::multiply(at(0.3f, 0.2f, 3.0f), PMatrix4::rotationY(0.4f)));
    camera->updateWorldMatrix();
    camera->updateViewMatrices();
    PRenderDataSource* mesh = quad("mesh", -0.8f, -0.6f, 0.7f, 0.9f);

    PShaderGroup* programmed = programGroup("programmed", TINT_VERTEX, WHITE_FRAGMENT);
    draw(instance("viaProgram", mesh, material("white", programmed), 0.1f, -0.1f));
    // Has to be read before the window is cleared for the second way of drawing.
    const std::vector<bool> byProgram = coverage();

    // The same streams through a fixed-function GL shader of a group without programs.
    gl->clear(1);
    gl->setClearColour(0, 0, 0, 1);
    PShaderGroup* fixedGroup = make<PShaderGroup>("fixed");
    ASSERT_EQ(fixedGroup->setPassCount(1), PE_NO_ERROR);
    // The group asks for the position alone. The mesh's other streams stay unused, and comparing
    // coverage needs nothing more than a colour that is not black.
    ASSERT_EQ(fixedGroup->setStreamCount(1), PE_NO_ERROR);
    ASSERT_EQ(fixedGroup->setStreamDefinition(0, "position", &PRenderDataType::vertex), PE_NO_ERROR);
    PCoreGLShader* shader = PCoreGLShader::findOrCreate(fixedGroup, nullptr);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->setDefaultStreamMappings(-1), PE_NO_ERROR);
    draw(instance("viaFixed", mesh, material("plain", fixedGroup), 0.1f, -0.1f));
    const std::vector<bool> byFixed = coverage();

    int covered = 0;
    int differ = 0;
    for (int i = 0; i < SIZE * SIZE; i++) {
        covered += byProgram[i] ? 1 : 0;
        differ += byProgram[i] != byFixed[i] ? 1 : 0;
    }
    // Two empty windows would also agree, so enough pixels must be covered; and not all 4096, so
    // that the quad's edges lie in view and are compared too.
    EXPECT_GT(covered, 400);
    EXPECT_LT(covered, SIZE * SIZE);
    EXPECT_EQ(differ, 0);
}

// A group without programs whose two constants are mapped to the material's emission and diffuse
// colours, lit by two lights with separate colour channels, so red and blue each measure one
// light.
TEST_F(ShaderDrawTest, FixedFunctionPointAndDirectionalLightsMatchTheLightingEquation) {
    PShaderGroup* group = make<PShaderGroup>("lit");
    ASSERT_EQ(group->setPassCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setStreamCount(2), PE_NO_ERROR);
    ASSERT_EQ(group->setStreamDefinition(0, "position", &PRenderDataType::vertex), PE_NO_ERROR);
    ASSERT_EQ(group->setStreamDefinition(1, "normal", &PRenderDataType::normal), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterCount(2), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterDefinition(0, "glow", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterDefinition(1, "surface", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4), PE_NO_ERROR);
    // Black emission adds nothing, which leaves the lights as the source of the red and blue that
    // are measured.
    const float black[4] = {0, 0, 0, 1};
    const float surface[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(group->setParameterVectorAt(0, black), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterVectorAt(1, surface), PE_NO_ERROR);
    PCoreGLShader* shader = PCoreGLShader::findOrCreate(group, nullptr);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->setDefaultStreamMappings(-1), PE_NO_ERROR);
    // One entry for each group parameter in index order: glow becomes the emission, surface the
    // diffuse colour.
    const uint32_t mappings[2] = {PCoreGLFixedFunction::PARAMETER_EMISSION, PCoreGLFixedFunction::PARAMETER_DIFFUSE};
    ASSERT_EQ(shader->setParameterMappings(0, mappings), PE_NO_ERROR);
    shader->getPass(0)->fixed->lightCount = 2;

    // A quad facing the camera, its node moved off the origin so that light positions must be brought into
    // its space; a red point light 1 in front of its centre, a blue directional light shining along -z.
    PRenderStreamInstance* lit = instance("litQuad", quad("litMesh", -0.5f, -1, 0.5f, 1), material("m", group), 0.5f, 0);
    PLightNode* point = make<PLightNode>("point");
    point->setColor(1, 0, 0);
    // Only the constant term is set, so the light does not weaken with distance and the result
    // depends on the angle alone.
    point->setAttenuation(1, 0, 0);
    // In the node's space this is (0, 0, 1), straight in front of the quad's centre.
    point->setLocalMatrix(at(0.5f, 0, 1));
    point->updateWorldMatrix();
    PLightNode* sun = make<PLightNode>("sun");
    (void)sun->setKind(LIGHT_DIRECTIONAL);
    sun->setColor(0, 0, 1);
    sun->updateWorldMatrix();
    // The light set that reached the node.
    PTraversalContext lights;
    // The context refers to this array and is itself handed on as an argument, so both are locals
    // of the test that must still exist when draw() runs.
    PLightNode* list[2] = {point, sun};
    lights.lights = list;
    lights.lightCount = 2;
    // instance() has already visited the node without lights. This second visit brings the light
    // set, and its id is the one draw() has to pass on.
    const uint32_t traversalId =
        hand(castTo<PVisibleRenderNode>(lit->getRenderNode()), PTraversalContext::toArgument(&lights));
    draw(lit, traversalId);

    // Lighting is per vertex: each corner of the quad sees the point light 1 in front of the centre at
    // (+-0.5, +-1, 1), so N . L = 1 / 1.5 everywhere; red = diffuse 0.5 x that. Had the light stayed in world
    // space the quad's halves would differ. The directional light is head on: blue = diffuse 1.
    const float red = 0.5f / 1.5f * 255.0f;
    // The columns lie near the quad's left edge, at its middle and near its right edge, so a slope
    // from one side to the other would be noticed.
    for (int x : {36, 48, 60}) {
        const std::array<uint8_t, 4> seen = pixel(x, 32);
        EXPECT_NEAR(seen[0], red, 2) << x;
        EXPECT_NEAR(seen[2], 255, 1) << x;
    }
    EXPECT_EQ(pixel(16, 32)[0], 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// Calls that must be refused, and what a refusal leaves behind: the pass stays usable, the current
// colour is untouched and rejected setters leave no mark.
TEST_F(ShaderDrawTest, FixedFunctionSetUpRefusals) {
    PShaderGroup* group = PShaderGroup::getDefault(PShaderGroup::DEFAULT_TEXTURED);
    PCoreGLShader* shader = castTo<PCoreGLShader>(group->getFirstShader());
    ASSERT_NE(shader, nullptr);

    // A texture mapped to unit 8 or above ends the material's set-up before the colour is set.
    ASSERT_EQ(shader->setParameterMapping(0, 0, PCoreGLFixedFunction::PARAMETER_TEX8 + 1), PE_NO_ERROR);
    PShaderInstance* textured = material("textured", group);
    ASSERT_EQ(textured->setParameterTexture("texture", solidTexture("t", 1, 2, 3)), PE_NO_ERROR);
    // A colour the material would not set by itself, so finding it unchanged below proves that the
    // set-up stopped before reaching the colour.
    glColor4f(0.25f, 0.25f, 0.25f, 0.25f);
    PShaderContext* context = gl->createShaderContext(camera, 1);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(gl->createShaderContext(camera, 1), nullptr) << "one shader context at a time";
    ASSERT_EQ(shader->beginShader(context, 0), 1u);
    ASSERT_TRUE(shader->bindPass(context, 0));
    // The refused second bind does not disturb the first: pass 0 can still be ended below.
    EXPECT_FALSE(shader->bindPass(context, 0)) << "a pass is bound already";
    EXPECT_FALSE(shader->bindShaderInstance(context, textured));
    float colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    // The index must name the bound pass. The wrong one is refused and leaves pass 0 bound for the
    // next line.
    EXPECT_FALSE(shader->endPass(context, 1));
    EXPECT_TRUE(shader->endPass(context, 0));
    EXPECT_TRUE(shader->endShader(context));
    EXPECT_TRUE(gl->destroyShaderContext(context));
    // Destroying no context counts as success.
    EXPECT_TRUE(gl->destroyShaderContext(nullptr));

    // Setter codes.
    const struct {
        PResult got;
        PResult expected;
    } cases[] = {
        {shader->setStreamMapping(1, 0, 0), PE_OUT_OF_RANGE},
        {shader->setStreamMapping(0, shader->getStreamCount(), 0), PE_OUT_OF_RANGE},
        {shader->setStreamMapping(0, 0, PCoreGLFixedFunction::STREAM_MAPPING_COUNT), PE_INVALID_VALUE},
        {shader->setParameterMappings(0, nullptr), PE_NULL_POINTER},
        {shader->setTextureColour(0, 16, GL_TEXTURE_ENV_COLOR, colour), PE_OUT_OF_RANGE},
        {shader->setTextureColour(0, 1, GL_TEXTURE_ENV_MODE, colour), PE_INVALID_VALUE},
        {shader->setTextureGeneration(0, 1, GL_S, GL_MODULATE), PE_OUT_OF_RANGE},
        {shader->setTextureGeneration(0, 1, GL_S, GL_SPHERE_MAP), PE_NO_ERROR},
        {shader->setTextureEnvironment(0, 2, GL_TEXTURE_ENV_COLOR, GL_ADD), PE_NO_ERROR},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    }
    // 0x2 is bit 1, set by the accepted texture generation on unit 1. The environment call for
    // unit 2 is accepted as well but does not set bit 2, which would make the mask 0x6.
    EXPECT_EQ(shader->getPass(0)->fixed->textureUnitEnableMask, 0x2u) << "only the accepted unit setter marks";
    ASSERT_EQ(shader->enableFixedFunction(0, false), PE_NO_ERROR);
    // With fixed function taken off the pass, the two setters refuse with different codes, so
    // callers cannot test for a single one.
    EXPECT_EQ(shader->setStreamMapping(0, 0, 0), PE_NOT_INITIALIZED);
    EXPECT_EQ(shader->setTextureGenerationEnabled(0, 0, true), PE_INVALID_VALUE);
}

} // namespace

namespace {

// The position goes out without a matrix, so the coordinates are clip space and the fixture's
// camera plays no part. The offset comes from a vertex attribute and not a uniform, so it can
// change from copy to copy.
const char OFFSET_VERTEX[] = R"CG(
float4 main(float3 position : POSITION, float4 offset : ATTR3) : POSITION
{
    return float4(position.xy + offset.xy, 0.0, 1.0);
}
)CG";

// A stream type of the test's own, living as long as the program. The engine knows it by address
// from registerType until unregisterType at the end of the test.
PRenderDataType instanceOffset("TestInstanceOffset", 1);

} // namespace

// Works below the shader groups: the Cg programs are made, loaded and bound by hand and the
// streams tied straight to their parameters, so that the repeated draw is tested alone.
TEST_F(ShaderDrawTest, ARepeatedDrawTakesOneValueOfAPerInstanceStreamPerCopy) {
    ASSERT_EQ(PRenderDataType::registerType(&instanceOffset), PE_NO_ERROR);
    CGcontext cg = gl->getCgContext();
    // The programs are created in the interface's own Cg context, the one whose parameters
    // bindStreamParameter works with.
    CGprogram vertex = cgCreateProgram(cg, CG_SOURCE, OFFSET_VERTEX, CG_PROFILE_ARBVP1, "main", nullptr);
    CGprogram fragment = cgCreateProgram(cg, CG_SOURCE, WHITE_FRAGMENT, CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    cgGLLoadProgram(vertex);
    cgGLLoadProgram(fragment);
    // Reading the error also resets it, so this covers creating and loading, and the check after
    // the draw covers what comes later.
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);

    // A small square at the lower left corner, and four offsets along the diagonal.
    PRenderDataSource* square = quad("square", -1, -1, -0.8f, -0.8f);
    PDataBlock* offsets = make<PDataBlock>("offsets");
    ASSERT_EQ(offsets->initialiseSingleStream(4, getDataTypeInfo(DATA_TYPE_FLOAT4), &instanceOffset), PE_NO_ERROR);
    // A step of 0.5 is 16 pixels. There are as many values as the quad has vertices, so reading
    // them per vertex would not run out of data but would stretch one shape instead of moving four
    // copies.
    const float values[4][4] = {{0, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 1, 0, 0}, {1.5f, 1.5f, 0, 0}};
    std::memcpy(offsets->getData(), values, sizeof values);
    PRenderStream* offsetStream = make<PRenderStream>("offsetStream");
    ASSERT_EQ(offsetStream->setDataBlock(offsets, 0, PLinkHandler::getDefault()), PE_NO_ERROR);

    CGparameter position = cgGetNamedParameter(vertex, "position");
    CGparameter offset = cgGetNamedParameter(vertex, "offset");
    ASSERT_TRUE(gl->bindStreamParameter(position, square->getStream(0)));
    ASSERT_TRUE(gl->bindStreamParameter(offset, offsetStream));
    // Both profiles must be enabled with their program bound before drawing; a profile left off
    // would hand that stage back to fixed function.
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    EXPECT_TRUE(gl->drawIndexSourceRepeated(square->getIndexSource(), 4));
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    cgGLDisableProfile(CG_PROFILE_ARBFP1);
    gl->unbindStreamParameter(position);
    gl->unbindStreamParameter(offset);
    // Both stream parameters must have been given back; a lower count would mean that one is still
    // taken.
    EXPECT_EQ(gl->getFreeStreamParameterCount(), PCoreGLRenderInterface::STREAM_PARAMETER_COUNT);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    // Each copy covers 3 x 3 pixels 16 pixels further along the diagonal; nothing between them.
    for (int copy = 0; copy < 4; copy++) {
        // Copy 3 is tested at pixel 50, which is 48 from its offset of 1.5 plus 2 to get inside
        // the square.
        EXPECT_EQ(pixel(2 + 16 * copy, 2 + 16 * copy)[0], 255) << copy;
        // Ten pixels along from a copy's corner is past its end and short of the next copy at 16,
        // so it stays black unless the copies run together.
        EXPECT_EQ(pixel(10 + 16 * copy, 10 + 16 * copy)[0], 0) << copy;
    }
    PRenderDataType::unregisterType(&instanceOffset);
}

// Draws a single vertex, so the width and the texture coordinates seen in the picture can only
// come from the point sprite set-up of the pass.
TEST_F(ShaderDrawTest, PointSpritesShowTheirTextureAcrossTheSprite) {
    // A fixed-function group whose pass draws 16-pixel sprites with replaced coordinates on unit 0.
    PShaderGroup* group = make<PShaderGroup>("sprites");
    ASSERT_EQ(group->setPassCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setStreamCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setStreamDefinition(0, "position", &PRenderDataType::vertex), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterDefinition(0, "spriteMap", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE), PE_NO_ERROR);
    // Sixteen pixels about the centre of the window cover columns 24 to 39.
    group->getPass(0)->setPointSize(16.0f);
    // The mask has one bit for each texture unit; 1 is bit 0, so unit 0 gets coordinates that run
    // across the sprite.
    group->getPass(0)->setPointTexCoordMask(1);
    PCoreGLShader* shader = PCoreGLShader::findOrCreate(group, nullptr);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->setDefaultStreamMappings(-1), PE_NO_ERROR);
    ASSERT_EQ(shader->setDefaultParameterMappings(-1), PE_NO_ERROR);

    // A texture red on its left column, green on its right.
    PTexture* texture = solidTexture("halves", 255, 0, 0);
    uint8_t* texels = texture->getImageData(0);
    // Texels are stored row by row, two to a row, so 1 and 3 form the right column. Their blue and
    // alpha stay as solidTexture() left them.
    for (int i : {1, 3}) {
        texels[i * 4 + 0] = 0;
        texels[i * 4 + 1] = 255;
    }
    PShaderInstance* particles = material("particles", group);
    ASSERT_EQ(particles->setParameterTexture("spriteMap", texture), PE_NO_ERROR);

    // One point at the window's centre, drawn as a sprite.
    PRenderDataSource* point = make<PRenderDataSource>("point");
    const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}};
    ASSERT_EQ(point->createInterleavedStreams(1, streams, 1), PE_NO_ERROR);
    // All zero bytes are the floats (0, 0, 0), which puts the point at the window's centre.
    std::memset(point->getStream(0)->getDataBlock()->getData(), 0, 3 * sizeof(float));
    PRenderIndexSource* indices = make<PRenderIndexSource>("pointIndices");
    ASSERT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 1, PRIMITIVE_POINT_SPRITE), PE_NO_ERROR);
    *(uint16_t*)indices->getIndices() = 0;
    ASSERT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
    point->setIndexSource(indices);

    draw(instance("sprite", point, particles));
    // Column 27 is (27.5 - 24) / 16 = 0.22 across the sprite, in the red half; column 37 is at
    // 0.84, in the green one. Without replaced coordinates both would show the same texel.
    EXPECT_EQ(pixel(27, 32)[0], 255) << "the texture's left column on the sprite's left";
    EXPECT_EQ(pixel(27, 32)[1], 0);
    EXPECT_EQ(pixel(37, 32)[1], 255) << "its right column on the right";
    EXPECT_EQ(pixel(37, 32)[0], 0);
    EXPECT_EQ(pixel(20, 32)[0], 0) << "outside the sprite";
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB)) << "sprites only for the draw";
    gl->applyHeldStates(); // what the end of the shader context restored, held until now
    // Starts at 0 so that the 1, GL's default point size, must come from the query.
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f) << "the pass's point size is taken back at the end of the shader context";
}
