// The Particle plug-in in the running engine: what its initialise registers and in which order, its
// terminate, a second start, and network files that name particle and sort modifiers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/modifiers/particles/PUtilityParticle.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/modifiers/particles/tests/TestParticles.h"
#include "testing/database/DatabaseRuntime.h"

namespace VRDX {

namespace {

// Walks the linked list of plug-ins from its head and gives the first whose name matches, or null
// when none does. Wrapping getName() in a std::string makes == compare the characters; two plain
// char pointers would compare addresses.
PUtility* findPlugin(const char* name) {
    for (PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        if (std::string(utility->getName()) == name) {
            return utility;
        }
    }
    return nullptr;
}

// The registered particle stream types in registration order (the list is newest first).
std::vector<const PRenderDataType*> registeredParticleTypes() {
    std::vector<const PRenderDataType*> found;
    for (PRenderDataType* type = PRenderDataType::getFirst(); type != nullptr; type = type->getNext()) {
        // The outer loop follows the registered list and this table only filters it, so stream
        // types from elsewhere in the engine are passed over and a particle type that is not
        // registered is simply absent. A type linked into the list twice would be counted twice,
        // so the size of the result also shows double registration.
        for (const PRenderDataType* particle : PParticleStreamTypes::all) {
            if (type == particle) {
                // Inserting at the front turns the newest-first walk round: meeting C, B, A builds
                // C, then B C, then A B C.
                found.insert(found.begin(), type);
            }
        }
    }
    return found;
}

constexpr PModifierStream sortStreams[] = {{&PParticleStreamTypes::position, DATA_TYPE_FLOAT3, 1}};
// One table serves as both the input and the output streams, so the two counts of 1 must both
// match its length. The tests only register, name and compare this modifier; none of them
// processes it.
PParticleSortModifier testSort("testSortByDepth", nullptr, nullptr, 1, 1, sortStreams, sortStreams, 0, nullptr, 0);

// A particle modifier made at run time that the plug-in's terminate deletes.
struct Disposable : PParticleModifier {
    // The flag is held by pointer and written on destruction, so it must outlive the object.
    explicit Disposable(bool* gone)
        : PParticleModifier("disposable", nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0,
                            nullptr, 0),
          gone(gone) {}
    // Nothing else sets the flag, so a true value proves that the object was deleted and not
    // merely unlinked from its list.
    ~Disposable() override { *gone = true; }
    // Answering true hands ownership to the plug-in's terminate, so an instance has to come from
    // new and must not be touched afterwards.
    bool destroyOnTerminate() const override { return true; }
    bool* gone;
};

} // namespace

// initialise registers the 21 stream types in order (15 to 21 per-instance), the three kernels and the
// element sizes; terminate removes them and deletes what asks for it; initialise then succeeds again.
TEST(ParticlePlugin, InitialiseAndTerminate) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    PUtility* plugin = findPlugin("Particle");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getPriority(), 255u);

    const std::vector<const PRenderDataType*> types = registeredParticleTypes();
    // The size must stop the test on failure, since the loop below indexes types up to 20.
    ASSERT_EQ(types.size(), 21u);
    const char* const names[21] = {
        "ParticlePosition", "ParticlePrevPosition", "ParticleVelocity", "ParticleSize", "ParticleColor",
        "ParticleLifetime", "ParticleTextureFrame", "ParticleUVTileScaleOffset", "ParticleQuadPosition",
        "ParticleQuadColor", "ParticleScreenSpaceAngle", "ParticleScreenSpaceAngularVelocity",
        "ParticleLocalSpaceQuat", "ParticleLocalSpaceQuatVelocity", "ParticleLocalSpaceMatRight",
        "ParticleLocalSpaceMatUp", "ParticleLocalSpaceMatAt", "ParticleLocalSpaceMatPos",
        "ParticleLocalSpaceTransposedMat1", "ParticleLocalSpaceTransposedMat2", "ParticleLocalSpaceTransposedMat3"};
    for (uint32_t i = 0; i < 21; i++) {
        EXPECT_STREQ(types[i]->getName(), names[i]);
        // The index counts from zero: 13, ParticleLocalSpaceQuatVelocity, is still per vertex, and
        // 14, ParticleLocalSpaceMatRight, is the first per-instance type.
        EXPECT_EQ(types[i]->isPerInstance(), i >= 14) << names[i];
        EXPECT_EQ(PRenderDataType::find(names[i]), types[i]);
    }
    // The kernels in order, newest first at the head of the global list.
    EXPECT_EQ(PModifier::getFirst(), &PParticleKernels::quaternionExpandTranspose);
    EXPECT_EQ(PModifier::getFirst()->getNext(), &PParticleKernels::quaternionExpand);
    EXPECT_EQ(PModifier::getFirst()->getNext()->getNext(), &PParticleKernels::rotatedQuadExplode);
    EXPECT_EQ(PParticleModifierNetworkInstance::staticType.getInstanceSize(), sizeof(PParticleModifierNetworkInstance));
    EXPECT_EQ(PParticleModifierBehavior::staticType.getInstanceSize(), sizeof(PParticleModifierBehavior));

    // There is no terminate before this call, so the count that follows must still be 21 and not
    // grow by a second registration.
    EXPECT_EQ(plugin->initialise(), PE_NO_ERROR) << "a second initialise finds everything in place";
    EXPECT_EQ(registeredParticleTypes().size(), 21u);

    bool gone = false;
    Disposable* disposable = new Disposable(&gone);
    // From here the particle list leads to the deletion: the test never deletes the object itself
    // and checks only the local flag after terminate.
    PParticleModifierMixin::add(disposable);
    PParticleModifierMixin::add(&Testing::testParticles);
    ASSERT_EQ(plugin->terminate(), PE_NO_ERROR);
    EXPECT_TRUE(gone);
    EXPECT_EQ(PParticleModifierMixin::find(&Testing::testParticles), &Testing::testParticles)
        << "static modifiers stay";
    EXPECT_TRUE(registeredParticleTypes().empty());
    // The lookups by name must fail here, otherwise the same lookups after the next initialise
    // would prove nothing about registering again.
    EXPECT_EQ(PModifier::findModifier("particleRotatedQuadExplode"), nullptr);
    EXPECT_EQ(PElementType::findByName("PARTICLEMODIFIERBEHAVIOR"), nullptr);
    ASSERT_EQ(plugin->initialise(), PE_NO_ERROR);
    EXPECT_EQ(registeredParticleTypes().size(), 21u);
    EXPECT_EQ(PModifier::findModifier("particleRotatedQuadExplode"), &PParticleKernels::rotatedQuadExplode);
    EXPECT_EQ(PElementType::findByName("PARTICLEMODIFIERBEHAVIOR"), &PParticleModifierBehavior::staticType);
    // Terminate left this static modifier in the list, so the test has to take it out itself;
    // other tests share the same object.
    PParticleModifierMixin::remove(&Testing::testParticles);
    engine.stop();

    // The engine starts again from scratch with the plug-in in place.
    PEngineRuntime again;
    ASSERT_EQ(again.start(), PE_NO_ERROR);
    EXPECT_EQ(registeredParticleTypes().size(), 21u);
}

// A network file names its particle and sort modifiers, which stay out of the global list: the load finds
// them in their own lists.
TEST(ParticlePlugin, NetworkFilesNameParticleModifiers) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    PParticleModifierMixin::add(&Testing::testParticles);
    PParticleSortModifierMixin::add(&testSort);
    // A null here shows that the global list cannot supply this modifier, so a successful load
    // below must have found it elsewhere.
    EXPECT_EQ(PModifier::findModifier("testParticles"), nullptr);
    EXPECT_EQ(PParticleSortModifierMixin::find(&testSort), &testSort);

    PDatabase* database = Testing::createTestDatabase("particleNetworks.vrdx");
    ASSERT_NE(database, nullptr);
    PModifierNetwork* network = PModifierNetwork::create(database, "emitterNetwork", nullptr);
    // Three slots, one for each kind of lookup: a particle modifier, a sort modifier and a kernel
    // from the global list.
    ASSERT_EQ(network->setModifierCount(3), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(0, &Testing::testParticles), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(1, &testSort), PE_NO_ERROR);
    ASSERT_EQ(network->setModifier(2, &PParticleKernels::quaternionExpand), PE_NO_ERROR);
    // Feeds the sort modifier in slot 1 from slot 0, matching the streams by the position type.
    ASSERT_EQ(network->connectByRenderType(1, 0, &PParticleStreamTypes::position), PE_NO_ERROR);
    ASSERT_EQ(network->build(), PE_NO_ERROR);
    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(Testing::saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        // Each codec loads into a database of its own, so the XML round cannot pass on objects
        // left by the binary one.
        PDatabase* copy = Testing::createTestDatabase(binary ? "binaryNetworks.vrdx" : "xmlNetworks.vrdx");
        ASSERT_EQ(Testing::loadFromBytes(copy, bytes), PE_NO_ERROR) << (binary ? "binary" : "XML");
        PModifierNetwork* loaded = castTo<PModifierNetwork>(copy->findObject("emitterNetwork"));
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->getModifierCount(), 3u);
        // These compare addresses: the load must resolve each saved name to the very object
        // registered in this process, not to an equal copy.
        EXPECT_EQ(loaded->getModifier(0), &Testing::testParticles);
        EXPECT_EQ(loaded->getModifier(1), &testSort);
        EXPECT_EQ(loaded->getModifier(2), &PParticleKernels::quaternionExpand);
        // The test never calls build() on the loaded network, so the load itself must leave it
        // built.
        EXPECT_TRUE(loaded->isBuilt());
        EXPECT_EQ(PLinkResolver::deleteDatabase(copy->getId()), PE_NO_ERROR);
    }
    PParticleModifierMixin::remove(&Testing::testParticles);
    PParticleSortModifierMixin::remove(&testSort);
}

} // namespace VRDX
