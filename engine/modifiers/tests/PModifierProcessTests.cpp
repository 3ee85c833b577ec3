// Processing network instances: the context arena, the stream runner's chunks and shared outputs, the packet
// runner's repeated calls and per-packet advances, the budget refusals, and the same work on a queued pool.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PEditableModifier.h"
#include "engine/modifiers/PModifierContextArena.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/modifiers/tests/ModifierTest.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "testing/PrintCapture.h"
#include "testing/render/RecordingRenderInterface.h"

namespace VRDX::Testing {

namespace {

const PRenderDataType* const VERTEX_TYPE = &PRenderDataType::vertex;
const PRenderDataType* const NORMAL_TYPE = &PRenderDataType::normal;

struct Call {
    uint32_t count;
    uint32_t first;
    const void* input;
    void* output;
};

// Kernels record their calls here (main thread, or one worker at a time per test).
std::vector<Call> streamCalls;
std::vector<Call> packetCalls;

// out = 2 x in, one float per element.
void doubleKernel(const void*, uint32_t count, const void* const* inputs, void* const* outputs,
                  const PModifierKernelContext* context) {
    streamCalls.push_back({count, context->first, inputs[0], outputs[0]});
    const float* in = (const float*)inputs[0];
    float* out = (float*)outputs[0];
    for (uint32_t i = 0; i < count; i++) {
        out[i] = 2.0f * in[i];
    }
}

// A stream modifier of one float (untyped streams connect by position); writeback id 1 writes the result
// over the source; stateSize shrinks the work budget.
struct DoubleModifier : PEditableModifier {
    DoubleModifier(const char* name, const PRenderDataType* type, uint32_t writeback, uint32_t state = 0)
        : PEditableModifier(nullptr, doubleKernel) {
        EXPECT_EQ(setName(name), PE_NO_ERROR);
        EXPECT_EQ(setInputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setInputStream(0, {type, DATA_TYPE_FLOAT, writeback}), PE_NO_ERROR);
        EXPECT_EQ(setOutputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setOutputStream(0, {type, DATA_TYPE_FLOAT, writeback}), PE_NO_ERROR);
        stateSize = state;
    }
};

// Per packet: calls 0 and 1 ask again; call c writes c + 1 vertices (copies of the packet's first input
// element) and c + 1 indices numbering them.
uint64_t repeatingKernel(const void*, const uint32_t* counts, const void* const* inputs, void* const* outputs,
                         const PModifierPacketContext* context) {
    packetCalls.push_back({counts[0], context->callNumber, inputs[0], outputs[1]});
    const uint32_t made = context->callNumber + 1;
    float* out = (float*)outputs[0];
    uint16_t* indices = (uint16_t*)outputs[1];
    for (uint32_t i = 0; i < made; i++) {
        out[i] = ((const float*)inputs[0])[0];
        indices[i] = (uint16_t)i;
    }
    return ((uint64_t)made << PACKET_INDEX_SHIFT) | made | (context->callNumber < 2 ? PACKET_CALL_AGAIN : 0);
}

// Each packet's elements pass unchanged, one index each.
uint64_t passKernel(const void*, const uint32_t* counts, const void* const* inputs, void* const* outputs,
                    const PModifierPacketContext*) {
    packetCalls.push_back({counts[0], 0, inputs[0], outputs[1]});
    std::memcpy(outputs[0], inputs[0], counts[0] * sizeof(float));
    for (uint32_t i = 0; i < counts[0]; i++) {
        ((uint16_t*)outputs[1])[i] = (uint16_t)i;
    }
    return ((uint64_t)counts[0] << PACKET_INDEX_SHIFT) | counts[0];
}

void packetSizes(const void* const*, const uint32_t* counts, uint32_t sizes[3]) {
    sizes[0] = counts[0];
    sizes[1] = counts[0];
    sizes[2] = 16;
}

void repeatingSizes(const void* const*, const uint32_t*, uint32_t sizes[3]) {
    sizes[0] = 6;
    sizes[1] = 6;
    sizes[2] = 16;
}

struct PacketModifier : PEditableModifier {
    PacketModifier(const char* name, PModifierPacketKernel kernel, PModifierPacketSizeFunction sizes,
                   const PRenderDataType* in, const PRenderDataType* out)
        : PEditableModifier(nullptr, kernel, sizes, 4) {
        EXPECT_EQ(setName(name), PE_NO_ERROR);
        EXPECT_EQ(setInputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setInputStream(0, {in, DATA_TYPE_FLOAT, 0}), PE_NO_ERROR);
        EXPECT_EQ(setOutputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setOutputStream(0, {out, DATA_TYPE_FLOAT, 0}), PE_NO_ERROR);
        EXPECT_EQ(enablePacketIndexStream(true), PE_NO_ERROR);
        EXPECT_EQ(setPacketIndexStream({&PRenderDataType::vertexIndex, DATA_TYPE_USHORT, 0}), PE_NO_ERROR);
    }
};

// A render interface that offers a packet output buffer (its first four words: start, bytes it reserves at
// the front of the work area, end, spare) and records each packet draw's eight words.
struct PacketBufferInterface : RecordingRenderInterface {
    void* getPacketContext() override { return offered ? buffer : nullptr; }
    PResult submitPacket(uintptr_t w0, uintptr_t w1, uintptr_t w2, uintptr_t w3, uintptr_t w4, uintptr_t w5,
                         uintptr_t w6, uintptr_t w7) override {
        submitted.push_back({w0, w1, w2, w3, w4, w5, w6, w7});
        return PE_NO_ERROR;
    }

    bool offered = true;
    alignas(16) uint32_t buffer[16] = {0x1000, 0x300, 0x1800, 0};
    std::vector<std::vector<uintptr_t>> submitted;
};

} // namespace

class ProcessTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        ASSERT_EQ(initializeModifierProcessStatics(), PE_NO_ERROR);
        streamCalls.clear();
        packetCalls.clear();
    }
    void TearDown() override {
        for (PModifierNetworkInstance* instance : instances) {
            delete instance;
        }
        (void)useModifierJobPool(nullptr);
        PMemory::destroy(pool);
        (void)terminateModifierProcessStatics();
    }

    // A source of one float stream of its own block, values 1, 2, 3 ...
    PRenderDataSource* floatSource(const char* id, uint32_t elements, const PRenderDataType* type = VERTEX_TYPE) {
        PRenderDataSource* source = make<PRenderDataSource>(id);
        EXPECT_EQ(source->createStreams(1, false), PE_NO_ERROR);
        EXPECT_EQ(source->getStream(0)->getDataBlock()->initialiseSingleStream(elements, getDataTypeInfo(DATA_TYPE_FLOAT),
                                                                               type),
                  PE_NO_ERROR);
        float* data = (float*)source->getStream(0)->getElementData();
        for (uint32_t i = 0; i < elements; i++) {
            data[i] = (float)(i + 1);
        }
        return source;
    }
    // A float source whose stream is split into packets of those sizes; null (and the test failed) when the
    // split is refused.
    PRenderDataSource* packetSource(const char* id, uint32_t elements, const uint32_t* sizes, uint32_t packets) {
        PRenderDataSource* source = floatSource(id, elements);
        PResult result = source->initialisePackets(packets, 1);
        if (result == PE_NO_ERROR) {
            result = source->setPacket(0, sizes);
        }
        if (result == PE_NO_ERROR) {
            result = source->setStreamPacketList(0, 0);
        }
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return result == PE_NO_ERROR ? source : nullptr;
    }
    PModifierNetwork* network(const char* id, std::initializer_list<const PModifier*> modifiers) {
        PModifierNetwork* made = PModifierNetwork::create(database, id, nullptr);
        EXPECT_EQ(made->setModifierCount((uint32_t)modifiers.size()), PE_NO_ERROR);
        uint32_t e = 0;
        for (const PModifier* modifier : modifiers) {
            EXPECT_EQ(made->setModifier(e, modifier), PE_NO_ERROR);
            if (e > 0) {
                EXPECT_EQ(made->connect(e, 0, e - 1, 0), PE_NO_ERROR);
            }
            e++;
        }
        EXPECT_EQ(made->build(), PE_NO_ERROR) << id;
        return made;
    }
    // An instance over the source whose network output `output` lands in one dynamic stream.
    PModifierNetworkInstance* instance(const char* id, PRenderDataSource* source, PModifierNetwork* over,
                                       uint32_t output) {
        PModifierNetworkInstance* made = make<PModifierNetworkInstance>(id);
        instances.push_back(made);
        EXPECT_EQ(made->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(made->setNetwork(over, true), PE_NO_ERROR);
        EXPECT_EQ(made->setDynamicStreamCount(1, true), PE_NO_ERROR);
        EXPECT_EQ(made->setDynamicStreamOutput(0, output), PE_NO_ERROR);
        for (uint32_t i = 0; i < made->getModifierInputCount(); i++) {
            EXPECT_EQ(made->setModifierInput(i, 0, 0), PE_NO_ERROR);
        }
        EXPECT_EQ(made->syncWritebackStreams(), PE_NO_ERROR);
        EXPECT_EQ(made->rebuild(), PE_NO_ERROR) << id;
        return made;
    }
    // One frame as the render queue runs it: prepare, process into the given buffers, finish.
    bool frame(PModifierNetworkInstance* in, std::vector<uint8_t>& vertices, std::vector<uint8_t>& indices) {
        vertices.assign(in->getVertexBytesNeeded() + 16, 0);
        const int64_t needed = in->getIndexCountNeeded();
        indices.assign((size_t)(needed < 0 ? -needed * 2 : needed * 4) + 16, 0);
        if (!in->updateForTraversal(++stamp, nullptr) ||
            !in->startProcessing(nullptr, vertices.data(), needed != 0 ? indices.data() : nullptr)) {
            return false;
        }
        if (pool != nullptr) {
            pool->kick();
        }
        while (!in->isProcessingFinished(nullptr)) {
        }
        return true;
    }
    static const float* dynamicData(const PModifierNetworkInstance* in) {
        return (const float*)in->getDynamicStreams().get(0)->getElementData();
    }
    void usePool(uint32_t workers, uint32_t capacity) {
        pool = PMemory::create<PThreadPoolQueued>(workers, capacity);
        ASSERT_EQ(pool->startThreads(WORK_AREA_SIZE, 1u << 20), PE_NO_ERROR);
        ASSERT_EQ(useModifierJobPool(pool), PE_NO_ERROR);
    }

    std::vector<PModifierNetworkInstance*> instances;
    PThreadPoolQueued* pool = nullptr;
    uint32_t stamp = 0;
};

// Whole granules from 32,768-byte chunks; a request beyond a chunk fails; neighbours given back merge.
TEST_F(ProcessTest, ContextArenaCutsAndMergesChunks) {
    PMNIContextArena& arena = getContextArena();
    EXPECT_EQ(arena.allocate(0), nullptr);
    EXPECT_EQ(arena.allocate(32769), nullptr) << "rounds to 32,896, beyond a chunk";
    void* whole = arena.allocate(32768);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ((uintptr_t)whole % 128, 0u);
    EXPECT_EQ(arena.getFreeBlockCount(), 0u) << "the fresh chunk is taken whole";
    void* a = arena.allocate(100);
    void* b = arena.allocate(200);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(arena.getChunkCount(), 2u);
    EXPECT_EQ((uint8_t*)b - (uint8_t*)a, 128) << "100 bytes take one granule";
    EXPECT_EQ(arena.getFreeBlockSize(0), 32768u - 128 - 256);
    arena.free(a, 100);
    EXPECT_EQ(arena.getFreeBlockCount(), 2u);
    arena.free(b, 200);
    ASSERT_EQ(arena.getFreeBlockCount(), 1u) << "a, b and the rest of the chunk merge";
    EXPECT_EQ(arena.getFreeBlockSize(0), 32768u);
    arena.free(whole, 32768);
    EXPECT_EQ(arena.getFreeBlockCount(), 2u) << "chunks never touch";
    int outside = 0;
    arena.free(&outside, 128);
    EXPECT_EQ(arena.getFreeBlockCount(), 2u) << "a block from elsewhere is ignored";
}

// 20 elements in chunks of 8 (a state slice eats the budget: the chunk computes to 0 and becomes 8) call the
// kernel with 8, 8, 4 at 0, 8, 16; a budget below the layout's fixed part is refused without running.
TEST_F(ProcessTest, StreamRunnerWorksInChunks) {
    DoubleModifier squeezed("Squeezed", VERTEX_TYPE, 0, 226000);
    PRenderDataSource* source = floatSource("twenty", 20);
    PModifierNetworkInstance* in = instance("chunks", source, network("squeezedNet", {&squeezed}), 0);
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(in, vertices, indices));
    ASSERT_EQ(streamCalls.size(), 3u);
    const uint32_t expected[3][2] = {{8, 0}, {8, 8}, {4, 16}};
    for (uint32_t c = 0; c < 3; c++) {
        EXPECT_EQ(streamCalls[c].count, expected[c][0]) << c;
        EXPECT_EQ(streamCalls[c].first, expected[c][1]) << c;
        EXPECT_EQ(streamCalls[c].input, (const float*)source->getStream(0)->getElementData() + expected[c][1]);
    }
    for (uint32_t i = 0; i < 20; i++) {
        EXPECT_EQ(dynamicData(in)[i], 2.0f * (float)(i + 1)) << i;
    }
    EXPECT_EQ(in->getLastElementCount(), 20u);

    DoubleModifier starved("Starved", VERTEX_TYPE, 0, 245000);
    PModifierNetworkInstance* refused = instance("refused", source, network("starvedNet", {&starved}), 0);
    PrintCapture capture;
    streamCalls.clear();
    EXPECT_FALSE(frame(refused, vertices, indices));
    EXPECT_TRUE(streamCalls.empty());
    EXPECT_TRUE(refused->isProcessingFinished(nullptr)) << "a refused context never keeps a finish waiting";
}

// An output both written back and drawn is computed once and copied; without outputs a process stores its
// completion at once and takes no context; a second process without finish reuses the context.
TEST_F(ProcessTest, SharedOutputsAndContextReuse) {
    DoubleModifier inPlace("InPlace", VERTEX_TYPE, 1);
    PRenderDataSource* source = floatSource("shared", 12);
    PModifierNetworkInstance* in = instance("both", source, network("inPlaceNet", {&inPlace}), 0);
    ASSERT_EQ(in->getWritebackStreams().getCount(), 1u);
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(in, vertices, indices));
    ASSERT_EQ(streamCalls.size(), 1u) << "one chunk, one call";
    const float* written = (const float*)source->getStream(0)->getElementData();
    EXPECT_EQ(streamCalls[0].output, written) << "the kernel writes over the source";
    for (uint32_t i = 0; i < 12; i++) {
        EXPECT_EQ(written[i], 2.0f * (float)(i + 1));
        EXPECT_EQ(dynamicData(in)[i], written[i]);
    }

    ASSERT_TRUE(processNetworkInstance(in, nullptr, nullptr, 0, nullptr));
    PModifierProcessContextHeader* held = in->getProcessContext();
    ASSERT_NE(held, nullptr);
    held->elementCount = 7;
    held->indexCount = 3;
    ASSERT_TRUE(processNetworkInstance(in, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(in->getProcessContext(), held);
    EXPECT_EQ(in->getLastElementCount(), 7u);
    EXPECT_EQ(in->getLastIndexCount(), 3u);
    EXPECT_TRUE(in->isProcessingFinished(nullptr));

    PModifierNetworkInstance* bare = make<PModifierNetworkInstance>("bare");
    instances.push_back(bare);
    uint32_t done = 0;
    EXPECT_TRUE(processNetworkInstance(bare, nullptr, &done, 5, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(bare->getProcessContext(), nullptr);
}

// A stream interleaved with another is gathered chunk by chunk; writing back onto one is refused.
TEST_F(ProcessTest, InterleavedSources) {
    PRenderDataSource* mixed = make<PRenderDataSource>("mixed");
    const PStreamTypeId pairs[2] = {{DATA_TYPE_FLOAT, VERTEX_TYPE}, {DATA_TYPE_FLOAT, NORMAL_TYPE}};
    ASSERT_EQ(mixed->createInterleavedStreams(2, pairs, 20), PE_NO_ERROR);
    float* data = (float*)mixed->getStream(0)->getDataBlock()->getData();
    for (uint32_t i = 0; i < 40; i++) {
        data[i] = (float)i;
    }
    DoubleModifier squeezed("SqueezedMixed", VERTEX_TYPE, 0, 226000);
    PModifierNetworkInstance* gathered = instance("gathered", mixed, network("gatherNet", {&squeezed}), 0);
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(gathered, vertices, indices));
    EXPECT_EQ(streamCalls.size(), 3u) << "chunks of 8";
    for (uint32_t i = 0; i < 20; i++) {
        EXPECT_EQ(dynamicData(gathered)[i], 2.0f * data[2 * i]) << i;
    }

    DoubleModifier inPlace("InPlaceMixed", VERTEX_TYPE, 1);
    PModifierNetworkInstance* refused = instance("writesBack", mixed, network("mixedNet", {&inPlace}), 0);
    PrintCapture capture;
    EXPECT_FALSE(frame(refused, vertices, indices));
    EXPECT_EQ(data[2], 2.0f) << "the source is untouched";
}

// Its input's bytes per element, as the kernel below reads them; the gathered bytes it saw, in order.
uint32_t gatherWidth = 0;
std::vector<uint8_t> gatheredBytes;

void recordingKernel(const void*, uint32_t count, const void* const* inputs, void* const* outputs,
                     const PModifierKernelContext*) {
    const uint8_t* in = (const uint8_t*)inputs[0];
    gatheredBytes.insert(gatheredBytes.end(), in, in + (size_t)count * gatherWidth);
    std::memset(outputs[0], 0, (size_t)count * sizeof(float));
}

// A reader of one input of the given type; its state squeezes the work budget into chunks of a few elements.
struct ReaderModifier : PEditableModifier {
    ReaderModifier(const char* name, uint32_t dataType) : PEditableModifier(nullptr, recordingKernel) {
        EXPECT_EQ(setName(name), PE_NO_ERROR);
        EXPECT_EQ(setInputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setInputStream(0, {VERTEX_TYPE, dataType, 0}), PE_NO_ERROR);
        EXPECT_EQ(setOutputCount(1), PE_NO_ERROR);
        EXPECT_EQ(setOutputStream(0, {VERTEX_TYPE, DATA_TYPE_FLOAT, 0}), PE_NO_ERROR);
        stateSize = 226000;
    }
};

// An interleaved input of every width the gather copies with a constant length, and of widths it copies
// otherwise, reaches the kernel as the dense run of its elements: each element's bytes whole and in order,
// nothing of the neighbouring stream, chunk after chunk.
TEST_F(ProcessTest, InterleavedSourcesOfEveryWidth) {
    struct Case {
        const char* name;
        uint32_t dataType;
        uint32_t bytes;
    };
    static const Case cases[] = {
        {"4 bytes", DATA_TYPE_FLOAT, 4},   {"8 bytes", DATA_TYPE_FLOAT2, 8},   {"12 bytes", DATA_TYPE_FLOAT3, 12},
        {"16 bytes", DATA_TYPE_FLOAT4, 16}, {"6 bytes", DATA_TYPE_SHORT3, 6}, {"48 bytes", DATA_TYPE_FLOAT3X4, 48},
    };
    constexpr uint32_t ELEMENTS = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("width") + std::to_string(c.bytes);
        PRenderDataSource* mixed = make<PRenderDataSource>(tag.c_str());
        const PStreamTypeId pairs[2] = {{c.dataType, VERTEX_TYPE}, {DATA_TYPE_FLOAT, NORMAL_TYPE}};
        ASSERT_EQ(mixed->createInterleavedStreams(2, pairs, ELEMENTS), PE_NO_ERROR);
        const PRenderStream* stream = mixed->getStream(0);
        const uint32_t stride = stream->getDataBlock()->getStream((uint32_t)stream->getSubStream())->stride;
        ASSERT_GT(stride, c.bytes) << "interleaved";
        uint8_t* data = stream->getElementData();
        for (uint32_t i = 0; i < (ELEMENTS - 1) * stride + c.bytes; i++) {
            data[i] = (uint8_t)(i * 7 + 1);
        }
        ReaderModifier reader((tag + "Reader").c_str(), c.dataType);
        PModifierNetworkInstance* in =
            instance((tag + "In").c_str(), mixed, network((tag + "Net").c_str(), {&reader}), 0);
        gatherWidth = c.bytes;
        gatheredBytes.clear();
        std::vector<uint8_t> vertices;
        std::vector<uint8_t> indices;
        ASSERT_TRUE(frame(in, vertices, indices));
        ASSERT_EQ(gatheredBytes.size(), (size_t)ELEMENTS * c.bytes);
        for (uint32_t e = 0; e < ELEMENTS; e++) {
            ASSERT_EQ(std::memcmp(gatheredBytes.data() + (size_t)e * c.bytes, data + (size_t)e * stride, c.bytes), 0)
                << "element " << e;
        }
    }
}

// A packet modifier that asks again twice runs three times per packet; the entry after it runs with each
// call's vertices; the index output and the packet inputs advance as they should.
TEST_F(ProcessTest, PacketRunnerRepeatsAndAdvances) {
    PacketModifier repeat("Repeat", repeatingKernel, repeatingSizes, VERTEX_TYPE, NORMAL_TYPE);
    DoubleModifier after("After", NORMAL_TYPE, 0);
    const uint32_t sizes[2] = {3, 4};
    PRenderDataSource* source = packetSource("packets", 7, sizes, 2);
    ASSERT_NE(source, nullptr);
    PModifierNetworkInstance* in = instance("repeat", source, network("repeatNet", {&repeat, &after}), 1);
    ASSERT_EQ(in->getPacketCount(), 2u);
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(in, vertices, indices));

    const float* data = (const float*)source->getStream(0)->getElementData();
    ASSERT_EQ(packetCalls.size(), 6u);
    const uint16_t* indexBase = (const uint16_t*)indices.data();
    uint32_t indexOffset = 0;
    for (uint32_t c = 0; c < 6; c++) {
        const uint32_t packet = c / 3;
        EXPECT_EQ(packetCalls[c].count, sizes[packet]) << c;
        EXPECT_EQ(packetCalls[c].first, c % 3) << "call number";
        EXPECT_EQ(packetCalls[c].input, data + 3 * packet) << "inputs advance once per packet";
        EXPECT_EQ(packetCalls[c].output, indexBase + indexOffset) << "by each call's indices";
        indexOffset += c % 3 + 1;
    }
    ASSERT_EQ(streamCalls.size(), 6u);
    uint32_t produced = 0;
    for (uint32_t c = 0; c < 6; c++) {
        EXPECT_EQ(streamCalls[c].count, c % 3 + 1);
        EXPECT_EQ(streamCalls[c].first, produced);
        produced += c % 3 + 1;
    }
    EXPECT_EQ(in->getLastElementCount(), 12u);
    EXPECT_EQ(in->getLastIndexCount(), 12u);
    for (uint32_t v = 0; v < 12; v++) {
        EXPECT_EQ(dynamicData(in)[v], 2.0f * (v < 6 ? data[0] : data[3])) << v;
    }
}

// A writeback stream modifier before the block over 50 elements in packets of 16, 16, 16 and 2 doubles every
// element exactly once, and the block passes them all on.
TEST_F(ProcessTest, PacketRunnerWritesBackEveryElementOnce) {
    DoubleModifier early("Early", VERTEX_TYPE, 1);
    PacketModifier pass("Pass", passKernel, packetSizes, VERTEX_TYPE, NORMAL_TYPE);
    const uint32_t sizes[4] = {16, 16, 16, 2};
    PRenderDataSource* source = packetSource("fifty", 50, sizes, 4);
    ASSERT_NE(source, nullptr);
    PModifierNetworkInstance* in = instance("early", source, network("earlyNet", {&early, &pass}), 1);
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(in, vertices, indices));
    const float* data = (const float*)source->getStream(0)->getElementData();
    for (uint32_t i = 0; i < 50; i++) {
        EXPECT_EQ(data[i], 2.0f * (float)(i + 1)) << i;
        EXPECT_EQ(dynamicData(in)[i], data[i]) << i;
    }
    ASSERT_EQ(streamCalls.size(), 4u);
    for (uint32_t p = 0, first = 0; p < 4; first += sizes[p], p++) {
        EXPECT_EQ(streamCalls[p].count, sizes[p]);
        EXPECT_EQ(streamCalls[p].first, first);
    }
    EXPECT_EQ(in->getLastElementCount(), 50u);
}

// A render interface with a packet output buffer, asked only with a descriptor: the constant blocks move past
// the bytes it reserves, the temporary buffer grows to the descriptor's sixth word plus 128, the plan keeps
// its words, and the finished packets are handed to its packet draw with the counts, inline and queued. A
// buffer that reserves more than the work budget is refused without running anything.
TEST_F(ProcessTest, PacketOutputBufferPath) {
    PacketModifier repeat("RepeatToBuffer", repeatingKernel, repeatingSizes, VERTEX_TYPE, NORMAL_TYPE);
    DoubleModifier after("AfterBuffer", NORMAL_TYPE, 0);
    const uint32_t sizes[2] = {3, 4};
    PRenderDataSource* source = packetSource("bufferPackets", 7, sizes, 2);
    ASSERT_NE(source, nullptr);
    PModifierNetworkInstance* in = instance("toBuffer", source, network("bufferNet", {&repeat, &after}), 1);
    PacketBufferInterface renderInterface;

    // The render queue's own process passes no descriptor: no buffer is asked for, nothing is submitted.
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(in, vertices, indices));
    const std::vector<float> reference(dynamicData(in), dynamicData(in) + 12);
    ASSERT_TRUE(in->updateForTraversal(++stamp, nullptr));
    ASSERT_TRUE(in->startProcessing(&renderInterface, vertices.data(), indices.data()));
    ASSERT_NE(in->getProcessContext(), nullptr);
    EXPECT_EQ(contextRecords(in->getProcessContext())[0].constantOffset, WORK_RESERVED_SIZE);
    ASSERT_TRUE(in->isProcessingFinished(nullptr));
    EXPECT_TRUE(renderInterface.submitted.empty());

    const uint32_t descriptor[6] = {11, 22, 33, 44, 55, 200};
    for (const uint32_t workers : {0u, 2u}) {
        SCOPED_TRACE(workers);
        if (workers != 0) {
            usePool(workers, 4);
        }
        renderInterface.submitted.clear();
        std::fill(vertices.begin(), vertices.end(), 0);
        uint32_t done = 0;
        ASSERT_TRUE(in->updateForTraversal(++stamp, nullptr));
        ASSERT_TRUE(processNetworkInstance(in, &renderInterface, &done, 9, descriptor));
        if (pool != nullptr) {
            pool->kick();
        }
        finishProcessing(in);
        EXPECT_EQ(done, 9u);

        PModifierProcessContextHeader* context = in->getProcessContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->elementCount, 12u);
        EXPECT_EQ(context->indexCount, 12u);
        EXPECT_EQ(contextRecords(context)[0].constantOffset, WORK_RESERVED_SIZE + 0x300);
        const PModifierPacketPlan* plan = (const PModifierPacketPlan*)contextPlan(context);
        const PModifierPlanPacketModifier* packetModifier = (const PModifierPlanPacketModifier*)(plan + 1);
        EXPECT_EQ(packetModifier->scratchOffset - plan->temporaryOffset, 336u) << "200 + 128, rounded to 16";
        EXPECT_EQ(plan->descriptorFirst, 11u);
        EXPECT_EQ(plan->descriptorSixth, 200u);
        EXPECT_EQ(plan->descriptorFourth, 44u);
        EXPECT_EQ(plan->descriptorFifth, 55u);
        EXPECT_EQ(plan->bufferData, (uint8_t*)renderInterface.buffer + 16);
        EXPECT_EQ(plan->bufferSecond, 0x300u);
        EXPECT_EQ(plan->bufferSpan, 0x800u + WORK_RESERVED_SIZE) << "its span plus where the groups end";

        ASSERT_EQ(renderInterface.submitted.size(), 1u);
        const std::vector<uintptr_t> expected = {(uintptr_t)indices.data(), 44, 55, 12, 12, 4, 2, 11};
        EXPECT_EQ(renderInterface.submitted[0], expected) << "index data, descriptor words 4 and 5, vertices, "
                                                             "indices, primitive, bytes per index, descriptor word 1";
        EXPECT_EQ(std::vector<float>(dynamicData(in), dynamicData(in) + 12), reference) << "the same vertices";
    }

    // Without a buffer on offer, a descriptor changes nothing and nothing is submitted.
    renderInterface.offered = false;
    renderInterface.submitted.clear();
    ASSERT_TRUE(in->updateForTraversal(++stamp, nullptr));
    ASSERT_TRUE(processNetworkInstance(in, &renderInterface, nullptr, 0, descriptor));
    pool->kick();
    finishProcessing(in);
    EXPECT_TRUE(renderInterface.submitted.empty());
    EXPECT_EQ(contextRecords(in->getProcessContext())[0].constantOffset, WORK_RESERVED_SIZE);

    renderInterface.offered = true;
    renderInterface.buffer[1] = WORK_BUDGET;
    PrintCapture capture;
    packetCalls.clear();
    ASSERT_TRUE(in->updateForTraversal(++stamp, nullptr));
    EXPECT_FALSE(processNetworkInstance(in, &renderInterface, nullptr, 0, descriptor));
    EXPECT_TRUE(in->isProcessingFinished(nullptr)) << "a refused context keeps no finish waiting";
    EXPECT_TRUE(packetCalls.empty());
    EXPECT_TRUE(renderInterface.submitted.empty());
}

// The same work on a queued pool of 0 (inline), 2 and 4 workers gives the same bytes; a finish on a job that
// was never kicked kicks it; a full pool list runs the context inline; an instance deleted with its job in
// flight waits for it, and so does giving up the pool.
TEST_F(ProcessTest, QueuedJobsMatchInlineWork) {
    DoubleModifier squeezed("Squeezed2", VERTEX_TYPE, 0, 226000);
    PRenderDataSource* source = floatSource("queuedSource", 100);
    PModifierNetwork* over = network("queuedNet", {&squeezed});
    PModifierNetworkInstance* in = instance("queued", source, over, 0);
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    ASSERT_TRUE(frame(in, vertices, indices));
    const std::vector<uint8_t> reference(vertices);

    for (uint32_t workers : {2u, 4u}) {
        usePool(workers, 4);
        ASSERT_TRUE(frame(in, vertices, indices));
        EXPECT_EQ(vertices, reference) << workers;
        // Never kicked: the finish kicks the pool's current list itself.
        ASSERT_TRUE(in->updateForTraversal(++stamp, nullptr));
        ASSERT_TRUE(in->startProcessing(nullptr, vertices.data(), nullptr));
        EXPECT_NE(in->getPendingJob(), nullptr);
        while (!in->isProcessingFinished(nullptr)) {
        }
        EXPECT_EQ(in->getPendingJob(), nullptr);
        (void)useModifierJobPool(nullptr);
        PMemory::destroy(pool);
        pool = nullptr;
    }

    usePool(2, 1);
    PModifierNetworkInstance* second = instance("second", floatSource("queued2", 100), over, 0);
    std::vector<uint8_t> secondVertices(second->getVertexBytesNeeded());
    ASSERT_TRUE(in->updateForTraversal(++stamp, nullptr));
    ASSERT_TRUE(second->updateForTraversal(stamp, nullptr));
    ASSERT_TRUE(in->startProcessing(nullptr, vertices.data(), nullptr));
    ASSERT_TRUE(second->startProcessing(nullptr, secondVertices.data(), nullptr));
    EXPECT_NE(in->getPendingJob(), nullptr);
    EXPECT_EQ(second->getPendingJob(), nullptr) << "the list was full: it ran inline";
    EXPECT_TRUE(second->isProcessingFinished(nullptr));
    pool->kick();
    // Deleted with its job submitted: the destructor finishes it first.
    instances.erase(instances.begin());
    delete in;
    EXPECT_EQ(std::memcmp(secondVertices.data(), reference.data(), 400), 0);

    // Giving the pool up runs what is still out; the instance's finish then has nothing to wait for.
    std::memset(secondVertices.data(), 0, secondVertices.size());
    ASSERT_TRUE(second->updateForTraversal(++stamp, nullptr));
    ASSERT_TRUE(second->startProcessing(nullptr, secondVertices.data(), nullptr));
    ASSERT_NE(second->getPendingJob(), nullptr);
    ASSERT_EQ(useModifierJobPool(nullptr), PE_NO_ERROR);
    EXPECT_TRUE(second->isProcessingFinished(nullptr));
    EXPECT_EQ(second->getPendingJob(), nullptr);
    EXPECT_EQ(std::memcmp(secondVertices.data(), reference.data(), 400), 0);
}

} // namespace VRDX::Testing
