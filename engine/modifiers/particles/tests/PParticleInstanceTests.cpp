// Particle network instances: the clock and the emission accumulator, the behaviour it owns (attached, loaded
// after the instance or as its user data, copied, deleted), the position bounds in its modifier state and the
// instanced-geometry variant's sources and draws.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/tests/ParticleTest.h"
#include "engine/modifiers/particles/tests/TestParticles.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/interface/PPrimitive.h"
#include "testing/PrintCapture.h"
#include "testing/render/RecordingRenderInterface.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

using Instance = PParticleModifierNetworkInstance;
using Behavior = PParticleModifierBehavior;
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Saves what follows the instance's own content as another object's element: the shape of a file in which
// an element of the wrong type stands where a behaviour may.
class StrayElementInstance : public Instance {
public:
    StrayElementInstance(PDatabase* database, const char* id) : Instance(database, id) {}
    PResult save(PParser* writer) const override {
        const PResult result = PModifierNetworkInstance::save(writer);
        return result == PE_NO_ERROR && stray != nullptr ? stray->saveElement(writer) : result;
    }
    const PObject* stray = nullptr;
};

} // namespace

class InstanceTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        PParticleModifierMixin::add(&testParticles);
    }
    void TearDown() override { PParticleModifierMixin::remove(&testParticles); }

    PModifierNetwork* particleNetwork(const char* id) {
        PModifierNetwork* network = PModifierNetwork::create(database, id, nullptr);
        EXPECT_NE(network, nullptr);
        EXPECT_EQ(network->setModifierCount(1), PE_NO_ERROR);
        EXPECT_EQ(network->setModifier(0, &testParticles), PE_NO_ERROR);
        EXPECT_EQ(network->build(), PE_NO_ERROR);
        return network;
    }
    // An instance of the test network over a source of 8 particles, bound and built.
    template <typename T = Instance> T* particleInstance(const char* id, T* made = nullptr) {
        if (made == nullptr) {
            made = make<T>(id);
        }
        PRenderDataSource* source = makeParticleSource(database, (std::string(id) + "Source").c_str(), 8, 0);
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(made->addSource(source, PLinkHandler::getDefault()), PE_NO_ERROR);
        EXPECT_EQ(made->setNetwork(particleNetwork((std::string(id) + "Net").c_str()), true), PE_NO_ERROR);
        for (uint32_t i = 0; i < 7; i++) {
            EXPECT_EQ(made->setModifierInput(i, 0, (int32_t)i), PE_NO_ERROR);
        }
        EXPECT_EQ(made->syncWritebackStreams(), PE_NO_ERROR);
        EXPECT_EQ(made->rebuild(), PE_NO_ERROR);
        return made;
    }
    Behavior* behavior(const char* id, float rate) {
        PResult result = PE_NO_ERROR;
        Behavior* made = Behavior::createFromModifier(database, id, &testParticles, &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        (void)made->setEmissionRate(rate);
        return made;
    }
};

// advanceTime steps only from a positive last time (NaN and negatives count as never stepped); the whole
// particles leave the accumulator, and nothing below 1 (NaN, negatives) becomes a count.
TEST_F(InstanceTest, ClockAndEmissionCount) {
    Instance* instance = make<Instance>("clock");
    EXPECT_EQ(instance->advanceTime(1.0f), 0.0f) << "never stepped";
    EXPECT_EQ(instance->getLastTime(), 1.0f);
    EXPECT_EQ(instance->advanceTime(1.25f), 0.25f);
    const struct {
        float last, now, dt;
    } steps[] = {{-2.0f, 3.0f, 0.0f}, {NaN, 3.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {2.0f, 1.5f, -0.5f}};
    for (const auto& step : steps) {
        instance->setLastTime(step.last);
        EXPECT_EQ(instance->advanceTime(step.now), step.dt) << step.last;
        EXPECT_EQ(instance->getLastTime(), step.now);
    }

    const struct {
        float accumulator;
        uint32_t count;
        float kept;
    } cases[] = {
        {2.75f, 2, 0.75f}, {0.4f, 0, 0.4f}, {1.0f, 1, 0.0f}, {-3.0f, 0, -3.0f}, {NaN, 0, 0.0f},
        {std::numeric_limits<float>::infinity(), 0xFFFFFF00u, NaN},
    };
    for (const auto& c : cases) {
        instance->setEmissionAccumulator(c.accumulator);
        EXPECT_EQ(instance->takeWholeEmissionCount(), c.count) << c.accumulator;
        if (std::isnan(c.kept)) {
            EXPECT_TRUE(std::isnan(instance->getEmissionAccumulator()));
            EXPECT_EQ(instance->takeWholeEmissionCount(), 0u) << "a NaN left behind starts again at 0";
            EXPECT_EQ(instance->getEmissionAccumulator(), 0.0f);
        } else {
            EXPECT_EQ(instance->getEmissionAccumulator(), c.kept) << c.accumulator;
        }
    }
}

// Replacing deletes the old behaviour (which leaves the database); the attached one again changes nothing;
// deleting the behaviour on its own detaches it; the instance goes with its behaviour.
// The seeds of an instance's frames come from its own stream: started from its name, the same for the same name
// and seed whatever the thread's generator did, apart for another name, restarted by setRandomSeed.
TEST_F(InstanceTest, RandomSeedsFollowTheInstanceNotTheThread) {
    Instance* first = make<Instance>("sparks");
    std::vector<uint32_t> seeds;
    for (int i = 0; i < 8; i++) {
        seeds.push_back(first->takeRandomSeed());
        EXPECT_LT(seeds.back(), 1u << 30);
        (void)random15();
    }
    PRandomStream byName(first->getNameHash());
    for (uint32_t seed : seeds) {
        EXPECT_EQ(seed, byName.nextSeed());
    }
    Instance* other = make<Instance>("smoke");
    EXPECT_NE(other->takeRandomSeed(), seeds[0]);
    other->setRandomSeed(first->getNameHash());
    seedRandom(12345);
    for (uint32_t seed : seeds) {
        EXPECT_EQ(other->takeRandomSeed(), seed);
    }
}

TEST_F(InstanceTest, OwnsItsBehavior) {
    Instance* instance = make<Instance>("owner");
    Behavior* first = behavior("firstBehavior", 1.0f);
    ASSERT_EQ(instance->setBehavior(first), PE_NO_ERROR);
    EXPECT_EQ(first->getParentObject(), instance);
    EXPECT_EQ(instance->setBehavior(first), PE_NO_ERROR);
    EXPECT_EQ(instance->getBehavior(), first) << "the attached behaviour stays";
    EXPECT_EQ(database->findObject(first->getID()), first);

    Behavior* second = behavior("secondBehavior", 2.0f);
    const std::string firstId = first->getID();
    ASSERT_EQ(instance->setBehavior(second), PE_NO_ERROR);
    EXPECT_EQ(database->findObject(firstId.c_str()), nullptr) << "the old behaviour is gone";
    delete second;
    EXPECT_EQ(instance->getBehavior(), nullptr);

    Behavior* third = behavior("thirdBehavior", 3.0f);
    ASSERT_EQ(instance->setBehavior(third), PE_NO_ERROR);
    const std::string thirdId = third->getID();
    delete instance;
    EXPECT_EQ(database->findObject(thirdId.c_str()), nullptr);
    EXPECT_EQ(countObjects(database, &Behavior::staticType), 0u);
}

// A behaviour reaches an instance as the element after it or as its user data; an element of another type
// there prints once and stays unattached. Everything survives both codecs, and the database goes whole.
TEST_F(InstanceTest, BehaviorsFromFiles) {
    Instance* nested = particleInstance("nested");
    ASSERT_EQ(nested->setBehavior(behavior("nestedBehavior", 50.0f)), PE_NO_ERROR);
    Instance* held = particleInstance("held");
    Behavior* datum = behavior("heldBehavior", 7.0f);
    ASSERT_EQ(held->addUserData(datum, PLinkHandler::getDefault()), PE_NO_ERROR);
    StrayElementInstance* stray = static_cast<StrayElementInstance*>(
        PObject::createFunction<StrayElementInstance>(nullptr, database, "stray"));
    ASSERT_EQ(database->addObject(stray), PE_NO_ERROR);
    particleInstance<StrayElementInstance>("stray", stray);
    PDatabase* elsewhere = createTestDatabase("strayElement.vrdx");
    PMorphModifierWeightsUserDataObject* weights =
        elsewhere->createObject<PMorphModifierWeightsUserDataObject>("strayWeights", nullptr);
    ASSERT_NE(weights, nullptr);
    stray->stray = weights;

    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        PrintCapture capture;
        PResult result = PE_UNKNOWN_ERROR;
        PDatabase* copy = loadCopy(bytes, &result);
        ASSERT_EQ(result, PE_NO_ERROR) << (binary ? "binary" : "XML");
        ASSERT_EQ(copy->runFixups(), PE_NO_ERROR);
        const std::string message =
            "PParticleModifierNetworkInstance::load : Expected PParticleModifierBehavior, found MORPHMODIFIERWEIGHTS\n";
        EXPECT_EQ(capture.output.find(message), capture.output.rfind(message));
        EXPECT_NE(capture.output.find(message), std::string::npos) << capture.output;

        Instance* loadedNested = castTo<Instance>(copy->findObject("nested"));
        ASSERT_NE(loadedNested, nullptr);
        ASSERT_NE(loadedNested->getBehavior(), nullptr);
        EXPECT_EQ(loadedNested->getBehavior()->getEmissionRate(), 50.0f);
        EXPECT_EQ(loadedNested->getBehavior()->getParentObject(), loadedNested);
        EXPECT_NE(loadedNested->getPositionBounds(), nullptr);
        Instance* loadedHeld = castTo<Instance>(copy->findObject("held"));
        ASSERT_NE(loadedHeld, nullptr);
        ASSERT_NE(loadedHeld->getBehavior(), nullptr) << "taken from the user data";
        EXPECT_EQ(loadedHeld->getBehavior()->getEmissionRate(), 7.0f);
        EXPECT_EQ(loadedHeld->getFirstUserData(), nullptr);
        Instance* loadedStray = castTo<Instance>(copy->findObject("stray"));
        ASSERT_NE(loadedStray, nullptr);
        EXPECT_EQ(loadedStray->getBehavior(), nullptr);
        EXPECT_NE(copy->findObject("strayWeights"), nullptr) << "the stray object stays in the database";
        EXPECT_EQ(countObjects(copy, &Behavior::staticType), 2u);
        // The loaded behaviours are saved inside their instances, never twice.
        std::string again;
        ASSERT_EQ(saveToBytes(copy, binary, &again), PE_NO_ERROR);
        PDatabase* second = loadCopy(again, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_EQ(second->runFixups(), PE_NO_ERROR);
        EXPECT_EQ(countObjects(second, &Behavior::staticType), 2u);
        EXPECT_EQ(PLinkResolver::deleteDatabase(second->getId()), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::deleteDatabase(copy->getId()), PE_NO_ERROR);
    }
    EXPECT_EQ(PLinkResolver::deleteDatabase(elsewhere->getId()), PE_NO_ERROR);
}

// The element after an instance is read as an object one level deep only: an instance read there has its
// own trailing element passed over, so a file cannot nest instances without end.
TEST_F(InstanceTest, TrailingElementsNestOneLevel) {
    ASSERT_NE(PModifierNetwork::create(database, "net", nullptr), nullptr) << "an empty network: no inputs to bind";
    const PElementType& type = Instance::staticType;
    auto instanceElement = [&](PTestCodec& codec, const char* id) {
        codec.element("PARTICLEMODIFIERNETWORKINSTANCE")
            .text(attribute(type, "id"), id)
            .number(attribute(type, "dynamicStreamCount"), 0)
            .number(attribute(type, "modifierInputCount"), 0)
            .text(attribute(type, "network"), "#net")
            .number(attribute(type, "sourceCount"), 0)
            .number(attribute(type, "streamCount"), 0)
            .text(attribute(type, "shader"), "");
    };
    const float force[3] = {0.0f, -1.0f, 0.0f};
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    PTestCodec codec(database);
    instanceElement(codec, "outer");
    instanceElement(codec, "inner");
    codec.element("PARTICLEMODIFIERBEHAVIOR")
        .text(attribute(Behavior::staticType, "id"), "innerBehavior")
        .floats(attribute(Behavior::staticType, "forcefield"), force, 3)
        .floats(attribute(Behavior::staticType, "collisionPlane"), plane, 4)
        .real(attribute(Behavior::staticType, "coeffRestitution"), 0.9f)
        .number(attribute(Behavior::staticType, "emissionrate"), 0)
        .number(attribute(Behavior::staticType, "elementcount"), 0)
        .number(attribute(Behavior::staticType, "animationcount"), 0);
    codec.end();
    codec.end();
    codec.end();
    PrintCapture capture;
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    EXPECT_EQ(capture.output, std::string(Instance::expectedBehaviorMessage).replace(
                                  std::string(Instance::expectedBehaviorMessage).find("%s"), 2,
                                  "PARTICLEMODIFIERNETWORKINSTANCE"));
    Instance* outer = castTo<Instance>(database->findObject("outer"));
    Instance* inner = castTo<Instance>(database->findObject("inner"));
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->getBehavior(), nullptr);
    EXPECT_EQ(inner->getBehavior(), nullptr);
    EXPECT_EQ(database->findObject("innerBehavior"), nullptr) << "passed over, not loaded";
}

// A copy has a behaviour of its own in the copy's database, the same clock and accumulator, and bounds in its
// own state.
TEST_F(InstanceTest, CopiesCarryTheirOwnBehavior) {
    Instance* original = particleInstance("original");
    ASSERT_EQ(original->setBehavior(behavior("originalBehavior", 12.0f)), PE_NO_ERROR);
    original->setLastTime(4.5f);
    original->setEmissionAccumulator(0.625f);
    PDatabase* target = createTestDatabase("particleTarget.vrdx");
    PResult result = PE_UNKNOWN_ERROR;
    Instance* copy = castTo<Instance>(PDatabase::cloneObject(original, target, PLinkHandler::getDefault(), &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLastTime(), 4.5f);
    EXPECT_EQ(copy->getEmissionAccumulator(), 0.625f);
    ASSERT_NE(copy->getBehavior(), nullptr);
    EXPECT_NE(copy->getBehavior(), original->getBehavior());
    EXPECT_EQ(copy->getBehavior()->getDatabase(), target);
    EXPECT_EQ(copy->getBehavior()->getEmissionRate(), 12.0f);
    EXPECT_EQ(copy->getBehavior()->getElementCount(), 7u);
    ASSERT_NE(copy->getPositionBounds(), nullptr);
    EXPECT_NE(copy->getPositionBounds(), original->getPositionBounds());
    EXPECT_EQ(PLinkResolver::deleteDatabase(target->getId()), PE_NO_ERROR);
}

// The bounds are the last particle modifier's {0, "ParticlePosition"} binding, inside the current state block
// whenever it is made again; without a particle modifier there are none.
TEST_F(InstanceTest, FindsThePositionBounds) {
    Instance* instance = particleInstance("bounded");
    PVector3* bounds = instance->getPositionBounds();
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ((void*)bounds, instance->getModifierState(0)) << "binding offset 0 of entry 0";
    EXPECT_EQ(instance->getModifierState(1), nullptr);
    // A second particle modifier entry wins.
    PModifierNetwork* twice = PModifierNetwork::create(database, "twice", nullptr);
    ASSERT_EQ(twice->setModifierCount(2), PE_NO_ERROR);
    ASSERT_EQ(twice->setModifier(0, &testParticles), PE_NO_ERROR);
    ASSERT_EQ(twice->setModifier(1, &testParticles), PE_NO_ERROR);
    for (uint32_t i = 0; i < 7; i++) {
        ASSERT_EQ(twice->connect(1, i, 0, i), PE_NO_ERROR);
    }
    ASSERT_EQ(twice->build(), PE_NO_ERROR);
    ASSERT_EQ(instance->setNetwork(twice, true), PE_NO_ERROR);
    ASSERT_NE(instance->getPositionBounds(), nullptr);
    EXPECT_EQ((void*)instance->getPositionBounds(), instance->getModifierState(1));
    EXPECT_NE(instance->getModifierState(1), instance->getModifierState(0));
    // A network of modifiers that are no particle modifiers keeps none.
    PModifierNetwork* plain = PModifierNetwork::create(database, "plain", nullptr);
    ASSERT_EQ(plain->setModifierCount(1), PE_NO_ERROR);
    ASSERT_EQ(plain->setModifier(0, &PParticleKernels::quaternionExpand), PE_NO_ERROR);
    ASSERT_EQ(plain->build(), PE_NO_ERROR);
    ASSERT_EQ(instance->setNetwork(plain, true), PE_NO_ERROR);
    EXPECT_EQ(instance->getPositionBounds(), nullptr);
}

// resetParticles sets the clock and clears every lifetime.
TEST_F(InstanceTest, ResetKillsEveryParticle) {
    Instance* instance = particleInstance("reset");
    PRenderStream* lifetime = instance->getSource(0)->getStream(4);
    float* values = (float*)lifetime->getElementData();
    for (uint32_t i = 0; i < 8; i++) {
        values[i] = 1.0f + (float)i;
    }
    instance->resetParticles(9.0f);
    EXPECT_EQ(instance->getLastTime(), 9.0f);
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(values[i], 0.0f) << i;
    }
    make<Instance>("bare")->resetParticles(1.0f); // no source: only the clock
}

// The instanced-geometry instance takes a geometry of another element count, refuses packets, and draws the
// geometry once per particle: indexed when it has indices, else as arrays of its primitive.
TEST_F(InstanceTest, InstancedGeometrySourcesAndDraws) {
    using Instanced = PParticleModifierNetworkInstanceInstancedGeometry;
    Instanced* instanced = make<Instanced>("instanced");
    PRenderDataSource* particles = makeParticleSource(database, "instancedParticles", 8, 0);
    PRenderDataSource* geometry = makeParticleSource(database, "geometry", 3, 0);
    PRenderDataSource* packets = makeParticleSource(database, "packets", 8, 4);
    ASSERT_EQ(instanced->addSource(particles, PLinkHandler::getDefault()), PE_NO_ERROR);
    EXPECT_EQ(instanced->addSource(packets, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    ASSERT_EQ(instanced->addSource(geometry, PLinkHandler::getDefault()), PE_NO_ERROR)
        << "another element count is accepted";
    EXPECT_EQ(instanced->setSource(1, packets, PLinkHandler::getDefault()), PE_INVALID_VALUE);
    EXPECT_EQ(instanced->setSource(2, geometry, PLinkHandler::getDefault()), PE_OUT_OF_RANGE);
    ASSERT_EQ(instanced->setIndexSource(geometry, PLinkHandler::getDefault()), PE_NO_ERROR);

    // The particles run through the network; its first dynamic stream counts the copies.
    ASSERT_EQ(instanced->setNetwork(particleNetwork("instancedNet"), true), PE_NO_ERROR);
    ASSERT_EQ(instanced->setDynamicStreamCount(1, true), PE_NO_ERROR);
    ASSERT_EQ(instanced->setDynamicStreamOutput(0, 0), PE_NO_ERROR);
    for (uint32_t i = 0; i < 7; i++) {
        ASSERT_EQ(instanced->setModifierInput(i, 0, (int32_t)i), PE_NO_ERROR);
    }
    ASSERT_EQ(instanced->syncWritebackStreams(), PE_NO_ERROR);
    ASSERT_EQ(instanced->rebuild(), PE_NO_ERROR);
    RecordingRenderInterface recorder;
    geometry->setPrimitive(PRIMITIVE_NONE);
    EXPECT_FALSE(instanced->draw(&recorder)) << "no primitive, no indices";
    geometry->setPrimitive(PRIMITIVE_TRIANGLES);
    recorder.log.clear();
    EXPECT_TRUE(instanced->draw(&recorder));
    EXPECT_EQ(instanced->getCopyCount(), 8u) << "one copy per particle";
    EXPECT_EQ(recorder.log, join("drawArraysRepeated ", PRIMITIVE_TRIANGLES, " 0 3 8\n"))
        << "the geometry's own vertices, once per particle";
}

} // namespace VRDX::Testing
