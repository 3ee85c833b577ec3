// Render instances: sort bits, binding streams to a shader group, linking shader instances, sources that
// agree, rebuilding, drawing through a recording interface, validation and copies.

#include <string>

#include "engine/core/database/PDatabaseClone.h"
#include "engine/render/instances/PStreamCandidateList.h"
#include "engine/render/instances/tests/RenderInstanceTest.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"
#include "testing/PrintCapture.h"
#include "testing/render/RecordingRenderInterface.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

const PRenderDataType* const VERTEX = &PRenderDataType::vertex;
const PRenderDataType* const NORMAL = &PRenderDataType::normal;
const PRenderDataType* const ST = &PRenderDataType::st;
const PRenderDataType* const COLOR = &PRenderDataType::color;

// The steps run on one list, so each answer depends on the assignments the earlier steps left
// behind.
TEST(StreamCandidates, TheLeastAssignedOfATypeAndTagWins) {
    PStreamCandidateList list;
    ASSERT_EQ(list.resize(4), PE_NO_ERROR);
    list.set(0, 0, 0, ST, 0);
    list.set(1, 0, 1, VERTEX, 0);
    list.set(2, 1, 0, ST, 0);
    list.set(3, 1, 1, ST, 7);
    list.set(4, 9, 9, ST, 0); // beyond the count: nothing
    struct Step {
        int32_t assignment;
        const PRenderDataType* type;
        uint32_t tag;
        int32_t expected; // the candidate's index, -1 for none
    };
    // Candidates 0 and 2 are both ST with tag 0. Step 0 finds both at -1 and takes the earlier;
    // step 1 takes candidate 2, still at -1; step 2 compares 0 with 1 and returns to candidate 0.
    // Tag 7 reaches only candidate 3, and NORMAL matches none. VERTEX then gets 1000, which is not
    // below the bound of 1000, so the next request finds nothing.
    const Step steps[] = {
        {0, ST, 0, 0},  {1, ST, 0, 2}, {2, ST, 0, 0},      {3, ST, 7, 3},   {4, NORMAL, 0, -1},
        {1000, VERTEX, 0, 1}, {5, VERTEX, 0, -1}, // an assignment of 1000 is never taken again
    };
    for (const Step& step : steps) {
        const PStreamCandidate* best = list.findBest(step.assignment, step.type, step.tag);
        // The candidates lie in one array, so the distance from the first one is the index.
        EXPECT_EQ(best == nullptr ? -1 : (int32_t)(best - list.get(0)), step.expected) << step.assignment;
    }
    EXPECT_EQ(list.get(0)->assignment, 2);
    EXPECT_EQ(list.get(2)->assignment, 1);
}

class RenderInstanceSortTest : public RenderInstanceTest {};

TEST_F(RenderInstanceSortTest, StreamSortBitsHashTheStreamIds) {
    PRenderStream* a = make<PRenderStream>("a");
    PRenderStream* b = make<PRenderStream>("b");
    PRenderStreamInstance* instance = makeInstance({});
    ASSERT_EQ(instance->setStreamCount(3), PE_NO_ERROR);
    PLinkHandler* handler = PLinkHandler::getDefault();
    // Three slots are numbered 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(instance->setStream(3, a, handler), PE_OUT_OF_RANGE);
    ASSERT_EQ(instance->setStream(1, a, handler), PE_NO_ERROR);
    // The ID "a" hashes to 65110, or 0xFE56; without its low 4 bits that is 0xFE5, or 4069. The
    // two empty slots add nothing.
    EXPECT_EQ(instance->getStreamSortBits(), 4069u) << "(65110 >> 4) & 0xFFF";
    ASSERT_EQ(instance->setStream(2, b, handler), PE_NO_ERROR);
    // The hashes are combined by XOR: 65110 ^ 65111 is 1, and the shift by 4 drops that bit.
    EXPECT_EQ(instance->getStreamSortBits(), 0u) << "65110 ^ 65111 differ in bit 0 only";
    ASSERT_EQ(instance->setStream(2, nullptr, handler), PE_NO_ERROR);
    ASSERT_EQ(instance->setStream(0, b, handler), PE_NO_ERROR);
    // Slot 1 already holds this stream. Setting it again must not cancel its hash, or b's alone
    // would remain and give 4069 instead of 0.
    ASSERT_EQ(instance->setStream(1, a, handler), PE_NO_ERROR);
    EXPECT_EQ(instance->getStreamSortBits(), 0u) << "the order of the slots does not matter";
    ASSERT_EQ(instance->setStream(0, nullptr, handler), PE_NO_ERROR);
    EXPECT_EQ(instance->getStreamSortBits(), 4069u);

    // The shader instance's key above the stream bits.
    PShaderGroup* group = makeGroup("g", {VERTEX, ST, ST}, 0xA0000000u);
    PShaderInstance* material = makeMaterial("m", group);
    ASSERT_EQ(instance->setShaderInstance(material, false), PE_NO_ERROR);
    EXPECT_EQ(instance->getStream(1), a) << "three definitions, three slots: nothing moved";
    // The group's key has its low 12 bits clear, so the stream bits can be read off beneath it.
    EXPECT_EQ(instance->getSortBits(), 0xA0000000u | 4069u);
}

TEST_F(RenderInstanceSortTest, CameraDepthProjectsTheNodeBoundsCentre) {
    PRenderStreamInstance* instance = makeInstance({});
    PMatrix4 viewProjection = PMatrix4::identity();
    EXPECT_EQ(instance->getCameraDepth(viewProjection, false), 0.0f) << "without a render node";
    PNode* node = make<PNode>("node");
    // The centre of these bounds is (0, 1, 4), the midpoint on each axis.
    node->setBounds(PVector3(-1.0f, -1.0f, 2.0f), PVector3(1.0f, 3.0f, 6.0f));
    node->updateWorldMatrix();
    instance->setRenderNode(node);
    viewProjection.col[3].w = 2.0f; // w = z_world... plus 2 for the point (x, y, 4)
    viewProjection.col[2].w = 1.0f;
    // For the centre, w becomes 4 * 1 + 2 = 6 while z stays 4. With true the depth is z as it is;
    // with false it is z divided by w, 4 / 6.
    EXPECT_EQ(instance->getCameraDepth(viewProjection, true), 4.0f);
    EXPECT_EQ(instance->getCameraDepth(viewProjection, false), 4.0f / 6.0f);
    instance->setRenderNode(nullptr);
}

class StreamBindingTest : public RenderInstanceTest {};

// The examples of binding: every definition takes the first free stream of its type in source and stream
// order; one left over shares the stream of the lowest definition of its type.
TEST_F(StreamBindingTest, DefinitionsTakeTheFirstFreeStreamOfTheirType) {
    // As source.stream pairs, ST is at 0.0 and 1.1, VERTEX at 0.1 and NORMAL at 1.0.
    PRenderDataSource* first = makeSource("first", {ST, VERTEX});
    PRenderDataSource* second = makeSource("second", {NORMAL, ST});
    struct Case {
        const char* name;
        std::initializer_list<const PRenderDataType*> definitions;
        bool requireAll;
        PResult result;
        const char* slots;
    };
    // In "three over two" the first two definitions use up both ST streams, leaving them with
    // assignments 0 and 1; the third takes the smaller and shares 0.0. When all are required,
    // COLOR stops the binding at once: slot 0 keeps the pair it was given and slot 2 is not
    // reached. Without requireAll only the COLOR slot stays unbound.
    const Case cases[] = {
        {"three kinds", {VERTEX, NORMAL, ST}, true, PE_NO_ERROR, "0.1=0.1 1.0=1.0 0.0=0.0"},
        {"two of a kind", {ST, ST}, true, PE_NO_ERROR, "0.0=0.0 1.1=1.1"},
        {"three over two", {ST, ST, ST}, true, PE_NO_ERROR, "0.0=0.0 1.1=1.1 0.0=0.0"},
        {"a type nobody has", {VERTEX, COLOR, ST}, true, PE_INSUFFICIENT_INFORMATION, "0.1=- -1.-1=- -1.-1=-"},
        {"without requireAll", {VERTEX, COLOR, ST}, false, PE_NO_ERROR, "0.1=0.1 -1.-1=- 0.0=0.0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = join("case", n++);
        PRenderStreamInstance* instance = makeInstance({first, second}, id.c_str());
        PShaderGroup* group = makeGroup((id + "g").c_str(), c.definitions);
        PShaderInstance* material = makeMaterial((id + "m").c_str(), group);
        // The qualified call picks the base class's setter, which has no rebind flag, so the
        // binding below is a step of its own whose result can be checked.
        ASSERT_EQ(instance->PRenderInstance::setShaderInstance(material, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(instance->bindStreamsToShader(c.requireAll), c.result);
        if (c.result == PE_NO_ERROR) {
            // Binding only writes the pairs; rebuild turns them into streams. The failed case is
            // not rebuilt, hence the "-" on its right-hand sides.
            EXPECT_EQ(instance->rebuild(), PE_NO_ERROR);
        }
        EXPECT_EQ(slots(instance), c.slots);
    }
}

TEST_F(StreamBindingTest, BindingNeedsAShaderInstanceAndCandidates) {
    PRenderStreamInstance* instance = makeInstance({});
    EXPECT_EQ(instance->bindStreamsToShader(true), PE_NOT_INITIALIZED);
    PShaderInstance* material = makeMaterial("m", makeGroup("g", {ST}));
    ASSERT_EQ(instance->setShaderInstance(material, false), PE_NO_ERROR);
    EXPECT_EQ(instance->bindStreamsToShader(true), PE_INSUFFICIENT_DATA) << "no sources";
    PRenderDataSource* packets = makeSource("packets", {ST});
    // The source has the ST stream the group asks for, so it is the packets alone that keep it
    // from giving candidates.
    ASSERT_EQ(packets->initialisePackets(2, 1), PE_NO_ERROR);
    ASSERT_EQ(instance->addSource(packets, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(instance->bindStreamsToShader(true), PE_INSUFFICIENT_DATA) << "packet sources give no candidates";
    // A shader instance without group is refused before anything changes.
    PShaderInstance* loose = make<PShaderInstance>("loose");
    EXPECT_EQ(instance->setShaderInstance(loose, true), PE_INVALID_VALUE);
    EXPECT_EQ(instance->getShaderInstance(), material);
}

TEST_F(StreamBindingTest, ChangingTheShaderInstanceResizesTheSlots) {
    PRenderDataSource* source = makeSource("source", {VERTEX, ST, NORMAL});
    PRenderStreamInstance* instance = makeInstance({source});
    PShaderGroup* two = makeGroup("two", {VERTEX, ST});
    // Asking for a rebind binds and rebuilds in the same call, so the instance is built right
    // after.
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m1", two), true), PE_NO_ERROR);
    EXPECT_TRUE(instance->isBuilt());
    EXPECT_EQ(slots(instance), "0.0=0.0 0.1=0.1");

    // The same group: the streams stay.
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m2", two), true), PE_NO_ERROR);
    EXPECT_EQ(slots(instance), "0.0=0.0 0.1=0.1");
    // More definitions, no rebind: every slot empty until bound again.
    PShaderGroup* three = makeGroup("three", {NORMAL, VERTEX, ST});
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m3", three), false), PE_NO_ERROR);
    // The first two slots keep the pairs made for the old group, yet slot 0 now wants NORMAL and
    // its pair names VERTEX. That is why the slots have to be bound again before a rebuild.
    EXPECT_EQ(slots(instance), "0.0=- 0.1=- -1.-1=-");
    // Fewer: the leading slots keep their streams.
    instance->unbuild();
    ASSERT_EQ(instance->bindStreamsToShader(true), PE_NO_ERROR);
    // rebuild does nothing on a built instance, so it takes effect here only after the unbuild
    // above.
    ASSERT_EQ(instance->rebuild(), PE_NO_ERROR);
    EXPECT_EQ(slots(instance), "0.2=0.2 0.0=0.0 0.1=0.1");
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m4", makeGroup("one", {ST})), false), PE_NO_ERROR);
    // No rebind was asked for, so the slot that is left still holds the NORMAL stream although the
    // new definition is ST.
    EXPECT_EQ(slots(instance), "0.2=0.2");
    // With rebind: bound and resolved at once.
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m5", three), true), PE_NO_ERROR);
    EXPECT_EQ(slots(instance), "0.2=0.2 0.0=0.0 0.1=0.1");
    EXPECT_EQ(instance->getCombinedFlags(), 0u);
}

TEST_F(StreamBindingTest, RebuildResolvesFromTheBindingsAndUnbuildEmpties) {
    PRenderDataSource* a = makeSource("a", {VERTEX, ST});
    PRenderDataSource* b = makeSource("b", {NORMAL});
    PRenderStreamInstance* instance = makeInstance({a, b});
    ASSERT_EQ(instance->setShaderInstance(makeMaterial("m", makeGroup("g", {NORMAL, ST, VERTEX})), true),
              PE_NO_ERROR);
    EXPECT_EQ(slots(instance), "1.0=1.0 0.1=0.1 0.0=0.0");
    instance->unbuild();
    EXPECT_FALSE(instance->isBuilt());
    EXPECT_EQ(slots(instance), "1.0=- 0.1=- 0.0=-") << "the bindings stay";
    EXPECT_EQ(instance->setStreamBinding(0, 0, 1), PE_NO_ERROR);
    EXPECT_EQ(instance->setStreamBinding(3, 0, 0), PE_OUT_OF_RANGE);
    EXPECT_EQ(instance->setStreamBinding(0, 2, 0), PE_OUT_OF_RANGE);
    // A source and stream of -1 unbind a slot, and rebuild then leaves it empty without failing.
    EXPECT_EQ(instance->setStreamBinding(2, -1, -1), PE_NO_ERROR);
    ASSERT_EQ(instance->rebuild(), PE_NO_ERROR);
    // Slots 0 and 1 now share one stream. Slot 0 was defined as NORMAL but takes the ST stream it
    // was bound to by hand: rebuild follows the pairs and does not match types again.
    EXPECT_EQ(slots(instance), "0.1=0.1 0.1=0.1 -1.-1=-");
    EXPECT_EQ(instance->rebuild(), PE_NO_ERROR) << "nothing when built";
    instance->unbuild();
    // Only the slot and the source are checked when a pair is set. Source b has a single stream,
    // so stream 5 is accepted here and first fails in rebuild.
    ASSERT_EQ(instance->setStreamBinding(1, 1, 5), PE_NO_ERROR);
    EXPECT_EQ(instance->rebuild(), PE_INSUFFICIENT_DATA) << "a binding naming a missing stream";
    EXPECT_FALSE(instance->isBuilt());

    // A slot set by hand finds its pair in the sources.
    instance->unbuild();
    ASSERT_EQ(instance->setStream(2, b->getStream(0), PLinkHandler::getDefault()), PE_NO_ERROR);
    // Puts back a pair that exists; with stream 5 still named, the rebuild below would fail again.
    ASSERT_EQ(instance->setStreamBinding(1, 0, 1), PE_NO_ERROR);
    ASSERT_EQ(instance->rebuild(), PE_NO_ERROR);
    EXPECT_EQ(slots(instance), "0.1=0.1 0.1=0.1 1.0=1.0");

    // Detaching a source unbinds and empties its slots.
    ASSERT_EQ(instance->setSource(1, nullptr, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(slots(instance), "0.1=0.1 0.1=0.1 -1.-1=-");
}

TEST_F(StreamBindingTest, SourcesMustAgreeOnElementAndPacketCounts) {
    PRenderDataSource* ninetyNine = makeSource("ninetyNine", {VERTEX}, 99);
    PRenderDataSource* hundred = makeSource("hundred", {ST}, 100);
    // Has the same 99 elements as the first source, so that its refusal below comes from the
    // packets and not from the element count.
    PRenderDataSource* packets = makeSource("packets", {ST}, 99);
    ASSERT_EQ(packets->initialisePackets(3, 1), PE_NO_ERROR);
    PRenderStreamInstance* instance = makeInstance({ninetyNine});
    EXPECT_EQ(instance->addSource(hundred, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    EXPECT_EQ(instance->getSourceCount(), 1u) << "nothing changed";
    EXPECT_EQ(instance->addSource(packets, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    EXPECT_EQ(instance->setSource(1, ninetyNine, PLinkHandler::getDefault()), PE_OUT_OF_RANGE);
    EXPECT_EQ(instance->addSource(makeSource("alsoNinetyNine", {ST}, 99), PLinkHandler::getDefault()), PE_NO_ERROR);
    // The source being replaced does not count, but the other one of 99 elements stays and
    // disagrees with 100.
    EXPECT_EQ(instance->setSource(0, hundred, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    EXPECT_EQ(instance->setSource(0, ninetyNine, PLinkHandler::getDefault()), PE_NO_ERROR) << "itself";

    PRenderStreamMultiInstance* multi = make<PRenderStreamMultiInstance>("multi");
    ASSERT_EQ(multi->setSourceCount(1, true), PE_NO_ERROR);
    // The only source slot is still empty, so there is nothing to disagree with: a multi-instance
    // refuses a packet source for itself.
    EXPECT_EQ(multi->setSource(0, packets, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    EXPECT_EQ(multi->setSource(1, hundred, PLinkHandler::getDefault()), PE_OUT_OF_RANGE);
    EXPECT_EQ(multi->setSource(0, hundred, PLinkHandler::getDefault()), PE_NO_ERROR);
}

class RenderInstanceDrawTest : public RenderInstanceTest {
protected:
    // A source of 6 vertices with an index source of 3 indices (or none) and the primitive.
    PRenderDataSource* makeDrawable(const char* id, bool indexed, uint32_t primitive) {
        PRenderDataSource* source = makeSource(id, {VERTEX}, 6);
        if (indexed) {
            PRenderIndexSource* indices = make<PRenderIndexSource>((std::string(id) + "_indices").c_str());
            EXPECT_EQ(indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 3, PRIMITIVE_TRIANGLES), PE_NO_ERROR);
            // The highest index, 5, is the last of the six vertices, so the data is valid right at
            // its limit.
            const uint16_t values[3] = {0, 5, 2};
            std::memcpy(indices->getIndices(), values, sizeof values);
            // The values were written through a raw pointer, so the index range has to be worked
            // out again before validation can rely on it.
            EXPECT_EQ(indices->updateIndexRange(), PE_NO_ERROR);
            source->setIndexSource(indices); // a void setter
        }
        source->setPrimitive(primitive);
        return source;
    }
    // The sources go in before the shader instance because the rebind needs their streams as
    // candidates. The material and group take their names from the instance's ID, which keeps
    // several drawables in one database apart.
    PRenderStreamInstance* drawable(PRenderDataSource* source, PRenderStreamInstance* instance) {
        EXPECT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(instance->setIndexSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(instance->setShaderInstance(makeMaterial((std::string(instance->getID()) + "m").c_str(),
                                                           makeGroup((std::string(instance->getID()) + "g").c_str(),
                                                                     {VERTEX})),
                                              true),
                  PE_NO_ERROR);
        return instance;
    }

    RecordingRenderInterface recorder;
};

TEST_F(RenderInstanceDrawTest, DrawsTheIndicesOrThePrimitive) {
    PRenderStreamInstance* none = make<PRenderStreamInstance>("none");
    EXPECT_FALSE(none->draw(&recorder)) << "no indices source";
    PRenderStreamInstance* primitiveless = drawable(makeDrawable("p0", false, PRIMITIVE_NONE), makeInstance({}, "a"));
    EXPECT_FALSE(primitiveless->draw(&recorder));
    EXPECT_EQ(recorder.log, "");
    PRenderStreamInstance* arrays = drawable(makeDrawable("p1", false, PRIMITIVE_TRIANGLE_STRIP), makeInstance({}, "b"));
    EXPECT_TRUE(arrays->draw(&recorder));
    // The numbers logged are the primitive, 5 for a triangle strip, the first vertex and the
    // vertex count.
    EXPECT_EQ(recorder.log, "drawArrays 5 0 6\n");
    recorder.log.clear();
    PRenderDataSource* indexed = makeDrawable("p2", true, PRIMITIVE_NONE);
    PRenderStreamInstance* elements = drawable(indexed, makeInstance({}, "c"));
    EXPECT_TRUE(elements->draw(&recorder));
    // rfind from position 0 matches only at the start, so this asks whether the log begins with
    // that call.
    EXPECT_EQ(recorder.log.rfind("drawIndexSource ", 0), 0u) << recorder.log;
    // An index source without indices draws its own primitive over the streams' vertices.
    recorder.log.clear();
    PRenderDataSource* emptyIndexed = makeDrawable("p4", false, PRIMITIVE_TRIANGLES);
    PRenderIndexSource* noIndices = make<PRenderIndexSource>("p4_indices");
    EXPECT_EQ(noIndices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 0, PRIMITIVE_LINES), PE_NO_ERROR);
    emptyIndexed->setIndexSource(noIndices);
    EXPECT_TRUE(drawable(emptyIndexed, makeInstance({}, "d"))->draw(&recorder));
    // The 1 is the lines primitive of the index source; the triangles set on the data source are
    // passed over. The 6 vertices come from the bound streams.
    EXPECT_EQ(recorder.log, "drawArrays 1 0 6\n");
    recorder.log.clear();
    EXPECT_TRUE(elements->startProcessing(&recorder, nullptr, nullptr));
    EXPECT_TRUE(elements->isProcessingFinished(&recorder));
    EXPECT_TRUE(elements->updateForTraversal(1, nullptr));
    // Starts at a value other than 0 to show that the refused call below still clears it.
    uintptr_t word = 99;
    EXPECT_FALSE(elements->startDeferredProcessing(&recorder, nullptr, nullptr, &word));
    EXPECT_EQ(word, 0u);

    // Repeated: an instance count of 0 still issues the repeated draw.
    recorder.log.clear();
    PRenderStreamMultiInstance* multi = make<PRenderStreamMultiInstance>("multi");
    drawable(indexed, multi);
    EXPECT_TRUE(multi->draw(&recorder));
    // The repeat count ends the logged line, and no count was set on this instance, so the line
    // ends in 0.
    EXPECT_NE(recorder.log.find(" 0\n"), std::string::npos) << recorder.log;
    EXPECT_EQ(recorder.log.rfind("drawIndexSourceRepeated ", 0), 0u) << recorder.log;
    recorder.log.clear();
    PRenderStreamMultiInstance* multiArrays = make<PRenderStreamMultiInstance>("multiArrays");
    drawable(makeDrawable("p3", false, PRIMITIVE_POINTS), multiArrays);
    multiArrays->setInstanceCount(3);
    EXPECT_TRUE(multiArrays->drawDeferred(&recorder, 0));
    // Points are primitive 0, drawn from vertex 0 over 6 vertices, and the last number is the
    // instance count of 3.
    EXPECT_EQ(recorder.log, "drawArraysRepeated 0 0 6 3\n");
}

TEST_F(RenderInstanceDrawTest, ValidationChecksTheIndicesAgainstTheVertices) {
    PrintCapture printed;
    PRenderDataSource* indexed = makeDrawable("p", true, PRIMITIVE_NONE);
    PRenderStreamInstance* instance = drawable(indexed, makeInstance({}, "a"));
    EXPECT_TRUE(instance->validate());
    // Six vertices allow the indices 0 to 5, so 6 is the smallest one that is out of range.
    const uint16_t beyond[3] = {0, 6, 2};
    std::memcpy(indexed->getIndexSource()->getIndices(), beyond, sizeof beyond);
    ASSERT_EQ(indexed->getIndexSource()->updateIndexRange(), PE_NO_ERROR);
    EXPECT_FALSE(instance->validate());
    const std::string failed = "Render stream instance validation failed\n";
    ASSERT_GE(printed.output.size(), failed.size());
    // Only the end of the output is compared; the index check may print its own details before the
    // closing line.
    EXPECT_EQ(printed.output.substr(printed.output.size() - failed.size()), failed) << printed.output;
    printed.clear();
    // Unbuilding empties the slots, so there are no vertices left to hold the indices against and
    // a different message is expected.
    instance->unbuild();
    EXPECT_FALSE(instance->validate());
    EXPECT_EQ(printed.output,
              "Streams supply no vertices but index source references some\nRender stream instance validation "
              "failed\n");
    EXPECT_TRUE(make<PRenderStreamInstance>("empty")->validate()) << "no indices source";
}

TEST_F(RenderInstanceDrawTest, CopiesTakeSourcesBindingsAndSettings) {
    PRenderDataSource* source = makeDrawable("p", true, PRIMITIVE_NONE);
    PRenderStreamMultiInstance* instance = make<PRenderStreamMultiInstance>("original");
    drawable(source, instance);
    instance->setInstanceCount(4);
    ASSERT_EQ(instance->addFlag(PRenderFlag::findOrCreate("shadow", true)), PE_NO_ERROR);
    (void)instance->updateCombinedFlags();
    // Starts as an error so that the check below passes only if cloning really reports success.
    PResult result = PE_UNKNOWN_ERROR;
    PRenderStreamMultiInstance* copy = castTo<PRenderStreamMultiInstance>(
        PDatabase::cloneObject(instance, database, PLinkHandler::getDefault(), &result));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(result, PE_NO_ERROR);
    // With the default link handler the copy shares the original's shader instance and source
    // instead of getting its own.
    EXPECT_EQ(copy->getShaderInstance(), instance->getShaderInstance());
    EXPECT_EQ(copy->getIndexSource(), source);
    EXPECT_EQ(copy->getSourceCount(), 1u);
    EXPECT_EQ(copy->getInstanceCount(), 4u);
    EXPECT_EQ(copy->getMask(), instance->getMask());
    EXPECT_EQ(copy->getCombinedFlags(), instance->getMask());
    EXPECT_EQ(slots(copy), "0.0=0.0") << "the clone's fix-up resolved the slots from the bindings";
}

// A cloner that copies shader instances as well (as the game's model cloner does) sets the copy's shader
// instance only when it runs: the copy still has the original's slots and passes its fix-up.
TEST_F(RenderInstanceDrawTest, ACopyWhoseShaderInstanceIsClonedToo) {
    class MaterialCloner final : public PDatabaseClone {
    public:
        using PDatabaseClone::PDatabaseClone;
        // Answers true for shader instances and types derived from them only, so the group behind
        // the material is shared, not copied.
        bool shouldClone(const PElementType* type) const override {
            return type != nullptr && type->isA(&PShaderInstance::staticType);
        }
    };
    PRenderDataSource* source = makeDrawable("p", true, PRIMITIVE_NONE);
    PRenderStreamInstance* instance = drawable(source, make<PRenderStreamInstance>("original"));
    MaterialCloner cloner(database, database);
    PResult result = PE_UNKNOWN_ERROR;
    PRenderStreamInstance* copy =
        castTo<PRenderStreamInstance>(PDatabase::cloneObject(instance, database, &cloner, &result));
    ASSERT_NE(copy, nullptr);
    // Checked before run, when the copy has passed its fix-up but the cloned shader instance is
    // not yet in place.
    EXPECT_EQ(result, PE_NO_ERROR);
    EXPECT_EQ(cloner.run(), PE_NO_ERROR);
    ASSERT_NE(copy->getShaderInstance(), nullptr);
    EXPECT_NE(copy->getShaderInstance(), instance->getShaderInstance());
    // The new shader instance leads to the same group, so the number of definitions is unchanged
    // and the slots keep their bindings and streams.
    EXPECT_EQ(copy->getShaderGroup(), instance->getShaderGroup());
    EXPECT_EQ(slots(copy), slots(instance));
}

} // namespace

} // namespace VRDX::Testing
