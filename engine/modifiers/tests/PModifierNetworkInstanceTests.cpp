// Network instances: the dynamic stream set and the output block's layout, automatic binding over a skinned
// mesh, compilation (unique inputs, faults refused), the scene-file form with its compile element (hostile
// plans dropped), copies and the multi instance.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PDynamicStream.h"
#include "engine/modifiers/PEditableModifier.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/tests/ModifierTest.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "testing/database/SceneFiles.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Render types are static descriptors compared by address, so an EXPECT_EQ against one of these
// checks that it is the same descriptor, not one with equal contents.
const PRenderDataType* const VERTEX = &PRenderDataType::vertex;
const PRenderDataType* const NORMAL = &PRenderDataType::normal;
const PRenderDataType* const ST = &PRenderDataType::st;

} // namespace

// The helpers build the chain a test needs: sources, a built network of named modifiers, a
// material that lists render types, and an instance joining them. The order of calls matters:
// sources are added first, then the network is set, then the shader instance, because setting the
// shader with rebind true matches its streams against the network's outputs and the sources and
// compiles the plan. Tests that bind by hand skip the material and call rebuild themselves.
// Helpers that return a value use EXPECT, since ASSERT needs a void function; a failure is
// reported and the object is still returned.
class NetworkInstanceTest : public ModifierTest {
protected:
    // A source of interleaved streams over elements.
    PRenderDataSource* makeSource(const char* id, std::initializer_list<PStreamTypeId> pairs,
                                  uint32_t elements = 10) {
        PRenderDataSource* source = make<PRenderDataSource>(id);
        // The order of the pairs is the stream order, so a test can name a stream by its place in
        // the list. The streams share one element count; a test that needs different lengths has
        // to set up its streams one by one.
        EXPECT_EQ(source->createInterleavedStreams((uint32_t)pairs.size(), pairs.begin(), elements), PE_NO_ERROR);
        return source;
    }
    // The demo character's skinned mesh: SkinnableVertex, SkinnableNormal, SkinWeights, SkinIndices, ST.
    PRenderDataSource* skinMesh(const char* id, uint32_t elements = 10) {
        // Tests rely on these places: streams 0 to 3 are the inputs of SkinLocal in the modifier's
        // own order, and ST is stream 4, which appears as "0.4" in binding strings. The first four
        // take 12, 12, 16 and 4 bytes per element.
        return makeSource(id,
                          {{DATA_TYPE_FLOAT3, &PRenderDataType::skinnableVertex},
                           {DATA_TYPE_FLOAT3, &PRenderDataType::skinnableNormal},
                           {DATA_TYPE_FLOAT4, &PRenderDataType::skinWeights},
                           {DATA_TYPE_UCHAR4, &PRenderDataType::skinIndices},
                           {DATA_TYPE_FLOAT2, ST}},
                          elements);
    }
    // Makes a shader group with one stream per type and a material on top of it. The order of the
    // types becomes the order of the instance's stream slots, so {VERTEX, NORMAL, ST} puts ST in
    // slot 2. The group's id is the material's id plus "Group", so both can live in one database.
    PShaderInstance* makeMaterial(const char* id, std::initializer_list<const PRenderDataType*> types) {
        PShaderGroup* group = make<PShaderGroup>((std::string(id) + "Group").c_str());
        EXPECT_EQ(group->setStreamCount((uint32_t)types.size()), PE_NO_ERROR);
        uint32_t i = 0;
        for (const PRenderDataType* type : types) {
            EXPECT_EQ(group->setStreamDefinition(i, (join("in", i)).c_str(), type), PE_NO_ERROR);
            i++;
        }
        PShaderInstance* material = make<PShaderInstance>(id);
        EXPECT_EQ(material->setShaderGroup(group), PE_NO_ERROR);
        return material;
    }
    // The network is built here because an instance refuses to compile against one that was
    // changed after it was set. A failed build is reported with the id, and the network is
    // returned all the same.
    PModifierNetwork* built(const char* id, std::initializer_list<const char*> names) {
        PModifierNetwork* network = makeNetwork(id, names);
        EXPECT_EQ(network->build(), PE_NO_ERROR) << id;
        return network;
    }
    // The order of the list gives the source numbers used in bindings: with {mesh, plain}, the
    // pair 1.0 is stream 0 of plain. An empty list gives an instance that can still serve as an
    // owner.
    PModifierNetworkInstance* makeInstance(const char* id, std::initializer_list<PRenderDataSource*> sources) {
        PModifierNetworkInstance* instance = make<PModifierNetworkInstance>(id);
        for (PRenderDataSource* source : sources) {
            EXPECT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        }
        return instance;
    }
    // The skinned instance: SkinLocal over the skin mesh, drawn with Vertex, Normal, ST.
    PModifierNetworkInstance* skinnedInstance(const char* id, PRenderDataSource* mesh) {
        // The shader comes last because its call does the binding and needs both the source and
        // the network's outputs in place. No rebuild follows: with this mesh the instance is
        // already built on return.
        PModifierNetworkInstance* instance = makeInstance(id, {mesh});
        EXPECT_EQ(instance->setNetwork(skinNetwork(), true), PE_NO_ERROR);
        EXPECT_EQ(instance->setShaderInstance(skinMaterial(), true), PE_NO_ERROR);
        return instance;
    }
    // Looks the network up by id before building it, so a second skinned instance or a table of
    // cases in the same test shares one network instead of asking for the id "skin" twice.
    PModifierNetwork* skinNetwork() {
        PObject* found = database->findObject("skin");
        return found != nullptr ? castTo<PModifierNetwork>(found) : built("skin", {"SkinLocal"});
    }
    // Found by id like the network. The id "skinned" must stay free for the material, which is why
    // the instances are called skinned0: an object of another type under this id would be found
    // and cast.
    PShaderInstance* skinMaterial() {
        PObject* found = database->findObject("skinned");
        return found != nullptr ? castTo<PShaderInstance>(found) : makeMaterial("skinned", {VERTEX, NORMAL, ST});
    }
};

// Growing remakes every stream under unique names; shrinking keeps the first in place.
TEST_F(NetworkInstanceTest, StreamSetsGrowAnewAndShrinkInPlace) {
    // An instance with no sources, used only as the parent of the streams and the block. The set
    // under test is the local one below, not the set the instance holds itself.
    PModifierNetworkInstance* owner = makeInstance("owner", {});
    PDynamicStreamSet set;
    ASSERT_EQ(set.setCount(owner, 3, true), PE_NO_ERROR);
    ASSERT_NE(set.getBlock(), nullptr);
    EXPECT_STREQ(set.getBlock()->getID(), "dynamicBlock");
    EXPECT_FALSE(set.getBlock()->isAutomaticBind());
    EXPECT_TRUE(set.getBlock()->isNoSave());
    EXPECT_EQ(set.getBlock()->getParentObject(), owner);
    EXPECT_EQ(set.getBlock()->getStreamCount(), 3u);
    // One block serves the whole set, and stream k reads sub-stream k of it, so the order in the
    // set is also the order of the data in the block.
    for (uint32_t k = 0; k < 3; k++) {
        EXPECT_EQ(set.get(k)->getDataBlock(), set.getBlock());
        EXPECT_EQ(set.get(k)->getSubStream(), (int32_t)k);
        EXPECT_TRUE(set.get(k)->isNoSave());
        EXPECT_EQ(set.get(k)->getParentObject(), owner);
    }
    // Kept to show that shrinking from 3 to 1 leaves the surviving stream object where it was. It
    // must not be used after the set grows again, since growing remakes the streams.
    PDynamicStream* first = set.get(0);
    ASSERT_EQ(set.setCount(owner, 1, true), PE_NO_ERROR);
    EXPECT_EQ(set.get(0), first);
    EXPECT_EQ(set.get(1), nullptr);
    EXPECT_EQ(set.getBlock()->getStreamCount(), 1u);

    // Going from 1 to 2 is growth, so the old stream is given up before the new ones are made.
    // That frees the id "dynamicStream", which the new first stream takes; the second needs a
    // different id with the same beginning.
    ASSERT_EQ(set.setCount(owner, 2, true), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("dynamicStream"), set.get(0)) << "the first is free again: remade";
    ASSERT_NE(set.get(1), nullptr);
    EXPECT_STRNE(set.get(0)->getID(), set.get(1)->getID());
    // A reverse search limited to position 0 matches only at the start, so a result of 0 means the
    // id begins with "dynamicStream", whatever suffix made it unique.
    EXPECT_EQ(std::string(set.get(1)->getID()).rfind("dynamicStream", 0), 0u);
}

// Each sub-stream starts at the running offset rounded up to 128.
TEST_F(NetworkInstanceTest, OutputBlockLayoutRoundsEachStreamTo128) {
    PModifierNetworkInstance* owner = makeInstance("owner", {});
    PDynamicStreamSet set;
    ASSERT_EQ(set.setCount(owner, 3, true), PE_NO_ERROR);
    const uint32_t types[] = {DATA_TYPE_FLOAT3, DATA_TYPE_FLOAT, DATA_TYPE_FLOAT4};
    for (uint32_t k = 0; k < 3; k++) {
        ASSERT_EQ(PDynamicStreamSet::setOutputDataType(set.getBlock(), k, getDataTypeInfo(types[k])), PE_NO_ERROR);
    }
    // The set has sub-streams 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(PDynamicStreamSet::setOutputDataType(set.getBlock(), 3, getDataTypeInfo(DATA_TYPE_FLOAT)),
              PE_OUT_OF_RANGE);
    // With 10 elements the float3 stream takes 120 bytes, so the next starts at 128. The float
    // stream takes 40 bytes and ends at 168, so the float4 stream starts at 256.
    ASSERT_EQ(PDynamicStreamSet::layoutOutputBlock(set.getBlock(), 10, 0), PE_NO_ERROR);
    const uint32_t offsets[] = {0, 128, 256};
    const uint32_t strides[] = {12, 4, 16};
    for (uint32_t k = 0; k < 3; k++) {
        EXPECT_EQ(set.getBlock()->getStream(k)->offset, offsets[k]) << k;
        EXPECT_EQ(set.getBlock()->getStream(k)->stride, strides[k]) << k;
    }
    // The end is rounded too: 256 + 160 = 416 becomes 512.
    EXPECT_EQ(set.getBlock()->getSize(), 512u);
    EXPECT_EQ(set.getBlock()->getElementCount(), 10u);
    // The last argument is a limit on the block's size. The layout needs 512 bytes, so 500 is
    // refused, while the 0 passed before sets no limit.
    EXPECT_EQ(PDynamicStreamSet::layoutOutputBlock(set.getBlock(), 10, 500), PE_INSUFFICIENT_DATA);
    // 0x20000000 elements of 12 bytes come to 6,442,450,944 bytes, more than a 32-bit size can
    // hold. The call must fail even though no limit is given, or the offsets would wrap to small
    // values.
    EXPECT_EQ(PDynamicStreamSet::layoutOutputBlock(set.getBlock(), 0x20000000u, 0), PE_INSUFFICIENT_DATA)
        << "beyond 32 bits";
}

// SkinLocal and a Vertex/Normal/ST shader over the skinned mesh.
TEST_F(NetworkInstanceTest, SkinnedMeshBindsTwoDynamicStreamsAndTheSourceST) {
    PRenderDataSource* mesh = skinMesh("mesh");
    PModifierNetworkInstance* instance = skinnedInstance("skinned0", mesh);
    ASSERT_TRUE(instance->isBuilt());
    const PDynamicStreamSet& dynamic = instance->getDynamicStreams();
    // Only network outputs that the shader asks for get a dynamic stream. SkinLocal has no ST
    // output, so slot 2 falls through to the source.
    ASSERT_EQ(dynamic.getCount(), 2u);
    EXPECT_STREQ(dynamic.getBlock()->getID(), "dynamicBlock");
    EXPECT_EQ(instance->getStream(0), dynamic.get(0));
    EXPECT_EQ(instance->getStream(1), dynamic.get(1));
    EXPECT_EQ(instance->getStream(2), mesh->getStream(4)) << "ST straight from the source";
    EXPECT_EQ(dynamic.get(0)->getRenderType(), VERTEX);
    EXPECT_EQ(dynamic.get(1)->getRenderType(), NORMAL);
    // Both variables start at -1 so that a call which reports success without writing them fails
    // the checks.
    for (uint32_t i = 0; i < 4; i++) {
        int32_t source = -1;
        int32_t stream = -1;
        ASSERT_EQ(instance->getModifierInput(i, &source, &stream), PE_NO_ERROR);
        EXPECT_EQ(source, 0) << i;
        EXPECT_EQ(stream, (int32_t)i) << "the skin streams in the modifier's order";
    }
    EXPECT_EQ(instance->getVertexBytesNeeded(), 256u) << "two float3 outputs of 10 elements, 128 each";
    EXPECT_EQ(instance->getMaxElementCount(), 10u);
    EXPECT_EQ(instance->getUniqueInputCount(), 4u);
    // The sum covers one element of each unique input. ST is left out because the shader reads it
    // straight from the source and the modifier never does.
    EXPECT_EQ(instance->getUniqueInputBytes(), 12u + 12u + 16u + 4u);
    // Only the rounding to 128 is fixed here, not the exact size, so the context may grow without
    // breaking this check.
    EXPECT_EQ(instance->getContextSize() % 128, 0u);
    EXPECT_NE(instance->getContextSize(), 0u);
    // Zero means that the network emits no indices; packet networks give a signed count here
    // instead.
    EXPECT_EQ(instance->getIndexCountNeeded(), 0);
}

// Automatic binding by render type: shared outputs, the later output, unserved streams, rebinding.
TEST_F(NetworkInstanceTest, AutomaticBindingCases) {
    // Two modifiers that both output Vertex: the later one serves a Vertex stream.
    PModifierNetwork* twoVertex = built("twoVertex", {"SkinVertexLocal", "SkinVertexLocal"});
    // The mesh becomes source 0 and plain source 1, which is how the expected binding strings
    // number them. Color exists only in plain, so a shader that wants it has to reach past the
    // first source.
    PRenderDataSource* mesh = skinMesh("mesh");
    PRenderDataSource* plain = makeSource("plain", {{DATA_TYPE_FLOAT4, &PRenderDataType::color}});
    struct Case {
        const char* name;
        PModifierNetwork* network;
        std::initializer_list<const PRenderDataType*> shader;
        PResult expected;
        uint32_t dynamicStreams;
        const char* bindings; // "source.stream" per shader stream
    };
    // A source of -1 marks a dynamic stream. In the first case both Vertex slots read dynamic
    // stream 0, so one output is stored once. In the third only Normal is asked for, so Vertex
    // gets no dynamic stream and Normal becomes number 0. In the last nothing offers a tangent:
    // the call fails, but the dynamic stream for Vertex has been made by then.
    const Case cases[] = {
        {"shared output", skinNetwork(), {VERTEX, VERTEX, ST}, PE_NO_ERROR, 1, "-1.0 -1.0 0.4"},
        {"later Vertex output", twoVertex, {VERTEX}, PE_NO_ERROR, 1, "-1.0"},
        {"unserved from a source", skinNetwork(), {NORMAL, &PRenderDataType::color}, PE_NO_ERROR, 1, "-1.0 1.0"},
        {"unserved nowhere", skinNetwork(), {VERTEX, &PRenderDataType::tangent}, PE_INSUFFICIENT_INFORMATION, 1, ""},
    };
    uint32_t n = 0;
    for (const Case& c : cases) {
        // The ids count up with the table, and the checks after the loop look up case0 and case1
        // by name. Reordering the cases changes which instance those checks see.
        const std::string id = join("case", n++);
        PModifierNetworkInstance* instance = makeInstance(id.c_str(), {mesh, plain});
        ASSERT_EQ(instance->setNetwork(c.network, true), PE_NO_ERROR) << c.name;
        EXPECT_EQ(instance->setShaderInstance(makeMaterial((id + "m").c_str(), c.shader), true), c.expected)
            << c.name;
        EXPECT_EQ(instance->getDynamicStreams().getCount(), c.dynamicStreams) << c.name;
        // A failed binding leaves no complete set of slots to compare, so only the result and the
        // dynamic stream count are checked for it.
        if (c.expected != PE_NO_ERROR) {
            continue;
        }
        // Writes each slot as source and stream with a dot between and a space before every slot
        // but the first, so one string comparison covers the number of slots, their order and
        // their targets.
        std::string bindings;
        for (uint32_t slot = 0; slot < instance->getStreamCount(); slot++) {
            const PStreamBinding pair = instance->getStreamBinding(slot);
            bindings += slot > 0 ? " " : "";
            bindings += std::to_string(pair.source) + "." + std::to_string(pair.stream);
        }
        EXPECT_EQ(bindings, c.bindings) << c.name;
    }
    // The binding string shows only that a dynamic stream was used, not which of the two Vertex
    // outputs feeds it. The output index settles that: it must be the network's last output, which
    // belongs to entry 1, the second modifier.
    const PModifierNetworkStream* last = twoVertex->getNetworkOutput(twoVertex->getNetworkOutputCount() - 1);
    PModifierNetworkInstance* later = castTo<PModifierNetworkInstance>(database->findObject("case1"));
    EXPECT_EQ(later->getDynamicStreams().get(0)->getOutputIndex(), twoVertex->getNetworkOutputCount() - 1);
    EXPECT_EQ(last->entry, 1u);

    // The same group again, or rebind false: nothing changes, nothing recompiles.
    PModifierNetworkInstance* instance = castTo<PModifierNetworkInstance>(database->findObject("case0"));
    // The instance is unbuilt first so that a hidden recompile would show as isBuilt turning true.
    // The new material wants Normal, yet without a rebind the dynamic stream made for Vertex stays
    // the same object.
    PDynamicStream* before = instance->getDynamicStreams().get(0);
    instance->unbuild();
    EXPECT_EQ(instance->setShaderInstance(makeMaterial("other", {NORMAL}), false), PE_NO_ERROR);
    EXPECT_FALSE(instance->isBuilt());
    EXPECT_EQ(instance->getDynamicStreams().get(0), before);
}

// Compilation: shared unique inputs and the faults it refuses.
TEST_F(NetworkInstanceTest, CompileCollectsUniqueInputsAndRefusesFaults) {
    // Both streams are float3 with 10 elements, so either can feed either input of the light
    // without a clash of type or length.
    PRenderDataSource* both = makeSource("both", {{DATA_TYPE_FLOAT3, VERTEX}, {DATA_TYPE_FLOAT3, NORMAL}});
    // Its first stream agrees with the other source, its second is shorter.
    PRenderDataSource* shorter = make<PRenderDataSource>("shorter");
    // The two streams need blocks of their own because they differ in length, 10 and 4 elements,
    // which the interleaved helper cannot express.
    ASSERT_EQ(shorter->createStreams(2, false), PE_NO_ERROR);
    ASSERT_EQ(shorter->getStream(0)->getDataBlock()->initialiseSingleStream(10, getDataTypeInfo(DATA_TYPE_FLOAT3),
                                                                            VERTEX),
              PE_NO_ERROR);
    ASSERT_EQ(shorter->getStream(1)->getDataBlock()->initialiseSingleStream(4, getDataTypeInfo(DATA_TYPE_FLOAT3),
                                                                            NORMAL),
              PE_NO_ERROR);
    PModifierNetwork* light = built("light", {"BasicLight"}); // Vertex, Normal -> Color
    PModifierNetworkInstance* instance = makeInstance("lit", {both, shorter});
    ASSERT_EQ(instance->setNetwork(light, true), PE_NO_ERROR);
    // No shader is set, so nothing is bound automatically. The test makes one dynamic stream
    // itself and points it at network output 0, the color.
    ASSERT_EQ(instance->setDynamicStreamCount(1, true), PE_NO_ERROR);
    ASSERT_EQ(instance->setDynamicStreamOutput(0, 0), PE_NO_ERROR);

    EXPECT_EQ(instance->rebuild(), PE_INSUFFICIENT_INFORMATION) << "unbound inputs";
    // The arguments are the modifier input, the source and the stream. Input 1 wants a normal but
    // is given the vertex stream; this compiles because a manual binding has to match in data
    // type, not in render type.
    ASSERT_EQ(instance->setModifierInput(0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(instance->setModifierInput(1, 0, 0), PE_NO_ERROR);
    // There are sources 0 and 1 only, so a source number of 2 is refused at once. A stream number
    // past the end is accepted by the same call and found only by rebuild, as the loop further
    // down shows.
    EXPECT_EQ(instance->setModifierInput(1, 2, 0), PE_OUT_OF_RANGE);
    ASSERT_EQ(instance->rebuild(), PE_NO_ERROR);
    EXPECT_EQ(instance->getUniqueInputCount(), 1u) << "both inputs read one stream";
    // The table maps each modifier input to its place in the list of unique inputs. Both entries
    // are 0 because the two inputs share the one stream.
    EXPECT_EQ(instance->getUniqueModifierInputs()[0], 0u);
    EXPECT_EQ(instance->getUniqueModifierInputs()[1], 0u);
    EXPECT_EQ(instance->getVertexBytesNeeded(), 256u) << "float4 x 10 rounded to 128";
    EXPECT_EQ(instance->getDynamicStreams().get(0)->getRenderType(), &PRenderDataType::color);

    // Inputs of different lengths: the shorter one would be read past its end.
    instance->unbuild();
    // Input 0 still reads 10 elements from the first source while input 1 now reads a stream of 4.
    ASSERT_EQ(instance->setModifierInput(1, 1, 1), PE_NO_ERROR);
    EXPECT_EQ(instance->rebuild(), PE_INVALID_VALUE);
    ASSERT_EQ(instance->setModifierInput(1, 0, 1), PE_NO_ERROR);
    ASSERT_EQ(instance->rebuild(), PE_NO_ERROR);
    EXPECT_EQ(instance->getUniqueInputCount(), 2u);

    // An input bound to a stream of another data type: the kernel would read a float3 from each float, the
    // last ones past the stream's end.
    PRenderDataSource* narrow = makeSource("narrow", {{DATA_TYPE_FLOAT3, VERTEX}, {DATA_TYPE_FLOAT, NORMAL}});
    // Both streams here have 10 elements, so the length check passes and only the data type can be
    // the cause of the refusal.
    PModifierNetworkInstance* mixed = makeInstance("mixed", {narrow});
    ASSERT_EQ(mixed->setNetwork(light, true), PE_NO_ERROR);
    ASSERT_EQ(mixed->setDynamicStreamCount(1, true), PE_NO_ERROR);
    ASSERT_EQ(mixed->setDynamicStreamOutput(0, 0), PE_NO_ERROR);
    ASSERT_EQ(mixed->setModifierInput(0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(mixed->setModifierInput(1, 0, 1), PE_NO_ERROR);
    EXPECT_EQ(mixed->rebuild(), PE_INVALID_VALUE);
    EXPECT_FALSE(mixed->isBuilt());
    ASSERT_EQ(mixed->setModifierInput(1, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(mixed->rebuild(), PE_NO_ERROR) << "a float3 stream serves both float3 inputs";

    // The network changed after binding: 21 until setNetwork.
    instance->unbuild();
    // The instance is not told about the second modifier. Building the network again is not
    // enough: the instance goes on refusing until the network is handed to it once more.
    ASSERT_EQ(light->setModifierCount(2), PE_NO_ERROR);
    ASSERT_EQ(light->setModifier(1, modifier("ScreenTransform")), PE_NO_ERROR);
    ASSERT_EQ(light->build(), PE_NO_ERROR);
    EXPECT_EQ(instance->rebuild(), PE_NOT_INITIALIZED);
    // This accepts the changed network without binding anew, so the error moves on from the
    // network to the added input, which has no binding yet.
    ASSERT_EQ(instance->setNetwork(light, false), PE_NO_ERROR);
    EXPECT_EQ(instance->rebuild(), PE_INSUFFICIENT_INFORMATION) << "the new input is unbound";

    // A binding to a source that is gone feeds nothing: as good as unbound.
    instance->unbuild();
    // All three inputs are bound this time, input 1 to the second source. Cutting the source count
    // to 1 then takes that source away and leaves the binding pointing at nothing.
    ASSERT_EQ(instance->setNetwork(light, true), PE_NO_ERROR);
    ASSERT_EQ(instance->setModifierInput(0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(instance->setModifierInput(1, 1, 1), PE_NO_ERROR);
    ASSERT_EQ(instance->setModifierInput(2, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(instance->setSourceCount(1, true), PE_NO_ERROR);
    EXPECT_EQ(instance->rebuild(), PE_INSUFFICIENT_INFORMATION);

    // So does a binding past its source's streams: no unique input may name a stream the source lacks.
    ASSERT_EQ(instance->setModifierInput(1, 0, 1), PE_NO_ERROR);
    // This success shows that the other two bindings are good, so the failures in the loop can
    // come only from the stream number.
    ASSERT_EQ(instance->rebuild(), PE_NO_ERROR) << "every binding names a stream of the source";
    // The source has streams 0 and 1, so 2 is the first number past the end. INT32_MAX is the edge
    // where adding one to the number before comparing would overflow.
    for (const int32_t stream : {2, 1000, INT32_MAX}) {
        instance->unbuild();
        ASSERT_EQ(instance->setModifierInput(1, 0, stream), PE_NO_ERROR);
        EXPECT_EQ(instance->rebuild(), PE_INSUFFICIENT_INFORMATION) << stream;
        EXPECT_FALSE(instance->isBuilt()) << stream;
    }
    // A source that lost the stream after the binding was made (a file's source with fewer streams than
    // its instance's bindings reads the same).
    instance->unbuild();
    ASSERT_EQ(instance->setModifierInput(1, 0, 1), PE_NO_ERROR);
    // Here the binding stays as it was and the source shrinks under it, so the stream number has
    // to be checked when compiling and not only when it is set. This comes late in the test
    // because the source has no normals afterwards.
    ASSERT_EQ(both->setStreamCount(1, true), PE_NO_ERROR);
    EXPECT_EQ(instance->rebuild(), PE_INSUFFICIENT_INFORMATION);
    EXPECT_FALSE(instance->isBuilt());

    // Dynamic streams and no network (a link that did not resolve).
    PModifierNetworkInstance* orphan = makeInstance("orphan", {both});
    // An instance without a network can still hold dynamic streams, but nothing can fill them, so
    // it neither compiles nor takes part in a traversal.
    ASSERT_EQ(orphan->setDynamicStreamCount(1, true), PE_NO_ERROR);
    EXPECT_EQ(orphan->rebuild(), PE_NOT_INITIALIZED);
    EXPECT_FALSE(orphan->updateForTraversal(1, nullptr));
}

// A built instance saves its plan and loads back built with it; an unbuilt one compiles on first use to
// the same plan; hostile plans are dropped.
TEST_F(NetworkInstanceTest, CompileElementRoundTripsAndHostilePlansAreDropped) {
    PRenderDataSource* mesh = skinMesh("mesh");
    PModifierNetworkInstance* instance = skinnedInstance("skinned0", mesh);
    ASSERT_TRUE(instance->isBuilt());
    // This text is the reference for the loads below. Comparing whole saved texts also catches
    // plan fields that have no check of their own.
    const std::string text = saved(instance);
    EXPECT_NE(text.find("MODIFIERNETWORKINSTANCECOMPILE"), std::string::npos) << text;

    for (const bool binary : {true, false}) {
        PDatabase* copy = reloadBytes(binary ? "binary.vrdx" : "text.vrdx", savedBytes(database, binary));
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->runFixups(), PE_NO_ERROR);
        PModifierNetworkInstance* loaded = castTo<PModifierNetworkInstance>(copy->findObject("skinned0"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->isBuilt()) << binary;
        EXPECT_EQ(loaded->getVertexBytesNeeded(), instance->getVertexBytesNeeded());
        EXPECT_EQ(loaded->getMaxElementCount(), instance->getMaxElementCount());
        EXPECT_EQ(loaded->getUniqueInputCount(), instance->getUniqueInputCount());
        EXPECT_EQ(loaded->getContextSize(), instance->getContextSize());
        EXPECT_EQ(loaded->getStreamSortBits(), instance->getStreamSortBits());
        ASSERT_EQ(loaded->getDynamicStreams().getCount(), 2u);
        EXPECT_EQ(loaded->getDynamicStreams().get(0)->getRenderType(), VERTEX);
        EXPECT_EQ(loaded->getStream(0), loaded->getDynamicStreams().get(0));
        EXPECT_EQ(saved(loaded), text);

        // Unbuilt: compiled on first use to the same plan.
        loaded->unbuild();
        // An unbuilt instance has no plan to write, so the element must vanish from the text;
        // after the rebuild it must come back with the same contents.
        EXPECT_EQ(saved(loaded).find("MODIFIERNETWORKINSTANCECOMPILE"), std::string::npos);
        ASSERT_EQ(loaded->rebuild(), PE_NO_ERROR);
        EXPECT_EQ(saved(loaded), text);
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }

    // A plan that claims more elements than the mesh has is dropped and compiled afresh.
    instance->setMaxElementCount(1000);
    // A thousand elements in two float3 streams need 2 x 12,032 = 24,064 bytes, well under this 1
    // MiB, so a block too small for the claimed count is not a ground for dropping the plan.
    instance->setMemorySizeForProcess(1u << 20);
    PDatabase* hostile = reloadBytes("hostile.vrdx", savedBytes(database, true));
    ASSERT_NE(hostile, nullptr);
    ASSERT_EQ(hostile->runFixups(), PE_NO_ERROR);
    PModifierNetworkInstance* loaded = castTo<PModifierNetworkInstance>(hostile->findObject("skinned0"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->isBuilt()) << "the plan was dropped";
    ASSERT_EQ(loaded->rebuild(), PE_NO_ERROR);
    // The recompiled plan takes its count from the mesh again, with nothing left of the 1000.
    EXPECT_EQ(loaded->getMaxElementCount(), 10u);
    (void)PLinkResolver::deleteDatabase(hostile->getId());
}

// A prepare without its block (here: the instance is drawn for no node) keeps the instance out of the frame;
// an instance that is not built never takes part.
TEST_F(NetworkInstanceTest, PrepareWithoutABlockLeavesTheInstanceOut) {
    PRenderDataSource* mesh = skinMesh("mesh");
    PModifierNetworkInstance* instance = skinnedInstance("skinned0", mesh);
    ASSERT_TRUE(instance->isBuilt());
    EXPECT_FALSE(instance->updateForTraversal(7, nullptr));
    // The refused prepare leaves a cleared record, so nothing later can take a block from it.
    EXPECT_EQ(instance->getPrepareRecord(0)->inOut[0], 0u);
    EXPECT_EQ(instance->getPrepareRecord(0)->block, nullptr);
    instance->unbuild();
    EXPECT_FALSE(instance->updateForTraversal(8, nullptr));

    // Without outputs there is nothing to prepare.
    PModifierNetworkInstance* silent = makeInstance("silent", {mesh});
    ASSERT_EQ(silent->setNetwork(skinNetwork(), true), PE_NO_ERROR);
    ASSERT_EQ(silent->rebuild(), PE_NO_ERROR);
    EXPECT_EQ(silent->getVertexBytesNeeded(), 0u);
    EXPECT_TRUE(silent->updateForTraversal(9, nullptr));
    EXPECT_TRUE(silent->startProcessing(nullptr, nullptr, nullptr));
}

// A clone: the same plan and sort key, its own dynamic streams and block.
TEST_F(NetworkInstanceTest, ClonesHaveTheirOwnStreamsAndTheSamePlan) {
    PRenderDataSource* mesh = skinMesh("mesh");
    PModifierNetworkInstance* instance = skinnedInstance("skinned0", mesh);
    PResult result = PE_NO_ERROR;
    PModifierNetworkInstance* clone = castTo<PModifierNetworkInstance>(instance->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(clone, nullptr);
    // No rebuild is called on the clone: the plan comes across with the copy.
    EXPECT_TRUE(clone->isBuilt());
    // The network is shared between the two instances, while the streams and the block below must
    // be separate, or both would write their results into the same memory.
    EXPECT_EQ(clone->getNetwork(), instance->getNetwork());
    ASSERT_EQ(clone->getDynamicStreams().getCount(), 2u);
    EXPECT_NE(clone->getDynamicStreams().get(0), instance->getDynamicStreams().get(0));
    EXPECT_NE(clone->getDynamicStreams().getBlock(), instance->getDynamicStreams().getBlock());
    // The clone's slot has to be redirected to its own stream. A slot copied as it stands would go
    // on drawing the original's output.
    EXPECT_EQ(clone->getStream(0), clone->getDynamicStreams().get(0));
    EXPECT_EQ(clone->getVertexBytesNeeded(), instance->getVertexBytesNeeded());
    EXPECT_EQ(clone->getContextSize(), instance->getContextSize());
    EXPECT_EQ(clone->getStreamSortBits(), instance->getStreamSortBits());
    EXPECT_EQ(clone->getDynamicStreams().getBlock()->getStream(1)->renderType, NORMAL);
    delete clone;
}

// The sort key hashes the bound sources' ids: 1973 x stream, then x 33 + (c & 31).
TEST_F(NetworkInstanceTest, SortKeyHashesTheInputSources) {
    // The id is short so that the hash can be followed by hand: 'a' & 31 is 1 and 'b' & 31 is 2.
    PRenderDataSource* mesh = skinMesh("ab");
    PModifierNetworkInstance* instance = skinnedInstance("skinned0", mesh);
    uint32_t h = 0;
    // Stream 0 gives (0 x 33 + 1) x 33 + 2 = 35, and stream 1 gives (1973 x 33 + 1) x 33 + 2 =
    // 2,148,632. The stream number has to go into the start value: all four inputs come from one
    // source, and four equal values would cancel to 0 under XOR.
    for (uint32_t stream = 0; stream < 4; stream++) {
        uint32_t value = 1973u * stream;
        value = value * 33u + ('a' & 31u);
        value = value * 33u + ('b' & 31u);
        h ^= value;
    }
    // Bits 4 to 15 of the hash are kept, which gives a 12-bit key.
    EXPECT_EQ(instance->getStreamSortBits(), (h >> 4) & 0xFFF);
}

namespace {

// A packet modifier that emits each packet's vertices and as many indices.
void echoPacketSizes(const void* const*, const uint32_t* inputCounts, uint32_t sizes[3]) {
    // The three results are the vertices, the indices and the temporary bytes of one packet. The
    // 64 is a fixed figure that the tests find again as the largest temporary buffer size.
    sizes[0] = inputCounts[0];
    sizes[1] = inputCounts[0];
    sizes[2] = 64;
}

// The kernel is null because these tests only compile plans and never run them; the size callback
// is all that compilation asks of it. The cast to the packet kernel type picks the constructor for
// packet modifiers. The index type is a parameter so that one modifier covers both index widths.
struct EchoPacketModifier : PEditableModifier {
    explicit EchoPacketModifier(uint32_t indexType)
        : PEditableModifier(nullptr, (PModifierPacketKernel) nullptr, echoPacketSizes, 4) {
        EXPECT_EQ(setName("EchoPackets"), PE_NO_ERROR);
        EXPECT_EQ(setInputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setInputStream(0, {VERTEX, DATA_TYPE_FLOAT3, 0}), PE_NO_ERROR);
        EXPECT_EQ(setOutputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setOutputStream(0, {VERTEX, DATA_TYPE_FLOAT3, 0}), PE_NO_ERROR);
        EXPECT_EQ(enablePacketIndexStream(true), PE_NO_ERROR);
        EXPECT_EQ(setPacketIndexStream({&PRenderDataType::vertexIndex, indexType, 0}), PE_NO_ERROR);
    }
};

} // namespace

// Packet mode: the packet modifier sizes every packet; 7 indices give -8 (ushort) or 8 (uint).
TEST_F(NetworkInstanceTest, PacketPlansSizeEveryPacket) {
    // The packets hold 3 and 4 of the 10 elements, so three elements belong to no packet. This is
    // why the plan below counts 7 elements and not 10.
    PRenderDataSource* packetised = makeSource("packetised", {{DATA_TYPE_FLOAT3, VERTEX}}, 10);
    ASSERT_EQ(packetised->initialisePackets(2, 1), PE_NO_ERROR);
    const uint32_t sizes[2] = {3, 4};
    ASSERT_EQ(packetised->setPacket(0, sizes), PE_NO_ERROR);
    ASSERT_EQ(packetised->setStreamPacketList(0, 0), PE_NO_ERROR);
    struct Case {
        uint32_t indexType;
        int32_t indexCount;
        uint32_t reserve; // index bytes the render queue reserves
    };
    // The sign carries the index width: negative for 16-bit, positive for 32-bit. The 7 indices
    // are rounded up to 8, which makes 8 x 2 = 16 bytes or 8 x 4 = 32 bytes.
    const Case cases[] = {{DATA_TYPE_USHORT, -8, 16}, {DATA_TYPE_UINT, 8, 32}};
    uint32_t n = 0;
    for (const Case& c : cases) {
        // The network refers to this local object, so the instance and then the network are
        // deleted at the end of each round, before it goes out of scope.
        EchoPacketModifier echo(c.indexType);
        const std::string id = join("packets", n++);
        PModifierNetwork* network = PModifierNetwork::create(database, (id + "Network").c_str(), nullptr);
        ASSERT_EQ(network->setModifierCount(1), PE_NO_ERROR);
        ASSERT_EQ(network->setModifier(0, &echo), PE_NO_ERROR);
        ASSERT_EQ(network->build(), PE_NO_ERROR);
        PModifierNetworkInstance* instance = makeInstance(id.c_str(), {packetised});
        ASSERT_EQ(instance->setNetwork(network, true), PE_NO_ERROR);
        ASSERT_EQ(instance->setShaderInstance(makeMaterial((id + "m").c_str(), {VERTEX}), true), PE_NO_ERROR);
        ASSERT_TRUE(instance->isBuilt());
        EXPECT_EQ(instance->getPacketCount(), 2u);
        // Totals add up over the packets, 3 + 4 = 7, while the per-packet maxima below take the
        // larger packet, 4.
        EXPECT_EQ(instance->getMaxElementCount(), 7u);
        EXPECT_EQ(instance->getMaxIndexCount(), 7u);
        EXPECT_EQ(instance->getMaxPacketOutputSize(), 4u);
        EXPECT_EQ(instance->getMaxPacketIndexOutputSize(), 4u);
        EXPECT_EQ(instance->getMaxTemporaryBufferSize(), 64u);
        // 4 vertices of 12 bytes.
        EXPECT_EQ(instance->getTotalInputPacketSize(), 48u) << "the largest packet of float3";
        EXPECT_EQ(instance->getIndexCountNeeded(), c.indexCount);
        const uint32_t bytesPerIndex = c.indexCount < 0 ? 2 : 4;
        // Repeats the arithmetic of a reader of the count: the sign selects 2 or 4 bytes, and the
        // magnitude is multiplied by that.
        EXPECT_EQ((uint32_t)(c.indexCount < 0 ? -c.indexCount : c.indexCount) * bytesPerIndex, c.reserve);
        // 7 vertices of 12 bytes are 84, rounded up to 128.
        EXPECT_EQ(instance->getVertexBytesNeeded(), 128u);
        ASSERT_NE(instance->getDynamicIndexSource(), nullptr);
        EXPECT_EQ(std::string(instance->getDynamicIndexSource()->getID()), id + "_RIS");
        EXPECT_EQ(instance->getPacketSizeCount(), 1u);
        EXPECT_EQ(instance->getPacketModifierInputCount(), 1u);
        EXPECT_EQ(instance->getInputElementSizes()[0], 12u);
        EXPECT_EQ(instance->getInputRealignFlags()[0], 1u);
        delete instance;
        delete network;
    }
}

// A packet plan survives a save and a load; one whose maxima do not bound its packets is dropped; one without
// its packet size sources fails to load (6).
TEST_F(NetworkInstanceTest, PacketPlanFileForm) {
    EchoPacketModifier echo(DATA_TYPE_USHORT);
    // The saved file names the modifier, so it has to be registered for the reloaded network to
    // find it. The registration is withdrawn at the end because the modifier is a local object.
    ASSERT_EQ(PModifier::registerModifier(&echo), PE_NO_ERROR);
    PRenderDataSource* packetised = makeSource("packetised", {{DATA_TYPE_FLOAT3, VERTEX}}, 10);
    ASSERT_EQ(packetised->initialisePackets(2, 1), PE_NO_ERROR);
    const uint32_t sizes[2] = {3, 4};
    ASSERT_EQ(packetised->setPacket(0, sizes), PE_NO_ERROR);
    ASSERT_EQ(packetised->setStreamPacketList(0, 0), PE_NO_ERROR);
    PModifierNetwork* network = built("echo", {"EchoPackets"});
    PModifierNetworkInstance* instance = makeInstance("packets", {packetised});
    ASSERT_EQ(instance->setNetwork(network, true), PE_NO_ERROR);
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m", {VERTEX}), true), PE_NO_ERROR);
    const std::string text = saved(instance);

    // The text form is used because the cases below edit single attributes and remove an element
    // by searching the string.
    const std::string xml = savedBytes(database, false);
    PDatabase* copy = reloadBytes("packets.vrdx", xml);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->runFixups(), PE_NO_ERROR);
    PModifierNetworkInstance* loaded = castTo<PModifierNetworkInstance>(copy->findObject("packets"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isBuilt());
    // A fresh plan counts the exact 7 indices, but the file holds only the rounded signed count,
    // so a loaded plan knows the maximum as 8.
    EXPECT_EQ(loaded->getMaxIndexCount(), 8u) << "the magnitude of the stored -8";
    EXPECT_EQ(loaded->getIndexCountNeeded(), -8);
    EXPECT_EQ(saved(loaded), text);
    (void)PLinkResolver::deleteDatabase(copy->getId());

    // The runner writes every packet's output after the one before, into buffers sized from the plan's
    // maxima: a plan whose maxima fall short of what the packets produce (7 vertices and 7 indices, 4 of
    // each and 64 temporary bytes per packet) is dropped and compiled afresh; larger maxima are kept.
    struct Maximum {
        const char* attribute;
        const char* value;
        bool kept;
    };
    // The values sit close to what the packets need: 6 and 8 around 7 elements, 3 below 4 per
    // packet, 63 and 65 around 64 bytes. The index count is compared by magnitude, so -4 stands
    // for 4 indices and falls short of 7.
    const Maximum maxima[] = {
        {"maxElementCount", "6", false},       {"maxElementCount", "8", true},
        {"s_indexCountForProcess", "-4", false}, {"maxPacketOutputSize", "3", false},
        {"maxPacketIndexOutputSize", "3", false}, {"maxTemporaryBufferSize", "63", false},
        {"maxTemporaryBufferSize", "65", true},
    };
    for (const Maximum& m : maxima) {
        // The leading space keeps the name from matching the tail of a longer attribute name, and
        // the search starts at the compile element so that attributes of earlier objects are
        // passed over.
        const std::string name = std::string(" ") + m.attribute + "=\"";
        const size_t at = xml.find(name, xml.find("<MODIFIERNETWORKINSTANCECOMPILE"));
        ASSERT_NE(at, std::string::npos) << m.attribute << xml;
        const size_t start = at + name.size();
        std::string changed = xml;
        // Replaces only the text between the quotes. The new value may differ in length from the
        // old one, so the edit is made on a fresh copy of the file in each round.
        changed.replace(start, xml.find('"', start) - start, m.value);
        PDatabase* reloaded = reloadBytes("maxima.vrdx", changed);
        ASSERT_NE(reloaded, nullptr) << m.attribute;
        ASSERT_EQ(reloaded->runFixups(), PE_NO_ERROR);
        PModifierNetworkInstance* plan = castTo<PModifierNetworkInstance>(reloaded->findObject("packets"));
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->isBuilt(), m.kept) << m.attribute << "=" << m.value;
        ASSERT_EQ(plan->rebuild(), PE_NO_ERROR);
        // Lower bounds are used because the kept plans may hold more than is needed, such as 8
        // elements or 65 bytes, while the recompiled ones hold what the packets require.
        EXPECT_GE(plan->getMaxElementCount(), 7u) << m.attribute;
        EXPECT_GE(plan->getMaxIndexCount(), 7u) << m.attribute;
        EXPECT_GE(plan->getMaxPacketOutputSize(), 4u) << m.attribute;
        EXPECT_GE(plan->getMaxPacketIndexOutputSize(), 4u) << m.attribute;
        EXPECT_GE(plan->getMaxTemporaryBufferSize(), 64u) << m.attribute;
        (void)PLinkResolver::deleteDatabase(reloaded->getId());
    }

    const std::string tag = "<MODIFIERNETWORKINSTANCEPACKETSIZESOURCES";
    const size_t from = xml.find(tag);
    ASSERT_NE(from, std::string::npos) << xml;
    const std::string close = "</MODIFIERNETWORKINSTANCEPACKETSIZESOURCES>";
    const size_t to = xml.find(close, from);
    ASSERT_NE(to, std::string::npos);
    std::string broken = xml;
    // The whole element goes, closing tag included, so the rest stays well-formed and the failure
    // comes from the absent data and not from the parser.
    broken.erase(from, to + close.size() - from);
    PDatabase* damaged = createTestDatabase("damaged.vrdx");
    // Maxima that are too small cost a file only its plan, but here the load itself fails.
    EXPECT_EQ(loadFromBytes(damaged, broken), PE_CORRUPT_DATA);
    (void)PLinkResolver::deleteDatabase(damaged->getId());
    (void)PModifier::unregisterModifier(&echo);
}

// The multi instance refuses packets in its sources and networks.
TEST_F(NetworkInstanceTest, MultiInstanceRefusesPackets) {
    PRenderDataSource* packetised = makeSource("packetised", {{DATA_TYPE_FLOAT3, VERTEX}}, 6);
    // Setting up packets is enough for the refusal; no packet sizes need to be filled in.
    ASSERT_EQ(packetised->initialisePackets(2, 1), PE_NO_ERROR);
    PModifierNetworkMultiInstance* multi = make<PModifierNetworkMultiInstance>("multi");
    ASSERT_EQ(multi->setSourceCount(1, true), PE_NO_ERROR);
    EXPECT_EQ(multi->setSource(0, packetised, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    // The index is checked before the source: this source would be refused for its packets too,
    // yet the result is the range error.
    EXPECT_EQ(multi->setSource(1, packetised, PLinkHandler::getDefault()), PE_OUT_OF_RANGE);

    // Neither a kernel nor a size callback is given. The network still builds with it, so the
    // refusal below comes from the multi instance and not from a broken network.
    PEditableModifier packet(nullptr, (PModifierPacketKernel) nullptr, nullptr, 4);
    ASSERT_EQ(packet.setName("TestPacket"), PE_NO_ERROR);
    ASSERT_EQ(packet.setInputCount(1), PE_NO_ERROR);
    ASSERT_EQ(packet.setInputStream(0, {VERTEX, DATA_TYPE_FLOAT3, 0}), PE_NO_ERROR);
    ASSERT_EQ(packet.setOutputCount(1), PE_NO_ERROR);
    ASSERT_EQ(packet.setOutputStream(0, {VERTEX, DATA_TYPE_FLOAT3, 0}), PE_NO_ERROR);
    PModifierNetwork* network = PModifierNetwork::create(database, "packets", nullptr);
    ASSERT_EQ(network->setModifierCount(1), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(0, &packet), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    EXPECT_EQ(multi->setNetwork(network, true), PE_INVALID_VALUE);
    // A refused network must not be kept, not even as a pointer, since it is deleted right after.
    EXPECT_EQ(multi->getNetwork(), nullptr);
    // Deleted by hand because it refers to the local modifier, which ends with this scope.
    delete network;
}

} // namespace VRDX::Testing
