/*
 * Exercises modifier networks: chains of entries, each holding a modifier whose inputs are fed by
 * an earlier entry's output or from outside the network. Most tests make a network, fill and link
 * its entries, call build, and then compare the tables build derived with hand-computed numbers.
 * Links are checked when made and again by build, since an edit in between can invalidate them.
 * Later tests push networks through save, load and clone, expecting an equal network that is
 * already built, and finally let a network choose its own modifiers for a shader group. The
 * fixture classes stack, each adding helpers for the tests below it.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/modifiers/PEditableModifier.h"
#include "engine/modifiers/tests/ModifierTest.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX::Testing {

namespace {

// As a connection's source entry this marks an input that is fed from outside the network. The
// file form of the same mark is modifier=-1.
const uint32_t NONE = PModifierNetworkConnection::NOT_CONNECTED;

// The tests build and inspect networks but do not run them, so both kernels can be empty.
void noKernel(const void*, uint32_t, const void* const*, void* const*, const PModifierKernelContext*) {
}
uint64_t noPacketKernel(const void*, const uint32_t*, const void* const*, void* const*,
                        const PModifierPacketContext*) {
    return 0;
}

// A run-time record with the given inputs and outputs ({render type, data type, writeback id} each) and
// state size.
struct TestModifier : PEditableModifier {
    // Makes an ordinary modifier. The state size is what build reserves for each entry that uses
    // the record, so it matters to the offset test and can stay 0 elsewhere.
    TestModifier(const char* name, const std::vector<PModifierStream>& inputs,
                 const std::vector<PModifierStream>& outputs, uint32_t state = 0)
        : PEditableModifier(nullptr, noKernel) {
        setUp(name, inputs, outputs, state);
    }
    // Makes a packet modifier, which differs from the other kind by its packet kernel and by
    // having a packet index stream. Its state size is fixed at 0.
    TestModifier(const char* name, const std::vector<PModifierStream>& inputs,
                 const std::vector<PModifierStream>& outputs, const PModifierStream& packetIndex)
        : PEditableModifier(nullptr, noPacketKernel, nullptr, 4) {
        setUp(name, inputs, outputs, 0);
        // EXPECT is used because the ASSERT macros return from the enclosing function, which a
        // constructor does not permit. A failure here is reported, but the test carries on with
        // the half-made record.
        EXPECT_EQ(enablePacketIndexStream(true), PE_NO_ERROR);
        EXPECT_EQ(setPacketIndexStream(packetIndex), PE_NO_ERROR);
    }

    // Shared by both constructors. The counts are set before the streams because the streams are
    // then filled in by index, from 0 to count - 1.
    void setUp(const char* name, const std::vector<PModifierStream>& inputs,
               const std::vector<PModifierStream>& outputs, uint32_t state) {
        EXPECT_EQ(setName(name), PE_NO_ERROR);
        EXPECT_EQ(setInputCount((uint32_t)inputs.size()), PE_NO_ERROR);
        EXPECT_EQ(setOutputCount((uint32_t)outputs.size()), PE_NO_ERROR);
        for (uint32_t i = 0; i < inputs.size(); i++) {
            EXPECT_EQ(setInputStream(i, inputs[i]), PE_NO_ERROR);
        }
        for (uint32_t i = 0; i < outputs.size(); i++) {
            EXPECT_EQ(setOutputStream(i, outputs[i]), PE_NO_ERROR);
        }
        stateSize = state;
    }
};

// Streams without a render type. Connecting by index needs nothing more than matching data types,
// while connectByRenderType treats such a stream as the fallback when no typed one fits.
const PModifierStream FLOAT3 = {nullptr, DATA_TYPE_FLOAT3, 0};
const PModifierStream FLOAT4 = {nullptr, DATA_TYPE_FLOAT4, 0};

} // namespace

class NetworkTest : public ModifierTest {
protected:
    // Copies the connections of one entry. The array carries no length of its own, so the
    // modifier's input count supplies it; the entry must therefore exist and hold a modifier.
    // Because the result is a copy, it does not follow a later connect or build.
    static std::vector<PModifierNetworkConnection> connections(const PModifierNetwork* network,
                                                               uint32_t entry) {
        const PModifierNetworkEntry* found = network->getEntry(entry);
        return std::vector<PModifierNetworkConnection>(found->connections,
                                                       found->connections + found->modifier->getInputCount());
    }

    // Checks one row of the network input or output table: the stream's types, the entry it
    // belongs to, its index within that entry and its size in bytes. The ASSERT on null leaves
    // just this helper, so the calling test goes on to its next row.
    static void expectStream(const PModifierNetworkStream* stream, const PRenderDataType* type,
                             uint32_t entry, uint32_t index, uint32_t size) {
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->renderDataType, type);
        EXPECT_EQ(stream->entry, entry);
        EXPECT_EQ(stream->stream, index);
        EXPECT_EQ(stream->elementSize, size);
    }
};

TEST_F(NetworkTest, BuildDropsTheEntriesFromTheFirstEmptyOne) {
    // With no entries at all build succeeds, yet the network does not count as built. Callers that
    // need the tables must ask isBuilt and not rely on the result alone.
    PModifierNetwork* empty = makeNetwork("empty", {});
    EXPECT_EQ(empty->build(), PE_NO_ERROR);
    EXPECT_FALSE(empty->isBuilt()) << "nothing to build, nothing changed";

    // The gap at entry 1 also costs the valid BasicLight behind it: three entries become one. The
    // single network input is ScreenTransform's; with BasicLight's two inputs kept it would be 3.
    PModifierNetwork* second = makeNetwork("second", {"ScreenTransform", nullptr, "BasicLight"});
    EXPECT_EQ(second->build(), PE_NO_ERROR);
    EXPECT_EQ(second->getModifierCount(), 1u);
    EXPECT_EQ(second->getEntry(1), nullptr);
    EXPECT_TRUE(second->isBuilt());
    EXPECT_EQ(second->getNetworkInputCount(), 1u);

    // Here the gap comes first, so nothing is left after the cut. Unlike the network that was
    // empty from the start, this is an error, and the entries are gone even though build failed.
    PModifierNetwork* first = makeNetwork("first", {nullptr, "ScreenTransform"});
    EXPECT_EQ(first->build(), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(first->getModifierCount(), 0u);
    EXPECT_FALSE(first->isBuilt());
}

// Each row has one expected answer, and rows that break two rules at once pin down which check
// comes first. All rows work on the same network, so the accepted links at the end are still there
// for the checks after the loop.
TEST_F(NetworkTest, ConnectChecksIndicesThenEntriesThenTypesAndDirection) {
    // Entry 3 is left empty on purpose: it is inside the index range but has no modifier, which
    // separates the out-of-range answer from the insufficient-data one.
    PModifierNetwork* network =
        makeNetwork("net", {"Skin", "WorldScreenTransform", "objectToWorldNormals", nullptr});
    struct Case {
        uint32_t entry, input, source, output;
        PResult expected;
    };
    const Case cases[] = {
        {4, 0, 0, 0, PE_OUT_OF_RANGE},      // no such entry
        {3, 0, 0, 0, PE_INSUFFICIENT_DATA}, // an empty entry
        {1, 1, 0, 0, PE_OUT_OF_RANGE},      // no such input
        {1, 0, 4, 0, PE_OUT_OF_RANGE},      // no such source
        {1, 0, 3, 0, PE_INSUFFICIENT_DATA}, // an empty source
        {1, 0, 0, 2, PE_OUT_OF_RANGE},      // no such output
        {1, 0, 2, 5, PE_OUT_OF_RANGE},      // backward as well, but the index comes first
        {1, 0, 2, 0, PE_INVALID_VALUE},     // float3 to float3, backward
        {2, 0, 2, 0, PE_INVALID_VALUE},     // from itself
        {2, 0, 1, 0, PE_INVALID_VALUE},     // float4 into float3
        {1, 0, 0, 0, PE_NO_ERROR},          // WorldVertex into WorldScreenTransform
        {2, 0, 0, 1, PE_NO_ERROR},          // float3 to float3, whatever it means
        {0, 2, NONE, 7, PE_NO_ERROR},       // a network input keeps its number until build
    };
    for (const Case& c : cases) {
        EXPECT_EQ(network->connect(c.entry, c.input, c.source, c.output), c.expected)
            << c.entry << "." << c.input << " from " << c.source << "." << c.output;
    }
    // Before build the connection holds exactly what connect was given. The output number 7 is not
    // checked against anything because there is no source entry to check it against.
    EXPECT_EQ(connections(network, 0)[2].sourceOutput, 7u);
    EXPECT_EQ(connections(network, 1)[0].sourceEntry, 0u);

    // build cuts off the empty fourth entry and numbers the unconnected inputs in entry order,
    // overwriting their sourceOutput.
    EXPECT_EQ(network->build(), PE_NO_ERROR);
    EXPECT_EQ(network->getModifierCount(), 3u);
    // Skin's four inputs are network inputs 0 to 3; the rest are connected.
    EXPECT_EQ(network->getNetworkInputCount(), 4u);
    EXPECT_EQ(connections(network, 0)[2].sourceOutput, 2u) << "the 7 became the network input index";
    EXPECT_EQ(connections(network, 0)[3].sourceOutput, 3u);
}

// Connecting by render type looks for a typed stream on both sides first. If just one side has the
// type, the other side offers its first untyped stream. If neither has it, nothing is connected,
// even when both have untyped streams to spare.
TEST_F(NetworkTest, ConnectByRenderTypeTakesTypedThenUntypedStreams) {
    // The typed and untyped streams sit at different indices in these records, so a wrong choice
    // shows up as a wrong index. TypedIn, for example, has its vertex input at 1 behind an untyped
    // input 0.
    TestModifier typedOut("TypedOut", {FLOAT3}, {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0}, FLOAT3});
    TestModifier untypedIn("UntypedIn", {{&PRenderDataType::normal, DATA_TYPE_FLOAT3, 0}, FLOAT3}, {FLOAT3});
    TestModifier typedIn("TypedIn", {FLOAT3, {&PRenderDataType::vertex, DATA_TYPE_FLOAT3, 0}}, {FLOAT3});
    TestModifier bareOut("BareOut", {FLOAT3}, {{&PRenderDataType::color, DATA_TYPE_FLOAT4, 0}});

    struct Case {
        const char* what;
        const PModifier* source;
        const PModifier* target;
        const PRenderDataType* type;
        PResult expected;
        // The expected stream indices, read just for rows that succeed; failing rows fill them
        // with 0.
        uint32_t input, output;
    };
    // The last row shows that the data type is checked after the pair is chosen: Color is a float4
    // output, the first untyped input of UntypedIn is input 1, a float3, and the answer is an
    // invalid value and not a search for another input.
    const Case cases[] = {
        {"typed to typed", &typedOut, &typedIn, &PRenderDataType::vertex, PE_NO_ERROR, 1, 0},
        {"typed output into the first untyped input", &typedOut, &untypedIn, &PRenderDataType::vertex,
         PE_NO_ERROR, 1, 0},
        {"typed input from the first untyped output", &typedOut, &untypedIn, &PRenderDataType::normal,
         PE_NO_ERROR, 0, 1},
        {"neither side has the type", &typedOut, &typedIn, &PRenderDataType::tangent, PE_INSUFFICIENT_DATA, 0,
         0},
        {"typed input, no untyped output", &bareOut, &untypedIn, &PRenderDataType::normal,
         PE_INSUFFICIENT_DATA, 0, 0},
        {"the pair found has other data types", &bareOut, &untypedIn, &PRenderDataType::color,
         PE_INVALID_VALUE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PResult result = PE_NO_ERROR;
        // A new network per row keeps a link made by one row from satisfying the next.
        PModifierNetwork* network = PModifierNetwork::create(database, c.what, &result);
        ASSERT_NE(network, nullptr);
        ASSERT_EQ(network->setModifierCount(2), PE_NO_ERROR);
        ASSERT_EQ(network->setModifier(0, c.source), PE_NO_ERROR);
        ASSERT_EQ(network->setModifier(1, c.target), PE_NO_ERROR);
        // The target entry comes first and the source entry second, as in connect.
        EXPECT_EQ(network->connectByRenderType(1, 0, c.type), c.expected);
        if (c.expected == PE_NO_ERROR) {
            const PModifierNetworkConnection connection = connections(network, 1)[c.input];
            EXPECT_EQ(connection.sourceEntry, 0u);
            EXPECT_EQ(connection.sourceOutput, c.output);
        }
        // With the roles swapped, even a type that neither side has gives an invalid value instead
        // of insufficient data, so the direction is checked before the streams are searched.
        EXPECT_EQ(network->connectByRenderType(0, 1, c.type), PE_INVALID_VALUE) << "backward";
        EXPECT_EQ(network->connectByRenderType(2, 0, c.type), PE_OUT_OF_RANGE);
    }
}

// The tables of "skinTransformLight" as the engine builds it at start-up.
TEST_F(NetworkTest, ASkinnedLitNetworkHasSkinsInputsAndEveryOutput) {
    // Skin is read by both later entries: its world vertex goes to the transform and the light,
    // its world normal to the light.
    PModifierNetwork* network = makeNetwork("lit", {"Skin", "WorldScreenTransform", "BasicWorldLight"});
    ASSERT_EQ(network->connect(1, 0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(network->connect(2, 0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(network->connect(2, 1, 0, 1), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);

    // Skin has 4 inputs, the transform 1 and the light 2, which makes 7. Three of them are
    // connected, leaving the 4 network inputs.
    EXPECT_EQ(network->getTotalInputCount(), 7u);
    ASSERT_EQ(network->getNetworkInputCount(), 4u);
    expectStream(network->getNetworkInput(0), &PRenderDataType::skinnableVertex, 0, 0, 12);
    expectStream(network->getNetworkInput(1), &PRenderDataType::skinnableNormal, 0, 1, 12);
    expectStream(network->getNetworkInput(2), &PRenderDataType::skinWeights, 0, 2, 16);
    expectStream(network->getNetworkInput(3), &PRenderDataType::skinIndices, 0, 3, 4);
    ASSERT_EQ(network->getNetworkOutputCount(), 4u);
    // An output consumed inside the network is still a network output: the world vertex feeds two
    // entries and is listed all the same. The order is by entry, then by output within the entry.
    expectStream(network->getNetworkOutput(0), &PRenderDataType::worldVertex, 0, 0, 12);
    expectStream(network->getNetworkOutput(1), &PRenderDataType::worldNormal, 0, 1, 12);
    expectStream(network->getNetworkOutput(2), &PRenderDataType::screenVertex, 1, 0, 16);
    expectStream(network->getNetworkOutput(3), &PRenderDataType::color, 2, 0, 16);
    // The sum of the output element sizes: 12 + 12 + 16 + 16 = 56 bytes per element.
    EXPECT_EQ(network->getOutputBytes(), 56u);
    EXPECT_EQ(network->getWritebackPairCount(), 0u);
    EXPECT_EQ(network->getUniqueParameterCount(), 0u);
    // The index is signed so that -1 can say there is no packet modifier; 0 would name the first
    // entry.
    EXPECT_EQ(network->getFirstPacketModifier(), -1);
    EXPECT_EQ(network->getTotalParameterSize(), 0u);
}

// Covers two tables that build derives from the modifiers: the list of parameters without repeated
// names, and the place of each entry's state in one shared block.
TEST_F(NetworkTest, ParametersAreKeptOncePerNameAndStateSlicesAre16Aligned) {
    TestModifier a("StateA", {FLOAT3}, {FLOAT3}, 20);
    TestModifier b("StateB", {FLOAT3}, {FLOAT3}, 32);
    ASSERT_EQ(a.setParameterCount(3), PE_NO_ERROR);
    ASSERT_EQ(a.setParameter(0, {"color", 1, 2}), PE_NO_ERROR);
    ASSERT_EQ(a.setParameter(1, {nullptr, 0, 1}), PE_NO_ERROR);
    ASSERT_EQ(a.setParameter(2, {"weights", 0, 30}), PE_NO_ERROR);

    PModifierNetwork* network = makeNetwork("params", {"BasicMaterialLight", "BasicWorldMaterialLight"});
    // Raising the count keeps the entries already there and appends empty ones. StateA is then
    // used twice, so its names repeat within the network while each use still needs state of its
    // own.
    ASSERT_EQ(network->setModifierCount(5), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(2, &a), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(3, &b), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(4, &a), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);

    // "color" three times, the nameless one twice (always kept), "weights" twice.
    ASSERT_EQ(network->getUniqueParameterCount(), 4u);
    EXPECT_STREQ(network->getUniqueParameter(0)->name, "color");
    // The addresses are compared, not the contents: the list refers to the parameter inside the
    // first modifier that has the name, so that modifier must outlive any use of the list.
    EXPECT_EQ(network->getUniqueParameter(0), modifier("BasicMaterialLight")->getParameter(0));
    // The list keeps entry order. Entry 2 adds its nameless parameter and "weights"; entry 4
    // repeats the record but adds only the nameless one again, which is why that lands at index 3.
    EXPECT_EQ(network->getUniqueParameter(1)->name, nullptr);
    EXPECT_STREQ(network->getUniqueParameter(2)->name, "weights");
    EXPECT_EQ(network->getUniqueParameter(3)->name, nullptr);

    // Each offset is the previous one plus the previous state size rounded up to 16. Entries 0 and
    // 1 have no state, so entry 2 starts at 0; its 20 bytes take 32, entry 3 uses 32 exactly, and
    // entry 4 starts at 64. Its own 20 bytes round up to 32 again, giving the total of 96.
    const uint32_t offsets[5] = {0, 0, 0, 32, 64};
    for (uint32_t e = 0; e < 5; e++) {
        EXPECT_EQ(network->getEntry(e)->parameterOffset, offsets[e]) << e;
    }
    EXPECT_EQ(network->getTotalParameterSize(), 96u);
}

// Writeback pairs match by modifier record: an input of one entry pairs with the first output of that record
// anywhere in the network.
TEST_F(NetworkTest, WritebackPairsFollowTheModifierRecord) {
    TestModifier wb("Writeback", {{nullptr, DATA_TYPE_FLOAT3, 0}, {nullptr, DATA_TYPE_FLOAT4, 2}},
                    {{nullptr, DATA_TYPE_FLOAT4, 2}});
    // Shares writeback id 2 on its output but has no input with that id. Equal ids in different
    // records must not make a pair, so this entry adds none.
    TestModifier other("Other", {FLOAT3}, {{nullptr, DATA_TYPE_FLOAT4, 2}});
    PResult result = PE_NO_ERROR;
    PModifierNetwork* network = PModifierNetwork::create(database, "wb", &result);
    ASSERT_EQ(network->setModifierCount(3), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(0, &wb), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(1, &other), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(2, &wb), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    // Inputs: 0.0, 0.1 (id 2), 1.0, 2.0, 2.1 (id 2); outputs 0.0, 1.0, 2.0.
    ASSERT_EQ(network->getWritebackPairCount(), 2u);
    EXPECT_EQ(network->getWritebackPair(0)->input, 1u);
    EXPECT_EQ(network->getWritebackPair(0)->output, 0u);
    // Pair indices count over the whole network. Entries 0 and 1 have 2 + 1 inputs, so entry 2
    // starts at 3 and its second input is 4. Its own output would be number 2.
    EXPECT_EQ(network->getWritebackPair(1)->input, 4u);
    EXPECT_EQ(network->getWritebackPair(1)->output, 0u)
        << "the first output of the same record, not entry 2's";
}

// A packet modifier needs to know which input sets the size of the packets reaching it. For an
// entry ahead of the packet block, build follows input 0 back through the connections until it
// meets a network input, and keeps that input's index as the root.
TEST_F(NetworkTest, PacketModifiersMakeTheBlockAndTheRootsOfTheEntriesBeforeIt) {
    const PModifierStream indices = {&PRenderDataType::vertexIndex, DATA_TYPE_USHORT, 0};
    TestModifier packet("Packet", {FLOAT4, FLOAT4}, {FLOAT4}, indices);
    TestModifier noInputs("NoInputs", {}, {FLOAT4});
    PModifierNetwork* network = makeNetwork("packets", {"Skin", "WorldScreenTransform", "ScreenTransform"});
    ASSERT_EQ(network->setModifierCount(4), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(3, &packet), PE_NO_ERROR);
    ASSERT_EQ(network->connect(1, 0, 0, 0), PE_NO_ERROR);
    // The second input of the packet modifier stays unconnected, so it becomes the last network
    // input, after those of the three entries before it.
    ASSERT_EQ(network->connect(3, 0, 1, 0), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    EXPECT_EQ(network->getFirstPacketModifier(), 3);
    EXPECT_EQ(network->getPacketModifierCount(), 1u);
    EXPECT_EQ(network->getPacketInputCount(), 2u);
    EXPECT_EQ(network->getPacketOutputCount(), 1u);
    // The same address as the modifier's own stream, so the network refers to it and keeps no
    // copy.
    EXPECT_EQ(network->getPacketIndexStream(), packet.getPacketIndexStream());
    // Inputs: Skin's four (0-3), ScreenTransform's (4), the packet's second (5).
    EXPECT_EQ(network->getPacketSizeRoot(0), 0u);
    EXPECT_EQ(network->getPacketSizeRoot(1), 0u) << "through Skin's input 0";
    // Entry 2 has no connection, so the walk ends at once on its own input 0. That is network
    // input 4, because Skin took 0 to 3 and entry 1's input is connected.
    EXPECT_EQ(network->getPacketSizeRoot(2), 4u);

    // An entry before the block without an input 0 has no packet size to follow.
    ASSERT_EQ(network->setModifier(2, &noInputs), PE_NO_ERROR);
    EXPECT_EQ(network->build(), PE_INSUFFICIENT_DATA);
}

// connect tests a link against the modifiers present at that moment, and setModifier accepts a
// replacement that no longer suits the links around it. build is where such a mismatch is caught,
// so success from the edits alone does not mean the network is usable.
TEST_F(NetworkTest, ConnectionsMadeStaleByALaterEditAreRefused) {
    TestModifier oneOutput("OneOutput", {FLOAT3}, {FLOAT3});
    TestModifier unknownType("UnknownType", {{nullptr, 999, 0}}, {FLOAT3});
    PModifierNetwork* network = makeNetwork("stale", {"Skin", "BasicWorldLight"});
    ASSERT_EQ(network->connect(1, 1, 0, 1), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(0, &oneOutput), PE_NO_ERROR);
    EXPECT_EQ(network->build(), PE_INVALID_VALUE) << "entry 1 reads output 1 of a one-output modifier";
    ASSERT_EQ(network->setModifier(0, &unknownType), PE_NO_ERROR);
    // Entry 1 is replaced as well because the new record has a single input. The link on input 1
    // then plays no part, and the unknown data type in entry 0 is what build refuses.
    ASSERT_EQ(network->setModifier(1, &oneOutput), PE_NO_ERROR);
    EXPECT_EQ(network->build(), PE_INVALID_VALUE) << "a data type no table knows has no element size";
}

// A network of every kind of link: skin -> transform -> light, and a conversion pair.
class NetworkFileTest : public NetworkTest {
protected:
    // Returns a built network with a link into every entry after the first. Entry 0 is read by two
    // entries and entry 2 feeds a conversion to bytes and back, so the round-trip tests see
    // several kinds of modifier and both connected and unconnected inputs.
    PModifierNetwork* makeFixture(const char* id) {
        PModifierNetwork* network = makeNetwork(
            id, {"Skin", "WorldScreenTransform", "BasicWorldLight", "Float4ToUByte4", "UByte4ToFloat4"});
        EXPECT_EQ(network->connect(1, 0, 0, 0), PE_NO_ERROR);
        EXPECT_EQ(network->connect(2, 0, 0, 0), PE_NO_ERROR);
        EXPECT_EQ(network->connect(2, 1, 0, 1), PE_NO_ERROR);
        EXPECT_EQ(network->connect(3, 0, 2, 0), PE_NO_ERROR);
        EXPECT_EQ(network->connect(4, 0, 3, 0), PE_NO_ERROR);
        // Set to something other than REDUCE_LATENCY, which a load falls back on when the strategy
        // is absent. Otherwise a strategy lost on the way would go unnoticed.
        network->setStreamingStrategy(PModifierNetwork::LARGE_BATCHES);
        EXPECT_EQ(network->build(), PE_NO_ERROR);
        return network;
    }

    // Compares what must survive a save or a copy. The first argument is the reference; a null
    // second one fails and ends the helper.
    static void expectSameNetwork(const PModifierNetwork* a, const PModifierNetwork* b) {
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->getModifierCount(), b->getModifierCount());
        for (uint32_t e = 0; e < a->getModifierCount(); e++) {
            // Modifiers are compared by address: a loaded or copied network has to refer to the
            // same registered modifier, not to an equal one.
            EXPECT_EQ(a->getModifier(e), b->getModifier(e)) << e;
            const std::vector<PModifierNetworkConnection> x = connections(a, e);
            const std::vector<PModifierNetworkConnection> y = connections(b, e);
            for (size_t i = 0; i < x.size(); i++) {
                EXPECT_EQ(x[i].sourceEntry, y[i].sourceEntry) << e << "." << i;
                EXPECT_EQ(x[i].sourceOutput, y[i].sourceOutput) << e << "." << i;
            }
        }
        EXPECT_EQ(a->getStreamingStrategy(), b->getStreamingStrategy());
        // The tests do not call build on the second network, so this and the derived counts below
        // show that loading or cloning did it.
        EXPECT_TRUE(b->isBuilt());
        EXPECT_EQ(a->getNetworkInputCount(), b->getNetworkInputCount());
        EXPECT_EQ(a->getOutputBytes(), b->getOutputBytes());
    }

    // A network element of one entry with the given name and connection children.
    static void scriptNetwork(PTestCodec& codec, int32_t claimed, const char* strategy) {
        codec.element("MODIFIERNETWORK").text(PObject::attributeId, "net");
        if (claimed >= 0) {
            codec.number(PModifierNetwork::attributeModifierCount, claimed);
        }
        if (strategy != nullptr) {
            codec.text(PModifierNetwork::attributeStreamingStrategy, strategy);
        }
    }
    // Writes one complete entry, closed at the end. Each link is a source entry and an output
    // number; a source of -1 stands for a network input.
    static void scriptEntry(PTestCodec& codec, const char* name,
                            const std::vector<std::pair<int, int>>& links) {
        codec.element("MODIFIERNETWORKENTRY").text(PModifierNetwork::attributeName, name);
        for (const auto& [source, output] : links) {
            codec.element("MODIFIERNETWORKCONNECTION")
                .number(PModifierNetwork::attributeModifier, source)
                .number(PModifierNetwork::attributeStream, output);
            codec.end();
        }
        codec.end();
    }
    // Looks up the id that scriptNetwork writes. The failure rows of LoadAnswers expect null here.
    PModifierNetwork* loaded() { return castTo<PModifierNetwork>(database->findObject("net")); }
};

TEST_F(NetworkFileTest, ANetworkRoundTripsThroughBothCodecs) {
    PModifierNetwork* network = makeFixture("fixture");
    // The text pins the file form: modifiers are stored by name, links by entry index, and every
    // input has a connection element even when unconnected. Skin's streams 0 to 3 are the network
    // input numbers assigned by build.
    EXPECT_EQ(saved(network),
              "begin MODIFIERNETWORK\n"
              "attr 1 modifierCount=5\n"
              "attr 2 streamingStrategy=LARGE_BATCHES\n"
              "attr 2 id=fixture\n"
              "begin MODIFIERNETWORKENTRY\nattr 2 name=Skin\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=-1\nattr 1 stream=0\nendEmpty\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=-1\nattr 1 stream=1\nendEmpty\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=-1\nattr 1 stream=2\nendEmpty\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=-1\nattr 1 stream=3\nendEmpty\n"
              "end MODIFIERNETWORKENTRY\n"
              "begin MODIFIERNETWORKENTRY\nattr 2 name=WorldScreenTransform\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=0\nattr 1 stream=0\nendEmpty\n"
              "end MODIFIERNETWORKENTRY\n"
              "begin MODIFIERNETWORKENTRY\nattr 2 name=BasicWorldLight\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=0\nattr 1 stream=0\nendEmpty\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=0\nattr 1 stream=1\nendEmpty\n"
              "end MODIFIERNETWORKENTRY\n"
              "begin MODIFIERNETWORKENTRY\nattr 2 name=Float4ToUByte4\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=2\nattr 1 stream=0\nendEmpty\n"
              "end MODIFIERNETWORKENTRY\n"
              "begin MODIFIERNETWORKENTRY\nattr 2 name=UByte4ToFloat4\n"
              "begin MODIFIERNETWORKCONNECTION\nattr 1 modifier=3\nattr 1 stream=0\nendEmpty\n"
              "end MODIFIERNETWORKENTRY\n"
              "end MODIFIERNETWORK\n");
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        // Loading into a second database makes sure that the object found under the same id is the
        // loaded one and not the original.
        PDatabase* again = createTestDatabase(binary ? "again.vrdx" : "again.xml");
        ASSERT_EQ(loadFromBytes(again, bytes), PE_NO_ERROR);
        expectSameNetwork(network, castTo<PModifierNetwork>(again->findObject("fixture")));
    }
}

TEST_F(NetworkFileTest, ACopyHasTheSameEntriesAndIsBuilt) {
    PModifierNetwork* network = makeFixture("fixture");
    PResult result = PE_NO_ERROR;
    PDatabase* target = createTestDatabase("copy.vrdx");
    PObject* copy = PDatabase::cloneObject(network, target, PLinkHandler::getDefault(), &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    expectSameNetwork(network, castTo<PModifierNetwork>(copy));
    // The saved text includes the id, so this also shows that the copy kept its id in the target
    // database.
    EXPECT_EQ(saved(copy), saved(network));
}

TEST_F(NetworkFileTest, SavingAnEmptyEntryIsRefusedBeforeAnythingIsWritten) {
    // The first entry could be written without trouble. Had the check been made entry by entry
    // while writing, the log would already hold the start of the network.
    PModifierNetwork* network = makeNetwork("unbuilt", {"ScreenTransform", nullptr});
    PTestCodec writer(database);
    EXPECT_EQ(network->save(&writer), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(writer.log, "");
}

// Separates damage that fails the load from oddities that are tolerated. Structure has to fit: the
// count, the modifier names and one connection per input. An unknown strategy or a link that
// cannot be made still loads.
TEST_F(NetworkFileTest, LoadAnswers) {
    struct Case {
        const char* what;
        // Goes to scriptNetwork as it is, so -1 means that the file has no count at all.
        int32_t claimed;
        const char* strategy;
        std::vector<std::pair<const char*, std::vector<std::pair<int, int>>>> entries;
        bool extraChild;
        PResult expected;
        // Compared after successful loads; rows that fail put 0 here.
        uint32_t strategyLoaded;
    };
    // Connection counts are judged against the modifier: BasicLight has two inputs, so one
    // connection is too few, and ScreenTransform has one, so two are too many. The huge count must
    // give the same answer as the count of 3 with one entry present.
    const Case cases[] = {
        {"a plain network",
         2,
         "LARGE_BATCHES",
         {{"ScreenTransform", {{-1, 0}}}, {"BasicLight", {{-1, 1}, {-1, 2}}}},
         false,
         PE_NO_ERROR,
         PModifierNetwork::LARGE_BATCHES},
        {"an unknown strategy text",
         1,
         "FAST",
         {{"ScreenTransform", {{-1, 0}}}},
         false,
         PE_NO_ERROR,
         PModifierNetwork::REDUCE_LATENCY},
        {"no strategy",
         1,
         nullptr,
         {{"ScreenTransform", {{-1, 0}}}},
         false,
         PE_NO_ERROR,
         PModifierNetwork::REDUCE_LATENCY},
        {"refused connections are left out",
         2,
         nullptr,
         {{"Skin", {{5, 0}, {-1, 1}, {-1, 2}, {-1, 3}}}, {"WorldScreenTransform", {{0, 1}}}},
         false,
         PE_NO_ERROR,
         PModifierNetwork::REDUCE_LATENCY},
        {"no modifierCount", -1, nullptr, {{"ScreenTransform", {{-1, 0}}}}, false, PE_CORRUPT_DATA, 0},
        {"an unregistered modifier", 1, nullptr, {{"NoSuchModifier", {{-1, 0}}}}, false, PE_CORRUPT_DATA, 0},
        {"a case variant of a name", 1, nullptr, {{"screenTransform", {{-1, 0}}}}, false, PE_CORRUPT_DATA, 0},
        {"fewer entries than claimed",
         3,
         nullptr,
         {{"ScreenTransform", {{-1, 0}}}},
         false,
         PE_CORRUPT_DATA,
         0},
        {"a huge claim", 0x7FFFFFFF, nullptr, {{"ScreenTransform", {{-1, 0}}}}, false, PE_CORRUPT_DATA, 0},
        {"a missing connection", 1, nullptr, {{"BasicLight", {{-1, 0}}}}, false, PE_CORRUPT_DATA, 0},
        {"a connection too many",
         1,
         nullptr,
         {{"ScreenTransform", {{-1, 0}, {-1, 1}}}},
         false,
         PE_CORRUPT_DATA,
         0},
        {"another child in the network", 1, nullptr, {}, true, PE_CORRUPT_DATA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Besides giving each row an empty database, this catches objects left behind by the
        // previous row: a failed load must remove the network it had begun.
        ASSERT_EQ(countObjects(database), 0u);
        PTestCodec codec(database);
        scriptNetwork(codec, c.claimed, c.strategy);
        for (const auto& [name, links] : c.entries) {
            scriptEntry(codec, name, links);
        }
        // A connection belongs inside an entry; placed directly under the network it has to be
        // refused.
        if (c.extraChild) {
            codec.element("MODIFIERNETWORKCONNECTION").number(PModifierNetwork::attributeModifier, 0);
            codec.end();
        }
        // Closes the network element that scriptNetwork left open.
        codec.end();
        EXPECT_EQ(loadFromCodec(database, codec), c.expected);
        PModifierNetwork* network = loaded();
        if (c.expected == PE_NO_ERROR) {
            ASSERT_NE(network, nullptr);
            EXPECT_TRUE(network->isBuilt());
            EXPECT_EQ(network->getModifierCount(), c.entries.size());
            EXPECT_EQ(network->getStreamingStrategy(), c.strategyLoaded);
            // Empties the database again, as the check at the top of the next row demands.
            delete network;
        } else {
            EXPECT_EQ(network, nullptr);
        }
    }
}

TEST_F(NetworkFileTest, RefusedConnectionsLoadUnconnected) {
    PTestCodec codec(database);
    scriptNetwork(codec, 2, nullptr);
    // Source entry 5 does not exist, so that link is refused and the input stays unconnected. The
    // 9 is a network input number, which is accepted as written and then replaced by build.
    scriptEntry(codec, "Skin", {{5, 0}, {-1, 9}, {-1, 2}, {-1, 3}});
    scriptEntry(codec, "WorldScreenTransform", {{0, 1}});
    codec.end();
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    PModifierNetwork* network = loaded();
    ASSERT_NE(network, nullptr);
    // Skin's inputs 0 (refused: kept unconnected) to 3, then WorldScreenTransform's input (WorldNormal into
    // WorldVertex is a float3 into a float3, so accepted).
    EXPECT_EQ(network->getNetworkInputCount(), 4u);
    EXPECT_EQ(connections(network, 1)[0].sourceOutput, 1u);
    EXPECT_EQ(connections(network, 0)[1].sourceOutput, 1u) << "build numbered the network inputs again";
}

// In tool mode an unregistered name does not fail the load, as it does in LoadAnswers. The entry
// keeps its place so that the indices of later entries still hold.
TEST_F(NetworkFileTest, ToolModeKeepsAnUnknownModifierAsAnEmptyUnbuiltEntry) {
    setToolMode(true);
    PTestCodec codec(database);
    scriptNetwork(codec, 2, nullptr);
    scriptEntry(codec, "NoSuchModifier", {{-1, 0}, {-1, 1}});
    scriptEntry(codec, "ScreenTransform", {{-1, 0}});
    codec.end();
    const PResult result = loadFromCodec(database, codec);
    // Switched back before the first ASSERT, because a failing ASSERT leaves the test at once and
    // would skip the reset.
    setToolMode(false);
    ASSERT_EQ(result, PE_NO_ERROR);
    PModifierNetwork* network = loaded();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->getModifierCount(), 2u);
    EXPECT_EQ(network->getModifier(0), nullptr);
    EXPECT_EQ(network->getModifier(1), modifier("ScreenTransform"));
    // Building would have cut the network at its empty first entry and lost ScreenTransform too,
    // so the loaded network stays unbuilt and keeps both.
    EXPECT_FALSE(network->isBuilt());
}

// Adds what buildForShaderGroup works from: data sources that provide streams and shader groups
// that ask for them.
class ShaderNetworkTest : public NetworkTest {
protected:
    // Each pair is a data type and a render type. The source is created in the test database,
    // under the given id.
    PRenderDataSource* makeSource(const char* id, const std::vector<PStreamTypeId>& pairs) {
        PRenderDataSource* source = database->createObject<PRenderDataSource>(id, nullptr);
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(source->createInterleavedStreams((uint32_t)pairs.size(), pairs.data(), 4), PE_NO_ERROR);
        return source;
    }

    // Makes a group that asks for the given render types, naming each stream definition after its
    // type.
    PShaderGroup* makeGroup(const char* id, const std::vector<const PRenderDataType*>& streams) {
        PShaderGroup* group = PShaderGroup::create(database, id, nullptr);
        EXPECT_NE(group, nullptr);
        EXPECT_EQ(group->setStreamCount((uint32_t)streams.size()), PE_NO_ERROR);
        for (uint32_t i = 0; i < streams.size(); i++) {
            EXPECT_EQ(group->setStreamDefinition(i, streams[i]->getName(), streams[i]), PE_NO_ERROR);
        }
        return group;
    }

    // Lists the modifier names in entry order. Every entry must hold a modifier, since its name is
    // read without a check.
    static std::vector<std::string> names(const PModifierNetwork* network) {
        std::vector<std::string> result;
        for (uint32_t e = 0; e < network->getModifierCount(); e++) {
            result.push_back(network->getModifier(e)->getName());
        }
        return result;
    }
};

TEST_F(ShaderNetworkTest, TheNetworkMakesTheStreamsNoSourceProvides) {
    const PRenderDataSource* skinned =
        makeSource("skinned", {{DATA_TYPE_FLOAT3, &PRenderDataType::skinnableVertex},
                               {DATA_TYPE_FLOAT3, &PRenderDataType::skinnableNormal},
                               {DATA_TYPE_FLOAT4, &PRenderDataType::skinWeights},
                               {DATA_TYPE_UCHAR4, &PRenderDataType::skinIndices},
                               {DATA_TYPE_FLOAT2, &PRenderDataType::st}});
    const PRenderDataSource* plain = makeSource("plain", {{DATA_TYPE_FLOAT3, &PRenderDataType::vertex},
                                                          {DATA_TYPE_FLOAT3, &PRenderDataType::normal}});
    PResult result = PE_NO_ERROR;
    PModifierNetwork* network = PModifierNetwork::create(database, "auto", &result);

    // Registry order is newest first: SkinToScreenTransform is the first that outputs ScreenVertex and
    // the skinned source feeds it; Vertex comes from SkinVertexLocal, registered after SkinLocal, and Normal
    // from SkinLocal (SkinLocalTangent wants a tangent, Skin's outputs are world streams). ST is provided.
    const PShaderGroup* group =
        makeGroup("skinnedGroup", {&PRenderDataType::screenVertex, &PRenderDataType::vertex,
                                   &PRenderDataType::normal, &PRenderDataType::st});
    // The sources are passed as an array with a length, here one pointer and 1. The last argument
    // is the largest number of entries the network may get.
    EXPECT_EQ(network->buildForShaderGroup(group, &skinned, 1, 4), PE_NO_ERROR);
    EXPECT_EQ(names(network),
              (std::vector<std::string>{"SkinToScreenTransform", "SkinVertexLocal", "SkinLocal"}));

    // Over the plain source ScreenTransform is the first whose inputs are all there; Color needs
    // parameters-free BasicLight. Entries past the maximum are left out.
    const PShaderGroup* lit =
        makeGroup("litGroup", {&PRenderDataType::screenVertex, &PRenderDataType::color});
    // The same network is used again, and its three skinning entries are replaced, not added to.
    EXPECT_EQ(network->buildForShaderGroup(lit, &plain, 1, 4), PE_NO_ERROR);
    EXPECT_EQ(names(network), (std::vector<std::string>{"ScreenTransform", "BasicLight"}));
    // With room for one entry, Color is left without a modifier and the call still succeeds.
    // Success therefore does not promise that every stream of the group is supplied.
    EXPECT_EQ(network->buildForShaderGroup(lit, &plain, 1, 1), PE_NO_ERROR);
    EXPECT_EQ(names(network), (std::vector<std::string>{"ScreenTransform"}));

    // Nothing outputs LightMapST; and without a group there is nothing to build for.
    const PShaderGroup* mapped = makeGroup("mapped", {&PRenderDataType::lightMapST});
    EXPECT_EQ(network->buildForShaderGroup(mapped, &plain, 1, 4), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(network->buildForShaderGroup(nullptr, &plain, 1, 4), PE_INVALID_VALUE);
    // Everything is provided: no entry, so nothing to build.
    const PShaderGroup* provided = makeGroup("provided", {&PRenderDataType::vertex});
    // This differs from calling build on a network that never had entries, which succeeds. Here
    // the answer tells the caller that no network came about, and its code is not the one given
    // for a stream nobody can make.
    EXPECT_EQ(network->buildForShaderGroup(provided, &plain, 1, 4), PE_INSUFFICIENT_DATA);
}

} // namespace VRDX::Testing
