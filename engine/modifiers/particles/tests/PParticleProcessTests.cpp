// A particle network processed as the render queue runs it: the test particle modifier writes its seven streams
// back and the quad kernel turns the living particles into quads, packet by packet. The same frames give the
// same particles, quads and bounds inline and on four workers; the instance saves and loads back; a reset
// kills every particle.

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierProcess.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/tests/ParticleTest.h"
#include "engine/modifiers/particles/tests/TestParticles.h"

namespace VRDX::Testing {

namespace {

using Instance = PParticleModifierNetworkInstance;

// What one run leaves: the seven written-back streams, the quads of the last frame and the vertex counts.
struct Frames {
    std::vector<uint8_t> streams;
    std::vector<uint8_t> quads;
    std::vector<uint32_t> vertexCounts;
    float bounds[6] = {};
};

} // namespace

class ParticleProcessTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        PParticleModifierMixin::add(&testParticles);
        ASSERT_EQ(initializeModifierProcessStatics(), PE_NO_ERROR);
    }
    void TearDown() override {
        for (Instance* instance : instances) {
            delete instance;
        }
        (void)useModifierJobPool(nullptr);
        PMemory::destroy(pool);
        (void)terminateModifierProcessStatics();
        PParticleModifierMixin::remove(&testParticles);
    }

    // The emitter's network: the particle modifier, then the quad kernel fed by it.
    PModifierNetwork* emitterNetwork(const char* id) {
        PModifierNetwork* network = PModifierNetwork::create(database, id, nullptr);
        EXPECT_EQ(network->setModifierCount(2), PE_NO_ERROR);
        EXPECT_EQ(network->setModifier(0, &testParticles), PE_NO_ERROR);
        EXPECT_EQ(network->setModifier(1, &PParticleKernels::rotatedQuadExplode), PE_NO_ERROR);
        for (const PRenderDataType* type : {&PS::position, &PS::screenSpaceAngle, &PS::size, &PS::lifetime, &PS::color}) {
            EXPECT_EQ(network->connectByRenderType(1, 0, type), PE_NO_ERROR) << type->getName();
        }
        EXPECT_EQ(network->build(), PE_NO_ERROR);
        return network;
    }
    // 50 particles in packets of 16; the quads' three streams are the instance's dynamic streams.
    Instance* emitter(const std::string& id, float rate) {
        Instance* instance = make<Instance>(id.c_str());
        instances.push_back(instance);
        PRenderDataSource* source = makeParticleSource(database, (id + "Source").c_str(), 50, 16);
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(source->getPacketCount(), 4u);
        EXPECT_EQ(instance->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(instance->setIndexSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(instance->setNetwork(emitterNetwork((id + "Network").c_str()), true), PE_NO_ERROR);
        EXPECT_EQ(instance->setDynamicStreamCount(3, true), PE_NO_ERROR);
        for (uint32_t d = 0; d < 3; d++) {
            EXPECT_EQ(instance->setDynamicStreamOutput(d, 7 + d), PE_NO_ERROR);
        }
        for (uint32_t i = 0; i < 7; i++) {
            EXPECT_EQ(instance->setModifierInput(i, 0, (int32_t)i), PE_NO_ERROR);
        }
        EXPECT_EQ(instance->syncWritebackStreams(), PE_NO_ERROR);
        EXPECT_EQ(instance->rebuild(), PE_NO_ERROR);
        PResult result = PE_NO_ERROR;
        PParticleModifierBehavior* behavior =
            PParticleModifierBehavior::createFromModifier(database, "Behavior", &testParticles, &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        (void)behavior->setEmissionRate(rate);
        EXPECT_EQ(instance->setBehavior(behavior), PE_NO_ERROR);
        return instance;
    }
    // One frame at the clock's time: prepare, process into fresh buffers, kick, finish.
    uint32_t frame(Instance* instance, float time, std::vector<uint8_t>* quads) {
        testParticleClock = time;
        (void)PScratchAllocator::get().newFrame();
        quads->assign(instance->getVertexBytesNeeded() + 16, 0);
        std::vector<uint8_t> indices(16, 0);
        EXPECT_TRUE(instance->updateForTraversal(++stamp, nullptr));
        EXPECT_TRUE(instance->startProcessing(nullptr, quads->data(), indices.data()));
        if (pool != nullptr) {
            pool->kick();
        }
        while (!instance->isProcessingFinished(nullptr)) {
        }
        return instance->getLastElementCount();
    }
    Frames run(Instance* instance) {
        Frames out;
        for (uint32_t f = 0; f < 8; f++) {
            out.vertexCounts.push_back(frame(instance, 1.0f + 0.25f * (float)f, &out.quads));
        }
        out.quads.resize(out.vertexCounts.back() * (12 + 16 + 8) + 1024);
        const PRenderDataSource* source = instance->getSource(0);
        for (uint32_t s = 0; s < 7; s++) {
            const PDataBlock* block = source->getStream(s)->getDataBlock();
            out.streams.insert(out.streams.end(), block->getData(), block->getData() + block->getSize());
        }
        const PVector3* bounds = instance->getPositionBounds();
        EXPECT_NE(bounds, nullptr);
        if (bounds != nullptr) {
            const float corners[6] = {bounds[0].x, bounds[0].y, bounds[0].z, bounds[1].x, bounds[1].y, bounds[1].z};
            std::memcpy(out.bounds, corners, sizeof corners);
        }
        return out;
    }
    void usePool(uint32_t workers) {
        pool = PMemory::create<PThreadPoolQueued>(workers, 64);
        ASSERT_EQ(pool->startThreads(WORK_AREA_SIZE, 1u << 20), PE_NO_ERROR);
        ASSERT_EQ(useModifierJobPool(pool), PE_NO_ERROR);
    }

    std::vector<Instance*> instances;
    PThreadPoolQueued* pool = nullptr;
    uint32_t stamp = 0;
};

// Rate 40 at a quarter second a frame emits ten particles a frame; each lives a second. Inline and on four
// workers the particles, the quads (four vertices per living particle) and the bounds agree.
TEST_F(ParticleProcessTest, SameParticlesInlineAndOnWorkers) {
    Instance* inlineEmitter = emitter("inline", 40.0f);
    const Frames alone = run(inlineEmitter);
    EXPECT_EQ(alone.vertexCounts,
              (std::vector<uint32_t>{0, 40, 80, 120, 160, 160, 160, 160}))
        << "nothing on the first frame (never stepped), then ten a frame until the oldest die";
    // The living particles as the source holds them: the quads cover exactly those.
    const float* lifetime = (const float*)inlineEmitter->getSource(0)->getStream(4)->getElementData();
    const float* position = (const float*)inlineEmitter->getSource(0)->getStream(0)->getElementData();
    uint32_t living = 0;
    float low = 1e9f, high = -1e9f;
    for (uint32_t i = 0; i < 50; i++) {
        if (lifetime[i] > 0.0f) {
            living++;
            low = std::min(low, position[3 * i]);
            high = std::max(high, position[3 * i]);
        }
    }
    EXPECT_EQ(4 * living, alone.vertexCounts.back());
    EXPECT_EQ(alone.bounds[0], low);
    EXPECT_EQ(alone.bounds[3], high);

    usePool(4);
    const Frames pooled = run(emitter("pooled", 40.0f));
    EXPECT_EQ(pooled.vertexCounts, alone.vertexCounts);
    EXPECT_EQ(pooled.streams, alone.streams);
    EXPECT_EQ(pooled.quads, alone.quads);
    EXPECT_EQ(std::memcmp(pooled.bounds, alone.bounds, sizeof alone.bounds), 0);
}

// The processed emitter saves and loads back in both codecs with its behaviour, bounds and particles; a reset
// clears every lifetime, so the next frame draws nothing.
TEST_F(ParticleProcessTest, SavesLoadsAndResets) {
    Instance* instance = emitter("saved", 40.0f);
    const Frames before = run(instance);
    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        PResult result = PE_UNKNOWN_ERROR;
        PDatabase* copy = loadCopy(bytes, &result);
        ASSERT_EQ(result, PE_NO_ERROR) << (binary ? "binary" : "XML");
        ASSERT_EQ(copy->runFixups(), PE_NO_ERROR);
        Instance* loaded = castTo<Instance>(copy->findObject("saved"));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->getBehavior(), nullptr);
        EXPECT_EQ(loaded->getBehavior()->getEmissionRate(), 40.0f);
        EXPECT_EQ(loaded->getNetwork()->getModifier(0), &testParticles) << "found in the particle list";
        EXPECT_NE(loaded->getPositionBounds(), nullptr);
        ASSERT_EQ(loaded->getSourceCount(), 1u);
        ASSERT_NE(loaded->getSource(0), nullptr);
        ASSERT_EQ(loaded->getSource(0)->getStreamCount(), 7u);
        const PDataBlock* lifetimes = loaded->getSource(0)->getStream(4)->getDataBlock();
        ASSERT_NE(lifetimes, nullptr);
        const PDataBlock* original = instance->getSource(0)->getStream(4)->getDataBlock();
        ASSERT_EQ(lifetimes->getSize(), original->getSize());
        EXPECT_EQ(std::memcmp(lifetimes->getData(), original->getData(), original->getSize()), 0);
        delete loaded;
        EXPECT_EQ(PLinkResolver::deleteDatabase(copy->getId()), PE_NO_ERROR);
    }
    ASSERT_GT(before.vertexCounts.back(), 0u);
    instance->resetParticles(10.0f);
    EXPECT_EQ(instance->getLastTime(), 10.0f);
    std::vector<uint8_t> quads;
    (void)instance->getBehavior()->setEmissionRate(0.0f);
    EXPECT_EQ(frame(instance, 10.25f, &quads), 0u) << "every particle dead and none emitted";
}

} // namespace VRDX::Testing
