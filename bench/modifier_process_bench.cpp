// Modifier network instances processed as the render queue does it (prepare on the main thread, process into
// a job, kick, finish), each figure the median of interleaved rounds against peers measured in the same
// rounds:
//   Frame: 40 skinned characters of 3,000 vertices through "skinTransformLight" (Skin, WorldScreenTransform,
//   BasicWorldLight): inline and on queued pools of 2, 4 and 8 workers, against a plain serial loop of the
//   same three kernels over the same data (blocks prepared once) and the bandwidth bound: the frame's 44
//   input bytes per vertex copied into an output buffer by as many cores as the row can use (one for the
//   inline row; for the worker rows the main thread and a helper a worker in equal slices, no more than the
//   processors the program may run on). Also the main thread's own CPU time
//   per frame (prepare, process, kick; the finish, in which it runs jobs beside the workers, left out).
//   Small instances: 300 instances of 64 vertices through "transformLight": the main thread's CPU time per
//   instance, inline and with 4 workers, against the serial loop of the same two kernels per instance.
//   Culling: CullTriUShortLSUntex over a packet of 32,640 vertices and 64,770 triangles, inside the view
//   and across a frustum plane: triangles per second, against a loop of the facing tests alone (cross
//   product, dot product, the kept indices written).
// Each figure is printed after the runs, in its unit and as a ratio to its best peer.

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PCullTriModifiers.h"
#include "engine/modifiers/PDynamicStream.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/math/PProjection.h"
#include "engine/scene/math/PRandom.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const uint32_t CHARACTERS = 40;
const uint32_t CHARACTER_VERTICES = 3000;
const uint32_t SMALL_INSTANCES = 300;
const uint32_t SMALL_VERTICES = 64;
const uint32_t INPUT_BYTES = 12 + 12 + 16 + 4; // per skinned vertex
const uint32_t ROUNDS = 31;

class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of every figure, by name, for the report after the runs.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> made;
    return made;
}

// Runs the named variants once per round, each round starting one variant later, and keeps each variant's
// median seconds under its name (and the medians of any extra figure a variant adds to its samples).
struct Rounds {
    struct Variant {
        std::string name;
        std::function<void(std::map<std::string, std::vector<double>>&)> run;
    };

    void run(const std::vector<Variant>& variants) {
        std::map<std::string, std::vector<double>> samples;
        for (uint32_t round = 0; round < ROUNDS; round++) {
            for (size_t v = 0; v < variants.size(); v++) {
                variants[(v + round) % variants.size()].run(samples);
            }
        }
        for (const auto& [name, values] : samples) {
            figures()[name] = median(values);
        }
    }
};

// The copy bound of several cores: copy() splits the bytes into one slice per core; the calling thread copies
// the first and helper threads, parked on an atomic between calls, the others; it returns when all are done.
class ParallelCopy {
public:
    explicit ParallelCopy(uint32_t cores) {
        for (uint32_t h = 1; h < cores; h++) {
            helpers.emplace_back([this, h] { help(h); });
        }
    }
    ~ParallelCopy() {
        stop.store(true);
        generation.fetch_add(1);
        generation.notify_all();
        for (std::thread& helper : helpers) {
            helper.join();
        }
    }

    void copy(uint8_t* to, const uint8_t* from, size_t bytes) {
        out = to;
        in = from;
        size = bytes;
        done.store(0);
        generation.fetch_add(1);
        generation.notify_all();
        copySlice(0);
        for (size_t finished = done.load(); finished != helpers.size(); finished = done.load()) {
            done.wait(finished);
        }
    }

private:
    void copySlice(uint32_t slice) {
        const uint32_t cores = (uint32_t)helpers.size() + 1;
        const size_t begin = size * slice / cores & ~(size_t)63;
        const size_t end = slice + 1 == cores ? size : size * (slice + 1) / cores & ~(size_t)63;
        std::memcpy(out + begin, in + begin, end - begin);
    }
    void help(uint32_t slice) {
        uint32_t seen = 0;
        for (;;) {
            generation.wait(seen);
            seen = generation.load();
            if (stop.load()) {
                return;
            }
            copySlice(slice);
            done.fetch_add(1);
            done.notify_one();
        }
    }

    std::vector<std::thread> helpers;
    std::atomic<uint32_t> generation{0};
    std::atomic<size_t> done{0};
    std::atomic<bool> stop{false};
    uint8_t* out = nullptr;
    const uint8_t* in = nullptr;
    size_t size = 0;
};

// The cores of a worker row's copy bound: the main thread and its workers, no more than the processors the
// program may run on.
uint32_t boundCores(uint32_t workers) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const uint32_t available = sched_getaffinity(0, sizeof(set), &set) == 0 ? (uint32_t)CPU_COUNT(&set) : 1u;
    return std::min(workers + 1, std::max(available, 1u));
}

// The engine, the scene the instances are drawn in, and queued pools of 2, 4 and 8 workers.
struct Fixture {
    Fixture() {
        PPrintfCallback::setCallback(&silence);
        engine.setWorkerCount(0);
        Bench::mustSucceed(engine.start());
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase("bench.vrdx", "file:.", &result);
        Bench::mustSucceed(result);
        database = PLinkResolver::findDatabase(id);
        root = make<PRootNode>("root");
        Bench::mustSucceed(database->addScene(root));
        camera = make<PCameraNode>("camera");
        camera->setLocalMatrix(placed(0.0f, 1.0f, 30.0f));
        Bench::mustSucceed(root->appendChild(camera));
        camera->updateWorldMatrix();
        camera->updateViewMatrices();
        for (uint32_t workers : {2u, 4u, 8u}) {
            PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(workers, 512u);
            Bench::mustSucceed(pool->startThreads(WORK_AREA_SIZE, 1u << 20));
            pools[workers] = pool;
        }
        seedRandom(7);
    }

    template <typename T> T* make(const std::string& id) {
        PResult result = PE_NO_ERROR;
        T* object = database->createObject<T>(id.c_str(), &result);
        Bench::mustSucceed(result);
        return object;
    }

    static PMatrix4 placed(float x, float y, float z) {
        PTransform3 transform = PTransform3::identity();
        transform.col[3] = PVector3(x, y, z);
        return PMatrix4::fromTransform3(transform);
    }

    // A mesh of dense streams of those render and data types, random values (weights summing to 1, joint
    // indices below 60).
    PRenderDataSource* mesh(const std::string& id, uint32_t vertices,
                            const std::vector<std::pair<const PRenderDataType*, uint32_t>>& streams) {
        PRenderDataSource* source = make<PRenderDataSource>(id);
        Bench::mustSucceed(source->createStreams((uint32_t)streams.size(), false));
        for (uint32_t s = 0; s < streams.size(); s++) {
            PRenderStream* stream = source->getStream(s);
            Bench::mustSucceed(stream->getDataBlock()->initialiseSingleStream(
                vertices, getDataTypeInfo(streams[s].second), streams[s].first));
            if (streams[s].second == DATA_TYPE_UCHAR4) {
                uint8_t* data = stream->getElementData();
                for (uint32_t i = 0; i < 4 * vertices; i++) {
                    data[i] = (uint8_t)randomInt(60, 0);
                }
            } else if (streams[s].first == &PRenderDataType::skinWeights) {
                float* data = (float*)stream->getElementData();
                for (uint32_t i = 0; i < vertices; i++) {
                    const float a = randomFloat(1.0f), b = randomFloat(1.0f - a), c = randomFloat(1.0f - a - b);
                    const float w[4] = {a, b, c, 1.0f - a - b - c};
                    std::memcpy(data + 4 * i, w, sizeof w);
                }
            } else {
                float* data = (float*)stream->getElementData();
                const uint32_t floats = vertices * getDataTypeInfo(streams[s].second)->componentCount;
                for (uint32_t i = 0; i < floats; i++) {
                    data[i] = randomBetween(-1.0f, 1.0f);
                }
            }
        }
        return source;
    }

    // An instance of the built-in network over the mesh on a render node at x, its outputs in dynamic
    // streams; built.
    PModifierNetworkInstance* instance(const std::string& id, PRenderDataSource* source, PModifierNetwork* network,
                                       const std::vector<uint32_t>& outputs, float x) {
        PRenderNode* node = make<PRenderNode>(id + "Node");
        node->setLocalMatrix(placed(x, 0.0f, 0.0f));
        node->setBounds(PVector3(-1.0f), PVector3(1.0f));
        Bench::mustSucceed(root->appendChild(node));
        node->updateWorldMatrix();
        PResult result = PE_NO_ERROR;
        PModifierNetworkInstance* made = Extra::createModifierNetworkInstanceChild(node, id.c_str(), &result);
        Bench::mustSucceed(result);
        Bench::mustSucceed(made->addSource(source, PLinkHandler::getDefault()));
        Bench::mustSucceed(made->setNetwork(network, true));
        Bench::mustSucceed(made->setDynamicStreamCount((uint32_t)outputs.size(), true));
        for (uint32_t d = 0; d < outputs.size(); d++) {
            Bench::mustSucceed(made->setDynamicStreamOutput(d, outputs[d]));
        }
        // Each network input from the mesh's stream of its render type.
        for (uint32_t k = 0; k < made->getModifierInputCount(); k++) {
            int32_t stream = -1;
            for (uint32_t s = 0; s < source->getStreamCount() && stream < 0; s++) {
                if (source->getStream(s)->getRenderType() == network->getNetworkInput(k)->renderDataType) {
                    stream = (int32_t)s;
                }
            }
            Bench::mustSucceed(stream >= 0);
            Bench::mustSucceed(made->setModifierInput(k, 0, stream));
        }
        Bench::mustSucceed(made->rebuild());
        return made;
    }

    void usePool(uint32_t workers) {
        Bench::mustSucceed(useModifierJobPool(workers == 0 ? nullptr : pools.at(workers)));
    }

    // One frame of the instances as the render queue runs it, into one buffer: prepare and process each,
    // kick, finish each. Returns the main thread's CPU seconds for prepare, process and kick (the finish,
    // which runs jobs beside the workers, left out).
    double frame(const std::vector<PModifierNetworkInstance*>& instances, std::vector<uint8_t>& buffer) {
        Bench::mustSucceed(PScratchAllocator::get().newFrame());
        stamp++;
        const double start = threadSeconds();
        uint8_t* place = buffer.data();
        for (PModifierNetworkInstance* instance : instances) {
            Bench::mustSucceed(instance->updateForTraversal(stamp, camera));
            Bench::mustSucceed(instance->startProcessing(nullptr, place, nullptr));
            place += instance->getVertexBytesNeeded();
        }
        PThreadPoolQueued* pool = getModifierJobPool();
        if (pool != nullptr) {
            pool->kick();
        }
        const double spent = threadSeconds() - start;
        // The finish as the render queue's wait asks for it: the first instance's finish runs jobs of the
        // kicked list on this thread beside the workers until none is left, then waits for the last ones.
        for (PModifierNetworkInstance* instance : instances) {
            Bench::mustSucceed(instance->isProcessingFinished(nullptr));
        }
        return spent;
    }

    Silence silence;
    PEngineRuntime engine;
    PDatabase* database = nullptr;
    PRootNode* root = nullptr;
    PCameraNode* camera = nullptr;
    std::map<uint32_t, PThreadPoolQueued*> pools;
    uint32_t stamp = 0;
};

Fixture& fixture() {
    static Fixture* made = new Fixture(); // lives for the program: the engine's statics outlast main
    return *made;
}

// The blocks an instance's entries prepare for the camera, kept: the serial loops run the kernels on them.
std::vector<std::vector<uint8_t>> preparedBlocks(Fixture& f, PModifierNetworkInstance* instance) {
    Bench::mustSucceed(PScratchAllocator::get().newFrame());
    std::vector<std::vector<uint8_t>> blocks;
    const PModifierNetwork* network = instance->getNetwork();
    for (uint32_t e = 0; e < network->getModifierCount(); e++) {
        uint32_t size = e;
        const uint8_t* block =
            (const uint8_t*)network->getModifier(e)->getPrepare()(++f.stamp, instance, f.camera, &size);
        Bench::mustSucceed(block != nullptr);
        blocks.emplace_back(block, block + size);
    }
    return blocks;
}

const float* streamData(PRenderDataSource* source, uint32_t s) {
    return (const float*)source->getStream(s)->getElementData();
}

// ---------------------------------------------------------------------------------------------------------
// 40 skinned characters

struct Characters {
    explicit Characters(Fixture& f) {
        PModifierNetwork* network = PModifierNetwork::getBuiltInNetwork(4);
        Bench::mustSucceed(network != nullptr && std::strcmp(network->getID(), "skinTransformLight") == 0);
        for (uint32_t c = 0; c < CHARACTERS; c++) {
            PRenderDataSource* source =
                f.mesh(join("body", c), CHARACTER_VERTICES,
                       {{&PRenderDataType::skinnableVertex, DATA_TYPE_FLOAT3},
                        {&PRenderDataType::skinnableNormal, DATA_TYPE_FLOAT3},
                        {&PRenderDataType::skinWeights, DATA_TYPE_FLOAT4},
                        {&PRenderDataType::skinIndices, DATA_TYPE_UCHAR4}});
            sources.push_back(source);
            // Outputs: 0 world vertex, 1 world normal (Skin), 2 screen vertex, 3 colour.
            instances.push_back(f.instance(join("character", c), source, network, {2, 3},
                                           (float)c - 20.0f));
            bytes += instances.back()->getVertexBytesNeeded();
        }
        buffer.assign(bytes, 0);
        blocks = preparedBlocks(f, instances[0]);
        world.resize(3 * CHARACTER_VERTICES);
        normals.resize(3 * CHARACTER_VERTICES);
        serialOut.resize((size_t)CHARACTERS * CHARACTER_VERTICES * 8);
        copyIn.resize((size_t)CHARACTERS * CHARACTER_VERTICES * INPUT_BYTES);
        copyOut.resize(copyIn.size());
    }

    // The same kernels as plain calls over each character's whole mesh.
    void serialFrame() {
        const PModifierNetwork* network = instances[0]->getNetwork();
        const PModifierKernel skin = network->getModifier(0)->getKernel();
        const PModifierKernel screen = network->getModifier(1)->getKernel();
        const PModifierKernel light = network->getModifier(2)->getKernel();
        const PModifierKernelContext context = {nullptr, 0};
        for (uint32_t c = 0; c < CHARACTERS; c++) {
            PRenderDataSource* source = sources[c];
            float* screenOut = serialOut.data() + (size_t)c * CHARACTER_VERTICES * 8;
            float* colourOut = screenOut + 4 * CHARACTER_VERTICES;
            const void* skinIn[4] = {streamData(source, 0), streamData(source, 1), streamData(source, 2),
                                     streamData(source, 3)};
            void* skinOut[2] = {world.data(), normals.data()};
            skin(blocks[0].data(), CHARACTER_VERTICES, skinIn, skinOut, &context);
            const void* screenIn[1] = {world.data()};
            void* screenOutputs[1] = {screenOut};
            screen(blocks[1].data(), CHARACTER_VERTICES, screenIn, screenOutputs, &context);
            const void* lightIn[2] = {world.data(), normals.data()};
            void* lightOut[1] = {colourOut};
            light(blocks[2].data(), CHARACTER_VERTICES, lightIn, lightOut, &context);
        }
        benchmark::DoNotOptimize(serialOut.data());
    }

    std::vector<PRenderDataSource*> sources;
    std::vector<PModifierNetworkInstance*> instances;
    std::vector<std::vector<uint8_t>> blocks;
    size_t bytes = 0;
    std::vector<uint8_t> buffer;
    std::vector<float> world, normals, serialOut;
    std::vector<uint8_t> copyIn, copyOut;
};

void runSkinnedFrame() {
    Fixture& f = fixture();
    static Characters* characters = new Characters(f);
    Characters& c = *characters;
    std::vector<Rounds::Variant> variants;
    for (const uint32_t workers : {0u, 2u, 4u, 8u}) {
        const std::string name = workers == 0 ? "frame inline" : join("frame ", workers, " workers");
        variants.push_back({name, [&f, &c, workers, name](std::map<std::string, std::vector<double>>& samples) {
                                f.usePool(workers);
                                const Clock::time_point start = Clock::now();
                                const double mainThread = f.frame(c.instances, c.buffer);
                                samples[name].push_back(since(start));
                                samples[name + " (main thread)"].push_back(mainThread);
                            }});
    }
    variants.push_back({"frame serial kernels", [&c](std::map<std::string, std::vector<double>>& samples) {
                            const Clock::time_point start = Clock::now();
                            c.serialFrame();
                            samples["frame serial kernels"].push_back(since(start));
                        }});
    variants.push_back({"frame bandwidth bound", [&c](std::map<std::string, std::vector<double>>& samples) {
                            const Clock::time_point start = Clock::now();
                            std::memcpy(c.copyOut.data(), c.copyIn.data(), c.copyIn.size());
                            benchmark::DoNotOptimize(c.copyOut.data());
                            samples["frame bandwidth bound"].push_back(since(start));
                        }});
    // The worker rows' bound: the main thread and one helper a worker.
    std::vector<std::unique_ptr<ParallelCopy>> copiers;
    for (const uint32_t workers : {2u, 4u, 8u}) {
        copiers.push_back(std::make_unique<ParallelCopy>(boundCores(workers)));
        ParallelCopy* copier = copiers.back().get();
        const std::string name = join("frame bandwidth bound, ", boundCores(workers), " cores");
        variants.push_back({name, [&c, copier, name](std::map<std::string, std::vector<double>>& samples) {
                                const Clock::time_point start = Clock::now();
                                copier->copy(c.copyOut.data(), c.copyIn.data(), c.copyIn.size());
                                benchmark::DoNotOptimize(c.copyOut.data());
                                samples[name].push_back(since(start));
                            }});
    }
    Rounds().run(variants);
    f.usePool(0);
}

// ---------------------------------------------------------------------------------------------------------
// 300 small instances

struct SmallInstances {
    explicit SmallInstances(Fixture& f) {
        PModifierNetwork* network = PModifierNetwork::getBuiltInNetwork(1);
        Bench::mustSucceed(network != nullptr && std::strcmp(network->getID(), "transformLight") == 0);
        for (uint32_t i = 0; i < SMALL_INSTANCES; i++) {
            PRenderDataSource* source = f.mesh(join("small", i), SMALL_VERTICES,
                                               {{&PRenderDataType::vertex, DATA_TYPE_FLOAT3},
                                                {&PRenderDataType::normal, DATA_TYPE_FLOAT3}});
            sources.push_back(source);
            // Outputs: 0 screen vertex, 1 colour.
            instances.push_back(f.instance(join("smallInstance", i), source, network, {0, 1},
                                           (float)(i % 30) - 15.0f));
            bytes += instances.back()->getVertexBytesNeeded();
        }
        buffer.assign(bytes, 0);
        blocks = preparedBlocks(f, instances[0]);
        serialOut.resize((size_t)SMALL_INSTANCES * SMALL_VERTICES * 8);
    }

    void serialFrame() {
        const PModifierNetwork* network = instances[0]->getNetwork();
        const PModifierKernel screen = network->getModifier(0)->getKernel();
        const PModifierKernel light = network->getModifier(1)->getKernel();
        const PModifierKernelContext context = {nullptr, 0};
        for (uint32_t i = 0; i < SMALL_INSTANCES; i++) {
            float* screenOut = serialOut.data() + (size_t)i * SMALL_VERTICES * 8;
            const void* screenIn[1] = {streamData(sources[i], 0)};
            void* screenOutputs[1] = {screenOut};
            screen(blocks[0].data(), SMALL_VERTICES, screenIn, screenOutputs, &context);
            const void* lightIn[2] = {streamData(sources[i], 0), streamData(sources[i], 1)};
            void* lightOut[1] = {screenOut + 4 * SMALL_VERTICES};
            light(blocks[1].data(), SMALL_VERTICES, lightIn, lightOut, &context);
        }
        benchmark::DoNotOptimize(serialOut.data());
    }

    std::vector<PRenderDataSource*> sources;
    std::vector<PModifierNetworkInstance*> instances;
    std::vector<std::vector<uint8_t>> blocks;
    size_t bytes = 0;
    std::vector<uint8_t> buffer;
    std::vector<float> serialOut;
};

void runSmallInstances() {
    Fixture& f = fixture();
    static SmallInstances* small = new SmallInstances(f);
    SmallInstances& s = *small;
    std::vector<Rounds::Variant> variants;
    for (const uint32_t workers : {0u, 4u}) {
        const std::string name =
            workers == 0 ? "small instance inline" : join("small instance ", workers, " workers");
        variants.push_back({name, [&f, &s, workers, name](std::map<std::string, std::vector<double>>& samples) {
                                f.usePool(workers);
                                samples[name].push_back(f.frame(s.instances, s.buffer) / SMALL_INSTANCES);
                            }});
    }
    variants.push_back({"small instance serial kernels", [&s](std::map<std::string, std::vector<double>>& samples) {
                            const double start = threadSeconds();
                            s.serialFrame();
                            samples["small instance serial kernels"].push_back((threadSeconds() - start) /
                                                                               SMALL_INSTANCES);
                        }});
    Rounds().run(variants);
    f.usePool(0);
}

// ---------------------------------------------------------------------------------------------------------
// Triangle culling

struct CullPacket {
    static constexpr uint32_t RINGS = 128; // from pole to pole
    static constexpr uint32_t SLICES = 255;

    CullPacket() {
        for (uint32_t r = 0; r < RINGS; r++) {
            const double theta = 3.14159265358979 * (double)r / (RINGS - 1);
            for (uint32_t j = 0; j < SLICES; j++) {
                const double phi = 2.0 * 3.14159265358979 * (double)j / SLICES;
                const float p[3] = {(float)(std::sin(theta) * std::cos(phi)),
                                    (float)(std::sin(theta) * std::sin(phi)), (float)std::cos(theta)};
                positions.insert(positions.end(), p, p + 3);
            }
        }
        for (uint32_t r = 0; r + 1 < RINGS; r++) {
            for (uint32_t j = 0; j < SLICES; j++) {
                const uint16_t a = (uint16_t)(r * SLICES + j);
                const uint16_t b = (uint16_t)(r * SLICES + (j + 1) % SLICES);
                const uint16_t quad[6] = {a, (uint16_t)(a + SLICES), (uint16_t)(b + SLICES),
                                          a, (uint16_t)(b + SLICES), b};
                indices.insert(indices.end(), quad, quad + 6);
            }
        }
        vertexCount = (uint32_t)(positions.size() / 3);
        outPositions.resize(positions.size());
        outNormals.resize(positions.size());
        outIndices.resize(indices.size());
        temporary.resize(2 * (size_t)vertexCount);
        // Seen from (0, 0, 4): the sphere at the origin lies inside the view; at x = 1.9 it crosses the
        // right plane.
        const PMatrix4 projection = perspectiveMatrix(45.0f * 0.017453292f, 4.0f / 3.0f, 0.1f, 100.0f);
        const PMatrix4 cameraWorld = Fixture::placed(0.0f, 0.0f, 4.0f);
        const PMatrix4 view = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(cameraWorld));
        const PMatrix4 viewProjection = PMatrix4::multiply(projection, view);
        for (const float x : {0.0f, 1.9f}) {
            const PMatrix4 world = Fixture::placed(x, 0.0f, 0.0f);
            const PMatrix4 inverse = PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(world));
            PCullTriBlock block;
            buildCullTriBlock(&block, viewProjection, cameraWorld, world, inverse, PVector3(-1.0f), PVector3(1.0f),
                              false);
            blocks.push_back(block);
        }
    }

    uint64_t cull(const PCullTriBlock& block) {
        const PModifier* modifier = PModifier::findModifier("CullTriUShortLSUntex");
        const uint32_t counts[3] = {vertexCount, vertexCount, (uint32_t)indices.size()};
        const void* inputs[3] = {positions.data(), positions.data(), indices.data()};
        void* outputs[3] = {outPositions.data(), outNormals.data(), outIndices.data()};
        const PModifierPacketContext context = {nullptr, temporary.data(), nullptr, 0, 0};
        return modifier->getPacketKernel()(&block, counts, inputs, outputs, &context);
    }

    // The facing test alone: the eye in the vertices' space, one cross and one dot product per triangle,
    // the kept triangles' indices written.
    uint32_t facingOnly(const PCullTriBlock& block) {
        const float* m = block.matrix;
        const float* c = block.camera;
        float eye[3];
        for (uint32_t r = 0; r < 3; r++) {
            eye[r] = m[r] * c[0] + m[4 + r] * c[1] + m[8 + r] * c[2] + m[12 + r] * c[3];
        }
        uint32_t kept = 0;
        const float* p = positions.data();
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const float* a = p + 3 * indices[t];
            const float* b = p + 3 * indices[t + 1];
            const float* cc = p + 3 * indices[t + 2];
            const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const float v[3] = {cc[0] - b[0], cc[1] - b[1], cc[2] - b[2]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            if ((a[0] - eye[0]) * n[0] + (a[1] - eye[1]) * n[1] + (a[2] - eye[2]) * n[2] >= 0.0f) {
                outIndices[kept++] = indices[t];
                outIndices[kept++] = indices[t + 1];
                outIndices[kept++] = indices[t + 2];
            }
        }
        return kept;
    }

    std::vector<float> positions;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    std::vector<float> outPositions, outNormals;
    std::vector<uint16_t> outIndices;
    std::vector<uint16_t> temporary;
    std::vector<PCullTriBlock> blocks; // inside the view, across the right plane
};

void runCullTri() {
    fixture();
    static CullPacket* packet = new CullPacket();
    CullPacket& p = *packet;
    std::vector<Rounds::Variant> variants;
    const char* const where[2] = {"inside", "across a plane"};
    for (uint32_t b = 0; b < 2; b++) {
        const std::string name = std::string("cull ") + where[b];
        variants.push_back({name, [&p, b, name](std::map<std::string, std::vector<double>>& samples) {
                                const Clock::time_point start = Clock::now();
                                benchmark::DoNotOptimize(p.cull(p.blocks[b]));
                                samples[name].push_back(since(start));
                            }});
    }
    variants.push_back({"facing tests alone", [&p](std::map<std::string, std::vector<double>>& samples) {
                            const Clock::time_point start = Clock::now();
                            benchmark::DoNotOptimize(p.facingOnly(p.blocks[0]));
                            samples["facing tests alone"].push_back(since(start));
                        }});
    Rounds().run(variants);
}

void printRatio(const char* figure, const char* unit, double scale, const std::vector<std::string>& peers) {
    const auto& all = figures();
    if (all.count(figure) == 0) {
        return;
    }
    const std::string* best = nullptr;
    for (const std::string& peer : peers) {
        if (all.count(peer) != 0 && (best == nullptr || all.at(peer) < all.at(*best))) {
            best = &peer;
        }
    }
    std::printf("%s: %.3f %s", figure, all.at(figure) * scale, unit);
    if (best != nullptr && all.at(*best) > 0.0) {
        std::printf(", %.2f x %s (%.3f %s)", all.at(figure) / all.at(*best), best->c_str(), all.at(*best) * scale,
                    unit);
    }
    std::printf(" [load %.2f]", Bench::Rounds::loadAverage());
    std::printf("\n");
}

} // namespace

int main() {
    runSkinnedFrame();
    runSmallInstances();
    runCullTri();
    std::printf("Medians of %u interleaved rounds:\n", ROUNDS);
    for (const uint32_t workers : {0u, 2u, 4u, 8u}) {
        const std::string figure = workers == 0 ? "frame inline" : join("frame ", workers, " workers");
        const std::string bound =
            workers == 0 ? "frame bandwidth bound" : join("frame bandwidth bound, ", boundCores(workers), " cores");
        printRatio(figure.c_str(), "ms per frame", 1e3, {"frame serial kernels"});
        printRatio(figure.c_str(), "ms per frame", 1e3, {bound});
    }
    for (const char* figure : {"frame inline (main thread)", "frame 2 workers (main thread)",
                               "frame 4 workers (main thread)", "frame 8 workers (main thread)"}) {
        printRatio(figure, "ms per frame", 1e3, {"frame serial kernels"});
    }
    for (const char* figure : {"small instance inline", "small instance 4 workers"}) {
        printRatio(figure, "us per instance on the main thread", 1e6, {"small instance serial kernels"});
    }
    const double triangles = (double)(CullPacket::RINGS - 1) * CullPacket::SLICES * 2;
    for (const char* figure : {"cull inside", "cull across a plane"}) {
        if (figures().count(figure) != 0 && figures().at(figure) > 0.0) {
            std::printf("%s: %.1f M triangles/s", figure, triangles / figures().at(figure) * 1e-6);
            if (figures().count("facing tests alone") != 0) {
                std::printf(", %.2f x the time of the facing tests alone (%.1f M triangles/s)",
                            figures().at(figure) / figures().at("facing tests alone"),
                            triangles / figures().at("facing tests alone") * 1e-6);
            }
            std::printf("\n");
        }
    }
    return 0;
}
