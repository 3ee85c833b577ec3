// The render entry points over whole databases: queue order, binding counts, errors, camera choice and
// culling, through the recording interface.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/render/traversal/tests/RenderTraversalTest.h"
#include "engine/scene/nodes/PRootNode.h"

namespace VRDX::Testing {

namespace {

using Events = std::vector<std::string>;

class RenderSceneEntryTest : public RenderTraversalTest {
protected:
    void SetUp() override {
        RenderTraversalTest::SetUp();
        root = make<PRootNode>("root");
        ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
        ASSERT_EQ(root->appendChild(camera), PE_NO_ERROR);
    }

    // A render node of kind T at (x, y, z) under the parent with one instance "i.<id>" of the material.
    template <typename T>
    T* drawn(const std::string& id, PNode* parent, PShaderInstance* material, float x, float y, float z) {
        T* node = makeNode<T>(id, x, y, z);
        EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
        makeInstance("i." + id, material, node);
        return node;
    }

    PResult render(uint32_t mask = 0xFFFFFFFFu, uint32_t width = 640, uint32_t height = 480) {
        return Extra::renderDatabase(database->getId(), &renderInterface, width, height, mask, nullptr, nullptr);
    }

    PRootNode* root = nullptr;
};

// A render interface's shader that counts its preparations ("COUNTINGSHADER").
class PCountingShader : public PShader {
public:
    using PShader::PShader;
    PElementType* getType() const override { return &staticType; }
    PResult setStreamCount(uint32_t count) override {
        streamCount = count;
        return PE_NO_ERROR;
    }
    PResult setParameterCount(uint32_t count) override {
        parameterCount = count;
        return PE_NO_ERROR;
    }
    PResult prepareForInterface(PRenderInterface*) override {
        prepared++;
        return PE_NO_ERROR;
    }
    PResult releaseForInterface(PRenderInterface*) override { return PE_NO_ERROR; }
    uint32_t beginShader(PShaderContext*, uint32_t) override { return 1; }
    bool bindPass(PShaderContext*, uint32_t) override { return true; }
    bool bindShaderInstance(PShaderContext*, PShaderInstance*) override { return true; }
    bool bindRenderInstance(PShaderContext*, PRenderInstance*) override { return true; }
    bool bindStreams(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindStreams(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindRenderInstance(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindShaderInstance(PShaderContext*, PShaderInstance*) override { return true; }
    bool endPass(PShaderContext*, uint32_t) override { return true; }
    bool endShader(PShaderContext*) override { return true; }

    uint32_t prepared = 0;
    static PElementType staticType;
};

PElementType PCountingShader::staticType("COUNTINGSHADER", &PObject::createFunction<PCountingShader>,
                                         &PShader::staticType, nullptr, 0);

class BindTest : public RenderTraversalTest {
protected:
    BindTest() : RenderTraversalTest([] { PCountingShader::staticType.registerType(); }) {}

    // A source of four vertices; with three indices whose range is left stale when indexed.
    PRenderDataSource* makeSource(const std::string& id, bool indexed, PDatabase* into) {
        PRenderDataSource* source = make<PRenderDataSource>(id, into);
        const PStreamTypeId streams[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex}};
        EXPECT_EQ(source->createInterleavedStreams(1, streams, 4), PE_NO_ERROR);
        if (indexed) {
            PRenderIndexSource* indices = make<PRenderIndexSource>(id + "Indices", into);
            EXPECT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 3, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
            const uint16_t values[3] = {1, 3, 2};
            std::memcpy(indices->getIndices(), values, sizeof values);
            source->setIndexSource(indices);
        }
        return source;
    }
};

} // namespace

// After a scene is loaded every shader of every group is prepared for the interface and every source not
// split into packets bound (its index range brought up to date first); by id, one database.
TEST_F(BindTest, ShadersAndSourcesAreBound) {
    PShaderGroup* group = makeGroup("g");
    PCountingShader* shader = make<PCountingShader>("shader");
    ASSERT_EQ(group->attachShader(shader), PE_NO_ERROR);
    PRenderDataSource* indexed = makeSource("indexed", true, database);
    makeSource("plain", false, database);
    PRenderDataSource* packets = makeSource("packets", false, database);
    ASSERT_EQ(packets->initialisePackets(1, 1), PE_NO_ERROR);
    PDatabase* other = createTestDatabase("other.vrdx");
    makeSource("elsewhere", false, other);

    ASSERT_EQ(Extra::bindAllShadersAndSources(&renderInterface), PE_NO_ERROR);
    EXPECT_EQ(shader->prepared, 1u);
    EXPECT_EQ(indexed->getIndexSource()->getMinimumIndex(), 1u);
    EXPECT_EQ(indexed->getIndexSource()->getMaximumIndex(), 3u);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::INDEX_SOURCE).creates, 1u);
    EXPECT_EQ(renderInterface.getCounts(RecordingRenderInterface::DATA_BLOCK).creates, 3u)
        << "indexed, plain and elsewhere; not the source split into packets";

    ASSERT_EQ(Extra::bindDatabaseShadersAndSourcesById(other->getId(), &renderInterface), PE_NO_ERROR);
    EXPECT_EQ(shader->prepared, 1u) << "another database";
    ASSERT_EQ(Extra::bindDatabaseShadersAndSourcesById(database->getId(), &renderInterface), PE_NO_ERROR);
    EXPECT_EQ(shader->prepared, 2u);
    EXPECT_EQ(Extra::bindDatabaseShadersAndSourcesById(0xDEADu, &renderInterface), PE_RESOURCE_UNAVAILABLE);
    (void)PLinkResolver::deleteDatabase(other->getId());
}

// Opaque instances in ascending (sort bits, depth): by group priority, then front to back, equal keys the
// later-queued first; then the sorted queue back to front. Shaders, passes and shader instances are bound
// only when they change.
TEST_F(RenderSceneEntryTest, QueuesDrawInKeyOrder) {
    PShaderInstance* early = makeMaterial("mA", makeGroup("gA", 1, 0x10000000u));
    PShaderInstance* late = makeMaterial("mB", makeGroup("gB", 1, 0x20000000u));
    PShaderInstance* glass = makeMaterial("mS", makeGroup("gS", 1, 0x00000000u, true));
    PRenderNode* near = makeNode<PRenderNode>("near", 0.0f, 0.0f, 0.0f);
    PRenderNode* far = makeNode<PRenderNode>("far", 0.0f, 0.0f, -5.0f);
    ASSERT_EQ(root->appendChild(near), PE_NO_ERROR);
    ASSERT_EQ(root->appendChild(far), PE_NO_ERROR);
    // near's list reads s1, b1, a3, a1: a3 is queued before a1 under the same key.
    for (const auto& [id, material] : std::vector<std::pair<std::string, PShaderInstance*>>{
             {"a1", early}, {"a3", early}, {"b1", late}, {"s1", glass}}) {
        makeInstance(id, material, near);
    }
    makeInstance("a2", early, far);
    makeInstance("s2", glass, far);

    ASSERT_EQ(render(), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), (Events{"draw a1", "draw a3", "draw a2", "draw b1", "draw s2", "draw s1"}));
    EXPECT_EQ(eventsOf("begin "), (Events{"begin gA", "begin gB", "begin gS"}));
    EXPECT_EQ(eventsOf("bindSI "), (Events{"bindSI mA", "bindSI mB", "bindSI mS"}));
    EXPECT_EQ(countOf("pass "), 3u);
    EXPECT_EQ(renderInterface.contextsMade, 1u);
    EXPECT_EQ(renderInterface.contextsDestroyed, 1u);
    EXPECT_EQ(renderInterface.contextCameras, std::vector<PCameraNode*>{camera});
    EXPECT_EQ(camera->getAspect(), 640.0f / 480.0f);
}

// A depth behind the near plane sorts as 0 in both queues; a NaN keeps its pattern.
TEST_F(RenderSceneEntryTest, NegativeDepthSortsAsZero) {
    PShaderInstance* material = makeMaterial("m", makeGroup("g", 1, 0x30000000u));
    PVisibleRenderNode* close = drawn<PVisibleRenderNode>("close", root, material, 0.0f, 0.0f, 9.99f);
    close->updateWorldMatrix();
    PRenderInstance* instance = close->getRenderInstanceList();
    ASSERT_LT(instance->getCameraDepth(camera->getViewProjectionMatrix(), false), 0.0f);
    EXPECT_EQ(PVisibleTraversalRender::renderStateKey(instance, camera), (uint64_t)0x30000000u << 32);
    EXPECT_EQ(PVisibleTraversalRender::depthKey(instance, camera), 0x7FFFFFFFu);

    close->setLocalMatrix(at(std::nanf(""), 0.0f, 0.0f));
    close->updateWorldMatrix();
    const uint32_t low = (uint32_t)PVisibleTraversalRender::renderStateKey(instance, camera);
    EXPECT_EQ(low & 0x7F800000u, 0x7F800000u);
    EXPECT_NE(low & 0x007FFFFFu, 0u) << "still a NaN";
}

// The refusals, each before anything is drawn; a render mask of 0 queues nothing but brackets the empty
// drawing with one context; a minimised window draws nothing and leaves the camera alone.
TEST_F(RenderSceneEntryTest, ErrorsAndEmptyDraws) {
    PShaderInstance* material = makeMaterial("m", makeGroup("g"));
    drawn<PRenderNode>("box", root, material, 0.0f, 0.0f, 0.0f);

    EXPECT_EQ(Extra::renderDatabase(0xDEADu, &renderInterface, 640, 480, 1, nullptr, nullptr),
              PE_RESOURCE_UNAVAILABLE);
    PDatabase* other = createTestDatabase("other.vrdx");
    PCameraNode* foreign = make<PCameraNode>("foreign", other);
    EXPECT_EQ(Extra::renderDatabase(database->getId(), &renderInterface, 640, 480, 1, foreign, nullptr),
              PE_INVALID_VALUE);
    database->addPendingLink();
    EXPECT_EQ(render(), PE_NOT_INITIALIZED);
    (void)database->releasePendingLink();
    EXPECT_EQ(renderInterface.contextsMade, 0u);

    PShaderContext* taken = renderInterface.createShaderContext(camera, 1);
    EXPECT_EQ(render(), PE_OUT_OF_MEMORY) << "no shader context";
    (void)renderInterface.destroyShaderContext(taken);

    renderInterface.contextsMade = 0;
    renderInterface.contextsDestroyed = 0;
    ASSERT_EQ(render(0), PE_NO_ERROR);
    EXPECT_EQ(countOf("draw "), 0u);
    EXPECT_EQ(renderInterface.contextsMade, 1u);
    EXPECT_EQ(renderInterface.contextsDestroyed, 1u);

    const float aspect = camera->getAspect();
    for (const auto& [width, height] : std::vector<std::pair<uint32_t, uint32_t>>{{640, 0}, {0, 480}}) {
        ASSERT_EQ(render(1, width, height), PE_NO_ERROR);
        EXPECT_EQ(camera->getAspect(), aspect);
        EXPECT_EQ(renderInterface.contextsMade, 1u);
        EXPECT_TRUE(std::isfinite(camera->getProjectionMatrix().getCol(0).x));
    }
    ASSERT_EQ(render(1), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), Events{"draw i.box"});

    EXPECT_EQ(Extra::renderNode(&renderInterface, nullptr, camera, 1, nullptr), PE_NULL_POINTER);
    (void)PLinkResolver::deleteDatabase(other->getId());
}

// Without a camera each root draws through its own first perspective camera, or through its first camera
// of any kind; a root without camera is passed over. The aspect is width / height.
TEST_F(RenderSceneEntryTest, EachRootFindsItsCamera) {
    PShaderInstance* material = makeMaterial("m", makeGroup("g"));
    PCameraNode* flat = make<PCameraNode>("flat");
    flat->setPerspective(false);
    ASSERT_EQ(root->addChild(flat), PE_NO_ERROR); // first in pre-order, but orthographic
    drawn<PRenderNode>("first", root, material, 0.0f, 0.0f, 0.0f);

    PRootNode* second = make<PRootNode>("second");
    ASSERT_EQ(database->addScene(second), PE_NO_ERROR);
    PCameraNode* map = make<PCameraNode>("map");
    map->setPerspective(false);
    map->setLocalMatrix(at(0.0f, 0.0f, 10.0f));
    ASSERT_EQ(second->appendChild(map), PE_NO_ERROR);
    drawn<PRenderNode>("other", second, material, 0.0f, 0.0f, 0.0f);

    PRootNode* dark = make<PRootNode>("dark");
    ASSERT_EQ(database->addScene(dark), PE_NO_ERROR);
    drawn<PRenderNode>("unseen", dark, material, 0.0f, 0.0f, 0.0f);

    ASSERT_EQ(render(0xFFFFFFFFu, 200, 100), PE_NO_ERROR);
    EXPECT_EQ(renderInterface.contextCameras, (std::vector<PCameraNode*>{camera, map}));
    EXPECT_EQ(eventsOf("draw "), (Events{"draw i.first", "draw i.other"}));
    EXPECT_EQ(camera->getAspect(), 2.0f);
    EXPECT_EQ(map->getAspect(), 2.0f);
    EXPECT_EQ(flat->getAspect(), 1.0f);

    // A given camera draws only the root it hangs under.
    renderInterface.events.clear();
    ASSERT_EQ(Extra::renderDatabase(database->getId(), &renderInterface, 200, 100, 0xFFFFFFFFu, map, nullptr),
              PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), Events{"draw i.other"});
}

// Culling: a render node outside the view queues nothing; with stopTraversal honoured a node's own
// instances are queued and none of its descendants'; a disabled node queues nothing.
TEST_F(RenderSceneEntryTest, CullingAndStopTraversal) {
    PShaderInstance* material = makeMaterial("m", makeGroup("g"));
    drawn<PRenderNode>("aside", root, material, 500.0f, 0.0f, 0.0f);
    PRenderNode* wall = drawn<PRenderNode>("wall", root, material, 0.0f, 0.0f, 0.0f);
    wall->setStopTraversal(1);
    drawn<PRenderNode>("behind", wall, material, 0.0f, 0.0f, -1.0f);
    PRenderNode* off = drawn<PRenderNode>("off", root, material, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(off->setEnabled(false), PE_NO_ERROR);
    ASSERT_EQ(render(), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), Events{"draw i.wall"});

    // Walked from the wall itself, its stopTraversal is not consulted.
    renderInterface.events.clear();
    ASSERT_EQ(Extra::renderNode(&renderInterface, wall, camera, 0xFFFFFFFFu, nullptr), PE_NO_ERROR);
    EXPECT_EQ(eventsOf("draw "), (Events{"draw i.wall", "draw i.behind"}));
}

} // namespace VRDX::Testing
