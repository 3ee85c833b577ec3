// Render instance creation: instances per segment in segment order with their streams bound, multi-instances,
// instanced copies of a node's instances, and failures at every step leaving the node's list as it was.

#include <functional>
#include <string>
#include <vector>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/builders/tests/BuilderTest.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

const PRenderDataType* const VERTEX = &PRenderDataType::vertex;
const PRenderDataType* const NORMAL = &PRenderDataType::normal;
const PRenderDataType* const ST = &PRenderDataType::st;

std::vector<PRenderInstance*> listOf(const PVisibleRenderNode* node) {
    std::vector<PRenderInstance*> list;
    for (PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; i = i->next) {
        list.push_back(i);
    }
    return list;
}

class RenderInstanceBuilderTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        node = make<PVisibleRenderNode>("node");
        group = makeGroup("lit", {VERTEX, NORMAL});
        material = makeMaterial("material", group);
    }

    // A set of three cubes' sources: each segment has Vertex, Normal and ST streams and triangles.
    PSegmentSet* threeSegments() {
        PSegmentSet* set = make<PSegmentSet>(join("parts", sets++));
        EXPECT_EQ(set->setSegmentCount(3), PE_NO_ERROR);
        for (uint32_t i = 0; i < 3; i++) {
            PSegmentSet* cube = Extra::createCubeSegmentSet(database, 1.0f, 0.0f, 0.0f, 1, nullptr);
            PRenderDataSource* source = cube->getSegment(0);
            EXPECT_EQ(cube->setSegment(0, nullptr), PE_NO_ERROR);
            source->setParentLink(nullptr);
            EXPECT_EQ(set->setSegment(i, source), PE_NO_ERROR);
            delete cube;
        }
        return set;
    }

    uint32_t sets = 0;
    PVisibleRenderNode* node = nullptr;
    PShaderGroup* group = nullptr;
    PShaderInstance* material = nullptr;
};

} // namespace

// One "instance..." per segment, made in segment order (so the list, which grows at its head, holds them in
// reverse), each drawing its segment with the segment's index source and its stream slots bound to the
// segment's Vertex and Normal streams.
TEST_F(RenderInstanceBuilderTest, InstancesPerSegmentInSegmentOrder) {
    PSegmentSet* set = threeSegments();
    ASSERT_EQ(Extra::createRenderStreamInstances(node, set, material), PE_NO_ERROR);
    const std::vector<PRenderInstance*> list = listOf(node);
    ASSERT_EQ(list.size(), 3u);
    std::string firstName;
    for (uint32_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        PRenderStreamInstance* instance = Extra::asRenderStreamInstance(list[2 - k]);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(std::string(instance->getID()).rfind("instance", 0), 0u);
        EXPECT_EQ(instance->getRenderNode(), node);
        ASSERT_EQ(instance->getSourceCount(), 1u);
        EXPECT_EQ(instance->getSource(0), set->getSegment(k)) << "segment order";
        EXPECT_EQ(instance->getIndexSource(), set->getSegment(k));
        EXPECT_EQ(instance->getShaderInstance(), material);
        ASSERT_EQ(instance->getStreamCount(), 2u);
        EXPECT_EQ(instance->getStream(0), set->getSegment(k)->getStream(0)) << "Vertex";
        EXPECT_EQ(instance->getStream(1), set->getSegment(k)->getStream(1)) << "Normal";
        EXPECT_TRUE(instance->isBuilt());
        EXPECT_TRUE(instance->validate());
    }
    EXPECT_STREQ(list[2]->getID(), "instance") << "the first made has the plain name";
    EXPECT_EQ(Extra::createRenderStreamInstances(nullptr, set, material), PE_NULL_POINTER);
    EXPECT_EQ(Extra::createRenderStreamInstances(node, nullptr, material), PE_NULL_POINTER);
}

// A failure at any step answers its code and leaves the node's list and the database's instances as they
// were, for the single and the segment-set forms alike.
TEST_F(RenderInstanceBuilderTest, AFailureAtAnyStepLeavesTheListAsItWas) {
    PSegmentSet* set = threeSegments();
    ASSERT_EQ(Extra::createRenderStreamInstance(node, set->getSegment(0), material), PE_NO_ERROR);
    PShaderInstance* groupless = make<PShaderInstance>("groupless");
    PShaderGroup* needsColour = makeGroup("coloured", {VERTEX, &PRenderDataType::color});
    PShaderInstance* colourMaterial = makeMaterial("colourMaterial", needsColour);
    // The last segment loses its normals: binding the lit group's streams fails there.
    PSegmentSet* lastWithoutNormals = threeSegments();
    ASSERT_EQ(lastWithoutNormals->getSegment(2)->setStreamCount(1, true), PE_NO_ERROR);
    PRenderDataSource* packets = makeFloatSource("packets", {{DATA_TYPE_FLOAT3, VERTEX, {0, 0, 0}}});
    ASSERT_EQ(packets->initialisePackets(1, 1), PE_NO_ERROR);

    struct Case {
        const char* step;
        std::function<PResult()> build;
        PResult expected;
    };
    const Case cases[] = {
        {"shader instance without group",
         [&] { return Extra::createRenderStreamInstance(node, set->getSegment(1), groupless); },
         PE_INVALID_VALUE},
        {"streams the source lacks",
         [&] { return Extra::createRenderStreamInstance(node, set->getSegment(1), colourMaterial); },
         PE_INSUFFICIENT_INFORMATION},
        {"the third segment of a set",
         [&] { return Extra::createRenderStreamInstances(node, lastWithoutNormals, material); },
         PE_INSUFFICIENT_INFORMATION},
        {"the shader step of every segment",
         [&] { return Extra::createRenderStreamInstances(node, set, groupless); }, PE_INVALID_VALUE},
        {"a multi-instance's source",
         [&] {
             return Extra::createRenderStreamMultiInstance(node, packets, set->getSegment(1), material, 4);
         },
         PE_INVALID_VALUE},
        {"a multi-instance's instance source",
         [&] {
             return Extra::createRenderStreamMultiInstance(node, set->getSegment(1), packets, material, 4);
         },
         PE_INVALID_VALUE},
        {"multi-instances of a set",
         [&] { return Extra::createRenderStreamMultiInstances(node, set, packets, material, 4); },
         PE_INVALID_VALUE},
        {"a name in use",
         [&] {
             PResult result = PE_NO_ERROR;
             return Extra::createRenderStreamInstanceChild(node, "material", &result) == nullptr
                        ? result
                        : PE_NO_ERROR;
         },
         PE_OUT_OF_MEMORY},
        {"instanced copies",
         [&] { return Extra::createInstancedInstances(node, groupless, set->getSegment(2), 2); },
         PE_INVALID_VALUE},
        {"no node", [&] { return Extra::createRenderStreamInstance(nullptr, set->getSegment(1), material); },
         PE_NULL_POINTER},
    };
    const std::vector<PRenderInstance*> before = listOf(node);
    const uint32_t instances = count(&PRenderInstance::staticType);
    const uint32_t shaderInstances = count(&PShaderInstance::staticType);
    for (const Case& c : cases) {
        EXPECT_EQ(c.build(), c.expected) << c.step;
        EXPECT_EQ(listOf(node), before) << c.step;
        EXPECT_EQ(count(&PRenderInstance::staticType), instances) << c.step;
        EXPECT_EQ(count(&PShaderInstance::staticType), shaderInstances) << c.step;
    }
}

// A multi-instance draws its source instanceCount times with the instance source after it.
TEST_F(RenderInstanceBuilderTest, MultiInstancesTakeBothSourcesAndTheCount) {
    PSegmentSet* set = threeSegments();
    PRenderDataSource* offsets = makeFloatSource("offsets", {{DATA_TYPE_FLOAT3, ST, {0, 0, 0, 1, 0, 0}}});
    ASSERT_EQ(Extra::createRenderStreamMultiInstances(node, set, offsets, material, 5), PE_NO_ERROR);
    const std::vector<PRenderInstance*> list = listOf(node);
    ASSERT_EQ(list.size(), 3u);
    for (uint32_t k = 0; k < 3; k++) {
        PRenderStreamMultiInstance* instance = castTo<PRenderStreamMultiInstance>(list[2 - k]);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(std::string(instance->getID()).rfind("multiInstance", 0), 0u);
        EXPECT_EQ(instance->getInstanceCount(), 5u);
        ASSERT_EQ(instance->getSourceCount(), 2u);
        EXPECT_EQ(instance->getSource(0), set->getSegment(k));
        EXPECT_EQ(instance->getSource(1), offsets);
        EXPECT_EQ(instance->getIndexSource(), set->getSegment(k));
        EXPECT_EQ(instance->getShaderInstance(), material);
    }
    PRenderStreamMultiInstance* named = Extra::createRenderStreamMultiInstanceChild(node, "named", nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->getID(), "named");
    EXPECT_EQ(listOf(node).front(), named);
}

// Instanced copies: one multi-instance per render stream instance that was in the list, with its sources
// and the instance source, its index source, and a new shader instance of the group carrying the old one's
// values by name (or the shader instance given). The old instances stay.
TEST_F(RenderInstanceBuilderTest, InstancedCopiesOfEveryInstance) {
    ASSERT_EQ(group->setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterDefinition(0, "tint", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4),
              PE_NO_ERROR);
    ASSERT_EQ(material->setParameterCount(1), PE_NO_ERROR);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(material->setParameterVector("tint", tint), PE_NO_ERROR);
    PSegmentSet* set = threeSegments();
    ASSERT_EQ(Extra::createRenderStreamInstance(node, set->getSegment(0), material), PE_NO_ERROR);
    ASSERT_EQ(Extra::createRenderStreamInstance(node, set->getSegment(1), material), PE_NO_ERROR);
    const std::vector<PRenderInstance*> old = listOf(node);
    PRenderDataSource* offsets = makeFloatSource("offsets", {{DATA_TYPE_FLOAT3, ST, {0, 0, 0}}});

    ASSERT_EQ(Extra::createInstancedInstances(node, group, offsets, 7), PE_NO_ERROR);
    const std::vector<PRenderInstance*> list = listOf(node);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2], old[0]);
    EXPECT_EQ(list[3], old[1]);
    for (uint32_t k = 0; k < 2; k++) {
        SCOPED_TRACE(k);
        const PRenderStreamInstance* original = castTo<PRenderStreamInstance>(old[k]);
        PRenderStreamMultiInstance* copy = castTo<PRenderStreamMultiInstance>(list[1 - k]);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(copy->getID()).rfind("instancedInstance", 0), 0u);
        ASSERT_EQ(copy->getSourceCount(), 2u);
        EXPECT_EQ(copy->getSource(0), original->getSource(0));
        EXPECT_EQ(copy->getSource(1), offsets);
        EXPECT_EQ(copy->getIndexSource(), original->getIndexSource());
        EXPECT_EQ(copy->getInstanceCount(), 7u);
        PShaderInstance* made = copy->getShaderInstance();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, material);
        EXPECT_EQ(std::string(made->getID()).rfind("litInstance", 0), 0u);
        EXPECT_EQ(made->getShaderGroup(), group);
        const PShaderParameterValue* value = made->getParameterValueByName("tint");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::vector<float>(value->data, value->data + 4), std::vector<float>(tint, tint + 4));
    }

    // With a shader instance given, that one; the copies made a moment ago are copied as well.
    ASSERT_EQ(Extra::createInstancedInstances(node, material, offsets, 2), PE_NO_ERROR);
    const std::vector<PRenderInstance*> again = listOf(node);
    ASSERT_EQ(again.size(), 8u);
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(castTo<PRenderInstance>(again[k])->getShaderInstance(), material) << k;
    }
    EXPECT_EQ(castTo<PRenderStreamInstance>(again[0])->getSourceCount(), 2u) << "a copy of an original";
    EXPECT_EQ(castTo<PRenderStreamInstance>(again[3])->getSourceCount(), 3u) << "a copy of a copy";
}

// The modifier network forms: one instance per segment with the network's output drawn from a dynamic
// stream and the rest bound to the segment, built; a failure leaves the node's list as it was.
TEST_F(RenderInstanceBuilderTest, ModifierNetworkInstancesRunTheNetworkOverEachSegment) {
    PSegmentSet* set = threeSegments();
    PModifierNetwork* transform = PModifierNetwork::getBuiltInNetwork(0); // Vertex -> ScreenVertex
    ASSERT_NE(transform, nullptr);
    PShaderInstance* screen = makeMaterial("screen", makeGroup("screenGroup", {&PRenderDataType::screenVertex, NORMAL}));
    ASSERT_EQ(Extra::createModifierNetworkInstances(node, set, screen, transform), PE_NO_ERROR);
    const std::vector<PRenderInstance*> list = listOf(node);
    ASSERT_EQ(list.size(), 3u);
    for (uint32_t k = 0; k < 3; k++) {
        PModifierNetworkInstance* instance = Extra::asModifierNetworkInstance(list[k]);
        ASSERT_NE(instance, nullptr) << k;
        EXPECT_TRUE(instance->isBuilt()) << k;
        EXPECT_EQ(instance->getDynamicStreams().getCount(), 1u) << k;
        EXPECT_EQ(instance->getStream(0), instance->getDynamicStreams().get(0)) << k;
        EXPECT_EQ(instance->getStream(1)->getRenderType(), NORMAL) << k;
        EXPECT_EQ(instance->getSource(0), set->getSegment(2 - k)) << "the newest instance heads the list";
    }

    // A shader whose stream no network output or segment serves: nothing stays behind.
    PShaderInstance* unserved = makeMaterial("unserved", makeGroup("colorGroup", {&PRenderDataType::color}));
    EXPECT_EQ(Extra::createModifierNetworkInstance(node, set->getSegment(0), unserved, transform),
              PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(listOf(node).size(), 3u);

    PResult result = PE_NO_ERROR;
    PModifierNetworkInstance* child = Extra::createModifierNetworkInstanceChild(node, "mni", &result);
    EXPECT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->getID(), "mni");
    EXPECT_NE(Extra::createModifierNetworkMultiInstanceChild(node, "mnmi", &result), nullptr);
    EXPECT_EQ(Extra::asModifierNetworkInstance(material), nullptr);
    EXPECT_EQ(Extra::asShaderInstance(material), material);
    EXPECT_EQ(Extra::asShaderInstance(group), nullptr);
}

} // namespace VRDX::Testing
